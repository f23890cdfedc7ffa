#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillpress {

// The fast forms of the searches of rules::HoldsWebWord and rules::TagAt: the trigger words that
// send a line off the rewrite's single pass are the web words (rules::kWebWords) and the
// hand-written tags.

// Whether the line holds "http" or "www", ASCII letters compared without regard to case. Such a
// line is taken to carry a web address, so its markers are left alone.
bool HoldsWebWord(std::string_view line);

// Whether the line holds a web word or a hand-written tag.
bool HoldsTrigger(std::string_view line);

// Whether the text holds a hand-written tag (rules::TagAt), sixteen bytes at a time.
bool HoldsTag(std::string_view text);

// The kinds of trigger word: a web word ("http", "www") or a hand-written tag ("<i>", "</i>",
// "<strong>", "</strong>").
enum class TriggerWord : std::uint8_t { kNone, kWeb, kMarkup };

// The strongest trigger word the text holds, in one pass: kWeb when it holds "http" or "www",
// else (with `markupWords`) kMarkup when it holds a tag, else kNone; ASCII letters compared
// without regard to case.
TriggerWord StrongestTrigger(std::string_view text, bool markupWords = true);

// Which trigger word the byte at `at` of `text` belongs to, told exactly from the few bytes
// around it: the byte is the first "t" of "tp" in "http", the first "w" of "www", or the "<" that
// begins a tag (any case). For scans that flag such bytes (scan::WebPairBlock and a test for "<":
// scan::TriggerBlock, or the rewrite's markup test).
TriggerWord TriggerWordAt(std::string_view text, std::size_t at);

}  // namespace quillpress
