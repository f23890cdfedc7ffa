#pragma once

#include <string>
#include <string_view>

#include "base/file_io.h"

namespace quillpress {

// How a settings file is stored. Notepad writes a byte order mark, UTF-8 or UTF-16LE, and the
// profile functions read and keep both; without a mark the file holds the program's own 8-bit
// text.
enum class IniEncoding { kPlain, kUtf8WithMark, kUtf16LE };

// A settings file's bytes as the program's 8-bit text (the ANSI code page on Windows, UTF-8
// elsewhere), with the encoding they were stored in. A file without a mark is taken as it is.
struct DecodedIni {
  FileBytes text;
  IniEncoding encoding = IniEncoding::kPlain;
};
DecodedIni DecodeIni(FileBytes bytes);

// The program's 8-bit text as the bytes of a file in `encoding`, its mark included.
std::string EncodeIni(std::string_view text, IniEncoding encoding);

}  // namespace quillpress
