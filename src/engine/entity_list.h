#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillpress {

class LineList;

// Replacement texts for single bytes, read from the entity-list file: one character, a TAB and
// the replacement per line. The first line naming a byte wins; lines without a TAB, or whose
// name is not exactly one byte, never match; the four markup characters are never looked up.
class EntityList {
 public:
  EntityList() = default;

  // Builds the table from the file's bytes (line-list rules apply).
  static EntityList FromText(std::string_view text);
  // Reads the file; throws std::system_error when it cannot be read.
  static EntityList LoadFromFile(const std::string& path);

  bool has(unsigned char c) const { return has_[c]; }
  std::string_view replacement(unsigned char c) const { return replacements_[c]; }

  // Whether the replacement of `c` could spell "http" or "www" (any case) with the bytes around
  // it: it is empty (and so joins its neighbours), begins with a letter that such a word has
  // after its first, ends with one that it has before its last, or holds a whole word. A line
  // whose escaped text may hold such a word needs a second look before its emphasis is marked.
  bool mayFormWebWord(unsigned char c) const { return mayFormWebWord_[c]; }
  bool anyMayFormWebWord() const { return anyMayFormWebWord_; }
  // Whether the replacement of `c` holds an underscore or an asterisk.
  bool holdsMarker(unsigned char c) const { return holdsMarker_[c]; }

 private:
  static EntityList FromLines(const LineList& lines);

  std::array<bool, 256> has_{};
  std::array<bool, 256> mayFormWebWord_{};
  std::array<bool, 256> holdsMarker_{};
  bool anyMayFormWebWord_ = false;
  std::array<std::string, 256> replacements_{};
};

}  // namespace quillpress
