// The two ISO requests about a tag's AFI, shared by the raw AFI exports and the check-out
// state: reading it with get system information, writing it with write AFI. The AFI travels
// through the tag's ISO-table entry both ways.
#pragma once

#include <cstdint>

namespace lumitag {

// Sends get system information to tag trp (a record of the tag table), addressed (mode byte
// 0x09). The answer's AFI lands in ISO-table entry trp. Returns the reader status or a kit
// error code.
int requestSystemInformation(int trp);

// The AFI that ISO-table entry trp holds (0 when the kit delivers none).
std::uint8_t isoTableAfi(int trp);

// Puts afi into ISO-table entry trp and sends write AFI to the tag, addressed (mode byte 0x01).
// Returns the reader status or a kit error code; the entry keeps afi whatever the result.
int requestAfiWrite(int trp, std::uint8_t afi);

}  // namespace lumitag
