#include "engine/link.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "engine/byte_scan.h"
#include "engine/line_rules.h"
#include "engine/paragraph.h"
#include "engine/stages.h"

namespace quillpress {

namespace {

// Four bytes as one word, in the machine's order.
std::uint32_t Four(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// A word of four bytes as Four reads it, and the same with 0x20 at its ASCII letters (which are
// small), made when compiled.
struct FourBytes {
  std::uint32_t word = 0;
  std::uint32_t letters = 0;
};
constexpr FourBytes FourOf(std::string_view spelled) {
  FourBytes four;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto c = static_cast<unsigned char>(spelled[k]);
    const unsigned shift = std::endian::native == std::endian::little ? 8 * k : 8 * (3 - k);
    four.word |= std::uint32_t{c} << shift;
    if (c >= 'a' && c <= 'z') four.letters |= std::uint32_t{0x20} << shift;
  }
  return four;
}
static_assert(rules::kLinkHttp.size() == 4 && rules::kLinkWww.size() == 4);
constexpr FourBytes kHttpFour = FourOf(rules::kLinkHttp);
constexpr FourBytes kWwwFour = FourOf(rules::kLinkWww);

// Whether the four bytes `word` spell the word with the letters in any case: setting 0x20 folds
// an ASCII capital onto its small letter, and no other byte onto a small letter.
bool IsWordAnyCase(std::uint32_t word, FourBytes spelled) {
  return (word | spelled.letters) == spelled.word;
}

std::uint64_t OffsetOf(std::uint64_t sourceOffset, std::size_t i) {
  return sourceOffset == LinkFinder::kNoOffset ? sourceOffset : sourceOffset + i;
}

// Whether the escaper (without entities) may change the byte of an address: every byte it
// changes is a markup character or outside printable ASCII, and an address holds no "<", ">" or
// '"' (kAddressStops).
constexpr bool MayChangeInAddress(unsigned char c) {
  return c == '&' || c < 0x20 || c > 0x7E;
}
static_assert(rules::EndsAddress('<') && rules::EndsAddress('>') && rules::EndsAddress('"'));

// Where the address that goes on at `from` in `piece` stops: the first of rules::kAddressStops,
// or npos; and whether the bytes from `from` to there may hold one that the escaper changes
// (MayChangeInAddress). Sixteen bytes at a time where the piece has them.
struct AddressEnd {
  std::size_t stop = std::string_view::npos;
  bool mayChange = false;
};
AddressEnd FindAddressEnd(std::string_view piece, std::size_t from) {
  using namespace blocks;
  const auto* const data = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t k = from;
  // One comparison for each stop, unrolled.
  const auto stopsIn = [&]<std::size_t... S>(Block v, std::index_sequence<S...>) {
    Block hits = Equal(v, static_cast<unsigned char>(rules::kAddressStops[0]));
    ((hits = Or(hits, Equal(v, static_cast<unsigned char>(rules::kAddressStops[S + 1])))), ...);
    return Bits(hits);
  };
  constexpr scan::OutsideTest kOutside = scan::OutsideTest::Printable();
  bool mayChange = false;
  for (; k + kBlock <= piece.size(); k += kBlock) {
    const Block v = Load(data + k);
    const std::uint32_t stops =
        stopsIn(v, std::make_index_sequence<rules::kAddressStops.size() - 1>{});
    const std::uint32_t changes =
        Bits(Or(Equal(v, '&'), Greater(Add(v, Fill(kOutside.add)), Fill(kOutside.above))));
    if (stops != 0) {
      const std::uint32_t before = (stops & (0u - stops)) - 1;  // the bits below the first stop
      return {k + static_cast<std::size_t>(std::countr_zero(stops)),
              mayChange || (changes & before) != 0};
    }
    mayChange = mayChange || changes != 0;
  }
  for (; k < piece.size(); ++k) {
    const auto c = static_cast<unsigned char>(piece[k]);
    if (rules::EndsAddress(c)) return {k, mayChange};
    mayChange = mayChange || MayChangeInAddress(c);
  }
  return {std::string_view::npos, mayChange};
}

std::size_t AddressStop(std::string_view piece, std::size_t from) {
  return FindAddressEnd(piece, from).stop;
}

// The markup of a link whose address needs no escaping: "<a href=\"", "http://" unless the
// address has a scheme, the address, "\">", the address again, "</a>", written at `to`, which has
// room for kPlainLinkRoom more bytes than the address's twice. Returns its end.
constexpr std::string_view kLinkOpen = "<a href=\"http://";
constexpr std::size_t kScheme = 7;  // "http://", left out when the address has a scheme
constexpr std::size_t kPlainLinkRoom = kLinkOpen.size() + 2 + 4;
char* WritePlainLink(char* to, std::string_view address, bool hasScheme) {
  std::memcpy(to, kLinkOpen.data(), kLinkOpen.size());
  to += hasScheme ? kLinkOpen.size() - kScheme : kLinkOpen.size();
  OutputBuffer::CopyShort(to, address.data(), address.size());
  to += address.size();
  std::memcpy(to, "\">", 2);
  to += 2;
  OutputBuffer::CopyShort(to, address.data(), address.size());
  to += address.size();
  std::memcpy(to, "</a>", 4);
  return to + 4;
}

// The link of the line, with no "http" or "www" before `wordsFrom`.
LinkFinder::Link FindLink(std::string_view line, std::size_t wordsFrom) {
  if (line.substr(wordsFrom, rules::kLinkHttp.size()) == rules::kLinkHttp) {
    // The first "http" of any case is exact: the link starts there, whatever follows.
    LinkFinder::Link link;
    link.start = wordsFrom;
    const AddressEnd end = FindAddressEnd(line, wordsFrom + 1);
    if (end.stop != std::string_view::npos) link.end = end.stop;
    link.plainAddress = !end.mayChange;
    const std::string_view address = line.substr(wordsFrom);
    link.hasScheme = address.starts_with("http://") || address.starts_with("https://");
    return link;
  }
  LinkFinder finder;
  finder.skip(wordsFrom);
  finder.feed(std::string_view(line.data() + wordsFrom, line.size() - wordsFrom));
  return finder.finish();
}

}  // namespace

void LinkFinder::note(const char* word, std::uint64_t at, std::uint64_t sourceOffset) {
  const std::uint32_t four = Four(word);
  if (IsWordAnyCase(four, kHttpFour)) {
    http_.anyCase = true;
    if (http_.link.start == kNone && four == kHttpFour.word) {
      http_.link.start = at;
      http_.link.sourceOffset = sourceOffset;
    }
  } else if (IsWordAnyCase(four, kWwwFour)) {
    www_.anyCase = true;
    if (www_.link.start == kNone && four == kWwwFour.word) {
      www_.link.start = at;
      www_.link.sourceOffset = sourceOffset;
    }
  }
}

bool LinkFinder::noteWords(std::string_view piece, std::uint64_t pieceAt,
                           std::uint64_t sourceOffset) {
  // Where the block test shows "tp" or "ww" (any case), "http" may start two bytes before and
  // "www." there.
  const auto* const data = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t size = piece.size();
  const auto inBlock = [&](const unsigned char* block, std::size_t blockAt) {
    for (std::uint32_t mask = blocks::Bits(scan::WebPairBlock(block)); mask != 0;
         mask &= mask - 1) {
      const std::size_t k = blockAt + static_cast<std::size_t>(std::countr_zero(mask));
      if (k >= size) return false;
      const std::size_t at = FoldAscii(piece[k]) == rules::kHttpPair[0] && k >= rules::kHttpPairAt
                                 ? k - rules::kHttpPairAt
                                 : k;
      if (at + 4 > size) continue;
      note(piece.data() + at, pieceAt + at, OffsetOf(sourceOffset, at));
      if (settled()) return true;
    }
    return false;
  };
  constexpr std::size_t kSpan = scan::kBlock + scan::kPairAhead;
  std::size_t i = 0;
  for (; i + kSpan <= size; i += scan::kBlock) {
    if (inBlock(data + i, i)) return true;
  }
  if (i == size) return false;
  // The rest, padded with NULs, which match nothing.
  unsigned char padded[2 * scan::kBlock] = {};
  std::memcpy(padded, data + i, size - i);
  for (std::size_t b = 0; i + b < size; b += scan::kBlock) {
    if (inBlock(padded + b, i + b)) return true;
  }
  return false;
}

void LinkFinder::follow(Candidate& candidate, std::string_view piece, std::uint64_t pieceAt) {
  const std::uint64_t start = candidate.link.start;
  const std::uint64_t pieceEnd = pieceAt + piece.size();
  if (start == kNone || start >= pieceEnd) return;
  constexpr std::size_t kHead = sizeof candidate.head;
  if (candidate.headSize < kHead) {
    const std::uint64_t headAt = start + candidate.headSize;
    if (candidate.headSize == 0 && headAt >= pieceAt && pieceEnd - headAt >= kHead) {
      // The usual case: the whole head in the piece that the address starts in.
      std::memcpy(candidate.head, piece.data() + (headAt - pieceAt), kHead);
      candidate.headSize = kHead;
    } else {
      for (std::uint64_t k = std::max(headAt, pieceAt); k < pieceEnd && candidate.headSize < kHead;
           ++k) {
        candidate.head[candidate.headSize++] = piece[static_cast<std::size_t>(k - pieceAt)];
      }
    }
  }
  if (candidate.link.end != kNone) return;
  const std::uint64_t from = std::max(start + 1, pieceAt);
  if (from >= pieceEnd) return;
  const std::size_t stop = AddressStop(piece, static_cast<std::size_t>(from - pieceAt));
  if (stop != std::string_view::npos) candidate.link.end = pieceAt + stop;
}

void LinkFinder::feed(std::string_view piece, std::uint64_t sourceOffset) {
  const std::uint64_t pieceAt = position_;
  position_ += piece.size();
  // Once an exact "http" is seen the link starts there, whatever the rest of the line holds:
  // what is left to find is its address's head and end.
  if (!settled()) {
    if (tailSize_ > 0 && !piece.empty()) noteJoint(piece, pieceAt);
    if (!settled() && !noteWords(piece, pieceAt, sourceOffset)) keepTail(piece, sourceOffset);
  }
  follow(http_, piece, pieceAt);
  // Once the line holds "http" in any case, the "www." candidate is never chosen.
  if (!http_.anyCase) follow(www_, piece, pieceAt);
}

void LinkFinder::noteJoint(std::string_view piece, std::uint64_t pieceAt) {
  char joint[kTail + 3];
  std::memcpy(joint, tail_, tailSize_);
  const std::size_t take = std::min<std::size_t>(3, piece.size());
  std::memcpy(joint + tailSize_, piece.data(), take);
  for (std::size_t s = 0; s < tailSize_ && s + 4 <= tailSize_ + take; ++s)
    note(joint + s, pieceAt - tailSize_ + s, tailOffsets_[s]);
  // A word found here starts in the tail: the tail's bytes are its first.
  const std::string_view tail(tail_, tailSize_);
  follow(http_, tail, pieceAt - tailSize_);
  if (!http_.anyCase) follow(www_, tail, pieceAt - tailSize_);
}

void LinkFinder::keepTail(std::string_view piece, std::uint64_t sourceOffset) {
  const std::size_t size = piece.size();
  if (size >= kTail) {
    std::memcpy(tail_, piece.data() + size - kTail, kTail);
    for (std::size_t k = 0; k < kTail; ++k)
      tailOffsets_[k] = OffsetOf(sourceOffset, size - kTail + k);
    tailSize_ = kTail;
    return;
  }
  // A piece shorter than the tail: the tail's last bytes before it.
  const std::size_t drop = tailSize_ + size - std::min(kTail, tailSize_ + size);
  std::memmove(tail_, tail_ + drop, tailSize_ - drop);
  std::copy(tailOffsets_ + drop, tailOffsets_ + tailSize_, tailOffsets_);
  tailSize_ -= drop;
  for (std::size_t k = 0; k < size; ++k) {
    tail_[tailSize_] = piece[k];
    tailOffsets_[tailSize_] = OffsetOf(sourceOffset, k);
    ++tailSize_;
  }
}

LinkFinder::Link LinkFinder::finish() const {
  const Candidate* chosen = http_.anyCase ? &http_ : www_.anyCase ? &www_ : nullptr;
  if (chosen == nullptr || chosen->link.start == kNone) return {};
  Link link = chosen->link;
  const std::string_view head(chosen->head, chosen->headSize);
  link.hasScheme = head.starts_with("http://") || head.starts_with("https://");
  return link;
}

bool AppendEscapedLink(std::string_view line, const LineStages& stages, OutputBuffer& out,
                       std::size_t wordsFrom, bool readAhead, std::size_t escapedUpTo) {
  const RewriteTable& text = stages.escapeOnly();
  // Every piece is followed by the rest of the line, and the line by what readAhead allows. The
  // text around the address stops at a tag (no address holds a "<").
  bool tagged = false;
  const auto write = [&](std::string_view piece, const RewriteTable& table) {
    if (piece.empty() || tagged) return;
    tagged = Rewrite(piece, table, nullptr, out, false, readAhead, &table == &text).trigger;
  };
  const LinkFinder::Link link = stages.links() ? FindLink(line, wordsFrom) : LinkFinder::Link{};
  const auto start = static_cast<std::size_t>(link.start);
  const std::size_t end = link.end == LinkFinder::kNone ? line.size() : link.end;
  // An address longer than the longest makes no link.
  if (link.start == LinkFinder::kNone || end - start > rules::kLongestAddress) {
    write(line.substr(escapedUpTo), text);
    return !tagged;
  }
  const std::string_view address = line.substr(start, end - start);
  write(line.substr(escapedUpTo, start - escapedUpTo), text);
  // The usual address has nothing to escape: copied twice as it is.
  if (link.plainAddress ||
      !stages.address().mayChange(reinterpret_cast<const unsigned char*>(address.data()),
                                  address.size())) {
    char* const to = out.room(kPlainLinkRoom + 2 * address.size());
    out.advance(static_cast<std::size_t>(WritePlainLink(to, address, link.hasScheme) - to));
  } else {
    out.appendLiteral("<a href=\"");
    if (!link.hasScheme) out.appendLiteral("http://");
    // Escaped once, and what that wrote copied.
    const std::size_t at = out.size();
    write(address, stages.address());
    const std::size_t size = out.size() - at;
    out.appendLiteral("\">");
    char* const to = out.room(size);
    std::memcpy(to, out.view().data() + at, size);
    out.advance(size);
    out.appendLiteral("</a>");
  }
  write(line.substr(end), text);
  return !tagged;
}

void AppendLink(std::string_view line, OutputBuffer& out, std::size_t wordsFrom) {
  const LinkFinder::Link link = FindLink(line, wordsFrom);
  const auto start = static_cast<std::size_t>(link.start);
  const std::size_t end = link.end == LinkFinder::kNone ? line.size() : link.end;
  // An address longer than the longest makes no link.
  if (link.start == LinkFinder::kNone || end - start > rules::kLongestAddress) {
    out.append(line);
    return;
  }
  const std::size_t size = end - start;
  const char* const bytes = line.data();
  // Room made once for the line, its address a second time and the markup around it.
  char* const from = out.room(line.size() + size + kPlainLinkRoom);
  char* to = from;
  OutputBuffer::CopyShort(to, bytes, start);
  to += start;
  to = WritePlainLink(to, line.substr(start, size), link.hasScheme);
  OutputBuffer::CopyShort(to, bytes + end, line.size() - end);
  out.advance(static_cast<std::size_t>(to - from) + line.size() - end);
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
