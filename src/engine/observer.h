#pragma once

#include <cstddef>
#include <string>

namespace quillpress {

// The answers to the overwrite question when several files are converted in one run: "to all"
// answers hold for every later file of the run.
enum class OverwriteAnswer { kYes, kNo, kYesToAll, kNoToAll };

// Everything a conversion shows of itself passes through this interface; the window and the
// command-line mode each supply one. The job calls it from the thread it runs on.
class TConversionObserver {
 public:
  virtual ~TConversionObserver() = default;

  // Whether the main window is on screen.
  virtual bool windowVisible() = 0;
  // Puts the program's icon, with the hint "quillpress", into the notification area.
  virtual void showTrayIcon() = 0;
  // Whether showTrayIcon has been called in this run.
  virtual bool trayIconShown() = 0;
  virtual void setTrayHint(const std::string& text) = 0;

  // Cursor over the result label: busy while a job runs, hand pointer otherwise.
  virtual void setBusyCursor() = 0;
  virtual void setHandCursor() = 0;

  // Asks a Yes/No question about replacing an existing output; true means Yes.
  virtual bool confirmOverwrite(const std::string& question) = 0;
  // The same question for one of several files, which may also be answered for every later one.
  // Observers that cannot offer that answer Yes or No.
  virtual OverwriteAnswer confirmOverwriteOfMany(const std::string& question) {
    return confirmOverwrite(question) ? OverwriteAnswer::kYes : OverwriteAnswer::kNo;
  }

  virtual void setStatus(const std::string& text) = 0;
  virtual void setProgressMax(std::size_t max) = 0;
  // Called once per input line; observers drop updates that change nothing visible.
  virtual void setProgressPosition(std::size_t position) = 0;
  virtual void setResultName(const std::string& name) = 0;
  // The job has ended: a new conversion may start.
  virtual void setIdle() = 0;
  virtual void showError(const std::string& message) = 0;
  // Something the user should know that did not stop the job (a stylesheet asked for that is not
  // there). Observers with nowhere to show it drop it.
  virtual void showNotice(const std::string& message) { (void)message; }

  // Polled once per line: true when the job must stop without writing its document (the window
  // is closing). Nothing is shown for such a stop.
  virtual bool stopRequested() { return false; }
  // Whether stopRequested may answer true during this job: asked once, before the lines; when it
  // says no, the job does not poll.
  virtual bool mayRequestStop() { return true; }
  // Whether the progress range, positions and tray hints reach anybody during this job: asked
  // once, before the input is read. When nobody sees them, the job may read its input once,
  // without counting its lines first, and report no range and no position but the first.
  virtual bool showsProgress() { return true; }
};

}  // namespace quillpress
