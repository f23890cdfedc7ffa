#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"

namespace quillpress {

// An ordered list of lines of bytes.
//
// Loading splits the bytes into lines by the rule of line breaks (LineReader, base/line_reader.h);
// every byte but the breaks, NUL included, is kept. Saving writes every line followed by CR LF.
//
// The lines are views into one buffer that the list owns, laid out in order with at least one
// byte between neighbours. That layout lets a stage that never lengthens the text (the paragraph
// joiner) rewrite the list in place. The list is move-only: moving never moves the bytes.
class LineList {
 public:
  LineList() = default;
  LineList(std::initializer_list<std::string_view> lines);
  explicit LineList(const std::vector<std::string>& lines);
  LineList(LineList&&) noexcept = default;
  LineList& operator=(LineList&&) noexcept = default;
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  // Splits `bytes` into lines, keeping the bytes as the list's buffer.
  static LineList FromBytes(FileBytes bytes);
  // Splits a copy of `text` into lines.
  static LineList FromText(std::string_view text);
  // Reads and splits a whole file; throws std::system_error when it cannot be read.
  static LineList LoadFromFile(const std::string& path);

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](std::size_t i) const { return lines_[i]; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

  // Every line followed by CR LF.
  std::string ToText() const;
  std::vector<std::string> ToStrings() const;

  // In-place rewriting for stages that never lengthen the text: the buffer the lines live in,
  // and the line views themselves. Keep the layout described above.
  char* buffer() { return bytes_.data.get(); }
  std::vector<std::string_view>& mutableLines() { return lines_; }

 private:
  FileBytes bytes_;
  std::vector<std::string_view> lines_;
};

}  // namespace quillpress
