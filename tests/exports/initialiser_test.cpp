// Fresh item labels and user cards under each data model.
#include <ostream>
#include <string>
#include <vector>

#include "exports/field_bench.h"

namespace lumitag::test {
namespace {

// Export names handed to FieldBench::get; the records tests expect each name as the first log
// record and again with " -> OK" as the last.
constexpr const char* kInitLabel = "BibInitItemLabel";
constexpr const char* kInitCard = "BibInitUserCard";
// Used as a send result in the AFI failure table, where it must give status -9 rather than a
// reader status.
constexpr int kKitError = -4030;

// An image full of an older label's bytes, none of which may survive.
SimBlocks usedImage() {
  // Byte i becomes 0xA0 + i % 16, so byte 0 is A0 and byte 17 is A1; no byte is zero, so any byte
  // the initialiser fails to clear shows in the hex comparison.
  SimBlocks blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    blocks[i] = static_cast<std::uint8_t>(0xA0 + i % 16);
  return blocks;
}

// Models 60 and 160 expect this same image: the basic block with its stored CRC at bytes 19-20,
// plus the bytes put at offset 34.
SimBlocks label60() {
  SimBlocks blocks = image("11 01 01");
  put(blocks, 19, "F9 EB");  // the CRC of 11 01 01
  return put(blocks, 34, "05 01 00 04 00");
}

// One row: the data model, the initialiser export, and the whole image that export must leave
// behind.
struct InitCase {
  int model;
  const char* initialiser;
  SimBlocks expected;
};

// Names each instantiation by initialiser and model in the test output instead of raw bytes.
void PrintTo(const InitCase& c, std::ostream* os) {
  *os << c.initialiser << " model " << c.model;
}

class Initialise : public testing::TestWithParam<InitCase> {};

// Running the export a second time on its own result must give identical bytes, so initialising
// twice is harmless.
TEST_P(Initialise, LeavesOnlyTheBytesOfAnEmptyLabel) {
  const InitCase& c = GetParam();
  // The fourth argument is the tag's starting AFI; the user card test below checks it is still
  // 0xC2 after nothing is sent.
  FieldBench bench(c.model, usedImage(), {}, 0xC2);
  EXPECT_EQ(bench.get(c.initialiser), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.expected));
  // Once more on the fresh image: the same bytes.
  EXPECT_EQ(bench.get(c.initialiser), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.expected));
}

// Under model 134 the card initialiser expects an all-zero image; the two model 170 lists differ
// only in their last byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Initialise,
    testing::Values(InitCase{60, kInitLabel, label60()}, InitCase{160, kInitLabel, label60()},
                    InitCase{60, kInitCard, withCrc(image("18"))},
                    InitCase{160, kInitCard, withCrc(image("18"))},
                    InitCase{134, kInitLabel, image("04 11")},
                    // the packed layout has no user card: the image is only cleared
                    InitCase{134, kInitCard, SimBlocks{}},
                    InitCase{170, kInitLabel, image("31 03 4B 93 40 02 01 20 05 01 10")},
                    InitCase{170, kInitCard, image("31 03 4B 93 40 02 01 20 05 01 80")}));

// The label initialiser runs BibSetItemCheckedOut with value 0 inside itself, which is why its
// records are nested and the AFI ends at 0x07.
TEST(InitItemLabel, ChecksTheTagInAtOnce) {
  FieldBench bench(60, usedImage(), {}, 0xC2);
  EXPECT_EQ(bench.get(kInitLabel), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{
                info(kInitLabel), info("BibSetItemCheckedOut"), info("Checked Out Value is 0"),
                info("BibSetItemCheckedOut -> OK"), info("BibInitItemLabel -> OK")}));
  EXPECT_EQ(bench.tag(0).afi, 0x07);
}

// Both the AFI and the tag's blocks must equal their starting values, proving no command reached
// the tag.
TEST(InitUserCard, SendsNothingToTheTag) {
  FieldBench bench(170, usedImage(), {}, 0xC2);
  EXPECT_EQ(bench.get(kInitCard), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kInitCard), info("BibInitUserCard -> OK")}));
  SimTag tag = bench.tag(0);
  EXPECT_EQ(tag.afi, 0xC2);
  EXPECT_EQ(hexOf(tag.blocks), hexOf(usedImage()));
}

