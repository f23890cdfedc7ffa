#include "engine/trigger_words.h"

#include "base/text.h"

namespace quillpress {

bool HoldsWebWord(std::string_view line) {
  return ContainsNoCase(line, "http") || ContainsNoCase(line, "www");
}

bool HoldsEscapeTrigger(std::string_view line) {
  return HoldsWebWord(line) || ContainsNoCase(line, "i>") || ContainsNoCase(line, "strong>");
}

}  // namespace quillpress
