// Item type and the item's place in a set of parts, under each data model.
#include <ostream>
#include <string>
#include <vector>

#include "exports/field_bench.h"

namespace lumitag::test {
namespace {

constexpr const char* kGetParts = "BibGetItemPartsInPackage";
constexpr const char* kSetParts = "BibSetItemPartsInPackage";
constexpr const char* kGetPart = "BibGetItemPartOfPackage";
constexpr const char* kSetPart = "BibSetItemPartOfPackage";

// Basic block with parts and part number in bytes 1 and 2 and a valid CRC.
SimBlocks basicParts(const std::string& hex) {
  return withCrc(image("11 " + hex));
}

// The initial model-170 label, its content parameter listing OIDs 4 and 5, and the set
// information element given (empty: none).
SimBlocks setInformation(const std::string& element) {
  return image("31 03 4B 93 40 02 01 60 05 01 10" + (element.empty() ? "" : " " + element));
}

struct PartsCase {
  const char* what;
  int model;
  SimBlocks blocks;
  int parts;
  int part;
};

void PrintTo(const PartsCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model;
}

class PartsRead : public testing::TestWithParam<PartsCase> {};

TEST_P(PartsRead, GettersSplitTheStoredPair) {
  const PartsCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.get(kGetParts), c.parts);
  EXPECT_EQ(bench.get(kGetPart), c.part);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PartsRead,
    testing::Values(
        // a single item (1 of 1) reads as 0 of 0 under the fixed layouts
        PartsCase{"1 of 1", 60, basicParts("01 01"), 0, 0},
        PartsCase{"3 of 0", 60, basicParts("00 03"), 0, 3},
        PartsCase{"3 of 2", 160, basicParts("03 02"), 3, 2},
        PartsCase{"255 of 255", 60, basicParts("FF FF"), 255, 255},
        PartsCase{"wrong CRC", 60, image("11 03 02"), -10, -10},
        PartsCase{"1 of 1", 134, image("04 11"), 0, 0},
        PartsCase{"2 of 3", 134, image("04 23"), 3, 2},
        PartsCase{"2 of 3, no CRC test", 134, image("00 23 FF"), 3, 2},
        // model 170: the decimal text split after its first half
        PartsCase{"31", 170, setInformation("14 01 1F"), 3, 1},
        PartsCase{"1203", 170, setInformation("14 02 04 B3"), 12, 3},
        PartsCase{"0510 read as 510", 170, setInformation("14 02 01 FE"), 5, 10},
        PartsCase{"11: no single-item rule", 170, setInformation("14 01 0B"), 1, 1},
        PartsCase{"0012 read as 12", 170, setInformation("14 01 0C"), 1, 2},
        PartsCase{"one digit", 170, setInformation("14 01 05"), 0, 5},
        PartsCase{"no data", 170, setInformation("14 00"), 0, 0},
        PartsCase{"not listed", 170, image("31 03 4B 93 40 02 01 20 05 01 10 14 01 1F"), 0, 0},
        PartsCase{"no element", 170, setInformation(""), 0, 0},
        // written by other software in 7-bit compaction: halves that are no numbers read as 0
        PartsCase{"letters", 170, setInformation("54 02 C3 88"), 0, 0}));

struct SetCase {
  const char* what;
  int model;
  SimBlocks blocks;
  const char* setter;
  int value;
  int status;
  SimBlocks after;  // the image after the setter (unchanged on failure)
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model << " " << c.setter << " " << c.value;
}

class PartsWrite : public testing::TestWithParam<SetCase> {};

TEST_P(PartsWrite, SetterStoresTheValueOrRefusesIt) {
  const SetCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.set(c.setter, c.value), c.status);
  std::string record =
      (std::string(c.setter) == kSetParts ? "Number of parts: " : "Ordinal part: ") +
      std::to_string(c.value);
  LogRecord last =
      c.status == 0 ? info(std::string(c.setter) + " -> OK") : warning(std::to_string(c.status));
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(c.setter), info(record), last}));
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.after));
  if (c.status != 0) {
    EXPECT_EQ(bench.lastError(), c.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PartsWrite,
    testing::Values(
        SetCase{"fits a byte", 60, basicParts("01 01"), kSetParts, 255, 0, basicParts("FF 01")},
        SetCase{"zero", 160, basicParts("03 02"), kSetPart, 0, 0, basicParts("03 00")},
        // a wrong CRC is no obstacle: the setter leaves a fresh one
        SetCase{"wrong CRC", 60, image("11 03 02"), kSetPart, 1, 0, basicParts("03 01")},
        // values a byte cannot hold are refused, not cut or replaced by 0xFF
        SetCase{"300", 60, basicParts("01 01"), kSetParts, 300, -13, basicParts("01 01")},
        SetCase{"256", 160, basicParts("01 01"), kSetPart, 256, -13, basicParts("01 01")},
        SetCase{"negative", 60, basicParts("01 01"), kSetParts, -1, -13, basicParts("01 01")},
        SetCase{"15", 134, image("04 21"), kSetParts, 15, 0, image("04 2F")},
        SetCase{"15", 134, image("04 21"), kSetPart, 15, 0, image("04 F1")},
        SetCase{"16", 134, image("04 21"), kSetParts, 16, -13, image("04 21")},
        SetCase{"negative", 134, image("04 21"), kSetPart, -1, -13, image("04 21")},
        // model 170: an added element keeps 0 as the other value
        SetCase{"added parts", 170, setInformation(""), kSetParts, 4, 0,
                setInformation("14 01 28")},
        SetCase{"added part", 170, setInformation(""), kSetPart, 2, 0, setInformation("14 01 02")},
        SetCase{"kept part", 170, setInformation("14 01 28"), kSetPart, 2, 0,
                setInformation("14 01 2A")},
        SetCase{"wider part", 170, setInformation("14 01 1F"), kSetPart, 12, 0,
                setInformation("14 02 01 38")},  // 0312, read back as 312
        SetCase{"negative", 170, setInformation("14 01 1F"), kSetParts, -3, -13,
                setInformation("14 01 1F")},
        // 0 of 12 would be stored as 12 and read back as 1 of 2
        SetCase{"regrouping pair", 170, setInformation(""), kSetPart, 12, -13, setInformation("")},
        // 5 of 100 would be stored as 5100 and read back as 51 of 0
        SetCase{"regrouping pair", 170, setInformation("14 01 32"), kSetPart, 100, -13,
                setInformation("14 01 32")},
        // no content parameter to list an added element in
        SetCase{"no list", 170, SimBlocks{}, kSetParts, 4, -15, SimBlocks{}}));

// The set information placed before the type of usage: "INIT", a content parameter listing
// OIDs 4 and 5, the element given, type of usage 1.
std::string beforeTypeOfUsage(const std::string& element) {
  return "31 03 4B 93 40 02 01 60 " + element + " 05 01 10";
}

struct ZeroCase {
  const char* what;
  std::string before;
  const char* setter;
  int value;
  std::string after;
  int parts;
  int part;
};

void PrintTo(const ZeroCase& c, std::ostream* os) {
  *os << c.what << " " << c.setter << " " << c.value;
}

class Model170ZeroParts : public testing::TestWithParam<ZeroCase> {};

// A 0 is stored with data: the pair 0, 0 is the number 0 in one byte 0x00, which reads back as
// 0 and 0, and the type of usage behind it is still found.
TEST_P(Model170ZeroParts, StoredWithDataAndReadBack) {
  const ZeroCase& c = GetParam();
  FieldBench bench(170, image(c.before));
  EXPECT_EQ(bench.set(c.setter, c.value), 0);
  EXPECT_EQ(hexAsFar(bench.written(), c.after), c.after);
  EXPECT_EQ(bench.get(kGetParts), c.parts);
  EXPECT_EQ(bench.get(kGetPart), c.part);
  EXPECT_EQ(bench.get("BibGetItemCheckOutAllowed"), 1);
  EXPECT_EQ(bench.get("BibGetIsItemLabel"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Model170ZeroParts,
    testing::Values(
        ZeroCase{"4 of 0", beforeTypeOfUsage("14 01 28"), kSetParts, 0,
                 beforeTypeOfUsage("14 01 00"), 0, 0},
        ZeroCase{"0 of 1", beforeTypeOfUsage("14 01 01"), kSetPart, 0,
                 beforeTypeOfUsage("14 01 00"), 0, 0},
        ZeroCase{"3 of 1", beforeTypeOfUsage("14 01 1F"), kSetPart, 0,
                 beforeTypeOfUsage("14 01 1E"), 3, 0},
        // an element without data, as other software may write it, is mended in its place
        ZeroCase{"no data", beforeTypeOfUsage("14 00"), kSetParts, 0, beforeTypeOfUsage("14 01 00"),
                 0, 0},
        ZeroCase{"no data", beforeTypeOfUsage("14 00"), kSetPart, 2, beforeTypeOfUsage("14 01 02"),
                 0, 2},
        ZeroCase{"added", "31 03 4B 93 40 02 01 20 05 01 10", kSetPart, 0,
                 "31 03 4B 93 40 02 01 60 05 01 10 14 01 00 00", 0, 0}));

TEST(Parts, Model170PairsRoundTripThroughTheTag) {
  FieldBench bench(170, setInformation(""));
  EXPECT_EQ(bench.set(kSetParts, 12), 0);
  EXPECT_EQ(bench.set(kSetPart, 3), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(setInformation("14 02 04 B3")));
  EXPECT_EQ(bench.get(kGetParts), 12);
  EXPECT_EQ(bench.get(kGetPart), 3);
  EXPECT_EQ(bench.set(kSetPart, 10), 0);  // 1210
  EXPECT_EQ(bench.get(kGetParts), 12);
  EXPECT_EQ(bench.get(kGetPart), 10);
}

TEST(Parts, GettersEndWithTheirValueAndTestTheCrc) {
  SimBlocks blocks = basicParts("03 02");
  FieldBench bench(60, blocks);
  EXPECT_EQ(bench.get(kGetParts), 3);
  std::vector<LogRecord> records = bench.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], info(kGetParts));
  EXPECT_EQ(records[1].message.rfind("crc1=", 0), 0u);
  EXPECT_EQ(records[2], info("3"));
}

constexpr const char* kGetType = "BibGetItemType";
constexpr const char* kSetType = "BibSetItemType";

// A model-60 label (11 01 01, valid CRC) with the extension area given.
SimBlocks labelWithArea(const std::string& area) {
  SimBlocks blocks = withCrc(image("11 01 01"));
  return area.empty() ? blocks : put(blocks, 34, area);
}

// A block of the type given (hex) that fills the whole extension area.
std::string fullBlock(const std::string& type) {
  std::string block = "4E " + type + " 00 00";
  for (int i = 0; i < 74; ++i) block += " 41";
  return block;
}

// The initial model-170 label; the content parameter given, further elements after it.
SimBlocks list170(const std::string& contentParameter, const std::string& rest = "") {
  return image("31 03 4B 93 40 02 01 " + contentParameter + " 05 01 10" +
               (rest.empty() ? "" : " " + rest));
}

struct TypeCase {
  const char* what;
  int model;
  SimBlocks blocks;
  int type;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model;
}

class TypeRead : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeRead, GetterFindsTheTypeOfTheModel) {
  const TypeCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.get(kGetType), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypeRead,
    testing::Values(
        TypeCase{"no Ext1 block", 60, labelWithArea(""), 0},
        TypeCase{"Ext1 block", 60, labelWithArea("05 01 00 01 05"), 5},
        TypeCase{"Ext1 with data", 160, labelWithArea("07 01 00 07 02 41 42"), 2},
        TypeCase{"item type 255", 60, labelWithArea("05 01 00 FF FF"), 255},
        TypeCase{"second Ext1 wins", 60, labelWithArea("05 01 00 01 05 05 01 00 06 07"), 7},
        // a length byte alone has no type: the 01 after it is no Ext1 block
        TypeCase{"lone length byte after Ext1", 160, labelWithArea("05 01 00 01 05 01 01"), 5},
        // no CRC test for the item type
        TypeCase{"wrong CRC", 60, image("05 01 00 01 05", 34), 5},
        TypeCase{"byte 3", 134, image("04 11 00 2C"), 44},
        TypeCase{"BA", 170, list170("28", "67 02 42 41"), 1},
        TypeCase{"AC", 170, list170("28", "67 02 41 43"), 2},
        TypeCase{"VJ", 170, list170("28", "67 02 56 4A"), 3},
        TypeCase{"00", 170, list170("28", "67 02 30 30"), 0},
        TypeCase{"unknown code", 170, list170("28", "67 02 58 59"), 0},
        TypeCase{"no data", 170, list170("28", "67 00"), 0},
        TypeCase{"not listed", 170, list170("20", "67 02 42 41"), 0},
        TypeCase{"no element", 170, list170("20"), 0}));

