// Placeholder until the INI reader and writer land: every read yields its default.
#include "settings/settings_store.h"

#include "base/executable_path.h"

namespace quillpress {

SettingsStore* Settings = nullptr;

std::string SettingsFilePath() { return ExecutableTwin(".ini"); }

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

bool SettingsStore::ReadBool(std::string_view, std::string_view, bool defaultValue) const {
  return defaultValue;
}
int SettingsStore::ReadInteger(std::string_view, std::string_view, int defaultValue) const {
  return defaultValue;
}
std::string SettingsStore::ReadString(std::string_view, std::string_view,
                                      std::string_view defaultValue) const {
  return std::string(defaultValue);
}
void SettingsStore::WriteBool(std::string_view, std::string_view, bool) {}
void SettingsStore::WriteInteger(std::string_view, std::string_view, int) {}
void SettingsStore::WriteString(std::string_view, std::string_view, std::string_view) {}
void SettingsStore::UpdateFile() {}

}  // namespace quillpress
