#include "quillpress/front_end_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "base/executable_path.h"
#include "base/file_facts.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "quillpress/console_observer.h"

namespace quillpress {

namespace {

constexpr char kModuleName[] = "quillpress-qt.so";

// What stands in for the front end that could not be loaded.
class NoIcon final : public NotificationIcon {
 public:
  void show(const std::string&) override {}
  void setHint(const std::string&) override {}
  void remove() override {}
};

class BoxesOnStderr final : public MessageBoxes {
 public:
  bool askOverwrite(const std::string&) override { return false; }
  OverwriteAnswer askOverwriteOfMany(const std::string&) override { return OverwriteAnswer::kNo; }
  void showError(const std::string& message) override {
    std::fprintf(stderr, "quillpress: %s\n", ForTerminal(message).c_str());
  }
};

class FallbackParts final : public TrayParts {
 public:
  NotificationIcon& icon() override { return icon_; }
  MessageBoxes& boxes() override { return boxes_; }

 private:
  NoIcon icon_;
  BoxesOnStderr boxes_;
};

}  // namespace

std::string FrontEndModulePath(const std::string& program,
                               const std::vector<std::string>& prefixes) {
  namespace fs = std::filesystem;
  if (program.empty()) return {};
  const std::string folder = DirectoryPart(program);
  const std::string prefix = InstalledPrefix(folder, prefixes);
  const fs::path candidate = prefix.empty()
                                 ? fs::path(folder) / kModuleName
                                 : fs::path(prefix) / QUILLPRESS_MODULE_FOLDER / kModuleName;
  const std::string path = candidate.lexically_normal().string();
  return IsRegularFile(path) ? path : std::string();
}

bool MayLoadModule(const std::string& path) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return !error && OnlyOwnerMayChange(real.string()) &&
         OnlyOwnerMayChange(real.parent_path().string());
}

FrontEnd* LoadFrontEnd() {
  static FrontEnd* const loaded = []() -> FrontEnd* {
    const std::string path = FrontEndModulePath(ExecutablePath());
    if (path.empty()) {
      std::fprintf(stderr, "quillpress: the window's part of the program (%s) is missing\n",
                   kModuleName);
      return nullptr;
    }
    if (!MayLoadModule(path)) {
      std::fprintf(stderr,
                   "quillpress: the window's part of the program (%s) is not loaded: another user "
                   "may change it or its folder\n",
                   ForTerminal(path).c_str());
      return nullptr;
    }
    // Bound at once, so that a module that does not fit this program fails here, not midway.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto function =
        module != nullptr ? reinterpret_cast<FrontEndFunction>(::dlsym(module, kFrontEndFunction))
                          : nullptr;
    if (function == nullptr) {
      const char* why = ::dlerror();
      std::fprintf(stderr, "quillpress: cannot load the window's part of the program: %s\n",
                   ForTerminal(why != nullptr ? why : path).c_str());
      return nullptr;
    }
    // The module stays loaded for the rest of the run.
    return &function();
  }();
  return loaded;
}

TrayOnDemand::~TrayOnDemand() = default;

TrayParts& TrayOnDemand::parts() {
  if (!loaded_) {
    FrontEnd* frontEnd = LoadFrontEnd();
    if (frontEnd != nullptr) loaded_ = frontEnd->openTray(argc_, argv_);
    if (!loaded_) loaded_ = std::make_unique<FallbackParts>();
  }
  return *loaded_;
}

NotificationIcon& TrayOnDemand::icon() {
  return parts().icon();
}

MessageBoxes& TrayOnDemand::boxes() {
  return parts().boxes();
}

}  // namespace quillpress
