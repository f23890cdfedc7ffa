/*
 * Builds a document's title and the opening lines of its HTML head as strings.
 */
#include "engine/document.h"

#include "base/build_info.h"
#include "base/file_names.h"
#include "base/text.h"

namespace quillpress {

std::string DocumentTitle(std::string_view targetFile) {
  // A name such as "a.html.b.html" gives "a.b", since inner matches go too.
  return RemoveAll(FileNamePart(targetFile), ".html");
}

std::string DocumentHeadStart(std::string_view title) {
  std::string head;
  head.reserve(512);
  auto line = [&head](std::string_view text) {
    head.append(text);
    head.append("\r\n");
  };
  // The declaration stays open here; the next line's ">" closes it, so the two must stay together.
  line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Strict//EN\"");
  line("\"http://www.w3.org/TR/html4/strict.dtd\">");
  line("<html>");
  line("<head>");
  line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
  line(std::string("<meta name=\"author\" content=\"quillpress by Orrinvale (") + kHomePageAddress +
       ")\">");
  line(std::string("<title>").append(title).append("</title>"));
  return head;
}

}  // namespace quillpress
