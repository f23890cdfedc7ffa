#include "ui/Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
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
#include "settings/settings_store.h"
#include "ui/flat_image_button.h"
#include "ui/link_label.h"
#include "ui/progress_bar.h"
#include "ui/spin_field.h"
#include "ui/text.h"

namespace quillpress {

namespace {

// The local file a drag carries, when it carries one.
std::optional<std::string> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return std::nullopt;
  std::string path = FromQString(url.toLocalFile());
  if (!IsRegularFile(path)) return std::nullopt;
  return path;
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
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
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
    lbCSS->setText(ToQString(stylesheet));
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
  const std::optional<std::string> path = CSSDialog->execute(this);
  if (!path) return;
  lbCSS->setText(ToQString(*path));
  chIncludeCSS->setChecked(true);
  WriteOption(keys::kIncludeCSS, true);
  if (store_) store_->WriteString(keys::kMain, keys::kCSSFile, *path);
}

void TMainForm::btOpenClick() {
  const std::optional<std::string> path = OpenDialog->execute(this);
  if (path) StartConversion(*path);
}

void TMainForm::lbFilenameMouseDown(Qt::MouseButton, Qt::KeyboardModifiers modifiers) {
  // While busy TargetFile belongs to the job; before the first job there is nothing to open.
  if (!idle() || TargetFile.empty()) return;
  if (modifiers & Qt::ShiftModifier) {
    shell_->explore(DirectoryPart(TargetFile));
  } else {
    shell_->open(TargetFile);
  }
}

void TMainForm::entlabelClick() {
  // The list the conversion reads, beside the executable; an empty one to start from when
  // there is none yet.
  const std::string path = EntityListFilePath();
  if (!IsRegularFile(path)) {
    try {
      WriteWholeFile(path, {});
    } catch (const std::system_error& e) {
      throw CannotCreateFile(path, e);
    }
  }
  shell_->edit(path);
}

void TMainForm::homeurlClick() {
  shell_->open(std::string(kHomePageAddress) + "/");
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

void TMainForm::StartConversion(const std::string& path) {
  if (!idle() || closed_) return;
  if (worker_.joinable()) worker_.join();
  btOpen->setEnabled(false);
  SourceFile = path;
  observer_.prepareJob(static_cast<std::uint64_t>(std::max(1, ProgressBar->width())));
  try {
    worker_ = std::thread([this] { ConvertFile(observer_); });
  } catch (...) {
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
  btOpen->setEnabled(true);
  // The job's last act was to ask for this; its thread is ending.
  if (worker_.joinable()) worker_.join();
}

bool TMainForm::askOverwrite(const std::string& question) {
  return messages_->askOverwrite(question);
}

void TMainForm::showJobError(const std::string& message) {
  messages_->showError(this, message);
}

// ---- Window events ------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  RunHandler([this] { FormClose(); });
  event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
  observer_.setWindowVisible(true);
  QWidget::showEvent(event);
}

void TMainForm::hideEvent(QHideEvent* event) {
  // A minimised window is still on screen for the job; only a real hide counts.
  if (!event->spontaneous()) observer_.setWindowVisible(false);
  QWidget::hideEvent(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (idle() && !closed_ && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const std::optional<std::string> path = DroppedFile(event->mimeData());
  if (!path || !idle()) return;
  event->acceptProposedAction();
  RunHandler([&] { StartConversion(*path); });
}

}  // namespace quillpress
