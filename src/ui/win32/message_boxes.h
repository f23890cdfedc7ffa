#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "engine/observer.h"
#include "ui/controls.h"
#include "ui/window_parts.h"

namespace quillpress {

// The captions of the overwrite question and of error messages are kOverwriteCaption and
// kErrorCaption.
// The ids of the task dialog's own buttons, beside IDYES and IDNO.
inline constexpr int kYesToAllButton = 101;
inline constexpr int kNoToAllButton = 102;

// The overwrite question: Yes/No, warning icon, No by default, owned by no window and modal to
// the program's windows, so that it shows with or without the main window. True means Yes.
bool AskOverwrite(const std::string& question);
// The same question for one of several files, a task dialog over `owner` (none: over nothing)
// with the buttons Yes, Yes to All, No and No to All.
OverwriteAnswer AskOverwriteOfMany(HWND owner, const std::string& question);
// A message dialog with the error's text, an error icon and an OK button.
void ShowErrorMessage(HWND owner, const std::string& message);

// The three boxes above; the task dialog and the errors over `owner`.
std::unique_ptr<MessageBoxes> CreateMessageBoxes(HWND owner);

}  // namespace quillpress
