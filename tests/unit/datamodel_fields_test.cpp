#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "datamodel/field_access.h"

namespace lumitag {
namespace {

struct DecimalCase {
  const char* text;
  std::uint32_t max;
  std::optional<std::uint32_t> value;
};

TEST(FieldAccess, DecimalValueTakesDigitsUpToTheLimit) {
  const DecimalCase cases[] = {
      {"", 4095, 0},
      {"0042", 4095, 42},
      {"4095", 4095, 4095},
      {"4096", 4095, std::nullopt},
      {"4294967295", UINT32_MAX, UINT32_MAX},
      {"4294967296", UINT32_MAX, std::nullopt},
      {"99999999999999999999", UINT32_MAX, std::nullopt},
      {"9", 5, std::nullopt},  // a single digit above the limit
      {"-1", 4095, std::nullopt},
      {"+1", 4095, std::nullopt},
      {" 1", 4095, std::nullopt},
      {"1 ", 4095, std::nullopt},
      {"\xB9", 4095, std::nullopt},  // superscript one of Latin-1: not a digit
  };
  for (const DecimalCase& c : cases)
    EXPECT_EQ(decimalValue(c.text, c.max), c.value) << '"' << c.text << "\" max " << c.max;
}

TEST(FieldAccess, TextArgumentReadsNoFurtherThanOnePastTheLimit) {
  // Not zero-terminated: a read past the third byte would leave the buffer.
  const char unterminated[3] = {'A', 'B', 'C'};
  EXPECT_EQ(textArgument(unterminated, 2), std::nullopt);
  EXPECT_EQ(textArgument("AB", 2), std::optional<std::string_view>("AB"));
  EXPECT_EQ(textArgument("", 0), std::optional<std::string_view>(""));
  EXPECT_EQ(textArgument(nullptr, 16), std::nullopt);
}

}  // namespace
}  // namespace lumitag
