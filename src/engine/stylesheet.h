#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/input_file.h"

namespace quillpress {

// Writes the style element of a document's head through `write`: "<style type="text/css">",
// "<!--", every line of `stylesheet` (read with the line-list rules) but those that hold a whole
// comment (both "<!--" and "-->"), then "-->" and "</style>", each followed by CR LF. A "</" in a
// line is written "<\/", the same CSS, so that only the program's own "</style>" ends the element.
//
// The stylesheet is UTF-8 or 8-bit (Windows-1252) text as ReadsAsUtf8 tells, its byte order mark
// dropped. The characters the document holds as themselves stay as they are (printable ASCII,
// TAB, and in 8-bit text 0xA0 to 0xFF); every other is written as the CSS escape of the character
// it stands for (rules::StandsFor): a backslash, its code point in hexadecimal and one space
// ("\201C "), the same CSS (after a backslash that starts an escape, that backslash is the
// escape's own: "\" and the character was the character). One that no document can hold
// (rules::CannotHold), and a byte of malformed UTF-8, is written "\FFFD ".
//
// The stylesheet streams: it is read through one buffer of `bufferSize` bytes, once to tell its
// encoding and once to be written, and a line longer than the buffer is looked at in pieces,
// then read again to be written (or left out), so memory stays the same whatever the
// stylesheet's size or shape. Throws what the source throws.
void WriteStyleElement(ByteSource& stylesheet, std::size_t bufferSize,
                       const std::function<void(std::string_view)>& write);

}  // namespace quillpress
