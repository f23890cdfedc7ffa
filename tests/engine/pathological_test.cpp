// Huge inputs of one kind of byte each: the job's time must grow with the input's length only.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/convert.h"
#include "engine/stages.h"
#include "recording_observer.h"
#include "test_support.h"

namespace quillpress {
namespace {

// Converts `text` with the default options and returns the document's body.
std::string ConvertBody(const std::string& text) {
  testing::TempDir dir;
  FixedJobOptions options;
  Options = &options;
  SourceFile = dir.write("long.txt", text);
  testing::RecordingObserver observer;
  observer.recordProgress = false;
  EXPECT_EQ(ConvertFile(observer), ConversionResult::kFinished);
  Options = nullptr;
  ItalicOpen = BoldOpen = false;
  const std::string document = testing::ReadFile(TargetFile);
  const std::size_t start = document.find("<body>\r\n") + 8;
  return document.substr(start, document.rfind("</body>") - start);
}

// Ten-megabyte lines of the bytes that each stage works on convert in time proportional to their
// length; a search that restarts at every byte would take hours here (ctest's timeout fails it).
TEST(Pathological, LongLinesConvertInLinearTime) {
  struct LongLine {
    const char* name;
    std::string unit;
    std::size_t bodySize;  // of the paragraph, without "<p>", "</p>" and the line break
  };
  const std::size_t size = 10'000'000;
  const LongLine lines[] = {
      {"underscores", "_", size / 2 * 7}, {"less-than signs", "<", size * 6},
      {"http", "http", size * 2 + 22},  // linked: the address twice, "http://" and the tags
      {"www.", "www.", size * 2 + 22},    {"ampersands", "&a", size / 2 * 7},
  };
  for (const LongLine& line : lines) {
    SCOPED_TRACE(line.name);
    std::string text;
    text.reserve(size + 2);
    while (text.size() < size)
      text += line.unit;
    text += "\r\n";
    EXPECT_EQ(ConvertBody(text).size(), line.bodySize + 9);
  }
}

}  // namespace
}  // namespace quillpress
