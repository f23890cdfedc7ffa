#include "ui/qt/icons.h"

// The resources live in a static library: register them before the first use.
static void InitUiResources() {
  Q_INIT_RESOURCE(ui);
}

namespace quillpress {

namespace {

QIcon ResourceIcon(const QString& path) {
  static const bool registered = (InitUiResources(), true);
  (void)registered;
  return QIcon(path);
}

}  // namespace

QIcon ProgramIcon() {
  return ResourceIcon(QStringLiteral(":/icons/quillpress.svg"));
}
QIcon OpenImage() {
  return ResourceIcon(QStringLiteral(":/icons/open.svg"));
}
QIcon StylesheetImage() {
  return ResourceIcon(QStringLiteral(":/icons/stylesheet.svg"));
}
QIcon ShellEntryImage() {
  return ResourceIcon(QStringLiteral(":/icons/shell_entry.svg"));
}

}  // namespace quillpress
