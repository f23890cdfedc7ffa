#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The programs that can edit a text file on a freedesktop system, found in the desktop entries of
// the data folders, so that the entity list opens in an editor and never in quillpress itself.
namespace quillpress {

struct DesktopApplication {
  std::string id;    // the desktop file's id, "org.gnome.TextEditor.desktop"
  std::string path;  // the file itself
};

// The entry of `id` where the data folders find it first ($XDG_DATA_HOME, then each of
// $XDG_DATA_DIRS, default /usr/local/share:/usr/share); nullopt when there is none.
std::optional<DesktopApplication> FindApplication(std::string_view id);

// Whether the desktop entry at `path` runs quillpress: its command's program is named so.
bool RunsQuillpress(const std::string& path);

// The editors to try for a text file, in order: `defaultId` (what the desktop names as the
// program for text/plain) unless it runs quillpress, then every other application that declares
// text/plain and does not, by folder preference and id. Hidden entries, and those whose TryExec
// program is missing, are left out.
std::vector<DesktopApplication> TextEditors(std::string_view defaultId);

// The command that runs the shell command line `editor` ($VISUAL or $EDITOR, which may hold
// arguments) on `path` in a new window of the terminal emulator `terminal`. The path is one
// argument, never part of a command line.
std::vector<std::string> TerminalEditorCommand(const std::string& terminal,
                                               const std::string& editor, const std::string& path);

}  // namespace quillpress
