// Writes generated text for the benchmarks to a file.
//   quillpress_corpus book MEGABYTES FILE     book-like prose (see corpus.h), Latin-1
//   quillpress_corpus utf8book MEGABYTES FILE the same prose in UTF-8, with em dashes
//   quillpress_corpus dashbook MEGABYTES FILE the UTF-8 book's text in 8-bit bytes
//   quillpress_corpus empty MEGABYTES FILE    empty lines only
//   quillpress_corpus short MEGABYTES FILE    lines of three bytes
//   quillpress_corpus line MEGABYTES FILE     one line without a break, no web address
//   quillpress_corpus urlline MEGABYTES FILE  one line that starts with a web address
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

std::string Make(std::string_view shape, std::size_t bytes) {
  using quillpress::bench::MakeCorpus;
  if (shape == "book") return MakeCorpus(bytes);
  if (shape == "utf8book") return WithDashes(MakeCorpus(bytes), true);
  if (shape == "dashbook") return WithDashes(MakeCorpus(bytes), false);
  if (shape == "empty") return std::string(bytes, '\n');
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
                 "usage: quillpress_corpus book|utf8book|dashbook|empty|short|line|urlline "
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
