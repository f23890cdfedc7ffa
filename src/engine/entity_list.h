#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillpress {

class LineList;

// Replacement texts for characters, read from the entity-list file: one character, a TAB and the
// replacement per line. The first line naming a character wins; lines without a TAB, or whose
// name is not exactly one character, never match; the four markup characters are never looked up.
//
// A list in UTF-8 (it begins with the UTF-8 byte order mark, or is well-formed UTF-8 holding a
// byte above 0x7F: ReadsAsUtf8) names each character by itself, read as a UTF-8 text is
// (rules::CharacterAt: a byte that begins no whole, well-formed character, as a list that has the
// mark may hold, stands for U+FFFD); any other list names characters by their Windows-1252 byte.
// Either way a name stands for a character (rules::StandsFor), so that an entry applies to its
// character in 8-bit and in Unicode text alike. A replacement is kept as the document writes it:
// its characters above U+007F, in a UTF-8 list, and the Windows-1252 punctuation and control
// characters of an 8-bit list, as references.
class EntityList {
 public:
  // The largest list read: a larger file is an error (EFBIG), not a list held in memory.
  static constexpr std::size_t kMostBytes = std::size_t{1} << 20;

  EntityList() = default;

  // Builds the table from the file's bytes (line-list rules apply).
  static EntityList FromText(std::string_view text);
  // Reads the file; throws std::system_error when it cannot be read or holds more than
  // kMostBytes.
  static EntityList LoadFromFile(const std::string& path);

  // The replacement of a character (after rules::StandsFor), or null.
  const std::string* find(char32_t character) const {
    const auto it = entries_.find(character);
    return it == entries_.end() ? nullptr : &it->second;
  }

  // The same for the character that a byte of 8-bit text (or an ASCII byte of Unicode text)
  // stands for.
  bool has(unsigned char c) const { return has_[c]; }
  std::string_view replacement(unsigned char c) const { return replacements_[c]; }

  // Whether the replacement of `c` could spell "http" or "www" (any case) with the bytes around
  // it: it is empty (and so joins its neighbours), begins with a letter that such a word has
  // after its first, ends with one that it has before its last, or holds a whole word. A line
  // whose escaped text may hold such a word needs a second look before its emphasis is marked.
  bool mayFormWebWord(unsigned char c) const { return mayFormWebWord_[c]; }
  bool anyMayFormWebWord() const { return anyMayFormWebWord_; }
  static bool MayFormWebWord(std::string_view replacement);
  // Whether the list replaces a letter of a web word (h, t, p, w in any case), so that a line's
  // web word may be gone from it once escaped.
  bool replacesWebLetters() const { return replacesWebLetters_; }
  // Whether the replacement of `c` holds an underscore or an asterisk.
  bool holdsMarker(unsigned char c) const { return holdsMarker_[c]; }

 private:
  static EntityList FromLines(const LineList& lines, bool utf8);

  std::unordered_map<char32_t, std::string> entries_;
  std::array<bool, 256> has_{};
  std::array<bool, 256> mayFormWebWord_{};
  std::array<bool, 256> holdsMarker_{};
  bool anyMayFormWebWord_ = false;
  bool replacesWebLetters_ = false;
  std::array<std::string, 256> replacements_{};
};

}  // namespace quillpress
