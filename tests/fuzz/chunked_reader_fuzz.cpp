// The line reader against a byte-by-byte split of the whole text: the same bytes read through
// buffers of every size, from a source that hands them over in chunks of every size, give the
// same lines through each of the reader's ways (lines, runs of empty lines skipped, lines taken
// whole in runs, lines copied as their ends are found, the lengths and last bytes that the
// counting pass takes, short lines perhaps counted in runs).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/input_file.h"
#include "base/line_reader.h"
#include "fuzz_input.h"
#include "reference_split.h"

namespace {

using Lines = std::vector<std::string>;

// Bytes in memory that are read at most `chunk` at a time, as a pipe or a network file may give
// them.
class ChunkedSource : public quillpress::MemorySource {
 public:
  ChunkedSource(std::string_view bytes, std::size_t chunk) : MemorySource(bytes), chunk_(chunk) {}
  std::size_t read(char* to, std::size_t n) override {
    return MemorySource::read(to, std::min(n, chunk_));
  }

 private:
  std::size_t chunk_;
};

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  const std::uint64_t skipAtMost = 1 + input.byte() % 70;
  const std::size_t refuseAbove = input.byte() % 20;
  const std::uint64_t shortBelow = input.byte() % 70;
  const std::size_t copyRoom = input.byte() % 100;
  const std::size_t goOnMask = input.byte() % 8;
  const std::size_t plainBelow = input.byte() % 20;
  // The byte that lines taken whole mark; 0xFF marks every byte.
  const auto marked = static_cast<unsigned char>(input.byte());
  const std::string_view text = input.rest();
  const Lines expected = testing::SplitByteByByte(text);
  std::vector<std::string> shapes;
  for (const std::string& line : expected) {
    shapes.push_back(std::to_string(line.size()) + ":" +
                     std::to_string(line.empty() ? -1 : static_cast<unsigned char>(line.back())));
  }

  std::string copy(copyRoom + LineReader::kCopyOverrun, '\0');
  // Every small capacity, and a few that hold several windows of 64 bytes (the counting pass
  // takes those whole).
  std::vector<std::size_t> capacities;
  for (std::size_t capacity = 1; capacity <= std::min<std::size_t>(text.size() + 2, 80); ++capacity)
    capacities.push_back(capacity);
  for (const std::size_t capacity : {std::size_t{129}, std::size_t{200}, std::size_t{4096}}) {
    if (capacity < text.size() + 64) capacities.push_back(capacity);
  }
  for (const std::size_t capacity : capacities) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, capacity, text.size() + 1}) {
      // Lines from their pieces, runs of empty lines skipped at most `skipAtMost` at a time.
      ChunkedSource source(text, chunk);
      LineReader reader(source, capacity);
      Lines lines;
      std::string line;
      LinePiece piece;
      for (;;) {
        if (line.empty()) {
          lines.insert(lines.end(), reader.skipEmptyLines(skipAtMost), "");
          // Lines taken whole, those longer than `refuseAbove` refused and left for next(); a
          // plain one is short, not empty, and holds no marked byte.
          const auto take = [&](std::string_view whole) {
            if (whole.size() > refuseAbove) return false;
            lines.emplace_back(whole);
            return true;
          };
          const std::uint64_t taken = reader.takeLines(
              skipAtMost, plainBelow,
              LineTaker{[&](const unsigned char* bytes, std::size_t n) {
                          std::uint64_t marks = marked == 0xFF ? ~std::uint64_t{0} : 0;
                          for (std::size_t k = 0; k < n; ++k)
                            marks |= std::uint64_t{bytes[k] == marked} << k;
                          return marks;
                        },
                        [&](std::string_view whole) {
                          Check(!whole.empty() && whole.size() < plainBelow &&
                                whole.find(static_cast<char>(marked)) == std::string_view::npos);
                          return take(whole);
                        },
                        take});
          Check(taken <= skipAtMost);
        }
        // Lines gathered as their ends are found, when they fit in `copyRoom`, for as long as
        // each one's length says it goes on (one that shares a bit with `goOnMask`); on every
        // other turn. What is gathered is split back by the lengths told.
        if (line.empty() && lines.size() % 2 == 0) {
          LineReader::Gathering gathering;
          std::vector<std::pair<std::size_t, int>> told;
          bool goesOn = false;
          const bool ended = reader.gatherLines(copy.data(), copyRoom, ' ', gathering,
                                                [&](std::size_t length, int lastByte) {
                                                  told.emplace_back(length, lastByte);
                                                  goesOn = (length & goOnMask) != 0;
                                                  return goesOn;
                                                });
          Check(ended == (!told.empty() && !goesOn) && gathering.first == told.empty());
          std::size_t at = 0;
          for (std::size_t k = 0; k < told.size(); ++k) {
            const auto [length, lastByte] = told[k];
            if (k > 0) Check(copy[at++] == ' ');
            const std::string gathered = copy.substr(at, length);
            if (k == 0) Check(text.substr(gathering.start, length) == gathered);
            Check(lastByte ==
                  (gathered.empty() ? -1 : static_cast<unsigned char>(gathered.back())));
            lines.push_back(gathered);
            at += length;
          }
          Check(told.empty() || gathering.size == at);
        }
        if (!reader.next(piece)) break;
        Check(text.substr(piece.offset, piece.bytes.size()) == piece.bytes);
        line.append(piece.bytes);
        if (piece.lineEnds) {
          lines.push_back(line);
          line.clear();
        }
      }
      Check(line.empty() && lines == expected);

      // The counting pass's way, after starting over.
      reader.restart(0);
      std::size_t seen = 0;
      reader.forEachLine(
          shortBelow,
          [&](std::uint64_t length, int lastByte) {
            Check(seen < shapes.size() && length >= shortBelow &&
                  shapes[seen] == std::to_string(length) + ":" + std::to_string(lastByte));
            ++seen;
          },
          [&](std::uint64_t count) {
            Check(count > 0 && count <= shapes.size() - seen);
            for (; count > 0; --count, ++seen)
              Check(expected[seen].size() < shortBelow);
          });
      Check(seen == shapes.size());
    }
  }
  return 0;
}
