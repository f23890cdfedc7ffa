#include "quillpress/startup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/build_info.h"
#include "base/file_io.h"
#include "engine/convert.h"
#include "quillpress/console_observer.h"
#include "quillpress/display.h"
#include "quillpress/settings_options.h"
#include "settings/locations.h"
#include "settings/settings_store.h"

#ifdef QUILLPRESS_WITH_GUI
#include "ui/application.h"
#endif

namespace quillpress {

namespace {

void PrintUsage(std::FILE* to) {
  const FileLocations locations = LocateFiles();
  std::fprintf(to,
               "Usage: quillpress [--] [FILE]\n"
               "       quillpress --help | --version\n"
               "\n"
               "Converts the text file FILE into an HTML 4.01 Strict document of the same name\n"
               "with the extension .html beside it, using the options saved in the settings\n"
               "file below. Without FILE, opens the window in which the options are set.\n"
               "After \"--\", FILE is a file name even when it begins with \"-\".\n"
               "\n"
               "Exit codes: 0 written (or the existing document kept on request),\n"
               "1 conversion failed or nobody could be asked about an existing document,\n"
               "2 FILE is not an existing regular file, or an unknown option.\n"
               "\n"
               "Settings file: %s\n"
               "Entity list:   %s\n",
               locations.settings.c_str(), locations.entityList.c_str());
}

int ConvertOnConsole() {
#if defined(_WIN32) && !defined(QUILLPRESS_WITH_GUI)
  if (NobodyWatchesTheConsole()) {
    MessageBoxObserver boxes;
    return ConvertFile(boxes) == ConversionResult::kFailed ? kExitFailed : kExitOk;
  }
#endif
  ConsoleObserver observer(stdin, stderr, IsTerminal(stdin), IsTerminal(stderr));
  const ConversionResult result = ConvertFile(observer);
  if (result == ConversionResult::kFailed || observer.overwriteUnanswered()) return kExitFailed;
  return kExitOk;
}

int ConvertFromCommandLine(const std::string& path, int& argc, char** argv) {
  SourceFile = path;
#ifdef QUILLPRESS_WITH_GUI
  if (DisplayReachable()) {
    return RunTrayConversion(argc, argv) == ConversionResult::kFailed ? kExitFailed : kExitOk;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return ConvertOnConsole();
}

// An argument that names no regular file: said on stderr, and, since a program started from the
// file manager has no terminal to show it, in a message box when a display is reachable.
int RejectArgument(const std::string& argument, int& argc, char** argv) {
  const std::string what =
      "\"" + argument + "\": " + (PathExists(argument) ? "not a regular file" : "no such file");
  std::fprintf(stderr, "quillpress: cannot convert %s\n", what.c_str());
#ifdef QUILLPRESS_WITH_GUI
  if (DisplayReachable()) ShowStartupError(argc, argv, "Cannot convert " + what);
#else
  (void)argc;
  (void)argv;
#endif
  return kExitBadArgument;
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
  std::fprintf(stderr, "quillpress: unknown option \"%s\"\n\n", option.c_str());
  PrintUsage(stderr);
  return kExitBadArgument;
}

int OpenWindow(int& argc, char** argv) {
#ifdef QUILLPRESS_WITH_GUI
  if (DisplayReachable()) return RunMainWindow(argc, argv);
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
  const FileLocations locations = LocateFiles();
  SettingsStore store(locations.settings, !locations.portable);
  Settings = &store;
  SettingsJobOptions options(store);
  Options = &options;
  int result = kExitOk;
  // "--" ends the options: what follows is a file name, whatever it looks like.
  const bool endOfOptions = argc >= 2 && std::strcmp(argv[1], "--") == 0;
  const int first = endOfOptions ? 2 : 1;
  if (argc > first) {
    const std::string argument = argv[first];
    if (IsRegularFile(argument)) {
      result = ConvertFromCommandLine(argument, argc, argv);
    } else if (!endOfOptions && !argument.empty() && argument.front() == '-') {
      result = HandleOption(argument);
    } else {
      result = RejectArgument(argument, argc, argv);
    }
  } else {
    result = OpenWindow(argc, argv);
  }
  Options = nullptr;
  Settings = nullptr;
  return result;
}

}  // namespace quillpress
