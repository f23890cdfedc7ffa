#pragma once

#include <memory>
#include <string>

#include "ui/application.h"
#include "ui/tray_observer.h"

namespace quillpress {

// The Qt front end's module of the program at `program` (its resolved path):
// <prefix>/lib/<multiarch>/quillpress/quillpress-qt.so for a program installed as
// <prefix>/bin/quillpress, else quillpress-qt.so beside the program (a build folder). Looked for
// from the program's own path only, never in the current folder or where the environment says.
// Empty when there is none.
std::string FrontEndModulePath(const std::string& program);

// The front end, loaded on the first call. Null, after saying why on stderr, when the module
// cannot be loaded.
FrontEnd* LoadFrontEnd();

// The tray observer's parts, loading the front end when the first one is needed. Where it cannot
// be loaded, the icon shows nothing, errors go to stderr and the overwrite question is answered
// No, as when nobody can be asked.
class TrayOnDemand final : public TrayParts {
 public:
  TrayOnDemand(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  ~TrayOnDemand() override;

  NotificationIcon& icon() override;
  MessageBoxes& boxes() override;

 private:
  TrayParts& parts();

  int& argc_;
  char** argv_;
  std::unique_ptr<TrayParts> loaded_;
};

}  // namespace quillpress
