// The main window's controls: created from kControls, laid out and lettered for the screen's
// dpi, the image buttons and the path panel drawn.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "base/build_info.h"
#include "base/native_path.h"
#include "ui/min_length.h"
#include "ui/win32/Main.h"
#include "ui/win32/path_text.h"
#include "ui/win32/program_icon.h"
#include "ui/win32/window_ids.h"

namespace quillpress {

namespace {

// No sizing border and no maximize box: the window's size comes from Layout alone. Both style
// constants also go into Layout's frame calculation, so creation and sizing must go on sharing
// them.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
// The window's font: 8 points of the dialog face (Tahoma, or Microsoft Sans Serif).
constexpr int kFontPoints = 8;
constexpr char kFontFace[] = "MS Shell Dlg 2";
// Room between an image button's picture and its caption, and the path panel's indent, at 96 dpi.
constexpr int kImageGap = 8;
constexpr int kPanelIndent = 3;
// How wide a hint grows before its lines wrap, at 96 dpi.
constexpr int kHintWidth = 640;

// The controls are wide windows: the result's name, the stylesheet's path and the status line
// show every character of a name.
struct Kind {
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
};

Kind KindOf(const ControlInfo& info) {
  switch (info.kind) {
    case ControlKind::kGroupBox:
      return {WC_BUTTONW, BS_GROUPBOX, 0};
    case ControlKind::kCheckBox:
      return {WC_BUTTONW, BS_AUTOCHECKBOX, 0};
    case ControlKind::kLinkLabel:
      return {WC_STATICW,
              static_cast<DWORD>(
                  SS_NOTIFY | SS_NOPREFIX |
                  (info.id == ControlId::lbFilename ? SS_CENTER | SS_ENDELLIPSIS : SS_LEFT)),
              0};
    case ControlKind::kImageButton:
      return {WC_BUTTONW, BS_OWNERDRAW, 0};
    case ControlKind::kPathPanel:
      return {WC_STATICW, SS_OWNERDRAW | SS_NOTIFY, 0};
    case ControlKind::kSpinField:
      return {WC_EDITW, ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::kProgressBar:
      return {PROGRESS_CLASSW, 0, 0};
    case ControlKind::kStatusBar:
      return {STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};
  }
  return {WC_STATICW, 0, 0};
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour stands in for a brush here, and Windows expects its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainFormClass;
  RegisterClassExA(&windowClass);  // fails harmlessly when already registered
}

// A hint's lines as a tool tip breaks them.
std::string HintText(const char* hint) {
  std::string text;
  for (const char* c = hint; *c != '\0'; ++c) {
    if (*c == '\n') text += '\r';
    text += *c;
  }
  return text;
}

int TextWidth(HDC dc, const std::string& text, UINT format = 0) {
  const std::wstring wide = Widen(text);
  RECT measure{};
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measure,
            DT_CALCRECT | DT_SINGLELINE | format);
  return measure.right - measure.left;
}

}  // namespace

// Turns a length at 96 dpi into one at the window's dpi, rounded to the nearest pixel: 3 at 144
// dpi is 4.5 and gives 5.
int TMainForm::Scale(int pixels) const {
  return MulDiv(pixels, static_cast<int>(dpi_), 96);
}

RECT TMainForm::PlaceOf(ControlId id) const {
  const ControlInfo& info = InfoOf(id);
  // Places inside the group are relative to GroupBox1, but its controls are children of the main
  // window, so the group's corner is added. Rounding then works on the sums: at 120 dpi a control
  // from 5 to 10 gets the edges 6 and 13, and a neighbour starting at 10 starts at 13 too. A width
  // scaled by itself would end at 12 and leave a gap.
  int left = info.place.left;
  int top = info.place.top;
  if (info.inGroup) {
    left += InfoOf(ControlId::GroupBox1).place.left;
    top += InfoOf(ControlId::GroupBox1).place.top;
  }
  // Each edge scaled on its own, so that neighbours stay neighbours.
  return {Scale(left), Scale(top), Scale(left + info.place.width), Scale(top + info.place.height)};
}

void TMainForm::CreateControls() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterWindowClass(instance, WindowProc);
  CreateWindowExA(kWindowExStyle, kMainFormClass, kVersionText, kWindowStyle, 0, 0, 0, 0, nullptr,
                  nullptr, instance, this);
  dpi_ = GetDpiForWindow(window_);
  if (dpi_ == 0) dpi_ = 96;

