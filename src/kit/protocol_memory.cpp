/*
 * Reads and writes integers and byte strings in the 4096-byte memory of a ProtocolMemory. Each
 * access first parses its parameter id with parseParamId, which already keeps the field inside the
 * memory. Integers are big-endian over the field's bytes. A bit field is cut out of or merged into
 * that integer, so a write reads the bytes, replaces only its bits and writes them back. Every
 * check comes before the first write.
 */
#include "kit/protocol_memory.h"

#include <algorithm>

#include "kit/kit_errors.h"

namespace lumitag::kit {
namespace {

constexpr int kMaxIntBytes = 8;

std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::uint8_t b : bytes) value = (value << 8) | b;
  return value;
}

void writeBigEndian(std::span<std::uint8_t> bytes, std::uint64_t value) {
  for (std::size_t i = bytes.size(); i-- > 0;) {
    bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

// Mask of the lowest count bits, so lowBits(3) is 0b111. 64 is handled apart because shifting a
// 64-bit 1 by 64 is undefined.
std::uint64_t lowBits(int count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

}  // namespace

int ProtocolMemory::setInt(std::string_view text, std::uint64_t value) {
  ParamId id;
  if (int status = parseParamId(text, id); status < 0) return status;
  if (id.byteCount > kMaxIntBytes) return kErrFieldWidth;
  std::span<std::uint8_t> field(bytes_.data() + id.offset(), id.size());
  if (!id.isBitField()) {
    if ((value & ~lowBits(8 * id.byteCount)) != 0) return kErrValueTooLong;
    writeBigEndian(field, value);
    return 0;
  }
  // Example: for "03 10 08 01 01 00 03" the mask is 0b111, so value 5 lands in bits 0 to 2 of byte
  // 1 of block 8 and value 8 is refused.
  const std::uint64_t mask = lowBits(id.bitCount);
  if ((value & ~mask) != 0) return kErrValueTooLong;
  std::uint64_t whole = readBigEndian(field);
  whole = (whole & ~(mask << id.firstBit)) | (value << id.firstBit);
  writeBigEndian(field, whole);
  return 0;
}

int ProtocolMemory::getInt(std::string_view text, std::uint64_t& value) const {
  ParamId id;
  if (int status = parseParamId(text, id); status < 0) return status;
  if (id.byteCount > kMaxIntBytes) return kErrFieldWidth;
  const std::uint64_t whole = readBigEndian({bytes_.data() + id.offset(), id.size()});
  value = id.isBitField() ? (whole >> id.firstBit) & lowBits(id.bitCount) : whole;
  return 0;
}

int ProtocolMemory::setBytes(std::string_view text, std::span<const std::uint8_t> bytes) {
  ParamId id;
  if (int status = parseParamId(text, id); status < 0) return status;
  if (id.isBitField()) return kErrFieldWidth;
  if (bytes.size() > id.size()) return kErrValueTooLong;
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(id.offset()));
  return 0;
}

int ProtocolMemory::getBytes(std::string_view text, std::vector<std::uint8_t>& bytes) const {
  ParamId id;
  if (int status = parseParamId(text, id); status < 0) return status;
  if (id.isBitField()) return kErrFieldWidth;
  auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(id.offset());
  bytes.assign(start, start + static_cast<std::ptrdiff_t>(id.size()));
  return 0;
}

}  // namespace lumitag::kit
