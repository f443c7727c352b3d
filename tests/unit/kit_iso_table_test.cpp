// The ISO table by entry index: each entry keeps its own values, every access is bounded.
#include <gtest/gtest.h>

#include "kit/iso_table.h"
#include "kit/kit_errors.h"

namespace lumitag::test {
namespace {

using kit::IsoItem;
using kit::kIsoTableKind;

// Only the last byte varies, so uidOf(2) reads back as E004011000000002.
kit::TagUid uidOf(std::uint8_t last) {
  return {0xE0, 0x04, 0x01, 0x10, 0, 0, 0, last};
}

class KitIsoTable : public ::testing::Test {
 protected:
  // Every test starts with a fresh table of 32 entries, indices 0 to 31.
  void SetUp() override { ASSERT_EQ(table.create(kIsoTableKind, 32), 0); }
  kit::IsoTable table;
};

TEST_F(KitIsoTable, EntriesAreFoundInOrderAndKeepTheirOwnValues) {
  EXPECT_EQ(table.length(kIsoTableKind), 0);
  // Finding a UID already in the table reuses its entry, so three finds give two entries.
  ASSERT_TRUE(table.storeFound(uidOf(1), 0));
  ASSERT_TRUE(table.storeFound(uidOf(2), 0));
  ASSERT_TRUE(table.storeFound(uidOf(1), 0));  // found again: the same entry
  EXPECT_EQ(table.length(kIsoTableKind), 2);
  EXPECT_EQ(table.setInt(1, kIsoTableKind, IsoItem::Afi, 0xC2), 0);
  std::uint8_t afi = 0xFF;
  // An AFI never set reads as 0; setting entry 1 leaves entry 0 alone.
  EXPECT_EQ(table.getByte(0, kIsoTableKind, IsoItem::Afi, afi), 0);
  EXPECT_EQ(afi, 0);
  EXPECT_EQ(table.getByte(1, kIsoTableKind, IsoItem::Afi, afi), 0);
  EXPECT_EQ(afi, 0xC2);
  std::string uid;
  EXPECT_EQ(table.getHex(1, kIsoTableKind, IsoItem::Uid, uid), 0);
  EXPECT_EQ(uid, "E004011000000002");
  // getHex on a byte item gives two hex digits, so 0xC2 reads as C2.
  EXPECT_EQ(table.getHex(1, kIsoTableKind, IsoItem::Afi, uid), 0);
  EXPECT_EQ(uid, "C2");
}

TEST_F(KitIsoTable, ClearEmptiesEveryEntry) {
  table.storeFound(uidOf(1), 0);
  table.setInt(0, kIsoTableKind, IsoItem::Afi, 7);
  // Clearing also resets entry values, not only the length.
  EXPECT_EQ(table.clear(kIsoTableKind), 0);
  EXPECT_EQ(table.length(kIsoTableKind), 0);
  std::uint8_t afi = 0xFF;
  table.getByte(0, kIsoTableKind, IsoItem::Afi, afi);
  EXPECT_EQ(afi, 0);
}

TEST_F(KitIsoTable, ReadAndWriteDataAreSeparateAndBlockWise) {
  // Block data needs a block size first; read and write data are kept apart, and block 26 stays
  // zero.
  ASSERT_EQ(table.setInt(3, kIsoTableKind, IsoItem::BlockSize, 4), 0);
  const std::uint8_t written[] = {1, 2, 3, 4};
  ASSERT_EQ(table.setBlock(3, kIsoTableKind, IsoItem::WriteData, 27, written), 0);
  std::array<std::uint8_t, 4> read{9, 9, 9, 9};
  ASSERT_EQ(table.getBlock(3, kIsoTableKind, IsoItem::WriteData, 27, read), 0);
  EXPECT_EQ(read, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  ASSERT_EQ(table.getBlock(3, kIsoTableKind, IsoItem::ReadData, 27, read), 0);
  EXPECT_EQ(read, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  ASSERT_EQ(table.getBlock(3, kIsoTableKind, IsoItem::WriteData, 26, read), 0);
  EXPECT_EQ(read, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(KitIsoTable, AccessOutsideTheTableOrTheEntryIsRefused) {
  table.setInt(0, kIsoTableKind, IsoItem::BlockSize, 4);
  std::array<std::uint8_t, 4> four{};
  std::array<std::uint8_t, 5> five{};
  std::uint8_t byte = 0;
  std::string text;
  struct Case {
    const char* what;
    int status;
    int expected;
  };
  // Braced initializers run in order, so create with 257 entries runs last and cannot disturb the
  // earlier cases.
  const Case cases[] = {
      {"index 32", table.getByte(32, kIsoTableKind, IsoItem::Afi, byte), kit::kErrTableIndex},
      {"index -1", table.getHex(-1, kIsoTableKind, IsoItem::Uid, text), kit::kErrTableIndex},
      {"table kind 3", table.getByte(0, 3, IsoItem::Afi, byte), kit::kErrTableKind},
      {"UID as a byte", table.getByte(0, kIsoTableKind, IsoItem::Uid, byte), kit::kErrTableItem},
      {"AFI above a byte", table.setInt(0, kIsoTableKind, IsoItem::Afi, 0x1C2),
       kit::kErrValueTooLong},
      {"block size 0", table.setInt(0, kIsoTableKind, IsoItem::BlockSize, 0), kit::kErrBlockSize},
      {"block 64", table.getBlock(0, kIsoTableKind, IsoItem::ReadData, 64, four),
       kit::kErrBlockRange},
      {"block -1", table.setBlock(0, kIsoTableKind, IsoItem::WriteData, -1, four),
       kit::kErrBlockRange},
      {"5 bytes of a 4-byte block", table.getBlock(0, kIsoTableKind, IsoItem::ReadData, 0, five),
       kit::kErrBlockRange},
      {"no block size yet", table.setBlock(1, kIsoTableKind, IsoItem::WriteData, 0, four),
       kit::kErrBlockSize},
      {"AFI as block data", table.getBlock(0, kIsoTableKind, IsoItem::Afi, 0, four),
       kit::kErrTableItem},
      {"257 entries", table.create(kIsoTableKind, 257), kit::kErrTableSize},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
}

TEST_F(KitIsoTable, InventoryBeyondTheEntriesKeepsTheFirstOnes) {
  // create replaces the fixture's 32-entry table with one of 2 entries.
  ASSERT_EQ(table.create(kIsoTableKind, 2), 0);
  EXPECT_TRUE(table.storeFound(uidOf(1), 0));
  EXPECT_TRUE(table.storeFound(uidOf(2), 0));
  // A third tag that does not fit is refused, and the first two entries are kept.
  EXPECT_FALSE(table.storeFound(uidOf(3), 0));
  EXPECT_EQ(table.length(kIsoTableKind), 2);
}

}  // namespace
}  // namespace lumitag::test
