// The elements the library writes under data model 170. Each builder returns one complete
// element (precursor, length, data); none touches an image.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "datamodel/compaction.h"
#include "datamodel/object_elements.h"
#include "datamodel/tag_image.h"

namespace lumitag {

// Sets the bit of oid (3 or more) in a content-parameter bitmap, appending 0 bytes until the
// bitmap reaches it. OIDs below 3 have no bit and leave the bitmap unchanged.
void setContentParameterBit(ByteString& bitmap, RelativeOid oid);

// The element of oid holding text, in the compaction that suits the text:
//  - OID 3 (owner institution): the owner-institution code; OID 7 (media format): the octets;
//  - any other OID by the character classes of the text: a byte of 0x80 or above: octets;
//    digits and no letter: integer; upper-case letters only: 5-bit; upper-case letters and
//    digits: 6-bit; anything else: 7-bit.
// That choice stands only when its data read back as exactly the text. Otherwise (leading
// zeros or a hyphen in a number, blanks or punctuation among letters, a trailing blank or 0x7F
// that the decoders take for the 6-bit or 7-bit pad, characters the owner-institution code
// drops) the element takes 7-bit compaction when every byte is below 0x80 and that reads back
// exactly, else the octets, so that a written text always reads back as written.
ByteString encodeElement(RelativeOid oid, std::string_view text);

ByteString buildContentParameterElement(std::initializer_list<RelativeOid> oids);
ByteString wrapContentParameter(std::string_view bitmap);

// The set information: both values in decimal, the shorter padded on the left with "0" to the
// length of the other, joined and stored in integer compaction ((12, 3) gives 1203: 14 02 04
// B3). Nothing when a value is negative or the joined digits exceed the signed 64-bit range,
// which the integer compaction cannot carry.
std::optional<ByteString> encodeSetInformation(int parts, int ordinal);

ByteString buildTypeOfUsageElement(std::uint8_t value);

}  // namespace lumitag