  for (const ControlInfo& info : kControls) {
    const Kind kind = KindOf(info);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style;
    if (info.tabOrder > 0) style |= WS_TABSTOP;
    const std::wstring caption = Widen(info.kind == ControlKind::kProgressBar ? "" : info.caption);
    controlOf(info.id) = CreateWindowExW(
        kind.exStyle, kind.windowClass, caption.c_str(), style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(WindowIdOf(info.id))), instance, nullptr);
  }
  minLengthText_ = InfoOf(ControlId::spMinLength).caption;
  SendMessageA(spMinLength, EM_LIMITTEXT, kMinLengthMaxDigits + 1, 0);
  minLengthArrows_ = CreateWindowExA(
      0, UPDOWN_CLASSA, nullptr,
      WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
          UDS_HOTTRACK,
      0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMinLengthArrowsId)),
      instance, nullptr);
  SendMessageA(minLengthArrows_, UDM_SETRANGE32, kMinLengthMinimum, kMinLengthMaximum);
  SendMessageA(ProgressBar, PBM_SETRANGE32, 0, 100);
  const int wholeWidth = -1;
  SendMessageA(StatusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeWidth));
  // Any mouse button on the result label counts as a press.
  SetWindowSubclass(lbFilename, ResultLabelProc, 0, reinterpret_cast<DWORD_PTR>(this));

  SetTabOrder();
  AddHints();
  CreateAccelerators();
  Layout(dpi_);
  CentreOnScreen();
}

