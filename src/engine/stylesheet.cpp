#include "engine/stylesheet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "base/byte_blocks.h"
#include "base/line_reader.h"
#include "base/utf8.h"
#include "engine/line_rules.h"

namespace quillpress {

namespace {

constexpr std::string_view kCommentOpening = "<!--";
constexpr std::string_view kCommentClosing = "-->";

// Which of the two comment markers the pieces of one line hold, markers across two pieces
// included.
class MarkerSearch {
 public:
  void look(std::string_view piece) {
    // The last bytes of the pieces before and the first of this one: where a marker may cross.
    std::string across = seam_;
    across.append(piece.substr(0, std::min<std::size_t>(piece.size(), kCommentOpening.size() - 1)));
    note(across);
    note(piece);
    seam_.append(piece.substr(piece.size() - std::min<std::size_t>(piece.size(), kKept)));
    if (seam_.size() > kKept) seam_.erase(0, seam_.size() - kKept);
  }
  bool wholeComment() const { return opening_ && closing_; }

 private:
  static constexpr std::size_t kKept = kCommentOpening.size() - 1;
  void note(std::string_view bytes) {
    opening_ = opening_ || bytes.find(kCommentOpening) != std::string_view::npos;
    closing_ = closing_ || bytes.find(kCommentClosing) != std::string_view::npos;
  }
  std::string seam_;
  bool opening_ = false;
  bool closing_ = false;
};

// Which bytes of a stylesheet the document holds as themselves: printable ASCII and TAB, and in
// 8-bit text the bytes that stand for themselves (0xA0 to 0xFF). Any other byte is a character,
// or starts one, that is written as a CSS escape.
constexpr std::array<bool, 256> KeptBytes(bool utf8) {
  std::array<bool, 256> kept{};
  for (char32_t b = 0; b < 256; ++b)
    kept[b] = (b < 0x80 || !utf8) && rules::StandsFor(b) == b && !rules::CannotHold(b);
  return kept;
}
constexpr std::array<bool, 256> kKeptIn8Bit = KeptBytes(false);
constexpr std::array<bool, 256> kKeptInUtf8 = KeptBytes(true);
// WrittenLine passes over printable ASCII and TAB a block at a time: the bytes kept in UTF-8 text.
static_assert([] {
  for (int b = 0; b < 256; ++b) {
    if (kKeptInUtf8[b] != (b == '\t' || (b >= ' ' && b < 0x7F))) return false;
  }
  return true;
}());

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes the pieces of one line as the document holds them: the bytes it holds as themselves as
// they are, with every "</" as "<\/" (also where a piece ends in its "<"); every other character
// as the CSS escape of the character it stands for (rules::StandsFor), a backslash, its code point
// in hexadecimal and one space, which is the same CSS; and a character that no document can hold
// (rules::CannotHold), or a byte of malformed UTF-8, as the escape of U+FFFD.
class WrittenLine {
 public:
  WrittenLine(const std::function<void(std::string_view)>& write, bool utf8)
      : write_(write), utf8_(utf8), kept_(utf8 ? kKeptInUtf8 : kKeptIn8Bit) {}

  void piece(std::string_view bytes) {
    const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t at = 0; at < n;) {
      if (sequenceSize_ == 0) {
        const std::size_t run = keptRunEnd(p, at, n);
        keep(bytes.substr(at, run - at));
        at = run;
        if (at == n) break;
      }
      if (!utf8_ || (sequenceSize_ == 0 && p[at] < 0x80)) {
        escape(rules::StandsFor(p[at]));
        ++at;
      } else if (continues(p[at])) {
        ++at;
      }
    }
  }

  // The line ends: a UTF-8 character that it cuts short is malformed.
  void end() { replaceSequence(); }

 private:
  // Where the bytes from `at` on that the document holds as themselves end. Most are printable
  // ASCII, passed over a block at a time.
  std::size_t keptRunEnd(const unsigned char* p, std::size_t at, std::size_t n) const {
    const blocks::Block space = blocks::Fill(' ');
    while (at < n) {
      if (n - at >= blocks::kBlock) {
        // Below a space or above 0x7E (taken as signed, the bytes above 0x7F are below a space),
        // TAB aside.
        const blocks::Block v = blocks::Load(p + at);
        const std::uint32_t other = blocks::Bits(blocks::AndNot(
            blocks::Or(blocks::Greater(space, v), blocks::Equal(v, 0x7F)), blocks::Equal(v, '\t')));
        if (other == 0) {
          at += blocks::kBlock;
          continue;
        }
        at += static_cast<std::size_t>(std::countr_zero(other));
      }
      if (!kept_[p[at]]) break;
      ++at;
    }
    return at;
  }

  // Bytes the document holds as themselves.
  void keep(std::string_view bytes) {
    if (bytes.empty()) return;
    if (lessThanBefore_ && bytes.front() == '/') write_("\\");
    std::size_t from = 0;
    for (std::size_t at = bytes.find("</"); at != std::string_view::npos;
         at = bytes.find("</", at + 2)) {
      write_(bytes.substr(from, at + 1 - from));
      write_("\\");
      from = at + 1;
    }
    write_(bytes.substr(from));
    lessThanBefore_ = bytes.back() == '<';
    // The backslashes the bytes end with: an odd number leaves the last one starting an escape.
    const std::size_t last = bytes.find_last_not_of('\\');
    const std::size_t backslashes =
        last == std::string_view::npos ? bytes.size() : bytes.size() - 1 - last;
    escapeOpen_ = (last == std::string_view::npos && escapeOpen_) != (backslashes % 2 == 1);
  }

