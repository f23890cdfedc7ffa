#include "quillpress/startup.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/build_info.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "base/temporary_files.h"
#include "engine/batch.h"
#include "engine/convert.h"
#include "quillpress/console_observer.h"
#include "quillpress/display.h"
#include "settings/locations.h"
#include "settings/settings_store.h"
#include "ui/settings_options.h"

#if defined(QUILLPRESS_WITH_GUI) && defined(_WIN32)
#include "ui/application.h"
#elif defined(QUILLPRESS_WITH_GUI)
#include "base/executable_path.h"
#include "quillpress/front_end_module.h"
#include "ui/tray_observer.h"
#endif

namespace quillpress {

class TrayObserver;

namespace {

#ifdef SIGXFSZ
extern "C" void IgnoreSignal(int) {}
#endif

// A write beyond the file-size limit (ulimit -f) fails with EFBIG, "File too large", for that
// document alone, instead of ending the whole run by the signal. Caught rather than set to
// SIG_IGN: a caught signal goes back to its default in the programs this one starts (a browser).
void IgnoreFileSizeLimitSignal() {
#ifdef SIGXFSZ
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &action, nullptr);
#endif
}

// What the settings store tells although nothing failed (a settings file too large to read).
void PrintNotice(const std::string& message) {
  WriteText(stderr, "quillpress: " + ForTerminal(message) + "\n");
}

void PrintUsage(std::FILE* to) {
  const FileLocations locations = LocateFiles();
  WriteText(
      to, std::string(
              "Usage: quillpress [--] [FILE...]\n"
              "       quillpress --help | --version\n"
              "\n"
              "Converts each text file FILE, in order, into an HTML 4.01 Strict document of the\n"
              "same name with the extension .html beside it, using the options saved in the\n"
              "settings file below. Without FILE, opens the window in which the options are set.\n"
              "After \"--\", every argument is a file name even when it begins with \"-\".\n"
              "\n"
              "When a document exists, quillpress asks before replacing it: y yes, n no (the\n"
              "default); with several files also a (yes to all) and q (no to all).\n"
              "\n"
              "Exit codes (the highest that applies): 0 every document written (or kept on\n"
              "request), 1 a conversion failed or nobody could be asked about an existing\n"
              "document, 2 a FILE is not an existing regular file (the others are still\n"
              "converted), an unknown option, or no window could open, 3 the run was stopped\n"
              "from its progress (Stop in the notification icon's menu or the progress\n"
              "window; the document being written is not written, an old one is kept).\n"
              "\n"
              "Settings file: ") +
              locations.settings + "\nEntity list:   " +
              (locations.entityList.empty() ? std::string("none") : locations.entityList) + "\n");
  if (locations.sharedFolder) WriteText(to, std::string(kSharedFolderNotice) + "\n");
}

// The exit code of a run: the worst outcome wins.
int ExitCode(const BatchOutcome& outcome, bool unanswered) {
  if (outcome.stopped > 0) return kExitStopped;
  if (outcome.rejected > 0) return kExitBadArgument;
  if (outcome.failed > 0 || unanswered) return kExitFailed;
  return kExitOk;
}

// Tells the files a run skips on stderr and, where there is a way to show a box (a display, or a
// Windows copy whose console nobody watches), through the observer's error message too: a run
// started from the file manager has no terminal to show it. On a terminal, the progress line
// names the file and its place in a run of several.
class CommandLineListener : public BatchListener {
 public:
  CommandLineListener(TConversionObserver& boxes, bool showBoxes, ConsoleObserver* console,
                      TrayObserver* tray = nullptr)
      : boxes_(boxes), showBoxes_(showBoxes), console_(console), tray_(tray) {}

  void beginFile(std::size_t number, std::size_t count, const std::string& path) override {
#ifdef QUILLPRESS_WITH_GUI
    // The notification icon names the file also when it is the only one.
    if (tray_ != nullptr) tray_->setFileName(FileNamePart(path));
#endif
    if (console_ == nullptr || count == 1) return;
    console_->setProgressLabel("[" + std::to_string(number) + "/" + std::to_string(count) + "] " +
                               FileNamePart(path));
  }

  void rejectFile(const std::string& path, const std::string& problem) override {
    const std::string what = "\"" + path + "\": " + problem;
    WriteText(stderr, "quillpress: cannot convert " + ForTerminal(what) + "\n");
    if (showBoxes_) boxes_.showError("Cannot convert " + what);
  }

