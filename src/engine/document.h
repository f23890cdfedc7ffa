#pragma once

#include <string>
#include <string_view>

namespace quillpress {

// The title of a document: the file-name part of its path with every ".html" removed.
std::string DocumentTitle(std::string_view targetFile);

// The fixed head of every document in two parts, each line followed by CR LF: from the document
// type to the title, and from "</head>" to "<body>". The style element, when there is one, goes
// between them (WriteStyleElement).
std::string DocumentHeadStart(std::string_view title);
inline constexpr std::string_view kDocumentHeadEnd = "</head>\r\n<body>\r\n";

// What the body holds when the text gives no paragraph (it is empty, or holds empty lines only):
// HTML 4.01 Strict wants a block in every body, and an empty division shows nothing.
inline constexpr std::string_view kEmptyBody = "<div></div>\r\n";

// The two closing lines.
inline constexpr std::string_view kDocumentTail = "</body>\r\n</html>\r\n";

}  // namespace quillpress