void TMainForm::SetTabOrder() {
  // The dialog manager moves the focus in the order of the windows: the options first, in
  // their tab order ("Include CSS" before "Detect URL's", which stands above it).
  std::vector<const ControlInfo*> order;
  // Controls with a tab order of 0 are left out; they got no WS_TABSTOP either.
  for (const ControlInfo& info : kControls) {
    if (info.tabOrder > 0) order.push_back(&info);
  }
  std::sort(order.begin(), order.end(),
            [](const ControlInfo* a, const ControlInfo* b) { return a->tabOrder < b->tabOrder; });
  // The first control goes to the top and each later one directly below the one before, so orders
  // 3, 1, 2 end up stacked as 1, 2, 3, above the controls without an order.
  HWND previous = HWND_TOP;
  for (const ControlInfo* info : order) {
    const HWND control = controlOf(info->id);
    SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }
  // The frame round the options is drawn below them.
  SetWindowPos(GroupBox1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TMainForm::AddHints() {
  hints_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  // Long hints stay long enough to be read.
  SendMessageA(hints_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  for (const ControlInfo& info : kControls) {
    // The path panel's hint is its whole path.
    const bool panel = info.kind == ControlKind::kPathPanel;
    if (!panel && *info.hint == '\0') continue;
    std::string text = HintText(panel ? info.caption : info.hint);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by its control's handle instead of a rectangle, so it stays right when
    // Layout moves the control. TTF_SUBCLASS lets the tip watch the mouse itself, without messages
    // relayed from the message loop.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(controlOf(info.id));
    tool.lpszText = text.data();
    SendMessageA(hints_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void TMainForm::CreateAccelerators() {
  std::vector<ACCEL> keys;
  for (const ControlInfo& info : kControls) {
    const char key = info.kind == ControlKind::kImageButton ? AcceleratorOf(info.caption) : 0;
    // A button whose caption yields no key gets no table entry.
    if (key == 0) continue;
    // With FVIRTKEY the value is a virtual-key code, which for a letter is its upper-case ASCII
    // code: S is 0x53. The command carries the button's own id, so Alt with the key arrives under
    // the same id as a click.
    keys.push_back({FALT | FVIRTKEY, static_cast<WORD>(static_cast<unsigned char>(key)),
                    static_cast<WORD>(WindowIdOf(info.id))});
  }
  // Windows makes no table out of zero entries, so accelerators_ then keeps its value.
  if (!keys.empty()) {
    accelerators_ = CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size()));
  }
}

void TMainForm::ChooseFonts() {
  LOGFONTA face{};
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynA(face.lfFaceName, kFontFace, LF_FACESIZE);
  const int nominal = MulDiv(kFontPoints, static_cast<int>(dpi_), 72);
  // A smaller size when the captions would not fit their places (another face, say).
  HFONT font = nullptr;
  for (int height = nominal; height >= nominal * 3 / 4; --height) {
    if (font != nullptr) DeleteObject(font);
    face.lfHeight = -height;
    font = CreateFontIndirectA(&face);
    if (CaptionsFit(font)) break;
  }
  face.lfUnderline = TRUE;
  const HFONT linkFont = CreateFontIndirectA(&face);
  // The hints have no places to fit: they keep the nominal size (Wine draws a shrunk size's
  // text a few pixels wider than it measures it, which cut off a hint's line ends at 144 dpi).
  face.lfUnderline = FALSE;
  face.lfHeight = -nominal;
  const HFONT hintFont = CreateFontIndirectA(&face);
  for (const ControlInfo& info : kControls) {
    const bool link = info.kind == ControlKind::kLinkLabel;
    SendMessageA(controlOf(info.id), WM_SETFONT, reinterpret_cast<WPARAM>(link ? linkFont : font),
                 FALSE);
  }
  SendMessageA(hints_, WM_SETFONT, reinterpret_cast<WPARAM>(hintFont), FALSE);
  for (HFONT* old : {&font_, &linkFont_, &hintFont_}) {
    if (*old != nullptr) DeleteObject(*old);
  }
  font_ = font;
  linkFont_ = linkFont;
  hintFont_ = hintFont;
}

// Measures the captions in kControls against their scaled places, with the same allowances for
// marks, pictures and indents that drawing needs. One caption too wide makes the whole size fail.
bool TMainForm::CaptionsFit(HFONT font) const {
  const HDC dc = GetDC(window_);
  const HGDIOBJ previous = SelectObject(dc, font);
  bool fit = true;
  const int checkMark = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi_) + Scale(4);
  for (const ControlInfo& info : kControls) {
    const int width = Scale(info.place.width);
    switch (info.kind) {
      case ControlKind::kCheckBox:
        fit = fit && checkMark + TextWidth(dc, info.caption) <= width;
        break;
      case ControlKind::kImageButton: {
        // Picture, gap and a margin of 4 at each side: for a picture of 16 at 96 dpi that is 16 +
        // 8 + 8 = 32 pixels before the caption.
        const int image = Scale(info.imageSize) + Scale(kImageGap) + Scale(8);
        fit = fit && image + TextWidth(dc, info.caption) <= width;
        // This button can carry a second caption, so both must fit; the font isn't chosen again
        // when the text changes.
        if (info.id == ControlId::btRegistry) {
          fit = fit && image + TextWidth(dc, kRemoveShortcut) <= width;
        }
        break;
      }
      case ControlKind::kPathPanel:
        // Matches the inset in DrawPathPanel, the indent and one pixel of edge at each side: 2 * 3
        // + 2 = 8 pixels at 96 dpi.
        fit = fit && TextWidth(dc, info.caption) + 2 * Scale(kPanelIndent) + 2 <= width;
        break;
      // Only this label has to fit as it is: homeurl is widened in Layout, and lbFilename cuts its
      // text with an ellipsis.
      case ControlKind::kLinkLabel:
        if (info.id == ControlId::entlabel) fit = fit && TextWidth(dc, info.caption) <= width;
        break;
      default:
        break;
    }
  }
  // The font must leave the device context before ChooseFonts deletes it: GDI doesn't delete a
  // font that is still selected.
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);
  return fit;
}

void TMainForm::Layout(UINT dpi) {
  dpi_ = dpi;
  ChooseFonts();
  FreeImages();
  smallImage_ = LoadProgramIcon(Scale(16));
  largeImage_ = LoadProgramIcon(Scale(20));
  windowIconSmall_ = LoadProgramIcon(GetSystemMetricsForDpi(SM_CXSMICON, dpi_));
  windowIconLarge_ = LoadProgramIcon(GetSystemMetricsForDpi(SM_CXICON, dpi_));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowIconSmall_));
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowIconLarge_));

  for (const ControlInfo& info : kControls) {
    RECT place = PlaceOf(info.id);
    if (info.id == ControlId::homeurl) {
      // A longer address grows to the left of the place's right edge.
      const HDC dc = GetDC(homeurl);
      const HGDIOBJ previous = SelectObject(dc, linkFont_);
      // With a character's room to spare: drawn text can come out wider than measured (under
      // Wine by 3 pixels at 144 dpi, which cut off the last letter).
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      const int width = std::max<int>(place.right - place.left,
                                      TextWidth(dc, info.caption) + metrics.tmAveCharWidth);
      SelectObject(dc, previous);
      ReleaseDC(homeurl, dc);
      place.right = Scale(kHomeLinkRight);
      place.left = place.right - width;
    }
    MoveWindow(controlOf(info.id), place.left, place.top, place.right - place.left,
               place.bottom - place.top, FALSE);
  }
  // The arrows take their room from the field's right end.
  SendMessageA(minLengthArrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(spMinLength), 0);
  SendMessageA(hints_, TTM_SETMAXTIPWIDTH, 0, Scale(kHintWidth));

  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, kWindowExStyle, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

