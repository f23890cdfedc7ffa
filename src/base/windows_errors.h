#pragma once

// Win32 errors as the file helpers report them: in the system's own words, comparable with the
// portable conditions (std::errc::no_such_file_or_directory and so on). Windows only; private to
// src/base.

#include <system_error>

namespace quillpress::sys {

const std::error_category& WindowsCategory();

// Records a Win32 error as the last failure and sets errno to its nearest equivalent, so that
// callers can test errno. Returns -1.
int FailWindows(unsigned long error);

}  // namespace quillpress::sys
