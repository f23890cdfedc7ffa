#pragma once

// The rules of a line of text: what each byte or character of a line becomes in its paragraph.
// This file and line_rules.cpp are the definition of the format, written to be read: a line at a
// time, a character at a time, with no tables of speed. The fast path (rewrite.h, link.h,
// paragraph.h, long_line.h) builds its tables from the sets declared here and is checked against
// WriteParagraphByRules on every input of the fuzz target fuzz_stages. docs/engine.md has the
// map.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace quillpress {

class EntityList;

// The open emphasis elements, in the order they were opened. They run on from line to line, from
// paragraph to paragraph and from one job to the next; each paragraph closes them before its end
// and opens them again after its start, so that every element nests in its paragraph.
struct EmphasisState {
  bool italicOpen = false;
  bool boldOpen = false;
  // With both open: the strong element was opened first (it is the outer one). False otherwise.
  bool boldFirst = false;
  bool operator==(const EmphasisState&) const = default;
};

namespace rules {

// --- The characters and words the rules look for ---------------------------------------------

// The four markup characters and their numeric references (three digits, zero-padded).
constexpr std::string_view MarkupReference(unsigned char c) {
  switch (c) {
    case '<':
      return "&#060;";
    case '>':
      return "&#062;";
    case '&':
      return "&#038;";
    case '"':
      return "&#034;";
    default:
      return {};
  }
}
constexpr bool IsMarkup(unsigned char c) {
  return !MarkupReference(c).empty();
}

// The emphasis markers: an underscore toggles the italic element, an asterisk the strong one.
constexpr unsigned char kItalicMarker = '_';
constexpr unsigned char kBoldMarker = '*';

// The web words: a line that holds one (any case) is taken to hold a web address, and its markers
// are left alone.
constexpr std::array<std::string_view, 2> kWebWords = {"http", "www"};
// The two letters the fast path's scan for web words looks for, folded to small ones: "tp" inside
// "http" and "ww" at the start of "www", pairs rare in prose. A web word starts two bytes before
// the first or at the second.
constexpr std::string_view kHttpPair = kWebWords[0].substr(2, 2);
constexpr std::string_view kWwwPair = kWebWords[1].substr(0, 2);
constexpr std::size_t kHttpPairAt = 2;  // where kHttpPair stands in its word
// The fast path compares a web word as four bytes (TriggerWordAt), "www" as three.
static_assert(kWebWords[0].size() == 4 && kWebWords[1].size() == 3);
// The bytes that may begin a trigger word: the first of each pair (either case) and the "<" of a
// tag.
constexpr std::array<unsigned char, 5> kTriggerBytes = {
    static_cast<unsigned char>(kHttpPair[0]), static_cast<unsigned char>(kHttpPair[0] - 0x20),
    static_cast<unsigned char>(kWwwPair[0]), static_cast<unsigned char>(kWwwPair[0] - 0x20), '<'};

// The letters of the web words, folded to small ones, as flags for every byte (either case): in a
// web word; in one after its first letter (a text that begins with it may go on a word); in one
// before its last (a text that ends with it may begin a word).
enum WebLetter : std::uint8_t { kInWebWord = 1, kAfterFirst = 2, kBeforeLast = 4 };
constexpr std::array<std::uint8_t, 256> kWebLetters = [] {
  std::array<std::uint8_t, 256> letters{};
  for (const std::string_view word : kWebWords) {
    for (std::size_t k = 0; k < word.size(); ++k) {
      const auto small = static_cast<unsigned char>(word[k]);
      std::uint8_t flags = kInWebWord;
      if (k > 0) flags |= kAfterFirst;
      if (k + 1 < word.size()) flags |= kBeforeLast;
      letters[small] |= flags;
      letters[small - 0x20] |= flags;  // the capital
    }
  }
  return letters;
}();
constexpr bool HasWebLetter(unsigned char c, WebLetter letter) {
  return (kWebLetters[c] & letter) != 0;
}
static_assert(HasWebLetter('W', kInWebWord) && HasWebLetter('p', kAfterFirst) &&
              !HasWebLetter('p', kBeforeLast) && !HasWebLetter('h', kAfterFirst));

// Where the link detector starts a link: the first exact "http", else the first exact "www.".
constexpr std::string_view kLinkHttp = "http";
constexpr std::string_view kLinkWww = "www.";
// The link words in any case are the web words (the second with its dot).
static_assert(kLinkHttp == kWebWords[0] && kLinkWww.substr(0, 3) == kWebWords[1]);
// What ends a web address (no address holds them).
constexpr std::string_view kAddressStops = " )]<>\"";
// The same as a table of every byte, made from kAddressStops.
constexpr std::array<bool, 256> kEndsAddress = [] {
  std::array<bool, 256> ends{};
  for (const char c : kAddressStops)
    ends[static_cast<unsigned char>(c)] = true;
  return ends;
}();
constexpr bool EndsAddress(unsigned char c) {
  return kEndsAddress[c];
}
// The longest address that makes a link, in bytes as it stands in the line; a longer one makes
// none. Every byte is written as at most eight characters ("&#65533;"), so the link's start tag
// stays below the 65,536 characters that HTML 4.01 allows a start tag and an attribute value
// (TAGLEN, LITLEN, ATTSPLEN); and 8,000 octets is what HTTP asks every recipient to accept for
// a request line.
constexpr std::size_t kLongestAddress = 8000;

// Windows-1252's characters at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character that a byte of 8-bit text, or a character U+0080 to U+009F of Unicode text,
// stands for: Windows-1252's at 0x80 to 0x9F where it has one, else the value itself.
constexpr char32_t StandsFor(char32_t c) {
  if (c >= 0x80 && c <= 0x9F && kWindows1252[c - 0x80] != 0) return kWindows1252[c - 0x80];
  return c;
}

// Whether a document cannot hold the character (after StandsFor): the control characters but TAB
// and the five values that Windows-1252 leaves undefined. Such a character is written
// kReplacementReference.
constexpr bool CannotHold(char32_t c) {
  return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F);
}
constexpr std::string_view kReplacementReference = "&#65533;";
// The character that starts at byte `at` of `text`, and its length in bytes: a byte of 8-bit
// text, a UTF-8 character of Unicode text (Utf8CharacterAt: a byte that begins no whole,
// well-formed character stands for U+FFFD). A UTF-8 entity list is read so too.
inline char32_t CharacterAt(std::string_view text, std::size_t at, bool unicode,
                            std::size_t& length) {
  const auto* const p = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (!unicode || p[0] < 0x80) {
    length = 1;
    return p[0];
  }
  const Utf8Character character = Utf8CharacterAt(p, text.size() - at);
  length = character.length;
  return character.codePoint;
}
// Writes a character (after StandsFor) that is no markup character and has no entry:
// kReplacementReference when the document cannot hold it, its reference when it is above what a
// byte of the document writes (above U+00FF; in Unicode text above U+007F), else its byte.
void WriteHeld(char32_t character, bool unicode, std::string& out);

