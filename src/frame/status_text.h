// Texts of the statuses, from the status text file (error.ini) beside the host executable.
#pragma once

#include <cstdint>
#include <string>

namespace lumitag {

// Text of a status from -999 to -1 in the language's section, or "Error " and its number.
std::string errorText(std::int32_t status);

// Text of a status below -999, a reader code handed on unchanged: the kit's text for it, or
// "Error " and its digits when the kit has none.
std::string readerCodeText(std::int32_t status);

}  // namespace lumitag
