// Storing the reader's answer where the library reads it: the inventory and the system
// information into the ISO table, the read blocks into the ISO-table entry of the addressed
// tag and their count into protocol memory, the random number into protocol memory. An answer
// is checked whole before anything of it is stored.
#include <algorithm>

#include "kit/host_commands.h"
#include "kit/kit_errors.h"
#include "kit/protocol_layout.h"

namespace lumitag::kit {
namespace {

constexpr std::uint8_t kAddressingBits = 0x07;
constexpr std::uint8_t kAddressed = 0x01;
constexpr std::uint8_t kSecurityStatusBit = 0x08;
constexpr std::size_t kInventoryRecord = 1 + kUidBytes;  // DSFID, UID
constexpr std::size_t kSystemInformation = 1 + kUidBytes + 5;
constexpr std::size_t kRandomNumberBytes = 2;

TagUid uidAt(std::span<const std::uint8_t> bytes) {
  TagUid uid{};
  std::copy_n(bytes.begin(), uid.size(), uid.begin());
  return uid;
}

int storeInventory(std::span<const std::uint8_t> answer, IsoTable& table) {
  if (answer.empty() || answer.size() != 1 + answer[0] * kInventoryRecord) return kErrResponse;
  for (std::size_t i = 0; i < answer[0]; ++i) {
    auto record = answer.subspan(1 + i * kInventoryRecord, kInventoryRecord);
    // Tags beyond the table's entries are not kept, as with a table of fixed size.
    if (!table.storeFound(uidAt(record.subspan(1)), record[0])) break;
  }
  return 0;
}

int storeReadBlocks(const HostRequest& request, std::span<const std::uint8_t> answer,
                    ProtocolMemory& memory, IsoTable& table) {
  const std::uint8_t mode = request.bytes[1];
  if ((mode & kAddressingBits) != kAddressed) return kErrAddressingMode;
  if (request.bytes.size() != 2 + kUidBytes + 2 || answer.size() < 2) return kErrResponse;
  const std::size_t first = request.bytes[2 + kUidBytes];
  const std::size_t count = answer[0];
  const std::size_t size = answer[1];
  const std::size_t step = size + ((mode & kSecurityStatusBit) != 0 ? 1 : 0);
  if (answer.size() != 2 + count * step) return kErrResponse;
  if (size == 0 || size > kEntryMaxBlockSize || first + count > kEntryMaxBlocks) {
    return kErrBlockRange;
  }
  IsoTableEntry* entry = table.findValid(uidAt(std::span(request.bytes).subspan(2)));
  if (entry == nullptr) return kErrNoEntryForUid;
  if (int status = memory.setInt(layout::kIsoBlocksRead, count); status < 0) return status;
  entry->blockSize = static_cast<std::uint8_t>(size);
  for (std::size_t k = 0; k < count; ++k) {
    auto block = answer.subspan(2 + k * step + (step - size), size);
    std::copy(block.begin(), block.end(),
              entry->readData.begin() + static_cast<std::ptrdiff_t>((first + k) * size));
  }
  return 0;
}

int storeSystemInformation(std::span<const std::uint8_t> answer, IsoTable& table) {
  if (answer.size() != kSystemInformation) return kErrResponse;
  // The answer names its tag, so a non-addressed request finds its entry as well; a tag the
  // table does not hold leaves the table as it is.
  if (IsoTableEntry* entry = table.findValid(uidAt(answer.subspan(1)))) {
    entry->dsfid = answer[1 + kUidBytes];
    entry->afi = answer[2 + kUidBytes];
  }
  return 0;
}

int storeIsoAnswer(const HostRequest& request, std::span<const std::uint8_t> answer,
                   ProtocolMemory& memory, IsoTable& table) {
  switch (request.bytes[0]) {
    case 0x01:
      return storeInventory(answer, table);
    case 0x23:
      return storeReadBlocks(request, answer, memory, table);
    case 0x2B:
      return storeSystemInformation(answer, table);
    default:
      return answer.empty() ? 0 : kErrResponse;
  }
}

int storeCustomAnswer(const HostRequest& request, std::span<const std::uint8_t> answer,
                      ProtocolMemory& memory) {
  if (request.bytes[0] == 0xB2) {
    if (answer.size() != kRandomNumberBytes) return kErrResponse;
    return memory.setBytes(layout::kRandomNumber, answer);
  }
  // The EAS alarm may carry the tag's EAS sequence; the library keeps nothing of it.
  if (request.bytes[0] == 0xA5) return 0;
  return answer.empty() ? 0 : kErrResponse;
}

}  // namespace

int storeResponse(const HostRequest& request, std::span<const std::uint8_t> answer,
                  ProtocolMemory& memory, IsoTable& table) {
  switch (static_cast<ControlByte>(request.control)) {
    case ControlByte::ISOCmd:
      return storeIsoAnswer(request, answer, memory, table);
    case ControlByte::ISOCustAndPropCmd:
      return storeCustomAnswer(request, answer, memory);
    default:
      return 0;  // RF commands answer nothing; the version is read by the reader object
  }
}

}  // namespace lumitag::kit
