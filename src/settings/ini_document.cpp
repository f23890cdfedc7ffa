#include "settings/ini_document.h"

#include <climits>
#include <cstdint>

#include "base/text.h"

namespace quillpress {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

std::size_t LeadingBlanks(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsBlank(text[n]))
    ++n;
  return n;
}

std::string_view Trim(std::string_view text) {
  text.remove_prefix(LeadingBlanks(text));
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool HasSurroundingQuotes(std::string_view value) {
  return value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
}

// The name of a section header line (already trimmed, starting with `[`).
std::string_view SectionName(std::string_view header) {
  header.remove_prefix(1);
  return Trim(header.substr(0, header.find(']')));
}

// Length of the line break at `at` (CR LF counts as one break); 0 at the end of the text.
std::size_t BreakLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  return (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
}

}  // namespace

// Where a key lives in the file, or where it would go.
struct IniDocument::Slot {
  bool sectionFound = false;
  bool keyFound = false;
  // Key found: its trimmed value, and the bytes a new value replaces (from the value's first
  // byte to the end of the line, so trailing blanks go too).
  std::string_view value;
  std::size_t replaceBegin = 0;
  std::size_t replaceEnd = 0;
  // Section found, key missing: where a new entry line goes, and whether the line before that
  // point still needs a line break (the last line of a file without a final break).
  std::size_t insertAt = 0;
  bool breakBefore = false;
};

IniDocument::IniDocument(FileBytes bytes) {
  const std::size_t size = bytes.size;
  lines_ = LineList::FromBytes(std::move(bytes));
  text_ = std::string_view(lines_.buffer(), size);
}

IniDocument::Slot IniDocument::Locate(std::string_view section, std::string_view key) const {
  Slot slot;
  // The last line of the wanted section that a new entry should follow: its header, or its last
  // entry, so blank lines and comments before the next section stay where they are.
  std::string_view anchor;
  for (std::string_view line : lines_) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      if (slot.sectionFound) break;
      if (EqualsNoCase(SectionName(trimmed), section)) {
        slot.sectionFound = true;
        anchor = line;
      }
      continue;
    }
    if (!slot.sectionFound || trimmed.empty() || trimmed.front() == ';') continue;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) continue;
    anchor = line;
    if (!EqualsNoCase(Trim(trimmed.substr(0, equals)), key)) continue;

    const std::string_view after = trimmed.substr(equals + 1);
    slot.keyFound = true;
    slot.value = Trim(after);
    slot.replaceBegin =
        static_cast<std::size_t>(after.data() - text_.data()) + LeadingBlanks(after);
    slot.replaceEnd = static_cast<std::size_t>(line.data() - text_.data()) + line.size();
    return slot;
  }
  if (slot.sectionFound) {
    const std::size_t anchorEnd =
        static_cast<std::size_t>(anchor.data() - text_.data()) + anchor.size();
    const std::size_t breakLength = BreakLength(text_, anchorEnd);
    slot.insertAt = anchorEnd + breakLength;
    slot.breakBefore = breakLength == 0;
  }
  return slot;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  const Slot slot = Locate(section, key);
  if (!slot.keyFound) return std::nullopt;
  std::string_view value = slot.value;
  if (HasSurroundingQuotes(value)) value = value.substr(1, value.size() - 2);
  return value;
}

std::string IniDocument::WithValue(std::string_view section, std::string_view key,
                                   std::string_view value) const {
  const std::string encoded = EncodeIniValue(value);
  const Slot slot = Locate(section, key);
  std::string out;
  out.reserve(text_.size() + section.size() + key.size() + encoded.size() + 16);
  if (slot.keyFound) {
    out.append(text_.substr(0, slot.replaceBegin));
    out.append(encoded);
    out.append(text_.substr(slot.replaceEnd));
    return out;
  }
  if (slot.sectionFound) {
    out.append(text_.substr(0, slot.insertAt));
    if (slot.breakBefore) out.append(kLineBreak);
  } else {
    out.append(text_);
    // End an unfinished last line, then leave one blank line between the sections.
    if (!text_.empty() && text_.back() != '\r' && text_.back() != '\n') out.append(kLineBreak);
    if (!lines_.empty() && !Trim(lines_[lines_.size() - 1]).empty()) out.append(kLineBreak);
    out.push_back('[');
    out.append(section);
    out.push_back(']');
    out.append(kLineBreak);
  }
  out.append(key);
  out.push_back('=');
  out.append(encoded);
  out.append(kLineBreak);
  if (slot.sectionFound) out.append(text_.substr(slot.insertAt));
  return out;
}

std::string EncodeIniValue(std::string_view value) {
  value = value.substr(0, value.find_first_of("\r\n"));
  const bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                        HasSurroundingQuotes(value));
  if (!quote) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  out.append(value);
  out.push_back('"');
  return out;
}

std::optional<int> ParseIniInteger(std::string_view value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
    negative = value[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < value.size() && value[i] == '$') {
    base = 16;
    i += 1;
  } else if (i + 1 < value.size() && value[i] == '0' &&
             (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == value.size()) return std::nullopt;
  // The magnitude of INT_MIN; anything larger cannot be an int with either sign.
  constexpr std::int64_t kLimit = std::int64_t{INT_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > kLimit) return std::nullopt;
  }
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number > INT_MAX) return std::nullopt;
  return static_cast<int>(number);
}

}  // namespace quillpress
