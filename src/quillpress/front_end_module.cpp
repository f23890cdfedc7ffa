#include "quillpress/front_end_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "base/executable_path.h"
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

std::string FrontEndModulePath(const std::string& program) {
  namespace fs = std::filesystem;
  // With no program path, the candidates below could become relative and be looked up in the
  // current folder.
  if (program.empty()) return {};
  const fs::path folder = DirectoryPart(program);
  for (const fs::path& candidate :
       {folder / QUILLPRESS_FRONT_END_FOLDER / kModuleName, folder / kModuleName}) {
    // Folds any ".." by text alone, without following symbolic links: /usr/bin/../lib/x becomes
    // /usr/lib/x.
    const std::string path = candidate.lexically_normal().string();
    if (IsRegularFile(path)) return path;
  }
  return {};
}

FrontEnd* LoadFrontEnd() {
  // The initializer runs once, even with several threads calling, and a null result is kept too: a
  // failed load is reported once and not retried.
  static FrontEnd* const loaded = []() -> FrontEnd* {
    const std::string path = FrontEndModulePath(ExecutablePath());
    if (path.empty()) {
      std::fprintf(stderr, "quillpress: the window's part of the program (%s) is missing\n",
                   kModuleName);
      return nullptr;
    }
    // Bound at once, so that a module that does not fit this program fails here, not midway.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto function =
        module != nullptr ? reinterpret_cast<FrontEndFunction>(::dlsym(module, kFrontEndFunction))
                          : nullptr;
    if (function == nullptr) {
      // Read before any other dl call can replace it; it tells of whichever step failed, dlopen or
      // dlsym.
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
    // Also covers openTray returning null, so the dereference below always has an object.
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
