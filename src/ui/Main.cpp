#include "ui/Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMoveEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <optional>
#include <system_error>

#include "base/build_info.h"
#include "base/error.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "engine/convert.h"
#include "settings/keys.h"
#include "settings/locations.h"
#include "settings/settings_store.h"
#include "ui/flat_image_button.h"
#include "ui/link_label.h"
#include "ui/path_label.h"
#include "ui/progress_bar.h"
#include "ui/spin_field.h"
#include "ui/text.h"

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
    : QWidget(parent),
      OpenDialog(std::move(parts.openDialog)),
      CSSDialog(std::move(parts.cssDialog)),
      shell_(std::move(parts.shell)),
      shellEntry_(std::move(parts.shellEntry)),
      messages_(std::move(parts.messages)),
      observer_(*this, *this) {
  CreateControls();
  ConnectHandlers();
  // The window manager's frame is not known yet: this centres the window as if it had none, and
  // the first move after the frame is known centres the frame.
  CentreFrame();
  RunHandler([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
  StopJob();
}

bool TMainForm::idle() const {
  return btOpen->isEnabled();
}

template <typename Handler>
void TMainForm::RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    messages_->showError(this, e.what());
  }
}

template <typename... Args>
auto TMainForm::HandlerSlot(void (TMainForm::*method)(Args...)) {
  return [this, method](Args... args) { RunHandler([&] { (this->*method)(args...); }); };
}

void TMainForm::ConnectHandlers() {
  connect(chEntities, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chEntitiesClick));
  connect(chFixBold, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chFixBoldClick));
  connect(chURL, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chURLClick));
  connect(chIncludeCSS, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chIncludeCSSClick));
  connect(chJoinPara, &QCheckBox::clicked, this, HandlerSlot(&TMainForm::chJoinParaClick));
  connect(spMinLength, &SpinField::changed, this, HandlerSlot(&TMainForm::spMinLengthChange));
  connect(btSelCSS, &FlatImageButton::clicked, this, HandlerSlot(&TMainForm::btSelCSSClick));
  connect(btOpen, &FlatImageButton::clicked, this, HandlerSlot(&TMainForm::btOpenClick));
  connect(lbFilename, &LinkLabel::pressed, this, HandlerSlot(&TMainForm::lbFilenameMouseDown));
  connect(entlabel, &LinkLabel::clicked, this, HandlerSlot(&TMainForm::entlabelClick));
  connect(homeurl, &LinkLabel::clicked, this, HandlerSlot(&TMainForm::homeurlClick));
  connect(btRegistry, &FlatImageButton::clicked, this, HandlerSlot(&TMainForm::btRegistryClick));
}

bool TMainForm::ReadOption(const char* key, bool defaultValue) const {
  return store_ ? store_->ReadBool(keys::kMain, key, defaultValue) : defaultValue;
}

void TMainForm::WriteOption(const char* key, bool value) {
  if (store_) store_->WriteBool(keys::kMain, key, value);
}

// ---- Handlers -----------------------------------------------------------------------------

void TMainForm::FormCreate() {
  store_ = Settings;
  chEntities->setChecked(ReadOption(keys::kEntities, keys::kEntitiesDefault));
  chFixBold->setChecked(ReadOption(keys::kBoldItalic, keys::kBoldItalicDefault));
  chURL->setChecked(ReadOption(keys::kURL, keys::kURLDefault));

  // A stylesheet that no longer exists is not offered, whatever IncludeCSS holds.
  const std::string stylesheet =
      store_ ? store_->ReadString(keys::kMain, keys::kCSSFile, keys::kCSSFileDefault)
             : std::string();
  if (!stylesheet.empty() && IsRegularFile(stylesheet)) {
    chIncludeCSS->setChecked(ReadOption(keys::kIncludeCSS, keys::kIncludeCSSDefault));
    lbCSS->setPath(ToQString(stylesheet));
  }

  btRegistry->setText(
      QString::fromLatin1(shellEntry_->exists() ? kRemoveShortcut : kCreateShortcut));

  chJoinPara->setChecked(ReadOption(keys::kJoinParagraphs, keys::kJoinParagraphsDefault));
  const int minLength =
      store_ ? store_->ReadInteger(keys::kMain, keys::kMinLineLength, keys::kMinLineLengthDefault)
             : keys::kMinLineLengthDefault;
  // Showing the stored value is no change to write back.
  const QSignalBlocker quiet(spMinLength);
  spMinLength->setValue(std::clamp(minLength, spMinLength->minimum(), spMinLength->maximum()));
}

void TMainForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  // Gone from the screen at once, also while a job on a large file winds down.
  hide();
  observer_.setWindowVisible(false);
  // The job must be gone before the store is committed and let go of.
  StopJob();
  // A value typed out of range is stored as the nearer limit, as if the field had been left.
  spMinLength->clampToRange();
  SettingsStore* const store = std::exchange(store_, nullptr);
  if (store) store->UpdateFile();
}

void TMainForm::chEntitiesClick() {
  WriteOption(keys::kEntities, chEntities->isChecked());
}

void TMainForm::chFixBoldClick() {
  WriteOption(keys::kBoldItalic, chFixBold->isChecked());
}

void TMainForm::chURLClick() {
  WriteOption(keys::kURL, chURL->isChecked());
}

void TMainForm::chIncludeCSSClick() {
  WriteOption(keys::kIncludeCSS, chIncludeCSS->isChecked());
}

void TMainForm::chJoinParaClick() {
  WriteOption(keys::kJoinParagraphs, chJoinPara->isChecked());
}

void TMainForm::spMinLengthChange() {
  if (store_) store_->WriteInteger(keys::kMain, keys::kMinLineLength, spMinLength->value());
}

void TMainForm::btSelCSSClick() {
  if (!idle()) return;
  const std::vector<std::string> paths = CSSDialog->execute(this);
  if (paths.empty()) return;
  const std::string& path = paths.front();
  lbCSS->setPath(ToQString(path));
  chIncludeCSS->setChecked(true);
  WriteOption(keys::kIncludeCSS, true);
  if (store_) store_->WriteString(keys::kMain, keys::kCSSFile, path);
}

void TMainForm::btOpenClick() {
  StartConversions(OpenDialog->execute(this));
}

void TMainForm::lbFilenameMouseDown(Qt::MouseButton, Qt::KeyboardModifiers modifiers) {
  // While busy TargetFile belongs to the job; before the first job there is nothing to open.
  if (!idle() || TargetFile.empty()) return;
  if (modifiers & Qt::ShiftModifier) {
    const std::string folder = DirectoryPart(TargetFile);
    ShellRequestDone(shell_->explore(folder), folder);
  } else {
    ShellRequestDone(shell_->open(TargetFile), TargetFile);
  }
}

void TMainForm::entlabelClick() {
  // The user's own list: beside a portable executable (an empty one to start from when there is
  // none yet), or for an installed one in the user's folder, first copied from the shipped list.
  const FileLocations locations = LocateFiles();
  std::string path;
  try {
    path = PrepareEntityListForEditing(locations);
  } catch (const std::system_error& e) {
    throw CannotCreateFile(locations.userEntityList, e);
  }
  ShellRequestDone(shell_->edit(path), path);
}

void TMainForm::homeurlClick() {
  const std::string address = std::string(kHomePageAddress) + "/";
  ShellRequestDone(shell_->open(address), address);
}

void TMainForm::btRegistryClick() {
  if (btRegistry->text() == QLatin1String(kCreateShortcut)) {
    shellEntry_->create();
    btRegistry->setText(QString::fromLatin1(kRemoveShortcut));
    return;
  }
  // A removal that fails is not reported.
  try {
    shellEntry_->remove();
  } catch (const std::exception&) {
  }
  btRegistry->setText(QString::fromLatin1(kCreateShortcut));
}

// ---- Conversion ---------------------------------------------------------------------------

void TMainForm::StartConversions(const std::vector<std::string>& paths) {
  if (paths.empty() || !idle() || closed_) return;
  queue_.assign(paths.begin(), paths.end());
  queueOfMany_ = paths.size() > 1;
  answers_ = OverwriteAnswers();
  btOpen->setEnabled(false);
  StartNextConversion();
}

