// Where the reader object keeps each request parameter and response value in its protocol
// memory.
#pragma once

namespace lumitag::kit::layout {

// The last kit error: a 4-byte integer, 0 after an operation that did not fail.
inline constexpr const char* kLastError = "03 10 00 01 04 00 00";
// RF on/off: flags of the next command (bit 0: on).
inline constexpr const char* kRfFlags = "03 10 01 01 01 00 00";

// ISO host command.
inline constexpr const char* kIsoCommand = "03 10 08 00 01 00 00";
inline constexpr const char* kIsoMode = "03 10 08 01 01 00 00";
inline constexpr const char* kIsoUid = "03 10 110 00 08 00 00";  // start of the UID field
inline constexpr const char* kIsoFirstBlock = "03 10 09 03 01 00 00";
inline constexpr const char* kIsoBlockCount = "03 10 09 04 01 00 00";
inline constexpr const char* kIsoBlocksRead = "03 10 10 02 01 00 00";  // response

// Custom command.
inline constexpr const char* kCustomCommand = "03 10 11 00 01 00 00";
inline constexpr const char* kCustomMode = "03 10 11 01 01 00 00";
inline constexpr const char* kCustomManufacturer = "03 10 11 02 01 00 00";
inline constexpr const char* kCustomUid = "03 10 11 06 08 00 00";
inline constexpr const char* kCustomPasswordId = "03 10 12 09 01 00 00";
inline constexpr const char* kCustomPassword = "03 10 12 10 04 00 00";
inline constexpr const char* kRandomNumber = "03 10 17 01 02 00 00";  // response

}  // namespace lumitag::kit::layout
