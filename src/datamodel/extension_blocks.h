// Extension blocks: the chain of blocks in the extension area of a tag's memory image, bytes 34
// to 111 (78 bytes: block 8 from its byte 2 to the end of block 27). Blocks follow one another
// from byte 34 without gaps; the chain ends at a length of 0 or at the end of the area.
//
//   offset 0  length     bytes of the whole block, header included; read as a signed byte
//          1  blockType  1 = Ext1, 2 = Ext2; blocks of other types belong to other systems:
//                        passed over when reading, kept when the area is rebuilt
//          2  reserved   written as 0, never read
//          3  checksum   XOR of all bytes of the block, this byte taken as 0; written, never
//                        checked
//          4  content    Ext1: the item-type byte, then application data 1 and further texts,
//                        each further text after one 0 byte. Ext2: application data 2, 3, 4,
//                        5 and further texts, separated by single 0 bytes. No terminator
//                        follows the last text.
//
// The decoded form of a block is its field list:
//
//   index   0                  1                   2                   3 ...
//   Ext1    header (4 bytes)   item-type byte      application data 1  further texts
//   Ext2    header (4 bytes)   application data 2  application data 3  data 4, 5, further
//
// A block of one byte (a length byte alone) has no type: it is never an Ext1 or Ext2 block.
//
// A rebuild writes at most one Ext1 block, then at most one Ext2 block, then every block of
// another type that the walk reaches, in its order and byte for byte, then 0 bytes up to byte
// 111. Of the Ext1 and Ext2 blocks it keeps the new block of its own type and the last block of
// the other type; earlier ones are gone afterwards, and so is a block of one byte. A block of
// another type that runs past the area is last in the walk and stays last, with the bytes the
// area held of it. The 0 bytes at the end of the last block of another type (after its length
// and type bytes) are free space, not its data: such a block may run past the area's end by
// them, and a block cut there does not take in the bytes a rebuild frees behind it. So a
// rebuild that moves it and one that moves it back leave it byte for byte as it was.
//
// Bounds: every access stays inside the extension area. A damaged chain (a length past the end
// of the area, a length byte from 0x80 on, blocks of other types) is read without failure; a
// change that does not fit is refused whole, so the image is never left half-changed.
//
// None of these operations looks at the data model or changes extensionLength; the callers
// decide when the area is an extension area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "datamodel/tag_image.h"

namespace lumitag {

inline constexpr std::size_t kExtensionAreaStart = 34;
inline constexpr std::size_t kExtensionAreaSize = 78;
// The area's first byte as a position: block 8, byte 2.
inline constexpr int kExtensionAreaBlock = 8;
inline constexpr int kExtensionAreaByteInBlock = 2;

enum class ExtensionType : std::uint8_t { Ext1 = 1, Ext2 = 2 };

// Byte layout of one block.
struct ExtensionBlock {
  static constexpr std::size_t kLength = 0;
  static constexpr std::size_t kBlockType = 1;
  static constexpr std::size_t kReserved = 2;
  static constexpr std::size_t kChecksum = 3;
  static constexpr std::size_t kHeaderSize = 4;

  // The smallest usable block: an Ext1 block needs the item-type byte after its header.
  static constexpr std::size_t minimumSize(ExtensionType type) {
    return type == ExtensionType::Ext1 ? kHeaderSize + 1 : kHeaderSize;
  }
};

// Field list of one block (see above): byte strings, the texts without 0 bytes.
using ExtensionFields = std::vector<ByteString>;

inline constexpr int kStatusExt2HeaderMalformed = -32;
inline constexpr int kStatusExt1HeaderMalformed = -33;
inline constexpr int kStatusExtensionAreaFull = -34;

// ---- The codec (no log records) ----------------------------------------------------------

// The raw block of type in the area's bytes: the last block of that type the walk reaches; a
// block whose length runs past the area (or is negative) is taken with the bytes left, and the
// walk ends with it. Empty when the area holds none, or when the chosen block is shorter than
// minimumSize (only software other than this library writes one): it reads as no block.
ByteString findExtensionBlock(std::string_view area, ExtensionType type);

// The blocks of types other than Ext1 and Ext2 that the walk reaches, joined in their order,
// each byte for byte as found, the last one without the 0 bytes at its end (free space; its
// length and type bytes stay); a block of one byte, which has no type, is left out.
ByteString findOtherSystemsBlocks(std::string_view area);

// Appends the field list of a raw block of type; appends nothing for an empty (or unusable)
// block. A found Ext1 block yields at least three fields, an Ext2 block at least two.
void appendExtensionFields(ExtensionType type, std::string_view block, ExtensionFields& fields);

// The block built from a field list: header (field 0, filled up to 4 bytes with 0 bytes), then
// the fields, Ext1's first two and Ext2's first one directly, each further one after a 0 byte.
// Trailing 0 bytes are dropped; a block left with nothing but its header is empty (not
// written). Nothing when the header field is longer than 4 bytes. The block is not bounded
// here: one longer than the area does not fit any rebuild.
std::optional<ByteString> encodeExtensionBlock(ExtensionType type, const ExtensionFields& fields);

// Puts value into field index of a block's field list, first filling the list up to it: a
// block not yet on the tag starts from an empty header, and a new Ext1 block gets item type 0,
// so that its texts start after the item-type byte.
void placeExtensionField(ExtensionType type, std::size_t index, ByteString value,
                         ExtensionFields& fields);

// ---- The operations, with their log records ----------------------------------------------
// get: records "getExt1Data" / "getExt2Data" and "... -> OK"; returns the raw block and appends
// its field list to fields (callers hand an empty list).
// set: records "setExt1Data" / "setExt2Data", the records of the other type's get, and
// "... -> OK" when it returns 0. Returns 0, -33 (Ext1) / -32 (Ext2) for a header field over 4
// bytes, or -34 when the blocks, those of other systems included, would not fit the area; on
// failure the image is unchanged.
// Fields hold at least the header field: an empty one for a block not yet on the tag.

ByteString getExtData(ExtensionType type, const TagPages& pages, ExtensionFields& fields);
int setExtData(ExtensionType type, const ExtensionFields& fields, TagPages& pages);

ByteString getExt1Data(const TagPages& pages, ExtensionFields& fields);
ByteString getExt2Data(const TagPages& pages, ExtensionFields& fields);
int setExt1Data(const ExtensionFields& fields, TagPages& pages);
int setExt2Data(const ExtensionFields& fields, TagPages& pages);

// The same on record trp of the tag table (the callers have checked trp).
ByteString getExtData(ExtensionType type, int trp, ExtensionFields& fields);
int setExtData(ExtensionType type, const ExtensionFields& fields, int trp);
ByteString getExt1Data(int trp, ExtensionFields& fields);
ByteString getExt2Data(int trp, ExtensionFields& fields);
int setExt1Data(const ExtensionFields& fields, int trp);
int setExt2Data(const ExtensionFields& fields, int trp);

}  // namespace lumitag
