#include "engine/long_line.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "engine/line_rules.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// The longest trigger word, "</strong>", is nine bytes: eight of one piece may start it.
constexpr std::size_t kCarried = rules::kLongestTag - 1;

// "http" or "www" may straddle two pieces of escaped text by up to three bytes.
constexpr std::size_t kEscapedCarried = 3;

}  // namespace

LongLineScanner::LongLineScanner(const LineStages& stages) : stages_(stages) {}

void LongLineScanner::feed(std::string_view bytes, std::uint64_t sourceOffset) {
  // Words that straddle the pieces: the last bytes of the line so far with the first of this
  // piece. Then the piece itself.
  const std::string junction = tail_ + std::string(bytes.substr(0, kCarried));
  // Each searched while its word is not found.
  for (std::string_view text : {std::string_view(junction), bytes}) {
    if (!facts_.webWord) facts_.webWord = HoldsWebWord(text);
    if (!facts_.tag) facts_.tag = HoldsTag(text);
  }
  if (stages_.links()) links_.feed(bytes, sourceOffset);
  size_ += bytes.size();

  const EntityList* entities = stages_.entities();
  facts_.escapedLooked = entities != nullptr && stages_.markers() &&
                         (entities->anyMayFormWebWord() || entities->replacesWebLetters());
  if (facts_.escapedLooked && !facts_.escapedWebWord) {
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
  if (stages_.links()) {
    facts.link = links_.finish();
    // An address longer than the longest makes no link.
    const std::uint64_t end = facts.link.end == LinkFinder::kNone ? size_ : facts.link.end;
    if (facts.link.start != LinkFinder::kNone && end - facts.link.start > rules::kLongestAddress)
      facts.link = {};
  }
  return facts;
}

namespace {

// Writes a long line's paragraph body piece by piece, as the stages would write the whole line.
class LongLineWriter {
 public:
  LongLineWriter(const LongLineFacts& facts, const LineStages& stages, ByteSource& source,
                 ParagraphSink& sink)
      : facts_(facts), stages_(stages), source_(source), sink_(sink) {
    linking_ = facts.link.start != LinkFinder::kNone;
    // The markers are left alone in a line whose escaped text holds a web word.
    const bool webLine = linking_ || (facts.escapedLooked ? facts.escapedWebWord : facts.webWord);
    const bool markers = stages.markers() && !webLine;
    table_ = markers ? &stages.escapeAndEmphasis() : &stages.escapeOnly();
  }

  void write(std::string_view bytes) {
    if (linking_) {
      writeAroundLink(bytes);
    } else {
      emit(bytes);
    }
    position_ += bytes.size();
    sink_.drainIfFull();
  }

  void finish() {
    // An address that runs to the end of the line closes with it.
    if (linking_ && linkOpen_) closeLink(position_);
    flushHeld();
  }

 private:
  // Text of the line (not of the address), escaped; its hand-written tags, which may straddle
  // pieces, applied.
  void emit(std::string_view bytes) {
    if (!facts_.tag) {
      rewrite(bytes);
      return;
    }
    joined_.assign(held_);
    joined_.append(bytes);
    held_.clear();
    const std::string_view text = joined_;
    std::size_t from = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
      const std::optional<rules::Tag> tag = rules::TagAt(text, at);
      if (!tag && rules::MayBeginTag(text.data() + at, text.size() - at)) {
        // A tag the next piece may finish.
        rewrite(text.substr(from, at - from));
        held_.assign(text.substr(at));
        return;
      }
      if (!tag) continue;
      rewrite(text.substr(from, at - from));
      applyTag(*tag, text.substr(at, tag->size));
      from = at + tag->size;
      at = from - 1;
    }
    rewrite(text.substr(from));
  }

  void flushHeld() {
    if (held_.empty()) return;
    const std::string held = std::move(held_);
    held_.clear();
    rewrite(held);
  }

  void rewrite(std::string_view bytes) {
    if (!bytes.empty()) pieces_.write(bytes, *table_, &stages_.state(), sink_.buffer());
  }

  void applyTag(const rules::Tag& tag, std::string_view written) {
    std::string out;
    rules::ApplyTag(stages_.state(), tag, written, out);
    sink_.buffer().append(out);
  }

  // The link's opening goes before its address and its closing, with the address a second time,
  // after it.
  void writeAroundLink(std::string_view bytes) {
    const LinkFinder::Link& link = facts_.link;
    std::uint64_t at = position_;
    for (;;) {
      if (!linkDone_ && !linkOpen_ && at == link.start) {
        flushHeld();
        sink_.buffer().appendLiteral("<a href=\"");
        if (!link.hasScheme) sink_.buffer().appendLiteral("http://");
        linkOpen_ = true;
      }
      if (linkOpen_ && at == link.end) closeLink(at);
      if (bytes.empty()) return;
      const std::uint64_t limit = linkDone_ ? LinkFinder::kNone : linkOpen_ ? link.end : link.start;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limit - at));
      if (linkOpen_) {
        address(bytes.substr(0, n));
      } else {
        emit(bytes.substr(0, n));
      }
      bytes.remove_prefix(n);
      at += n;
    }
  }

  void address(std::string_view bytes) {
    pieces_.write(bytes, stages_.address(), nullptr, sink_.buffer());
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
      address(address_);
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
  const RewriteTable* table_ = nullptr;
  bool linking_ = false;
  std::uint64_t position_ = 0;
  bool linkOpen_ = false;
  bool linkDone_ = false;
  PieceRewriter pieces_;
  std::string held_;     // the start of a tag that the next piece may finish
  std::string joined_;   // held_ and the piece after it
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

  AppendParagraphStart(stages.state(), sink.buffer());
  LongLineWriter writer(facts, stages, source, sink);
  lines.beginLong();
  while (lines.nextLongPiece(piece))
    writer.write(piece.bytes);
  writer.finish();
  AppendParagraphEnd(stages.state(), sink.buffer());
  sink.drainIfFull();
}

}  // namespace quillpress
