#include "ui/win32/file_dialog.h"

#include <commdlg.h>

#include "base/error.h"
#include "base/native_path.h"
#include "ui/controls.h"

namespace quillpress {

namespace {

using namespace std::string_view_literals;

// Room, in characters, for the names of several hundred files chosen at once.
constexpr DWORD kBufferSize = 256 * 1024;

class Win32FileDialog final : public FileDialog {
 public:
  Win32FileDialog(HWND owner, FileDialogLook look) : owner_(owner), look_(look) {}

  void setFolder(const std::string& folder) override { folder_ = folder; }

  std::vector<std::string> execute() override {
    // The wide dialog: a name outside the ANSI code page is listed by both, but only the wide
    // one gives it back as it is.
    std::wstring buffer(kBufferSize, L'\0');
    const std::wstring filter = Widen(look_.filter);
    const std::wstring title = Widen(look_.title);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = kBufferSize;
    dialog.lpstrTitle = title.c_str();
    const std::wstring folder = Widen(folder_);
    if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (look_.severalFiles) dialog.Flags |= OFN_ALLOWMULTISELECT;
    if (look_.keepOutOfRecentDocuments) dialog.Flags |= OFN_DONTADDTORECENT;
    if (!GetOpenFileNameW(&dialog)) {
      if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        throw Error("Too many files chosen at once: choose fewer.");
      }
      return {};
    }
    // The list ends with two zero characters: up to there, in UTF-8.
    const std::size_t end = buffer.find(std::wstring_view(L"\0\0", 2));
    return ChosenPaths(Narrow(
        std::wstring_view(buffer).substr(0, end == std::wstring::npos ? buffer.size() : end + 2)));
  }

 private:
  HWND owner_;
  FileDialogLook look_;
  std::string folder_;
};

// GetOpenFileName's filter of one kind of file and all files.
std::string FilterOf(const char* description, const char* pattern) {
  std::string filter;
  for (const std::string_view part :
       {std::string_view(description), std::string_view(pattern), "All files (*.*)"sv, "*.*"sv}) {
    filter += part;
    filter += '\0';
  }
  return filter + '\0';
}

}  // namespace

FileDialogLook OpenDialogLook() {
  static const std::string filter = FilterOf(kOpenDialogFilter, kOpenDialogPattern);
  return {kOpenDialogTitle, filter, true, false};
}

FileDialogLook CSSDialogLook() {
  static const std::string filter = FilterOf(kCSSDialogFilter, kCSSDialogPattern);
  return {kCSSDialogTitle, filter, false, true};
}

std::vector<std::string> ChosenPaths(std::string_view buffer) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // An empty entry ends the list. The bytes "C:\docs", 0, "a.txt", 0, "b.txt", 0, 0 give three
  // parts, and then the scan stops at the last zero.
  while (start < buffer.size() && buffer[start] != '\0') {
    std::size_t end = buffer.find('\0', start);
    if (end == std::string_view::npos) end = buffer.size();
    parts.emplace_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  // A single part is already a full path, and no part means nothing was chosen. From two on, the
  // first is the folder: "C:\docs" and "a.txt" become "C:\docs\a.txt".
  if (parts.size() <= 1) return parts;
  // The folder first (a drive's root ends with its backslash), then the names in it.
  std::string folder = parts.front();
  if (folder.back() != '\\') folder += '\\';
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < parts.size(); ++i)
    paths.push_back(folder + parts[i]);
  return paths;
}

std::unique_ptr<FileDialog> CreateFileDialog(HWND owner, FileDialogLook look) {
  return std::make_unique<Win32FileDialog>(owner, look);
}

}  // namespace quillpress
