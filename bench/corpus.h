#pragma once

#include <cstddef>
#include <string>

namespace quillpress::bench {

// A book-like text of about `bytes` bytes, the same on every run: paragraphs of prose wrapped at
// about 72 columns with CR LF line ends and a blank line between paragraphs, with a sprinkling of
// web addresses, _italic_ and *bold* words, "<", "&", quotes and Latin-1 letters.
std::string MakeCorpus(std::size_t bytes);

}  // namespace quillpress::bench
