// How the field exports take their values, apart from any memory image or process state: the
// statuses of a refused value and the reading of decimal texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumitag {

inline constexpr int kStatusNoCheckOutPermission = -12;
inline constexpr int kStatusPartsOutOfRange = -13;
inline constexpr int kStatusValueOutOfRange = -15;

// The decimal value of a text of digits only (the empty text counts as 0, leading zeros are
// allowed), or nothing when the text holds another character or the value exceeds maxValue.
std::optional<std::uint32_t> decimalValue(std::string_view text, std::uint32_t maxValue);

}  // namespace lumitag