// sendResult is what the simulated reader returns for the B0:27 command; status is the export
// result expected from it.
struct AfiFailure {
  int sendResult;
  int status;
};

void PrintTo(const AfiFailure& c, std::ostream* os) {
  *os << "send " << c.sendResult;
}

class InitItemLabelAfi : public testing::TestWithParam<AfiFailure> {};

// A label whose check-in failed keeps the tag's old check-out state: the export reports the
// failure and leaves the image as it was, so the host can try again.
TEST_P(InitItemLabelAfi, FailingCheckInFailsTheExportAndKeepsTheImage) {
  const AfiFailure& c = GetParam();
  // The fault fires once. Its warning is logged twice: once by the inner check-out call, once by
  // the label initialiser.
  FieldBench bench(60, usedImage(), {once("B0:27", c.sendResult)}, 0xC2);
  EXPECT_EQ(bench.get(kInitLabel), c.status);
  std::string status = std::to_string(c.status);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(kInitLabel), info("BibSetItemCheckedOut"),
                                                     warning(status), warning(status)}));
  EXPECT_EQ(bench.lastError(), c.status);
  SimTag tag = bench.tag(0);
  EXPECT_EQ(tag.afi, 0xC2);
  EXPECT_EQ(hexOf(bench.written()), hexOf(usedImage()));
}

INSTANTIATE_TEST_SUITE_P(Table, InitItemLabelAfi,
                         testing::Values(AfiFailure{0x01, -11}, AfiFailure{kKitError, -9}));

// The values each getter must return after the initialiser runs on a used image.
struct ReadBack {
  int model;
  const char* initialiser;
  int allowed, itemLabel, userCard, parts, part;
};

void PrintTo(const ReadBack& c, std::ostream* os) {
  *os << c.initialiser << " model " << c.model;
}

class InitialisedLabel : public testing::TestWithParam<ReadBack> {};

TEST_P(InitialisedLabel, ReadsAsWhatItWasMadeInto) {
  const ReadBack& c = GetParam();
  FieldBench bench(c.model, usedImage());
  EXPECT_EQ(bench.get(c.initialiser), 0);
  // Under model 160 the card gives -12 for check-out allowed, not 0 as under model 170.
  EXPECT_EQ(bench.get("BibGetItemCheckOutAllowed"), c.allowed);
  EXPECT_EQ(bench.get("BibGetIsItemLabel"), c.itemLabel);
  EXPECT_EQ(bench.get("BibGetIsUserCard"), c.userCard);
  EXPECT_EQ(bench.get("BibGetItemPartsInPackage"), c.parts);
  EXPECT_EQ(bench.get("BibGetItemPartOfPackage"), c.part);
  auto id = bench.text("BibGetItemID");
  EXPECT_EQ(id.first, 0);
  // Only model 170 writes the identifier "INIT"; the fixed layouts leave it empty.
  EXPECT_EQ(id.second, c.model == 170 ? "INIT" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, InitialisedLabel,
                         testing::Values(ReadBack{60, kInitLabel, 1, 1, 0, 0, 0},
                                         ReadBack{160, kInitCard, -12, 0, 1, 0, 0},
                                         ReadBack{134, kInitLabel, 1, 1, 0, 0, 0},
                                         ReadBack{170, kInitLabel, 1, 1, 0, 0, 0},
                                         ReadBack{170, kInitCard, 0, 0, 1, 0, 0}));

// Nothing of the old label survives: its item type and application data are gone with it.
TEST(InitItemLabel, Model60LabelHasItemTypeZeroAndNoApplicationData) {
  // The CRC is made valid first, so the getter reads item type 2 before initialisation and a zero
  // afterwards is due to the initialiser alone.
  SimBlocks old = withCrc(image("11 01 01"));
  put(old, 34, "07 01 00 07 02 41 42");  // item type 2, application data 1 "AB"
  FieldBench bench(60, old);
  EXPECT_EQ(bench.get("BibGetItemType"), 2);
  EXPECT_EQ(bench.get(kInitLabel), 0);
  EXPECT_EQ(bench.get("BibGetItemType"), 0);
  EXPECT_EQ(bench.text("BibGetApplicationData1"), std::make_pair(0, std::string()));
}

}  // namespace
}  // namespace lumitag::test
