/*
 * Turns text from memory or a file into lines that view one owned buffer, and writes them back
 * out. Both constructors and the other two loaders only prepare the bytes; FromBytes takes them
 * over and splits them through LineReader. Output copies the lines, so it does not depend on that
 * buffer.
 */
#include "base/line_list.h"

#include <cstring>

#include "base/line_reader.h"

namespace quillpress {

namespace {

// Copies `lines` into one buffer, one LF after each, so the usual layout holds.
FileBytes JoinWithBreaks(const std::string_view* first, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i)
    total += first[i].size() + 1;
  FileBytes bytes = FileBytes::Allocate(total);
  char* out = bytes.data.get();
  for (std::size_t i = 0; i < count; ++i) {
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!first[i].empty()) std::memcpy(out, first[i].data(), first[i].size());
    out += first[i].size();
    *out++ = '\n';
  }
  bytes.size = total;
  return bytes;
}

}  // namespace

// An element that itself holds a break is split again: {"a\nb", ""} becomes a, b and an empty
// line.
LineList::LineList(std::initializer_list<std::string_view> lines)
    : LineList(FromBytes(JoinWithBreaks(lines.begin(), lines.size()))) {}

LineList::LineList(const std::vector<std::string>& lines) {
  std::vector<std::string_view> views(lines.begin(), lines.end());
  *this = FromBytes(JoinWithBreaks(views.data(), views.size()));
}

LineList LineList::FromBytes(FileBytes bytes) {
  LineList list;
  list.bytes_ = std::move(bytes);
  const char* data = list.bytes_.data.get();
  const std::size_t size = list.bytes_.size;
  // A rough guess at the line count saves most of the vector's regrowth on large files.
  list.lines_.reserve(size / 48 + 1);
  LineReader reader(std::string_view(data, size));
  LinePiece piece;
  // From bytes in memory each piece is a whole line, so lineEnds needs no test.
  while (reader.next(piece))
    list.lines_.push_back(piece.bytes);
  return list;
}

LineList LineList::FromText(std::string_view text) {
  FileBytes bytes = FileBytes::Allocate(text.size());
  if (!text.empty()) std::memcpy(bytes.data.get(), text.data(), text.size());
  bytes.size = text.size();
  return FromBytes(std::move(bytes));
}

LineList LineList::LoadFromFile(const std::string& path) {
  return FromBytes(ReadWholeFile(path));
}

std::string LineList::ToText() const {
  std::size_t total = 0;
  // Two more bytes for CR LF: "ab" and "" take 4 + 2 = 6.
  for (std::string_view line : lines_)
    total += line.size() + 2;
  std::string text;
  text.reserve(total);
  for (std::string_view line : lines_) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

std::vector<std::string> LineList::ToStrings() const {
  return std::vector<std::string>(lines_.begin(), lines_.end());
}

}  // namespace quillpress
