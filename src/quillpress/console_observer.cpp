/*
 * Carries a conversion's questions, errors and progress over C streams, or on Windows over message
 * boxes. Whether input and error output are terminals is fixed at construction and decides if a
 * question can be asked and if progress is drawn. Positions count only once a maximum is set; each
 * becomes a percentage, and the line is redrawn when that changes or the status or maximum is set
 * again. An unrecognised or absent answer to an overwrite question keeps the document.
 */
#include "quillpress/console_observer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/convert.h"
#include "ui/controls.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "base/native_path.h"
#else
#include <unistd.h>
#endif

namespace quillpress {

namespace {

#ifdef _WIN32
HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Windows 10 and later, and Wine, understand the sequences once asked to.
bool EnableEraseSequence(std::FILE* stream) {
  const HANDLE console = HandleOf(stream);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // The new flag is added to the mode just read, so the console's other settings stay as they
  // were.
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
#endif

}  // namespace

void WriteText(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
  DWORD mode = 0;
  const HANDLE console = HandleOf(stream);
  if (GetConsoleMode(console, &mode)) {
    // WriteConsoleW bypasses the C library's buffer; without this flush, text written earlier
    // through the stream could appear after this one.
    std::fflush(stream);
    const std::wstring wide = Widen(text);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

ConsoleObserver::ConsoleObserver(std::FILE* in, std::FILE* err, bool inIsTerminal,
                                 bool errIsTerminal, std::FILE* terminal)
    : in_(in),
      err_(err),
      terminal_(terminal),
      inIsTerminal_(inIsTerminal),
      errIsTerminal_(errIsTerminal) {
#ifdef _WIN32
  eraseSequence_ = errIsTerminal_ && EnableEraseSequence(err_);
#endif
}

ConsoleObserver::~ConsoleObserver() {
  // A terminal passed in by the caller stays the caller's to close.
  if (ownsTerminal_) std::fclose(terminal_);
}

std::FILE* ConsoleObserver::questionStream() {
  if (errIsTerminal_) return err_;
  if (terminal_ == nullptr) {
#ifdef _WIN32
    terminal_ = std::fopen("CONOUT$", "w");
#else
    terminal_ = std::fopen("/dev/tty", "we");
#endif
    // Stays false when the open fails; terminal_ is then still null, so the next question tries
    // again.
    ownsTerminal_ = terminal_ != nullptr;
  }
  return terminal_ != nullptr ? terminal_ : err_;
}

char ConsoleObserver::ask(const std::string& question, const char* choices) {
  // The question's last line ("Owerwrite?") is asked in the terminal's own words below; the rest,
  // the whole name among it, is shown on one line.
  const std::size_t lastBreak = question.rfind("\r\n");
  const std::string oneLine =
      ForTerminal(lastBreak == std::string::npos ? question : question.substr(0, lastBreak));
  if (!inIsTerminal_) {
    // Remembered for the rest of the run, so that overwriteUnanswered() can report it afterwards.
    unanswered_ = true;
    WriteText(err_, "quillpress: " + oneLine + " Not replaced: there is no terminal to ask.\n");
    return 0;
  }
  std::FILE* to = questionStream();
  WriteText(to, "quillpress: " + oneLine + " Overwrite? " + choices + " ");
  std::fflush(to);
  // One whole line is the answer: what does not fit is read and dropped, so that it cannot
  // answer the next question.
  char answer[64] = {};
  if (std::fgets(answer, sizeof answer, in_) == nullptr) {
    unanswered_ = true;
    // The question's line ends; the outcome is told with the other messages.
    std::fputc('\n', to);
    std::fflush(to);
    std::fprintf(err_, "quillpress: no answer; not replaced.\n");
    return 0;
  }
  // No newline among the 63 characters that fit means the line was longer, or the input ended
  // without one; the loop stops at either.
  if (std::strchr(answer, '\n') == nullptr) {
    for (int c = std::fgetc(in_); c != EOF && c != '\n'; c = std::fgetc(in_)) {
    }
  }
  std::size_t i = 0;
  while (answer[i] == ' ' || answer[i] == '\t')
    ++i;
  // "  Yes" gives 'y', and an empty line gives its newline, which no caller takes for a yes. The
  // cast keeps bytes above 127 from reaching tolower as negative values, which it does not accept.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
}

bool ConsoleObserver::confirmOverwrite(const std::string& question) {
  return ask(question, "[y/N]") == 'y';
}

OverwriteAnswer ConsoleObserver::confirmOverwriteOfMany(const std::string& question) {
  switch (ask(question, "[y/N/a/q]")) {
    case 'y':
      return OverwriteAnswer::kYes;
    case 'a':
      return OverwriteAnswer::kYesToAll;
    case 'q':
      return OverwriteAnswer::kNoToAll;
    // Also takes 0, the result when nobody answered.
    default:
      return OverwriteAnswer::kNo;
  }
}

void ConsoleObserver::setStatus(const std::string& text) {
  status_ = text;
  // Otherwise a position with the same percentage would be skipped and the old status would stay
  // on screen.
  forgetPercent();
}

void ConsoleObserver::setProgressPosition(std::size_t position) {
  // A maximum of zero would divide by zero below.
  if (!errIsTerminal_ || max_ == 0) return;
  if (position >= samePercentFrom_ && position < samePercentTo_) return;
  const auto wide = static_cast<unsigned long long>(position) * 100 / max_;
  // The positions of this percentage: from ceil(percent * max / 100) to before the next one's.
  samePercentFrom_ = static_cast<std::size_t>((wide * max_ + 99) / 100);
  // With a maximum of 300, position 100 is 33%: the range runs from 99 up to, not including, 102,
  // where 34% begins.
  samePercentTo_ = static_cast<std::size_t>(((wide + 1) * max_ + 99) / 100);
  const int percent = static_cast<int>(wide);
  progressShown_ = true;
  char number[8];
  std::snprintf(number, sizeof number, label_.empty() ? " %3d%%" : " %d%%", percent);
  const std::string line = (label_.empty() ? status_ : label_) + number;
  WriteText(err_, "\r" + line);
  // Its width in characters: the bytes that begin one.
  const auto characters =
      static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      }));
  // The widest line so far is kept, since blanks must also cover what a longer line left behind a
  // shorter one.
  lineLength_ = std::max(lineLength_, characters);
  std::fflush(err_);
}

void ConsoleObserver::endProgressLine() {
  // Progress is drawn on a terminal only, so this also keeps control characters out of a
  // redirected stderr.
  if (!progressShown_) return;
  progressShown_ = false;
  if (eraseSequence_) {
    std::fprintf(err_, "\r\033[K");
  } else {
    std::fprintf(err_, "\r%s\r", std::string(lineLength_, ' ').c_str());
  }
  lineLength_ = 0;
  std::fflush(err_);
}

void ConsoleObserver::setIdle() {
  endProgressLine();
}

void ConsoleObserver::showError(const std::string& message) {
  endProgressLine();
  WriteText(err_, "quillpress: " + ForTerminal(message) + "\n");
}

#ifdef _WIN32
namespace {

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
  return MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), style);
}

}  // namespace

MessageBoxObserver::MessageBoxObserver(ShowBox show)
    : ConsoleObserver(stdin, stderr, false, false),
      show_(show != nullptr ? show : ShowMessageBox) {}

// No is the default, as on the terminal and in the window: a stray Enter keeps the document.
bool MessageBoxObserver::confirmOverwrite(const std::string& question) {
  return show_(question.c_str(), kOverwriteCaption,
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES;
}

// The inherited showNotice() ends here too, through the virtual call.
void MessageBoxObserver::showError(const std::string& message) {
  show_(message.c_str(), kErrorCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

bool NobodyWatchesTheConsole() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return true;
  // Error output without a console window goes elsewhere, such as to a file or pipe, and counts as
  // watched.
  if (GetConsoleWindow() == nullptr) return false;
  DWORD processes[2];
  // Two slots are enough: the call returns the full number of processes even when they do not fit,
  // and 0 on failure, so 1 means this process alone.
  return GetConsoleProcessList(processes, 2) == 1;
}
#endif

}  // namespace quillpress
