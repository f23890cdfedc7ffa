#include "engine/link.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/text.h"
#include "engine/byte_scan.h"
#include "engine/stages.h"

namespace quillpress {

namespace {

// Four bytes as one word, in the machine's order.
std::uint32_t Four(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Whether the four bytes `word` spell `spelled` with the letters in any case: setting 0x20 folds
// an ASCII capital onto its small letter, and no other byte onto a small letter (`letters` has
// 0x20 at the letters of `spelled`, which are small).
bool IsWordAnyCase(std::uint32_t word, const char* spelled, const char* letters) {
  return (word | Four(letters)) == Four(spelled);
}

std::uint64_t OffsetOf(std::uint64_t sourceOffset, std::size_t i) {
  return sourceOffset == LinkFinder::kNoOffset ? sourceOffset : sourceOffset + i;
}

// Where the address that goes on at `from` in `piece` stops: the first space, closing parenthesis
// or closing square bracket, or npos. Sixteen bytes at a time where the piece has them.
std::size_t AddressStop(std::string_view piece, std::size_t from) {
  using namespace blocks;
  const auto* const data = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t k = from;
  for (; k + kBlock <= piece.size(); k += kBlock) {
    const Block v = Load(data + k);
    const std::uint32_t stops = Bits(Or(Or(Equal(v, ' '), Equal(v, ')')), Equal(v, ']')));
    if (stops != 0) return k + static_cast<std::size_t>(std::countr_zero(stops));
  }
  for (; k < piece.size(); ++k) {
    const char c = piece[k];
    if (c == ' ' || c == ')' || c == ']') return k;
  }
  return std::string_view::npos;
}

}  // namespace

void LinkFinder::note(std::string_view word, std::uint64_t at, std::uint64_t sourceOffset) {
  const std::uint32_t four = Four(word.data());
  if (IsWordAnyCase(four, "http", "\x20\x20\x20\x20")) {
    http_.anyCase = true;
    if (http_.link.start == kNone && four == Four("http")) {
      http_.link.start = at;
      http_.link.sourceOffset = sourceOffset;
    }
  } else if (IsWordAnyCase(four, "www.", "\x20\x20\x20\0")) {
    www_.anyCase = true;
    if (www_.link.start == kNone && four == Four("www.")) {
      www_.link.start = at;
      www_.link.sourceOffset = sourceOffset;
    }
  }
}

void LinkFinder::follow(Candidate& candidate, std::string_view piece, std::uint64_t pieceAt) {
  const std::uint64_t start = candidate.link.start;
  const std::uint64_t pieceEnd = pieceAt + piece.size();
  if (start == kNone || start >= pieceEnd) return;
  const std::uint64_t headAt = start + candidate.headSize;
  if (candidate.headSize < sizeof candidate.head && headAt >= pieceAt && headAt < pieceEnd) {
    const auto take = static_cast<std::size_t>(
        std::min<std::uint64_t>(sizeof candidate.head - candidate.headSize, pieceEnd - headAt));
    std::memcpy(candidate.head + candidate.headSize, piece.data() + (headAt - pieceAt), take);
    candidate.headSize += take;
  }
  if (candidate.link.end != kNone) return;
  const std::uint64_t from = std::max(start + 1, pieceAt);
  if (from >= pieceEnd) return;
  const std::size_t stop = AddressStop(piece, static_cast<std::size_t>(from - pieceAt));
  if (stop != std::string_view::npos) candidate.link.end = pieceAt + stop;
}

void LinkFinder::feed(std::string_view piece, std::uint64_t sourceOffset) {
  const std::uint64_t pieceAt = position_;
  // Words that start in the last bytes before the piece and end in it.
  if (tailSize_ > 0 && !piece.empty()) {
    char joint[kTail + 3];
    std::memcpy(joint, tail_, tailSize_);
    const std::size_t take = std::min<std::size_t>(3, piece.size());
    std::memcpy(joint + tailSize_, piece.data(), take);
    for (std::size_t s = 0; s < tailSize_ && s + 4 <= tailSize_ + take; ++s) {
      note(std::string_view(joint + s, 4), pieceAt - tailSize_ + s, tailOffsets_[s]);
    }
    const std::string_view tail(tail_, tailSize_);
    follow(http_, tail, pieceAt - tailSize_);
    follow(www_, tail, pieceAt - tailSize_);
  }

  // Words within the piece: where the block test shows "tp" or "ww" (any case), "http" may start
  // two bytes before and "www." there.
  const auto* const data = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t size = piece.size();
  const auto lookAt = [&](std::size_t k) {
    const std::size_t at = FoldAscii(piece[k]) == 't' && k >= 2 ? k - 2 : k;
    if (at + 4 <= size) note(piece.substr(at, 4), pieceAt + at, OffsetOf(sourceOffset, at));
  };
  const auto scanBlock = [&](const unsigned char* block, std::size_t blockAt) {
    for (std::uint32_t mask = blocks::Bits(scan::WebPairBlock(block)); mask != 0;
         mask &= mask - 1) {
      const std::size_t k = blockAt + static_cast<std::size_t>(std::countr_zero(mask));
      if (k >= size) break;
      lookAt(k);
    }
  };
  constexpr std::size_t kSpan = scan::kBlock + scan::kPairAhead;
  std::size_t i = 0;
  for (; i + kSpan <= size; i += scan::kBlock)
    scanBlock(data + i, i);
  // The rest, padded with NULs, which match nothing.
  unsigned char padded[2 * scan::kBlock] = {};
  if (size > i) std::memcpy(padded, data + i, size - i);
  for (std::size_t b = 0; i + b < size; b += scan::kBlock)
    scanBlock(padded + b, i + b);
  follow(http_, piece, pieceAt);
  follow(www_, piece, pieceAt);

  // Keep the last bytes of the line for the next piece.
  const std::size_t fromPiece = std::min(size, kTail);
  const std::size_t keep = std::min(kTail, tailSize_ + fromPiece);
  char bytes[2 * kTail];
  std::uint64_t offsets[2 * kTail];
  std::memcpy(bytes, tail_, tailSize_);
  std::copy(tailOffsets_, tailOffsets_ + tailSize_, offsets);
  for (std::size_t k = 0; k < fromPiece; ++k) {
    bytes[tailSize_ + k] = piece[size - fromPiece + k];
    offsets[tailSize_ + k] = OffsetOf(sourceOffset, size - fromPiece + k);
  }
  const std::size_t drop = tailSize_ + fromPiece - keep;
  std::memcpy(tail_, bytes + drop, keep);
  std::copy(offsets + drop, offsets + drop + keep, tailOffsets_);
  tailSize_ = keep;
  position_ += size;
}

LinkFinder::Link LinkFinder::finish() const {
  const Candidate* chosen = http_.anyCase ? &http_ : www_.anyCase ? &www_ : nullptr;
  if (chosen == nullptr || chosen->link.start == kNone) return {};
  Link link = chosen->link;
  const std::string_view head(chosen->head, chosen->headSize);
  link.hasScheme = head.starts_with("http://") || head.starts_with("https://");
  return link;
}

void LinkFinder::skip(std::size_t n) {
  position_ += n;
}

void AppendLink(std::string_view line, OutputBuffer& out, std::size_t wordsFrom) {
  LinkFinder finder;
  finder.skip(wordsFrom);
  finder.feed(line.substr(wordsFrom));
  const LinkFinder::Link link = finder.finish();
  if (link.start == LinkFinder::kNone) {
    out.append(line);
    return;
  }
  const auto start = static_cast<std::size_t>(link.start);
  const std::size_t end = link.end == LinkFinder::kNone ? line.size() : link.end;
  const std::string_view address = line.substr(start, end - start);
  out.append(line.substr(0, start));
  out.appendLiteral("<a href=\"");
  if (!link.hasScheme) out.appendLiteral("http://");
  out.append(address);
  out.appendLiteral("\">");
  out.append(address);
  out.appendLiteral("</a>");
  out.append(line.substr(end));
}

void MakeLink(std::string_view line, std::string& out) {
  OutputBuffer buffer;
  AppendLink(line, buffer);
  out.append(buffer.view());
}

std::string MakeLink(std::string_view line) {
  std::string out;
  MakeLink(line, out);
  return out;
}

}  // namespace quillpress
