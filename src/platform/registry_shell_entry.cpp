#include "platform/registry_shell_entry.h"

#include <utility>

#include "base/error.h"

namespace quillpress {

namespace {

constexpr const char* kTextExtensionKey = ".txt";
constexpr const char* kVerbPath = "\\shell\\quillpress";
constexpr const char* kCommandPath = "\\shell\\quillpress\\command";

// Deletes `key` and every key below it. The registry refuses to delete a key that still has
// subkeys, so the deepest go first. Failures are not reported.
void DeleteTree(ClassesRoot& registry, const std::string& key) {
  for (const std::string& name : registry.subkeys(key))
    DeleteTree(registry, key + "\\" + name);
  registry.deleteKey(key);
}

}  // namespace

RegistryShellEntry::RegistryShellEntry(std::unique_ptr<ClassesRoot> classesRoot,
                                       std::unique_ptr<ClassesRoot> userClasses,
                                       std::string executablePath)
    : classesRoot_(std::move(classesRoot)),
      userClasses_(std::move(userClasses)),
      executablePath_(std::move(executablePath)) {}

std::string RegistryShellEntry::CommandLine(const std::string& executablePath) {
  std::string command;
  command.reserve(executablePath.size() + 7);
  command += '"';
  command += executablePath;
  command += "\" \"%1\"";
  return command;
}

// Without a file type for ".txt" the key paths would start right below HKEY_CLASSES_ROOT
// ("\shell\quillpress"), where no file type would ever find them: nothing is written there, and
// nothing is looked up or deleted there either.
bool RegistryShellEntry::exists() {
  const std::string fileType = classesRoot_->readDefaultValue(kTextExtensionKey);
  return !fileType.empty() && (classesRoot_->keyExists(fileType + kVerbPath) ||
                               userClasses_->keyExists(fileType + kVerbPath));
}

bool RegistryShellEntry::writeCommand(ClassesRoot& root, const std::string& fileType) {
  const std::string verbKey = fileType + kVerbPath;
  const std::string commandKey = fileType + kCommandPath;
  const bool verbExisted = root.keyExists(verbKey);
  if (root.writeDefaultValue(commandKey, CommandLine(executablePath_))) {
    // A selection is one request ("Player"): Explorer offers the entry for a selection of any
    // size, where without it the entry is gone beyond 15 files. An entry without the value still
    // works on fewer.
    root.writeNamedValue(verbKey, "MultiSelectModel", "Player");
    return true;
  }
  // A verb without its command would show a menu entry that does nothing: take back what this
  // attempt may have created.
  if (!verbExisted) {
    root.deleteKey(commandKey);
    root.deleteKey(verbKey);
  }
  return false;
}

void RegistryShellEntry::create() {
  const std::string fileType = classesRoot_->readDefaultValue(kTextExtensionKey);
  if (fileType.empty()) {
    throw Error(
        "Text files (.txt) have no file type in the registry, so no shortcut can be added.");
  }
  // A user who may not change the file type for everyone gets the entry in the user's own classes.
  if (!writeCommand(*classesRoot_, fileType) && !writeCommand(*userClasses_, fileType)) {
    throw Error("Failed to set data for ''");
  }
}

void RegistryShellEntry::remove() {
  const std::string fileType = classesRoot_->readDefaultValue(kTextExtensionKey);
  if (fileType.empty()) return;
  DeleteTree(*classesRoot_, fileType + kVerbPath);
  DeleteTree(*userClasses_, fileType + kVerbPath);
}

}  // namespace quillpress
