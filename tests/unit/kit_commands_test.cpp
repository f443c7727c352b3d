// The reader object's commands against the simulated reader: what each request carries and
// where each answer lands.
#include <gtest/gtest.h>

#include "kit/kit_errors.h"
#include "unit/kit_on_sim.h"

namespace lumitag::test {
namespace {

using kit::IsoItem;
using kit::kIsoTableKind;

constexpr const char* kUid1 = "E004011012345678";
constexpr const char* kUid2 = "E004013087654321";

// Field order fixes each tag's ISO table index after an inventory: kUid1 lands at 0 and kUid2 at
// 1.
lumisim::Field twoTags() {
  lumisim::Field field;
  field.tags = {simTag(kUid1), simTag(kUid2)};
  field.tags[0].state().afi = 0x07;
  return field;
}

// Sets the command, mode parameters and target UID of an addressed request; the caller sends it
// with sendReaderCommand.
void addressed(kit::ReaderModule& reader, std::uint8_t command, const std::string& uid) {
  reader.paramSetByte("03 10 08 00 01 00 00", command);
  reader.paramSetByte("03 10 08 01 01 00 00", 0);
  reader.paramSetByte("03 10 08 01 01 00 03", 1);
  reader.paramSetHex("03 10 110 00 96 00 00", uid);
}

TEST(KitCommands, InventoryFillsTheIsoTableInFieldOrder) {
  KitOnSim kit(twoTags());
  EXPECT_EQ(kit.inventory(), 0);
  ASSERT_EQ(kit.reader.isoTableLength(kIsoTableKind), 2);
  std::string uid;
  EXPECT_EQ(kit.reader.isoTableGetHex(0, kIsoTableKind, IsoItem::Uid, uid), 0);
  EXPECT_EQ(uid, kUid1);
  EXPECT_EQ(kit.reader.isoTableGetHex(1, kIsoTableKind, IsoItem::Uid, uid), 0);
  EXPECT_EQ(uid, kUid2);
}

// The inventory clears the table before sending, so the table is left empty.
TEST(KitCommands, InventoryWithoutTagsAnswersNoTagAndLeavesTheTableEmpty) {
  KitOnSim kit(lumisim::Field{});
  EXPECT_EQ(kit.inventory(), 0x01);
  EXPECT_EQ(kit.reader.isoTableLength(kIsoTableKind), 0);
}

// simTag fills each block byte with its offset, so block 27 of the second tag reads back as 108 to
// 111.
TEST(KitCommands, ReadMultipleBlocksLandsInTheEntryOfTheAddressedTag) {
  KitOnSim kit(twoTags());
  kit.inventory();
  addressed(kit.reader, 0x23, kUid2);
  kit.reader.paramSetByte("03 10 08 01 01 03 01", 1);
  kit.reader.paramSetByte("03 10 09 03 01 00 00", 0);
  kit.reader.paramSetByte("03 10 09 04 01 00 00", 28);
  ASSERT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), 0);
  std::uint8_t count = 0;
  std::uint8_t blockSize = 0;
  EXPECT_EQ(kit.reader.paramGetByte("03 10 10 02 01 00 00", count), 0);
  EXPECT_EQ(count, 28);
  EXPECT_EQ(kit.reader.isoTableGetByte(1, kIsoTableKind, IsoItem::BlockSize, blockSize), 0);
  EXPECT_EQ(blockSize, 4);
  std::array<std::uint8_t, 4> block{};
  EXPECT_EQ(kit.reader.isoTableGetBlock(1, kIsoTableKind, IsoItem::ReadData, 27, block), 0);
  EXPECT_EQ(block, (std::array<std::uint8_t, 4>{108, 109, 110, 111}));
}

