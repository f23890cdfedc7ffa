#include "base/line_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/input_file.h"
#include "base/line_breaks.h"
#include "base/line_list.h"
#include "fuzz/reference_split.h"
#include "test_support.h"

namespace quillpress {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Every line the reader gives, put together from its pieces; checks each piece on the way.
Lines ReadAll(LineReader& reader, std::string_view text) {
  Lines lines;
  std::string line;
  LinePiece piece;
  while (reader.next(piece)) {
    EXPECT_EQ(text.substr(piece.offset, piece.bytes.size()), piece.bytes) << "offset";
    if (!piece.lineEnds) {
      EXPECT_EQ(piece.bytes.size(), reader.capacity()) << "a segment fills";
    }
    line.append(piece.bytes);
    if (piece.lineEnds) {
      lines.push_back(line);
      line.clear();
    }
  }
  EXPECT_TRUE(line.empty()) << "the last line ended";
  return lines;
}

// The line-list rules, through buffers of every size from one byte to past the whole text, and
// over the bytes where they are (the line list's way).
TEST(LineReader, AnyBufferSizeSplitsByTheRules) {
  const std::string texts[] = {
      "",           "abc",
      "a\r\nb\r\n", "a\nb",
      "a\rb\r",     "a\n\rb",
      "\r\n\r\n\n", "ab\r",
      "\n",         "a\r\r\nb\n\n\rc",
      "x\0y\r\nz"s, "long line of several words\r\nshort\rlast line without a break",
  };
  for (const std::string& text : texts) {
    const Lines expected = testing::SplitByteByByte(text);
    for (std::size_t capacity = 1; capacity <= text.size() + 2; ++capacity) {
      MemorySource source(text);
      LineReader reader(source, capacity);
      EXPECT_EQ(ReadAll(reader, text), expected) << "capacity " << capacity << ": " << text;
    }
    LineReader inPlace(text);
    EXPECT_EQ(ReadAll(inPlace, text), expected) << "in place: " << text;
    EXPECT_EQ(LineList::FromText(text).ToStrings(), expected) << text;
  }
}

// What gatherLines() gathers, split back into its lines by the lengths it told of: each line is
// checked against the last byte told with it and the byte between it and the one before.
struct Gathered {
  Lines lines;
  bool ended = false;
  LineReader::Gathering gathering;
};
template <typename Rule>
Gathered Gather(LineReader& reader, std::string& copy, std::size_t room, Rule rule) {
  Gathered gathered;
  std::vector<std::pair<std::size_t, int>> told;
  bool goesOn = false;
  gathered.ended = reader.gatherLines(copy.data(), room, '|', gathered.gathering,
                                      [&](std::size_t length, int lastByte) {
                                        told.emplace_back(length, lastByte);
                                        goesOn = rule(length);
                                        return goesOn;
                                      });
  EXPECT_EQ(gathered.ended, !told.empty() && !goesOn);
  std::size_t at = 0;
  for (const auto& [length, lastByte] : told) {
    if (!gathered.lines.empty()) {
      EXPECT_EQ(copy[at++], '|') << "the byte between";
    }
    const std::string line = copy.substr(at, length);
    EXPECT_EQ(lastByte, line.empty() ? -1 : static_cast<unsigned char>(line.back()));
    gathered.lines.push_back(line);
    at += length;
  }
  EXPECT_EQ(gathered.gathering.first, told.empty());
  if (!told.empty()) {
    EXPECT_EQ(gathered.gathering.size, at);
  }
  return gathered;
}

// Lines gathered as their ends are found (the joining's way) are the lines next() gives, wherever
// they end: at a step of the copy's 32 bytes or next to one, at the end of the bytes read (a CR
// there leaves its break unsettled), past the room, or behind bytes that only look like a break
// (a tab); for as long as a rule says that a line goes on, and a line left ungathered is the
// next one next() gives.
TEST(LineReader, GatheredLinesSplitByTheRules) {
  const std::string a31(31, 'a');
  const std::string a32(32, 'a');
  const std::string a33(33, 'a');
  const std::string texts[] = {
      a31 + "\r\n" + a32 + "\n" + a33 + "\r" + a32,
      a32 + "\r",
      a33 + "\r\n\r\n",
      "first\r\ntab\tand\x0b\x0c\x0e\x0f\x08 then\r\nmore\tafter",
      "\n\r\n\r" + a32 + a31 + "\r\n" + a32 + a32 + "\n",
      "one\r\ntwo\r\nthree\nfour\rfive\n\rsix\r\n\r\nseven",
  };
  struct Rule {
    const char* name;
    bool (*goesOn)(std::size_t length);
  };
  const Rule rules[] = {
      {"never", [](std::size_t) { return false; }},
      {"always", [](std::size_t) { return true; }},
      {"after odd lengths", [](std::size_t length) { return length % 2 == 1; }},
  };
  for (const std::string& text : texts) {
    const Lines expected = testing::SplitByteByByte(text);
    for (const Rule& rule : rules) {
      for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{32},
                               std::size_t{33}, std::size_t{100}}) {
        for (std::size_t capacity = 1; capacity <= text.size() + 2; ++capacity) {
          const std::string how = std::string(rule.name) + ", room " + std::to_string(room) +
                                  ", capacity " + std::to_string(capacity) + ": " + text;
          MemorySource source(text);
          LineReader reader(source, capacity);
          std::string copy(room + LineReader::kCopyOverrun, '\0');
          Lines lines;
          std::string line;
          LinePiece piece;
          std::size_t gathered = 0;
          for (;;) {
            if (line.empty()) {
              const Gathered g = Gather(reader, copy, room, rule.goesOn);
              if (!g.lines.empty()) {
                EXPECT_EQ(text.substr(g.gathering.start, g.lines[0].size()), g.lines[0]) << how;
              }
              lines.insert(lines.end(), g.lines.begin(), g.lines.end());
              gathered += g.lines.size();
            }
            if (!reader.next(piece)) break;
            EXPECT_EQ(text.substr(piece.offset, piece.bytes.size()), piece.bytes) << "offset";
            line.append(piece.bytes);
            if (piece.lineEnds) {
              lines.push_back(line);
              line.clear();
            }
          }
          EXPECT_EQ(lines, expected) << how;
          // With room for every line and all the bytes read at once, lines are gathered.
          if (room == 100 && capacity > text.size() && expected.size() > 2) {
            EXPECT_GT(gathered, 0u) << how;
          }
        }
      }
    }
  }
}

