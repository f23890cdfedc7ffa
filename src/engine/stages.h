#pragma once

#include <string>
#include <string_view>

#include "base/line_list.h"
#include "engine/entity_list.h"
#include "engine/rewrite.h"

namespace quillpress {

// The four stages of the conversion. Each has an appending form for the job's hot loop (no
// allocation once `out` has grown) and a returning form.

// Paragraph joiner: glues hard-wrapped lines back into one line per paragraph. A line continues
// its paragraph into the next line when it is long (at least `minLineLength` bytes) and does not
// end a sentence (its last byte is none of . ! ? " '); `lastByte` is -1 for an empty line. This
// one rule serves the line lists below and the streaming job alike.
// Lines shorter than this never continue a paragraph. Lengths are never negative, so every line is
// long under a minimum of zero or less.
inline std::size_t ShortestContinuing(int minLineLength) {
  return minLineLength > 0 ? static_cast<std::size_t>(minLineLength) : 0;
}
// The rule with ShortestContinuing(minLineLength) as `shortest`: a loop over many lines works it
// out once.
inline bool ContinuesParagraphFrom(std::size_t length, int lastByte, std::size_t shortest) {
  if (length < shortest) return false;
  switch (lastByte) {
    case '"':
    case '\'':
    case '.':
    case '!':
    case '?':
      return false;
    default:
      return true;
  }
}
inline bool ContinuesParagraph(std::size_t length, int lastByte, int minLineLength) {
  return ContinuesParagraphFrom(length, lastByte, ShortestContinuing(minLineLength));
}
// `minLineLength` is applied as given; the one-argument form reads MinLineLength from Options.
LineList JoinLines(LineList lines, int minLineLength);
LineList JoinLines(LineList lines);

// Link detector: turns the first web address of the line into a hyperlink.
void MakeLink(std::string_view line, std::string& out);
std::string MakeLink(std::string_view line);

// Markup escaper: the four markup characters as numeric references, other bytes through
// `entities` when it is not null, the bytes a document cannot hold as references; every line.
void EscapeLine(std::string_view line, const EntityList* entities, std::string& out);
std::string EscapeLine(std::string_view line, const EntityList* entities = nullptr);

// Emphasis markers: underscores and asterisks toggle italic and strong elements, nested; lines
// holding a web word are copied unchanged. The open elements run on in `state`; the forms
// without a state use ItalicOpen, BoldOpen and BoldFirst, which last for the life of the process.
extern bool ItalicOpen;
extern bool BoldOpen;
extern bool BoldFirst;
void MarkEmphasis(std::string_view line, EmphasisState& state, std::string& out);
void MarkEmphasis(std::string_view line, std::string& out);
std::string MarkEmphasis(std::string_view line);

}  // namespace quillpress
