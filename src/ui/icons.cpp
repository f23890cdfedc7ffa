#include "ui/icons.h"

// The resources live in a static library: register them before the first use.
static void InitUiResources() { Q_INIT_RESOURCE(ui); }

namespace quillpress {

QIcon ProgramIcon() {
  static const bool registered = (InitUiResources(), true);
  (void)registered;
  return QIcon(QStringLiteral(":/icons/quillpress.svg"));
}

}  // namespace quillpress
