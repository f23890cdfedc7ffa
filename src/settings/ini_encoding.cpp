/*
 * Turns the bytes of a settings file into the program's 8-bit text and back, choosing the
 * conversion by the byte order mark at the start. DecodeIni strips the mark and reports which
 * encoding it found; a caller that rewrites the file must hand that value to EncodeIni, or the
 * file changes its encoding. UTF-16 content passes through a string of code units between the
 * byte-order helpers and the text converters, which have one set for Windows and one for other
 * platforms. Nothing is kept between calls.
 */
#include "settings/ini_encoding.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillpress {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";

FileBytes ToFileBytes(std::string_view text) {
  FileBytes bytes = FileBytes::Allocate(text.size());
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(bytes.data.get(), text.data(), text.size());
  bytes.size = text.size();
  return bytes;
}

// UTF-16 code units from little-endian bytes; an odd last byte is dropped.
std::u16string FromLittleEndian(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The unsigned casts stop a byte above 0x7F from sign-extending over the high half: E9 00 must
    // give 0x00E9.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return units;
}

// Shifts, not a memory copy, fix the order whatever the host's own: U+20AC is stored as AC 20.
std::string ToLittleEndian(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

#ifdef _WIN32

// The profile functions convert through the ANSI code page, and so does the program's text.
std::u16string ToUtf16(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures and the second fills the buffer. The size is passed explicitly,
  // so no terminator is counted. A size of zero is an error to this function, hence the early
  // return above.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, reinterpret_cast<wchar_t*>(units.data()),
                      length);
  return units;
}

std::string FromUtf16(std::u16string_view units, UINT codePage) {
  if (units.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int size = static_cast<int>(units.size());
  // The last two arguments must stay null, since the call rejects them for CP_UTF8. A character
  // the ANSI code page lacks is replaced, so that direction can lose text.
  const int length = WideCharToMultiByte(codePage, 0, wide, size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide, size, text.data(), length, nullptr, nullptr);
  return text;
}

std::u16string TextToUtf16(std::string_view text) {
  return ToUtf16(text, CP_ACP);
}
std::string TextFromUtf16(std::u16string_view units) {
  return FromUtf16(units, CP_ACP);
}
std::string Utf8ToText(std::string_view utf8) {
  return FromUtf16(ToUtf16(utf8, CP_UTF8), CP_ACP);
}
std::string TextToUtf8(std::string_view text) {
  return FromUtf16(ToUtf16(text, CP_ACP), CP_UTF8);
}

#else

// The program's text is UTF-8 here. A byte that starts no well-formed character stands for
// itself (as Latin-1), so no file reads as nothing.
std::u16string TextToUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // C0 and C1 could only begin overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // only continue a character; all get length 0.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = code << 6 | (byte(i + k) & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the lead byte. E0 80 AF decodes to 0x2F,
    // below 0x800, and is refused here.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (length == 0 || overlong || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
      units.push_back(lead);
      // Only the lead byte is consumed, so the bytes after it get their own try: C3 41 gives
      // U+00C3, then "A".
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D
      // DE00.
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return units;
}

// A lone surrogate becomes U+FFFD.
std::string TextFromUtf16(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // The low surrogate is used up too; without this step it would come round again as a lone
      // one.
      ++i;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      text.push_back(static_cast<char>(0xC0 | code >> 6));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | code >> 12));
      text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | code >> 18));
      text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return text;
}

std::string Utf8ToText(std::string_view utf8) {
  return std::string(utf8);
}
std::string TextToUtf8(std::string_view text) {
  return std::string(text);
}

#endif

}  // namespace

DecodedIni DecodeIni(FileBytes bytes) {
  const std::string_view view = bytes.view();
  // substr clamps to the file's length, so a file shorter than the mark simply fails to match.
  if (view.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return {ToFileBytes(Utf8ToText(view.substr(kUtf8Mark.size()))), IniEncoding::kUtf8WithMark};
  }
  if (view.substr(0, kUtf16LEMark.size()) == kUtf16LEMark) {
    return {ToFileBytes(TextFromUtf16(FromLittleEndian(view.substr(kUtf16LEMark.size())))),
            IniEncoding::kUtf16LE};
  }
  // The view points into these bytes, so it must not be used after the move.
  return {std::move(bytes), IniEncoding::kPlain};
}

std::string EncodeIni(std::string_view text, IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::kUtf8WithMark:
      return std::string(kUtf8Mark) + TextToUtf8(text);
    case IniEncoding::kUtf16LE:
      return std::string(kUtf16LEMark) + ToLittleEndian(TextToUtf16(text));
    case IniEncoding::kPlain:
      break;
  }
  return std::string(text);
}

}  // namespace quillpress
