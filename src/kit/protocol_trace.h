// The protocol trace: while a reader object's "LOGPROT" is on, every host command and its
// answer are appended to "Lumitag-protocol.log" in the current directory, one line each:
//   2026-12-14 10:12:36.123Z send 0xB0: 23 09 E0 04 01 10 12 34 56 78 00 1C
//   2026-12-14 10:12:36.125Z recv 0xB0: status 0x00: 1C 04 11 01 01 ...
// Password bytes are always written as "**". Once the file has reached 4 MiB it is renamed to
// "Lumitag-protocol.old.log" (replacing an older one) and a new one begun.
#pragma once

#include <span>
#include <string>

#include "kit/host_commands.h"
#include "sim/device.h"

namespace lumitag::kit {

inline constexpr const char* kProtocolTraceFile = "Lumitag-protocol.log";

// The two lines of one exchange, without time stamps (passwords masked).
std::string traceRequestText(const HostRequest& request);
std::string traceReplyText(const HostRequest& request, const lumisim::Reply& reply);

void traceExchange(const HostRequest& request, const lumisim::Reply& reply);

}  // namespace lumitag::kit
