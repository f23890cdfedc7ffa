#include "ui/main_form_model.h"

#include <algorithm>
#include <climits>
#include <system_error>
#include <utility>

#include "base/build_info.h"
#include "base/error.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "engine/batch.h"
#include "engine/convert.h"
#include "settings/keys.h"
#include "settings/locations.h"
#include "settings/settings_store.h"
#include "ui/min_length.h"

namespace quillpress {

MainFormModel::MainFormModel(MainFormView& view, UiThread& ui, MainFormParts parts)
    : view_(view),
      ui_(ui),
      openDialog_(std::move(parts.openDialog)),
      cssDialog_(std::move(parts.cssDialog)),
      shell_(std::move(parts.shell)),
      shellEntry_(std::move(parts.shellEntry)),
      messages_(std::move(parts.messages)),
      locateFiles_(parts.locateFiles
                       ? std::move(parts.locateFiles)
                       : std::function<FileLocations()>([] { return LocateFiles(); })),
      observer_(ui, *this) {}

MainFormModel::~MainFormModel() {
  StopJob();
  ListenToStore(false);
}

bool MainFormModel::ReadOption(const char* key, bool defaultValue) const {
  return store_ ? store_->ReadBool(keys::kMain, key, defaultValue) : defaultValue;
}

void MainFormModel::WriteOption(const char* key, bool value) {
  if (store_) store_->WriteBool(keys::kMain, key, value);
}

void MainFormModel::SetShellEntryCaption(const char* caption) {
  shellEntryCaption_ = caption;
  view_.setCaption(ControlId::btRegistry, shellEntryCaption_);
}

void MainFormModel::ShowStatus(StatusText text) {
  status_ = std::move(text);
  view_.setStatus(status_);
}

void MainFormModel::ListenToStore(bool listen) {
  if (store_ == nullptr) return;
  if (!listen) {
    store_->setNoticeHandler(nullptr);
    return;
  }
  store_->setNoticeHandler([this](const std::string& message) {
    ui_.post([this, message] { ShowStatus({message, "", ""}); });
  });
}

void MainFormModel::SetIdle(bool idle) {
  idle_ = idle;
  view_.setOpenEnabled(idle);
}

namespace {

// A message as the status line shows it: its first line, with the path it quotes ("Cannot open
// file \"/a/notes.txt\". No such file or directory") the part that may lose its middle.
StatusText StatusWithPath(const std::string& message) {
  const std::string line = message.substr(0, message.find('\n'));
  const std::size_t open = line.find('"');
  const std::size_t close = line.rfind('"');
  if (open == std::string::npos || close == open) return {line, "", ""};
  return {line.substr(0, open + 1), line.substr(open + 1, close - open - 1), line.substr(close)};
}

}  // namespace

// ---- Handlers -----------------------------------------------------------------------------

void MainFormModel::FormCreate() {
  store_ = Settings;
  ListenToStore(true);
  for (const OptionBox& option : kOptionBoxes) {
    // A stylesheet that no longer exists is not offered, whatever IncludeCSS holds.
    if (option.box == ControlId::chIncludeCSS) continue;
    view_.setChecked(option.box, ReadOption(option.key, option.defaultValue));
  }
  const std::string stylesheet =
      store_ ? store_->ReadString(keys::kMain, keys::kCSSFile, keys::kCSSFileDefault)
             : std::string();
  if (!stylesheet.empty() && IsRegularFile(stylesheet)) {
    view_.setChecked(ControlId::chIncludeCSS,
                     ReadOption(keys::kIncludeCSS, keys::kIncludeCSSDefault));
    view_.setCaption(ControlId::lbCSS, stylesheet);
  }

  SetShellEntryCaption(shellEntry_->exists() ? kRemoveShortcut : kCreateShortcut);

  const int minLength =
      store_ ? store_->ReadInteger(keys::kMain, keys::kMinLineLength, keys::kMinLineLengthDefault)
             : keys::kMinLineLengthDefault;
  // Showing the stored value is no change to write back.
  minLengthText_ = std::to_string(ClampMinLength(minLength));
  view_.setMinLengthText(minLengthText_);

  // Nothing beside a copy in a folder that others may change is used: the status line says where
  // the settings are instead.
  const FileLocations locations = locateFiles_();
  if (locations.sharedFolder) ShowStatus({kSharedFolderStatus, locations.settings, ""});
}

void MainFormModel::FormClose() {
  if (closed_) return;
  closed_ = true;
  // Gone from the screen at once, also while a job on a large file winds down.
  view_.hideWindow();
  observer_.setWindowVisible(false);
  // The job must be gone before the store is committed and let go of.
  StopJob();
  // A value typed out of range is stored as the nearer limit, as if the field had been left.
  spMinLengthExit(minLengthText_);
  ListenToStore(false);
  SettingsStore* const store = std::exchange(store_, nullptr);
  if (store) store->UpdateFile();
}

void MainFormModel::OptionClick(ControlId box, bool checked) {
  for (const OptionBox& option : kOptionBoxes) {
    if (option.box == box) WriteOption(option.key, checked);
  }
  ActionWorked();
}

void MainFormModel::spMinLengthChange(const std::string& text) {
  minLengthText_ = text;
  if (store_) store_->WriteInteger(keys::kMain, keys::kMinLineLength, MinLengthFromText(text));
}

void MainFormModel::spMinLengthExit(const std::string& text) {
  const std::string clamped = std::to_string(ClampMinLength(MinLengthFromText(text)));
  if (clamped == text) return;
  view_.setMinLengthText(clamped);
  spMinLengthChange(clamped);
}

void MainFormModel::btSelCSSClick() {
  if (!idle_) return;
  const std::vector<std::string> paths = cssDialog_->execute();
  if (paths.empty()) return;
  const std::string& path = paths.front();
  view_.setCaption(ControlId::lbCSS, path);
  view_.setChecked(ControlId::chIncludeCSS, true);
  WriteOption(keys::kIncludeCSS, true);
  if (store_) store_->WriteString(keys::kMain, keys::kCSSFile, path);
  ActionWorked();
}

void MainFormModel::btOpenClick() {
  if (!idle_ || closed_) return;
  // The dialog opens in the folder of the last choice, in this run or an earlier one.
  const std::string folder =
      store_ ? store_->ReadString(keys::kMain, keys::kLastFolder, "") : std::string();
  openDialog_->setFolder(
      !folder.empty() && PathExists(folder) && !IsRegularFile(folder) ? folder : std::string());
  const std::vector<std::string> paths = openDialog_->execute();
  if (paths.empty()) return;
  if (store_) store_->WriteString(keys::kMain, keys::kLastFolder, DirectoryPart(paths.front()));
  StartConversions(paths);
}

void MainFormModel::lbFilenameMouseDown(bool shiftHeld) {
  // While busy TargetFile belongs to the job; before the first job there is nothing to open.
  if (!idle_ || TargetFile.empty()) return;
  if (shiftHeld) {
    const std::string folder = DirectoryPart(TargetFile);
    ShellRequestDone(shell_->explore(folder), folder);
  } else {
    ShellRequestDone(shell_->open(TargetFile), TargetFile);
  }
}

void MainFormModel::entlabelClick() {
  // The user's own list: beside a portable executable (an empty one to start from when there is
  // none yet), or for an installed one in the user's folder, first copied from the shipped list.
  const FileLocations locations = locateFiles_();
  std::string path;
  try {
    path = PrepareEntityListForEditing(locations);
  } catch (const std::system_error& e) {
    throw CannotCreateFile(locations.userEntityList, e);
  }
  ShellRequestDone(shell_->edit(path), path);
}

void MainFormModel::homeurlClick() {
  const std::string address = std::string(kHomePageAddress) + "/";
  ShellRequestDone(shell_->open(address), address);
}

void MainFormModel::btRegistryClick() {
  if (shellEntryCaption_ == kCreateShortcut) {
    shellEntry_->create();
    SetShellEntryCaption(kRemoveShortcut);
    ActionWorked();
    return;
  }
  // A removal that fails is not reported.
  try {
    shellEntry_->remove();
  } catch (const std::exception&) {
  }
  SetShellEntryCaption(kCreateShortcut);
  ActionWorked();
}

bool MainFormModel::FilesDropped(const std::vector<std::string>& paths) {
  if (paths.empty() || closed_) return false;
  if (!idle_) {
    ShowStatus({kBusyDropStatus, "", ""});
    return false;
  }
  StartConversions(paths);
  return true;
}

void MainFormModel::WindowShown(bool visible) {
  observer_.setWindowVisible(visible);
}

void MainFormModel::ActionWorked() {
  if (statusBeforeShellFailure_) ShowStatus(*statusBeforeShellFailure_);
  statusBeforeShellFailure_.reset();
}

void MainFormModel::ShellRequestDone(bool opened, const std::string& target) {
  if (opened) {
    ActionWorked();
    return;
  }
  const StatusText before = status_;
  ShowStatus({"No program found to open \"", target, "\""});
  if (!statusBeforeShellFailure_) statusBeforeShellFailure_ = before;
}

// ---- Conversion ---------------------------------------------------------------------------

void MainFormModel::StartConversions(const std::vector<std::string>& paths) {
  if (paths.empty() || !idle_ || closed_) return;
  queue_.assign(paths.begin(), paths.end());
  queueLength_ = paths.size();
  queueProblems_.clear();
  answers_ = OverwriteAnswers();
  SetIdle(false);
  StartNextConversion();
}

void MainFormModel::StartNextConversion() {
  if (worker_.joinable()) worker_.join();
  // A file of a queue that was moved away since it was chosen is one line of the queue's report,
  // not a box of its own. (A single file gets the job's own error.)
  while (queueLength_ > 1 && !queue_.empty()) {
    const std::optional<std::string> problem = ArgumentProblem(queue_.front());
    if (!problem) break;
    queueProblems_.push_back("\"" + queue_.front() + "\": " + *problem);
    queue_.pop_front();
  }
  if (queue_.empty()) {
    EndQueue();
    return;
  }
  SourceFile = queue_.front();
  queue_.pop_front();
  targetBefore_ = TargetFile;
  jobNotice_.clear();
  observer_.prepareJob(static_cast<std::uint64_t>(std::max(1, view_.progressSteps())));
  try {
    // In a queue of several files the overwrite question also offers "to all" answers.
    worker_ = std::thread([this, many = queueLength_ > 1, name = FileNamePart(SourceFile)] {
      lastResult_ = ConvertFileOfRun(observer_, answers_, name, many);
    });
  } catch (...) {
    queue_.clear();
    SetIdle(true);
    throw;
  }
}

void MainFormModel::StopJob() {
  observer_.beginClosing();
  if (worker_.joinable()) worker_.join();
}

void MainFormModel::showBusyCursor(bool busy) {
  view_.setResultCursorBusy(busy);
}

void MainFormModel::showStatus(const std::string& text) {
  statusBeforeShellFailure_.reset();
  ShowStatus({text, "", ""});
}

void MainFormModel::showJobNotice(const std::string& message) {
  jobNotice_ = message;
}

void MainFormModel::showProgressMax(std::size_t max) {
  progressScale_ = max / INT_MAX + 1;
  // A range of 0..0 would make the bar an endless busy indicator.
  progressMaximum_ = std::max(1, static_cast<int>(max / progressScale_));
  view_.setProgressRange(progressMaximum_);
}

void MainFormModel::showProgressPosition(std::size_t position) {
  view_.setProgressPosition(static_cast<int>(position / progressScale_));
}

void MainFormModel::showResultName(const std::string& name) {
  view_.setCaption(ControlId::lbFilename, name);
}

void MainFormModel::jobEnded() {
  // The job's last act was to ask for this; its thread is ending.
  if (worker_.joinable()) worker_.join();
  switch (lastResult_) {
    case ConversionResult::kFinished:
      // The positions run up to the last line's index, one short of the range: a finished job
      // shows a full bar beside "Finished". A declined or failed one leaves the bar as it was.
      view_.setProgressPosition(progressMaximum_);
      if (!jobNotice_.empty()) {
        // "Finished. No stylesheet included: ..."
        StatusText status = StatusWithPath(jobNotice_);
        status.before = status_.before + ". " + status.before;
        ShowStatus(status);
      }
      break;
    case ConversionResult::kDeclined:
      // TargetFile names the document the user kept, which the label opens: it names it too.
      view_.setCaption(ControlId::lbFilename, FileNamePart(TargetFile));
      break;
    case ConversionResult::kFailed:
    case ConversionResult::kStopped:
      // The job named a document that was never written: the label, and what it opens, go back
      // to the document before, or to nothing.
      TargetFile = targetBefore_;
      view_.setCaption(ControlId::lbFilename, FileNamePart(TargetFile));
      break;
  }
  if (!queue_.empty() && !closed_) {
    RunHandler([this] { StartNextConversion(); });
    return;
  }
  EndQueue();
}

void MainFormModel::EndQueue() {
  queue_.clear();
  SetIdle(true);
  if (queueProblems_.empty() || closed_) return;
  const std::vector<std::string> problems = std::exchange(queueProblems_, {});
  ShowStatus({std::to_string(problems.size()) + " of " + std::to_string(queueLength_) +
                  " files were not converted",
              "", ""});
  std::string report = kQueueProblemsIntro;
  for (std::size_t i = 0; i < problems.size() && i < kQueueProblemsListed; ++i) {
    report += "\n" + problems[i];
  }
  if (problems.size() > kQueueProblemsListed) {
    report += "\n(and " + std::to_string(problems.size() - kQueueProblemsListed) + " more)";
  }
  messages_->showError(report);
}

bool MainFormModel::askOverwrite(const std::string& question) {
  return messages_->askOverwrite(question);
}

OverwriteAnswer MainFormModel::askOverwriteOfMany(const std::string& question) {
  return messages_->askOverwriteOfMany(question);
}

void MainFormModel::showJobError(const std::string& message) {
  // The status line no longer says what the job was doing: it says what failed; and the label,
  // while the message is read, no longer names the document that will not be written.
  statusBeforeShellFailure_.reset();
  ShowStatus(StatusWithPath(message));
  view_.setCaption(ControlId::lbFilename, FileNamePart(targetBefore_));
  // A queue of several files tells its failures once, at its end.
  if (queueLength_ > 1) {
    queueProblems_.push_back(message);
    return;
  }
  messages_->showError(message);
}

}  // namespace quillpress
