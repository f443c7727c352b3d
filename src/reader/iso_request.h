// The request of the reader's ISO host command (control byte 0xB0), as protocol memory holds
// it. The values stay in protocol memory between commands and a send clears none, so each
// command sets exactly what its request needs, in its own order; a value it does not set is
// whatever the command before left there.
#pragma once

#include <cstdint>
#include <string>

#include "kit/reader_module.h"

namespace lumitag {

// ISO/IEC 15693-3 command codes sent through the ISO host command.
enum class IsoCommand : std::uint8_t {
  Inventory = 0x01,
  ReadMultipleBlocks = 0x23,
  WriteMultipleBlocks = 0x24,
  WriteAfi = 0x27,
  GetSystemInformation = 0x2B,
};

// Where the request and response values lie in protocol memory.
namespace iso_param {
inline constexpr const char* kCommand = "03 10 08 00 01 00 00";
inline constexpr const char* kModeByte = "03 10 08 01 01 00 00";
inline constexpr const char* kAddressing = "03 10 08 01 01 00 03";  // mode bits 0-2
inline constexpr const char* kReadOption = "03 10 08 01 01 03 01";  // mode bit 3
inline constexpr const char* kUid = "03 10 110 00 96 00 00";
inline constexpr const char* kFirstBlock = "03 10 09 03 01 00 00";
inline constexpr const char* kBlockCount = "03 10 09 04 01 00 00";
inline constexpr const char* kBlocksRead = "03 10 10 02 01 00 00";  // response
}  // namespace iso_param

// Addressing value of the mode byte: the request carries the tag's UID.
inline constexpr std::uint8_t kAddressed = 1;

void setIsoCommand(kit::ReaderModule& reader, IsoCommand command);
// Mode byte 0: non-addressed, no option bits.
void clearModeByte(kit::ReaderModule& reader);
// Sets the addressing bits to "addressed", leaving the other mode bits as they are.
void setAddressed(kit::ReaderModule& reader);
// Sets mode bit 3, the option of the block read.
void setReadOption(kit::ReaderModule& reader);
// The whole mode byte of the block read, 0x09: mode 0, addressed, bit 3 set.
void setAddressedReadMode(kit::ReaderModule& reader);
// The UID of an addressed request, as the tag record's serial number text.
void setRequestUid(kit::ReaderModule& reader, const std::string& serialNumber);
void setFirstBlock(kit::ReaderModule& reader, std::uint8_t block);
void setBlockCount(kit::ReaderModule& reader, std::uint8_t count);

}  // namespace lumitag
