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
// The stylesheet streams: it is read through one buffer of `bufferSize` bytes, and a line longer
// than that is looked at in pieces, then read again to be written (or left out), so memory stays
// the same whatever the stylesheet's size or shape. Throws what the source throws.
void WriteStyleElement(ByteSource& stylesheet, std::size_t bufferSize,
                       const std::function<void(std::string_view)>& write);

}  // namespace quillpress
