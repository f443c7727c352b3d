#include "reader/afi_request.h"

#include <cstddef>

#include "frame/process_state.h"
#include "reader/iso_request.h"

namespace lumitag {
namespace {

const std::string& serialNumberOf(int trp) {
  return tagRecord(trp).serialNumber;
}

}  // namespace

int requestSystemInformation(int trp) {
  kit::ReaderModule& reader = state().readerModule;
  setRequestUid(reader, serialNumberOf(trp));
  setIsoCommand(reader, IsoCommand::GetSystemInformation);
  // Addressed whatever an earlier request left: a request that is not addressed is answered by
  // whichever tag is in the field. The byte is the block read's (0x09), the mode this request
  // carried after every inventory, so its traffic stays as it was.
  setAddressedReadMode(reader);
  return reader.sendReaderCommand(kit::ControlByte::ISOCmd);
}

std::uint8_t isoTableAfi(int trp) {
  std::uint8_t afi = 0;
  state().readerModule.isoTableGetByte(trp, kit::kIsoTableKind, kit::IsoItem::Afi, afi);
  return afi;
}

int requestAfiWrite(int trp, std::uint8_t afi) {
  kit::ReaderModule& reader = state().readerModule;
  reader.isoTableSetByte(trp, kit::kIsoTableKind, kit::IsoItem::Afi, afi);
  setRequestUid(reader, serialNumberOf(trp));
  setIsoCommand(reader, IsoCommand::WriteAfi);
  clearModeByte(reader);
  setAddressed(reader);
  return reader.sendReaderCommand(kit::ControlByte::ISOCmd);
}

}  // namespace lumitag
