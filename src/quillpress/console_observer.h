#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/terminal_text.h"
#include "engine/observer.h"

namespace quillpress {

// Whether `stream` is a terminal someone reads and types at. On Windows that is a console: the
// C library's _isatty() is also true for the NUL device, which nobody answers from.
bool IsTerminal(std::FILE* stream);

// Writes the program's text (UTF-8) to `stream`. A Windows console is given it as UTF-16, which it
// shows whatever its code page; everything else (a file, a pipe, a Unix terminal) gets the bytes.
void WriteText(std::FILE* stream, std::string_view text);

// The observer of a command-line conversion when no display is reachable: errors go to stderr,
// a progress line goes to stderr only when it is a terminal, and the overwrite question is asked
// when stdin is a terminal: on stderr when that is one too, else on the terminal itself
// (/dev/tty, on Windows the console), so that it never goes into a log unseen. The answer is one
// whole line; its first letter counts, the rest of it is dropped. When nobody can be asked,
// nothing is replaced. In a run of several files the question also takes "a" (yes to all) and
// "q" (no to all), and the progress line names the file and its place in the run. Names are
// shown as ForTerminal gives them.
//
// The progress line is erased with the terminal's erase sequence. A Windows console is asked to
// understand it; one that cannot has the line overwritten with blanks instead.
class ConsoleObserver : public TConversionObserver {
 public:
  // `terminal`: where the question goes when `err` is no terminal; null opens the terminal when
  // there is a question to ask.
  ConsoleObserver(std::FILE* in, std::FILE* err, bool inIsTerminal, bool errIsTerminal,
                  std::FILE* terminal = nullptr);
  ~ConsoleObserver() override;
  ConsoleObserver(const ConsoleObserver&) = delete;
  ConsoleObserver& operator=(const ConsoleObserver&) = delete;

  // Whether an existing document was kept because nobody could be asked.
  bool overwriteUnanswered() const { return unanswered_; }
  // What the progress line shows before the percentage instead of the status ("[3/20] notes.txt");
  // empty for the status.
  void setProgressLabel(const std::string& label) { label_ = ForTerminal(label); }

  bool windowVisible() override { return false; }
  void showTrayIcon() override { trayShown_ = true; }
  bool trayIconShown() override { return trayShown_; }
  void setTrayHint(const std::string&) override {}
  void setBusyCursor() override {}
  void setHandCursor() override {}
  bool confirmOverwrite(const std::string& question) override;
  OverwriteAnswer confirmOverwriteOfMany(const std::string& question) override;
  void setStatus(const std::string& text) override;
  void setProgressMax(std::size_t max) override {
    max_ = max;
    forgetPercent();
  }
  void setProgressPosition(std::size_t position) override;
  void setResultName(const std::string&) override {}
  void setIdle() override;
  void showError(const std::string& message) override;
  void showNotice(const std::string& message) override { showError(message); }
  // Nothing on the command line asks a job to stop.
  bool mayRequestStop() override { return false; }
  // The progress line, the one thing that shows progress here, is drawn on a terminal only.
  bool showsProgress() override { return errIsTerminal_; }

 private:
  void endProgressLine();
  // The next position shows its percentage anew.
  void forgetPercent() {
    samePercentFrom_ = 1;
    samePercentTo_ = 0;
  }
  // Asks `question` with the answers `choices` ("[y/N]"): the answer's first letter, or 0 when
  // nobody answered.
  char ask(const std::string& question, const char* choices);
  // Where the question is asked: stderr when it is a terminal, else the terminal itself, opened
  // the first time; stderr when there is none.
  std::FILE* questionStream();

  std::FILE* in_;
  std::FILE* err_;
  std::FILE* terminal_;
  bool ownsTerminal_ = false;
  bool inIsTerminal_;
  bool errIsTerminal_;
  bool trayShown_ = false;
  bool unanswered_ = false;
  bool progressShown_ = false;
  bool eraseSequence_ = true;
  std::size_t lineLength_ = 0;
  std::string status_;
  std::string label_;
  std::size_t max_ = 0;
  // The positions whose percentage is the one drawn last (none after forgetPercent): a position
  // among them needs no drawing and no division, which would cost more than an empty line.
  std::size_t samePercentFrom_ = 1;
  std::size_t samePercentTo_ = 0;
};

#ifdef _WIN32
// A copy started from Explorer without Qt has no console anybody watches: the overwrite question
// and the errors go to message boxes instead (a Yes/No question with a warning icon and the
// caption "quillpress: HTML file exists"; errors with an error icon and the caption "quillpress").
class MessageBoxObserver : public ConsoleObserver {
 public:
  // How a box is shown: MessageBoxA's text, caption and style; it answers the button pressed.
  using ShowBox = int (*)(const char* text, const char* caption, unsigned style);
  explicit MessageBoxObserver(ShowBox show = nullptr);

  bool confirmOverwrite(const std::string& question) override;
  void showError(const std::string& message) override;

 private:
  ShowBox show_;
};

// Whether nobody would see the console: there is no error output at all, or the console was made
// for this process alone (Explorer started it) and goes away with it.
bool NobodyWatchesTheConsole();
#endif

}  // namespace quillpress
