#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/line_list.h"

namespace quillpress {

// One settings file in the Windows profile (INI) format, parsed for lookups and single edits.
//
// Lines split at CR LF, CR and LF. A line whose first non-blank byte is `[` starts a section; its
// name runs to the first `]` (or the end of the line). Other lines of the form `key=value` are
// entries of the section above them; the key ends at the first `=`. Names and values have their
// surrounding blanks (space, tab, vertical tab, form feed) trimmed, and names compare without
// regard to ASCII case. Lines starting with `;` are comments; lines without `=` are ignored, and
// so are entries above the first section. Only the first section of a name counts, and inside it
// the first entry of a key.
class IniDocument {
 public:
  // An empty file.
  IniDocument() = default;
  // Takes the file's bytes.
  explicit IniDocument(FileBytes bytes);

  // The value of `key` in `section`, trimmed, with one pair of matching surrounding double or
  // single quotes removed; nullopt when the section or the key is missing. The view points into
  // the document.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // The whole file with `key` in `section` set to `value`, every other byte kept as it was: an
  // existing entry has its value replaced in its own line; a missing key is added after the last
  // entry of the section; a missing section is added at the end of the file. Added lines end in
  // CR LF. The value is stored so that Find() gives it back (see EncodeIniValue).
  std::string WithValue(std::string_view section, std::string_view key,
                        std::string_view value) const;

 private:
  struct Slot;
  Slot Locate(std::string_view section, std::string_view key) const;

  LineList lines_;
  std::string_view text_;
};

// The text to store for `value` so that reading it back gives `value`: cut before its first line
// break (a break would end the entry and could start a section of its own), and wrapped in double
// quotes when it has surrounding blanks or surrounding matching quotes that reading would strip.
std::string EncodeIniValue(std::string_view value);

// A value as an integer: an optional sign, then decimal digits, or hexadecimal digits after "0x",
// "0X" or "$". Nothing else may surround it. nullopt when it is not such a number or does not fit
// in an int.
std::optional<int> ParseIniInteger(std::string_view value);

}  // namespace quillpress
