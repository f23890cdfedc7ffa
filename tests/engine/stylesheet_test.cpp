#include "engine/stylesheet.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpress {
namespace {

const std::string kOpening = "<style type=\"text/css\">\r\n<!--\r\n";
const std::string kClosing = "-->\r\n</style>\r\n";

struct StyleCase {
  const char* name;
  std::string css;
  std::string lines;  // what comes between the element's opening and its closing
};

class StyleElement : public ::testing::TestWithParam<StyleCase> {};

// The same element through a buffer of any size: lines longer than the buffer are looked at, and
// written, in pieces.
TEST_P(StyleElement, IsTheSameThroughEveryBuffer) {
  const StyleCase& c = GetParam();
  for (const std::size_t bufferSize : {1, 2, 3, 4, 5, 7, 64, 1 << 20}) {
    MemorySource source(c.css);
    std::string written;
    WriteStyleElement(source, bufferSize, [&](std::string_view bytes) { written += bytes; });
    EXPECT_EQ(written, kOpening + c.lines + kClosing) << "a buffer of " << bufferSize;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stylesheets, StyleElement,
    ::testing::Values(
        StyleCase{"Empty", "", ""},
        StyleCase{"LinesWithEveryBreak", "p { margin: 0 }\r\na {}\rb {}\n\ni {}",
                  "p { margin: 0 }\r\na {}\r\nb {}\r\n\r\ni {}\r\n"},
        StyleCase{"EndOfTheStyleElement", "p {}\r\n</style><script>alert(1)</script>\r\n",
                  "p {}\r\n<\\/style><script>alert(1)<\\/script>\r\n"},
        StyleCase{"EveryEndTagOpening", "a</b<</c</", "a<\\/b<<\\/c<\\/\r\n"},
        StyleCase{"LessThanWithoutSlash", "a < b /c/ <x>", "a < b /c/ <x>\r\n"},
        StyleCase{"WholeCommentsLeftOut",
                  "<!-- whole -->\n--> then <!--\r\nkept\n<!-- opens only\n--> closes only",
                  "kept\r\n<!-- opens only\r\n--> closes only\r\n"},
        StyleCase{"ALongCommentLineLeftOut", "a {}\n<!-- " + std::string(100, 'x') + " -->\nb {}",
                  "a {}\r\nb {}\r\n"},
        StyleCase{"ALongLineWrittenWhole", "x" + std::string(100, '<') + "/y</z\n",
                  "x" + std::string(100, '<') + "\\/y<\\/z\r\n"}),
    [](const ::testing::TestParamInfo<StyleCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quillpress
