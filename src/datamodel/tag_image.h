// Byte access to a tag's memory image: 112 bytes, blocks 0 to 27 of 4 bytes, block b at bytes
// 4b to 4b+3. A position is (block, byteInBlock) and stands for byte 4 * block + byteInBlock;
// a multi-byte access runs on through the following bytes, from the last byte of a block to
// the first byte of the next.
//
// Bounds: no access ever touches memory outside the image, in any build.
//  - A position outside blocks 0 to 27 or bytes 0 to 3 of a block is refused: a write changes
//    nothing, a read gives nothing.
//  - A write that would pass byte 111 is refused whole (the image stays unchanged, the call
//    returns false), so that a caller never leaves a half-written field behind.
//  - A read that would pass byte 111 is cut at the end of the image.
//
// The operations on a tag index act on the pages of that record of the tag table; the callers
// have checked the index (an index outside the table throws, which the export frame turns into
// a status).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/tag_record.h"

namespace lumitag {

// Bytes of the image or of an element, 0 bytes included (not zero-terminated text).
using ByteString = std::string;

// Byte offset of a position, or nothing when the position lies outside the image.
std::optional<std::size_t> imageOffset(int block, int byteInBlock);

// Copies every byte of bytes, 0 bytes included. False (and nothing written) when the position
// is invalid or the bytes would pass the end of the image.
bool writeTagBytes(TagPages& pages, int block, int byteInBlock, std::string_view bytes);
// The bytes from the position on, stopping before the first 0 byte, after maxLen bytes or at
// the end of the image; maxLen 0 or less gives the empty text.
std::string readTagString(const TagPages& pages, int block, int byteInBlock, int maxLen);
// len bytes from the position on, 0 bytes included, cut at the end of the image; len 0 or less
// gives the empty string.
std::string readTagBytes(const TagPages& pages, int block, int byteInBlock, int len);

TagPages& tagPages(int trp);
bool writeTagBytes(int trp, int block, int byteInBlock, std::string_view bytes);
std::string readTagString(int trp, int block, int byteInBlock, int maxLen);
std::string readTagBytes(int trp, int block, int byteInBlock, int len);

// The string cut at every 0 byte, the 0 bytes dropped; n 0 bytes give n + 1 texts, so the part
// after the last 0 byte is kept even when empty, and the empty string gives one empty text.
std::vector<std::string> splitAtNul(std::string_view bytes);
// True when every character is a decimal digit 0 to 9; true for the empty text.
bool isAllDigits(std::string_view text);

}  // namespace lumitag
