#pragma once

#include <string>
#include <string_view>

#include "base/line_list.h"
#include "engine/entity_list.h"

namespace quillpress {

// The four stages of the conversion. Each has an appending form for the job's hot loop (no
// allocation once `out` has grown) and a returning form.

// Paragraph joiner: glues hard-wrapped lines back into one line per paragraph.
// `minLineLength` is applied as given; the one-argument form reads MinLineLength from Settings.
LineList JoinLines(LineList lines, int minLineLength);
LineList JoinLines(LineList lines);

// Link detector: turns the first web address of the line into a hyperlink.
void MakeLink(std::string_view line, std::string& out);
std::string MakeLink(std::string_view line);

// Markup escaper: the four markup characters as numeric references, other bytes through
// `entities` when it is not null; lines holding a trigger word are copied unchanged.
void EscapeLine(std::string_view line, const EntityList* entities, std::string& out);
std::string EscapeLine(std::string_view line, const EntityList* entities = nullptr);

// Emphasis markers: underscores and asterisks toggle italic and strong elements, with the open
// state carried in ItalicOpen and BoldOpen for the life of the process.
extern bool ItalicOpen;
extern bool BoldOpen;
void MarkEmphasis(std::string_view line, std::string& out);
std::string MarkEmphasis(std::string_view line);

}  // namespace quillpress
