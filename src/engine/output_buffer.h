#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace quillpress {

// Bytes appended at the end of one block of memory that grows when it must. The stages write a
// line's paragraph here in many short pieces (runs of unchanged bytes, references, elements), so
// an append is a few moves, with no call for the short pieces and no capacity check beyond one
// comparison.
class OutputBuffer {
 public:
  OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
  bool empty() const { return end_ == begin_; }
  std::string_view view() const { return {begin_, size()}; }
  std::string str() const { return std::string(view()); }
  void clear() { end_ = begin_; }
  // Drops everything after the first `size` bytes.
  void truncate(std::size_t size) { end_ = begin_ + size; }

  // Room for `n` more bytes at the returned place; advance() then takes those written.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - end_) < n) grow(n);
    return end_;
  }
  void advance(std::size_t n) { end_ += n; }
  // Ends the bytes at `end`, a place in the room made last (or before it).
  void advanceTo(char* end) { end_ = end; }

  void append(const char* p, std::size_t n) {
    if (static_cast<std::size_t>(limit_ - end_) < n) grow(n);
    CopyShort(end_, p, n);
    end_ += n;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void push_back(char c) {
    if (limit_ == end_) grow(1);
    *end_++ = c;
  }
  // A text known when compiling ("<p>"): one or two moves of fixed size.
  template <std::size_t N>
  void appendLiteral(const char (&text)[N]) {
    if (static_cast<std::size_t>(limit_ - end_) < N - 1) grow(N - 1);
    std::memcpy(end_, text, N - 1);
    end_ += N - 1;
  }

  // Copies `n` bytes to `to`: up to 32 as two moves of fixed size that overlap, inline; more
  // through memcpy.
  static void CopyShort(char* to, const char* p, std::size_t n) {
    if (n >= 16 && n <= 32) {
      std::memcpy(to, p, 16);
      std::memcpy(to + n - 16, p + n - 16, 16);
    } else if (n >= 8 && n < 16) {
      std::memcpy(to, p, 8);
      std::memcpy(to + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, p, 4);
      std::memcpy(to + n - 4, p + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t k = 0; k < n; ++k)
        to[k] = p[k];
    } else {
      std::memcpy(to, p, n);
    }
  }

 private:
  // Makes room for `n` more bytes: at least doubles. Out of line: it is rare, and the loops
  // compiled for AVX2 (rewrite_avx2.cpp) must not hold a copy of it that others could call.
  void grow(std::size_t n);

  std::unique_ptr<char[]> storage_;
  char* begin_ = nullptr;
  char* end_ = nullptr;
  char* limit_ = nullptr;
};

// Where paragraphs go: a buffer to append to, drained by its owner once it holds `drainAt` bytes
// or more, between paragraphs and between the pieces of a long one.
class ParagraphSink {
 public:
  explicit ParagraphSink(std::size_t drainAt) : drainAt_(drainAt) {}
  virtual ~ParagraphSink() = default;

  OutputBuffer& buffer() { return buffer_; }
  void drainIfFull() {
    if (buffer_.size() >= drainAt_) drain();
  }
  // Takes everything in the buffer and clears it.
  virtual void drain() = 0;

 private:
  OutputBuffer buffer_;
  std::size_t drainAt_;
};

}  // namespace quillpress
