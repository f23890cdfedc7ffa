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

// Whether a trigger word (with `markupWords`, all four; else "http" and "www") stands near the
// block of sixteen bytes at `at` in `line`, in which scan::TriggerMask showed a place: the exact
// search of the few bytes around it, for scans that find the places themselves.
bool TriggerNearBlock(std::string_view line, std::size_t at, bool markupWords);

}  // namespace quillpress
