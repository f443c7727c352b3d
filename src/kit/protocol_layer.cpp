/*
 * Keeps the protocol layer's reader objects in one process-wide map keyed by handle, each holding
 * only its protocol-logging switch. FEISC_NewReader hands out handles counting up from 1 and never
 * reuses one. The other calls look the handle up and answer kErrUnknownHandle for one never made
 * or already deleted. protocolLoggingOn lets the trace code ask per handle.
 */
#include "kit/protocol_layer.h"

#include <map>

#include "kit/kit_errors.h"

namespace lumitag::kit {
namespace {

struct ProtocolReader {
  bool logProtocol = false;
};

struct Registry {
  int nextHandle = 1;
  std::map<int, ProtocolReader> readers;
};

// A function-local static, so the map exists on first use whatever the order in which process-wide
// objects are built.
Registry& registry() {
  static Registry instance;
  return instance;
}

ProtocolReader* find(int handle) {
  auto& readers = registry().readers;
  auto it = readers.find(handle);
  return it == readers.end() ? nullptr : &it->second;
}

}  // namespace

int FEISC_NewReader(int /*port*/) {
  Registry& r = registry();
  const int handle = r.nextHandle++;
  r.readers.emplace(handle, ProtocolReader{});
  return handle;
}

int FEISC_DeleteReader(int handle) {
  return registry().readers.erase(handle) == 1 ? 0 : kErrUnknownHandle;
}

int FEISC_SetReaderPara(int handle, const std::string& parameter, const std::string& value) {
  ProtocolReader* reader = find(handle);
  if (reader == nullptr) return kErrUnknownHandle;
  if (parameter != "LOGPROT") return kErrUnknownReaderPara;
  if (value != "0" && value != "1") return kErrReaderParaValue;
  reader->logProtocol = value == "1";
  return 0;
}

int FEISC_GetReaderPara(int handle, const std::string& parameter, std::string& value) {
  const ProtocolReader* reader = find(handle);
  if (reader == nullptr) return kErrUnknownHandle;
  if (parameter != "LOGPROT") return kErrUnknownReaderPara;
  value.assign(1, reader->logProtocol ? '1' : '0');
  return 0;
}

bool protocolLoggingOn(int handle) {
  const ProtocolReader* reader = find(handle);
  return reader != nullptr && reader->logProtocol;
}

}  // namespace lumitag::kit
