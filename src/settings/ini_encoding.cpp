#include "settings/ini_encoding.h"

#include <cstring>
#include <utility>

#include "base/utf8.h"

#ifdef _WIN32
#include <windows.h>

#include "base/native_path.h"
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

std::string ToLittleEndian(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The program's text is UTF-8. A byte that starts no well-formed character stands for
// itself (as Latin-1), so no file reads as nothing.
std::u16string TextToUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  const auto* const p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = Utf8CharacterAt(p + i, text.size() - i);
    if (c.length == 1) {
      // ASCII, or a byte that begins no well-formed character (U+FFFD itself takes three).
      units.push_back(p[i]);
    } else if (c.codePoint >= 0x10000) {
      const std::uint32_t above = c.codePoint - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c.codePoint));
    }
    i += c.length;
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

#ifdef _WIN32
// A file without a mark that is no UTF-8 was written by an earlier version, in the ANSI code page
// (a CSSFile of "C:\Users\José\..."): its text as UTF-8.
std::string AnsiToUtf8(std::string_view ansi) {
  const int size = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), length);
  return Narrow(wide);
}

// The text in the ANSI code page again, unless a character of it is not in the code page: then
// UTF-8 with the mark, which keeps it and which the profile functions read.
std::string Utf8ToAnsi(std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  const int size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, &lossy);
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), length, nullptr,
                      &lossy);
  if (lossy) return std::string(kUtf8Mark).append(utf8);
  return ansi;
}
#endif

}  // namespace

DecodedIni DecodeIni(FileBytes bytes) {
  const std::string_view view = bytes.view();
  if (view.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return {ToFileBytes(view.substr(kUtf8Mark.size())), IniEncoding::kUtf8WithMark};
  }
  if (view.substr(0, kUtf16LEMark.size()) == kUtf16LEMark) {
    return {ToFileBytes(TextFromUtf16(FromLittleEndian(view.substr(kUtf16LEMark.size())))),
            IniEncoding::kUtf16LE};
  }
#ifdef _WIN32
  Utf8Check check;
  check.feed(view, true);
  if (!check.wellFormed()) return {ToFileBytes(AnsiToUtf8(view)), IniEncoding::kAnsi};
#endif
  return {std::move(bytes), IniEncoding::kPlain};
}

std::string EncodeIni(std::string_view text, IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::kUtf8WithMark:
      return std::string(kUtf8Mark).append(text);
    case IniEncoding::kUtf16LE:
      return std::string(kUtf16LEMark) + ToLittleEndian(TextToUtf16(text));
    case IniEncoding::kAnsi:
#ifdef _WIN32
      return Utf8ToAnsi(text);
#else
      break;
#endif
    case IniEncoding::kPlain:
      break;
  }
  return std::string(text);
}

}  // namespace quillpress
