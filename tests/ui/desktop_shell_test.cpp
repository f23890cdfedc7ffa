// What the desktop shell hands to the system for a path or an address.
#include <gtest/gtest.h>

#include "platform/shell_desktop.h"

namespace quillpress {
namespace {

TEST(DesktopShellTest, WebAddressesStayAddressesAndEverythingElseIsALocalFile) {
  EXPECT_EQ(ShellUrl("https://orrinvale.example/"), QUrl("https://orrinvale.example/"));
  EXPECT_EQ(ShellUrl("HTTP://Example.org/a?b=c"), QUrl("HTTP://Example.org/a?b=c"));
  // A path with characters that mean something in a URL or to a shell stays one local file.
  const QUrl file = ShellUrl("/tmp/my report #1 & co?.html");
  EXPECT_TRUE(file.isLocalFile());
  EXPECT_EQ(file.toLocalFile(), "/tmp/my report #1 & co?.html");
  EXPECT_TRUE(ShellUrl("relative/http-notes.html").isLocalFile());
  EXPECT_TRUE(ShellUrl("httpdocs/index.html").isLocalFile());
}

}  // namespace
}  // namespace quillpress