// --- Hand-written emphasis tags ----------------------------------------------------------------

enum class Element : std::uint8_t { kItalic, kBold };

// "<i>", "</i>", "<strong>", "</strong>", letters in any case.
struct Tag {
  Element element = Element::kItalic;
  bool closing = false;
  std::size_t size = 0;  // its bytes in the line
};
constexpr std::size_t kLongestTag = 9;  // "</strong>"
// The tag that starts at byte `at` of `line`, if one does.
std::optional<Tag> TagAt(std::string_view line, std::size_t at);
// Whether the `n` bytes at `p`, all of them before the end of the line, may begin a tag that
// goes on past them.
bool MayBeginTag(const char* p, std::size_t n);

// What the element's tags are written as.
constexpr std::string_view OpeningTag(Element e) {
  return e == Element::kItalic ? "<i>" : "<strong>";
}
constexpr std::string_view ClosingTag(Element e) {
  return e == Element::kItalic ? "</i>" : "</strong>";
}

// --- Emphasis ----------------------------------------------------------------------------------

// Whether the element is open.
bool IsOpen(const EmphasisState& state, Element e);
// Opens the element (it must not be open) and writes its tag.
void Open(EmphasisState& state, Element e, std::string& out);
// Closes the element (it must be open) and writes its tag: an element opened after it is closed
// first and opened again after it.
void Close(EmphasisState& state, Element e, std::string& out);
// What a marker does: opens the element, or closes it when it is open.
void Toggle(EmphasisState& state, Element e, std::string& out);
// What a hand-written tag does: opens its element when that is not open, or closes it when it
// is; else the tag, `written` as it stands in the text, is text (its markup references).
void ApplyTag(EmphasisState& state, const Tag& tag, std::string_view written, std::string& out);
// The tags that open the open elements in the order they were opened (after "<p>"), and those
// that close them, innermost first (before "</p>").
void WriteReopening(const EmphasisState& state, std::string& out);
void WriteClosing(const EmphasisState& state, std::string& out);

// --- A whole line ------------------------------------------------------------------------------

// The switches of a job.
struct LineSwitches {
  bool links = false;                    // the first web address becomes a link
  const EntityList* entities = nullptr;  // null: entities off
  bool markers = false;                  // underscores and asterisks mark emphasis
  bool unicode = false;                  // the text is UTF-8 (else 8-bit, Windows-1252)
};

// Whether the text holds a web word, ASCII letters compared without regard to case.
bool HoldsWebWord(std::string_view text);

// Appends the line as the rules write it (what its paragraph holds between the open elements).
void WriteLineByRules(std::string_view line, const LineSwitches& switches, EmphasisState& state,
                      std::string& out);
// Appends the paragraph of a non-empty line: "<p>", the open elements opened again, the line as
// the rules write it, the open elements closed, "</p>" CR LF. `state` runs on.
void WriteParagraphByRules(std::string_view line, const LineSwitches& switches,
                           EmphasisState& state, std::string& out);

}  // namespace rules
}  // namespace quillpress
