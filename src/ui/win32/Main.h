#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/main_form_model.h"
#include "ui/main_form_view.h"
#include "ui/win32/ui_thread.h"
#include "ui/window_parts.h"

namespace quillpress {

// The program's window in the Win32 API: it creates its controls from kControls, forwards their
// events to the MainFormModel and shows what the model asks. The client area is 485 x 261 pixels
// at 96 dpi, laid out and lettered anew for the screen's dpi (per-monitor). Runs on the thread
// that created it; the job's calls reach it posted through WindowUiThread.
class TMainForm final : private MainFormView {
 public:
  // Creates the window, hidden and centred on the screen, its controls and the model, whose
  // parts `makeParts` makes for the window; then runs FormCreate.
  explicit TMainForm(const std::function<MainFormParts(HWND window)>& makeParts);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  HWND handle() const { return window_; }
  void show(int showCommand);
  // The message loop's share: the buttons' accelerators and moving the focus with the keyboard.
  // True when `message` was handled.
  bool translate(MSG& message);

  // The controls.
  HWND GroupBox1 = nullptr;
  HWND chEntities = nullptr;
  HWND entlabel = nullptr;
  HWND chFixBold = nullptr;
  HWND chURL = nullptr;
  HWND chIncludeCSS = nullptr;
  HWND btSelCSS = nullptr;
  HWND lbCSS = nullptr;
  HWND chJoinPara = nullptr;
  HWND spMinLength = nullptr;
  HWND btOpen = nullptr;
  HWND ProgressBar = nullptr;
  HWND lbFilename = nullptr;
  HWND btRegistry = nullptr;
  HWND homeurl = nullptr;
  HWND StatusBar = nullptr;

  // The handlers, by control and event.
  void FormCreate();
  void FormClose();
  void chEntitiesClick() { OptionClick(ControlId::chEntities); }
  void chFixBoldClick() { OptionClick(ControlId::chFixBold); }
  void chURLClick() { OptionClick(ControlId::chURL); }
  void chIncludeCSSClick() { OptionClick(ControlId::chIncludeCSS); }
  void chJoinParaClick() { OptionClick(ControlId::chJoinPara); }
  void spMinLengthChange();
  void spMinLengthExit();
  void btSelCSSClick();
  void btOpenClick();
  void lbFilenameMouseDown(bool shiftHeld);
  void entlabelClick();
  void homeurlClick();
  void btRegistryClick();
  void FormDropFiles(HDROP drop);

 private:
  // MainFormView.
  void setChecked(ControlId box, bool checked) override;
  void setCaption(ControlId control, const std::string& text) override;
  void setMinLengthText(const std::string& text) override;
  void setOpenEnabled(bool enabled) override;
  void setStatus(const StatusText& text) override;
  void setProgressRange(int maximum) override;
  void setProgressPosition(int position) override;
  int progressSteps() const override;
  void setResultCursorBusy(bool busy) override;
  void hideWindow() override;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ResultLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR form);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void onCommand(int id, int code);
  bool onSetCursor(HWND over);
  LRESULT onControlColour(HDC dc, HWND control);
  void onDpiChanged(UINT dpi, const RECT& suggested);

  // Built in main_controls.cpp.
  void CreateControls();
  void AddHints();
  void SetTabOrder();
  void CreateAccelerators();
  // Fonts, images, places and sizes for `dpi`.
  void Layout(UINT dpi);
  void ChooseFonts();
  bool CaptionsFit(HFONT font) const;
  void DrawImageButton(const DRAWITEMSTRUCT& item) const;
  void DrawPathPanel(const DRAWITEMSTRUCT& item) const;
  void CentreOnScreen();
  int Scale(int pixels) const;
  RECT PlaceOf(ControlId id) const;
  void FreeImages();
  void FreeGraphics();

  void OptionClick(ControlId box);
  HWND& controlOf(ControlId id);
  HWND controlOf(ControlId id) const;
  std::string textOf(HWND control) const;
  void refreshStatus();

  HWND window_ = nullptr;
  HWND hints_ = nullptr;
  HWND minLengthArrows_ = nullptr;
  HACCEL accelerators_ = nullptr;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT linkFont_ = nullptr;
  HFONT hintFont_ = nullptr;
  // The program's icon at the sizes of the image buttons.
  HICON smallImage_ = nullptr;
  HICON largeImage_ = nullptr;
  HICON windowIconSmall_ = nullptr;
  HICON windowIconLarge_ = nullptr;
  bool resultBusy_ = false;
  // Set while the model sets the spin field's text, which is no change to report.
  bool settingMinLength_ = false;
  // The last text the spin field accepted.
  std::string minLengthText_;
  StatusText status_;
  WindowUiThread ui_;
  std::unique_ptr<MainFormModel> model_;
};

}  // namespace quillpress