// Block b's write data is 0xAB, b, 0, 0xCD, so block 5 starts at offset 20 with 0xAB, 5, and the
// last image byte is block 27's 0xCD.
TEST(KitCommands, WriteMultipleBlocksSendsTheWriteDataOfTheAddressedTagsEntry) {
  KitOnSim kit(twoTags());
  kit.inventory();
  addressed(kit.reader, 0x24, kUid2);
  kit.reader.paramSetByte("03 10 09 03 01 00 00", 0);
  kit.reader.paramSetByte("03 10 09 04 01 00 00", 28);
  kit.reader.isoTableSetInt(1, kIsoTableKind, IsoItem::BlockSize, 4);
  for (int b = 0; b < 28; ++b) {
    std::array<std::uint8_t, 4> data{0xAB, static_cast<std::uint8_t>(b), 0, 0xCD};
    kit.reader.isoTableSetBlock(1, kIsoTableKind, IsoItem::WriteData, b, data);
  }
  ASSERT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), 0);
  const auto& blocks = kit.tag(1).state().blocks;
  EXPECT_EQ(blocks[4 * 5], 0xAB);
  EXPECT_EQ(blocks[4 * 5 + 1], 5);
  EXPECT_EQ(blocks[111], 0xCD);
  // simTag left this byte 0, and a write would have made it 0xAB.
  EXPECT_EQ(kit.tag(0).state().blocks[0], 0);  // the other tag is untouched
}

TEST(KitCommands, WriteAfiTakesTheAfiFromTheEntryAndSystemInformationBringsItBack) {
  KitOnSim kit(twoTags());
  kit.inventory();
  kit.reader.isoTableSetByte(0, kIsoTableKind, IsoItem::Afi, 0xC2);
  addressed(kit.reader, 0x27, kUid1);
  ASSERT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), 0);
  EXPECT_EQ(kit.tag(0).state().afi, 0xC2);

  // The entry's AFI is zeroed first, so the 0xC2 that comes back must come from the tag.
  kit.reader.isoTableSetInt(0, kIsoTableKind, IsoItem::Afi, 0);
  // Only the UID and command are set again; the mode parameters from the earlier addressed() call
  // still hold.
  kit.reader.paramSetHex("03 10 110 00 96 00 00", kUid1);
  kit.reader.paramSetByte("03 10 08 00 01 00 00", 0x2B);
  ASSERT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), 0);
  std::uint8_t afi = 0;
  kit.reader.isoTableGetByte(0, kIsoTableKind, IsoItem::Afi, afi);
  EXPECT_EQ(afi, 0xC2);
}

// The tag is kept in the field but marked absent; the entry's AFI 0x55 survives the failed
// request.
TEST(KitCommands, AddressedRequestToATagThatLeftAnswersNoTagAndKeepsTheEntry) {
  KitOnSim kit(twoTags());
  kit.inventory();
  kit.tag(0).state().present = false;
  kit.reader.isoTableSetByte(0, kIsoTableKind, IsoItem::Afi, 0x55);
  addressed(kit.reader, 0x2B, kUid1);
  EXPECT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), 0x01);
  std::uint8_t afi = 0;
  kit.reader.isoTableGetByte(0, kIsoTableKind, IsoItem::Afi, afi);
  EXPECT_EQ(afi, 0x55);
}

TEST(KitCommands, RandomNumberLandsInProtocolMemory) {
  lumisim::Field field = twoTags();
  KitOnSim kit(std::move(field));
  // A fixed random source makes the two bytes land as 5AC3 in protocol memory.
  kit.bus.world().setRandomSource([] { return lumisim::RandomNumber{0x5A, 0xC3}; });
  ASSERT_EQ(kit.custom(0xB2, kUid1), 0);
  std::string random;
  EXPECT_EQ(kit.reader.paramGetHex("03 10 17 01 02 00 00", random), 0);
  EXPECT_EQ(random, "5AC3");
}

// The sequence first sets the all-zero password and then the new one. Afterwards the tag stores
// 12345678 for EAS and AFI, with only EAS protected.
TEST(KitCommands, PasswordSequenceOfTheLibraryProtectsTheEas) {
  KitOnSim kit(twoTags());
  ASSERT_EQ(kit.custom(0xB2, kUid1), 0);
  ASSERT_EQ(kit.password(0xB3, kUid1, 0x10, "00000000"), 0);
  ASSERT_EQ(kit.password(0xB4, kUid1, 0x10, "12345678"), 0);
  ASSERT_EQ(kit.password(0xB3, kUid1, 0x10, "12345678"), 0);
  ASSERT_EQ(kit.custom(0xA6, kUid1), 0);
  const lumisim::TagState& tag = kit.tag(0).state();
  EXPECT_EQ(tag.easAfiPassword, (lumisim::Password{0x12, 0x34, 0x56, 0x78}));
  EXPECT_TRUE(tag.easProtected);
  EXPECT_FALSE(tag.afiProtected);
}

