// The demo field: one reader and three library items labelled under data model 60 (usage code,
// parts, item identifier, CRC, country, library), two checked in and one checked out, one with
// its EAS set. Their UIDs pass the tag-type test of the password sequences.
#include <cstring>

#include "sim/hex.h"
#include "sim/simulated_bus.h"

namespace lumisim {
namespace {

// CRC-16/CCITT-FALSE over bytes 0-18 and 21-33 of the label, as the label stores it.
std::uint16_t labelCrc(const std::array<std::uint8_t, kTagMemoryBytes>& blocks) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < 34; ++i) {
    if (i == 19 || i == 20) continue;
    crc = static_cast<std::uint16_t>(crc ^ (blocks[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

SimTag itemLabel(const char* uid, const char* itemId, std::uint8_t afi, bool eas) {
  TagState tag;
  auto uidBytes = parseHex(uid);
  std::copy(uidBytes->begin(), uidBytes->end(), tag.uid.begin());
  tag.blocks[0] = 0x11;  // item label, check-out allowed
  tag.blocks[1] = 1;     // one part
  tag.blocks[2] = 1;     // part one
  std::memcpy(&tag.blocks[3], itemId, std::strlen(itemId));
  std::memcpy(&tag.blocks[21], "CZ", 2);
  std::memcpy(&tag.blocks[23], "ABA001", 6);
  const std::uint16_t crc = labelCrc(tag.blocks);
  tag.blocks[19] = static_cast<std::uint8_t>(crc & 0xFF);
  tag.blocks[20] = static_cast<std::uint8_t>(crc >> 8);
  tag.afi = afi;
  tag.eas = eas;
  return SimTag(tag);
}

}  // namespace

Field demoField() {
  Field field;
  field.readers = 1;
  field.tags.push_back(itemLabel("E004011012345678", "31801000123456", 0x07, false));
  field.tags.push_back(itemLabel("E004013087654321", "31801000654321", 0x07, false));
  field.tags.push_back(itemLabel("E0040150A1B2C3D4", "31801000777001", 0xC2, true));
  return field;
}

}  // namespace lumisim
