// Bit packing of the compacted element data: codes are written one after the other, each most
// significant bit first, into a byte string; each byte is filled from bit 7 down to bit 0 and a
// code may continue in the next byte. After the last code a partly filled byte is completed
// with the scheme's pad bits. Readers gather bits in the same order; bits left at the end that
// do not make a whole code are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "datamodel/tag_image.h"

namespace lumitag {

class BitWriter {
 public:
  // Writes the low width bits (1 to 8) of code, most significant first.
  void putBits(unsigned code, int width);
  // Completes a partly filled byte: the first free bit gets firstPad, the bits after it
  // otherPad. Returns the bytes written.
  ByteString finish(bool firstPad, bool otherPad);

  int bitPosition() const { return bitPosition_; }

 private:
  ByteString output_;
  std::uint8_t pendingByte_ = 0;
  int bitPosition_ = 7;  // next free bit of pendingByte_; 7 = empty
};

class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}
  // The next code of width bits (1 to 8), or nothing when fewer bits are left.
  std::optional<unsigned> next(int width);

 private:
  std::string_view data_;
  std::size_t bitIndex_ = 0;
};

}  // namespace lumitag
