// The rewrite's loop with blocks of 32 bytes, for processors with AVX2. This file is compiled for
// AVX2 and defines nothing else: its loop is RewriteLoop's copy for the blocks of scan::avx2, and
// the blocks and tests it is made of are in namespaces of their own (blocks::avx2, scan::avx2), so
// none of them can stand in for the code of the same name that the rest of the program runs.
#include "engine/rewrite_loop.h"

namespace quillpress {

RewriteTable::Runs RewriteRunsAvx2(bool utf8) {
  return RewriteLoop::Runs<scan::Blocks>(utf8);
}

}  // namespace quillpress
