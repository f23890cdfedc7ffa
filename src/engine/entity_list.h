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

  // The bytes the escaper must stop at: the four markup characters and every byte with an entry.
  const std::array<bool, 256>& stops() const { return stops_; }

  // Whether any byte below 0x80 has an entry. Without such entries the escaper can pass over
  // every ASCII byte but the markup characters without looking it up.
  bool hasAsciiEntries() const { return hasAsciiEntries_; }

  // The bytes the escaper stops at when no entity list is in use: the four markup characters.
  static const std::array<bool, 256>& MarkupStops();

 private:
  static EntityList FromLines(const LineList& lines);

  std::array<bool, 256> has_{};
  std::array<bool, 256> stops_ = MarkupStops();
  std::array<std::string, 256> replacements_{};
  bool hasAsciiEntries_ = false;
};

// The entity-list file of this program: the executable's path with the extension ".ent".
std::string EntityListFilePath();

}  // namespace quillpress
