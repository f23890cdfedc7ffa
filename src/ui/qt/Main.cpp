#include "ui/qt/Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QMoveEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>

#include "base/file_io.h"
#include "ui/min_length.h"
#include "ui/qt/flat_image_button.h"
#include "ui/qt/link_label.h"
#include "ui/qt/path_label.h"
#include "ui/qt/progress_bar.h"
#include "ui/qt/spin_field.h"
#include "ui/qt/text.h"

namespace quillpress {

namespace {

// Room the status bar keeps beside its message.
constexpr int kStatusMargin = 12;

// The local files a drag carries, in its order; folders and remote addresses are left out.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    std::string path = FromQString(url.toLocalFile());
    if (IsRegularFile(path)) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

TMainForm::TMainForm(MainFormParts parts, QWidget* parent)
    : QWidget(parent), model_(*this, ui_, std::move(parts)) {
  CreateControls();
  ConnectHandlers();
  // The window manager's frame is not known yet: this centres the window as if it had none, and
  // the first move after the frame is known centres the frame.
  CentreFrame();
  model_.RunHandler([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

template <typename... Args>
auto TMainForm::HandlerSlot(void (TMainForm::*method)(Args...)) {
  return [this, method](Args... args) { model_.RunHandler([&] { (this->*method)(args...); }); };
}

void TMainForm::ConnectHandlers() {
  connect(chEntities, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chEntitiesClick));
  connect(chFixBold, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chFixBoldClick));
  connect(chURL, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chURLClick));
  connect(chIncludeCSS, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chIncludeCSSClick));
  connect(chJoinPara, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chJoinParaClick));
  connect(spMinLength, &SpinField::changed, this, HandlerSlot(&TMainForm::spMinLengthChange));
  connect(spMinLength, &SpinField::left, this, HandlerSlot(&TMainForm::spMinLengthExit));
  connect(btSelCSS, &FlatImageButton::clicked, this, HandlerSlot(&TMainForm::btSelCSSClick));
  connect(btOpen, &FlatImageButton::clicked, this, HandlerSlot(&TMainForm::btOpenClick));
  connect(lbFilename, &LinkLabel::pressed, this, HandlerSlot(&TMainForm::lbFilenameMouseDown));
  connect(entlabel, &LinkLabel::clicked, this, HandlerSlot(&TMainForm::entlabelClick));
  connect(homeurl, &LinkLabel::clicked, this, HandlerSlot(&TMainForm::homeurlClick));
  connect(btRegistry, &FlatImageButton::clicked, this, HandlerSlot(&TMainForm::btRegistryClick));
}

// ---- Handlers: each passes the event on to the window's behaviour ------------------------

void TMainForm::FormCreate() {
  model_.FormCreate();
}

void TMainForm::FormClose() {
  model_.FormClose();
}

void TMainForm::chEntitiesClick() {
  model_.OptionClick(ControlId::chEntities, chEntities->isChecked());
}

void TMainForm::chFixBoldClick() {
  model_.OptionClick(ControlId::chFixBold, chFixBold->isChecked());
}

void TMainForm::chURLClick() {
  model_.OptionClick(ControlId::chURL, chURL->isChecked());
}

void TMainForm::chIncludeCSSClick() {
  model_.OptionClick(ControlId::chIncludeCSS, chIncludeCSS->isChecked());
}

void TMainForm::chJoinParaClick() {
  model_.OptionClick(ControlId::chJoinPara, chJoinPara->isChecked());
}

void TMainForm::spMinLengthChange() {
  model_.spMinLengthChange(FromQString(spMinLength->text()));
}

void TMainForm::spMinLengthExit() {
  model_.spMinLengthExit(FromQString(spMinLength->text()));
}

void TMainForm::btSelCSSClick() {
  model_.btSelCSSClick();
}

void TMainForm::btOpenClick() {
  model_.btOpenClick();
}

void TMainForm::lbFilenameMouseDown(Qt::MouseButton, Qt::KeyboardModifiers modifiers) {
  model_.lbFilenameMouseDown(modifiers.testFlag(Qt::ShiftModifier));
}

