/*
 * Converts (block, byteInBlock) positions into offsets in a tag's page image and reads or writes
 * bytes there. imageOffset is the one bounds check that every accessor goes through first. Writes
 * are refused whole when they would overrun the image. Reads are cut at the image end and, for
 * strings, at the first 0 byte. splitAtNul and isAllDigits work on the byte strings these reads
 * return.
 */
#include "datamodel/tag_image.h"

#include <algorithm>

namespace lumitag {
namespace {

// Bytes available from offset to the end of the image, at most wanted (which is above 0).
std::size_t boundedCount(std::size_t offset, int wanted) {
  // offset is below the image size because imageOffset accepted it; offset 108 with wanted 10
  // gives min(10, 112 - 108) = 4.
  return std::min(static_cast<std::size_t>(wanted), kPageBytes - offset);
}

}  // namespace

std::optional<std::size_t> imageOffset(int block, int byteInBlock) {
  if (block < 0 || block >= static_cast<int>(kTagBlocks)) return std::nullopt;
  if (byteInBlock < 0 || byteInBlock >= static_cast<int>(kBlockBytes)) return std::nullopt;
  // Block 5, byte 2 gives 5 * 4 + 2 = 22.
  return static_cast<std::size_t>(block) * kBlockBytes + static_cast<std::size_t>(byteInBlock);
}

bool writeTagBytes(TagPages& pages, int block, int byteInBlock, std::string_view bytes) {
  auto offset = imageOffset(block, byteInBlock);
  // Offset 110 with 3 bytes: 3 > 112 - 110, so false and nothing is copied.
  if (!offset || bytes.size() > kPageBytes - *offset) return false;
  auto out = pages.begin() + static_cast<std::ptrdiff_t>(*offset);
  std::transform(bytes.begin(), bytes.end(), out,
                 [](char c) { return static_cast<std::uint8_t>(c); });
  return true;
}

std::string readTagString(const TagPages& pages, int block, int byteInBlock, int maxLen) {
  auto offset = imageOffset(block, byteInBlock);
  if (!offset || maxLen <= 0) return {};
  auto first = pages.begin() + static_cast<std::ptrdiff_t>(*offset);
  auto last = first + static_cast<std::ptrdiff_t>(boundedCount(*offset, maxLen));
  // When no 0 byte lies in range, find returns last and the whole bounded range is kept.
  auto end = std::find(first, last, std::uint8_t{0});
  return {first, end};
}

std::string readTagBytes(const TagPages& pages, int block, int byteInBlock, int len) {
  auto offset = imageOffset(block, byteInBlock);
  if (!offset || len <= 0) return {};
  auto first = pages.begin() + static_cast<std::ptrdiff_t>(*offset);
  return {first, first + static_cast<std::ptrdiff_t>(boundedCount(*offset, len))};
}

std::vector<std::string> splitAtNul(std::string_view bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "a\0\0b" gives "a", "", "b": each 0 byte closes a part, and start steps past it.
  for (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos;
       nul = bytes.find('\0', start)) {
    parts.emplace_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  parts.emplace_back(bytes.substr(start));
  return parts;
}

bool isAllDigits(std::string_view text) {
  // all_of over an empty range is true.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace lumitag
