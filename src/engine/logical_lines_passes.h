#pragma once

// The two passes of LogicalLines over the source lines, written once for every kind of block
// (breaks::Blocks): logical_lines.cpp compiles them for the blocks of the build,
// logical_lines_avx2.cpp for blocks of 32 bytes where the processor has AVX2.

#include <cstdint>
#include <string_view>

#include "base/line_breaks.h"
#include "base/line_reader.h"
#include "engine/logical_lines.h"
#include "engine/stages.h"

namespace quillpress {

template <class Blocks>
std::uint64_t LogicalLines::countWith() {
  std::uint64_t lines = 0;
  bool open = false;  // the last source line goes on into the next
  // Without joining every line is short, and a line of its own; with it, so is every short one.
  // Only the others may continue their paragraph. (Held here, where the loop keeps them at hand.)
  const std::size_t shortest = shortest_;
  reader_.forEachLine<Blocks>(
      shortest,
      [&](std::uint64_t length, int lastByte) {
        open = ContinuesParagraphFrom(length, lastByte, shortest);
        lines += open ? 0 : 1;
      },
      [&](std::uint64_t shortLines) {
        open = false;
        lines += shortLines;
      });
  return lines + (open ? 1 : 0);
}

template <class Blocks>
LogicalLines::Kind LogicalLines::walkWith(std::string_view& line) {
  // Most joined lines are gathered whole by the reader in one call, each source line copied as
  // its end is found. (What it gathers is kept in a local, which may stay in registers: only the
  // lines read on in walkOn need gathering_, and only a long one its start.)
  LineReader::Gathering gathering;
  if (reader_.gatherLines<Blocks>(joined_.get(), gatherRoom_, ' ', gathering, goesOn())) {
    line = std::string_view(joined_.get(), gathering.size);
  } else {
    gathering_ = gathering;
    const Kind kind = walkOn<Blocks>();
    if (kind != Kind::kWhole) return kind;
    line = std::string_view(joined_.get(), gathering_.size);
  }
  // The joined line is followed by its slack.
  readAhead_ = true;
  return Kind::kWhole;
}

template <class Blocks>
LogicalLines::Kind LogicalLines::walkOn() {
  do {
    const Step step = joinPiece();
    if (step == Step::kEnd) return Kind::kEnd;
    if (step == Step::kLong) return Kind::kLong;
    if (step == Step::kEnded) break;
  } while (!reader_.gatherLines<Blocks>(joined_.get(), gatherRoom_, ' ', gathering_, goesOn()));
  return Kind::kWhole;
}

}  // namespace quillpress
