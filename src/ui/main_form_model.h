#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/batch.h"
#include "engine/job.h"
#include "ui/controls.h"
#include "ui/main_form_view.h"
#include "ui/ui_thread.h"
#include "ui/window_observer.h"
#include "ui/window_parts.h"

namespace quillpress {

class SettingsStore;

// The status line's word for files dropped while a conversion or a queue runs.
inline constexpr char kBusyDropStatus[] = "Still converting: drop the files again when it is done";

// What the main window does, whatever toolkit draws it: the options shown from and written to
// the settings store that the start-up created, the stylesheet choice, the conversions on a
// worker thread (several files chosen or dropped at once as a queue that ends before anything
// else can start), the result label, the links and the context-menu button. A front end creates
// its controls from kControls, forwards their events to the methods below and shows what the
// model asks of its MainFormView.
//
// Every method runs on the user-interface thread. The handlers let an error through to the front
// end, which shows it with RunHandler and goes on.
class MainFormModel : private JobView {
 public:
  MainFormModel(MainFormView& view, UiThread& ui, MainFormParts parts);
  // Stops a running job and waits for it.
  ~MainFormModel() override;

  // Idle while the open button is enabled; busy from a conversion's start to the end of the last
  // file of its queue.
  bool idle() const { return idle_; }
  bool closed() const { return closed_; }
  // The status line as the model last set it.
  const StatusText& status() const { return status_; }
  // The caption btRegistry shows.
  const std::string& shellEntryCaption() const { return shellEntryCaption_; }

  // Runs `handler`: an error it raises is shown in a message box, and the window goes on.
  template <typename Handler>
  void RunHandler(Handler&& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      messages_->showError(e.what());
    }
  }

  // The handlers, by control and event.
  void FormCreate();
  void FormClose();
  // A check box of kOptionBoxes was clicked and now shows `checked`.
  void OptionClick(ControlId box, bool checked);
  // The spin field's text changed (typing, arrows).
  void spMinLengthChange(const std::string& text);
  // The spin field lost the focus: a value outside the range becomes the nearer limit.
  void spMinLengthExit(const std::string& text);
  void btSelCSSClick();
  void btOpenClick();
  // Any mouse button pressed on lbFilename.
  void lbFilenameMouseDown(bool shiftHeld);
  void entlabelClick();
  void homeurlClick();
  void btRegistryClick();
  // Files dropped on the window (local regular files only, in the drop's order). False when the
  // drop is refused because the window is busy; the status line then says so.
  bool FilesDropped(const std::vector<std::string>& paths);
  // Whether the window is on screen (also when minimised).
  void WindowShown(bool visible);

 private:
  bool ReadOption(const char* key, bool defaultValue) const;
  void WriteOption(const char* key, bool value);
  void SetShellEntryCaption(const char* caption);
  void ShowStatus(StatusText text);
  // Tells the user in the status line when the shell found no program for `target`; a later
  // action that works (a request, an option, a stylesheet, the shell entry) brings back the
  // status line as it was.
  void ShellRequestDone(bool opened, const std::string& target);
  void ActionWorked();

  void StartConversions(const std::vector<std::string>& paths);
  // Starts the next file of the queue that can be converted; a file of a queue of several that
  // is no longer there (or is no regular file) is noted for the queue's end instead.
  void StartNextConversion();
  // The queue has ended: the window is idle, and what went wrong in it is told once.
  void EndQueue();
  void StopJob();
  void SetIdle(bool idle);
  // Notices of the settings store (a file too large to read) go to the status line while the
  // window is open; they may come from the worker.
  void ListenToStore(bool listen);

  // JobView: the running job's requests, on the user-interface thread.
  void showBusyCursor(bool busy) override;
  void showStatus(const std::string& text) override;
  void showProgressMax(std::size_t max) override;
  void showProgressPosition(std::size_t position) override;
  void showResultName(const std::string& name) override;
  void jobEnded() override;
  bool askOverwrite(const std::string& question) override;
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override;
  void showJobError(const std::string& message) override;
  void showJobNotice(const std::string& message) override;

  MainFormView& view_;
  UiThread& ui_;
  std::unique_ptr<FileDialog> openDialog_;
  std::unique_ptr<FileDialog> cssDialog_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<ShellEntry> shellEntry_;
  std::unique_ptr<MessageBoxes> messages_;
  std::function<FileLocations()> locateFiles_;
  // The store the start-up created; null once the window has closed.
  SettingsStore* store_ = nullptr;
  bool idle_ = true;
  bool closed_ = false;
  std::string shellEntryCaption_ = kCreateShortcut;
  std::string minLengthText_;
  StatusText status_;
  // The status line from before a failed shell request replaced it, while it shows one.
  std::optional<StatusText> statusBeforeShellFailure_;
  WindowObserver observer_;
  std::thread worker_;
  // The files still to convert after the running job, and the answers "to all" of their queue.
  std::deque<std::string> queue_;
  OverwriteAnswers answers_;
  // What went wrong in a queue of several files, one line per file, told once at its end.
  std::vector<std::string> queueProblems_;
  std::size_t queueLength_ = 0;
  // What the running job told beside its work, shown after its "Finished".
  std::string jobNotice_;
  // TargetFile before the running job: what lbFilename names and opens again when the job writes
  // no document.
  std::string targetBefore_;
  // How the last job ended: written by the worker, read after it has been joined.
  ConversionResult lastResult_ = ConversionResult::kFailed;
  // Lines per step of the progress bar, for inputs with more lines than it can count; the range
  // it shows.
  std::size_t progressScale_ = 1;
  int progressMaximum_ = 100;
};

}  // namespace quillpress