struct TypeSetCase {
  const char* what;
  int model;
  SimBlocks blocks;
  int type;
  int status;
  SimBlocks after;  // unchanged on failure
};

void PrintTo(const TypeSetCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model << " type " << c.type;
}

class TypeWrite : public testing::TestWithParam<TypeSetCase> {};

TEST_P(TypeWrite, SetterStoresTheTypeOrRefusesIt) {
  const TypeSetCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.set(kSetType, c.type), c.status);
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.after));
  if (c.status == 0) {
    EXPECT_EQ(bench.get(kGetType), c.type);
  } else {
    EXPECT_EQ(bench.lastError(), c.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypeWrite,
    testing::Values(
        TypeSetCase{"new Ext1 block", 60, labelWithArea(""), 5, 0, labelWithArea("05 01 00 01 05")},
        // type 0 and no application data: the block has nothing to keep
        TypeSetCase{"empty Ext1 dropped", 160, labelWithArea("05 01 00 01 05"), 0, 0,
                    labelWithArea("")},
        TypeSetCase{"application data kept", 60, labelWithArea("07 01 00 07 02 41 42"), 9, 0,
                    labelWithArea("07 01 00 0C 09 41 42")},
        TypeSetCase{"256", 60, labelWithArea(""), 256, -15, labelWithArea("")},
        TypeSetCase{"negative", 160, labelWithArea("05 01 00 01 05"), -1, -15,
                    labelWithArea("05 01 00 01 05")},
        TypeSetCase{"area full", 60, labelWithArea(fullBlock("02")), 5, -34,
                    labelWithArea(fullBlock("02"))},
        // blocks of other systems stay, byte for byte, after the library's
        TypeSetCase{"other systems' block kept", 60, labelWithArea("07 03 00 7E 7A 7A 7A"), 5, 0,
                    labelWithArea("05 01 00 01 05 07 03 00 7E 7A 7A 7A")},
        TypeSetCase{"other systems' block moves behind", 160,
                    labelWithArea("07 03 00 7E 7A 7A 7A 05 02 00 5F 58 05 01 00 01 05"), 2, 0,
                    labelWithArea("05 01 00 06 02 05 02 00 5F 58 07 03 00 7E 7A 7A 7A")},
        TypeSetCase{"other systems' block fills the area", 60, labelWithArea(fullBlock("03")), 5,
                    -34, labelWithArea(fullBlock("03"))},
        TypeSetCase{"type 0 adds nothing to a full area", 60, labelWithArea(fullBlock("03")), 0, 0,
                    labelWithArea(fullBlock("03"))},
        TypeSetCase{"byte 3", 134, image("04 11"), 255, 0, image("04 11 00 FF")},
        // a type a byte cannot hold is refused, not cut to its low eight bits
        TypeSetCase{"300", 134, image("04 11"), 300, -15, image("04 11")},
        TypeSetCase{"added AC", 170, list170("20"), 2, 0, list170("28", "67 02 41 43")},
        TypeSetCase{"added 00", 170, list170("20"), 0, 0, list170("28", "67 02 30 30")},
        TypeSetCase{"replaced by VJ", 170, list170("28", "67 02 42 41 03 02 22 C1"), 3, 0,
                    list170("28", "67 02 56 4A 03 02 22 C1")},
        // a type without a media-format code is refused, not stored as an empty code
        TypeSetCase{"no code", 170, list170("20"), 9, -15, list170("20")},
        TypeSetCase{"no list", 170, SimBlocks{}, 1, -15, SimBlocks{}}));

TEST(ItemType, Model60SetterRebuildsTheExtensionArea) {
  FieldBench bench(60, labelWithArea(""));
  EXPECT_EQ(bench.set(kSetType, 5), 0);
  EXPECT_EQ(bench.get(kGetType), 5);
  EXPECT_EQ(
      bench.records(),
      (std::vector<LogRecord>{
          info(kSetType), info("getExt1Data"), info("getExt1Data -> OK"), info("setExt1Data"),
          info("getExt2Data"), info("getExt2Data -> OK"), info("setExt1Data -> OK"),
          info("Item Type is 5"), info("BibSetItemType -> OK"), info(kGetType), info("getExt1Data"),
          info("getExt1Data -> OK"), info("Item Type is 5"), info("BibGetItemType -> OK")}));
}

// The Ext1 block (item type 5) goes with type 0 and comes back with type 5, beside a block of
// another system that runs past the area: the image is back byte for byte.
TEST(ItemType, TypeComesBackBesideABlockCutAtTheEndOfTheArea) {
  std::string cut;
  for (int i = 0; i < 69; ++i) cut += " 7A";
  for (int model : {60, 160}) {
    for (const char* length : {"50", "C0"}) {
      const std::string block = std::string(length) + " 05 00 00" + cut;  // 73 bytes
      const SimBlocks before = labelWithArea("05 01 00 01 05 " + block);
      const SimBlocks other = labelWithArea(block);
      FieldBench bench(model, before);
      EXPECT_EQ(bench.set(kSetType, 0), 0) << model << " " << length;
      EXPECT_EQ(hexOf(bench.written()), hexOf(other)) << model << " " << length;
      EXPECT_EQ(bench.set(kSetType, 5), 0) << model << " " << length;
      EXPECT_EQ(bench.get(kGetType), 5) << model << " " << length;
      EXPECT_EQ(hexOf(bench.written()), hexOf(before)) << model << " " << length;
    }
  }
}

TEST(ItemType, RefusedTypeIsRefusedBeforeTheExtensionBlocksAreRead) {
  FieldBench bench(60, labelWithArea(""));
  EXPECT_EQ(bench.set(kSetType, 256), -15);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(kSetType), warning("-15")}));
}

