// Parameter ids and the protocol memory behind them, through the reader object.
#include <gtest/gtest.h>

#include <set>

#include "kit/kit_errors.h"
#include "kit/param_id.h"
#include "unit/kit_on_sim.h"

namespace lumitag::test {
namespace {

// Each id is seven decimal fields separated by blanks: two fixed leading fields, then block, byte
// within the block, size in bytes, first bit and bit count. offset() is block times 32 plus byte,
// and a bit count of 0 means the field is made of whole bytes.
TEST(KitParamId, ParsesTheSevenFields) {
  struct Case {
    const char* text;
    std::size_t offset;
    std::size_t size;
    int firstBit;
    int bitCount;
  };
  // For example, "03 10 08 01 01 03 01" gives offset 8*32+1 = 257, a size of one byte, and one bit
  // starting at bit 3. The last case shows that leading zeros may be left out.
  const Case cases[] = {
      {"03 10 08 00 01 00 00", 8 * 32, 1, 0, 0},     {"03 10 08 01 01 00 03", 8 * 32 + 1, 1, 0, 3},
      {"03 10 08 01 01 03 01", 8 * 32 + 1, 1, 3, 1}, {"03 10 00 01 04 00 00", 1, 4, 0, 0},
      {"03 10 110 00 96 00 00", 110 * 32, 96, 0, 0}, {"3 10 127 31 1 0 0", 127 * 32 + 31, 1, 0, 0},
  };
  for (const Case& c : cases) {
    kit::ParamId id;
    ASSERT_EQ(kit::parseParamId(c.text, id), 0) << c.text;
    EXPECT_EQ(id.offset(), c.offset) << c.text;
    EXPECT_EQ(id.size(), c.size) << c.text;
    EXPECT_EQ(id.firstBit, c.firstBit) << c.text;
    EXPECT_EQ(id.bitCount, c.bitCount) << c.text;
  }
}

// Syntax errors cover a wrong field count, doubled or trailing blanks, prefixes, signs, a
// four-digit field and empty text. Memory errors cover leading fields other than 03 and 10. Range
// errors cover a byte of 32, a field running past block 127 byte 31, a block of 999, a size of 0,
// bits past bit 7 (5+4), a first bit without a bit count, and bits in a field wider than one byte.
TEST(KitParamId, RefusesWhatIsNotAFieldOfTheMemory) {
  const std::pair<const char*, int> cases[] = {
      {"03 10 08 00 01 00", kit::kErrParamIdSyntax},
      {"03 10 08 00 01 00 00 00", kit::kErrParamIdSyntax},
      {"03  10 08 00 01 00 00", kit::kErrParamIdSyntax},
      {"03 10 08 00 01 00 00 ", kit::kErrParamIdSyntax},
      {"03 10 0x8 00 01 00 00", kit::kErrParamIdSyntax},
      {"03 10 -8 00 01 00 00", kit::kErrParamIdSyntax},
      {"0003 10 08 00 01 00 00", kit::kErrParamIdSyntax},
      {"", kit::kErrParamIdSyntax},
      {"04 10 08 00 01 00 00", kit::kErrParamIdMemory},
      {"03 11 08 00 01 00 00", kit::kErrParamIdMemory},
      {"03 10 08 32 01 00 00", kit::kErrParamIdRange},
      {"03 10 127 31 02 00 00", kit::kErrParamIdRange},
      {"03 10 999 00 01 00 00", kit::kErrParamIdRange},
      {"03 10 08 00 00 00 00", kit::kErrParamIdRange},
      {"03 10 08 01 01 05 04", kit::kErrParamIdRange},
      {"03 10 08 01 01 03 00", kit::kErrParamIdRange},
      {"03 10 08 01 05 00 03", kit::kErrParamIdRange},
  };
  // The text is quoted in the failure message so that stray blanks show.
  for (const auto& [text, status] : cases) {
    kit::ParamId id;
    EXPECT_EQ(kit::parseParamId(text, id), status) << '"' << text << '"';
  }
}

// Each test gets a fresh reader module on a simulated bus built from a default field, so no test
// sees another test's writes.
class KitProtocolMemory : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, so the bus exists before the reader is
  // constructed from it.
  lumisim::SimulatedBus bus{std::make_unique<lumisim::World>(lumisim::Field{})};
  kit::ReaderModule reader{bus};

