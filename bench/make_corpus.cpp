// Writes generated text for the benchmarks to a file.
//   quillpress_corpus book MEGABYTES FILE     book-like prose (see corpus.h), Latin-1
//   quillpress_corpus utf8book MEGABYTES FILE the same prose in UTF-8, with em dashes
//   quillpress_corpus dashbook MEGABYTES FILE the UTF-8 book's text in 8-bit bytes
//   quillpress_corpus empty MEGABYTES FILE    empty lines only
//   quillpress_corpus short MEGABYTES FILE    lines of three bytes
//   quillpress_corpus line MEGABYTES FILE     one line without a break, no web address
//   quillpress_corpus urlline MEGABYTES FILE  one line that starts with a web address
//   quillpress_corpus code MEGABYTES FILE     source code and notes: snake_case names, "* "
//                                             bullets, pointers, unpaired _ and *
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corpus.h"

namespace {

// The book with every tenth space as a spaced em dash, so that most lines hold a few characters
// above U+007F: in UTF-8, or in 8-bit text where the dash is Windows-1252's byte 0x97 (the same
// book for comparison).
std::string WithDashes(const std::string& latin1, bool utf8) {
  std::string text;
  text.reserve(latin1.size() + latin1.size() / 20);
  int spaces = 0;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && utf8) {
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    } else if (c == ' ' && ++spaces % 10 == 0) {
      text.append(utf8 ? " \xE2\x80\x94 " : " \x97 ");
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// Text that is not kind to the stages: lines of code and notes whose underscores and asterisks
// seldom pair up (snake_case names, pointers, "* " bullet lines, a lone "*/"), so the emphasis
// state flips back and forth from line to line, with markup characters on most lines, short and
// empty lines between, LF line ends, and now and then an address.
std::string MakeCode(std::size_t bytes) {
  static const char* const kLines[] = {
      "static int read_line_count(const char *file_name, size_t *out_count) {",
      "  for (size_t i = 0; i < max_items && items[i] != NULL; ++i) total += items[i]->size;",
      "  if (flags & OPT_KEEP_TABS) return *buffer_end - *buffer_start;",
      "}",
      "",
      "* read the whole file into one buffer first",
      "* then split it at CR LF, a lone CR or a lone LF",
      "/* a_b * c_d: see http://example.org/spec_v2 for the rules */",
      "#define MAX_LINE_LENGTH 4096  // bytes, \"a_line\" <= this",
      "  const char *title = get_title(doc_ptr, &title_len);",
      "",
      "Notes: the snake_case names and 2 * 3 * 4 products leave markers open.",
  };
  std::string text;
  text.reserve(bytes + 128);
  // A fixed pseudo-random walk over the lines (the same text on every run).
  std::uint32_t state = 1;
  while (text.size() < bytes) {
    state = state * 1103515245u + 12345u;
    text.append(kLines[(state >> 16) % (sizeof kLines / sizeof kLines[0])]);
    text.push_back('\n');
  }
  return text;
}

std::string Make(std::string_view shape, std::size_t bytes) {
  using quillpress::bench::MakeCorpus;
  if (shape == "book") return MakeCorpus(bytes);
  if (shape == "utf8book") return WithDashes(MakeCorpus(bytes), true);
  if (shape == "dashbook") return WithDashes(MakeCorpus(bytes), false);
  if (shape == "empty") return std::string(bytes, '\n');
  if (shape == "code") return MakeCode(bytes);
  if (shape == "short") {
    std::string text;
    text.reserve(bytes + 5);
    while (text.size() < bytes)
      text.append("ab.\n");
    return text;
  }
  if (shape == "line" || shape == "urlline") {
    // Prose run together into one line: every break becomes a space.
    std::string text = MakeCorpus(bytes);
    for (char& c : text) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    if (shape == "urlline") return "http://example.org/" + text;
    // No web word anywhere: the corpus's addresses are turned into plain words.
    for (std::size_t at = 0; (at = text.find("http", at)) != std::string::npos;)
      text[at] = 'H', text[at + 1] = 'X';
    for (std::size_t at = 0; (at = text.find("www", at)) != std::string::npos;)
      text[at] = 'v';
    for (std::size_t at = 0; (at = text.find("WWW", at)) != std::string::npos;)
      text[at] = 'v';
    return text;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: quillpress_corpus book|utf8book|dashbook|empty|short|line|urlline|code "
                 "MEGABYTES FILE\n");
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
  const std::string text = Make(argv[1], bytes);
  if (text.empty() && bytes != 0) {
    std::fprintf(stderr, "unknown shape \"%s\"\n", argv[1]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
