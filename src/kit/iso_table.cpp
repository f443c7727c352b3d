/*
 * Holds the ISO table's entries in a vector sized by create. Every public accessor first checks
 * the table kind and the index through check, then the item, and for block items the block through
 * blockOffset. storeFound fills the first entry after the run of valid ones, and validCount
 * measures that run, which is what length reports. clear resets every entry to its defaults but
 * keeps their number.
 */
#include "kit/iso_table.h"

#include <algorithm>

#include "kit/kit_errors.h"

namespace lumitag::kit {
namespace {

// Only the read and write data are reached block by block.
bool isBlockItem(IsoItem item) {
  return item == IsoItem::ReadData || item == IsoItem::WriteData;
}

// Where block lies in the entry's data for a copy of length bytes, or nothing.
std::optional<std::size_t> blockOffset(const IsoTableEntry& entry, int block, std::size_t length) {
  // A zero block size gives no usable offset.
  if (entry.blockSize == 0 || entry.blockSize > kEntryMaxBlockSize) return std::nullopt;
  // Block numbers are 0 to 63. With a block size of at most 8 and a length of at most that size,
  // the copy ends within the 512 bytes of BlockData.
  if (block < 0 || static_cast<std::size_t>(block) >= kEntryMaxBlocks) return std::nullopt;
  // A shorter length is allowed and reaches the first bytes of the block. With blockSize 4, block
  // 3 and length 4, the offset is 12.
  if (length > entry.blockSize) return std::nullopt;
  return static_cast<std::size_t>(block) * entry.blockSize;
}

}  // namespace

int IsoTable::create(int tableKind, int entries) {
  // Zero entries is allowed and gives a table that every index check refuses. Any earlier entries
  // are replaced by defaults.
  if (tableKind != kIsoTableKind) return kErrTableKind;
  if (entries < 0 || entries > kIsoTableMaxEntries) return kErrTableSize;
  entries_.assign(static_cast<std::size_t>(entries), IsoTableEntry{});
  return 0;
}

int IsoTable::clear(int tableKind) {
  if (tableKind != kIsoTableKind) return kErrTableKind;
  // Sets every entry back to invalid with zeroed data, so length becomes 0.
  std::fill(entries_.begin(), entries_.end(), IsoTableEntry{});
  return 0;
}

int IsoTable::validCount() const {
  // Counts only up to the first invalid entry. A valid entry after it is not counted.
  auto firstFree = std::find_if(entries_.begin(), entries_.end(),
                                [](const IsoTableEntry& e) { return !e.valid; });
  return static_cast<int>(firstFree - entries_.begin());
}

int IsoTable::length(int tableKind) const {
  if (tableKind != kIsoTableKind) return kErrTableKind;
  return validCount();
}

int IsoTable::check(int index, int tableKind) const {
  if (tableKind != kIsoTableKind) return kErrTableKind;
  // The index is checked against the number of entries, not the length, so entries beyond the
  // valid ones can be read and set.
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return kErrTableIndex;
  return 0;
}

int IsoTable::getHex(int index, int tableKind, IsoItem item, std::string& value) const {
  if (int status = check(index, tableKind); status < 0) return status;
  const IsoTableEntry& entry = entries_[static_cast<std::size_t>(index)];
  switch (item) {
    case IsoItem::Uid:
      // The UID is written as 16 upper-case digits.
      value = bytesToHexText(entry.uid);
      return 0;
    case IsoItem::Afi:
      // A single byte gives two digits, so an AFI of 0x07 gives "07".
      value = bytesToHexText(std::span(&entry.afi, 1));
      return 0;
    case IsoItem::BlockSize:
      value = bytesToHexText(std::span(&entry.blockSize, 1));
      return 0;
    default:
      return kErrTableItem;
  }
}

int IsoTable::getByte(int index, int tableKind, IsoItem item, std::uint8_t& value) const {
  if (int status = check(index, tableKind); status < 0) return status;
  const IsoTableEntry& entry = entries_[static_cast<std::size_t>(index)];
  if (item == IsoItem::Afi) {
    value = entry.afi;
  } else if (item == IsoItem::BlockSize) {
    value = entry.blockSize;
  } else {
    return kErrTableItem;
  }
  return 0;
}

int IsoTable::setInt(int index, int tableKind, IsoItem item, int value) {
  if (int status = check(index, tableKind); status < 0) return status;
  IsoTableEntry& entry = entries_[static_cast<std::size_t>(index)];
  if (item == IsoItem::Afi) {
    // The AFI takes 0 to 255, and the block size takes 1 to kEntryMaxBlockSize.
    if (value < 0 || value > 0xFF) return kErrValueTooLong;
    entry.afi = static_cast<std::uint8_t>(value);
  } else if (item == IsoItem::BlockSize) {
    if (value < 1 || value > static_cast<int>(kEntryMaxBlockSize)) return kErrBlockSize;
    entry.blockSize = static_cast<std::uint8_t>(value);
  } else {
    return kErrTableItem;
  }
  return 0;
}

int IsoTable::getBlock(int index, int tableKind, IsoItem item, int block,
                       std::span<std::uint8_t> destination) const {
  if (int status = check(index, tableKind); status < 0) return status;
  if (!isBlockItem(item)) return kErrTableItem;
  const IsoTableEntry& entry = entries_[static_cast<std::size_t>(index)];
  const std::optional<std::size_t> offset = blockOffset(entry, block, destination.size());
  // A zero block size reports kErrBlockSize. Any other refused offset reports kErrBlockRange.
  if (!offset) return entry.blockSize == 0 ? kErrBlockSize : kErrBlockRange;
  // Answers to reads fill readData, and write requests take their data from writeData.
  const BlockData& data = item == IsoItem::ReadData ? entry.readData : entry.writeData;
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(*offset), destination.size(),
              destination.begin());
  return 0;
}

int IsoTable::setBlock(int index, int tableKind, IsoItem item, int block,
                       std::span<const std::uint8_t> source) {
  if (int status = check(index, tableKind); status < 0) return status;
  if (!isBlockItem(item)) return kErrTableItem;
  IsoTableEntry& entry = entries_[static_cast<std::size_t>(index)];
  const std::optional<std::size_t> offset = blockOffset(entry, block, source.size());
  if (!offset) return entry.blockSize == 0 ? kErrBlockSize : kErrBlockRange;
  BlockData& data = item == IsoItem::ReadData ? entry.readData : entry.writeData;
  std::copy(source.begin(), source.end(), data.begin() + static_cast<std::ptrdiff_t>(*offset));
  return 0;
}

IsoTableEntry* IsoTable::findValid(const TagUid& uid) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&uid](const IsoTableEntry& e) { return e.valid && e.uid == uid; });
  return it == entries_.end() ? nullptr : &*it;
}

bool IsoTable::storeFound(const TagUid& uid, std::uint8_t dsfid) {
  // A tag found again keeps its entry and its data, and only its DSFID is updated.
  IsoTableEntry* entry = findValid(uid);
  if (entry == nullptr) {
    // With 3 entries of which 2 are valid, a new tag goes to index 2, and a fourth new tag gets
    // false.
    const auto free = static_cast<std::size_t>(validCount());
    if (free >= entries_.size()) return false;
    entry = &entries_[free];
    *entry = IsoTableEntry{};
    entry->valid = true;
    entry->uid = uid;
  }
  entry->dsfid = dsfid;
  return true;
}

}  // namespace lumitag::kit
