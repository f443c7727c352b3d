// Hex text of the field file: two digits per byte, either case when read, upper case written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumisim {

// The bytes of text, or nothing when it is not pairs of hex digits.
std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text);
std::string toHex(std::span<const std::uint8_t> bytes);

}  // namespace lumisim