  // A character (after rules::StandsFor) that is written as its CSS escape. After a backslash
  // that starts an escape (a backslash and the character is the character) the escape takes that
  // backslash as its own.
  void escape(char32_t c) {
    if (rules::CannotHold(c)) c = kReplacementCharacter;
    char escaped[10];  // "\10FFFF "
    char* at = escaped + sizeof escaped;
    *--at = ' ';
    do {
      *--at = "0123456789ABCDEF"[c % 16];
      c /= 16;
    } while (c != 0);
    if (!escapeOpen_) *--at = '\\';
    write_(std::string_view(at, static_cast<std::size_t>(escaped + sizeof escaped - at)));
    lessThanBefore_ = false;
    escapeOpen_ = false;
  }

  // A byte of UTF-8 text that is no ASCII, or follows the first byte of a character: taken into
  // the character it starts or continues, which is written once it is whole. False when it
  // continues none (the bytes before it are malformed), so that it is looked at again on its own.
  bool continues(unsigned char b) {
    check_.feed(std::string_view(reinterpret_cast<const char*>(&b), 1), false);
    if (check_.broken()) {
      if (sequenceSize_ == 0) {
        escape(kReplacementCharacter);
        check_ = Utf8Check();
        return true;
      }
      replaceSequence();
      return false;
    }
    sequence_[sequenceSize_++] = b;
    if (check_.wellFormed()) {
      escape(rules::StandsFor(Utf8Decode(sequence_.data(), sequenceSize_)));
      sequenceSize_ = 0;
    }
    return true;
  }

  // The bytes of a character begun that is cut short or malformed, each replaced.
  void replaceSequence() {
    for (std::size_t k = 0; k < sequenceSize_; ++k)
      escape(kReplacementCharacter);
    sequenceSize_ = 0;
    check_ = Utf8Check();
  }

  const std::function<void(std::string_view)>& write_;
  bool utf8_;
  const std::array<bool, 256>& kept_;
  bool lessThanBefore_ = false;
  bool escapeOpen_ = false;  // the bytes written end in a backslash that starts an escape
  // The bytes of the UTF-8 character begun and not yet whole, and their check.
  std::array<unsigned char, 4> sequence_{};
  std::size_t sequenceSize_ = 0;
  Utf8Check check_;
};

// Whether the stylesheet begins with the UTF-8 byte order mark.
bool BeginsWithByteOrderMark(ByteSource& stylesheet) {
  char head[kUtf8Bom.size()];
  std::size_t n = 0;
  stylesheet.seek(0);
  while (n < sizeof head) {
    const std::size_t got = stylesheet.read(head + n, sizeof head - n);
    if (got == 0) break;
    n += got;
  }
  return std::string_view(head, n) == kUtf8Bom;
}

// Whether the stylesheet, read from `start` (after any byte order mark) to its end, is read as
// UTF-8 (ReadsAsUtf8). Its first fault ends the reading.
bool IsUtf8Stylesheet(LineReader& reader, std::uint64_t start) {
  reader.restart(start);
  Utf8Check check;
  LinePiece piece;
  while (!check.broken() && reader.next(piece))
    check.feed(piece.bytes, piece.lineEnds);
  return ReadsAsUtf8(start > 0, check);
}

}  // namespace

void WriteStyleElement(ByteSource& stylesheet, std::size_t bufferSize,
                       const std::function<void(std::string_view)>& write) {
  write("<style type=\"text/css\">\r\n<!--\r\n");
  // Read twice: once to tell UTF-8 from 8-bit text, which only every byte tells, once to write.
  const std::uint64_t start = BeginsWithByteOrderMark(stylesheet) ? kUtf8Bom.size() : 0;
  LineReader reader(stylesheet, bufferSize);
  const bool utf8 = IsUtf8Stylesheet(reader, start);
  reader.restart(start);
  LinePiece piece;
  while (reader.next(piece)) {
    if (piece.lineEnds) {
      // A whole line in one piece: most lines.
      MarkerSearch markers;
      markers.look(piece.bytes);
      if (markers.wholeComment()) continue;
      WrittenLine line(write, utf8);
      line.piece(piece.bytes);
      line.end();
      write("\r\n");
      continue;
    }
    // A line longer than the buffer: its markers first, then (unless it is left out) its bytes.
    const std::uint64_t lineStart = piece.offset;
    MarkerSearch markers;
    markers.look(piece.bytes);
    while (!piece.lineEnds && reader.next(piece))
      markers.look(piece.bytes);
    if (markers.wholeComment()) continue;
    reader.restart(lineStart);
    WrittenLine line(write, utf8);
    do {
      if (!reader.next(piece)) break;
      line.piece(piece.bytes);
    } while (!piece.lineEnds);
    line.end();
    write("\r\n");
  }
  write("-->\r\n</style>\r\n");
}

}  // namespace quillpress
