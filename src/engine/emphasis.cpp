#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

// The open elements run on from line to line and from one conversion to the next for the whole
// life of the process; nothing resets them.
bool ItalicOpen = false;
bool BoldOpen = false;
bool BoldFirst = false;

void MarkEmphasis(std::string_view line, EmphasisState& state, std::string& out) {
  if (HoldsWebWord(line)) {
    out.append(line);
    return;
  }
  Rewrite(line, RewriteTable::EmphasisOnly(), &state, out);
}

void MarkEmphasis(std::string_view line, std::string& out) {
  EmphasisState state{ItalicOpen, BoldOpen, BoldFirst};
  MarkEmphasis(line, state, out);
  ItalicOpen = state.italicOpen;
  BoldOpen = state.boldOpen;
  BoldFirst = state.boldFirst;
}

std::string MarkEmphasis(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  MarkEmphasis(line, out);
  return out;
}

}  // namespace quillpress
