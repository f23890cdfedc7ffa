/*
 * Compares the name, the folder and the changed extension of sample paths with a table of expected
 * results.
 */
#include "base/file_names.h"

#include <gtest/gtest.h>

namespace quillpress {
namespace {

TEST(FileNames, Parts) {
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
    const char* html;
  };
  // Only the last dot of the name counts: a.b.txt becomes a.b.html, the dot in my.dir is left
  // alone, and .hidden is all extension, which leaves .html.
  const Case cases[] = {
      {"/tmp/report.txt", "report.txt", "/tmp/", "/tmp/report.html"},
      {"README", "README", "", "README.html"},
      {"dir/a.b.txt", "a.b.txt", "dir/", "dir/a.b.html"},
      {"x.html.txt", "x.html.txt", "", "x.html.html"},
      {"my.dir/noext", "noext", "my.dir/", "my.dir/noext.html"},
      {"/a/.hidden", ".hidden", "/a/", "/a/.html"},
      {"/a/b/", "", "/a/b/", "/a/b/.html"},
      {"page.html", "page.html", "", "page.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(DirectoryPart(c.path), c.dir) << c.path;
    EXPECT_EQ(ChangeExtension(c.path, ".html"), c.html) << c.path;
  }
}

}  // namespace
}  // namespace quillpress
