// Every way of the line reader against the byte-by-byte split (every_reader.h), with the ways
// mixed as the input's first bytes choose.
#include <cstdint>
#include <cstdlib>

#include "every_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  testing::ReaderChoices choices;
  choices.skipAtMost = 1 + input.byte() % 70;
  choices.refuseAbove = input.byte() % 20;
  choices.shortBelow = input.byte() % 70;
  choices.copyRoom = input.byte() % 100;
  choices.goOnMask = input.byte() % 8;
  choices.plainBelow = input.byte() % 20;
  choices.busy = input.byte();
  if (!testing::DisagreeingReader(input.rest(), choices).empty()) std::abort();
  return 0;
}
