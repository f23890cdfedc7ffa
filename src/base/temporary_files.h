#pragma once

#include <cstddef>
#include <string>

#include "base/file_facts.h"

namespace quillpress {

// The temporary files this program writes beside a document or a settings file before renaming
// them into place: ".quillpress-" with twelve hexadecimal digits and ".tmp". The name's length
// does not depend on the target's, so a target whose name is as long as the system allows can
// still be written.
std::string TemporaryName(const std::string& folder);
// The length of that name, without the folder.
inline constexpr std::size_t kTemporaryNameLength = 28;

// Whether `name` (a file name, without folder) is one of those temporary files; also the older
// form ".<target name>.<eight hexadecimal digits>.tmp" when `target` is given.
bool IsTemporaryName(const std::string& name, const std::string& target = {});

// Removes from `folder` ("" for the current folder) the temporary files of this program that are
// older than an hour: left behind by a process that was killed. Failures are ignored. A process
// reads a folder for them at most once an hour, however many files it writes there.
void SweepStaleTemporaries(const std::string& folder, const std::string& target = {});

// Named temporary files in the making: removed when SIGINT, SIGTERM or SIGHUP ends the process
// (the signal then takes its usual course), and on Windows when Ctrl+C, Ctrl+Break, closing the
// console, logging off or shutting down does, so that none of them leaves anything behind. The
// handlers that remove them are installed by InstallTemporaryCleanupHandlers, which the program's
// start-up calls once: a library installs no signal handler of its own accord.
void InstallTemporaryCleanupHandlers();
void RegisterTemporary(const std::string& path);
void UnregisterTemporary(const std::string& path);

// Renames the registered temporary file `path` onto `target`, as `may` allows, and unregisters it
// when that succeeds; -1 and errno (sys::LastError) when it fails, EEXIST when what stands at
// `target` is not what `may` allows to replace. A console event that ends the process meanwhile
// waits for it, so a replacement is never cut off half-way by one.
int MoveTemporaryIntoPlace(const std::string& path, const std::string& target,
                           const MayReplace& may = MayReplace::Anything());

// Called on the replacing thread each time MoveTemporaryIntoPlace has the registry to itself,
// before it renames: lets a test start a console event while a replacement is surely in
// progress. None (nullptr) by default.
void SetReplacementStartedHook(void (*hook)());

#ifdef _WIN32
// The console control handler (a PHANDLER_ROUTINE) that the first registration installs: removes
// the registered files on the five events above and returns FALSE, so that the next handler,
// finally the system's, ends the process as usual. Exposed for its test.
int __stdcall RemoveTemporariesOnConsoleEvent(unsigned long event);
#endif

}  // namespace quillpress
