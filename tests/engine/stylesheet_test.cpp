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
                  "x" + std::string(100, '<') + "\\/y<\\/z\r\n"},
        // What the document cannot hold as itself becomes a CSS escape: a backslash, the
        // character's code point in hexadecimal and one space.
        StyleCase{"Utf8CharactersEscaped",
                  "p { margin: 0 } /* \xE2\x80\x94 a dash */\nq { x: "
                  "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" }",
                  "p { margin: 0 } /* \\2014  a dash */\r\nq { x: \"\\E9 \\20AC \\1F600 \" }\r\n"},
        StyleCase{"Windows1252PunctuationEscaped", "q { quotes: \"\x93\" \"\x94\" } /* \x80 */",
                  "q { quotes: \"\\201C \" \"\\201D \" } /* \\20AC  */\r\n"},
        StyleCase{"Latin1LettersOf8BitTextKept",
                  "/* caf\xE9 \xA0\xFF\tx, and more than a block of text after them: \xE9t\xE9 */",
                  "/* caf\xE9 \xA0\xFF\tx, and more than a block of text after them: \xE9t\xE9 "
                  "*/\r\n"},
        StyleCase{
            "EscapesAmongLongRunsOfText",
            "a { content: \"more than a block of text\x93\x01 and more than a block again\" }",
            "a { content: \"more than a block of text\\201C \\FFFD  and more than a block "
            "again\" }\r\n"},
        StyleCase{"ControlCharactersAndNulReplaced",
                  std::string("a\x01"
                              "b\x1B"
                              "c\0d\x7F\x0C",
                              9),
                  "a\\FFFD b\\FFFD c\\FFFD d\\FFFD \\FFFD \r\n"},
        StyleCase{"UndefinedWindows1252BytesReplaced", "\x81\x8D\x8F\x90\x9D",
                  "\\FFFD \\FFFD \\FFFD \\FFFD \\FFFD \r\n"},
        StyleCase{"C1CharactersOfUtf8StandForWindows1252", "\xC2\x93x\xC2\x94 \xC2\x81 \xC3\xA9",
                  "\\201C x\\201D  \\FFFD  \\E9 \r\n"},
        // The whole file decides: one byte that is no UTF-8 makes it 8-bit text from its start.
        StyleCase{"OneFaultMakesTheWholeStylesheet8Bit", "\xE2\x80\x94\n\x93",
                  "\xE2\\20AC \\201D \r\n\\201C \r\n"},
        StyleCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFp {}\n\xEF\xBB\xBF", "p {}\r\n\\FEFF \r\n"},
        StyleCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", ""},
        // With the mark a stylesheet is UTF-8 however malformed: each byte that is no part of a
        // whole character is replaced, a character cut short by a line break included.
        StyleCase{"MalformedUtf8AfterTheMarkReplacedByteByByte",
                  "\xEF\xBB\xBF"
                  "a\xE9"
                  "b\xE2\x80\n\xC0\xAF\xED\xA0\x80\xF5\xE2\x80\x94",
                  "a\\FFFD b\\FFFD \\FFFD \r\n"
                  "\\FFFD \\FFFD \\FFFD \\FFFD \\FFFD \\FFFD \\2014 \r\n"},
        StyleCase{"EscapesAndEndTags", "\x93</style><\x01/x", "\\201C <\\/style><\\FFFD /x\r\n"},
        // A backslash and a character is the character (a CSS escape): the escape that the
        // character becomes takes that backslash as its own.
        StyleCase{"ABackslashBeforeACharacterEscaped",
                  "a { content: \"\\\x93 \\\\\x94 \\\\\\\x01 \\x\x80\" }",
                  "a { content: \"\\201C  \\\\\\201D  \\\\\\FFFD  \\x\\20AC \" }\r\n"},
        StyleCase{"ABackslashBeforeAUtf8CharacterEscaped", "a { content: \"\\\xE2\x80\x94\" }",
                  "a { content: \"\\2014 \" }\r\n"},
        StyleCase{"WholeCommentsLeftOutWhateverTheyHold", "<!-- \x93\x01 -->\na", "a\r\n"}),
    [](const ::testing::TestParamInfo<StyleCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quillpress
