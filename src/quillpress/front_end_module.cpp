#include "quillpress/front_end_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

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

// The questions and errors of a front end that could not be loaded go the console's way: asked on
// the terminal when there is one, else the document is kept and stderr says so.
class ConsoleBoxes final : public MessageBoxes {
 public:
  ConsoleBoxes() : console_(stdin, stderr, IsTerminal(stdin), IsTerminal(stderr)) {}
  bool askOverwrite(const std::string& question) override {
    return console_.confirmOverwrite(question);
  }
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override {
    return console_.confirmOverwriteOfMany(question);
  }
  void showError(const std::string& message) override { console_.showError(message); }
  bool unanswered() const { return console_.overwriteUnanswered(); }

 private:
  ConsoleObserver console_;
};

class FallbackParts final : public TrayParts {
 public:
  NotificationIcon& icon() override { return icon_; }
  MessageBoxes& boxes() override { return boxes_; }
  bool unanswered() const { return boxes_.unanswered(); }

 private:
  NoIcon icon_;
  ConsoleBoxes boxes_;
};

// Qt starts threads of its own (its D-Bus connection's, the display connection's) and waits for
// ever for one that could not start, as under a tight limit on address space (ulimit -v): a few
// threads with the system's default stack, alive at once, must start before Qt does. The reason
// when they cannot; empty when they can.
std::string ThreadsCannotStart() {
  constexpr int kThreads = 4;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::vector<std::thread> threads;
  std::string reason;
  for (int i = 0; i < kThreads && reason.empty(); ++i) {
    try {
      threads.emplace_back([released] { released.wait(); });
    } catch (const std::system_error& e) {
      reason = e.code().message();
    }
  }
  release.set_value();
  for (std::thread& thread : threads)
    thread.join();
  return reason;
}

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
    const std::string noThreads = ThreadsCannotStart();
    if (!noThreads.empty()) {
      std::fprintf(stderr, "quillpress: the window's part of the program cannot start: %s\n",
                   ForTerminal("no thread can be started (" + noThreads + ")").c_str());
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
    if (!loaded_) {
      auto fallback = std::make_unique<FallbackParts>();
      fallback_ = fallback.get();
      loaded_ = std::move(fallback);
    }
  }
  return *loaded_;
}

bool TrayOnDemand::overwriteUnanswered() const {
  return fallback_ != nullptr && static_cast<const FallbackParts*>(fallback_)->unanswered();
}

NotificationIcon& TrayOnDemand::icon() {
  return parts().icon();
}

MessageBoxes& TrayOnDemand::boxes() {
  return parts().boxes();
}

}  // namespace quillpress
