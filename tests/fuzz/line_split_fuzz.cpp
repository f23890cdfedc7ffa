// The line list and the streaming line reader against a naive splitter.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/input_file.h"
#include "base/line_list.h"
#include "base/line_reader.h"
#include "fuzz_input.h"

namespace {

// CR LF, a lone CR and a lone LF each end a line; a break at the very end adds no empty line.
std::vector<std::string> NaiveSplit(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  const std::size_t capacity = 1 + input.byte() % 17;
  const std::string_view text = input.rest();
  const std::vector<std::string> expected = NaiveSplit(text);
  if (LineList::FromText(text).ToStrings() != expected) std::abort();

  MemorySource source(text);
  LineReader reader(source, capacity);
  std::vector<std::string> lines;
  std::string line;
  LinePiece piece;
  while (reader.next(piece)) {
    if (text.substr(piece.offset, piece.bytes.size()) != piece.bytes) std::abort();
    line.append(piece.bytes);
    if (piece.lineEnds) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (lines != expected || !line.empty()) std::abort();
  return 0;
}