TEST(KitCommands, EasAlarmIsSilenceUnlessTheEasIsSet) {
  KitOnSim kit(twoTags());
  // Command 0xA5 answers 0x01 until 0xA2 has been sent, and 0 afterwards.
  EXPECT_EQ(kit.custom(0xA5, kUid1), 0x01);
  EXPECT_EQ(kit.custom(0xA2, kUid1), 0);
  EXPECT_EQ(kit.custom(0xA5, kUid1), 0);
}

TEST(KitCommands, SendWithoutAConnectionFailsAndIsTheLastError) {
  // attachUsbReader is never called, so the reader object has no connection.
  lumisim::SimulatedBus bus(std::make_unique<lumisim::World>(lumisim::Field{}));
  kit::ReaderModule reader(bus);
  EXPECT_EQ(reader.sendReaderCommand(kit::ControlByte::RFReset), kit::kErrPortNotOpen);
  std::int32_t last = 0;
  // The last error can still be read as a parameter without a connection.
  EXPECT_EQ(reader.paramGetInt("03 10 00 01 04 00 00", last), 0);
  EXPECT_EQ(last, kit::kErrPortNotOpen);
}

TEST(KitCommands, InjectedKitErrorIsReturnedAndKeptUntilACommandSucceeds) {
  lumisim::Field field = twoTags();
  // The fault key names the command as in the case loop below, B0 followed by 24; the count of 1
  // limits it to the first such request.
  field.faults.push_back({"B0:24", -4030, 1});
  KitOnSim kit(std::move(field));
  kit.inventory();
  addressed(kit.reader, 0x24, kUid1);
  kit.reader.paramSetByte("03 10 09 03 01 00 00", 0);
  kit.reader.paramSetByte("03 10 09 04 01 00 00", 28);
  kit.reader.isoTableSetInt(0, kIsoTableKind, IsoItem::BlockSize, 4);
  EXPECT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), -4030);
  std::int32_t last = 0;
  kit.reader.paramGetInt("03 10 00 01 04 00 00", last);
  EXPECT_EQ(last, -4030);
  EXPECT_EQ(kit.reader.kitErrorText(last),
            "Error in Module FEDM: protocol layer: the reader did not answer in time");
  // The fault's count is spent, so this send succeeds and resets the last error to 0.
  EXPECT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), 0);  // count used up
  kit.reader.paramGetInt("03 10 00 01 04 00 00", last);
  EXPECT_EQ(last, 0);
}

// Each case plants a fault answering 0x42 for its own command; getting the object's own error code
// back shows the request never reached the reader.
TEST(KitCommands, RequestsTheReaderObjectCannotBuildFailWithoutReachingTheReader) {
  struct Case {
    const char* what;
    std::uint8_t command;
    std::uint8_t mode;
    int expected;
  };
  const Case cases[] = {
      {"unknown ISO command", 0x22, 0x01, kit::kErrIsoCommand},
      {"selected mode", 0x23, 0x02, kit::kErrAddressingMode},
      {"non-addressed write", 0x24, 0x00, kit::kErrAddressingMode},
      {"write to a UID the table lacks", 0x27, 0x01, kit::kErrNoEntryForUid},
  };
  for (const Case& c : cases) {
    lumisim::Field field = twoTags();
    // Builds "B0:" plus the command's two upper-case hex digits, so 0x27 gives "B0:27".
    field.faults.push_back({"B0:" + std::string(1, "0123456789ABCDEF"[c.command >> 4]) +
                                "0123456789ABCDEF" [c.command & 15],
                            0x42,
                            {}});
    KitOnSim kit(std::move(field));
    kit.reader.paramSetByte("03 10 08 00 01 00 00", c.command);
    kit.reader.paramSetByte("03 10 08 01 01 00 00", c.mode);
    // No inventory is run, so the table has no entry for this UID.
    kit.reader.paramSetHex("03 10 110 00 96 00 00", "0102030405060708");
    EXPECT_EQ(kit.reader.sendReaderCommand(kit::ControlByte::ISOCmd), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace lumitag::test