// A gathering goes on after bytes the caller added to it (a line read as pieces, say), with the
// byte between written over whatever followed them.
TEST(LineReader, GatheringGoesOnAfterBytesTheCallerAdded) {
  const std::string text = "ab\r\ncd\r\nef\r\ngh\r\n";
  MemorySource source(text);
  LineReader reader(source, 64);
  LinePiece piece;
  ASSERT_TRUE(reader.next(piece));
  std::string copy = std::string(piece.bytes) + std::string(64, '\r');
  LineReader::Gathering gathering;
  gathering.size = piece.bytes.size();
  gathering.first = false;
  EXPECT_TRUE(reader.gatherLines(copy.data(), 32, '|', gathering,
                                 [](std::size_t, int lastByte) { return lastByte == 'd'; }));
  EXPECT_EQ(copy.substr(0, gathering.size), "ab|cd|ef");
  ASSERT_TRUE(reader.next(piece));
  EXPECT_EQ(piece.bytes, "gh");
}

TEST(LineReader, RestartsAtALineStart) {
  const std::string text = "one\r\ntwo\rthree\nfour";
  for (std::size_t capacity : {2, 4, 64}) {
    MemorySource source(text);
    LineReader reader(source, capacity);
    EXPECT_EQ(ReadAll(reader, text), (Lines{"one", "two", "three", "four"}));
    reader.restart(text.find("three"));
    EXPECT_EQ(ReadAll(reader, text), (Lines{"three", "four"})) << capacity;
    reader.restart(0);
    EXPECT_EQ(ReadAll(reader, text), (Lines{"one", "two", "three", "four"})) << capacity;
  }
}

