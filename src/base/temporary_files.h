#pragma once

#include <string>

namespace quillpress {

// The temporary files this program writes beside a document or a settings file before renaming
// them into place: ".quillpress-" with twelve hexadecimal digits and ".tmp". The name's length
// does not depend on the target's, so a target whose name is as long as the system allows can
// still be written.
std::string TemporaryName(const std::string& folder);

// Whether `name` (a file name, without folder) is one of those temporary files; also the older
// form ".<target name>.<eight hexadecimal digits>.tmp" when `target` is given.
bool IsTemporaryName(const std::string& name, const std::string& target = {});

// Removes from `folder` ("" for the current folder) the temporary files of this program that are
// older than an hour: left behind by a process that was killed. Failures are ignored.
void SweepStaleTemporaries(const std::string& folder, const std::string& target = {});

// Named temporary files in the making: removed when SIGINT, SIGTERM or SIGHUP ends the process
// (the signal then takes its usual course), so that Ctrl+C leaves nothing behind.
void RegisterTemporary(const std::string& path);
void UnregisterTemporary(const std::string& path);

}  // namespace quillpress
