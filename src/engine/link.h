#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/output_buffer.h"

namespace quillpress {

// The link detector's rules, for a line of any length: the line comes in pieces, in order (a
// whole line is one piece), and the finder tells where its link goes.
//
// The fast form of the link rules of line_rules.cpp (FindLink there). The link starts at the
// first exact-case "http" when the line holds "http" in any case, else at the first exact-case
// "www." when it holds "www." in any case; a line whose "http" is only in another case gets no
// link, even when it has an exact-case "www.". The address runs to the first of
// rules::kAddressStops (space, ")", "]", "<", ">", '"'), or to the end of the line. It is its own
// target when it begins with "http://" or "https://" (prefixing "http://" to the latter would make
// a link that leads nowhere); else the target is "http://" and the address.
class LinkFinder {
 public:
  static constexpr std::uint64_t kNone = UINT64_MAX;
  // The source offset of bytes that are in no source (a joining space).
  static constexpr std::uint64_t kNoOffset = UINT64_MAX;

  struct Link {
    std::uint64_t start = kNone;         // where the address starts in the line; kNone: no link
    std::uint64_t end = kNone;           // where it stops; kNone: at the line's end
    std::uint64_t sourceOffset = kNone;  // where it starts in the source
    bool hasScheme = false;
    // The address holds no byte that the escaper changes: told only where that came for free,
    // false otherwise.
    bool plainAddress = false;
  };

  // The next piece of the line; `sourceOffset` is where it starts in the source.
  void feed(std::string_view piece, std::uint64_t sourceOffset = kNoOffset);
  // Passes over the first `n` bytes of the line, in which no "http" or "www" starts (any case);
  // only before the first piece.
  void skip(std::size_t n) { position_ += n; }
  // The link, once the whole line was fed.
  Link finish() const;

 private:
  // A candidate start of the link: the first exact "http" or the first exact "www.".
  struct Candidate {
    bool anyCase = false;  // the word is in the line in some case
    Link link;             // where the first exact one is
    char head[8] = {};     // the address's first bytes, enough to tell "https://" from the rest
    std::size_t headSize = 0;
  };
  // Whether an exact "http" was seen: the link starts at the first one, whatever follows.
  bool settled() const { return http_.link.start != kNone; }
  // Notes the word whose first four bytes are at `word`, which starts at `at` in the line.
  void note(const char* word, std::uint64_t at, std::uint64_t sourceOffset);
  // Notes the words that start in the piece at `pieceAt`, up to the first exact "http"; true when
  // it found one.
  bool noteWords(std::string_view piece, std::uint64_t pieceAt, std::uint64_t sourceOffset);
  // Notes the words that start in the tail and end in the piece at `pieceAt`.
  void noteJoint(std::string_view piece, std::uint64_t pieceAt);
  // Keeps the last bytes of the line so far, for the words that may straddle the next piece.
  void keepTail(std::string_view piece, std::uint64_t sourceOffset);
  // Looks for the head and the end of the candidate's address in the piece at `pieceAt`.
  void follow(Candidate& candidate, std::string_view piece, std::uint64_t pieceAt);

  std::uint64_t position_ = 0;  // where the next piece starts in the line
  Candidate http_;
  Candidate www_;
  // The last bytes of the line so far, with their source offsets: words that straddle pieces
  // (kept while the link is not settled).
  static constexpr std::size_t kTail = 3;
  char tail_[kTail] = {};
  std::uint64_t tailOffsets_[kTail] = {};
  std::size_t tailSize_ = 0;
};

class LineStages;

// Appends `line` to `out` with its link made, as the link detector alone writes it (nothing
// escaped). No "http" or "www" starts (any case) before `wordsFrom`: a scan of the line found that
// already. Here and in AppendEscapedLink, an address (as LinkFinder finds it) longer than
// rules::kLongestAddress makes no link.
void AppendLink(std::string_view line, OutputBuffer& out, std::size_t wordsFrom = 0);

// Appends a web line as its paragraph holds it when it has no hand-written tag: escaped without
// its markers (stages.escapeOnly()), its link (when links are on) with the address escaped
// without entities (stages.address()). `readAhead`: bytes past the line may be loaded. The bytes
// before `escapedUpTo` (at most wordsFrom) are written already. False when the line holds a tag
// from escapedUpTo on: what was appended is then the caller's to take back.
[[nodiscard]] bool AppendEscapedLink(std::string_view line, const LineStages& stages,
                                     OutputBuffer& out, std::size_t wordsFrom = 0,
                                     bool readAhead = false, std::size_t escapedUpTo = 0);

}  // namespace quillpress
