#include "base/text.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// Where the link starts: the first exact-case "http" when the line holds "http" in any case,
// else the first exact-case "www." when it holds "www." in any case. A line whose "http" is only
// in another case gets no link, even when it has an exact-case "www.".
std::size_t LinkStart(std::string_view line) {
  // Most lines hold neither word; the quick test settles them in one pass.
  if (!HoldsWebWord(line)) return std::string_view::npos;
  if (ContainsNoCase(line, "http")) return line.find("http");
  if (ContainsNoCase(line, "www.")) return line.find("www.");
  return std::string_view::npos;
}

}  // namespace

void MakeLink(std::string_view line, std::string& out) {
  const std::size_t start = LinkStart(line);
  if (start == std::string_view::npos) {
    out.append(line);
    return;
  }
  // The address ends at the first space, closing parenthesis or closing square bracket, or at
  // the end of the line; the stop character stays outside the link.
  std::size_t end = line.find_first_of(" )]", start);
  if (end == std::string_view::npos) end = line.size();
  const std::string_view address = line.substr(start, end - start);
  // An address that already names its scheme is its own target; "https://" counts too, since
  // prefixing "http://" to it would make a link that leads nowhere.
  const bool hasScheme = address.starts_with("http://") || address.starts_with("https://");

  out.reserve(out.size() + line.size() + address.size() + 32);
  out.append(line.substr(0, start));
  out.append("<a href=\"");
  if (!hasScheme) out.append("http://");
  out.append(address);
  out.append("\">");
  out.append(address);
  out.append("</a>");
  out.append(line.substr(end));
}

std::string MakeLink(std::string_view line) {
  std::string out;
  MakeLink(line, out);
  return out;
}

}  // namespace quillpress
