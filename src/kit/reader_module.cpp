// The reader object: protocol memory, ISO table and the port to one reader on the bus. Each
// command is built from protocol memory, handed to the device through its one seam, traced
// while protocol logging is on, and its answer stored back; the last kit error follows every
// command.
#include "kit/reader_module.h"

#include "kit/hex_text.h"
#include "kit/host_commands.h"
#include "kit/iso_table.h"
#include "kit/kit_errors.h"
#include "kit/protocol_layer.h"
#include "kit/protocol_layout.h"
#include "kit/protocol_memory.h"
#include "kit/protocol_trace.h"
#include "sim/device.h"

namespace lumitag::kit {

// Holds everything a ReaderModule owns. device stays null while no port is open, and handle is the
// protocol-layer reader object, 0 or below when creating it failed.
class ReaderModuleImpl {
 public:
  explicit ReaderModuleImpl(lumisim::Bus& b) : bus(b) {}

  // Writes the last kit error into protocol memory and returns code unchanged, so callers can
  // return through it. Only a negative code is kept; 0 and any reader status above 0 are stored as
  // 0. Example: -5 becomes the 32-bit pattern 0xFFFFFFFB, which paramGetInt reads back as -5.
  int record(int code) {
    memory.setInt(layout::kLastError, static_cast<std::uint32_t>(code < 0 ? code : 0));
    return code;
  }

  // Sends a request and stores its answer: the reader status or a negative kit error code.
  int exchange(const HostRequest& request, lumisim::Reply& reply) {
    // The trace is written before any status check, so failed and refused exchanges appear in it
    // too.
    reply = device->transceive(request.control, request.bytes);
    if (protocolLoggingOn(handle)) traceExchange(request, reply);
    if (reply.status < 0) return reply.status;
    // Answer data goes into protocol memory and the ISO table only for status 0; after a nonzero
    // reader status both stay as they were.
    if (reply.status == 0) {
      if (int status = storeResponse(request, reply.data, memory, table); status < 0) {
        return status;
      }
    }
    return reply.status;
  }

