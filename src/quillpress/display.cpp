#include "quillpress/display.h"

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "quillpress/console_observer.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include "base/executable_path.h"
#include "base/file_names.h"
#endif

namespace quillpress {

namespace {

#if defined(__unix__) && !defined(__APPLE__)
bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool WaylandReachable() {
  if (!EnvSet("WAYLAND_DISPLAY")) return false;
  std::string socket = std::getenv("WAYLAND_DISPLAY");
  if (socket.front() != '/') {
    if (!EnvSet("XDG_RUNTIME_DIR")) return false;
    socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + socket;
  }
  struct stat st {};
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

#ifdef QUILLPRESS_WITH_GUI
// Whether `folder`/platforms holds a plugin file whose name begins with `prefix`.
bool HasPlatformPlugin(const std::string& folder, const std::string& prefix) {
  DIR* platforms = ::opendir((folder + "/platforms").c_str());
  if (platforms == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(platforms)) {
    if (std::string(entry->d_name).rfind(prefix, 0) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(platforms);
  return found;
}
#endif

// Whether Qt has its Wayland platform plugin (a separate package on most systems), told without
// loading Qt: a libqwayland* file where Qt looks for plugins, in the folders of QT_PLUGIN_PATH,
// its own plugin folder and the program's folder.
bool WaylandPlatformAvailable() {
#ifdef QUILLPRESS_WITH_GUI
  std::vector<std::string> folders;
  const char* extra = std::getenv("QT_PLUGIN_PATH");
  for (std::string rest = extra != nullptr ? extra : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    folders.push_back(rest.substr(0, colon));
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  folders.push_back(QUILLPRESS_QT_PLUGINS);
  folders.push_back(DirectoryPart(ExecutablePath()));
  for (const std::string& folder : folders) {
    if (!folder.empty() && HasPlatformPlugin(folder, "libqwayland")) return true;
  }
  return false;
#else
  return false;
#endif
}

// Opens one X connection through libxcb, which Qt's own X backend uses too. A connection that
// works stays open for the life of the process: an X server with no other client (a fresh virtual
// one, say) resets when its last client leaves and refuses connections meanwhile, so closing it
// could make Qt's own connection, a moment later, fail and abort the program.
bool X11Reachable() {
  static void* kept = nullptr;
  if (kept != nullptr) return true;
  if (!EnvSet("DISPLAY")) return false;
  void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  if (connect && hasError && disconnect) {
    void* connection = connect(nullptr, nullptr);
    if (connection != nullptr && hasError(connection) == 0) {
      kept = connection;
      return true;  // libxcb stays loaded with it
    }
    if (connection != nullptr) disconnect(connection);
  }
  ::dlclose(xcb);
  return false;
}
#endif

#ifdef _WIN32
// Whether this executable was linked as a console program (its header's subsystem).
bool IsConsoleProgram() {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}
#endif

}  // namespace

bool ConsoleAttended() {
#ifdef _WIN32
  return IsConsoleProgram() && !NobodyWatchesTheConsole();
#else
  return IsTerminal(stdin) && IsTerminal(stderr);
#endif
}

bool DisplayReachable() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const std::string platform = chosen != nullptr ? chosen : "";
  // Qt's headless platforms show nothing to anyone.
  if (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0) return false;
#if defined(__unix__) && !defined(__APPLE__)
  // Qt aborts when the platform it starts with cannot connect: say yes only for one that will.
  const auto wayland = [] { return WaylandReachable() && WaylandPlatformAvailable(); };
  if (platform.rfind("xcb", 0) == 0) return X11Reachable();
  if (platform.rfind("wayland", 0) == 0) return wayland();
  if (X11Reachable()) return true;
  if (!wayland()) return false;
  // Without X, Qt has to be told to use Wayland.
  ::setenv("QT_QPA_PLATFORM", "wayland", 1);
  return true;
#else
  return true;
#endif
}

}  // namespace quillpress
