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

RegistryShellEntry::RegistryShellEntry(std::unique_ptr<ClassesRoot> registry,
                                       std::string executablePath)
    : registry_(std::move(registry)), executablePath_(std::move(executablePath)) {}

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
  const std::string fileType = registry_->readDefaultValue(kTextExtensionKey);
  return !fileType.empty() && registry_->keyExists(fileType + kVerbPath);
}

void RegistryShellEntry::create() {
  const std::string fileType = registry_->readDefaultValue(kTextExtensionKey);
  if (fileType.empty()) {
    throw Error(
        "Text files (.txt) have no file type in the registry, so no shortcut can be added.");
  }
  const std::string verbKey = fileType + kVerbPath;
  const std::string commandKey = fileType + kCommandPath;
  const bool verbExisted = registry_->keyExists(verbKey);
  if (!registry_->writeDefaultValue(commandKey, CommandLine(executablePath_))) {
    // A verb without its command would show a menu entry that does nothing: take back what this
    // attempt may have created.
    if (!verbExisted) {
      registry_->deleteKey(commandKey);
      registry_->deleteKey(verbKey);
    }
    throw Error("Failed to set data for ''");
  }
}

void RegistryShellEntry::remove() {
  const std::string fileType = registry_->readDefaultValue(kTextExtensionKey);
  if (fileType.empty()) return;
  DeleteTree(*registry_, fileType + kVerbPath);
}

}  // namespace quillpress
