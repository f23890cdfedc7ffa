#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/installed_layout.h"
#include "ui/application.h"
#include "ui/tray_observer.h"

namespace quillpress {

// The Qt front end's module of the program at `program` (its resolved path): for a program
// installed as <prefix>/bin/quillpress, with <prefix> one of `prefixes` (those fixed when it was
// built), <prefix>/lib/<multiarch>/quillpress/quillpress-qt.so; else quillpress-qt.so beside the
// program (a build folder, an unpacked copy). Looked for from the program's own path only, never
// in a folder above a copy that is not installed, in the current folder or where the environment
// says. Empty when there is none.
std::string FrontEndModulePath(const std::string& program,
                               const std::vector<std::string>& prefixes = BuiltInstallPrefixes());

// Whether the module at `path` may be loaded: it and its folder belong to this user or root and
// nobody else may write to them, so that no other user's code runs as this one.
bool MayLoadModule(const std::string& path);

// The front end, loaded on the first call. Null, after saying why on stderr, when the module
// cannot be loaded.
FrontEnd* LoadFrontEnd();

// The tray observer's parts, loading the front end when the first one is needed. Where it cannot
// be loaded (or started), the icon shows nothing, and the overwrite question and errors go the
// console's way: asked on the terminal, else the document is kept and stderr says so.
class TrayOnDemand final : public TrayParts {
 public:
  TrayOnDemand(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  ~TrayOnDemand() override;

  NotificationIcon& icon() override;
  MessageBoxes& boxes() override;
  // Whether an existing document was kept because nobody could be asked.
  bool overwriteUnanswered() const;

 private:
  TrayParts& parts();

  int& argc_;
  char** argv_;
  std::unique_ptr<TrayParts> loaded_;
  TrayParts* fallback_ = nullptr;  // loaded_, when it stands in for the front end
};

}  // namespace quillpress
