// What every fuzz target shares: the check that stops the run on a broken promise, and the
// reader of the operations that follow the image in an input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace lumitag::fuzz {

// Aborts, so that libFuzzer reports the input, when a promise does not hold.
inline void require(bool holds) {
  if (!holds) std::abort();
}

// The bytes of an input, taken from the front; past the end every byte reads as 0 and every
// text as short as the bytes left.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return bytes_.empty(); }
  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  std::string text(std::size_t length) {
    auto taken = bytes_.first(std::min(length, bytes_.size()));
    bytes_ = bytes_.subspan(taken.size());
    return {taken.begin(), taken.end()};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace lumitag::fuzz
