#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "base/input_file.h"
#include "base/line_breaks.h"

namespace quillpress {

// A piece of a line: the whole line, or one segment of a line longer than the reader's buffer.
struct LinePiece {
  std::string_view bytes;    // valid until the reader's next call
  std::uint64_t offset = 0;  // where the bytes start in the source
  bool lineEnds = false;     // the last piece of its line
};

// Splits bytes into lines by the rule of line breaks: a break is CR LF, a lone CR or a lone LF
// (LF followed by CR is two breaks); a line ends where its break starts, and the break is not part
// of it; a break at the very end adds no empty line. A CR that ends the bytes read while more may
// follow leaves its break unsettled until the next byte is read. This is the one place that reads
// line breaks: the line list, the counting pass and the converting pass all take their lines from
// it, and each of its loops takes the end of a break from the one step that states the rule in
// code, breaks::Length (base/line_breaks.h).
//
// It reads a source through one buffer of fixed capacity that it reuses, or splits bytes already
// in memory where they are. A line that fits in the buffer comes as one piece. A longer one comes
// as several: each but the last fills the buffer, and the last holds the rest (perhaps nothing).
// Memory never grows with the source or with its lines.
class LineReader {
 public:
  // The buffer is followed by this many bytes that may be read (never used): a scan of sixteen
  // bytes at a time may load past the end of a piece and mask off what it does not want.
  static constexpr std::size_t kReadAhead = 32;

  LineReader(ByteSource& source, std::size_t capacity);
  // Splits `bytes` where they are: the pieces are views into them, one per line, and nothing may
  // be read past a piece's end.
  explicit LineReader(std::string_view bytes);

  // The next piece; false after the last line. Throws what the source throws.
  bool next(LinePiece& piece) {
    // Most lines end in the bytes already read, and their break is settled there too.
    if (position_ < filled_ && !lfMayFollowCr_) {
      const char* const data = data_;
      const std::size_t end = breaks_.find(position_);
      const std::size_t length =
          end < filled_ ? breaks::Length(data, end, filled_, !sourceEnded_) : breaks::kUnsettled;
      if (length != breaks::kUnsettled) {
        piece.bytes = std::string_view(data + position_, end - position_);
        piece.offset = bufferAt_ + position_;
        piece.lineEnds = true;
        position_ = end + length;
        insideLine_ = false;
        return true;
      }
    }
    return nextSlowly(piece);
  }

  // What gatherLines() has gathered into a line so far.
  struct Gathering {
    std::size_t size = 0;     // the bytes gathered
    bool first = true;        // none yet: the next line goes first, with no byte before it
    std::uint64_t start = 0;  // where the first line starts in the source, once there is one
  };

  // Gathers the lines that come next into `to`, after the `size` bytes already there (gathered
  // before, or added by the caller), each after one byte `between` unless it goes first, for as
  // long as goesOn(length, lastByte) says that the line just gathered (of that length, with that
  // last byte, -1 when empty) goes on into the next. True when it stops after a line that does not
  // go on; false when it stops before a line it cannot copy, which stays unread: one that does not
  // end in the bytes read within `room` bytes of `to` (counted as if each line before it in this
  // call were copied with its whole break, so a line may stop short of the room by a byte per
  // CR LF), whose break a CR at the end of the bytes read leaves unsettled, or any line of bytes
  // in memory. Each line is copied while its end is searched, so the search and the copy are one
  // pass over its bytes; `to` must take `room` + kCopyOverrun bytes, and what the copy leaves past
  // the gathered bytes is undefined. The loop keeps what it needs in registers: a joined paragraph
  // costs a few instructions per line beyond the bytes.
  //
  // `Blocks` are the tests of line breaks (breaks::Blocks) of the file that calls it: a file
  // compiled for AVX2 gathers with blocks of 32 bytes.
  static constexpr std::size_t kCopyOverrun = 32;
  static_assert(kCopyOverrun <= kReadAhead);
  template <class Blocks = breaks::Blocks, typename GoesOn>
  [[gnu::always_inline]] inline bool gatherLines(char* to, std::size_t room, char between,
                                                 Gathering& gathering, GoesOn goesOn);

  // Reads past the empty lines that follow in the bytes already read, up to `most` of them, and
  // returns how many there were (perhaps none, also when more follow beyond them): a file of many
  // empty lines costs a few instructions per block of 64.
  std::uint64_t skipEmptyLines(std::uint64_t most) {
    if (insideLine_ || lfMayFollowCr_ || position_ == filled_ || most == 0) return 0;
    // Most lines are not empty: one byte test tells. Most empty lines come one or two at a time:
    // the first is read here, without a call.
    if (!isBreak(position_)) return 0;
    const std::size_t length = breaks::Length(data_, position_, filled_, !sourceEnded_);
    if (length == breaks::kUnsettled) return 0;
    const std::size_t past = position_ + length;
    position_ = past;
    if (past == filled_ || !isBreak(past)) return 1;
    return 1 + skipBreaks(most - 1);
  }

  // Hands the lines that end in the bytes already read to `taker`, each whole and in order, up to
  // `most` of them, for as long as it takes them; a line it refuses stays unread. Returns how many
  // it took. The converting pass's short lines take this path: a few instructions a line beyond
  // what the taker does.
  //
  // The taker finds the busy bytes, those it must look at, 64 at a time, so that a short line can
  // be known to hold none of them without a look at its bytes:
  //   taker.busy(bytes, n): the busy bytes among the (up to) 64 at `bytes`, of which `n` are
  //     there, one bit each (a set bit more than needed costs speed only: its line goes to line());
  //   taker.plain(line): a line shorter than `plainBelow` bytes, not empty, with no busy byte;
  //   taker.line(line): any other line.
  // Both return false to refuse the line.
  template <typename Taker>
  std::uint64_t takeLines(std::uint64_t most, std::size_t plainBelow, Taker&& taker);

  // Reads every line from here to the end, in order, and tells of each line shorter than
  // `shortBelow` bytes only that it is there, onShortLines(count), several in one call where they
  // come in a run; of every other line only its length and its last byte (-1 for an empty line),
  // onLine(length, lastByte). All a count of lines needs, with or without joining: the breaks of
  // 64 bytes are found at a time, each line costs a few instructions, and where every line of
  // those bytes is short, their lines are counted at once. `Blocks` as for gatherLines().
  template <class Blocks = breaks::Blocks, typename OnLine, typename OnShortLines>
  void forEachLine(std::uint64_t shortBelow, OnLine&& onLine, OnShortLines&& onShortLines);

  // Starts over at `offset`, which must be the start of a line.
  void restart(std::uint64_t offset);

  std::size_t capacity() const { return capacity_; }
  // Whether kReadAhead bytes may be read past each piece.
  bool readAhead() const { return buffer_ != nullptr; }

 private:
  bool isBreak(std::size_t at) const { return data_[at] == '\n' || data_[at] == '\r'; }
  // skipEmptyLines() from a break, after the first empty line.
  std::uint64_t skipBreaks(std::uint64_t most);
  // next() for everything but a line that ends well inside the bytes read.
  bool nextSlowly(LinePiece& piece);
  // Moves the unread bytes to the front and reads more behind them. False at the source's end.
  bool refill();

  ByteSource* source_ = nullptr;    // null when splitting bytes in memory
  std::size_t capacity_;            // of the buffer
  std::unique_ptr<char[]> buffer_;  // only when reading a source
  const char* data_ = nullptr;      // the bytes read: buffer_, or the bytes in memory
  std::size_t position_ = 0;        // the first unread byte
  std::size_t filled_ = 0;          // the end of the bytes read
  std::uint64_t bufferAt_ = 0;      // the source offset of data_[0]
  bool sourceEnded_ = false;
  bool lfMayFollowCr_ = false;  // the last break is unsettled (a CR that ends the bytes read)
  bool insideLine_ = false;     // pieces of an unfinished line were given out
  BreakFinder breaks_;
};

// A taker for LineReader::takeLines made of three callables.
template <typename Busy, typename Plain, typename Line>
struct LineTaker {
  Busy busy;
  Plain plain;
  Line line;
};
template <typename Busy, typename Plain, typename Line>
LineTaker(Busy, Plain, Line) -> LineTaker<Busy, Plain, Line>;

// The lowest `count` set bits of `bits`.
inline std::uint64_t LowestBits(std::uint64_t bits, std::uint64_t count) {
  std::uint64_t kept = 0;
  for (; count > 0 && bits != 0; --count) {
    kept |= bits & (~bits + 1);
    bits &= bits - 1;
  }
  return kept;
}

template <typename Taker>
std::uint64_t LineReader::takeLines(std::uint64_t most, std::size_t plainBelow, Taker&& taker) {
  if (insideLine_ || lfMayFollowCr_ || most == 0) return 0;
  const auto* const p = reinterpret_cast<const unsigned char*>(data_);
  const std::size_t filled = filled_;
  // A plain line's length less one is below this: an empty line's wraps around above it.
  const std::size_t plainSpan = plainBelow > 0 ? plainBelow - 1 : 0;
  // The first line is found as next() finds it: often it is the only one (the taker refuses the
  // next, or wants no more), and then no other bytes are looked at.
  const bool more = !sourceEnded_;
  const std::size_t first = position_;
  const std::size_t firstEnd = breaks_.find(first);
  if (firstEnd >= filled) return 0;
  const std::size_t firstBreak = breaks::Length(p, firstEnd, filled, more);
  if (firstBreak == breaks::kUnsettled) return 0;
  if (!taker.line(std::string_view(data_ + first, firstEnd - first))) return 0;
  position_ = firstEnd + firstBreak;
  std::uint64_t taken = 1;
  if (most == 1) return taken;
  std::uint64_t crBefore = 0;    // the byte before the 64 at hand is a CR
  std::uint64_t busyBefore = 0;  // the line that goes on into them holds a busy byte
  // The breaks of 64 bytes at a time, from where the lines start, with the start of the line at
  // hand counted from theirs (below zero when it began before them).
  std::size_t base = position_;
  std::ptrdiff_t start = 0;
  for (; base < filled; base += 64, start -= 64) {
    const std::size_t m = filled - base < 64 ? filled - base : 64;
    const unsigned char* const bytes = p + base;
    const BreakBits bits = BreakBitsOf(bytes, m);
    // A line ends at the first byte of its break: an LF that completes a CR LF ends none. A
    // break that the last byte read leaves unsettled ends no line yet: the lines stop before it.
    const std::uint64_t lfOfCrLf = breaks::LfsOfCrLfs(bits.cr, bits.lf, crBefore);
    std::uint64_t ends = bits.cr | (bits.lf & ~lfOfCrLf);
    crBefore = bits.cr >> 63;
    if (base + m == filled && breaks::Length(p, filled - 1, filled, more) == breaks::kUnsettled) {
      ends &= ~(std::uint64_t{1} << (m - 1));
    }
    // The LF of a CR LF split by the edge: the CR's line was taken, so the next starts past it.
    start += static_cast<std::ptrdiff_t>(lfOfCrLf & 1);
    if (ends == 0) {
      // The line goes on past these bytes: it is no plain line.
      busyBefore = 1;
      continue;
    }
    if (most - taken < 64) ends = LowestBits(ends, most - taken);
    const std::uint64_t lines = ends;
    // Busy bytes of the lines taken are dropped as they go, so those left lie in the line at
    // hand (bit 0 stands for those before these bytes). A line or two alone in 64 bytes is not
    // worth the marking: they are taken as lines that are not plain.
    const std::uint64_t third = ends & (ends - 1) & ((ends & (ends - 1)) - 1);
    std::uint64_t busy = third != 0 ? taker.busy(bytes, m) | busyBefore : ~std::uint64_t{0};
    // The lines in turn; where no CR LF ends one, the next starts right after the break.
    const auto takeEach = [&](auto crLfs) {
      const std::uint64_t crLfAt = lfOfCrLf >> 1;  // the CRs whose LF follows in these bytes
      for (; ends != 0; ends &= ends - 1) {
        // The bytes up to and including the line's break.
        const std::uint64_t through = ends ^ (ends - 1);
        const auto at = static_cast<unsigned>(std::countr_zero(ends));
        const std::string_view line(
            reinterpret_cast<const char*>(bytes + start),
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - start));
        if ((busy & through) == 0 && line.size() - 1 < plainSpan) {
          if (!taker.plain(line)) return false;
        } else {
          if (!taker.line(line)) return false;
          busy &= ~through;
        }
        start = static_cast<std::ptrdiff_t>(at) + 1;
        if constexpr (decltype(crLfs)::value) {
          start += static_cast<std::ptrdiff_t>((crLfAt >> at) & 1);
        }
      }
      return true;
    };
    const bool all =
        (lfOfCrLf >> 1) == 0 ? takeEach(std::false_type{}) : takeEach(std::true_type{});
    // A line refused stays, and so do those after it.
    taken += CountBits(lines & ~ends);
    if (!all || taken == most) {
      // The last line taken may end in a CR that ends these bytes: an LF after them is its
      // break's, not a line.
      if (start == 64 && crBefore != 0 && base + 64 < filled) {
        start = static_cast<std::ptrdiff_t>(63 + breaks::Length(p, base + 63));
      }
      break;
    }
    busyBefore = busy != 0 ? 1 : 0;
  }
  position_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(base) + start);
  return taken;
}

template <class Blocks, typename GoesOn>
bool LineReader::gatherLines(char* to, std::size_t room, char between, Gathering& gathering,
                             GoesOn goesOn) {
  // (Bytes past the bytes read may be read only in the buffer.)
  if (buffer_ == nullptr || lfMayFollowCr_ || position_ == filled_) return false;
  // (Kept in locals: the bytes written through `char*` might be any member, as far as the
  // compiler knows.)
  const auto* const data = reinterpret_cast<const unsigned char*>(data_);
  // A line is taken when its break comes before the last byte read, so that the byte after it
  // (the LF of a CR LF) is there to look at; a break in the last byte, which may be a CR whose LF
  // is still to come, is left to the caller, as is a line past the room.
  const unsigned char* const last = data + filled_ - 1;
  const unsigned char* p = data + position_;
  char* const roomEnd = to + room;
  char* line = to;
  if (gathering.first) {
    gathering.start = bufferAt_ + position_;
  } else {
    // After the bytes gathered before, which the caller may have added.
    to[gathering.size] = between;
    line += gathering.size + 1;
  }
  bool ended = false;
  // The search stops here: before the last byte read, and where the room would end if every
  // source byte were copied (a break of two bytes is copied as one, so the copy never runs
  // ahead of the source, and one bound serves both).
  const unsigned char* const stop = p + std::min<std::ptrdiff_t>(last - p, roomEnd - line);
  for (;;) {
    // The line's end, its first CR or LF: past n when it is not within n bytes.
    const std::ptrdiff_t n = stop - p;
    std::ptrdiff_t end = 0;
    std::uint32_t breaks = 0;
    while (end < n && (breaks = Blocks::CopyBreaks32(p + end, line + end)) == 0)
      end += kCopyOverrun;
    end += std::countr_zero(breaks);
    if (end >= n) break;
    // The byte between this line and the next (past the gathered bytes, if none follows).
    line[end] = between;
    const int lastByte = end > 0 ? int{p[end - 1]} : -1;
    p += end + breaks::Length(p, static_cast<std::size_t>(end));
    line += end + 1;
    if (!goesOn(static_cast<std::size_t>(end), lastByte)) {
      ended = true;
      break;
    }
  }
  if (p != data + position_) {
    position_ = static_cast<std::size_t>(p - data);
    gathering.size = static_cast<std::size_t>(line - to) - 1;
    gathering.first = false;
  }
  return ended;
}

// Where a run of at least `length` set bits of `bits` starts (length 1 to 64).
inline std::uint64_t RunsOf(std::uint64_t bits, std::uint64_t length) {
  for (std::uint64_t have = 1; have < length && bits != 0;) {
    const std::uint64_t step = have < length - have ? have : length - have;
    bits &= bits >> step;
    have += step;
  }
  return bits;
}

// Whether `bits` hold a run of at least `length` set bits (length 1 to 64). A run of 33 or more
// fills one of the four quarters of 16 bits, which one test rules out for the bits of many short
// lines, and holds bits 31 and 32: its length is the set bits counted from them both ways.
inline bool HoldsRun(std::uint64_t bits, std::uint64_t length) {
  if (length >= 33) {
    // (A quarter of `bits` is full where that of ~bits is zero.)
    const std::uint64_t clear = ~bits;
    if (((clear - 0x0001000100010001u) & ~clear & 0x8000800080008000u) == 0) return false;
    const auto around = std::countl_one(bits << 32) + std::countr_one(bits >> 32);
    return static_cast<std::uint64_t>(around) >= length;
  }
  return RunsOf(bits, length) != 0;
}

template <class Blocks, typename OnLine, typename OnShortLines>
[[gnu::always_inline]] inline void LineReader::forEachLine(std::uint64_t shortBelow,
                                                           OnLine&& onLine,
                                                           OnShortLines&& onShortLines) {
  std::uint64_t carried = 0;  // the length of the line going on, in the bytes read before
  int lastByte = -1;          // its last byte
  // The bytes before those at hand end in a CR: an LF at their start completes its break.
  bool crBefore = lfMayFollowCr_;
  // Whether lines may be counted in runs (no line is short below zero).
  const bool countShort = shortBelow > 0;
  while (position_ < filled_ || refill()) {
    const bool more = !sourceEnded_;
    const auto* const p = reinterpret_cast<const unsigned char*>(data_ + position_);
    const std::size_t n = filled_ - position_;
    // Where the line being read starts in these bytes. One that began before them starts
    // `carried` bytes ahead of them: the sum wraps, and q - start is still its length.
    std::size_t start = 0 - carried;
    // The LF of a CR LF that the previous window's last byte began (a bit to drop).
    std::uint64_t lfDue = 0;
    if (crBefore && breaks::LengthAfterCr(p) != 0) {
      start = 1;
      lfDue = 1;
    }
    crBefore = false;
    // Ends the line whose break is the lowest bit of `breaks`, in the window at `i`, and drops
    // the bits of its break; sets where the next line starts. `inner`: the window is not the
    // last, so a byte follows every break in it.
    // (The bits go in and out by value, so that they stay in a register.)
    const auto endLine = [&](std::size_t i, std::uint64_t breaks, auto inner) {
      const std::size_t q = i + static_cast<std::size_t>(std::countr_zero(breaks));
      breaks &= breaks - 1;
      const std::size_t length = q - start;
      std::size_t breakLength;
      if constexpr (decltype(inner)::value) {
        breakLength = breaks::Length(p, q);
      } else {
        breakLength = breaks::Length(p, q, n, more);
      }
      if (!inner && breakLength == breaks::kUnsettled) {
        start = n;
        crBefore = true;
      } else {
        start = q + breakLength;
        if (breakLength > 1) {
          // The LF of a CR LF is the next break: in this window, or (when none is left) the
          // first of the next.
          lfDue = breaks == 0 ? 1 : 0;
          breaks &= breaks - 1;
        }
      }
      if (length < shortBelow) {
        onShortLines(std::uint64_t{1});
      } else {
        onLine(std::uint64_t{length}, length == 0 ? -1 : q > 0 ? int{p[q - 1]} : lastByte);
      }
      return breaks;
    };
    // The lines whose breaks are in the window of `m` bytes at `i`.
    const auto window = [&](std::size_t i, std::size_t m, auto inner) {
      std::uint64_t breaks = Blocks::Mask(p + i, inner ? 64 : m, '\r', '\n') & ~lfDue;
      lfDue = 0;
      if (breaks == 0) return;
      if (inner && breaks == ~std::uint64_t{0} && start == i && countShort) {
        // Nothing but breaks after a finished line: empty lines only, which are short. An LF
        // after a CR ends none.
        const std::uint64_t cr = Blocks::Mask(p + i, 64, '\r', '\r');
        onShortLines(LinesOfBreaks(cr));
        start = i + 64;
        if ((cr >> 63) != 0) {
          lfDue = breaks::Length(p, i + 63) - 1;
          start += lfDue;
        }
        return;
      }
      // The line that was going on ends first; it may be of any length.
      breaks = endLine(i, breaks, inner);
      // The lines that lie wholly in this window are all short when no run of text between
      // their breaks is long: then they are counted at once. (Worth the test for three breaks
      // or more.)
      const std::uint64_t second = breaks & (breaks - 1);
      if (countShort && (second & (second - 1)) != 0) {
        const std::size_t from = start - i;
        const std::size_t last = static_cast<std::size_t>(63 - std::countl_zero(breaks));
        if (shortBelow > last - from ||
            !HoldsRun(~breaks & (~std::uint64_t{0} << from) & ((std::uint64_t{1} << last) - 1),
                      shortBelow)) {
          // Breaks side by side may be a CR LF, which ends one line.
          std::uint64_t ends = breaks;
          if ((breaks & (breaks >> 1)) != 0) {
            const std::uint64_t cr = Blocks::Mask(p + i, inner ? 64 : m, '\r', '\r');
            ends &= ~breaks::LfsOfCrLfs(cr, breaks & ~cr, 0);
          }
          const std::uint64_t lines = CountBits(ends);
          // The last break is left to end its line as any other, which settles a CR LF.
          if (lines > 1) {
            onShortLines(lines - 1);
            const std::uint64_t lastEnd = std::uint64_t{1} << (63 - std::countl_zero(ends));
            // It starts past the break before it.
            start = i + 64 - static_cast<std::size_t>(std::countl_zero(breaks & (lastEnd - 1)));
            breaks &= ~(lastEnd - 1);
          }
        }
      }
      while (breaks != 0)
        breaks = endLine(i, breaks, inner);
    };
    std::size_t i = 0;
    for (; n - i > 64; i += 64)
      window(i, 64, std::true_type());
    window(i, n - i, std::false_type());
    if (start != n) {
      carried = n - start;
      lastByte = p[n - 1];
    } else {
      carried = 0;
    }
    position_ = filled_;
  }
  if (carried >= shortBelow && carried > 0) {
    onLine(carried, lastByte);
  } else if (carried > 0) {
    onShortLines(std::uint64_t{1});
  }
  lfMayFollowCr_ = false;
  insideLine_ = false;
}

}  // namespace quillpress
