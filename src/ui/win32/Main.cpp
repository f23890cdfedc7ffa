/*
 * Turns the main window's Win32 messages into calls on the model and carries out what the model
 * asks of the controls. WindowProc finds the form belonging to a window, handleMessage sorts its
 * messages, and onCommand picks the handler by control and notification code. Handlers read what
 * they need from the controls and pass it to the model inside RunHandler; the model answers
 * through the MainFormView methods. Calls posted from the job arrive as a window message and take
 * the same way. The form keeps a few values of its own, such as the last accepted length text and
 * the status parts, to restore or redraw them later.
 */
#include "ui/win32/Main.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <vector>

#include "base/file_io.h"
#include "base/native_path.h"
#include "ui/min_length.h"
#include "ui/win32/path_text.h"
#include "ui/win32/window_ids.h"

namespace quillpress {

namespace {

// The member that holds each control, in the order of ControlId.
constexpr std::array<HWND TMainForm::*, kControlCount> kControlMembers = {
    &TMainForm::GroupBox1,  &TMainForm::chEntities,   &TMainForm::entlabel, &TMainForm::chFixBold,
    &TMainForm::chURL,      &TMainForm::chIncludeCSS, &TMainForm::btSelCSS, &TMainForm::lbCSS,
    &TMainForm::chJoinPara, &TMainForm::spMinLength,  &TMainForm::btOpen,   &TMainForm::ProgressBar,
    &TMainForm::lbFilename, &TMainForm::btRegistry,   &TMainForm::homeurl,  &TMainForm::StatusBar,
};

}  // namespace

// The order matters: makeParts needs the window, posted calls need the attached queue, and
// FormCreate needs the model, which may at once set captions and boxes on the controls.
TMainForm::TMainForm(const std::function<MainFormParts(HWND window)>& makeParts) {
  CreateControls();
  ui_.attach(window_);
  // The base is private, so the conversion to it is made here, where it is accessible; make_unique
  // could not make it.
  MainFormView& view = *this;
  model_ = std::make_unique<MainFormModel>(view, ui_, makeParts(window_));
  FormCreate();
}

TMainForm::~TMainForm() {
  // The job is stopped and joined before the window and its queue go.
  model_.reset();
  // Null when the user has already closed the window, since WM_NCDESTROY clears it; only a window
  // still there is destroyed here. The fonts and images go after it because its controls use them
  // until then.
  if (window_ != nullptr) DestroyWindow(window_);
  FreeGraphics();
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
}

void TMainForm::show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  SetFocus(chEntities);
}

// True means the message is dealt with, and the loop must not dispatch it again. Accelerators get
// the first look, before the dialog keys such as Tab. Once the window is gone, the loop handles
// what is left by itself.
bool TMainForm::translate(MSG& message) {
  if (window_ == nullptr) return false;
  if (accelerators_ != nullptr && TranslateAcceleratorA(window_, accelerators_, &message)) {
    return true;
  }
  return IsDialogMessageA(window_, &message) != FALSE;
}

HWND& TMainForm::controlOf(ControlId id) {
  // The id is used directly as an index, so a control added to ControlId needs its member at the
  // same place in kControlMembers.
  return this->*kControlMembers[static_cast<std::size_t>(id)];
}

HWND TMainForm::controlOf(ControlId id) const {
  return this->*kControlMembers[static_cast<std::size_t>(id)];
}

