// Hex text inside the kit: two digits per byte, either case read, upper case written.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lumitag::kit {

// The bytes of text: 0, or a negative kit error code when the text has an odd number of
// digits or a character that is no hex digit (bytes is then left as it was).
int parseHexText(std::string_view text, std::vector<std::uint8_t>& bytes);

}  // namespace lumitag::kit
