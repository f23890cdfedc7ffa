#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillpress {

// A fast, non-cryptographic fingerprint (64-bit XXH3) of bytes handed over in pieces: the same
// bytes give the same value however they are cut. It tells two readings of a file apart, not an
// adversary's forgery.
class Fingerprint {
 public:
  Fingerprint();
  ~Fingerprint();
  Fingerprint(const Fingerprint&) = delete;
  Fingerprint& operator=(const Fingerprint&) = delete;

  // Starts again, as if no bytes had been added.
  void reset();
  void add(const char* bytes, std::size_t n);
  // The fingerprint of the bytes added since the last reset.
  std::uint64_t value() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillpress
