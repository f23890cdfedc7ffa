#pragma once

#include <string>

class QWidget;

namespace quillpress {

// The overwrite question: Yes/No, warning icon, caption "quillpress: HTML file exists".
// True means Yes.
bool AskOverwrite(QWidget* owner, const std::string& question);

// A message dialog with the error's text and an OK button.
void ShowErrorMessage(QWidget* owner, const std::string& message);



}  // namespace quillpress