void TMainForm::entlabelClick() {
  model_.entlabelClick();
}

void TMainForm::homeurlClick() {
  model_.homeurlClick();
}

void TMainForm::btRegistryClick() {
  model_.btRegistryClick();
}

// ---- MainFormView -------------------------------------------------------------------------

void TMainForm::setChecked(ControlId box, bool checked) {
  auto* control = static_cast<QCheckBox*>(Control(box));
  const QSignalBlocker quiet(control);
  control->setChecked(checked);
}

void TMainForm::setCaption(ControlId control, const std::string& text) {
  if (control == ControlId::lbCSS) {
    lbCSS->setPath(ToQString(text));
  } else if (control == ControlId::lbFilename) {
    lbFilename->setText(ToQString(text));
    // Without a document there is nothing to open: no link for the pointer or a screen reader.
    lbFilename->setVisible(!text.empty());
  } else if (control == ControlId::btRegistry) {
    btRegistry->setText(ToQString(text));
  }
}

void TMainForm::setMinLengthText(const std::string& text) {
  const QSignalBlocker quiet(spMinLength);
  spMinLength->setValue(MinLengthFromText(text));
}

void TMainForm::setOpenEnabled(bool enabled) {
  btOpen->setEnabled(enabled);
}

void TMainForm::setStatus(const StatusText& text) {
  const QString before = ToQString(text.before);
  const QString after = ToQString(text.after);
  // The bar draws its message as plain text, but tells assistive technology nothing of it: the
  // whole text is its name, which a screen reader reads as the status bar's text (its children's
  // texts, or else its name); without a text it is named by what it is.
  const QString whole = before + ToQString(text.path) + after;
  StatusBar->setAccessibleName(
      whole.isEmpty() ? QString::fromLatin1(InfoOf(ControlId::StatusBar).accessibleName) : whole);
  if (text.path.empty()) {
    StatusBar->showMessage(before + after);
    return;
  }
  // One line in the status bar: a long path loses its middle, so the file name stays.
  const QFontMetrics metrics = StatusBar->fontMetrics();
  const int room = StatusBar->width() - kStatusMargin - metrics.horizontalAdvance(before + after);
  StatusBar->showMessage(before + metrics.elidedText(ToQString(text.path), Qt::ElideMiddle, room) +
                         after);
}

void TMainForm::setProgressRange(int maximum) {
  ProgressBar->setRange(0, maximum);
}

void TMainForm::setProgressPosition(int position) {
  ProgressBar->setValue(position);
}

int TMainForm::progressSteps() const {
  return ProgressBar->width();
}

void TMainForm::setResultCursorBusy(bool busy) {
  lbFilename->setCursor(busy ? Qt::WaitCursor : Qt::PointingHandCursor);
}

void TMainForm::hideWindow() {
  hide();
}

// ---- Window events ------------------------------------------------------------------------

void TMainForm::CentreFrame() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // A window's position is that of its frame; the frame's size is the window's plus the
  // margins that the window manager reports once it has framed the window.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void TMainForm::CentreFrameOnceFramed() {
  // The frame's size is known once the window manager has framed the window (which moves the
  // window into its frame): the window is centred again then, once, before the user can have
  // moved it.
  if (framePlaced_ || frameGeometry().size() == size()) return;
  framePlaced_ = true;
  CentreFrame();
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  CentreFrameOnceFramed();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  model_.RunHandler([this] { FormClose(); });
  event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
  model_.WindowShown(true);
  QWidget::showEvent(event);
  CentreFrameOnceFramed();
}

void TMainForm::hideEvent(QHideEvent* event) {
  // A minimised window is still on screen for the job; only a real hide counts.
  if (!event->spontaneous()) model_.WindowShown(false);
  QWidget::hideEvent(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Also while busy: the drop is then refused with a word in the status line.
  if (!model_.closed() && !DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = DroppedFiles(event->mimeData());
  bool accepted = false;
  model_.RunHandler([&] { accepted = model_.FilesDropped(paths); });
  if (accepted) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

}  // namespace quillpress
