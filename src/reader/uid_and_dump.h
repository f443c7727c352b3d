// The tag's UID for the host, and the dump of a record's memory image into the log.
#pragma once

namespace lumitag {

// Reverses the byte order of the hex text in the result text, in place, keeping the two digits
// of each byte in their order: E004010012345678 becomes 78563412000104E0.
void reverseUidText();

}  // namespace lumitag
