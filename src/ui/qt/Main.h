#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "ui/main_form_model.h"
#include "ui/main_form_view.h"
#include "ui/qt/qt_ui_thread.h"
#include "ui/window_parts.h"

class QCheckBox;
class QGroupBox;
class QStatusBar;

namespace quillpress {

class BorderedProgressBar;
class FlatImageButton;
class LinkLabel;
class PathLabel;
class SpinField;

// The program's window in Qt: creates its controls from kControls, forwards their events to the
// window's behaviour (MainFormModel) and shows what it asks for.
class TMainForm : public QWidget, private MainFormView {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormParts parts, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Idle while the open button is enabled; busy from a conversion's start to the end of the last
  // file of its queue.
  bool idle() const { return model_.idle(); }

  // The controls.
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* chEntities = nullptr;
  LinkLabel* entlabel = nullptr;
  QCheckBox* chFixBold = nullptr;
  QCheckBox* chURL = nullptr;
  QCheckBox* chIncludeCSS = nullptr;
  FlatImageButton* btSelCSS = nullptr;
  PathLabel* lbCSS = nullptr;
  QCheckBox* chJoinPara = nullptr;
  SpinField* spMinLength = nullptr;
  FlatImageButton* btOpen = nullptr;
  BorderedProgressBar* ProgressBar = nullptr;
  LinkLabel* lbFilename = nullptr;
  FlatImageButton* btRegistry = nullptr;
  LinkLabel* homeurl = nullptr;
  QStatusBar* StatusBar = nullptr;

  // The handlers, by control and event.
  void FormCreate();
  void FormClose();
  void chEntitiesClick();
  void chFixBoldClick();
  void chURLClick();
  void chIncludeCSSClick();
  void chJoinParaClick();
  void spMinLengthChange();
  void spMinLengthExit();
  void btSelCSSClick();
  void btOpenClick();
  void lbFilenameMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void entlabelClick();
  void homeurlClick();
  void btRegistryClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Built in main_controls.cpp.
  void CreateControls();
  void ConnectHandlers();
  void ChooseFont();
  bool CaptionsFit(const QFont& font) const;
  // How much the fixed layout is grown for the desktop's font.
  double scale_ = 1;
  void PlaceHomeLink();
  void SetAccessibleNames();
  QWidget* Control(ControlId id) const;

  // Puts the window's frame, title bar included, in the middle of its screen.
  void CentreFrame();
  void CentreFrameOnceFramed();

  // A slot that runs `method` as a handler.
  template <typename... Args>
  auto HandlerSlot(void (TMainForm::*method)(Args...));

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

  // Declared before the model, which posts to it until its worker has been joined.
  QtUiThread ui_;
  MainFormModel model_;
  // Whether the frame has been centred with the window manager's frame known.
  bool framePlaced_ = false;
};

}  // namespace quillpress
