// The object element list of data model 170: the image holds, from byte 0, elements of
//
//   precursor  1 byte   bit 7: an offset byte follows; bits 6-4: Compaction; bits 3-0: the
//                       relative OID (1 to 15; 0 marks the end of the list)
//   offset     1 byte   only when precursor bit 7 is 1: pad bytes after the data
//   length     1 byte   data bytes, 0 to 255
//   data       length bytes, in the precursor's compaction
//   pad        offset bytes, never read
//
// one after the other without gaps. The library writes the item identifier (OID 1) first and
// ends every list it rewrites with one 0 byte. The content parameter (OID 2) is a directory: its
// data bytes are a bitmap in which bit k, counted from bit 7 of the first byte on, lists OID
// 3 + k, and a search does not look past it for an OID it does not list. An element of length
// 0 other than a content parameter ends every search that reaches it.
//
// Bounds: a walk never reads outside the 112-byte image, whatever lengths and offsets the image
// declares. An element whose header (precursor, offset byte, length byte) does not lie wholly
// inside the image is no element: the walk ends before it. An element whose data or pad would
// pass byte 111 is cut at the end of the image: its data read up to byte 111, and no element
// follows it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/compaction.h"
#include "datamodel/tag_image.h"

namespace lumitag {

enum class RelativeOid : std::uint8_t {
  PrimaryItemId = 1,
  ContentParameter = 2,
  OwnerInstitution = 3,
  SetInformation = 4,
  TypeOfUsage = 5,
  MediaFormat = 7,
};

// Relative OID of the precursor byte p.
inline RelativeOid relativeOidOf(std::uint8_t p) {
  return static_cast<RelativeOid>(p & 0x0F);
}

// The precursor the library writes: no offset byte, compaction and OID.
inline std::uint8_t precursorOf(Compaction compaction, RelativeOid oid) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(compaction) << 4 |
                                   (static_cast<unsigned>(oid) & 0x0F));
}

struct ElementPosition {
  int block = 0;        // 0 to 27
  int byteInBlock = 0;  // 0 to 3

  static ElementPosition atOffset(std::size_t offset);
  // Nothing when the position lies outside the image.
  std::optional<std::size_t> offset() const { return imageOffset(block, byteInBlock); }
  friend bool operator==(const ElementPosition&, const ElementPosition&) = default;
};

// One element as it lies in the image (offsets are bytes of the image).
struct ObjectElement {
  std::size_t start = 0;  // the precursor
  std::uint8_t precursor = 0;
  std::size_t padding = 0;    // the offset byte, 0 without one
  std::size_t dataStart = 0;  // first data byte
  std::size_t length = 0;     // data bytes as declared

  RelativeOid relativeOid() const { return relativeOidOf(precursor); }
  Compaction compaction() const { return static_cast<Compaction>((precursor >> 4) & 0x07); }
  // Just past the pad bytes; may lie beyond the image when the element is cut.
  std::size_t end() const { return dataStart + length + padding; }
  // Just past the last byte its reading takes: its end, and for a type of usage without data
  // also the value byte after its length byte, which is read whatever the length says.
  std::size_t readEnd() const {
    bool valueAfterHeader = relativeOid() == RelativeOid::TypeOfUsage && length == 0;
    return valueAfterHeader ? std::max(end(), dataStart + 1) : end();
  }
  // The data bytes, cut at the end of the image.
  ByteString data(const TagPages& pages) const;
};

// The element whose precursor is at offset, or nothing when its header is not wholly inside
// the image.
std::optional<ObjectElement> elementAt(const TagPages& pages, std::size_t offset);

// The first element of relative OID oid that a search reaches, or nothing.
std::optional<ObjectElement> findObjectElement(const TagPages& pages, RelativeOid oid);
std::optional<ElementPosition> findElement(const TagPages& pages, RelativeOid oid);
// The relative OIDs a content-parameter bitmap lists, ascending; the bitmap ends at its first
// 0 byte.
std::vector<int> decodeContentParameter(std::string_view bitmap);
std::vector<int> decodeContentParameter(const TagPages& pages, ElementPosition bitmapStart,
                                        int length);
// The element's value as text, up to its first 0 byte (texts are handed on zero-terminated);
// the empty text when the element is not found.
std::string readElement(const TagPages& pages, RelativeOid oid);
// The value text of data in compaction for an element of relative OID oid, as readElement
// gives it.
std::string decodeElementData(Compaction compaction, RelativeOid oid, std::string_view data);
// High four bits of the first data byte of the type-of-usage element, or -1 without one.
int getTypeOfUsage(const TagPages& pages);
// The bitmap of the content parameter (up to its length or first 0 byte); empty without one.
ByteString readContentParameter(const TagPages& pages);

// The same on record trp of the tag table (callers have checked trp).
std::optional<ElementPosition> findElement(int trp, RelativeOid oid);
std::string readElement(int trp, RelativeOid oid);
int getTypeOfUsage(int trp);
ByteString readContentParameter(int trp);

}  // namespace lumitag
