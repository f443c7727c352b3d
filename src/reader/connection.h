// The connection to the one USB reader: open, close, the connection test and RF off.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumitag {

// A hexadecimal text as the [DefaultDataModel] AFI keys hold it: leading blanks skipped, an
// optional sign, an optional 0x or 0X, then hex digits of either case up to the first other
// character; no digits give 0. A value beyond the int range is held at its end.
std::int32_t parseHexNumber(std::string_view text);

}  // namespace lumitag
