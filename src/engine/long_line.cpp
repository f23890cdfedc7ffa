#include "engine/long_line.h"

#include <algorithm>

#include "base/text.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// The longest trigger word, "strong>", is seven bytes: six of one piece may start it.
constexpr std::size_t kCarried = 6;
// "http" or "www" may straddle two pieces of escaped text by up to three bytes.
constexpr std::size_t kEscapedCarried = 3;

}  // namespace

LongLineScanner::LongLineScanner(const LineStages& stages) : stages_(stages) {}

void LongLineScanner::feed(std::string_view bytes, std::uint64_t sourceOffset) {
  // Words that straddle the pieces: the last bytes of the line so far with the first of this
  // piece. Then the piece itself.
  const std::string junction = tail_ + std::string(bytes.substr(0, kCarried));
  // Each searched once, for the markup words only while none was found; a line known to hold a
  // web word has all its triggers known.
  for (std::string_view text : {std::string_view(junction), bytes}) {
    if (facts_.webWord) break;
    const TriggerWord word = StrongestTrigger(text, !facts_.escapeTrigger);
    facts_.escapeTrigger = facts_.escapeTrigger || word != TriggerWord::kNone;
    facts_.webWord = word == TriggerWord::kWeb;
  }
  if (stages_.links()) links_.feed(bytes, sourceOffset);

  const EntityList* entities = stages_.entities();
  if (entities != nullptr && stages_.emphasis() != nullptr && entities->anyMayFormWebWord() &&
      !facts_.escapedWebWord) {
    scratch_.clear();
    scratch_.append(escapedTail_);
    escaping_.write(bytes, stages_.escapeOnly(), nullptr, scratch_);
    const std::string_view escaped = scratch_.view();
    facts_.escapedWebWord = HoldsWebWord(escaped);
    escapedTail_.assign(escaped.substr(escaped.size() - std::min(escaped.size(), kEscapedCarried)));
  }

  // Keep the last bytes of the line for the next piece.
  tail_.append(bytes.substr(bytes.size() - std::min(bytes.size(), kCarried)));
  tail_.erase(0, tail_.size() - std::min(tail_.size(), kCarried));
}

LongLineFacts LongLineScanner::finish() const {
  LongLineFacts facts = facts_;
  if (stages_.links()) facts.link = links_.finish();
  return facts;
}

namespace {

// Writes a long line's paragraph body piece by piece, as the stages would write the whole line.
class LongLineWriter {
 public:
  LongLineWriter(const LongLineFacts& facts, const LineStages& stages, ByteSource& source,
                 ParagraphSink& sink)
      : facts_(facts), stages_(stages), source_(source), sink_(sink) {
    if (facts.webWord) {
      mode_ = facts.link.start != LinkFinder::kNone ? Mode::kLink : Mode::kCopy;
    } else if (facts.escapeTrigger) {
      mode_ = stages.emphasis() != nullptr ? Mode::kEmphasis : Mode::kCopy;
    } else {
      mode_ = Mode::kRewrite;
    }
  }

  void write(std::string_view bytes) {
    switch (mode_) {
      case Mode::kCopy:
        copy(bytes);
        break;
      case Mode::kEmphasis:
        pieces_.write(bytes, stages_.emphasisOnly(), stages_.emphasis(), sink_.buffer());
        break;
      case Mode::kRewrite:
        if (facts_.escapedWebWord) {
          pieces_.write(bytes, stages_.escapeOnly(), nullptr, sink_.buffer());
        } else {
          pieces_.write(bytes, stages_.escapeAndEmphasis(), stages_.emphasis(), sink_.buffer());
        }
        break;
      case Mode::kLink:
        writeAroundLink(bytes);
        break;
    }
    position_ += bytes.size();
    sink_.drainIfFull();
  }

  void finish() {
    // An address that runs to the end of the line closes with it.
    if (mode_ == Mode::kLink && linkOpen_) closeLink(position_);
  }

 private:
  enum class Mode { kCopy, kEmphasis, kRewrite, kLink };

  // Bytes that the escaper copies as they are (UTF-8's characters above U+007F aside).
  void copy(std::string_view bytes) {
    if (stages_.utf8()) {
      pieces_.write(bytes, stages_.copyTable(), nullptr, sink_.buffer());
    } else {
      sink_.buffer().append(bytes);
    }
  }

  // The bytes pass through unchanged; the link's opening goes before its address and its closing,
  // with the address a second time, after it.
  void writeAroundLink(std::string_view bytes) {
    const LinkFinder::Link& link = facts_.link;
    std::uint64_t at = position_;
    for (;;) {
      if (!linkDone_ && !linkOpen_ && at == link.start) {
        sink_.buffer().appendLiteral("<a href=\"");
        if (!link.hasScheme) sink_.buffer().appendLiteral("http://");
        linkOpen_ = true;
      }
      if (linkOpen_ && at == link.end) closeLink(at);
      if (bytes.empty()) return;
      const std::uint64_t limit = linkDone_ ? LinkFinder::kNone : linkOpen_ ? link.end : link.start;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limit - at));
      copy(bytes.substr(0, n));
      bytes.remove_prefix(n);
      at += n;
    }
  }

  void closeLink(std::uint64_t end) {
    constexpr std::size_t kChunk = 64 * 1024;
    sink_.buffer().appendLiteral("\">");
    std::uint64_t offset = facts_.link.sourceOffset;
    std::uint64_t left = end - facts_.link.start;
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
      address_.resize(n);
      source_.readAt(offset, address_.data(), n);
      copy(address_);
      offset += n;
      left -= n;
      sink_.drainIfFull();
    }
    sink_.buffer().appendLiteral("</a>");
    linkOpen_ = false;
    linkDone_ = true;
  }

  const LongLineFacts& facts_;
  const LineStages& stages_;
  ByteSource& source_;
  ParagraphSink& sink_;
  Mode mode_;
  std::uint64_t position_ = 0;
  bool linkOpen_ = false;
  bool linkDone_ = false;
  PieceRewriter pieces_;
  std::string address_;  // a piece of the address, read a second time
};

}  // namespace

void AppendLongParagraph(LogicalLines& lines, const LineStages& stages, ByteSource& source,
                         ParagraphSink& sink) {
  LongLineScanner scanner(stages);
  LinePiece piece;
  lines.beginLong();
  while (lines.nextLongPiece(piece))
    scanner.feed(piece.bytes, piece.offset);
  const LongLineFacts facts = scanner.finish();

  sink.buffer().appendLiteral("<p>");
  LongLineWriter writer(facts, stages, source, sink);
  lines.beginLong();
  while (lines.nextLongPiece(piece))
    writer.write(piece.bytes);
  writer.finish();
  sink.buffer().appendLiteral("</p>\r\n");
  sink.drainIfFull();
}

}  // namespace quillpress
