#include "platform/desktop_entry.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/process.h"

extern char** environ;

namespace quillpress {

namespace {

// The size test keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  // No $HOME (a service, a stripped environment): the account database knows it.
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf() gives -1 when the system states no limit, so a size is chosen here.
  if (bufferSize <= 0) bufferSize = 16384;
  std::string buffer(static_cast<std::size_t>(bufferSize), '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an account entry is no error to getpwuid_r(): it returns 0 and leaves `found`
  // null, so both are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return {};
  }
  // `pw_dir` points into `buffer`; the returned string copies it before the buffer goes.
  return found->pw_dir;
}

// Characters that make an Exec argument need double quotes. CR is not among the reserved ones,
// but a bare one in a command line helps nobody; quoting is always allowed.
bool IsReserved(char c) {
  constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#`()";
  return kReserved.find(c) != std::string_view::npos;
}

// Escapes one character of a string value into `out`.
void AppendStringEscaped(std::string& out, char c) {
  switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
      break;
  }
}

constexpr std::string_view kActionName = "Convert to HTML with quillpress";
constexpr std::string_view kActionComment = "Convert the text file into an HTML document";

// The value of a TryExec key: the command as a plain string value.
std::string StringValue(std::string_view text) {
  std::string out;
  for (char c : text)
    AppendStringEscaped(out, c);
  return out;
}

}  // namespace

std::string UserDataHome() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over as if the variable were unset.
  if (dataHome != nullptr && dataHome[0] == '/') return WithoutTrailingSlashes(dataHome);
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  const std::string base = WithoutTrailingSlashes(home);
  // With "/" as home, dropping the base gives "/.local/share" rather than "//.local/share".
  return (base == "/" ? std::string() : base) + "/.local/share";
}

std::string DesktopExecArgument(std::string_view argument) {
  // An empty argument is written as "" in quotes, since without them it would vanish from the
  // command line.
  bool quote = argument.empty();
  for (char c : argument)
    quote = quote || IsReserved(c);
  std::string out;
  // Worst case: every byte becomes four (a quoted, string-escaped backslash).
  out.reserve(argument.size() * 4 + 2);
  if (quote) out += '"';
  for (char c : argument) {
    // The quoting backslash is itself string-escaped, so $5 becomes "\\$5" and a\b becomes
    // "a\\\\b".
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) AppendStringEscaped(out, '\\');
    if (c == '%') out += '%';
    AppendStringEscaped(out, c);
  }
  if (quote) out += '"';
  return out;
}

std::string FileManagerActionText(std::string_view command, std::string_view createdRecord) {
  std::string text = "[Desktop Entry]\nType=Action\nName=";
  text += kActionName;
  text += "\nTooltip=";
  text += kActionComment;
  text += "\nIcon=quillpress\nTryExec=" + StringValue(command);
  text += "\nProfiles=text;\n";
  // The record goes in unescaped and on one line, because its reader takes the file line by line.
  if (!createdRecord.empty()) {
    text += "X-Quillpress-Created=";
    text += createdRecord;
    text += '\n';
  }
  text += "\n[X-Action-Profile text]\nName=";
  text += kActionName;
  text += "\nMimeTypes=text/plain;\nSelectionCount=>0\nExec=" + DesktopExecArgument(command);
  // The field code is added after the escaping, which would have doubled its percent sign.
  text += " %F\n";
  return text;
}

std::string KdeServiceMenuText(std::string_view command) {
  std::string text =
      "[Desktop Entry]\nType=Service\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
      "MimeType=text/plain;\nActions=quillpressConvert;\nTryExec=";
  text += StringValue(command);
  text += "\n\n[Desktop Action quillpressConvert]\nName=";
  text += kActionName;
  text += "\nIcon=quillpress\nExec=" + DesktopExecArgument(command);
  text += " %F\n";
  return text;
}

std::string NemoActionText(std::string_view command) {
  std::string text = "[Nemo Action]\nActive=true\nName=";
  text += kActionName;
  text += "\nComment=";
  text += kActionComment;
  text += "\nExec=" + DesktopExecArgument(command);
  // Mimetypes alone: with Extensions=any Nemo would offer the action for every file and folder.
  text += " %F\nIcon-Name=quillpress\nSelection=NotNone\nMimetypes=text/plain;\n";
  return text;
}

std::string NautilusScriptText(std::string_view command) {
  // The command in single quotes, where only the single quote itself needs care.
  std::string quoted = "'";
  for (char c : command) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  // The "--" keeps a file name that starts with a dash from being read as an option.
  return "#!/bin/sh\n# Convert to HTML with quillpress: the selected files, in one run.\nexec " +
         quoted + " -- \"$@\"\n";
}

int RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ProcessRequest request;
  request.argv = argv;
  request.timeout = timeout;
  const ProcessOutcome outcome = RunProcess(request);
  return outcome.started ? outcome.exitCode : -1;
}

}  // namespace quillpress
