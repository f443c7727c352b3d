/*
 * Packs codes MSB-first into bytes filled from bit 7 down, flushing each byte when bit 0 is
 * filled, and reads them back in the same order.
 */
#include "datamodel/bit_packing.h"

namespace lumitag {

// putBits(0b101, 3) on an empty writer sets bits 7 and 5 and leaves bitPosition_ at 4.
void BitWriter::putBits(unsigned code, int width) {
  for (int bit = width - 1; bit >= 0; --bit) {
    if ((code >> bit) & 1u)
      pendingByte_ = static_cast<std::uint8_t>(pendingByte_ | (1u << bitPosition_));
    if (bitPosition_ == 0) {
      output_.push_back(static_cast<char>(pendingByte_));
      pendingByte_ = 0;
      bitPosition_ = 7;
    } else {
      --bitPosition_;
    }
  }
}

ByteString BitWriter::finish(bool firstPad, bool otherPad) {
  // At 7 no partial byte is pending, so nothing is padded.
  if (bitPosition_ != 7) {
    putBits(firstPad ? 1u : 0u, 1);
    while (bitPosition_ != 7) putBits(otherPad ? 1u : 0u, 1);
  }
  return output_;
}

std::optional<unsigned> BitReader::next(int width) {
  const auto bits = static_cast<std::size_t>(width);
  // Checks the remaining bits before reading, so a failed call leaves bitIndex_ unchanged: with 1
  // byte and 3 bits read, next(6) finds only 5 bits left.
  if (data_.size() * 8 - bitIndex_ < bits) return std::nullopt;
  unsigned code = 0;
  for (std::size_t i = 0; i < bits; ++i, ++bitIndex_) {
    auto byte = static_cast<unsigned>(static_cast<std::uint8_t>(data_[bitIndex_ / 8]));
    code = (code << 1) | ((byte >> (7 - bitIndex_ % 8)) & 1u);
  }
  return code;
}

}  // namespace lumitag
