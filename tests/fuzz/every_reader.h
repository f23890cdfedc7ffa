#pragma once

// The line reader against a byte-by-byte split of the whole text: the same bytes read through
// buffers of every size, from a source that hands them over in chunks of every size, and where
// they are in memory, give the same lines through each of the reader's ways (lines, runs of empty
// lines skipped, lines taken whole in runs, lines copied as their ends are found, the lengths and
// last bytes that the counting pass takes, short lines perhaps counted in runs). The fuzz target
// chunked_reader searches it; the unit tests run it over the cases of the line-end step.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/input_file.h"
#include "base/line_reader.h"
#include "reference_split.h"

namespace quillpress::testing {

// How the ways of reading are mixed.
struct ReaderChoices {
  std::uint64_t skipAtMost = 2;  // empty lines skipped at most at a time (1 or more)
  std::size_t refuseAbove = 8;   // lines taken whole longer than this are refused
  std::uint64_t shortBelow = 3;  // the counting pass's short lines
  std::size_t copyRoom = 40;     // the room lines are gathered in
  std::size_t goOnMask = 1;      // a gathered line goes on when its length shares a bit with it
  std::size_t plainBelow = 4;    // lines taken whole shorter than this may be plain
  unsigned char busy = '.';      // the byte that lines taken whole mark; 0xFF busy every byte
};

// Bytes in memory that are read at most `chunk` at a time, as a pipe or a network file may give
// them.
class ChunkedSource : public MemorySource {
 public:
  ChunkedSource(std::string_view bytes, std::size_t chunk) : MemorySource(bytes), chunk_(chunk) {}
  std::size_t read(char* to, std::size_t n) override {
    return MemorySource::read(to, std::min(n, chunk_));
  }

 private:
  std::size_t chunk_;
};

// The first way of reading `text` whose lines differ from the byte-by-byte split, named with its
// buffer's capacity (0: the bytes where they are) and the source's chunk; empty when none does.
inline std::string DisagreeingReader(std::string_view text, const ReaderChoices& c) {
  using Lines = std::vector<std::string>;
  const Lines expected = SplitByteByByte(text);
  std::vector<std::string> shapes;
  for (const std::string& line : expected) {
    shapes.push_back(std::to_string(line.size()) + ":" +
                     std::to_string(line.empty() ? -1 : static_cast<unsigned char>(line.back())));
  }
  std::string copy(c.copyRoom + LineReader::kCopyOverrun, '\0');
  // Every small capacity, and a few that hold several windows of 64 bytes (the counting pass
  // takes those whole); 0 reads the bytes where they are.
  std::vector<std::size_t> capacities{0};
  for (std::size_t capacity = 1; capacity <= std::min<std::size_t>(text.size() + 2, 80); ++capacity)
    capacities.push_back(capacity);
  for (const std::size_t capacity : {std::size_t{129}, std::size_t{200}, std::size_t{4096}}) {
    if (capacity < text.size() + 64) capacities.push_back(capacity);
  }
  for (const std::size_t capacity : capacities) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, capacity, text.size() + 1}) {
      if (capacity == 0 && chunk != 1) continue;
      const std::string how = capacity == 0 ? std::string("bytes where they are")
                                            : "capacity " + std::to_string(capacity) + ", chunk " +
                                                  std::to_string(chunk);
      bool holds = true;
      const auto check = [&](bool b) { holds = holds && b; };
      ChunkedSource source(text, chunk);
      LineReader reader = capacity == 0 ? LineReader(text) : LineReader(source, capacity);
      // Lines from their pieces, runs of empty lines skipped at most `skipAtMost` at a time.
      Lines lines;
      std::string line;
      LinePiece piece;
      while (holds) {
        if (line.empty()) {
          lines.insert(lines.end(), reader.skipEmptyLines(c.skipAtMost), "");
          // Lines taken whole, those longer than `refuseAbove` refused and left for next(); a
          // plain one is short, not empty, and holds no busy byte.
          const auto take = [&](std::string_view whole) {
            if (whole.size() > c.refuseAbove) return false;
            lines.emplace_back(whole);
            return true;
          };
          const std::uint64_t taken = reader.takeLines(
              c.skipAtMost, c.plainBelow,
              LineTaker{[&](const unsigned char* bytes, std::size_t n) {
                          std::uint64_t busy = c.busy == 0xFF ? ~std::uint64_t{0} : 0;
                          for (std::size_t k = 0; k < n; ++k)
                            busy |= std::uint64_t{bytes[k] == c.busy} << k;
                          return busy;
                        },
                        [&](std::string_view whole) {
                          check(!whole.empty() && whole.size() < c.plainBelow &&
                                whole.find(static_cast<char>(c.busy)) == std::string_view::npos);
                          return take(whole);
                        },
                        take});
          check(taken <= c.skipAtMost);
        }
        // Lines gathered as their ends are found, when they fit in `copyRoom`, for as long as
        // each one's length says it goes on; on every other turn. What is gathered is split back
        // by the lengths told.
        if (line.empty() && lines.size() % 2 == 0) {
          LineReader::Gathering gathering;
          std::vector<std::pair<std::size_t, int>> told;
          bool goesOn = false;
          const bool ended = reader.gatherLines(copy.data(), c.copyRoom, ' ', gathering,
                                                [&](std::size_t length, int lastByte) {
                                                  told.emplace_back(length, lastByte);
                                                  goesOn = (length & c.goOnMask) != 0;
                                                  return goesOn;
                                                });
          check(ended == (!told.empty() && !goesOn) && gathering.first == told.empty());
          std::size_t at = 0;
          for (std::size_t k = 0; k < told.size(); ++k) {
            const auto [length, lastByte] = told[k];
            if (k > 0) check(copy[at++] == ' ');
            const std::string gathered = copy.substr(at, length);
            if (k == 0) check(text.substr(gathering.start, length) == gathered);
            check(lastByte ==
                  (gathered.empty() ? -1 : static_cast<unsigned char>(gathered.back())));
            lines.push_back(gathered);
            at += length;
          }
          check(told.empty() || gathering.size == at);
        }
        if (!reader.next(piece)) break;
        check(text.substr(piece.offset, piece.bytes.size()) == piece.bytes);
        line.append(piece.bytes);
        if (piece.lineEnds) {
          lines.push_back(line);
          line.clear();
        }
      }
      if (!holds || !line.empty() || lines != expected) return how + ": lines";

      // The counting pass's way, after starting over.
      reader.restart(0);
      std::size_t seen = 0;
      reader.forEachLine(
          c.shortBelow,
          [&](std::uint64_t length, int lastByte) {
            check(seen < shapes.size() && length >= c.shortBelow &&
                  shapes[seen] == std::to_string(length) + ":" + std::to_string(lastByte));
            ++seen;
          },
          [&](std::uint64_t count) {
            check(count > 0 && count <= shapes.size() - seen);
            for (; count > 0 && seen < shapes.size(); --count, ++seen)
              check(expected[seen].size() < c.shortBelow);
          });
      if (!holds || seen != shapes.size()) return how + ": counting pass";
    }
  }
  return "";
}

}  // namespace quillpress::testing
