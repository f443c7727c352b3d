// The built-in demo field holds what a library would: valid item labels on tags that the
// password sequences accept.
#include <gtest/gtest.h>

#include "sim/simulated_bus.h"

namespace lumitag::test {
namespace {

std::uint16_t crcOf(const std::array<std::uint8_t, lumisim::kTagMemoryBytes>& blocks) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < 34; ++i) {
    if (i == 19 || i == 20) continue;
    for (int bit = 7; bit >= 0; --bit) {
      const bool in = ((blocks[i] >> bit) & 1) != 0;
      const bool top = (crc & 0x8000) != 0;
      crc = static_cast<std::uint16_t>(crc << 1);
      if (in != top) crc = static_cast<std::uint16_t>(crc ^ 0x1021);
    }
  }
  return crc;
}

TEST(SimDemoField, OneReaderAndValidItemLabels) {
  lumisim::Field field = lumisim::demoField();
  EXPECT_EQ(field.readers, 1);
  ASSERT_GE(field.tags.size(), 2u);
  for (const lumisim::SimTag& tag : field.tags) {
    const lumisim::TagState& s = tag.state();
    EXPECT_EQ(s.blocks[0], 0x11);
    const std::uint16_t crc = crcOf(s.blocks);
    EXPECT_EQ(s.blocks[19], crc & 0xFF);
    EXPECT_EQ(s.blocks[20], crc >> 8);
    EXPECT_EQ(s.uid[0], 0xE0);
    EXPECT_TRUE((s.uid[3] & 0x10) != 0);  // bit 36: the seventh hex digit is odd
    EXPECT_TRUE(s.afi == 0x07 || s.afi == 0xC2);
  }
}

}  // namespace
}  // namespace lumitag::test
