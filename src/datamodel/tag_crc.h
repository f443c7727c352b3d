// The CRC of the basic block (data models 60 and 160): CRC-16/CCITT-FALSE (polynomial 0x1021,
// initial value 0xFFFF, most significant bit first, no reflection, no final XOR) over bytes 0
// to 18 and 21 to 33 of the image. It is stored low byte at byte 19, high byte at byte 20; the
// extension area (bytes 34 to 111) is not covered.
#pragma once

#include <cstdint>
#include <span>

#include "reader/tag_record.h"

namespace lumitag {

inline constexpr std::size_t kCrcLowByte = 19;
inline constexpr std::size_t kCrcHighByte = 20;

// CRC-16/CCITT-FALSE of any bytes ("123456789" gives 0x29B1).
std::uint16_t crc16CcittFalse(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0xFFFF);

std::uint16_t computeTagCrc(const TagPages& pages);
void storeTagCrc(TagPages& pages, int crc);
bool storedCrcMatches(const TagPages& pages, int crc);

// On record trp of the tag table (the callers have checked trp).
int computeTagCrc(int trp);
void storeTagCrc(int trp, int crc);
// Logs "crc1=%d, crc1(on chip)=%d, crc2=%d, crc2(on chip)=%d" every time; true when both stored
// bytes equal the computed ones.
bool checkTagCrc(int crc, int trp);
// The frame's CRC step: under data models 60 and 160 the stored CRC must match the computed
// one; under every other model there is no CRC and the step passes.
bool crcStepPasses(int trp);

}  // namespace lumitag
