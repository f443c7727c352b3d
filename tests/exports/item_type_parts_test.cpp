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

}  // namespace
}  // namespace lumitag::test