 private:
  TConversionObserver& boxes_;
  bool showBoxes_;
  ConsoleObserver* console_;
  TrayObserver* tray_;
};

int ConvertOnConsole(const std::vector<std::string>& files) {
#if defined(_WIN32) && !defined(QUILLPRESS_WITH_GUI)
  if (NobodyWatchesTheConsole()) {
    MessageBoxObserver boxes;
    CommandLineListener listener(boxes, true, nullptr);
    return ExitCode(ConvertFiles(files, boxes, listener), false);
  }
#endif
  ConsoleObserver observer(stdin, stderr, IsTerminal(stdin), IsTerminal(stderr));
  CommandLineListener listener(observer, false, &observer);
  const BatchOutcome outcome = ConvertFiles(files, observer, listener);
  return ExitCode(outcome, observer.overwriteUnanswered());
}

#if defined(QUILLPRESS_WITH_GUI) && !defined(_WIN32)
// How long a command-line run on a display goes without its notification icon: a run over
// before then shows nothing and loads no toolkit, unless it has a question or an error to show.
constexpr std::chrono::milliseconds kTrayIconDelay{500};
#endif

int ConvertFromCommandLine(const std::vector<std::string>& files, int& argc, char** argv) {
#if defined(QUILLPRESS_WITH_GUI) && defined(_WIN32)
  if (DisplayReachable() && !ConsoleAttended()) {
    return RunWithTray(argc, argv, [&](TrayObserver& tray) {
      CommandLineListener listener(tray, true, nullptr, &tray);
      return ExitCode(ConvertFiles(files, tray, listener), false);
    });
  }
#elif defined(QUILLPRESS_WITH_GUI)
  if (!ConsoleAttended() && !FrontEndModulePath(ExecutablePath()).empty() && DisplayReachable()) {
    TrayOnDemand parts(argc, argv);
    TrayObserver tray(parts, kTrayIconDelay);
    CommandLineListener listener(tray, true, nullptr, &tray);
    const BatchOutcome outcome = ConvertFiles(files, tray, listener);
    return ExitCode(outcome, parts.overwriteUnanswered());
  }
#else
  (void)argc;
  (void)argv;
#endif
  return ConvertOnConsole(files);
}

// The arguments: the files to convert, in order, and the first option, if any. An argument that
// names an existing regular file is a file even when it begins with "-"; after "--" every
// argument is.
struct CommandLine {
  std::vector<std::string> files;
  std::string option;
};

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!endOfOptions && argument == "--") {
      endOfOptions = true;
    } else if (!endOfOptions && !argument.empty() && argument.front() == '-' &&
               !IsRegularFile(argument)) {
      if (line.option.empty()) line.option = argument;
    } else {
      line.files.push_back(argument);
    }
  }
  return line;
}

int HandleOption(const std::string& option) {
  if (option == "--help" || option == "-h") {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (option == "--version") {
    std::printf("%s (file version %s)\n", kVersionText, kFileVersionText);
    return kExitOk;
  }
  // As the system's command-line tools do: the fault, and where to read more.
  WriteText(stderr, "quillpress: unknown option \"" + ForTerminal(option) +
                        "\"\nTry 'quillpress --help'.\n");
  return kExitBadArgument;
}

#ifdef QUILLPRESS_WITH_GUI
int RunWindow(int& argc, char** argv) {
#ifdef _WIN32
  return RunMainWindow(argc, argv);
#else
  FrontEnd* frontEnd = LoadFrontEnd();
  // A module that cannot be loaded (missing, or one nobody may trust) opens no window.
  return frontEnd != nullptr ? frontEnd->runMainWindow(argc, argv) : kExitBadArgument;
#endif
}
#endif

int OpenWindow(int& argc, char** argv) {
#ifdef QUILLPRESS_WITH_GUI
  if (DisplayReachable()) return RunWindow(argc, argv);
  std::fprintf(stderr, "quillpress: no display to open the window on; name a file to convert.\n\n");
#else
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "quillpress: this build has no window; name a file to convert.\n\n");
#endif
  PrintUsage(stderr);
  return kExitBadArgument;
}

}  // namespace

int Run(int argc, char** argv) {
  IgnoreFileSizeLimitSignal();
  InstallTemporaryCleanupHandlers();
  const FileLocations locations = LocateFiles();
  SettingsStore store(locations.settings, !locations.portable);
  store.setNoticeHandler(PrintNotice);
  Settings = &store;
  SettingsJobOptions options(store);
  Options = &options;
  const CommandLine line = ReadCommandLine(argc, argv);
  int result = kExitOk;
  if (!line.option.empty()) {
    result = HandleOption(line.option);
  } else if (!line.files.empty()) {
    result = ConvertFromCommandLine(line.files, argc, argv);
  } else {
    result = OpenWindow(argc, argv);
  }
  Options = nullptr;
  Settings = nullptr;
  return result;
}

}  // namespace quillpress