  lumisim::Bus& bus;
  lumisim::Device* device = nullptr;
  int handle = 0;
  std::uint8_t readerType = 0;
  ProtocolMemory memory;
  IsoTable table;
};

namespace {

// Index, within the software-version answer data, of the reader-type byte.
constexpr std::size_t kReaderTypeByte = 3;

// Every new protocol reader object starts with logging switched on. A handle of 0 or below is kept
// so that attachUsbReader can try again.
void openProtocolReader(ReaderModuleImpl& impl) {
  impl.handle = FEISC_NewReader(0);
  if (impl.handle > 0) FEISC_SetReaderPara(impl.handle, "LOGPROT", "1");
}

}  // namespace

ReaderModule::ReaderModule() : ReaderModule(lumisim::systemBus()) {}

ReaderModule::ReaderModule(lumisim::Bus& bus) : impl_(std::make_unique<ReaderModuleImpl>(bus)) {
  openProtocolReader(*impl_);
}

ReaderModule::~ReaderModule() {
  FEISC_SetReaderPara(impl_->handle, "LOGPROT", "0");
  if (impl_->handle > 0) FEISC_DeleteReader(impl_->handle);
}

int ReaderModule::sendReaderCommand(ControlByte command) {
  // Without an open port nothing is built or sent, and the last kit error becomes kErrPortNotOpen.
  if (impl_->device == nullptr) return impl_->record(kErrPortNotOpen);
  HostRequest request;
  if (int status = buildRequest(command, impl_->memory, impl_->table, request); status < 0) {
    return impl_->record(status);
  }
  lumisim::Reply reply;
  const int status = impl_->exchange(request, reply);
  impl_->record(status);
  return status;
}

int ReaderModule::paramSetByte(std::string_view paramId, std::uint8_t value) {
  // A successful write records nothing, so the last kit error from an earlier call stays.
  if (int status = impl_->memory.setInt(paramId, value); status < 0) return impl_->record(status);
  return 0;
}

int ReaderModule::paramSetHex(std::string_view paramId, std::string hexText) {
  std::vector<std::uint8_t> bytes;
  int status = parseHexText(hexText, bytes);
  if (status == 0) status = impl_->memory.setBytes(paramId, bytes);
  return status < 0 ? impl_->record(status) : 0;
}

int ReaderModule::paramGetByte(std::string_view paramId, std::uint8_t& value) {
  ParamId id;
  if (int status = parseParamId(paramId, id); status < 0) return impl_->record(status);
  // Readable as one byte: a bit field of at most 8 bits, or a whole field of exactly one byte. "03
  // 10 08 01 01 00 03" qualifies; "03 10 00 01 04 00 00" does not.
  if (id.isBitField() ? id.bitCount > 8 : id.byteCount != 1) return impl_->record(kErrFieldWidth);
  std::uint64_t v = 0;
  if (int status = impl_->memory.getInt(paramId, v); status < 0) return impl_->record(status);
  value = static_cast<std::uint8_t>(v);
  return 0;
}

int ReaderModule::paramGetInt(std::string_view paramId, std::int32_t& value) {
  ParamId id;
  if (int status = parseParamId(paramId, id); status < 0) return impl_->record(status);
  // The same width check at 32 bits, so the 4-byte last kit error can be read here but not with
  // paramGetByte.
  if (id.isBitField() ? id.bitCount > 32 : id.byteCount > 4) return impl_->record(kErrFieldWidth);
  std::uint64_t v = 0;
  if (int status = impl_->memory.getInt(paramId, v); status < 0) return impl_->record(status);
  // A 4-byte field is a signed integer (the last kit error is negative).
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return 0;
}

int ReaderModule::paramGetHex(std::string_view paramId, std::string& value) {
  std::vector<std::uint8_t> bytes;
  if (int status = impl_->memory.getBytes(paramId, bytes); status < 0) {
    return impl_->record(status);
  }
  value = bytesToHexText(bytes);
  return 0;
}

int ReaderModule::isoTableCreate(int tableKind, int entries) {
  if (int status = impl_->table.create(tableKind, entries); status < 0) {
    return impl_->record(status);
  }
  return 0;
}

int ReaderModule::isoTableClear(int tableKind, std::uint32_t /*flags*/) {
  // Every flag the library passes clears everything an entry holds.
  if (int status = impl_->table.clear(tableKind); status < 0) return impl_->record(status);
  return 0;
}

// Returns the table's answer directly and records nothing.
int ReaderModule::isoTableLength(int tableKind) const {
  return impl_->table.length(tableKind);
}

int ReaderModule::isoTableGetHex(int index, int tableKind, IsoItem item, std::string& value) {
  int status = impl_->table.getHex(index, tableKind, item, value);
  return status < 0 ? impl_->record(status) : 0;
}

int ReaderModule::isoTableGetByte(int index, int tableKind, IsoItem item, std::uint8_t& value) {
  int status = impl_->table.getByte(index, tableKind, item, value);
  return status < 0 ? impl_->record(status) : 0;
}

int ReaderModule::isoTableSetByte(int index, int tableKind, IsoItem item, std::uint8_t value) {
  return isoTableSetInt(index, tableKind, item, value);
}

int ReaderModule::isoTableSetInt(int index, int tableKind, IsoItem item, int value) {
  int status = impl_->table.setInt(index, tableKind, item, value);
  return status < 0 ? impl_->record(status) : 0;
}

int ReaderModule::isoTableGetBlock(int index, int tableKind, IsoItem item, int block,
                                   std::span<std::uint8_t> destination) {
  int status = impl_->table.getBlock(index, tableKind, item, block, destination);
  return status < 0 ? impl_->record(status) : 0;
}

int ReaderModule::isoTableSetBlock(int index, int tableKind, IsoItem item, int block,
                                   std::span<const std::uint8_t> source) {
  int status = impl_->table.setBlock(index, tableKind, item, block, source);
  return status < 0 ? impl_->record(status) : 0;
}

bool ReaderModule::portIsOpen() const {
  return impl_->device != nullptr;
}

int ReaderModule::attachUsbReader() {
  if (impl_->device != nullptr) return impl_->record(kErrPortAlreadyOpen);
  // If creating the protocol reader object failed at construction, it is tried again here; without
  // one the port is not opened.
  if (impl_->handle <= 0) openProtocolReader(*impl_);
  if (impl_->handle <= 0) return impl_->record(kErrNoProtocolReader);
  // The bus is scanned again before every open.
  impl_->bus.scan();
  lumisim::Device* device = nullptr;
  switch (impl_->bus.open(0, device)) {
    case lumisim::BusResult::Ok:
      impl_->device = device;
      return impl_->record(0);
    case lumisim::BusResult::NoDevice:
      return impl_->record(kErrUsbNoReader);
    // Refused falls through to kErrUsbOpen below, as does any result the switch does not list.
    case lumisim::BusResult::Refused:
      break;
  }
  return impl_->record(kErrUsbOpen);
}

int ReaderModule::closeReaderPort() {
  if (impl_->device == nullptr) return impl_->record(kErrPortNotOpen);
  // After a failed close, device keeps its value, so portIsOpen still reports true and the close
  // can be tried again.
  if (impl_->bus.close(*impl_->device) != lumisim::BusResult::Ok) {
    return impl_->record(kErrUsbClose);  // the port stays open
  }
  impl_->device = nullptr;
  return impl_->record(0);
}

int ReaderModule::identifyReader() {
  if (impl_->device == nullptr) return impl_->record(kErrPortNotOpen);
  HostRequest request;
  // Only the control byte is set; nothing is taken from protocol memory.
  request.control = kSoftwareVersion;
  lumisim::Reply reply;
  const int status = impl_->exchange(request, reply);
  // The reader type is kept only from a status-0 answer of at least 4 data bytes; otherwise the
  // earlier value stays.
  if (status == 0 && reply.data.size() > kReaderTypeByte) {
    impl_->readerType = reply.data[kReaderTypeByte];
  }
  return impl_->record(status);
}

void ReaderModule::recordKitStatus(int code) {
  impl_->record(code);
}

std::string ReaderModule::kitErrorText(int code) const {
  return errorTextOf(code);
}

int ReaderModule::protocolHandle() const {
  return impl_->handle;
}

}  // namespace lumitag::kit
