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
// Runs `program` found on the PATH with `arguments` and waits briefly for it; true when it
// ended well. Launchers hand the application over and end at once; one still running after a
// few seconds is stopped, and counts as having started the application unless its output was
// wanted.
bool RunLauncher(const QString& program, const QStringList& arguments, QByteArray* output) {
  const QString executable = QStandardPaths::findExecutable(program);
  if (executable.isEmpty()) return false;
  QProcess process;
  process.start(executable, arguments);
  if (!process.waitForStarted(3000)) return false;
  if (!process.waitForFinished(5000)) return output == nullptr;
  if (output != nullptr) *output = process.readAllStandardOutput();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The desktop file of the default application for plain text ("org.gnome.TextEditor.desktop");
// empty when the desktop does not tell.
QString DefaultTextEditor() {
  QByteArray output;
  if (!RunLauncher(
          QStringLiteral("xdg-mime"),
          {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")},
          &output)) {
    return {};
  }
  return QString::fromLocal8Bit(output).trimmed();
}

// Starts the application of `desktopFile` on `path`: by its id through gtk-launch, or by the
// desktop file's full path through gio.
bool LaunchDesktopFile(const QString& desktopFile, const QString& path) {
  if (RunLauncher(QStringLiteral("gtk-launch"), {desktopFile, path}, nullptr)) return true;
  const QString fullPath =
      QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
  return !fullPath.isEmpty() &&
         RunLauncher(QStringLiteral("gio"), {QStringLiteral("launch"), fullPath, path}, nullptr);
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

bool DesktopShell::open(const std::string& pathOrUrl) {
  return QDesktopServices::openUrl(ShellUrl(pathOrUrl));
}

bool DesktopShell::explore(const std::string& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(FromBytes(folder)));
}

bool DesktopShell::edit(const std::string& path) {
  const QString file = FromBytes(path);
#ifdef _WIN32
  if (QProcess::startDetached(QStringLiteral("notepad.exe"), {file})) return true;
#else
  // The entity list's name makes it an XML file to the desktop, which would hand it to an XML
  // viewer or a browser: the application for plain text is asked for by name. Only when the
  // desktop names none does the file go to whatever its type is opened with.
  const QString editor = DefaultTextEditor();
  if (!editor.isEmpty()) return LaunchDesktopFile(editor, file);
#endif
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace quillpress
