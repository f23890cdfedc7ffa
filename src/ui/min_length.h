#pragma once

#include <string_view>

namespace quillpress {

// The range of the minimum line length field.
inline constexpr int kMinLengthMinimum = 1;
inline constexpr int kMinLengthMaximum = 3000;
// At most this many digits, after an optional minus sign: enough for the range, never an
// overflow.
inline constexpr int kMinLengthMaxDigits = 9;

// Whether `text` may stand in the field while the user types: an optional minus sign and at most
// kMinLengthMaxDigits digits (so also "" and "-").
bool AcceptableMinLengthText(std::string_view text);
// The number the field's text holds (blanks around it ignored), or the minimum when it holds
// none. The value may lie outside the range while the user types.
int MinLengthFromText(std::string_view text);
// A value limited to the field's range.
int ClampMinLength(long long value);

}  // namespace quillpress
