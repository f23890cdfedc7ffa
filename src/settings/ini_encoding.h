#pragma once

#include <string>
#include <string_view>

#include "base/file_io.h"

namespace quillpress {

// How a settings file is stored. Notepad writes a byte order mark, UTF-8 or UTF-16LE, and the
// profile functions read and keep both; without a mark the file holds the program's own text,
// UTF-8.
// kAnsi (Windows only): a file without a mark that is no UTF-8, as earlier versions wrote it in the
// ANSI code page; it stays so while its text fits the code page, and becomes UTF-8 with a mark
// once it does not.
enum class IniEncoding { kPlain, kUtf8WithMark, kUtf16LE, kAnsi };

// A settings file's bytes as the program's text, UTF-8, with the encoding they were stored in. A
// file without a mark is taken as it is, except on Windows one that is no UTF-8 (kAnsi).
struct DecodedIni {
  FileBytes text;
  IniEncoding encoding = IniEncoding::kPlain;
};
DecodedIni DecodeIni(FileBytes bytes);

// The program's text as the bytes of a file in `encoding`, its mark included.
std::string EncodeIni(std::string_view text, IniEncoding encoding);

}  // namespace quillpress
