/*
 * Moves the buffered bytes to a larger block, so earlier views and pointers dangle.
 */
#include "engine/output_buffer.h"

namespace quillpress {

void OutputBuffer::grow(std::size_t n) {
  const std::size_t used = size();
  const std::size_t capacity = static_cast<std::size_t>(limit_ - begin_);
  std::size_t wanted = capacity < 4096 ? 4096 : 2 * capacity;
  // Full at 4096, an append of 10000 takes 14096, not 8192.
  if (wanted < used + n) wanted = used + n;
  std::unique_ptr<char[]> larger(new char[wanted]);
  if (used > 0) std::memcpy(larger.get(), begin_, used);
  // Frees the old block, so the copy comes first.
  storage_ = std::move(larger);
  begin_ = storage_.get();
  end_ = begin_ + used;
  limit_ = begin_ + wanted;
}

}  // namespace quillpress
