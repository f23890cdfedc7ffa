#include "platform/text_editors.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/file_io.h"
#include "platform/desktop_entry.h"

namespace quillpress {

namespace {

namespace fs = std::filesystem;

// The folders of application entries, most preferred first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  const std::string dataHome = UserDataHome();
  if (!dataHome.empty()) folders.push_back(dataHome + "/applications");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    // Relative entries are to be ignored, as the XDG rules say.
    if (!folder.empty() && folder.front() == '/') {
      folders.push_back(std::string(folder) + "/applications");
    }
  }
  return folders;
}

// The keys of an entry's [Desktop Entry] group that the choice needs.
struct EntryKeys {
  std::string type, exec, tryExec, mimeTypes;
  bool hidden = false;
};

EntryKeys ReadEntry(const std::string& path) {
  EntryKeys keys;
  std::string text;
  try {
    text = std::string(ReadWholeFile(path).view());
  } catch (const std::exception&) {
    keys.hidden = true;  // unreadable: as good as not there
    return keys;
  }
  bool inMainGroup = false;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    std::string_view value = line.substr(equals + 1);
    while (!key.empty() && key.back() == ' ')
      key.remove_suffix(1);
    while (!value.empty() && value.front() == ' ')
      value.remove_prefix(1);
    if (key == "Type") keys.type = value;
    if (key == "Exec") keys.exec = value;
    if (key == "TryExec") keys.tryExec = value;
    if (key == "MimeType") keys.mimeTypes = value;
    if (key == "Hidden") keys.hidden = value == "true";
  }
  return keys;
}

bool IsExecutableProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A string value with its escapes undone: \s \n \t \r \\.
std::string UnescapeString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    if (next != 's' && next != 'n' && next != 't' && next != 'r' && next != '\\') {
      out.insert(out.size() - 1, 1, '\\');  // not a string escape: left for the command line
    }
  }
  return out;
}

// The program of an Exec value: its first argument, with the quoting of the command line undone
// (inside double quotes a backslash takes the next character as it is).
std::string ExecProgram(std::string_view exec) {
  const std::string line = UnescapeString(exec);
  if (!line.starts_with('"')) return line.substr(0, line.find(' '));
  std::string program;
  for (std::size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    program += line[i];
  }
  return program;
}

bool Declares(std::string_view list, std::string_view mimeType) {
  while (!list.empty()) {
    const std::size_t semicolon = list.find(';');
    if (list.substr(0, semicolon) == mimeType) return true;
    list.remove_prefix(semicolon == std::string_view::npos ? list.size() : semicolon + 1);
  }
  return false;
}

bool Usable(const EntryKeys& keys) {
  return !keys.hidden && keys.type == "Application" && !keys.exec.empty() &&
         (keys.tryExec.empty() || IsExecutableProgram(keys.tryExec));
}

// Every application entry, by folder preference and then by id; an id counts only where it is
// found first, so the user's own copy of an entry hides the system's.
std::vector<DesktopApplication> AllApplications() {
  std::vector<DesktopApplication> found;
  for (const std::string& folder : ApplicationFolders()) {
    std::vector<DesktopApplication> inFolder;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().extension() != ".desktop") continue;
      // Entries in subfolders have ids with "-" for "/".
      std::string id = fs::relative(it->path(), folder, error).string();
      std::replace(id.begin(), id.end(), '/', '-');
      const bool seen = std::any_of(found.begin(), found.end(),
                                    [&](const DesktopApplication& app) { return app.id == id; });
      if (!seen) inFolder.push_back({id, it->path().string()});
    }
    std::sort(inFolder.begin(), inFolder.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    found.insert(found.end(), inFolder.begin(), inFolder.end());
  }
  return found;
}

}  // namespace

std::optional<DesktopApplication> FindApplication(std::string_view id) {
  for (const std::string& folder : ApplicationFolders()) {
    // "vendor-app.desktop" may also be vendor/app.desktop.
    std::string relative(id);
    for (;;) {
      const std::string path = folder + "/" + relative;
      if (IsRegularFile(path)) return DesktopApplication{std::string(id), path};
      const std::size_t dash = relative.find('-');
      if (dash == std::string::npos) break;
      relative[dash] = '/';
    }
  }
  return std::nullopt;
}

bool RunsQuillpress(const std::string& path) {
  const std::string program = ExecProgram(ReadEntry(path).exec);
  return fs::path(program).filename() == "quillpress";
}

std::vector<DesktopApplication> TextEditors(std::string_view defaultId) {
  std::vector<DesktopApplication> editors;
  if (const auto chosen = FindApplication(defaultId)) {
    const EntryKeys keys = ReadEntry(chosen->path);
    if (Usable(keys) && !RunsQuillpress(chosen->path)) editors.push_back(*chosen);
  }
  for (const DesktopApplication& app : AllApplications()) {
    if (!editors.empty() && app.id == editors.front().id) continue;
    const EntryKeys keys = ReadEntry(app.path);
    if (Usable(keys) && Declares(keys.mimeTypes, "text/plain") && !RunsQuillpress(app.path)) {
      editors.push_back(app);
    }
  }
  return editors;
}

std::vector<std::string> TerminalEditorCommand(const std::string& terminal,
                                               const std::string& editor, const std::string& path) {
  // The editor's words are split by the shell, as for any program that runs $VISUAL; the path
  // comes as "$2".
  return {terminal, "-e", "/bin/sh", "-c", "exec $1 \"$2\"", "sh", editor, path};
}

}  // namespace quillpress
