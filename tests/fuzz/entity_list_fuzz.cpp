// The entity-list parser against its rules read naively: one byte, then the line's first TAB, then
// the replacement (so a TAB can name nothing); the first line for a byte wins; the markup
// characters never have an entry.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/line_list.h"
#include "engine/entity_list.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::array<std::optional<std::string>, 256> expected;
  for (std::string_view line : LineList::FromText(text)) {
    if (line.find('\t') != 1) continue;
    const auto c = static_cast<unsigned char>(line[0]);
    if (c == '<' || c == '>' || c == '&' || c == '"' || expected[c]) continue;
    expected[c] = std::string(line.substr(2));
  }
  const EntityList list = EntityList::FromText(text);
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (list.has(byte) != expected[c].has_value()) std::abort();
    if (expected[c] && list.replacement(byte) != *expected[c]) std::abort();
  }
  return 0;
}