void TMainForm::CentreOnScreen() {
  RECT frame{};
  GetWindowRect(window_, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  // The monitor's own corner is added because a second screen needn't start at 0: a frame 600 wide
  // on a screen from 1920 to 3840 goes to 1920 + (1920 - 600) / 2 = 2580.
  const int left = screen.left + (screen.right - screen.left - (frame.right - frame.left)) / 2;
  const int top = screen.top + (screen.bottom - screen.top - (frame.bottom - frame.top)) / 2;
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::DrawImageButton(const DRAWITEMSTRUCT& item) const {
  const ControlInfo* info = nullptr;
  for (const ControlInfo& candidate : kControls) {
    if (WindowIdOf(candidate.id) == static_cast<int>(item.CtlID)) info = &candidate;
  }
  if (info == nullptr) return;
  const HDC dc = item.hDC;
  RECT area = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  // Flat: a light frame, pressed in while held down.
  DrawEdge(dc, &area, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);

  const std::string caption = textOf(item.hwndItem);
  const HGDIOBJ previous = SelectObject(dc, font_);
  const UINT prefix = (item.itemState & ODS_NOACCEL) != 0 ? DT_HIDEPREFIX : 0;
  const int side = Scale(info->imageSize);
  const int gap = Scale(kImageGap);
  const int width = side + gap + TextWidth(dc, caption, prefix);
  const int shift = pressed ? 1 : 0;
  const int left = area.left + std::max<int>((area.right - area.left - width) / 2, Scale(4));
  const int top = area.top + (area.bottom - area.top - side) / 2;
  const HICON image = info->imageSize >= 20 ? largeImage_ : smallImage_;
  if (image != nullptr) {
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image), 0, left + shift, top + shift,
               side, side, DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
  }
  RECT text{left + side + gap + shift, area.top + shift, area.right, area.bottom + shift};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  const std::wstring wideCaption = Widen(caption);
  DrawTextW(dc, wideCaption.c_str(), static_cast<int>(wideCaption.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
  SelectObject(dc, previous);
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focus = area;
    InflateRect(&focus, -Scale(3), -Scale(3));
    DrawFocusRect(dc, &focus);
  }
}

void TMainForm::DrawPathPanel(const DRAWITEMSTRUCT& item) const {
  const HDC dc = item.hDC;
  RECT area = item.rcItem;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
  const std::string text = textOf(item.hwndItem);
  const HGDIOBJ previous = SelectObject(dc, font_);
  InflateRect(&area, -(Scale(kPanelIndent) + 1), 0);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const std::wstring shown = Widen(ShortenPath(dc, text, area.right - area.left));
  // Each character where the measure puts it, so that the text takes the width ShortenPath
  // measured (Wine draws some sizes' text a few pixels wider than it measures it, which cut off
  // the path's last letter at 144 dpi).
  const int length = static_cast<int>(shown.size());
  std::vector<int> ends(shown.size());
  SIZE whole{};
  GetTextExtentExPointW(dc, shown.c_str(), length, 0, nullptr, ends.data(), &whole);
  std::vector<int> advances(shown.size());
  for (int i = 0; i < length; ++i)
    advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int top = area.top + (area.bottom - area.top - metrics.tmHeight) / 2;
  ExtTextOutW(dc, area.left, top, ETO_CLIPPED, &area, shown.c_str(), static_cast<UINT>(length),
              advances.data());
  SelectObject(dc, previous);
}

void TMainForm::FreeImages() {
  // Each handle becomes null after it is freed, so Layout and FreeGraphics can both call this, in
  // either order and more than once.
  for (HICON* icon : {&smallImage_, &largeImage_, &windowIconSmall_, &windowIconLarge_}) {
    if (*icon != nullptr) DestroyIcon(*icon);
    *icon = nullptr;
  }
}

void TMainForm::FreeGraphics() {
  FreeImages();
  for (HFONT* font : {&font_, &linkFont_, &hintFont_}) {
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
}

}  // namespace quillpress
