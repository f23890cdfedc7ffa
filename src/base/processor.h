#pragma once

namespace quillpress {

// Whether the scans may take their AVX2 code: the program has it (QUILLPRESS_AVX2) and the
// processor runs AVX2. Asked once, when first needed: the processor does not change while the
// program runs. QUILLPRESS_NO_AVX2 set (to anything) in the environment keeps to the code that
// every x86-64 processor runs, so that the tests can cover it on any machine.
bool HasAvx2();

// Whether the processor has SSE 4.2's CRC32 instruction (and QUILLPRESS_NO_AVX2 is not set).
bool HasSse42();

}  // namespace quillpress
