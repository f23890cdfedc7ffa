#include "engine/stylesheet.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/line_reader.h"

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

// Writes the pieces of one line with every "</" as "<\/", also where a piece ends in its "<".
class EscapedLine {
 public:
  explicit EscapedLine(const std::function<void(std::string_view)>& write) : write_(write) {}
  void piece(std::string_view bytes) {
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
  }

 private:
  const std::function<void(std::string_view)>& write_;
  bool lessThanBefore_ = false;
};

}  // namespace

void WriteStyleElement(ByteSource& stylesheet, std::size_t bufferSize,
                       const std::function<void(std::string_view)>& write) {
  write("<style type=\"text/css\">\r\n<!--\r\n");
  LineReader reader(stylesheet, bufferSize);
  LinePiece piece;
  while (reader.next(piece)) {
    if (piece.lineEnds) {
      // A whole line in one piece: most lines.
      MarkerSearch markers;
      markers.look(piece.bytes);
      if (markers.wholeComment()) continue;
      EscapedLine(write).piece(piece.bytes);
      write("\r\n");
      continue;
    }
    // A line longer than the buffer: its markers first, then (unless it is left out) its bytes.
    const std::uint64_t start = piece.offset;
    MarkerSearch markers;
    markers.look(piece.bytes);
    while (!piece.lineEnds && reader.next(piece))
      markers.look(piece.bytes);
    if (markers.wholeComment()) continue;
    reader.restart(start);
    EscapedLine line(write);
    do {
      if (!reader.next(piece)) break;
      line.piece(piece.bytes);
    } while (!piece.lineEnds);
    write("\r\n");
  }
  write("-->\r\n</style>\r\n");
}

}  // namespace quillpress
