#include "reader/iso_request.h"

namespace lumitag {

// The results of these writes are not examined: a failing one stays recorded in the kit as
// its last error, and the command that is sent next reports what came of the request.

void setIsoCommand(kit::ReaderModule& reader, IsoCommand command) {
  reader.paramSetByte(iso_param::kCommand, static_cast<std::uint8_t>(command));
}

void clearModeByte(kit::ReaderModule& reader) {
  reader.paramSetByte(iso_param::kModeByte, 0);
}

void setAddressed(kit::ReaderModule& reader) {
  reader.paramSetByte(iso_param::kAddressing, kAddressed);
}

void setReadOption(kit::ReaderModule& reader) {
  reader.paramSetByte(iso_param::kReadOption, 1);
}

void setAddressedReadMode(kit::ReaderModule& reader) {
  clearModeByte(reader);
  setAddressed(reader);
  setReadOption(reader);
}

void setRequestUid(kit::ReaderModule& reader, const std::string& serialNumber) {
  reader.paramSetHex(iso_param::kUid, serialNumber);
}

void setFirstBlock(kit::ReaderModule& reader, std::uint8_t block) {
  reader.paramSetByte(iso_param::kFirstBlock, block);
}

void setBlockCount(kit::ReaderModule& reader, std::uint8_t count) {
  reader.paramSetByte(iso_param::kBlockCount, count);
}

}  // namespace lumitag