TEST(LineReader, SkipsRunsOfEmptyLinesInOneStep) {
  const std::string text = "a\n\n\r\n\r\rb\n";
  MemorySource source(text);
  LineReader reader(source, 64);
  LinePiece piece;
  ASSERT_TRUE(reader.next(piece));
  EXPECT_EQ(piece.bytes, "a");
  EXPECT_EQ(reader.skipEmptyLines(UINT64_MAX),
            4u);  // "\n", "\r\n", "\r" and "\r" each end an empty line
  ASSERT_TRUE(reader.next(piece));
  EXPECT_EQ(piece.bytes, "b");
  EXPECT_EQ(reader.skipEmptyLines(UINT64_MAX), 0u);
  EXPECT_FALSE(reader.next(piece));
}

TEST(LineReader, SkipsNoBreakThatEndsTheLineBeingRead) {
  // Capacity 2: "ab" comes as a segment, and the "\n" after it ends that line, not an empty one.
  const std::string text = "ab\n\ncd";
  MemorySource source(text);
  LineReader reader(source, 2);
  LinePiece piece;
  ASSERT_TRUE(reader.next(piece));
  EXPECT_FALSE(piece.lineEnds);
  EXPECT_EQ(reader.skipEmptyLines(UINT64_MAX), 0u);
  EXPECT_EQ(ReadAll(reader, text), (Lines{"", "", "cd"}));
}

// Texts with runs of breaks longer than a block of 64 bytes, in every mix of CR and LF, and the
// short cases of the line-list rules.
const std::vector<std::string>& TextsWithRunsOfBreaks() {
  static const std::vector<std::string> texts = [] {
    std::string crLf;
    for (int i = 0; i < 100; ++i)
      crLf += "\r\n";
    std::string mixed;
    for (int i = 0; i < 300; ++i)
      mixed += "\n\r\r\n\r"[i % 5];
    return std::vector<std::string>{
        "",
        "abc",
        "a\r\nb\r\n",
        "a\n\rb",
        "ab\r",
        "a\r\r\nb\n\n\rc",
        std::string(200, '\n') + "x",
        "x" + std::string(130, '\r') + "y\r",
        "t" + crLf + "u" + crLf + "\rv\n" + crLf.substr(1),
        mixed + "end of a line long enough to cross a block of sixty-four bytes\r" + mixed,
    };
  }();
  return texts;
}

// Skipping empty lines, a block of 64 breaks at a time where it can, then reading the next line:
// the lines of a line list, through buffers of several sizes.
TEST(LineReader, SkippedRunsOfEmptyLinesAreTheLinesOfALineList) {
  for (const std::string& text : TextsWithRunsOfBreaks()) {
    const Lines expected = LineList::FromText(text).ToStrings();
    for (std::size_t capacity : {1, 2, 63, 64, 65, 100, 129, 4096}) {
      MemorySource source(text);
      LineReader reader(source, capacity);
      Lines lines;
      std::string line;
      LinePiece piece;
      for (;;) {
        // At most two at a time, or as many as there are.
        const std::uint64_t most = capacity % 2 == 0 ? 2 : UINT64_MAX;
        if (line.empty()) lines.insert(lines.end(), reader.skipEmptyLines(most), "");
        if (!reader.next(piece)) break;
        line.append(piece.bytes);
        if (piece.lineEnds) {
          lines.push_back(line);
          line.clear();
        }
      }
      EXPECT_EQ(lines, expected) << "capacity " << capacity << ": " << text;
    }
  }
}