TEST(ItemType, FullAreaFailsWithTheRebuildsStatus) {
  FieldBench bench(60, labelWithArea(fullBlock("02")));
  EXPECT_EQ(bench.set(kSetType, 5), -34);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kSetType), info("getExt1Data"), info("getExt1Data -> OK"),
                                    info("setExt1Data"), info("getExt2Data"),
                                    info("getExt2Data -> OK"), warning("-34")}));
}

// The worked list of the element replacement: owner institution DK- added, the type of usage
// replaced by 0 (check-out not allowed), the media format BA added.
TEST(ItemType, Model170FieldSettersFollowTheWorkedSequence) {
  FieldBench bench(170, list170("20"));
  EXPECT_EQ(bench.set("BibSetLibraryCountryID", "DK"), 0);
  EXPECT_EQ(hexOf(bench.written()), "31 03 4B 93 40 02 01 A0 05 01 10 03 02 22 C1");
  EXPECT_EQ(bench.set("BibSetItemCheckOutAllowed", 0), 0);
  EXPECT_EQ(hexOf(bench.written()), "31 03 4B 93 40 02 01 A0 05 01 00 03 02 22 C1");
  EXPECT_EQ(bench.set(kSetType, 1), 0);
  EXPECT_EQ(hexOf(bench.written()), "31 03 4B 93 40 02 01 A8 05 01 00 03 02 22 C1 67 02 42 41");
  EXPECT_EQ(bench.get(kGetType), 1);
  EXPECT_EQ(bench.get("BibGetItemCheckOutAllowed"), 0);
  EXPECT_EQ(bench.text("BibGetLibraryCountryID").second, "DK");
}

}  // namespace
}  // namespace lumitag::test
