/*
 * Computes, stores and checks the 16-bit CRC of a tag's basic block. The bytewise CRC routine
 * feeds the page-level functions, which run it over the block while stepping over the two stored
 * CRC bytes. The overloads taking trp apply the same functions to a record of the tag table.
 * crcStepPasses is the frame's CRC test and passes at once when the current data model has no
 * basic block.
 */
#include "datamodel/tag_crc.h"

#include "datamodel/data_model.h"
#include "datamodel/tag_image.h"
#include "frame/log.h"
#include "frame/process_state.h"
#include "frame/text_format.h"

namespace lumitag {
namespace {

// The basic block is bytes 0 to 33; the CRC runs over these less the two stored CRC bytes.
constexpr std::size_t kBasicBlockBytes = 34;

int lowByte(int crc) {
  return crc & 0xFF;
}
int highByte(int crc) {
  return (crc >> 8) & 0xFF;
}

}  // namespace

std::uint16_t crc16CcittFalse(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
  for (std::uint8_t c : bytes) {
    // Each byte enters the high byte, so bits are processed most significant first.
    crc = static_cast<std::uint16_t>(crc ^ (c << 8));
    for (int bit = 0; bit < 8; ++bit) {
      bool top = (crc & 0x8000) != 0;
      crc = static_cast<std::uint16_t>(crc << 1);
      if (top) crc = static_cast<std::uint16_t>(crc ^ 0x1021);
    }
  }
  return crc;
}

std::uint16_t computeTagCrc(const TagPages& pages) {
  std::span<const std::uint8_t> image(pages);
  // Bytes 0 to 18, then the same CRC continues over subspan(21, 34 - 20 - 1 = 13), that is bytes
  // 21 to 33, so bytes 19 and 20 never feed their own value.
  std::uint16_t crc = crc16CcittFalse(image.first(kCrcLowByte));
  return crc16CcittFalse(image.subspan(kCrcHighByte + 1, kBasicBlockBytes - kCrcHighByte - 1), crc);
}

void storeTagCrc(TagPages& pages, int crc) {
  // Only the low 16 bits of crc are kept, split across the two bytes.
  pages[kCrcLowByte] = static_cast<std::uint8_t>(lowByte(crc));
  pages[kCrcHighByte] = static_cast<std::uint8_t>(highByte(crc));
}

bool storedCrcMatches(const TagPages& pages, int crc) {
  return pages[kCrcLowByte] == lowByte(crc) && pages[kCrcHighByte] == highByte(crc);
}

int computeTagCrc(int trp) {
  return computeTagCrc(tagPages(trp));
}

void storeTagCrc(int trp, int crc) {
  storeTagCrc(tagPages(trp), crc);
}

bool checkTagCrc(int crc, int trp) {
  const TagPages& pages = tagPages(trp);
  // The record is written whether or not the bytes match.
  LT_LOG_INFO(textf("crc1=%d, crc1(on chip)=%d, crc2=%d, crc2(on chip)=%d", lowByte(crc),
                    int{pages[kCrcLowByte]}, highByte(crc), int{pages[kCrcHighByte]}));
  return storedCrcMatches(pages, crc);
}

bool crcStepPasses(int trp) {
  if (!hasBasicBlock(currentDataModel())) return true;
  return checkTagCrc(computeTagCrc(trp), trp);
}

}  // namespace lumitag
