#include "platform/shell_desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string_view>

#include "base/text.h"

namespace quillpress {

namespace {

QString FromBytes(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

#ifndef _WIN32
// The desktop file of the default application for plain text, e.g. "org.gnome.TextEditor
// .desktop"; empty when the desktop does not tell.
QString DefaultTextEditor() {
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return {};
  QProcess query;
  query.start(xdgMime,
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
  if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0) {
    query.kill();
    return {};
  }
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// Starts the application of `desktopFile` on `path`: by its id through gtk-launch, or by its
// full path through gio.
bool LaunchDesktopFile(const QString& desktopFile, const QString& path) {
  const QString gtkLaunch = QStandardPaths::findExecutable(QStringLiteral("gtk-launch"));
  if (!gtkLaunch.isEmpty() && QProcess::startDetached(gtkLaunch, {desktopFile, path})) {
    return true;
  }
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  const QString fullPath =
      QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
  return !gio.isEmpty() && !fullPath.isEmpty() &&
         QProcess::startDetached(gio, {QStringLiteral("launch"), fullPath, path});
}
#endif

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

QUrl ShellUrl(const std::string& pathOrUrl) {
  if (StartsWithNoCase(pathOrUrl, "http://") || StartsWithNoCase(pathOrUrl, "https://")) {
    return QUrl(FromBytes(pathOrUrl));
  }
  return QUrl::fromLocalFile(FromBytes(pathOrUrl));
}

void DesktopShell::open(const std::string& pathOrUrl) {
  QDesktopServices::openUrl(ShellUrl(pathOrUrl));
}

void DesktopShell::explore(const std::string& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(FromBytes(folder)));
}

void DesktopShell::edit(const std::string& path) {
  const QString file = FromBytes(path);
#ifdef _WIN32
  if (QProcess::startDetached(QStringLiteral("notepad.exe"), {file})) return;
#else
  const QString editor = DefaultTextEditor();
  if (!editor.isEmpty() && LaunchDesktopFile(editor, file)) return;
#endif
  QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace quillpress
