/*
 * Reads the minimum line length field in separate steps: a check of what may be typed, a parse
 * that falls back to the minimum, and a clamp to the range.
 */
#include "ui/min_length.h"

#include <algorithm>

namespace quillpress {

namespace {

// Compares with ASCII digits directly, so neither the locale nor a negative char value matters.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool AcceptableMinLengthText(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return text.size() <= static_cast<std::size_t>(kMinLengthMaxDigits) &&
         std::all_of(text.begin(), text.end(), IsDigit);
}

int MinLengthFromText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // For example, " -42 " gives -42, which ClampMinLength raises to 1, while "-" and "4 2" give the
  // minimum at once.
  if (text.empty() || text.size() > static_cast<std::size_t>(kMinLengthMaxDigits) ||
      !std::all_of(text.begin(), text.end(), IsDigit)) {
    return kMinLengthMinimum;
  }
  int value = 0;
  for (const char c : text)
    value = value * 10 + (c - '0');
  return negative ? -value : value;
}

int ClampMinLength(long long value) {
  return static_cast<int>(std::clamp<long long>(value, kMinLengthMinimum, kMinLengthMaximum));
}

}  // namespace quillpress
