#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/input_file.h"
#include "engine/logical_lines.h"
#include "engine/paragraph.h"

namespace quillpress {

// What the stages must know of a whole line before they write its first byte, gathered from its
// pieces in order. Small, whatever the line's length.
struct LongLineFacts {
  static constexpr std::uint64_t kNone = UINT64_MAX;

  bool webWord = false;        // "http" or "www", any case
  bool escapeTrigger = false;  // also "i>" or "strong>"
  // Entity replacements spell a web word in the escaped line (looked for only with entities and
  // emphasis both on).
  bool escapedWebWord = false;
  // The link detector's address: where it starts and ends in the line (end kNone: at the line's
  // end), where it starts in the source, and whether it names its scheme.
  std::uint64_t linkStart = kNone;
  std::uint64_t linkEnd = kNone;
  std::uint64_t linkSourceOffset = 0;
  bool linkHasScheme = false;
};

// Gathers LongLineFacts from a line's pieces. Words that straddle two pieces are found through
// the last few bytes of the piece before.
class LongLineScanner {
 public:
  explicit LongLineScanner(const LineStages& stages);
  // `sourceOffset` is where `bytes` start in the source (LogicalLines::kNoOffset for a joining
  // space).
  void feed(std::string_view bytes, std::uint64_t sourceOffset);
  LongLineFacts finish() const;

 private:
  // A candidate start of the link: the first exact "http" or the first exact "www.".
  struct Candidate {
    explicit Candidate(std::string_view w) : word(w) {}
    std::string_view word;
    bool seenAnyCase = false;
    std::uint64_t at = LongLineFacts::kNone;
    std::uint64_t sourceOffset = 0;
    std::uint64_t end = LongLineFacts::kNone;
    std::string head;  // the address's first bytes, enough to tell its scheme
  };

  // Looks for the candidate's word, the head and the end of its address in `text`, which starts
  // at `textAt` in the line; `offsets` gives each byte's source offset, or when null they follow
  // from `sourceOffset`.
  void look(Candidate& candidate, std::string_view text, std::uint64_t textAt,
            const std::uint64_t* offsets, std::uint64_t sourceOffset);

  const LineStages& stages_;
  std::uint64_t position_ = 0;  // where the next piece starts in the line
  LongLineFacts facts_;
  Candidate http_{"http"};
  Candidate www_{"www."};
  // A few bytes of the line with the source offset of each (LogicalLines::kNoOffset for a
  // joining space): where pieces meet.
  struct Stretch {
    static constexpr std::size_t kMost = 12;
    std::string bytes;
    std::uint64_t offsets[kMost] = {};
    // Appends `part`, which starts `partAt` bytes into a piece that starts at `sourceOffset`.
    void append(std::string_view part, std::uint64_t sourceOffset, std::size_t partAt);
    // Keeps the last `count` bytes at most.
    void keepLast(std::size_t count);
  };

  // The line's last bytes so far.
  Stretch tail_;
  std::string escapedTail_;
  std::string scratch_;
  PieceRewriter escaping_;
};

// Appends the paragraph of the long line that `lines` has just announced: reads it once for its
// facts and once more to write it, a piece at a time, draining `sink` after each. The link's
// address, which the paragraph holds twice, is read a second time from `source`.
void AppendLongParagraph(LogicalLines& lines, const LineStages& stages, ByteSource& source,
                         ParagraphSink& sink);

}  // namespace quillpress
