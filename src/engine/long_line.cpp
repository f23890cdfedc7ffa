#include "engine/long_line.h"

#include <algorithm>

#include "base/text.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// The longest trigger word, "strong>", is seven bytes: six of one piece may start it.
constexpr std::size_t kCarried = 6;
// Enough of the address to tell "https://" from the rest.
constexpr std::size_t kHeadSize = 8;
// "http" or "www" may straddle two pieces of escaped text by up to three bytes.
constexpr std::size_t kEscapedCarried = 3;

std::uint64_t OffsetAt(const std::uint64_t* offsets, std::uint64_t sourceOffset, std::size_t i) {
  if (offsets != nullptr) return offsets[i];
  return sourceOffset == LogicalLines::kNoOffset ? sourceOffset : sourceOffset + i;
}

}  // namespace

void LongLineScanner::Stretch::append(std::string_view part, std::uint64_t sourceOffset,
                                      std::size_t partAt) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    offsets[bytes.size() + i] = OffsetAt(nullptr, sourceOffset, partAt + i);
  }
  bytes.append(part);
}

void LongLineScanner::Stretch::keepLast(std::size_t count) {
  const std::size_t drop = bytes.size() - std::min(bytes.size(), count);
  bytes.erase(0, drop);
  std::copy(offsets + drop, offsets + drop + bytes.size(), offsets);
}

LongLineScanner::LongLineScanner(const LineStages& stages) : stages_(stages) {}

void LongLineScanner::look(Candidate& candidate, std::string_view text, std::uint64_t textAt,
                           const std::uint64_t* offsets, std::uint64_t sourceOffset) {
  const std::uint64_t textEnd = textAt + text.size();
  if (candidate.at == LongLineFacts::kNone) {
    const std::size_t found = text.find(candidate.word);
    if (found == std::string_view::npos) return;
    candidate.at = textAt + found;
    candidate.sourceOffset = OffsetAt(offsets, sourceOffset, found);
  }
  // The address's first bytes, then where it stops: the first space or closing bracket after it.
  while (candidate.head.size() < kHeadSize && candidate.at + candidate.head.size() >= textAt &&
         candidate.at + candidate.head.size() < textEnd) {
    candidate.head.push_back(text[candidate.at + candidate.head.size() - textAt]);
  }
  if (candidate.end == LongLineFacts::kNone && candidate.at + 1 < textEnd) {
    const std::size_t from = static_cast<std::size_t>(std::max(candidate.at + 1, textAt) - textAt);
    const std::size_t stop = text.find_first_of(" )]", from);
    if (stop != std::string_view::npos) candidate.end = textAt + stop;
  }
}

void LongLineScanner::feed(std::string_view bytes, std::uint64_t sourceOffset) {
  // Words that straddle the pieces: the last bytes of the line so far with the first of this
  // piece. Then the piece itself.
  static_assert(2 * kCarried <= Stretch::kMost, "a tail and the start of a piece fit");
  Stretch junction = tail_;
  junction.append(bytes.substr(0, kCarried), sourceOffset, 0);
  const std::uint64_t junctionAt = position_ - tail_.bytes.size();

  const auto scan = [&](std::string_view text, std::uint64_t textAt, const std::uint64_t* offsets) {
    if (HoldsEscapeTrigger(text)) {
      facts_.escapeTrigger = true;
      if (HoldsWebWord(text)) {
        facts_.webWord = true;
        for (Candidate* candidate : {&http_, &www_}) {
          if (!candidate->seenAnyCase)
            candidate->seenAnyCase = ContainsNoCase(text, candidate->word);
        }
      }
    }
    // An exact word is only ever found where a word of any case is; the addresses' ends and
    // heads go on past the word.
    for (Candidate* candidate : {&http_, &www_}) {
      if (facts_.webWord) look(*candidate, text, textAt, offsets, sourceOffset);
    }
  };
  scan(junction.bytes, junctionAt, junction.offsets);
  scan(bytes, position_, nullptr);

  const EntityList* entities = stages_.entities();
  if (entities != nullptr && stages_.emphasis() != nullptr && entities->anyMayFormWebWord() &&
      !facts_.escapedWebWord) {
    scratch_ = escapedTail_;
    escaping_.write(bytes, stages_.escapeOnly(), nullptr, scratch_);
    facts_.escapedWebWord = HoldsWebWord(scratch_);
    escapedTail_.assign(scratch_, scratch_.size() - std::min(scratch_.size(), kEscapedCarried));
  }

  // Keep the last bytes of the line for the next piece.
  const std::size_t lastAt = bytes.size() - std::min(bytes.size(), kCarried);
  tail_.append(bytes.substr(lastAt), sourceOffset, lastAt);
  tail_.keepLast(kCarried);
  position_ += bytes.size();
}

LongLineFacts LongLineScanner::finish() const {
  LongLineFacts facts = facts_;
  // As the link detector decides: the first exact "http" when the line holds "http" in any case,
  // else the first exact "www." when it holds "www." in any case.
  const Candidate* chosen = http_.seenAnyCase ? &http_ : www_.seenAnyCase ? &www_ : nullptr;
  if (chosen != nullptr && chosen->at != LongLineFacts::kNone) {
    facts.linkStart = chosen->at;
    facts.linkEnd = chosen->end;
    facts.linkSourceOffset = chosen->sourceOffset;
    const std::string_view head = chosen->head;
    facts.linkHasScheme = head.starts_with("http://") || head.starts_with("https://");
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
    if (facts.webWord) {
      mode_ = stages.links() && facts.linkStart != LongLineFacts::kNone ? Mode::kLink : Mode::kCopy;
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
    sink_.drain();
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
    std::uint64_t at = position_;
    for (;;) {
      if (!linkDone_ && !linkOpen_ && at == facts_.linkStart) {
        sink_.buffer().append("<a href=\"");
        if (!facts_.linkHasScheme) sink_.buffer().append("http://");
        linkOpen_ = true;
      }
      if (linkOpen_ && at == facts_.linkEnd) closeLink(at);
      if (bytes.empty()) return;
      const std::uint64_t limit = linkDone_   ? LongLineFacts::kNone
                                  : linkOpen_ ? facts_.linkEnd
                                              : facts_.linkStart;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limit - at));
      copy(bytes.substr(0, n));
      bytes.remove_prefix(n);
      at += n;
    }
  }

  void closeLink(std::uint64_t end) {
    constexpr std::size_t kChunk = 64 * 1024;
    sink_.buffer().append("\">");
    std::uint64_t offset = facts_.linkSourceOffset;
    std::uint64_t left = end - facts_.linkStart;
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
      address_.resize(n);
      source_.readAt(offset, address_.data(), n);
      copy(address_);
      offset += n;
      left -= n;
      sink_.drain();
    }
    sink_.buffer().append("</a>");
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

  sink.buffer().append("<p>");
  LongLineWriter writer(facts, stages, source, sink);
  lines.beginLong();
  while (lines.nextLongPiece(piece))
    writer.write(piece.bytes);
  writer.finish();
  sink.buffer().append("</p>\r\n");
  sink.drain();
}

}  // namespace quillpress
