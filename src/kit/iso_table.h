// The ISO table of the reader object (table kind 2): one entry per ISO/IEC 15693 tag, filled
// by the inventory and by the answers to reads and system-information requests, and holding
// the data of writes. Entries are valid from the first on, in inventory order; the length is
// the number of valid entries. Every access is checked against the table and the entry's data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/reader_module.h"

namespace lumitag::kit {

inline constexpr std::size_t kUidBytes = 8;
inline constexpr std::size_t kEntryMaxBlocks = 64;
inline constexpr std::size_t kEntryMaxBlockSize = 8;
inline constexpr int kIsoTableMaxEntries = 256;

using TagUid = std::array<std::uint8_t, kUidBytes>;
using BlockData = std::array<std::uint8_t, kEntryMaxBlocks * kEntryMaxBlockSize>;

struct IsoTableEntry {
  bool valid = false;
  TagUid uid{};
  std::uint8_t dsfid = 0;
  std::uint8_t afi = 0;
  std::uint8_t blockSize = 0;
  BlockData readData{};
  BlockData writeData{};
};

class IsoTable {
 public:
  int create(int tableKind, int entries);
  int clear(int tableKind);
  int length(int tableKind) const;

  int getHex(int index, int tableKind, IsoItem item, std::string& value) const;
  int getByte(int index, int tableKind, IsoItem item, std::uint8_t& value) const;
  int setInt(int index, int tableKind, IsoItem item, int value);
  int getBlock(int index, int tableKind, IsoItem item, int block,
               std::span<std::uint8_t> destination) const;
  int setBlock(int index, int tableKind, IsoItem item, int block,
               std::span<const std::uint8_t> source);

  // For the kit's own answers and requests.
  IsoTableEntry* findValid(const TagUid& uid);
  // Stores a tag the inventory found: its entry when it is in the table, else the next free
  // one; false when the table is full.
  bool storeFound(const TagUid& uid, std::uint8_t dsfid);

 private:
  int check(int index, int tableKind) const;
  int validCount() const;

  std::vector<IsoTableEntry> entries_;
};

}  // namespace lumitag::kit
