#include "platform/shell_desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#ifndef _WIN32
#include "platform/text_editors.h"
#endif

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

// Starts the application on `path`: by its id through gtk-launch, or by the desktop file's full
// path through gio.
bool LaunchDesktopFile(const DesktopApplication& application, const QString& path) {
  if (RunLauncher(QStringLiteral("gtk-launch"), {FromBytes(application.id), path}, nullptr)) {
    return true;
  }
  return RunLauncher(QStringLiteral("gio"),
                     {QStringLiteral("launch"), FromBytes(application.path), path}, nullptr);
}

// $VISUAL, else $EDITOR, in a new terminal window; false when neither is set or there is no
// terminal emulator.
bool StartTerminalEditor(const std::string& path) {
  const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
  if (terminal.isEmpty()) return false;
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const QByteArray editor = qgetenv(variable);
    if (editor.trimmed().isEmpty()) continue;
    const std::vector<std::string> command =
        TerminalEditorCommand(terminal.toStdString(), editor.toStdString(), path);
    QStringList arguments;
    for (std::size_t i = 1; i < command.size(); ++i)
      arguments << FromBytes(command[i]);
    return QProcess::startDetached(terminal, arguments);
  }
  return false;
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
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
#else
  // The entity list's name makes it an XML file to the desktop, which would hand it to an XML
  // viewer or a browser, and XML counts as plain text, whose program may be quillpress itself:
  // the editors are chosen here, never quillpress (see TextEditors).
  for (const DesktopApplication& editor : TextEditors(DefaultTextEditor().toStdString())) {
    if (LaunchDesktopFile(editor, file)) return true;
  }
  return StartTerminalEditor(path);
#endif
}

}  // namespace quillpress
