#include <gtest/gtest.h>

#include "datamodel/isil.h"
#include "unit/datamodel_bytes.h"

namespace lumitag {
namespace {

using test::hex;
using test::toHex;

TEST(Isil, WorkedValues) {
  const struct {
    std::string written, data, readBack;
  } rows[] = {
      {"DK-710100", "22 C1 E7 10 10 0F", "DK-710100"},
      {"US-DLC", "AC C0 46 0F", "US-DLC"},
      {"DK-7", "22 C1 F7", "DK-7"},
      {"ab/cd", "E0 45 B1 93", "ab/cd"},
      {"a/b", "E8 7A 2F", "ab"},  // "/" only under a latched Lower
      {"", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(toHex(encodeIsil(row.written)), row.data) << row.written;
    EXPECT_EQ(decodeIsil(hex(row.data)), row.readBack) << row.written;
  }
}

TEST(Isil, CodeSetChangesReadBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab:c", "abc"},   // ":" has no code under Lower
      {"A1B2", "A1B2"},  // single digits are shifted
      {"x:1", "x:1"},    // after a shifted lower-case letter Upper is in force again
      {"12:34-5", "12:34-5"},
      {"ABC-abc-123", "ABC-abc-123"},
      {"a1b", "a1b"},
      {"1aB", "1aB"},
      {"DE-Frei148", "DE-Frei148"},
      {"A/B", "AB"},  // "/" has no code under Upper
      {"A b", "Ab"},
  };
  for (const auto& [written, readBack] : cases)
    EXPECT_EQ(decodeIsil(encodeIsil(written)), readBack) << written;
}

TEST(Isil, CodeOperations) {
  IsilDecoderState state;
  EXPECT_EQ(isilUpperCode(0, state), '-');
  EXPECT_EQ(isilUpperCode(27, state), ':');
  EXPECT_EQ(isilLowerCode(27, state), '/');
  EXPECT_EQ(isilDigitCode(10, state), '-');
  EXPECT_EQ(isilUpperCode(29, state), kIsilNoCharacter);
  EXPECT_TRUE(state.shiftLower);
  EXPECT_EQ(isilDigitCode(14, state), kIsilNoCharacter);
  EXPECT_EQ(state.latchedSet, IsilCodeSet::Lower);
  EXPECT_EQ(isilDigitValue('7'), 7);
  EXPECT_EQ(isilDigitValue('-'), 10);
  EXPECT_EQ(isilDigitValue(':'), 11);
  EXPECT_EQ(isilDigitValue('/'), 255);
}

TEST(Isil, PadBitsNeverDecode) {
  // One to seven pad bits 1 after each set: nothing but the written text comes back.
  for (const char* text : {"A", "AB", "ABC", "a", "ab", "1", "12", "123", "A1", "a1", "1a"})
    EXPECT_EQ(decodeIsil(encodeIsil(text)), text) << text;
}

}  // namespace
}  // namespace lumitag
