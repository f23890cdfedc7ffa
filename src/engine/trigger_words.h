#pragma once

#include <cstddef>
#include <string_view>

namespace quillpress {

// Whether the line holds "http" or "www", ASCII letters compared without regard to case. Such a
// line is taken to carry a web address (perhaps already a link), so the escaper and the emphasis
// stage copy it unchanged.
bool HoldsWebWord(std::string_view line);

// Whether the escaper copies the line unchanged: it holds "http", "www", "i>" or "strong>",
// ASCII letters compared without regard to case (the line looks like it already holds markup).
bool HoldsEscapeTrigger(std::string_view line);

// The block test behind both, for loops that look for trigger words while doing other work on
// the same bytes: whether the trigger words (with `markupWords`, all four; else "http" and "www")
// stand near the block of scan::kBlock bytes at `at`. The test reads scan::kTriggerAhead bytes
// past the block, so it applies while at + kBlock + kTriggerAhead <= line.size();
// HoldsTriggerFrom covers the rest of the line. TriggerInWindow is its exact second half, for a
// block whose scan::TriggerMask is not empty.
bool TriggerNearBlock(std::string_view line, std::size_t at, bool markupWords);
bool TriggerInWindow(std::string_view line, std::size_t at, bool markupWords);
// Whether a trigger word ends at or after `from` (it may start up to six bytes before it).
bool HoldsTriggerFrom(std::string_view line, std::size_t from, bool markupWords);

}  // namespace quillpress
