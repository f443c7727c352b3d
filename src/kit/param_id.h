// Parameter ids: the text that addresses a value in the reader object's protocol memory. Seven
// decimal fields separated by single blanks: family, memory kind, block, byte in block, byte
// count, first bit, bit count ("03 10 08 01 01 00 03" is bits 0 to 2 of byte 1 of block 8).
// Only family 03 with memory kind 10 (blocks of 32 bytes) exists. A bit count of 0 means whole
// bytes; a bit field lies in the big-endian integer of its bytes, counted from its lowest bit.
// A field may run on past the end of its block ("03 10 110 00 96 00 00" is 96 bytes from
// block 110) but never past the end of the memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumitag::kit {

inline constexpr int kParamFamily = 3;
inline constexpr int kParamMemoryKind = 10;
inline constexpr std::size_t kParamBlockBytes = 32;
inline constexpr std::size_t kParamBlocks = 128;
inline constexpr std::size_t kProtocolMemoryBytes = kParamBlocks * kParamBlockBytes;

struct ParamId {
  int family = 0;
  int memoryKind = 0;
  int block = 0;
  int byteInBlock = 0;
  int byteCount = 0;
  int firstBit = 0;
  int bitCount = 0;

  std::size_t offset() const {
    return static_cast<std::size_t>(block) * kParamBlockBytes +
           static_cast<std::size_t>(byteInBlock);
  }
  std::size_t size() const { return static_cast<std::size_t>(byteCount); }
  bool isBitField() const { return bitCount != 0; }
};

// 0 and id, or a negative kit error code: the text is not seven fields, names another memory,
// or reaches outside it, or its bit field does not lie inside its bytes.
int parseParamId(std::string_view text, ParamId& id);

}  // namespace lumitag::kit
