// The passes of LogicalLines with blocks of 32 bytes, for processors with AVX2. This file is
// compiled for AVX2 and defines nothing else: its loops are the copies of LogicalLines's passes
// for the tests of breaks::avx2, so none of them can stand in for the code of the same name that
// the rest of the program runs.
#include "engine/logical_lines_passes.h"

namespace quillpress {

std::uint64_t LogicalLines::countAvx2() {
  return countWith<breaks::Blocks>();
}

LogicalLines::Kind LogicalLines::WalkAvx2(LogicalLines& lines, std::string_view& line) {
  return lines.walkWith<breaks::Blocks>(line);
}

}  // namespace quillpress
