#pragma once

#include <string>
#include <string_view>

#include "base/line_list.h"

namespace quillpress {

// The title of a document: the file-name part of its path with every ".html" removed.
std::string DocumentTitle(std::string_view targetFile);

// The fixed head of every document, from the document type to "<body>", each line followed by
// CR LF. `stylesheet`, when not null, is embedded in a style element; its lines that hold a whole
// comment ("<!--" and "-->") are left out.
std::string DocumentHead(std::string_view title, const LineList* stylesheet);

// The two closing lines.
inline constexpr std::string_view kDocumentTail = "</body>\r\n</html>\r\n";

}  // namespace quillpress
