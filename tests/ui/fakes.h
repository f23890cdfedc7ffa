#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/shell.h"
#include "platform/shell_entry.h"
#include "ui/window_parts.h"

namespace quillpress::testing {

// Answers with the queued choices (each one or more files), then with Cancel; keeps the folder it
// was told to open in.
class FakeFileDialog : public FileDialog {
 public:
  std::deque<std::vector<std::string>> choices;
  int runs = 0;
  std::string folder;

  void setFolder(const std::string& start) override { folder = start; }

  std::vector<std::string> execute() override {
    ++runs;
    if (choices.empty()) return {};
    auto choice = choices.front();
    choices.pop_front();
    return choice;
  }
};

// Records each request as "open PATH", "explore FOLDER" or "edit PATH"; with `fails` set, the
// platform finds no program for any of them.
class FakeShell : public Shell {
 public:
  std::vector<std::string> requests;
  bool fails = false;

  bool open(const std::string& pathOrUrl) override { return record("open " + pathOrUrl); }
  bool explore(const std::string& folder) override { return record("explore " + folder); }
  bool edit(const std::string& path) override { return record("edit " + path); }

 private:
  bool record(std::string request) {
    requests.push_back(std::move(request));
    return !fails;
  }
};

class FakeShellEntry : public ShellEntry {
 public:
  bool present = false;
  std::optional<std::string> createError;  // create() throws Error with this text
  int creates = 0;
  int removes = 0;

  bool exists() override { return present; }
  void create() override {
    ++creates;
    if (createError) throw Error(*createError);
    present = true;
  }
  void remove() override {
    ++removes;
    present = false;
  }
};

// Records the questions and errors; answers with `answerYes`, and the question of a run of several
// files with the queued `manyAnswers` first. `onQuestion` and `onError`, when set, run while the
// box would be open (on the user-interface thread).
class FakeMessageBoxes : public MessageBoxes {
 public:
  bool answerYes = true;
  std::deque<OverwriteAnswer> manyAnswers;
  std::vector<std::string> questions;
  std::vector<std::string> errors;
  std::function<void()> onQuestion;
  std::function<void()> onError;

  bool askOverwrite(const std::string& question) override {
    questions.push_back(question);
    if (onQuestion) onQuestion();
    return answerYes;
  }
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override {
    const bool yes = askOverwrite(question);
    if (manyAnswers.empty()) return yes ? OverwriteAnswer::kYes : OverwriteAnswer::kNo;
    const OverwriteAnswer answer = manyAnswers.front();
    manyAnswers.pop_front();
    return answer;
  }
  void showError(const std::string& message) override {
    errors.push_back(message);
    if (onError) onError();
  }
};

}  // namespace quillpress::testing
