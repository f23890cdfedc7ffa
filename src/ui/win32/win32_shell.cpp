/*
 * Opens files, addresses and folders through the Windows shell. The public methods differ in verb
 * and arguments and share execute(), which returns whether the shell accepted the request.
 */
#include "ui/win32/win32_shell.h"

#include <shellapi.h>

namespace quillpress {

bool Win32Shell::open(const std::string& pathOrUrl) {
  return execute("open", pathOrUrl, std::string());
}

bool Win32Shell::explore(const std::string& folder) {
  return execute("explore", folder, std::string());
}

bool Win32Shell::edit(const std::string& path) {
  // A Windows path holds no double quote, so quoting keeps it one argument.
  return execute("open", "notepad.exe", "\"" + path + "\"");
}

bool Win32Shell::execute(const char* verb, const std::string& file, const std::string& parameters) {
  if (file.empty()) return false;
  SHELLEXECUTEINFOA request{};
  request.cbSize = sizeof request;
  // The shell shows no error box of its own; a failure reaches the caller only as false.
  request.fMask = SEE_MASK_FLAG_NO_UI;
  request.hwnd = owner_;
  request.lpVerb = verb;
  request.lpFile = file.c_str();
  request.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  request.lpDirectory = nullptr;
  request.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&request) != FALSE;
}

}  // namespace quillpress
