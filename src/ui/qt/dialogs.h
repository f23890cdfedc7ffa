#pragma once

#include <memory>
#include <string>

#include "engine/observer.h"
#include "ui/window_parts.h"

class QString;
class QWidget;

namespace quillpress {

// The overwrite question: Yes/No, warning icon, caption "quillpress: HTML file exists".
// True means Yes.
bool AskOverwrite(QWidget* owner, const std::string& question);
// The same question for one of several files: Yes, No, Yes to all and No to all.
OverwriteAnswer AskOverwriteOfMany(QWidget* owner, const std::string& question);

// The width a window needs for the window manager to show `title` whole in its title bar, beside
// the icon and the buttons, in the window's font made bold.
int WidthForTitle(const QWidget& window, const QString& title);

// A message dialog with the error's text and an OK button.
void ShowErrorMessage(QWidget* owner, const std::string& message);

// AskOverwrite and AskOverwriteOfMany owned by no window, so that they show whatever the window
// does; ShowErrorMessage over the active window.
std::unique_ptr<MessageBoxes> CreateMessageBoxes();

}  // namespace quillpress
