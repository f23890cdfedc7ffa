#pragma once

#include <cstdint>
#include <string_view>

#include "base/input_file.h"
#include "engine/logical_lines.h"
#include "engine/long_line.h"
#include "engine/paragraph.h"

namespace quillpress {

// Lines shorter than this come in runs worth taking together (LogicalLines::takeWholeLines).
constexpr std::size_t kShortLine = 64;

// Writes the paragraph of a line among the short ones that is not plain, after progress.goOn();
// false when that asks to stop. (Out of line: it keeps their loop small.)
template <typename Progress>
[[gnu::noinline]] bool WriteOtherParagraph(std::string_view line, const LineStages& stages,
                                           ParagraphSink& sink, Progress& progress,
                                           bool readAhead) {
  if (!progress.goOn()) return false;
  if (!line.empty()) AppendParagraph(line, stages, sink, readAhead);
  return true;
}

// Writes the paragraphs of the lines of their own that come next in the bytes read, up to `most`
// of them, and returns how many lines it took; `stopped` when progress.goOn() asked it to stop
// before one. The paragraph of a plain line (one that no stage changes, told by the rewrite
// table's block test of its busy bytes) is written straight into room made once per 64 bytes of
// text; any other line takes the usual way. (A function of its own: its loop keeps what it needs
// in registers.)
template <typename Progress>
std::uint64_t WriteShortParagraphs(LogicalLines& lines, const LineStages& stages,
                                   ParagraphSink& sink, Progress& progress, std::uint64_t most,
                                   bool& stopped) {
  OutputBuffer& out = sink.buffer();
  // Room for the plain paragraphs of 64 bytes of text: at most one per line that ends there.
  constexpr std::size_t kRoom = 64 * kPlainParagraphRoom;
  char* from = nullptr;  // the start of the room, where the buffer ends
  char* to = nullptr;    // where the next plain paragraph goes
  // Takes the paragraphs written into the room into the buffer.
  const auto take = [&] {
    out.advance(static_cast<std::size_t>(to - from));
    from = to;
  };
  const auto stop = [&] {
    stopped = true;
    return false;
  };
  // Whether an element is open: then every paragraph opens it again, and none is plain. Only
  // another paragraph changes it.
  bool open = stages.elementsOpen();
  // (Out of line, so that the plain line's path stays small enough to be inlined.)
  // A plain line while elements are open: its paragraph opens them again and closes them.
  const auto openPlain = [&](std::string_view line) __attribute__((noinline)) {
    if (!progress.goOn()) return stop();
    take();
    char* const at = out.room(kOpenPlainParagraphRoom);
    out.advance(static_cast<std::size_t>(WriteOpenPlainParagraph(at, line, stages.state()) - at));
    from = to = out.room(kRoom);
    return true;
  };
  const auto other = [&](std::string_view line) __attribute__((noinline)) {
    take();
    if (!WriteOtherParagraph(line, stages, sink, progress, lines.readAhead())) return stop();
    open = stages.elementsOpen();
    from = to = out.room(kRoom);
    return true;
  };
  const std::uint64_t taken = lines.takeWholeLines(
      most, kPlainLineMost + 1,
      LineTaker{[&](const unsigned char* bytes, std::size_t n) {
                  take();
                  sink.drainIfFull();
                  from = to = out.room(kRoom);
                  return lines.readAhead() && n == 64 ? stages.escapeAndEmphasis().busyBytes(bytes)
                                                      : ~std::uint64_t{0};
                },
                [&](std::string_view line) {
                  if (open) [[unlikely]]
                    return openPlain(line);
                  if (!progress.goOn()) return stop();
                  to = WritePlainParagraph(to, line);
                  return true;
                },
                other});
  take();
  sink.drainIfFull();
  return taken;
}

// Writes the paragraph of every non-empty line of `lines` to `sink`: the document's body.
//
// `progress` is told of the lines as they go: progress.linesBefore(i) says how many lines from
// line i (counting from 0, empty lines included) may pass without a word, and progress.at(i) is
// called before line i when that many have passed, and before every non-empty line but those
// (before which progress.goOn() is); when either answers false the body stops there and
// WriteBody returns false.
template <typename Progress>
bool WriteBody(LogicalLines& lines, const LineStages& stages, ByteSource& source,
               ParagraphSink& sink, Progress& progress) {
  // Whether the lines that come next may be short lines of their own: after two such lines, not
  // after a joined or a longer one, whose neighbours seldom are (nor after the short last line of
  // a paragraph, which a long line follows).
  bool shortLines = true;
  bool lastShort = true;  // the last line was a short line of its own
  for (std::uint64_t i = 0;;) {
    // Runs of empty lines are the one shape of text where the cost per line matters most: they
    // are passed over in blocks, up to the next line that progress wants to hear of.
    if (const std::uint64_t quiet = progress.linesBefore(i); quiet > 0) {
      if (const std::uint64_t empty = lines.skipEmptyLines(quiet); empty > 0) {
        i += empty;
        continue;
      }
      // Then the lines of their own in the bytes read, one after another, without a report
      // between them: the per-line path at its shortest.
      if (shortLines) {
        bool stopped = false;
        const std::uint64_t taken =
            WriteShortParagraphs(lines, stages, sink, progress, quiet, stopped);
        if (stopped) return false;
        i += taken;
        if (taken > 0) {
          lastShort = true;
          continue;
        }
      }
    }
    std::string_view line;
    const LogicalLines::Kind kind = lines.next(line);
    if (kind == LogicalLines::Kind::kEnd) return true;
    if (!progress.at(i)) return false;
    const bool isShort = kind == LogicalLines::Kind::kWhole && line.size() < kShortLine;
    shortLines = isShort && lastShort;
    lastShort = isShort;
    if (kind == LogicalLines::Kind::kLong) {
      AppendLongParagraph(lines, stages, source, sink);
    } else if (!line.empty()) {
      AppendParagraph(line, stages, sink, lines.readAhead());
    }
    ++i;
  }
}

}  // namespace quillpress
