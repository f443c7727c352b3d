// Host commands: the request the reader object sends for a control byte, built from protocol
// memory and the ISO table, and the answer stored back where the library reads it. The byte
// layout of each request and reply is the reader protocol's (see sim/simulated_reader.h):
//   0x6A  flags                                  0x69  -
//   0xB0  command, mode, [UID], per command: 0x23 first block, count; 0x24 first block,
//         count, block size, data; 0x27 AFI; 0x01 and 0x2B nothing
//   0xB1  command, mode, manufacturer, [UID], for 0xB3 and 0xB4 password id and password
// [UID] only when the mode byte's bits 0-2 are 1 (addressed).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kit/iso_table.h"
#include "kit/protocol_memory.h"
#include "kit/reader_module.h"

namespace lumitag::kit {

// Control byte of the reader's software version, which identifies the reader.
inline constexpr std::uint8_t kSoftwareVersion = 0x65;

struct HostRequest {
  std::uint8_t control = 0;
  std::vector<std::uint8_t> bytes;
  // Bytes that must never be shown (a password): where they lie in bytes.
  std::size_t secretOffset = 0;
  std::size_t secretLength = 0;
};

// 0 and the request, or a negative kit error code when protocol memory or the ISO table does
// not hold a request the reader object can send.
int buildRequest(ControlByte control, const ProtocolMemory& memory, IsoTable& table,
                 HostRequest& request);

// Stores the answer (reader status 0) to request: 0, or a negative kit error code when the
// answer does not fit the request (nothing is stored then).
int storeResponse(const HostRequest& request, std::span<const std::uint8_t> answer,
                  ProtocolMemory& memory, IsoTable& table);

}  // namespace lumitag::kit
