// The fast path (the rewrite's tables, the short-line and long-line paths), streamed through
// buffers of a few bytes (so long lines go through the piece-by-piece path), against the plain
// definition of the line rules (rules::WriteParagraphByRules), in every combination of options,
// byte for byte; a text that is well-formed UTF-8 as UTF-8 text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"
#include "engine/entity_list.h"
#include "fuzz_input.h"
#include "streaming_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t choices = input.byte();
  testing::BodyOptions options;
  options.join = (choices & 1) != 0;
  options.links = (choices & 2) != 0;
  options.emphasis = (choices & 4) != 0;
  const std::uint8_t shape = input.byte();
  options.minLength = static_cast<int>(shape % 24) - 2;
  const std::size_t bufferSize = (choices & 8) != 0 ? std::size_t{1} << 20 : 1 + input.byte() % 40;
  const bool withEntities = (choices & 16) != 0;
  const EntityList entities = EntityList::FromText(withEntities ? input.part() : "");
  if (withEntities) options.entities = &entities;
  const std::string_view text = input.rest();
  options.utf8 = IsUtf8Text(text);

  const bool italic = (choices & 32) != 0;
  const bool bold = (choices & 64) != 0;
  EmphasisState composedState{italic, bold, italic && bold && (shape & 0x80) != 0};
  EmphasisState streamedState = composedState;
  const testing::Body composed = testing::ComposedBody(text, options, composedState);
  // Progress that wants to hear of every third line, or of none on the way: then the short
  // lines are taken in long runs.
  const std::uint64_t progressStep = (choices & 128) != 0 ? std::uint64_t{1} << 40 : 3;
  const testing::Body streamed =
      testing::StreamedBody(text, options, streamedState, bufferSize, progressStep);
  if (streamed.paragraphs != composed.paragraphs || streamed.lines != composed.lines ||
      streamedState != composedState) {
    // Both documents, for the log of the search that found the input.
    std::fprintf(stderr, "rules:\n%s\nfast path:\n%s\n", composed.paragraphs.c_str(),
                 streamed.paragraphs.c_str());
    std::abort();
  }
  return 0;
}