void TMainForm::StartNextConversion() {
  if (worker_.joinable()) worker_.join();
  SourceFile = queue_.front();
  queue_.pop_front();
  observer_.prepareJob(static_cast<std::uint64_t>(std::max(1, ProgressBar->width())));
  try {
    // In a queue of several files the overwrite question also offers "to all" answers.
    worker_ = std::thread([this, many = queueOfMany_, name = FileNamePart(SourceFile)] {
      lastResult_ = ConvertFileOfRun(observer_, answers_, name, many);
    });
  } catch (...) {
    queue_.clear();
    btOpen->setEnabled(true);
    throw;
  }
}

void TMainForm::StopJob() {
  observer_.beginClosing();
  if (worker_.joinable()) worker_.join();
}

void TMainForm::showBusyCursor(bool busy) {
  lbFilename->setCursor(busy ? Qt::WaitCursor : Qt::PointingHandCursor);
}

void TMainForm::showStatus(const std::string& text) {
  statusBeforeShellFailure_.reset();
  StatusBar->showMessage(ToQString(text));
}

void TMainForm::showProgressMax(std::size_t max) {
  progressScale_ = max / INT_MAX + 1;
  // A range of 0..0 would make the bar an endless busy indicator.
  ProgressBar->setRange(0, std::max(1, static_cast<int>(max / progressScale_)));
}

void TMainForm::showProgressPosition(std::size_t position) {
  ProgressBar->setValue(static_cast<int>(position / progressScale_));
}

void TMainForm::showResultName(const std::string& name) {
  lbFilename->setText(ToQString(name));
}

void TMainForm::jobEnded() {
  // The job's last act was to ask for this; its thread is ending.
  if (worker_.joinable()) worker_.join();
  // The positions run up to the last line's index, one short of the range: a finished job
  // shows a full bar beside "Finished". A declined or failed one leaves the bar as it was.
  if (lastResult_ == ConversionResult::kFinished) ProgressBar->setValue(ProgressBar->maximum());
  if (!queue_.empty() && !closed_) {
    RunHandler([this] { StartNextConversion(); });
    return;
  }
  queue_.clear();
  btOpen->setEnabled(true);
}

bool TMainForm::askOverwrite(const std::string& question) {
  return messages_->askOverwrite(question);
}

OverwriteAnswer TMainForm::askOverwriteOfMany(const std::string& question) {
  return messages_->askOverwriteOfMany(question);
}

void TMainForm::showJobError(const std::string& message) {
  messages_->showError(this, message);
}

// ---- Shell requests -----------------------------------------------------------------------

void TMainForm::ShellRequestDone(bool opened, const std::string& target) {
  if (opened) {
    if (statusBeforeShellFailure_) StatusBar->showMessage(*statusBeforeShellFailure_);
    statusBeforeShellFailure_.reset();
    return;
  }
  if (!statusBeforeShellFailure_) statusBeforeShellFailure_ = StatusBar->currentMessage();
  // One line in the status bar: a long path loses its middle, so the file name stays.
  const QString prefix = QStringLiteral("No program found to open \"");
  const QFontMetrics metrics = StatusBar->fontMetrics();
  const int room =
      StatusBar->width() - kStatusMargin - metrics.horizontalAdvance(prefix + QLatin1Char('"'));
  StatusBar->showMessage(prefix + metrics.elidedText(ToQString(target), Qt::ElideMiddle, room) +
                         QLatin1Char('"'));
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
  RunHandler([this] { FormClose(); });
  event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
  observer_.setWindowVisible(true);
  QWidget::showEvent(event);
  CentreFrameOnceFramed();
}

void TMainForm::hideEvent(QHideEvent* event) {
  // A minimised window is still on screen for the job; only a real hide counts.
  if (!event->spontaneous()) observer_.setWindowVisible(false);
  QWidget::hideEvent(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Also while busy: the drop is then refused with a word in the status line.
  if (!closed_ && !DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = DroppedFiles(event->mimeData());
  if (paths.empty() || closed_) return;
  if (!idle()) {
    event->ignore();
    showStatus(kBusyDropStatus);
    return;
  }
  event->acceptProposedAction();
  RunHandler([&] { StartConversions(paths); });
}

}  // namespace quillpress
