#pragma once

#include <memory>
#include <string>

#include "engine/observer.h"

class QWidget;

namespace quillpress {

// The overwrite question: Yes/No, warning icon, caption "quillpress: HTML file exists".
// True means Yes.
bool AskOverwrite(QWidget* owner, const std::string& question);
// The same question for one of several files: Yes, No, Yes to all and No to all.
OverwriteAnswer AskOverwriteOfMany(QWidget* owner, const std::string& question);

// A message dialog with the error's text and an OK button.
void ShowErrorMessage(QWidget* owner, const std::string& message);

// The message boxes the window shows, behind an interface so that tests can answer them.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // The overwrite question, owned by no window so that it shows whatever the window does.
  virtual bool askOverwrite(const std::string& question) = 0;
  virtual OverwriteAnswer askOverwriteOfMany(const std::string& question) = 0;
  virtual void showError(QWidget* owner, const std::string& message) = 0;
};

// AskOverwrite, AskOverwriteOfMany and ShowErrorMessage.
std::unique_ptr<MessageBoxes> CreateMessageBoxes();

}  // namespace quillpress
