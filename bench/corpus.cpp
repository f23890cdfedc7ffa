/*
 * Builds pseudo-random prose from fixed word tables, the same bytes for the same size. One
 * generator, made afresh on each call, is passed by reference through every paragraph, so each
 * draw depends on all the draws before it. A paragraph is first composed as one long line, then
 * wrapped and appended to the result. Adding, dropping or reordering a draw changes all the text
 * after it.
 */
#include "corpus.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace quillpress::bench {

namespace {

// A small fixed generator, so that the corpus is the same on every machine and every run.
class Random {
 public:
  std::uint32_t next() {
    // An xorshift step: a zero state would stay zero for good, but a nonzero one never becomes
    // zero, so the seed must not be 0.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 11);
  }
  // The result is 0 to n - 1, and `n` must not be 0.
  std::size_t below(std::size_t n) { return next() % n; }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// clang-format off
constexpr std::array<std::string_view, 40> kWords = {
    "the",     "of",      "and",     "a",       "to",     "in",      "he",      "was",
    "that",    "it",      "his",     "her",     "with",   "as",      "had",     "for",
    "she",     "not",     "at",      "but",     "be",     "on",      "they",    "by",
    "river",   "morning", "window",  "letter",  "garden", "quietly", "against", "harbour",
    "lantern", "between", "silence", "counted", "stairs", "brother", "evening", "promise"};

// Words with Latin-1 letters, one word in a hundred: borrowed words in an English book.
constexpr std::array<std::string_view, 8> kLatin1Words = {
    "caf\xe9", "na\xefve", "fa\xe7" "ade", "\xfc" "ber", "se\xf1or", "r\xf4le", "d\xe9j\xe0",
    "\xa9"};
// clang-format on

constexpr std::array<std::string_view, 4> kAddresses = {
    "http://orrinvale.example/notes.html", "www.example.org/chapter-2",
    "(see https://archive.example/item?id=7&page=3)", "http://example.net/a_b"};

// The full stop is repeated to weight the draw: three sentences in five end with it.
constexpr std::array<std::string_view, 5> kEnds = {".", ".", ".", "?", "!"};

std::string MakeParagraph(Random& random) {
  std::string text;
  const std::size_t sentences = 2 + random.below(6);
  for (std::size_t s = 0; s < sentences; ++s) {
    const std::size_t words = 6 + random.below(14);
    const bool quoted = random.below(8) == 0;
    if (!text.empty()) text += ' ';
    if (quoted) text += '"';
    for (std::size_t w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      const std::size_t roll = random.below(400);
      // Drawn even when the roll picks a branch that ignores it, so each word costs the same two
      // draws before branching.
      std::string_view word = kWords[random.below(kWords.size())];
      // The bounds are cumulative out of 400: rolls 0 to 5 give italics (1.5%), 6 to 9 bold (1%),
      // and 15 alone an address.
      if (roll < 6) {
        text += '_';
        text += word;
        text += '_';
      } else if (roll < 10) {
        text += '*';
        text += word;
        text += '*';
      } else if (roll < 13) {
        text += "&";
      } else if (roll < 15) {
        text += "x < y";
      } else if (roll < 16) {
        text += kAddresses[random.below(kAddresses.size())];
      } else if (roll < 20) {
        text += kLatin1Words[random.below(kLatin1Words.size())];
      } else if (w == 0) {
        text += static_cast<char>(word[0] >= 'a' && word[0] <= 'z' ? word[0] - 'a' + 'A' : word[0]);
        text += word.substr(1);
      } else {
        text += word;
      }
    }
    text += kEnds[random.below(kEnds.size())];
    if (quoted) text += '"';
  }
  return text;
}

// Breaks a paragraph into lines of at most `width` bytes at spaces, each followed by CR LF.
void AppendWrapped(std::string& out, std::string_view paragraph, std::size_t width) {
  while (paragraph.size() > width) {
    // The search includes index `width` itself, since the space is not kept: a space at 72 gives a
    // line of exactly 72 bytes.
    std::size_t cut = paragraph.rfind(' ', width);
    // A first word longer than `width` is not split; its line runs on to the next space.
    if (cut == std::string_view::npos || cut == 0) cut = paragraph.find(' ');
    if (cut == std::string_view::npos) break;
    out.append(paragraph.substr(0, cut));
    out.append("\r\n");
    paragraph.remove_prefix(cut + 1);
  }
  out.append(paragraph);
  out.append("\r\n");
}

}  // namespace

std::string MakeCorpus(std::size_t bytes) {
  Random random;
  std::string text;
  text.reserve(bytes + 4096);
  // Paragraphs are added whole, so the text usually ends somewhat past `bytes`; 0 gives an empty
  // string.
  while (text.size() < bytes) {
    AppendWrapped(text, MakeParagraph(random), 72);
    text.append("\r\n");
  }
  return text;
}

}  // namespace quillpress::bench
