# Writes a C++ source that defines `std::string_view NAME()` returning the bytes of INPUT.
# Run at build time: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<function> -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(content "// Generated from ${INPUT} at build time; do not edit.
#include <cstddef>
#include <string_view>

namespace quillpress {

namespace {
// A final zero keeps the array valid for an empty file; it is not part of the bytes.
const unsigned char kBytes[] = {
    ${bytes}0x00};
constexpr std::size_t kSize = ${size};
}  // namespace

std::string_view ${NAME}() { return {reinterpret_cast<const char*>(kBytes), kSize}; }

}  // namespace quillpress
")
file(WRITE "${OUTPUT}" "${content}")
