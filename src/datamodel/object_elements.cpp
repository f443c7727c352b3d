/*
 * Walks the data model 170 element list from byte 0 of the image and decodes what it finds.
 * elementAt parses one header, and findObjectElement steps from element to element until it meets
 * the wanted OID or a stopping rule. The readers built on it turn an element's data into text, the
 * type-of-usage value or the content-parameter bitmap. No state is kept between calls; each search
 * starts again at byte 0.
 */
#include "datamodel/object_elements.h"

#include <algorithm>

#include "datamodel/isil.h"

namespace lumitag {
namespace {

constexpr std::uint8_t kOffsetFollows = 0x80;
constexpr int kFirstListedOid = 3;  // bit 0 of a content parameter lists OID 3

std::string_view upToNul(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

// Bit k of the bitmap, counted from bit 7 of its first byte: bit 7 - k % 8 of byte k / 8.
bool bitmapBit(std::string_view bitmap, std::size_t k) {
  auto byte = static_cast<unsigned>(static_cast<std::uint8_t>(bitmap[k / 8]));
  return ((byte >> (7 - k % 8)) & 1u) != 0;
}

bool listsOid(std::string_view bitmap, RelativeOid oid) {
  // OIDs 1 and 2 are never listed. OID 5 gives k = 2, which is bit 5 of the first byte.
  int k = static_cast<int>(oid) - kFirstListedOid;
  if (k < 0) return false;
  bitmap = upToNul(bitmap);
  auto bit = static_cast<std::size_t>(k);
  // A bitmap too short to reach bit k does not list the OID.
  return bit / 8 < bitmap.size() && bitmapBit(bitmap, bit);
}

}  // namespace

ElementPosition ElementPosition::atOffset(std::size_t offset) {
  // With four-byte blocks, offset 13 gives block 3, byte 1.
  return {static_cast<int>(offset / kBlockBytes), static_cast<int>(offset % kBlockBytes)};
}

ByteString ObjectElement::data(const TagPages& pages) const {
  auto position = ElementPosition::atOffset(dataStart);
  return readTagBytes(pages, position.block, position.byteInBlock, static_cast<int>(length));
}

std::optional<ObjectElement> elementAt(const TagPages& pages, std::size_t offset) {
  ObjectElement element;
  element.start = offset;
  if (offset >= kPageBytes) return std::nullopt;
  element.precursor = pages[offset++];
  if ((element.precursor & kOffsetFollows) != 0) {
    if (offset >= kPageBytes) return std::nullopt;
    element.padding = pages[offset++];
  }
  if (offset >= kPageBytes) return std::nullopt;
  element.length = pages[offset++];
  // Only the header is bounds-checked here; a declared length that runs past the image is left to
  // data() and to the walk's next elementAt call.
  element.dataStart = offset;
  return element;
}

std::optional<ObjectElement> findObjectElement(const TagPages& pages, RelativeOid oid) {
  std::size_t at = 0;
  // Each step moves forward by at least the two header bytes, so the walk ends; an end() past the
  // image makes elementAt give nothing.
  while (auto element = elementAt(pages, at)) {
    RelativeOid found = element->relativeOid();
    // A match is taken before any stopping rule, so a content parameter or a length-0 element of
    // the wanted OID is still returned.
    if (found == oid) return element;
    if (static_cast<int>(found) == 0) return std::nullopt;
    if (found == RelativeOid::ContentParameter) {
      // Past a content parameter, a search for an OID it does not list stops here, and that
      // includes OID 1.
      if (!listsOid(element->data(pages), oid)) return std::nullopt;
    } else if (element->length == 0) {
      return std::nullopt;
    }
    at = element->end();
  }
  return std::nullopt;
}

std::optional<ElementPosition> findElement(const TagPages& pages, RelativeOid oid) {
  auto element = findObjectElement(pages, oid);
  if (!element) return std::nullopt;
  return ElementPosition::atOffset(element->start);
}

std::vector<int> decodeContentParameter(std::string_view bitmap) {
  std::vector<int> oids;
  bitmap = upToNul(bitmap);
  // Bits are visited in order, so the OIDs come out ascending; the bitmap byte 0xA0 gives OIDs 3
  // and 5.
  for (std::size_t k = 0; k < bitmap.size() * 8; ++k)
    if (bitmapBit(bitmap, k)) oids.push_back(kFirstListedOid + static_cast<int>(k));
  return oids;
}

std::vector<int> decodeContentParameter(const TagPages& pages, ElementPosition bitmapStart,
                                        int length) {
  return decodeContentParameter(
      readTagString(pages, bitmapStart.block, bitmapStart.byteInBlock, length));
}

std::string decodeElementData(Compaction compaction, RelativeOid oid, std::string_view data) {
  std::string text;
  switch (compaction) {
    case Compaction::ApplicationDefined:
      // Any other OID in this compaction decodes to the empty text.
      if (oid == RelativeOid::OwnerInstitution) text = decodeIsil(data);
      break;
    case Compaction::Integer:
      text = decodeIntegerElement(data);
      break;
    case Compaction::Numeric:
      text = decodeNumeric(data);
      break;
    case Compaction::FiveBit:
      text = decode5Bit(data);
      break;
    case Compaction::SixBit:
      text = decode6Bit(data);
      break;
    case Compaction::SevenBit:
      text = decode7Bit(data);
      break;
    case Compaction::OctetString:
      text = decodeOctets(data);
      break;
    case Compaction::Utf8:
      text = decodeUtf8(data);
      break;
  }
  // Seven pad bits of 7-bit data decode to a character 0; the text ends there.
  text.resize(upToNul(text).size());
  return text;
}

std::string readElement(const TagPages& pages, RelativeOid oid) {
  auto element = findObjectElement(pages, oid);
  if (!element) return {};
  // A found element whose data decodes to nothing also gives the empty text, so a caller cannot
  // tell it from a missing element.
  return decodeElementData(element->compaction(), oid, element->data(pages));
}

int getTypeOfUsage(const TagPages& pages) {
  auto element = findObjectElement(pages, RelativeOid::TypeOfUsage);
  if (!element) return -1;
  // The first data byte, whatever the length says; nothing when it lies beyond the image.
  std::size_t value = element->dataStart;
  // Shifting by 4 keeps the result in 0 to 15.
  return value < kPageBytes ? pages[value] >> 4 : -1;
}

ByteString readContentParameter(const TagPages& pages) {
  auto element = findObjectElement(pages, RelativeOid::ContentParameter);
  if (!element) return {};
  return ByteString(upToNul(element->data(pages)));
}

}  // namespace lumitag
