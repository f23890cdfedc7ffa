#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/observer.h"

namespace quillpress {

// The overwrite answers of a run of several files: once one was given "to all", it answers for
// every later file without a question.
class OverwriteAnswers {
 public:
  // Whether to replace, when an answer "to all" was given.
  std::optional<bool> standing() const { return standing_; }
  // Takes the user's answer; true means replace.
  bool take(OverwriteAnswer answer);

 private:
  std::optional<bool> standing_;
};

// The observer of one file of a run of several. It passes everything on to the run's observer,
// except that the tray hint starts with the file's name ("notes.txt 43%") and the overwrite
// question offers the "to all" answers, or is not asked once one of them was given.
class BatchFileObserver final : public TConversionObserver {
 public:
  BatchFileObserver(TConversionObserver& run, OverwriteAnswers& answers, std::string name)
      : run_(run), answers_(answers), name_(std::move(name)) {}

  bool windowVisible() override { return run_.windowVisible(); }
  void showTrayIcon() override { run_.showTrayIcon(); }
  bool trayIconShown() override { return run_.trayIconShown(); }
  void setTrayHint(const std::string& text) override { run_.setTrayHint(name_ + " " + text); }
  void setBusyCursor() override { run_.setBusyCursor(); }
  void setHandCursor() override { run_.setHandCursor(); }
  bool confirmOverwrite(const std::string& question) override;
  void setStatus(const std::string& text) override { run_.setStatus(text); }
  void setProgressMax(std::size_t max) override { run_.setProgressMax(max); }
  void setProgressPosition(std::size_t position) override { run_.setProgressPosition(position); }
  void setResultName(const std::string& name) override { run_.setResultName(name); }
  void setIdle() override { run_.setIdle(); }
  void showError(const std::string& message) override { run_.showError(message); }
  void showNotice(const std::string& message) override { run_.showNotice(message); }
  bool stopRequested() override { return run_.stopRequested(); }
  bool mayRequestStop() override { return run_.mayRequestStop(); }
  bool showsProgress() override { return run_.showsProgress(); }

 private:
  TConversionObserver& run_;
  OverwriteAnswers& answers_;
  std::string name_;
};

// What a run of several files tells beside the conversions themselves.
class BatchListener {
 public:
  virtual ~BatchListener() = default;
  // File `number` (counted from 1) of `count` is next; it names an existing regular file.
  virtual void beginFile(std::size_t number, std::size_t count, const std::string& path) = 0;
  // `path` is skipped: `problem` says why ("no such file", "not a regular file").
  virtual void rejectFile(const std::string& path, const std::string& problem) = 0;
};

// How a run went: the number of files of each outcome.
struct BatchOutcome {
  std::size_t written = 0;
  std::size_t kept = 0;      // the user kept the existing document
  std::size_t failed = 0;    // an error was shown
  std::size_t rejected = 0;  // no existing regular file
  std::size_t stopped = 0;   // the observer asked the run to stop
};

// Converts SourceFile as ConvertFile does, as one file of a run: of several (`ofMany`) through a
// BatchFileObserver named `name`, alone through `run` itself, which then gets the job's calls
// first hand (one per line, on the hot path).
ConversionResult ConvertFileOfRun(TConversionObserver& run, OverwriteAnswers& answers,
                                  const std::string& name, bool ofMany);

// Why `path` cannot be converted, or nothing when it is an existing regular file.
std::optional<std::string> ArgumentProblem(const std::string& path);

// Converts `files` in order, each as ConvertFile converts SourceFile in a process of its own (the
// emphasis state starts closed for each), with one observer for the whole run. A name that is no
// existing regular file is told to `listener` and skipped. A run of one file uses the observer as
// it is: the plain question, the hint without the name. A stop asked for by the observer ends
// the run.
BatchOutcome ConvertFiles(const std::vector<std::string>& files, TConversionObserver& observer,
                          BatchListener& listener);

}  // namespace quillpress