  // A failed read is recorded as a test failure but does not stop the test; the text returned is
  // then whatever paramGetHex left in it.
  std::string hexAt(const char* id) {
    std::string text;
    EXPECT_EQ(reader.paramGetHex(id, text), 0) << id;
    return text;
  }
};

// Byte 257 starts as F0. Writing 1 into bits 0-2 gives F1, and setting bit 3 gives F9. Writing 5
// into bits 0-2 replaces those bits: F8 | 5 = FD, with bit 3 left at 1.
TEST_F(KitProtocolMemory, BitFieldsChangeOnlyTheirBits) {
  reader.paramSetByte("03 10 08 01 01 00 00", 0xF0);
  EXPECT_EQ(reader.paramSetByte("03 10 08 01 01 00 03", 1), 0);
  EXPECT_EQ(hexAt("03 10 08 01 01 00 00"), "F1");
  EXPECT_EQ(reader.paramSetByte("03 10 08 01 01 03 01", 1), 0);
  EXPECT_EQ(hexAt("03 10 08 01 01 00 00"), "F9");
  EXPECT_EQ(reader.paramSetByte("03 10 08 01 01 00 03", 5), 0);
  EXPECT_EQ(hexAt("03 10 08 01 01 00 00"), "FD");
  // Reads shift the field down to bit 0, so bit 3 of FD reads as 1 and bits 0-2 read as 5.
  std::uint8_t bit3 = 0;
  EXPECT_EQ(reader.paramGetByte("03 10 08 01 01 03 01", bit3), 0);
  EXPECT_EQ(bit3, 1);
  std::uint8_t addressing = 0;
  EXPECT_EQ(reader.paramGetByte("03 10 08 01 01 00 03", addressing), 0);
  EXPECT_EQ(addressing, 5);
}

// The value 8 needs four bits and 2 needs two, in each case one more than the field holds.
TEST_F(KitProtocolMemory, ValueWiderThanItsFieldIsRefusedAndChangesNothing) {
  reader.paramSetByte("03 10 08 01 01 00 00", 0x42);
  EXPECT_EQ(reader.paramSetByte("03 10 08 01 01 00 03", 8), kit::kErrValueTooLong);
  EXPECT_EQ(reader.paramSetByte("03 10 08 01 01 03 01", 2), kit::kErrValueTooLong);
  EXPECT_EQ(hexAt("03 10 08 01 01 00 00"), "42");
  // The four bytes at block 0 byte 1 hold the reader's last kit status as a signed integer.
  std::int32_t last = 0;
  reader.paramGetInt("03 10 00 01 04 00 00", last);
  EXPECT_EQ(last, kit::kErrValueTooLong);  // a refused store is the last kit error
}

// -4030 in 32-bit two's complement is FFFFF042, stored with the most significant byte first.
TEST_F(KitProtocolMemory, IntegersAreBigEndian) {
  reader.recordKitStatus(-4030);
  EXPECT_EQ(hexAt("03 10 00 01 04 00 00"), "FFFFF042");
  std::int32_t value = 0;
  EXPECT_EQ(reader.paramGetInt("03 10 00 01 04 00 00", value), 0);
  EXPECT_EQ(value, -4030);
  // Two-byte fields read as integers too: the bytes 12 34 give 0x1234.
  reader.paramSetHex("03 10 17 01 02 00 00", "1234");
  EXPECT_EQ(reader.paramGetInt("03 10 17 01 02 00 00", value), 0);
  EXPECT_EQ(value, 0x1234);
  reader.recordKitStatus(7);  // a reader status is no kit error
  // The stored status therefore reads back as 0 rather than 7.
  EXPECT_EQ(reader.paramGetInt("03 10 00 01 04 00 00", value), 0);
  EXPECT_EQ(value, 0);
}

// 192 hex digits fill all 96 bytes with AA before the shorter write.
TEST_F(KitProtocolMemory, HexTextFillsTheFieldFromItsStart) {
  std::string ninetySix(192, 'A');
  ASSERT_EQ(reader.paramSetHex("03 10 110 00 96 00 00", ninetySix), 0);
  // Sixteen digits write only the first eight bytes of the 96-byte field.
  ASSERT_EQ(reader.paramSetHex("03 10 110 00 96 00 00", "E004011012345678"), 0);
  EXPECT_EQ(hexAt("03 10 110 00 08 00 00"), "E004011012345678");
  EXPECT_EQ(hexAt("03 10 110 08 02 00 00"), "AAAA");  // the rest stays
  // Block 112 byte 31 is offset 3615, the last byte of the field that begins at 110*32 = 3520.
  EXPECT_EQ(hexAt("03 10 112 31 01 00 00"), "AA");    // the field runs on over three blocks
}

// The four bytes at block 12 byte 10 get a known value, and each refused write must leave them
// unchanged: five bytes are too long, three digits are an odd count, and G or a blank is not a hex
// digit.
TEST_F(KitProtocolMemory, HexTextThatDoesNotFitIsRefusedAndChangesNothing) {
  reader.paramSetHex("03 10 12 10 04 00 00", "01020304");
  const std::pair<const char*, int> cases[] = {
      {"0102030405", kit::kErrValueTooLong},
      {"123", kit::kErrHexOddLength},
      {"12G4", kit::kErrHexDigit},
      {"12 4", kit::kErrHexDigit},
  };
  for (const auto& [text, status] : cases) {
    EXPECT_EQ(reader.paramSetHex("03 10 12 10 04 00 00", text), status) << text;
    EXPECT_EQ(hexAt("03 10 12 10 04 00 00"), "01020304") << text;
  }
  // Hex text cannot be written into a bit field.
  EXPECT_EQ(reader.paramSetHex("03 10 08 01 01 00 03", "01"), kit::kErrFieldWidth);
}

// A byte read from a four-byte field is refused and leaves its output untouched. An integer read
// from a 96-byte field is refused. A malformed id is reported as a syntax error.
TEST_F(KitProtocolMemory, ReadsOfTheWrongWidthAreRefused) {
  std::uint8_t byte = 0x77;
  EXPECT_EQ(reader.paramGetByte("03 10 00 01 04 00 00", byte), kit::kErrFieldWidth);
  EXPECT_EQ(byte, 0x77);
  std::int32_t value = 0;
  EXPECT_EQ(reader.paramGetInt("03 10 110 00 96 00 00", value), kit::kErrFieldWidth);
  EXPECT_EQ(reader.paramGetInt("03 10 08 00 01", value), kit::kErrParamIdSyntax);
}

// Hex text converts in either letter case and needs an even, non-zero number of digits, at most
// 16. On any refusal the output keeps its prior value of 99.
TEST(KitHexText, ToUInt64) {
  struct Case {
    const char* text;
    int status;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"E004011012345678", 0, 0xE004011012345678},
      {"e004011012345678", 0, 0xE004011012345678},
      {"01", 0, 1},
      {"", kit::kErrHexEmpty, 99},
      {"123", kit::kErrHexOddLength, 99},
      {"E00401101234567890", kit::kErrHexTooLong, 99},
      {"E00401101234567Z", kit::kErrHexDigit, 99},
  };
  for (const Case& c : cases) {
    std::uint64_t value = 99;
    EXPECT_EQ(kit::hexTextToUInt64(c.text, value), c.status) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // Each byte comes out as two upper-case digits, leading zero included.
  const std::uint8_t bytes[] = {0x00, 0x5a, 0xff, 0x80};
  EXPECT_EQ(kit::bytesToHexText(bytes), "005AFF80");
}

// The four ranges hold 58, 12, 100 and 99 codes, 269 in all. Every code must get text starting
// with the module prefix, and the size of the set shows that no two texts are equal.
TEST(KitErrorText, EveryCodeOfTheRangesHasATextOfItsOwn) {
  lumisim::SimulatedBus bus{std::make_unique<lumisim::World>(lumisim::Field{})};
  kit::ReaderModule reader{bus};
  std::set<std::string> texts;
  int codes = 0;
  for (auto [low, high] : {std::pair{-158, -101}, {-211, -200}, {-1199, -1100}, {-4099, -4001}}) {
    for (int code = low; code <= high; ++code, ++codes) {
      std::string text = reader.kitErrorText(code);
      // rfind from position 0 can only match at the start, so this checks for a prefix.
      EXPECT_EQ(text.rfind("Error in Module FEDM: ", 0), 0u) << code;
      texts.insert(text);
    }
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(codes));
  // Zero, positive codes and the codes just outside each range have no text.
  for (int code : {0, 5, -1, -99, -159, -199, -212, -999, -1000, -1200, -4000, -4100}) {
    EXPECT_EQ(reader.kitErrorText(code), "") << code;
  }
}

}  // namespace
}  // namespace lumitag::test
