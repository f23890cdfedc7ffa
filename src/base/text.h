#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillpress {

// ASCII case folding: the patterns the program searches for are plain ASCII, and bytes above
// 0x7F are never folded, so text in any 8-bit code page is compared byte for byte there.
constexpr char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Position of the first occurrence of `pattern` in `text`, ASCII letters compared without regard
// to case; npos when there is none. Linear in the text for the short patterns used here.
std::size_t FindNoCase(std::string_view text, std::string_view pattern);

// Whether `pattern` occurs in `text` with ASCII letters compared without regard to case.
inline bool ContainsNoCase(std::string_view text, std::string_view pattern) {
  return FindNoCase(text, pattern) != std::string_view::npos;
}

// Whether two texts are equal with ASCII letters compared without regard to case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Replaces every occurrence of `pattern` (exact match) by nothing.
std::string RemoveAll(std::string_view text, std::string_view pattern);

}  // namespace quillpress
