// One tag found by the last inventory, and the table of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumitag {

// Memory blocks 0 to 27 of a tag, four bytes a block: block b at bytes 4b to 4b+3.
inline constexpr std::size_t kTagBlocks = 28;
inline constexpr std::size_t kBlockBytes = 4;
inline constexpr std::size_t kPageBytes = kTagBlocks * kBlockBytes;
using TagPages = std::array<std::uint8_t, kPageBytes>;

struct TagRecord {
  // The UID as the reader reports it: two upper-case hex digits per byte, 16 for 8 bytes.
  std::string serialNumber;
  TagPages pages{};
  // Copy of pages byte 34 (length of the first extension block), taken when the blocks are read.
  std::int32_t extensionLength = 0;
  // Whether pages hold a successful block read of this tag: all 28 blocks of 4 bytes from one
  // answer. A record starts without one (its pages are zeros, not the tag's), and writing such
  // an image back would overwrite the whole tag with it. A failed re-read leaves the image, and
  // so this mark, as they were; a short one changes part of the image and takes the mark away.
  bool pagesRead = false;
};

// Position = tag index `trp`; the same position addresses the reader's ISO-table entry of the
// tag, since the inventory fills both in the same order.
using TagTable = std::vector<TagRecord>;
inline constexpr std::size_t kMaxTags = 32;

}  // namespace lumitag
