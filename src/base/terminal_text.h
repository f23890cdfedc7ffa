#pragma once

#include <string>
#include <string_view>

namespace quillpress {

// `text` as it may be shown on a terminal: every control character written as "\xHH" for each of
// its bytes (C0 below a space, DEL, and C1: the bytes 0x80 to 0x9F on their own, or U+0080 to
// U+009F in UTF-8), so that a file name with a line break or an escape sequence in it can
// neither break a message apart nor drive the terminal. Other bytes pass unchanged.
std::string ForTerminal(std::string_view text);

}  // namespace quillpress
