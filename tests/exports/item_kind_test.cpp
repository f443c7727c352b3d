// Check-out permission, item label and user card, under each data model.
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "exports/field_bench.h"

namespace lumitag::test {
namespace {

// The bench calls each export by these names; the expected getter results below are either the
// value read or a negative status, never a boolean.
constexpr const char* kGetAllowed = "BibGetItemCheckOutAllowed";
constexpr const char* kSetAllowed = "BibSetItemCheckOutAllowed";
constexpr const char* kIsUserCard = "BibGetIsUserCard";
constexpr const char* kIsItemLabel = "BibGetIsItemLabel";

// Builds a fixed-layout image that starts with the usage code given, followed by 01 01, and ends
// with a valid CRC. For example, usage("21") holds 21 01 01 and its CRC, which models 60 and 160
// read as an item label that may not be checked out.
SimBlocks usage(const std::string& code) {
  return withCrc(image(code + " 01 01"));
}

// A model-170 list: "INIT", a content parameter listing OID 5, type of usage with value byte v.
SimBlocks typeOfUsage(const std::string& v) {
  // Only the high four bits of the value byte carry the type, as the rows show: 7F reads as type 7
  // and F0 is what type 15 writes.
  return image("31 03 4B 93 40 02 01 20 05 01 " + v);
}

// This list has the same start as typeOfUsage, but its last byte is 00 instead of 20 and no
// element follows, so the type-of-usage element is absent.
constexpr const char* kNoTypeOfUsage = "31 03 4B 93 40 02 01 00";

// Each row is one image read under one model. For allowed and itemLabel, -10 and -12 are statuses
// rather than answers, so they can differ between a blank image and one with a valid CRC.
struct KindCase {
  const char* what;
  int model;
  SimBlocks blocks;
  int allowed;
  int itemLabel;
  int userCard;
};

// Names a failing row by its description and model instead of by its raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model;
}

class ItemKind : public testing::TestWithParam<KindCase> {};

TEST_P(ItemKind, GettersAnswerFromTheImage) {
  const KindCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.get(kGetAllowed), c.allowed);
  EXPECT_EQ(bench.get(kIsItemLabel), c.itemLabel);
  EXPECT_EQ(bench.get(kIsUserCard), c.userCard);
}

// Under model 60, an empty image gives -10 and a blank image with a valid CRC gives -12, so the
// CRC is tested before the usage code. Under model 134, every image shown reads as allowed and as
// an item label.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemKind,
    testing::Values(KindCase{"item allowed", 60, usage("11"), 1, 1, 0},
                    KindCase{"item not allowed", 60, usage("21"), 0, 1, 0},
                    KindCase{"blank with CRC", 60, usage("00"), -12, 0, 0},
                    KindCase{"user card", 60, usage("18"), -12, 0, 1},
                    KindCase{"other user card", 160, usage("15"), -12, 0, 1},
                    KindCase{"item not allowed", 160, usage("21"), 0, 1, 0},
                    // the user-card getter runs no CRC test
                    KindCase{"blank", 60, SimBlocks{}, -10, -10, 0},
                    KindCase{"user card, wrong CRC", 160, image("18 00 00"), -10, -10, 1},
                    KindCase{"blank", 134, SimBlocks{}, 1, 1, 0},
                    KindCase{"user card bytes", 134, usage("18"), 1, 1, 0},
                    KindCase{"type 1", 170, typeOfUsage("10"), 1, 1, 0},
                    KindCase{"type 0", 170, typeOfUsage("00"), 0, 1, 0},
                    KindCase{"type 2", 170, typeOfUsage("20"), 0, 1, 0},
                    KindCase{"type 7", 170, typeOfUsage("7F"), 0, 1, 0},
                    KindCase{"type 8", 170, typeOfUsage("80"), 0, 0, 1},
                    KindCase{"type 9", 170, typeOfUsage("90"), 0, 0, 0},
                    KindCase{"no type of usage", 170, image(kNoTypeOfUsage), -12, 0, 0},
                    KindCase{"blank", 170, SimBlocks{}, -12, 0, 0}));

// Each getter logs its own name first and its value last. The two getters that test the CRC log
// one record in between, and the user-card getter logs none.
TEST(ItemKind, GettersEndWithTheirValueAndTheTwoFirstTestTheCrc) {
  SimBlocks blocks = usage("21");
  FieldBench bench(60, blocks);
  bench.get(kGetAllowed);
  bench.get(kIsItemLabel);
  bench.get(kIsUserCard);
  // The image has a valid CRC, so the computed and on-chip bytes are equal. Each appears twice:
  // the low byte as crc1 and the high byte as crc2.
  std::uint16_t crc = labelCrc(blocks);
  char crcRecord[96];
  std::snprintf(crcRecord, sizeof crcRecord, "crc1=%d, crc1(on chip)=%d, crc2=%d, crc2(on chip)=%d",
                crc & 0xFF, crc & 0xFF, crc >> 8, crc >> 8);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(kGetAllowed), info(crcRecord), info("0"),
                                                     info(kIsItemLabel), info(crcRecord), info("1"),
                                                     info(kIsUserCard), info("0")}));
}

// On failure the getter ends with a warning carrying the status instead of its value, and it
// leaves that status as lastError.
TEST(ItemKind, MissingPermissionIsAFailure) {
  FieldBench bench(170, image(kNoTypeOfUsage));
  EXPECT_EQ(bench.get(kGetAllowed), -12);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(kGetAllowed), warning("-12")}));
  EXPECT_EQ(bench.lastError(), -12);
}

