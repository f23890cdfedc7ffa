// Huge inputs of one kind of byte each: the job's time must grow with the input's length only.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <fstream>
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
      {"underscores", "_", size / 2 * 7},
      {"less-than signs", "<", size * 6},
      // An address this long makes no link: the line is its text.
      {"http", "http", size},
      {"www.", "www.", size},
      {"ampersands", "&a", size / 2 * 7},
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

#ifndef _WIN32
// A stylesheet of many megabytes of empty lines streams into the head: the job's peak memory, in a
// process of its own, stays a few megabytes (held as a list of lines, it took 16 bytes a line).
TEST(Pathological, AHugeStylesheetStreamsInBoundedMemory) {
  testing::TempDir dir;
  const std::size_t lines = 40'000'000;
  {
    std::ofstream css(dir.file("huge.css"), std::ios::binary);
    const std::string block(1 << 20, '\n');
    for (std::size_t written = 0; written < lines; written += block.size())
      css << block.substr(0, std::min(block.size(), lines - written));
  }
  const std::string source = dir.write("s.txt", "text\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FixedJobOptions options;
    options.includeCss = true;
    options.cssFile = dir.file("huge.css");
    Options = &options;
    SourceFile = source;
    testing::RecordingObserver observer;
    observer.recordProgress = false;
    ::_exit(ConvertFile(observer) == ConversionResult::kFinished ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // ru_maxrss is in kilobytes; the test process itself is part of it.
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak " << usage.ru_maxrss << " KB";
  std::ifstream document(dir.file("s.html"), std::ios::binary | std::ios::ate);
  EXPECT_GT(static_cast<std::size_t>(document.tellg()), 2 * lines);
}
#endif

}  // namespace
}  // namespace quillpress
