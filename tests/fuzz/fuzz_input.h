#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillpress::fuzz {

// Takes a fuzzer's bytes apart: single bytes for choices, and parts that end at a separator.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next byte, or 0 when none is left.
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  bool flag() { return (byte() & 1) != 0; }

  // The bytes up to the next "\x00\xFF" (or all that is left).
  std::string_view part() {
    const std::size_t end = rest_.find(std::string_view("\x00\xFF", 2));
    const std::string_view taken = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 2);
    return taken;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace quillpress::fuzz