TEST(CheckOutPermission, Model60SetterWritesTheUsageCodeAndAFreshCrc) {
  // A user card becomes an item label; any non-zero value allows the check-out.
  FieldBench bench(60, usage("18"));
  // The value 5 is logged as given but stored as code 11, the same code that 1 produces. The value
  // 0 stores 21. Only the usage code changes, and the CRC is recomputed.
  EXPECT_EQ(bench.set(kSetAllowed, 5), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kSetAllowed), info("Check Out Allowed is 5"),
                                    info("BibSetItemCheckOutAllowed -> OK")}));
  EXPECT_EQ(hexOf(bench.written()), hexOf(usage("11")));
  EXPECT_EQ(bench.get(kGetAllowed), 1);
  EXPECT_EQ(bench.set(kSetAllowed, 0), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(usage("21")));
  EXPECT_EQ(bench.get(kGetAllowed), 0);
}

// An empty image under model 160 fails the CRC test. The setter still succeeds, writing 11 with a
// fresh CRC and leaving the following bytes at zero.
TEST(CheckOutPermission, Model60SetterMendsAWrongCrc) {
  FieldBench bench(160, SimBlocks{});
  EXPECT_EQ(bench.get(kGetAllowed), -10);
  EXPECT_EQ(bench.set(kSetAllowed, 1), 0);
  EXPECT_EQ(bench.get(kGetAllowed), 1);
  EXPECT_EQ(hexOf(bench.written()), hexOf(withCrc(image("11"))));
}

// The setter logs that model 134 changes nothing but still returns 0 and logs the value. The image
// stays byte for byte the same, and the getter keeps reading 1.
TEST(CheckOutPermission, Model134SetterChangesNothing) {
  SimBlocks blocks = image("04 11 00 07 41");
  FieldBench bench(134, blocks);
  EXPECT_EQ(bench.set(kSetAllowed, 0), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{
                info(kSetAllowed), info("BibSetItemCheckOutAllowed -> model 134 -> no changes"),
                info("Check Out Allowed is 0"), info("BibSetItemCheckOutAllowed -> OK")}));
  EXPECT_EQ(hexOf(bench.written()), hexOf(blocks));
  EXPECT_EQ(bench.get(kGetAllowed), 1);
}

// allowed is the setter argument and value is the byte expected on the tag. For example, 15
// becomes F0 because the argument is placed in the high four bits.
struct TypeOfUsageCase {
  int allowed;
  const char* value;  // the value byte written
  int readsAllowed;
  int readsUserCard;
};

void PrintTo(const TypeOfUsageCase& c, std::ostream* os) {
  *os << "allowed " << c.allowed;
}

class Model170Permission : public testing::TestWithParam<TypeOfUsageCase> {};

// The value 0 to 15 becomes the type of usage.
TEST_P(Model170Permission, SetterWritesTheTypeOfUsageInPlace) {
  // Every row starts from type 1, so the setter must overwrite that byte without adding an
  // element.
  const TypeOfUsageCase& c = GetParam();
  FieldBench bench(170, typeOfUsage("10"));
  EXPECT_EQ(bench.set(kSetAllowed, c.allowed), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(typeOfUsage(c.value)));
  EXPECT_EQ(bench.get(kGetAllowed), c.readsAllowed);
  EXPECT_EQ(bench.get(kIsUserCard), c.readsUserCard);
}

// Only 1 reads as allowed and only 8 reads as a user card. The value 0 reads as neither, even
// though it is in range.
INSTANTIATE_TEST_SUITE_P(Table, Model170Permission,
                         testing::Values(TypeOfUsageCase{1, "10", 1, 0},
                                         TypeOfUsageCase{0, "00", 0, 0},
                                         TypeOfUsageCase{2, "20", 0, 0},
                                         TypeOfUsageCase{8, "80", 0, 1},
                                         TypeOfUsageCase{15, "F0", 0, 0}));

class Model170PermissionRefused : public testing::TestWithParam<int> {};

// No type of usage: refused, not cut to its low four bits (-1, the "true" of many hosts, would
// read as not allowed and as neither item label nor user card).
TEST_P(Model170PermissionRefused, ValueOutside0To15ChangesNothing) {
  const SimBlocks blocks = typeOfUsage("10");
  FieldBench bench(170, blocks);
  EXPECT_EQ(bench.set(kSetAllowed, GetParam()), -15);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(kSetAllowed), warning("-15")}));
  EXPECT_EQ(bench.lastError(), -15);
  EXPECT_EQ(hexOf(bench.written()), hexOf(blocks));
  EXPECT_EQ(bench.get(kGetAllowed), 1);
  EXPECT_EQ(bench.get(kIsItemLabel), 1);
}

// The cases cover the nearest values on either side of 0 to 15, plus both extremes of int.
INSTANTIATE_TEST_SUITE_P(Table, Model170PermissionRefused,
                         testing::Values(-1, 16, 17, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));

// The setter appends the element 05 01 10 and raises the list byte from 00 to 20 so that the
// content parameter lists it.
TEST(CheckOutPermission, Model170SetterAddsAMissingTypeOfUsage) {
  FieldBench bench(170, image(kNoTypeOfUsage));
  EXPECT_EQ(bench.set(kSetAllowed, 1), 0);
  EXPECT_EQ(hexOf(bench.written()), "31 03 4B 93 40 02 01 20 05 01 10");
  EXPECT_EQ(bench.get(kGetAllowed), 1);
}

TEST(CheckOutPermission, Model170SetterRefusesAnImageWithoutAList) {
  SimBlocks blocks = usage("11");  // a model-60 label read as model 170: no content parameter
  FieldBench bench(170, blocks);
  // Refused with -15 and only a warning logged, and the image is left untouched.
  EXPECT_EQ(bench.set(kSetAllowed, 1), -15);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(kSetAllowed), warning("-15")}));
  EXPECT_EQ(hexOf(bench.written()), hexOf(blocks));
}

}  // namespace
}  // namespace lumitag::test
