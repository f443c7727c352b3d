// Building the request of a host command from protocol memory and the ISO table.
#include <algorithm>

#include "kit/host_commands.h"
#include "kit/kit_errors.h"
#include "kit/protocol_layout.h"

namespace lumitag::kit {
namespace {

// Bits 0-2 of the mode byte select the addressing. Only 0 (non-addressed) and 1 (addressed) are
// sent, and other bits such as 0x08 are ignored here.
constexpr std::uint8_t kAddressingBits = 0x07;
constexpr std::uint8_t kAddressed = 0x01;
constexpr std::uint8_t kNonAddressed = 0x00;
// The only manufacturer byte that a custom command is accepted with.
constexpr std::uint8_t kManufacturerNxp = 0x04;

int readByte(const ProtocolMemory& memory, const char* id, std::uint8_t& value) {
  std::uint64_t v = 0;
  if (int status = memory.getInt(id, v); status < 0) return status;
  // Keeps the low 8 bits of the field, so a value of 0x1FF becomes 0xFF.
  value = static_cast<std::uint8_t>(v);
  return 0;
}

// Appends the UID of an addressed request; only addressed and non-addressed are sent.
int appendAddress(const ProtocolMemory& memory, const char* uidId, std::uint8_t mode,
                  std::vector<std::uint8_t>& bytes) {
  const std::uint8_t addressing = mode & kAddressingBits;
  if (addressing == kNonAddressed) return 0;
  // Any other addressing value, such as 2, fails before any UID is added.
  if (addressing != kAddressed) return kErrAddressingMode;
  std::vector<std::uint8_t> uid;
  if (int status = memory.getBytes(uidId, uid); status < 0) return status;
  bytes.insert(bytes.end(), uid.begin(), uid.end());
  return 0;
}

// The ISO-table entry of the tag an addressed write names.
int entryOf(const ProtocolMemory& memory, IsoTable& table, std::uint8_t mode,
            IsoTableEntry*& entry) {
  // A write or AFI command must name its tag, because its data comes from that tag's entry. A
  // non-addressed request fails here.
  if ((mode & kAddressingBits) != kAddressed) return kErrAddressingMode;
  std::vector<std::uint8_t> uid;
  if (int status = memory.getBytes(layout::kIsoUid, uid); status < 0) return status;
  TagUid key{};
  // The lookup key is the first kUidBytes bytes of the UID field.
  std::copy_n(uid.begin(), key.size(), key.begin());
  entry = table.findValid(key);
  // Only entries marked valid are searched, so the tag must first have been stored by an
  // inventory.
  return entry == nullptr ? kErrNoEntryForUid : 0;
}

int appendBlockRange(const ProtocolMemory& memory, std::vector<std::uint8_t>& bytes,
                     std::uint8_t& first, std::uint8_t& count) {
  // first and count are passed back to the caller so that the write data can follow them.
  if (int status = readByte(memory, layout::kIsoFirstBlock, first); status < 0) return status;
  if (int status = readByte(memory, layout::kIsoBlockCount, count); status < 0) return status;
  bytes.push_back(first);
  bytes.push_back(count);
  return 0;
}

int appendWriteData(const IsoTableEntry& entry, std::uint8_t first, std::uint8_t count,
                    std::vector<std::uint8_t>& bytes) {
  const std::size_t size = entry.blockSize;
  // A block size of 1 to 8 is needed because it sizes each copied block.
  if (size == 0 || size > kEntryMaxBlockSize) return kErrBlockSize;
  // Blocks must end within the 64 an entry holds. With first 60, a count of 4 passes and a count
  // of 5 fails.
  if (count == 0 || first + count > static_cast<int>(kEntryMaxBlocks)) return kErrBlockRange;
  bytes.push_back(entry.blockSize);
  // The write data starts at first times size. With first 2 and size 4, copying 3 blocks takes
  // bytes 8 to 19 of writeData.
  auto start = entry.writeData.begin() + static_cast<std::ptrdiff_t>(first * size);
  bytes.insert(bytes.end(), start, start + static_cast<std::ptrdiff_t>(count * size));
  return 0;
}

int buildIso(const ProtocolMemory& memory, IsoTable& table, std::vector<std::uint8_t>& bytes) {
  std::uint8_t command = 0;
  std::uint8_t mode = 0;
  if (int status = readByte(memory, layout::kIsoCommand, command); status < 0) return status;
  if (int status = readByte(memory, layout::kIsoMode, mode); status < 0) return status;
  // Replaces whatever bytes held before, starting with command and mode as the reader protocol
  // orders them.
  bytes = {command, mode};
  if (command == 0x01) return 0;  // the inventory names no tag
  // Only the inventory (0x01) and these four commands are built. Anything else is refused before
  // the address is read.
  if (command != 0x23 && command != 0x24 && command != 0x27 && command != 0x2B) {
    return kErrIsoCommand;
  }
  // The UID goes before the per-command fields, as the request layout places it.
  if (int status = appendAddress(memory, layout::kIsoUid, mode, bytes); status < 0) return status;
  std::uint8_t first = 0;
  std::uint8_t count = 0;
  IsoTableEntry* entry = nullptr;
  switch (command) {
    case 0x23:
      return appendBlockRange(memory, bytes, first, count);
    case 0x24:
      // The entry is looked up before the block range so that a missing tag fails before any range
      // bytes are added.
      if (int status = entryOf(memory, table, mode, entry); status < 0) return status;
      if (int status = appendBlockRange(memory, bytes, first, count); status < 0) return status;
      return appendWriteData(*entry, first, count, bytes);
    case 0x27:
      if (int status = entryOf(memory, table, mode, entry); status < 0) return status;
      // The AFI sent is the one held in the tag's entry, for example one set through
      // IsoTable::setInt.
      bytes.push_back(entry->afi);
      return 0;
    default:  // 0x2B
      return 0;
  }
}

bool isCustomCommand(std::uint8_t command) {
  // Only these custom command bytes are accepted.
  static constexpr std::uint8_t kKnown[] = {0xA2, 0xA3, 0xA5, 0xA6, 0xB2, 0xB3, 0xB4, 0xB9};
  return std::find(std::begin(kKnown), std::end(kKnown), command) != std::end(kKnown);
}

int buildCustom(const ProtocolMemory& memory, HostRequest& request) {
  std::uint8_t command = 0;
  std::uint8_t mode = 0;
  std::uint8_t manufacturer = 0;
  if (int status = readByte(memory, layout::kCustomCommand, command); status < 0) return status;
  if (int status = readByte(memory, layout::kCustomMode, mode); status < 0) return status;
  if (int status = readByte(memory, layout::kCustomManufacturer, manufacturer); status < 0) {
    return status;
  }
  // Both the manufacturer and the command are checked before request.bytes is written.
  if (manufacturer != kManufacturerNxp || !isCustomCommand(command)) return kErrCustomCommand;
  std::vector<std::uint8_t>& bytes = request.bytes;
  bytes = {command, mode, manufacturer};
  if (int status = appendAddress(memory, layout::kCustomUid, mode, bytes); status < 0) {
    return status;
  }
  // Only 0xB3 and 0xB4 carry a password id and a password.
  if (command != 0xB3 && command != 0xB4) return 0;
  std::uint8_t passwordId = 0;
  std::vector<std::uint8_t> password;
  if (int status = readByte(memory, layout::kCustomPasswordId, passwordId); status < 0) {
    return status;
  }
  if (int status = memory.getBytes(layout::kCustomPassword, password); status < 0) return status;
  bytes.push_back(passwordId);
  // The offset is taken before the password is inserted, so it points at its first byte. This is
  // 12 when addressed (3 + 8 + 1) and 4 when not.
  request.secretOffset = bytes.size();
  request.secretLength = password.size();
  bytes.insert(bytes.end(), password.begin(), password.end());
  return 0;
}

}  // namespace

int buildRequest(ControlByte control, const ProtocolMemory& memory, IsoTable& table,
                 HostRequest& request) {
  // Builds into a local request, so the caller's request is replaced only when the whole build
  // succeeds.
  HostRequest built;
  built.control = static_cast<std::uint8_t>(control);
  int status = 0;
  switch (control) {
    // An RF reset sends the control byte with no data.
    case ControlByte::RFReset:
      break;
    case ControlByte::RFOnOff: {
      std::uint8_t flags = 0;
      status = readByte(memory, layout::kRfFlags, flags);
      built.bytes = {flags};
      break;
    }
    case ControlByte::ISOCmd:
      status = buildIso(memory, table, built.bytes);
      break;
    case ControlByte::ISOCustAndPropCmd:
      status = buildCustom(memory, built);
      break;
    default:
      // Apart from the four commands above, only the software-version byte is accepted, and it
      // carries no data.
      if (built.control != kSoftwareVersion) status = kErrControlByte;
      break;
  }
  if (status < 0) return status;
  request = std::move(built);
  return 0;
}

}  // namespace lumitag::kit
