/*
 * Parses a decimal text digit by digit, refusing any non-digit or a value past maxValue.
 */
#include "datamodel/field_values.h"

namespace lumitag {

std::optional<std::uint32_t> decimalValue(std::string_view text, std::uint32_t maxValue) {
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint32_t>(c - '0');
    // Tested before multiplying, so nothing wraps: maxValue 255, value 25, digit 6 fails as 25 >
    // (255 - 6) / 10 = 24.
    if (digit > maxValue || value > (maxValue - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace lumitag
