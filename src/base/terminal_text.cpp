#include "base/terminal_text.h"

#include <cstdint>

#include "base/utf8.h"

namespace quillpress {

namespace {

void AppendEscaped(std::string_view bytes, std::string& shown) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xf];
  }
}

// C1 control characters, U+0080 to U+009F: a terminal in UTF-8 takes them for their 8-bit forms
// (U+009B is CSI, as the byte 0x9B is to a terminal in an 8-bit code).
bool IsC1(std::uint32_t codePoint) {
  return codePoint >= 0x80 && codePoint <= 0x9f;
}

}  // namespace

std::string ForTerminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const Utf8Character character =
        Utf8CharacterAt(reinterpret_cast<const unsigned char*>(text.data() + i), text.size() - i);
    const std::size_t length = character.length;
    const std::string_view sequence = text.substr(i, length);
    if (length > 1) {
      // A well-formed character: whole, unless it is a C1 control.
      if (IsC1(character.codePoint)) {
        AppendEscaped(sequence, shown);
      } else {
        shown += sequence;
      }
      i += length;
      continue;
    }
    // A byte of its own: C0 controls, DEL and the 8-bit C1 controls are escaped, the rest (the
    // letters of Latin-1 and other 8-bit codes) pass.
    if (byte < 0x20 || byte == 0x7f || IsC1(byte)) {
      AppendEscaped(text.substr(i, 1), shown);
    } else {
      shown += text[i];
    }
    ++i;
  }
  return shown;
}

}  // namespace quillpress
