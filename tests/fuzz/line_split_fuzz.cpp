// The line list and the streaming line reader against the byte-by-byte split.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/input_file.h"
#include "base/line_list.h"
#include "base/line_reader.h"
#include "fuzz_input.h"
#include "reference_split.h"

// Both splitters must agree with the reference on the same text; any difference aborts, which the
// fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  // 1 to 17 bytes, so lines and CR LF pairs often straddle two fills.
  const std::size_t capacity = 1 + input.byte() % 17;
  const std::string_view text = input.rest();
  const std::vector<std::string> expected = testing::SplitByteByByte(text);
  if (LineList::FromText(text).ToStrings() != expected) std::abort();

  MemorySource source(text);
  LineReader reader(source, capacity);
  std::vector<std::string> lines;
  std::string line;
  LinePiece piece;
  // A line may arrive in several pieces, so they are joined until lineEnds. A last line without a
  // break must be ended too, or line stays non-empty and the final check aborts.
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