// The counting pass's way: each line's length and last byte, or runs of short lines as their
// number, in order; for the texts above and the edges of its windows of 64 bytes, through buffers
// of several sizes and with lines short below several lengths.
TEST(LineReader, CountingPassSeesTheLinesOfALineList) {
  const auto repeat = [](std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
      text += piece;
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  std::vector<Case> cases = {
      {"a CR LF split by a window's end", std::string(63, 'a') + "\r\n" + repeat("bc\r\n", 40)},
      {"a lone CR at a window's end", std::string(63, 'a') + "\r" + repeat("b\r", 40)},
      {"lines of exactly 50 bytes", repeat(std::string(50, 'x') + "\n", 6)},
      {"lines of 49 bytes", repeat(std::string(49, 'x') + "\r\n", 6)},
      {"lines of 32 and of 33 bytes among short ones",
       repeat("a\nb\n" + std::string(32, 'x') + "\nc\n" + std::string(33, 'y') + "\n", 6)},
      {"short lines in runs", repeat("ab\n", 100) + repeat("ab\r\n", 100) + repeat("ab\r", 100)},
      {"a long line among short ones",
       repeat("ab\n", 30) + std::string(70, 'y') + repeat("\nab", 30)},
      {"empty lines after a line", "z" + repeat("\r\n", 64) + repeat("\n", 130) + "z."},
      {"breaks ending in a CR before a window of LFs", repeat("\n", 63) + "\r" + repeat("\n", 128)},
  };
  for (const std::string& text : TextsWithRunsOfBreaks())
    cases.push_back({"a text with runs of breaks", text});
  for (const Case& c : cases) {
    const Lines expected = testing::SplitByteByByte(c.text);
    for (std::size_t capacity : {1, 63, 64, 65, 100, 129, 4096}) {
      for (std::uint64_t shortBelow : {0, 1, 3, 32, 33, 50, 64, 65, 1000}) {
        MemorySource source(c.text);
        LineReader reader(source, capacity);
        std::size_t seen = 0;
        bool inOrder = true;
        reader.forEachLine(
            shortBelow,
            [&](std::uint64_t length, int lastByte) {
              const std::string& line = seen < expected.size() ? expected[seen] : "";
              inOrder = inOrder && seen < expected.size() && length == line.size() &&
                        length >= shortBelow &&
                        lastByte == (line.empty() ? -1 : static_cast<unsigned char>(line.back()));
              ++seen;
            },
            [&](std::uint64_t count) {
              for (; count > 0; --count, ++seen)
                inOrder = inOrder && seen < expected.size() && expected[seen].size() < shortBelow;
            });
        EXPECT_TRUE(inOrder && seen == expected.size())
            << c.name << ", capacity " << capacity << ", short below " << shortBelow;
      }
    }
  }
}

// Lines taken whole a few at a time, with next() between: the lines of a line list, wherever a
// taking stops. The taking that stops after a line whose CR ends its window of 64 bytes leaves the
// LF after it read, as part of that line's break.
TEST(LineReader, TakingAFewLinesAtATimeSeesTheLinesOfALineList) {
  struct Case {
    std::string name;
    std::string text;
  };
  std::vector<Case> cases;
  for (const std::string lead : {"", ".\r", ".\r.\r", "ab\n.\r\n"}) {
    for (std::size_t length = 58; length <= 70; ++length) {
      for (const auto& [breaks, named] : {std::pair<std::string, std::string>{"\r\n", "CR LF"},
                                          {"\r", "CR"},
                                          {"\n\r", "LF CR"}}) {
        cases.push_back({std::to_string(lead.size()) + " bytes of short lines, then " +
                             std::to_string(length) + " bytes and " + named,
                         lead + std::string(length, 'a') + breaks + "b\r\nc\n\nd"});
      }
    }
  }
  const auto noMarks = [](const unsigned char*, std::size_t) { return std::uint64_t{0}; };
  for (const Case& c : cases) {
    const Lines expected = testing::SplitByteByByte(c.text);
    for (std::uint64_t most = 1; most <= 4; ++most) {
      MemorySource source(c.text);
      LineReader reader(source, 4096);
      Lines lines;
      const auto take = [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
      };
      LinePiece piece;
      for (;;) {
        reader.takeLines(most, 8, LineTaker{noMarks, take, take});
        if (!reader.next(piece)) break;
        lines.emplace_back(piece.bytes);
      }
      EXPECT_EQ(lines, expected) << c.name << ", at most " << most << " at a time";
    }
  }
}

class InputFileTest : public ::testing::Test {
 protected:
  std::string read(InputFile& file) {
    std::string bytes;
    char buffer[4];
    while (const std::size_t got = file.read(buffer, sizeof buffer))
      bytes.append(buffer, got);
    return bytes;
  }
  testing::TempDir dir_;
};

// Windows lets nobody write an input while it is read (see windows_file_test.cpp).
#ifndef _WIN32
TEST_F(InputFileTest, ReadsNoFurtherThanTheSizeItHadWhenOpened) {
  const std::string path = dir_.write("grow.txt", "first\n");
  InputFile file(path);
  { std::ofstream(path, std::ios::app) << "appended\n"; }
  EXPECT_EQ(read(file), "first\n");
  try {
    file.throwIfChanged();
    FAIL() << "a file that grew counts as changed";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), FileChangedError());
    EXPECT_EQ(e.code().message(), "The file changed while it was being read");
  }
}

