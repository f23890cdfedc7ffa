// The settings file: parse any bytes, write a valid key and value, read the value back as written
// and every other key as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "fuzz_input.h"
#include "settings/ini_document.h"

namespace {

quillpress::FileBytes Bytes(std::string_view text) {
  quillpress::FileBytes bytes = quillpress::FileBytes::Allocate(text.size());
  if (!text.empty()) std::memcpy(bytes.data.get(), text.data(), text.size());
  bytes.size = text.size();
  return bytes;
}

// Every section name and key that a line of the text could give, untrimmed and trimmed alike:
// more than the parser finds, which does no harm to the comparison.
void Names(std::string_view text, std::vector<std::string>& sections,
           std::vector<std::string>& keys) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t open = line.find('[');
    if (open != std::string_view::npos) {
      sections.emplace_back(line.substr(open + 1, line.find(']', open) - open - 1));
    }
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) keys.emplace_back(line.substr(0, equals));
    start = end + 1;
  }
  for (auto* names : {&sections, &keys}) {
    const std::size_t count = names->size();
    for (std::size_t i = 0; i < count; ++i) {
      std::string trimmed = (*names)[i];
      trimmed.erase(0, trimmed.find_first_not_of(" \t\v\f"));
      trimmed.erase(trimmed.find_last_not_of(" \t\v\f") + 1);
      names->push_back(trimmed);
    }
  }
  sections.emplace_back("Main");
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  // A valid key: letters and digits; a valid value: no line break.
  std::string key;
  for (char c : input.part()) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key += c;
  }
  if (key.empty()) key = "Key";
  std::string value(input.part());
  value = value.substr(0, value.find_first_of("\r\n"));
  const std::string_view text = input.rest();

  const IniDocument before(Bytes(text));
  const std::string written = before.WithValue("Main", key, value);
  const IniDocument after(Bytes(written));
  const auto read = after.Find("Main", key);
  if (!read || *read != value) std::abort();

  std::vector<std::string> sections;
  std::vector<std::string> keys;
  Names(text, sections, keys);
  for (const std::string& section : sections) {
    for (const std::string& other : keys) {
      if (SameName(section, "Main") && SameName(other, key)) continue;
      if (before.Find(section, other) != after.Find(section, other)) std::abort();
    }
  }
  return 0;
}
