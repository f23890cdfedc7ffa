#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/processor.h"
#include "engine/entity_list.h"
#include "engine/output_buffer.h"
#include "engine/rewrite.h"
#include "engine/rewrite_loop.h"

namespace quillpress {
namespace {

struct Written {
  std::string text;
  RewriteOutcome outcome;
  EmphasisState state;
};

bool operator==(const RewriteOutcome& a, const RewriteOutcome& b) {
  return a.trigger == b.trigger && a.webWord == b.webWord && a.webFrom == b.webFrom &&
         a.mayFormWebWord == b.mayFormWebWord && a.unfinished == b.unfinished;
}

// Only where the program has the AVX2 code to compare.
#ifdef QUILLPRESS_AVX2

struct TableCase {
  const char* name;
  bool escape;
  bool emphasis;
  bool utf8;
  bool entities;
};

// The rewrite with blocks of 32 bytes (where the processor has AVX2) against the blocks of the
// build, on random lines long enough for the blocks that read only the line's bytes, over several
// makings of room, with every byte the tests flag at every offset: the same bytes, outcome and
// emphasis state. (A rewrite stopped at a trigger word leaves its output to the caller to take
// back, so only the outcome counts then.)
TEST(RewriteBlocks, WideBlocksAgreeWithTheBuildsBlocks) {
  if (!HasAvx2()) GTEST_SKIP() << "the processor has no AVX2, or QUILLPRESS_NO_AVX2 is set";
  const EntityList list =
      EntityList::FromText("\xe9\t&eacute;\n\xa0\t\na\tA!\n\xb5\t_mu_\nq\thttp\n");
  const TableCase tables[] = {
      {"Escape", true, false, false, false},      {"EscapeWithEntities", true, false, false, true},
      {"Emphasis", false, true, false, false},    {"Everything", true, true, false, true},
      {"EverythingUtf8", true, true, true, true}, {"Utf8Only", false, false, true, false},
  };
  const std::vector<std::string> pieces = {"a",
                                           "b",
                                           " ",
                                           "<",
                                           ">",
                                           "&",
                                           "\"",
                                           "_",
                                           "*",
                                           "t",
                                           "p",
                                           "w",
                                           "W",
                                           "h",
                                           "i>",
                                           "http",
                                           "www",
                                           "q",
                                           "\xe9",
                                           "\xa0",
                                           "\xb5",
                                           "\xff",
                                           "\xc3\xa9",
                                           "\xe2\x82\xac",
                                           "\xf0\x9f\x98\x80",
                                           "\x80"};
  std::mt19937 random(13);
  for (const TableCase& t : tables) {
    const RewriteTable table(t.entities ? &list : nullptr, t.escape, t.emphasis, t.utf8);
    const RewriteTable::Runs wideRuns = RewriteRunsAvx2(t.utf8);
    const RewriteTable::Runs buildRuns = RewriteLoop::Runs<scan::Blocks>(t.utf8);
    for (int round = 0; round < 3000; ++round) {
      std::string line;
      const std::size_t length = random() % 700;
      while (line.size() < length) {
        // Mostly runs of plain letters, so that whole blocks pass untouched too.
        line +=
            random() % 3 == 0 ? pieces[random() % pieces.size()] : std::string(random() % 40, 'x');
      }
      // The bytes past the line that a rewrite may read (LineReader::kReadAhead).
      std::string buffer = line + std::string(32, '_');
      const std::string_view text(buffer.data(), line.size());
      // No stop, a stop at a tag alone, a stop at any trigger word.
      const unsigned stops = random() % 3;
      const RewriteStops stopAt = stops == 2   ? RewriteStops::kTriggers
                                  : stops == 1 ? RewriteStops::kTags
                                               : RewriteStops::kNone;
      const bool readAhead = random() % 2 == 0;
      const std::size_t run = RewriteTable::RunIndex(stopAt, readAhead);
      const EmphasisState start{random() % 2 == 0, random() % 2 == 0};
      const auto write = [&](bool wide) {
        Written w;
        w.state = start;
        OutputBuffer out;
        out.append("kept|");
        w.outcome = (wide ? wideRuns : buildRuns)[run](text, table, &w.state, out);
        w.text = out.str();
        return w;
      };
      const Written narrow = write(false);
      const Written wide = write(true);
      ASSERT_TRUE(wide.outcome == narrow.outcome) << t.name << " " << line;
      ASSERT_EQ(wide.state, narrow.state) << t.name << " " << line;
      if (!narrow.outcome.trigger) {
        ASSERT_EQ(wide.text, narrow.text) << t.name << " " << line;
      }
    }
  }
}

#endif

// A rewrite that may read past the text (LineReader::kReadAhead) against one that may not, on
// texts of every length around the blocks' sizes, each byte one that the block tests flag, and
// the bytes past the text ones they flag too: the same bytes, outcome and emphasis state. The
// whole blocks are passed over by their test up to the last block that reads only what may be
// read, and the bytes past the text must count for nothing.
TEST(RewriteBlocks, ReadingPastTheTextChangesNothing) {
  const EntityList list = EntityList::FromText("\xe9\t&eacute;\n\xb5\t_mu_\n\xa0\thttp\n");
  struct Table {
    const char* name;
    RewriteTable table;
  };
  const Table tables[] = {
      {"Everything", RewriteTable(&list, true, true, false)},
      {"EverythingUtf8", RewriteTable(&list, true, true, true)},
      {"Emphasis", RewriteTable(nullptr, false, true, false)},
  };
  const std::string flagged = "<>&\"_*a\xe9\xb5\xa0\xc3\xa9 t";
  const std::string past = "<_*wwwhttp\xff\xe9" + std::string(32, '>');
  std::mt19937 random(7);
  for (const Table& t : tables) {
    for (std::size_t length = 0; length <= 140; ++length) {
      std::string line;
      for (std::size_t k = 0; k < length; ++k)
        line += flagged[random() % flagged.size()];
      const std::string buffer = line + past.substr(0, 32);
      const std::string_view text(buffer.data(), line.size());
      // No stop, a stop at a tag alone, a stop at any trigger word.
      for (const unsigned stops : {0u, 1u, 2u}) {
        const auto write = [&](bool readAhead) {
          Written w;
          w.state = {length % 2 == 0, length % 3 == 0};
          OutputBuffer out;
          out.append("kept|");
          w.outcome = Rewrite(text, t.table, &w.state, out, stops == 2, readAhead, stops == 1);
          w.text = out.str();
          return w;
        };
        const Written within = write(false);
        const Written ahead = write(true);
        const std::string how = std::string(t.name) + " length " + std::to_string(length);
        ASSERT_TRUE(ahead.outcome == within.outcome) << how;
        ASSERT_EQ(ahead.state, within.state) << how;
        if (!within.outcome.trigger) {
          ASSERT_EQ(ahead.text, within.text) << how;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillpress
