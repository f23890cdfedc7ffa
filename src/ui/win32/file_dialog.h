#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_parts.h"

namespace quillpress {

// What a file-open dialog looks like and allows.
struct FileDialogLook {
  const char* title;
  // GetOpenFileName's filter: pairs of description and pattern, each ending with a zero byte,
  // the list with one more. The first pair is selected.
  std::string_view filter;
  bool severalFiles;
  // Whether the choice stays out of the system's list of recent documents.
  bool keepOutOfRecentDocuments;
};

// The dialog of btOpen: "Open and convert to HTML", text files, several at once.
FileDialogLook OpenDialogLook();
// The dialog of btSelCSS: "Select CSS file to include", stylesheets, not added to the recent
// documents.
FileDialogLook CSSDialogLook();

// The paths in the buffer GetOpenFileName filled: one full path, or with several files chosen
// the folder followed by the file names, each ending with a zero byte, the list with one more.
std::vector<std::string> ChosenPaths(std::string_view buffer);

// GetOpenFileName over `owner`: existing files only, resizable. It opens where the last choice
// was made, as Windows remembers it for the program.
std::unique_ptr<FileDialog> CreateFileDialog(HWND owner, FileDialogLook look);

}  // namespace quillpress