std::string TMainForm::textOf(HWND control) const {
  // The extra character is for the terminating null. For "80" the buffer holds 3, GetWindowTextW
  // returns 2, and the resize drops the null again. The reported length may also be larger than
  // the text, which the same resize corrects.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

// ---- Handlers -----------------------------------------------------------------------------

void TMainForm::FormCreate() {
  model_->RunHandler([this] { model_->FormCreate(); });
}

void TMainForm::FormClose() {
  model_->RunHandler([this] { model_->FormClose(); });
}

void TMainForm::OptionClick(ControlId box) {
  // The state comes from the control itself; the form keeps no copy of it.
  const bool checked = Button_GetCheck(controlOf(box)) == BST_CHECKED;
  model_->RunHandler([&] { model_->OptionClick(box, checked); });
}

void TMainForm::spMinLengthChange() {
  // setMinLengthText raises EN_CHANGE as well. Without this return, a text set by the model would
  // be reported back to it as the user's typing.
  if (settingMinLength_) return;
  const std::string text = textOf(spMinLength);
  if (!AcceptableMinLengthText(text)) {
    // Not a number the field can hold: the last text that was one comes back.
    setMinLengthText(minLengthText_);
    // Equal start and end select nothing and put the caret behind the last character, as setting
    // the text has moved it.
    Edit_SetSel(spMinLength, minLengthText_.size(), minLengthText_.size());
    MessageBeep(MB_OK);
    return;
  }
  minLengthText_ = text;
  model_->RunHandler([&] { model_->spMinLengthChange(text); });
}

void TMainForm::spMinLengthExit() {
  const std::string text = textOf(spMinLength);
  model_->RunHandler([&] { model_->spMinLengthExit(text); });
}

void TMainForm::btSelCSSClick() {
  model_->RunHandler([this] { model_->btSelCSSClick(); });
}

void TMainForm::btOpenClick() {
  model_->RunHandler([this] { model_->btOpenClick(); });
}

void TMainForm::lbFilenameMouseDown(bool shiftHeld) {
  model_->RunHandler([&] { model_->lbFilenameMouseDown(shiftHeld); });
}

void TMainForm::entlabelClick() {
  model_->RunHandler([this] { model_->entlabelClick(); });
}

void TMainForm::homeurlClick() {
  model_->RunHandler([this] { model_->homeurlClick(); });
}

void TMainForm::btRegistryClick() {
  model_->RunHandler([this] { model_->btRegistryClick(); });
}

void TMainForm::FormDropFiles(HDROP drop) {
  // Local regular files, in the drop's order; folders are left out.
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call returns the name's length without its null, hence the added 1; the
    // second call returns the count copied, which cuts the null off.
    std::wstring wide(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    wide.resize(DragQueryFileW(drop, i, wide.data(), static_cast<UINT>(wide.size())));
    std::string path = Narrow(wide);
    if (IsRegularFile(path)) paths.push_back(std::move(path));
  }
  // Frees the drop's memory, also when no path was kept. The paths are copies by now, so the model
  // can use them afterwards.
  DragFinish(drop);
  if (paths.empty()) return;
  model_->RunHandler([&] { model_->FilesDropped(paths); });
}

// ---- MainFormView -------------------------------------------------------------------------

void TMainForm::setChecked(ControlId box, bool checked) {
  // Setting the check this way sends no BN_CLICKED, so it does not come back through OptionClick
  // and needs no flag like the one for the length field.
  Button_SetCheck(controlOf(box), checked ? BST_CHECKED : BST_UNCHECKED);
}

void TMainForm::setCaption(ControlId control, const std::string& text) {
  const HWND handle = controlOf(control);
  std::wstring wide = Widen(text);
  SetWindowTextW(handle, wide.c_str());
  if (control == ControlId::lbCSS && hints_ != nullptr) {
    // The panel may show the path shortened: its hint shows it whole.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    // The hint is looked up by the pair of hwnd and uId, so both must match the values it was
    // registered with.
    tool.uId = reinterpret_cast<UINT_PTR>(handle);
    tool.lpszText = wide.data();
    SendMessageW(hints_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  InvalidateRect(handle, nullptr, TRUE);
}

// The edit field sends EN_CHANGE before SetWindowTextA returns, so the flag need only span that
// call. When spMinLengthChange restores the old text, `text` is minLengthText_ itself, and the
// assignment at the end changes nothing.
void TMainForm::setMinLengthText(const std::string& text) {
  settingMinLength_ = true;
  SetWindowTextA(spMinLength, text.c_str());
  settingMinLength_ = false;
  minLengthText_ = text;
}

void TMainForm::setOpenEnabled(bool enabled) {
  EnableWindow(btOpen, enabled);
}

void TMainForm::setStatus(const StatusText& text) {
  // The parts are stored separately so that refreshStatus can shorten the path anew when the width
  // or the font changes.
  status_ = text;
  refreshStatus();
}

void TMainForm::refreshStatus() {
  std::string shown = status_.before + status_.path + status_.after;
  if (!status_.path.empty()) {
    // The path loses its middle when the whole line does not fit.
    RECT area{};
    GetClientRect(StatusBar, &area);
    const HDC dc = GetDC(StatusBar);
    // The text has to be measured in the font it is shown in. The previous font must be selected
    // back before the context is released.
    const HGDIOBJ previous = SelectObject(dc, font_);
    SIZE fixed{};
    const std::wstring ends = Widen(status_.before + status_.after);
    GetTextExtentPoint32W(dc, ends.c_str(), static_cast<int>(ends.size()), &fixed);
    // The path gets what the fixed text and a margin leave, but at least Scale(40). At a scale of
    // 1, a bar 300 wide with 100 of fixed text leaves 300 - 12 - 100 = 188; with 260 of fixed text
    // the remainder of 28 is raised to 40.
    const std::string path =
        ShortenPath(dc, status_.path, std::max<LONG>(area.right - Scale(12) - fixed.cx, Scale(40)));
    SelectObject(dc, previous);
    ReleaseDC(StatusBar, dc);
    shown = status_.before + path + status_.after;
  }
  const std::wstring wide = Widen(shown);
  SendMessageW(StatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void TMainForm::setProgressRange(int maximum) {
  SendMessageA(ProgressBar, PBM_SETRANGE32, 0, maximum);
}

void TMainForm::setProgressPosition(int position) {
  SendMessageA(ProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int TMainForm::progressSteps() const {
  RECT area{};
  GetClientRect(ProgressBar, &area);
  // One step for each pixel of the bar's width, and at least 1 even when the bar has no width.
  return std::max<int>(area.right - area.left, 1);
}

void TMainForm::setResultCursorBusy(bool busy) {
  // onSetCursor reads this for the pointer's later moves.
  resultBusy_ = busy;
  // The pointer over the label changes now, not at its next move.
  POINT at{};
  GetCursorPos(&at);
  if (WindowFromPoint(at) == lbFilename) SetCursor(LoadCursor(nullptr, busy ? IDC_WAIT : IDC_HAND));
}

void TMainForm::hideWindow() {
  ShowWindow(window_, SW_HIDE);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The creation parameter is the form itself. Storing window_ here rather than after the window's
  // creation returns lets messages sent during creation already use it.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TMainForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no form is attached
  // yet.
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return form->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK TMainForm::ResultLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR form) {
  // The label is subclassed to see presses of all three buttons, as a static control reports only
  // clicks of the left one to its parent. The form arrives as the subclass's reference data.
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Any button counts; Shift asks for the folder.
      reinterpret_cast<TMainForm*>(form)->lbFilenameMouseDown((wParam & MK_SHIFT) != 0);
      return 0;
    default:
      return DefSubclassProc(label, message, wParam, lParam);
  }
}

LRESULT TMainForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WindowUiThread::kCallMessage:
      // lParam carries the posted call, which thus runs on the window's thread and inside
      // RunHandler like any handler.
      model_->RunHandler([lParam] { WindowUiThread::run(lParam); });
      return 0;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_BUTTON) DrawImageButton(item);
      if (item.CtlType == ODT_STATIC) DrawPathPanel(item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
      if (onSetCursor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_DROPFILES:
      FormDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SHOWWINDOW:
      // Showing can be reported while there is no model: model_ is null until the constructor has
      // made it and again once the destructor has dropped it.
      if (model_) model_->WindowShown(wParam != FALSE);
      break;
    case WM_DPICHANGED:
      onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // FormClose comes first because the model may still read or set controls. DestroyWindow then
      // sends WM_DESTROY before it returns.
      FormClose();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // Detached while the window handle is still valid; the quit message then makes GetMessageA
      // return 0, which ends the loop.
      ui_.detach();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

void TMainForm::onCommand(int id, int code) {
  // A click, or the button's accelerator (code 1) while it can be clicked.
  const auto clicked = [&](ControlId control) {
    if (id != WindowIdOf(control)) return false;
    // An accelerator sends its command even when the button is disabled, so the state is checked
    // here. Otherwise the key for btOpen would still work after setOpenEnabled(false).
    if (code == 1) return IsWindowEnabled(controlOf(control)) != FALSE;
    return code == BN_CLICKED || code == STN_CLICKED;
  };
  if (clicked(ControlId::chEntities)) chEntitiesClick();
  if (clicked(ControlId::chFixBold)) chFixBoldClick();
  if (clicked(ControlId::chURL)) chURLClick();
  if (clicked(ControlId::chIncludeCSS)) chIncludeCSSClick();
  if (clicked(ControlId::chJoinPara)) chJoinParaClick();
  if (clicked(ControlId::btSelCSS)) btSelCSSClick();
  if (clicked(ControlId::btOpen)) btOpenClick();
  if (clicked(ControlId::btRegistry)) btRegistryClick();
  if (clicked(ControlId::entlabel)) entlabelClick();
  if (clicked(ControlId::homeurl)) homeurlClick();
  if (id == WindowIdOf(ControlId::spMinLength)) {
    // Each edit is checked as it happens, while leaving the field hands the model the text as it
    // then stands.
    if (code == EN_CHANGE) spMinLengthChange();
    if (code == EN_KILLFOCUS) spMinLengthExit();
  }
}

bool TMainForm::onSetCursor(HWND over) {
  // The busy test must precede the next one, which would give the same label the hand. Returning
  // true keeps the default handling from putting its own cursor back.
  if (over == lbFilename && resultBusy_) {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    return true;
  }
  if (over == lbFilename || over == entlabel || over == homeurl) {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return true;
  }
  return false;
}

LRESULT TMainForm::onControlColour(HDC dc, HWND control) {
  SetBkMode(dc, TRANSPARENT);
  if (control == lbFilename || control == entlabel || control == homeurl) {
    SetTextColor(dc, RGB(0, 0, 128));  // navy
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  }
  // The control paints its background with the returned brush. It belongs to the system, so nobody
  // here deletes it.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void TMainForm::onDpiChanged(UINT dpi, const RECT& suggested) {
  // The contents are laid out for the new dpi, then the window takes the rectangle Windows
  // suggests. The status comes last, since its path must be measured with the new font and the new
  // width.
  Layout(dpi);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  refreshStatus();
}

}  // namespace quillpress
