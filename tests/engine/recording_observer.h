#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/observer.h"

namespace quillpress::testing {

// Records every observer call as one line ("setStatus Converting..."), answers the overwrite
// question with a preset answer (the question of one of several files with the queued
// `manyAnswers` first), and can ask the job to stop after a number of lines.
class RecordingObserver : public TConversionObserver {
 public:
  bool window = true;                   // what windowVisible answers
  bool answerYes = true;                // the answer to confirmOverwrite
  long stopAfterPolls = -1;             // stopRequested turns true after this many polls; -1: never
  bool mayStop = true;                  // what mayRequestStop answers
  bool watched = true;                  // what showsProgress answers
  bool recordProgress = true;           // whether setProgressPosition calls are recorded
  std::function<void()> onProgressMax;  // runs when the job sets the progress range
  std::function<void()> onPoll;         // runs when the job asks whether to stop
  std::deque<OverwriteAnswer> manyAnswers;
  std::vector<std::string> calls;

  bool windowVisible() override { return window; }
  void showTrayIcon() override {
    tray_ = true;
    calls.push_back("showTrayIcon");
  }
  bool trayIconShown() override { return tray_; }
  void setTrayHint(const std::string& text) override { calls.push_back("setTrayHint " + text); }
  void setBusyCursor() override { calls.push_back("setBusyCursor"); }
  void setHandCursor() override { calls.push_back("setHandCursor"); }
  bool confirmOverwrite(const std::string& question) override {
    calls.push_back("confirmOverwrite " + question);
    return answerYes;
  }
  OverwriteAnswer confirmOverwriteOfMany(const std::string& question) override {
    if (manyAnswers.empty()) return TConversionObserver::confirmOverwriteOfMany(question);
    calls.push_back("confirmOverwriteOfMany " + question);
    const OverwriteAnswer answer = manyAnswers.front();
    manyAnswers.pop_front();
    return answer;
  }
  void setStatus(const std::string& text) override { calls.push_back("setStatus " + text); }
  void setProgressMax(std::size_t max) override {
    calls.push_back("setProgressMax " + std::to_string(max));
    if (onProgressMax) onProgressMax();
  }
  void setProgressPosition(std::size_t position) override {
    if (recordProgress) calls.push_back("setProgressPosition " + std::to_string(position));
  }
  void setResultName(const std::string& name) override { calls.push_back("setResultName " + name); }
  void setIdle() override { calls.push_back("setIdle"); }
  void showError(const std::string& message) override { calls.push_back("showError " + message); }
  void showNotice(const std::string& message) override { calls.push_back("showNotice " + message); }
  bool stopRequested() override {
    if (onPoll) onPoll();
    return stopAfterPolls >= 0 && polls_++ >= stopAfterPolls;
  }
  bool mayRequestStop() override { return mayStop; }
  bool showsProgress() override { return watched; }

  // The recorded calls that start with `prefix`.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& call : calls) {
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }

 private:
  bool tray_ = false;
  long polls_ = 0;
};

}  // namespace quillpress::testing
