#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The pieces of the freedesktop form of the right-click entry: the action files that file managers
// read to offer "Convert to HTML" on text files, and the icon they name. None of them is an
// application entry, so none can make quillpress the program that opens text files.
namespace quillpress {

// The folder of the user's application data: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share. Without trailing slashes; empty when no home folder is known.
std::string UserDataHome();

// One argument of a desktop entry's Exec key as written in the file. An argument that holds a
// reserved character is put in double quotes, with a backslash before " ` $ and \ inside them;
// every % is doubled, so that it is not taken for a field code; finally the text is escaped as a
// string value, where "\\" stands for one backslash and "\n", "\t", "\r" for the control
// characters.
std::string DesktopExecArgument(std::string_view argument);

// The action of the file managers that follow the file-manager actions format (Caja, PCManFM,
// PCManFM-Qt), for the command `command` (a bare name or an absolute path). A non-empty
// `createdRecord` is written as the value of the key X-Quillpress-Created: what creating the
// entry brought into being, for its removal to take away again.
std::string FileManagerActionText(std::string_view command, std::string_view createdRecord = {});

// The service menu of KDE's Dolphin and Konqueror.
std::string KdeServiceMenuText(std::string_view command);

// The action of Nemo (Cinnamon).
std::string NemoActionText(std::string_view command);

// The script of GNOME Files (Nautilus), which hands it the selected files as arguments.
std::string NautilusScriptText(std::string_view command);

// The program's icon, an SVG image: the bytes of the icon file as it was at build time.
std::string_view QuillpressIconSvg();

// Runs `argv[0]` (searched in PATH, no shell) with the arguments `argv`, its standard streams on
// /dev/null, and waits for it, at most `timeout`: a program still running then is killed. Returns
// its exit code, or -1 when it could not be started, was killed, or ended by a signal.
int RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

}  // namespace quillpress
