// The reader-protocol layer under the reader object: reader objects by handle, each with its
// parameters ("LOGPROT": "1" writes the protocol trace, "0" does not).
#pragma once

#include <string>

namespace lumitag::kit {

// A new reader object: its handle (above 0), or a negative kit error code.
int FEISC_NewReader(int port);
int FEISC_DeleteReader(int handle);
int FEISC_SetReaderPara(int handle, const std::string& parameter, const std::string& value);
int FEISC_GetReaderPara(int handle, const std::string& parameter, std::string& value);

// Whether the reader object of handle writes the protocol trace.
bool protocolLoggingOn(int handle);

}  // namespace lumitag::kit