TEST_F(InputFileTest, AFileCutShortWhileReadIsAChange) {
  const std::string path = dir_.write("cut.txt", "0123456789");
  InputFile file(path);
  ASSERT_EQ(::truncate(path.c_str(), 3), 0);
  EXPECT_THROW(read(file), std::system_error);
  char byte;
  EXPECT_THROW(file.readAt(5, &byte, 1), std::system_error);
}
#endif

TEST_F(InputFileTest, AnUnchangedFileReadsWholeAndAgainAfterASeek) {
  const std::string path = dir_.write("same.txt", "0123456789");
  InputFile file(path);
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(read(file), "0123456789");
  file.seek(4);
  EXPECT_EQ(read(file), "456789");
  char two[2];
  file.readAt(1, two, 2);
  EXPECT_EQ(std::string(two, 2), "12");
  EXPECT_NO_THROW(file.throwIfChanged());
}

// The fingerprint of a reading covers each byte once, in order, however often the reading goes
// back over some; other bytes give another.
TEST_F(InputFileTest, AReadingThatGoesBackHasTheFingerprintOfOneStraightReading) {
  const std::string path = dir_.write("print.txt", "0123456789abcdef");
  InputFile file(path);
  file.seek(2);
  file.fingerprintFrom(2);
  EXPECT_EQ(read(file), "23456789abcdef");
  const std::uint64_t straight = file.fingerprint();

  file.seek(2);
  file.fingerprintFrom(2);
  char some[6];
  ASSERT_EQ(file.read(some, sizeof some), sizeof some);
  file.seek(3);
  EXPECT_EQ(read(file), "3456789abcdef");
  EXPECT_EQ(file.fingerprint(), straight);

  InputFile other(dir_.write("other.txt", "0123456789abcdeF"));
  other.seek(2);
  other.fingerprintFrom(2);
  read(other);
  EXPECT_NE(other.fingerprint(), straight);
}

#ifdef __linux__
// /proc says its files are empty whatever they hold: read as empty they would make an empty
// document.
TEST_F(InputFileTest, RefusesAFileThatSaysItIsEmptyButIsNot) {
  try {
    InputFile file("/proc/version");
    ADD_FAILURE() << "opened";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), UnknownSizeError());
    EXPECT_EQ(e.code().message(), "The size of the file is not known");
  }
  InputFile empty(dir_.write("empty.txt", ""));
  EXPECT_EQ(read(empty), "");
}
#endif

TEST_F(InputFileTest, RefusesWhatIsNoRegularFile) {
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  std::vector<Case> cases = {Case{"Missing", dir_.file("missing.txt"), ENOENT},
                             Case{"Folder", dir_.path().string(), EISDIR}};
#ifndef _WIN32
  const std::string fifo = dir_.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back(Case{"Pipe", fifo, EINVAL});
#endif
  for (const Case& c : cases) {
    try {
      InputFile file(c.path);
      ADD_FAILURE() << c.name << " opened";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::generic_category().default_error_condition(c.error)) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillpress
