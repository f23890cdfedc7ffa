/*
 * Passes each request's verb, file and parameters, widened, to one ShellExecuteExW call, whose
 * success is the answer.
 */
#include "ui/win32/win32_shell.h"

#include <shellapi.h>

#include "base/native_path.h"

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
  // edit() passes this test even with an empty path, since its file is notepad.exe.
  if (file.empty()) return false;
  // The request holds only pointers into these strings, so they must be named variables that live
  // until ShellExecuteExW returns.
  const std::wstring wideVerb = Widen(verb);
  const std::wstring wideFile = Widen(file);
  const std::wstring wideParameters = Widen(parameters);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_FLAG_NO_UI;
  request.hwnd = owner_;
  request.lpVerb = wideVerb.c_str();
  request.lpFile = wideFile.c_str();
  request.lpParameters = parameters.empty() ? nullptr : wideParameters.c_str();
  request.lpDirectory = nullptr;
  request.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&request) != FALSE;
}

}  // namespace quillpress
