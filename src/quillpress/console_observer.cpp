#include "quillpress/console_observer.h"

#include <cctype>

#include "engine/convert.h"

namespace quillpress {

ConsoleObserver::ConsoleObserver(std::FILE* in, std::FILE* err, bool inIsTerminal,
                                 bool errIsTerminal)
    : in_(in), err_(err), inIsTerminal_(inIsTerminal), errIsTerminal_(errIsTerminal) {}

bool ConsoleObserver::confirmOverwrite(const std::string& question) {
  const std::string oneLine = question.substr(0, question.find("\r\n"));
  if (!inIsTerminal_) {
    unanswered_ = true;
    std::fprintf(err_, "quillpress: %s Not replaced: there is no terminal to ask.\n",
                 oneLine.c_str());
    return false;
  }
  std::fprintf(err_, "quillpress: %s Overwrite? [y/N] ", oneLine.c_str());
  std::fflush(err_);
  char answer[64] = {};
  if (std::fgets(answer, sizeof answer, in_) == nullptr) {
    unanswered_ = true;
    std::fprintf(err_, "\nquillpress: no answer; not replaced.\n");
    return false;
  }
  std::size_t i = 0;
  while (answer[i] == ' ' || answer[i] == '\t') ++i;
  return answer[i] == 'y' || answer[i] == 'Y';
}

void ConsoleObserver::setStatus(const std::string& text) {
  status_ = text;
  shownPercent_ = -1;
}

void ConsoleObserver::setProgressPosition(std::size_t position) {
  if (!errIsTerminal_ || max_ == 0) return;
  const int percent = static_cast<int>(static_cast<unsigned long long>(position) * 100 / max_);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  progressShown_ = true;
  std::fprintf(err_, "\r%s %3d%%", status_.c_str(), percent);
  std::fflush(err_);
}

void ConsoleObserver::endProgressLine() {
  if (!progressShown_) return;
  progressShown_ = false;
  std::fprintf(err_, "\r\033[K");
  std::fflush(err_);
}

void ConsoleObserver::setIdle() { endProgressLine(); }

void ConsoleObserver::showError(const std::string& message) {
  endProgressLine();
  std::fprintf(err_, "quillpress: %s\n", message.c_str());
}

}  // namespace quillpress
