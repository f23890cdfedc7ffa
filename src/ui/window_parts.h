#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/observer.h"
#include "platform/shell.h"
#include "platform/shell_entry.h"
#include "settings/locations.h"

namespace quillpress {

// A file-open dialog, behind an interface so that tests can choose for the user.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Runs the dialog over the window: the paths of the chosen existing files (one, unless the
  // dialog allows several), or none when the user cancels.
  virtual std::vector<std::string> execute() = 0;
  // The folder the next execute() opens in; empty: where the dialog opens of itself.
  virtual void setFolder(const std::string& folder) = 0;
};

// The message boxes the window shows, behind an interface so that tests can answer them.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // The overwrite question (Yes/No, warning icon, caption "quillpress: HTML file exists"); true
  // means Yes.
  virtual bool askOverwrite(const std::string& question) = 0;
  // The same question for one of several files: Yes, Yes to All, No and No to All.
  virtual OverwriteAnswer askOverwriteOfMany(const std::string& question) = 0;
  // A message dialog with the error's text and an OK button, over the window.
  virtual void showError(const std::string& message) = 0;
};

// What the main window works with besides its controls, handed in so that tests can replace
// every part that would reach the user or the system.
struct MainFormParts {
  std::unique_ptr<FileDialog> openDialog;
  std::unique_ptr<FileDialog> cssDialog;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<ShellEntry> shellEntry;
  std::unique_ptr<MessageBoxes> messages;
  // Where the settings and the entity list are; LocateFiles() when empty.
  std::function<FileLocations()> locateFiles;
};

}  // namespace quillpress
