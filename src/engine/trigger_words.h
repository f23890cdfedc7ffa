#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillpress {

// Whether the line holds "http" or "www", ASCII letters compared without regard to case. Such a
// line is taken to carry a web address (perhaps already a link), so the escaper and the emphasis
// stage copy it unchanged.
bool HoldsWebWord(std::string_view line);

// Whether the escaper copies the line unchanged: it holds "http", "www", "i>" or "strong>",
// ASCII letters compared without regard to case (the line looks like it already holds markup).
bool HoldsEscapeTrigger(std::string_view line);

// The kinds of trigger word: a web word ("http", "www") or a markup word ("i>", "strong>").
enum class TriggerWord : std::uint8_t { kNone, kWeb, kMarkup };

// The strongest trigger word the text holds, in one pass: kWeb when it holds "http" or "www",
// else (with `markupWords`) kMarkup when it holds "i>" or "strong>", else kNone; ASCII letters
// compared without regard to case.
TriggerWord StrongestTrigger(std::string_view text, bool markupWords = true);

// Which trigger word the byte at `at` of `text` belongs to, told exactly from the few bytes
// around it: the byte is the first "t" of "tp" in "http", the first "w" of "www", or the ">" of
// "i>" or "strong>" (any case). For scans that flag such bytes (scan::WebPairBlock and a test for
// ">": scan::TriggerBlock, or the rewrite's markup test); the one place that spells the words.
TriggerWord TriggerWordAt(std::string_view text, std::size_t at);

}  // namespace quillpress
