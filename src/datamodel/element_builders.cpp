/*
 * Builds complete model-170 object elements (a precursor byte, one length byte, then the data).
 * For a value, it picks a compaction from the text's character classes and keeps it only if
 * decoding the data gives back exactly the text. Otherwise it falls back to 7-bit, then to the raw
 * octets. The content parameter, the set information and the type of usage get builders of their
 * own, which element_replace uses when it adds an element to the list.
 */
#include "datamodel/element_builders.h"

#include <algorithm>
#include <string>

#include "datamodel/isil.h"

namespace lumitag {
namespace {

// Bit 0 of the bitmap (0x80 of byte 0) is OID 3, so OID 10 is 0x01 of byte 0 and OID 11 is 0x80 of
// byte 1.
constexpr int kFirstListedOid = 3;

struct EncodedValue {
  Compaction compaction;
  ByteString data;
};

struct CharacterClasses {
  bool upper = false, lower = false, digit = false, high = false;

  explicit CharacterClasses(std::string_view text) {
    for (char c : text) {
      upper |= c >= 'A' && c <= 'Z';
      lower |= c >= 'a' && c <= 'z';
      digit |= c >= '0' && c <= '9';
      high |= static_cast<std::uint8_t>(c) >= 0x80;
    }
  }
};

// No offset byte is written: the length byte follows the precursor directly, which is the layout
// withoutData in element_fields relies on.
ByteString element(std::uint8_t precursor, std::string_view data) {
  ByteString bytes;
  bytes.reserve(data.size() + 2);
  bytes.push_back(static_cast<char>(precursor));
  bytes.push_back(static_cast<char>(data.size() % 256));
  bytes.append(data);
  return bytes;
}

// The tests run in order, so a byte of 0x80 or above wins over every class. "A1" gives 6-bit, "AB"
// 5-bit, "Ab" or " " 7-bit, and "-5" gives nothing because encodeInteger refuses a negative
// number.
std::optional<EncodedValue> classChoice(RelativeOid oid, std::string_view text) {
  if (oid == RelativeOid::OwnerInstitution)
    return EncodedValue{Compaction::ApplicationDefined, encodeIsil(text)};
  if (oid == RelativeOid::MediaFormat)
    return EncodedValue{Compaction::OctetString, ByteString(text)};
  CharacterClasses is(text);
  bool letters = is.upper || is.lower;
  if (is.high) return EncodedValue{Compaction::OctetString, ByteString(text)};
  if (is.digit && !letters) {
    auto number = encodeInteger(text);
    if (!number) return std::nullopt;
    return EncodedValue{Compaction::Integer, *number};
  }
  if (is.upper && !is.digit && !is.lower)
    return EncodedValue{Compaction::FiveBit, encode5Bit(text)};
  if (is.upper && is.digit && !is.lower) return EncodedValue{Compaction::SixBit, encode6Bit(text)};
  return EncodedValue{Compaction::SevenBit, encode7Bit(text)};
}

// The choice stands only when decodeElementData, the reader of the same element, gives back
// exactly the text.
bool readsBack(const EncodedValue& value, RelativeOid oid, std::string_view text) {
  return decodeElementData(value.compaction, oid, value.data) == text;
}

// Example: "007" first encodes as integer 0x07, which reads back as "7", so 7-bit is tried next;
// it reads back "007" and is taken. "12-3" parses only as 12 in integer, fails the read-back and
// also ends in 7-bit.
EncodedValue encodeValue(RelativeOid oid, std::string_view text) {
  if (auto chosen = classChoice(oid, text); chosen && readsBack(*chosen, oid, text)) return *chosen;
  bool sevenBitText = std::all_of(text.begin(), text.end(),
                                  [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
  if (sevenBitText) {
    EncodedValue sevenBit{Compaction::SevenBit, encode7Bit(text)};
    if (readsBack(sevenBit, oid, text)) return sevenBit;
  }
  return {Compaction::OctetString, ByteString(text)};
}

}  // namespace

// Example: OID 12 gives k = 9, so byte 1 with mask 0x80 >> 1 = 0x40; a one-byte bitmap grows to
// two bytes, with the new byte 0 before the bit is set.
void setContentParameterBit(ByteString& bitmap, RelativeOid oid) {
  int k = static_cast<int>(oid) - kFirstListedOid;
  if (k < 0) return;
  auto index = static_cast<std::size_t>(k / 8);
  if (bitmap.size() <= index) bitmap.resize(index + 1, '\0');
  bitmap[index] = static_cast<char>(static_cast<std::uint8_t>(bitmap[index]) | (0x80u >> (k % 8)));
}

ByteString encodeElement(RelativeOid oid, std::string_view text) {
  EncodedValue value = encodeValue(oid, text);
  return element(precursorOf(value.compaction, oid), value.data);
}

ByteString buildContentParameterElement(std::initializer_list<RelativeOid> oids) {
  ByteString bitmap;
  for (RelativeOid oid : oids) setContentParameterBit(bitmap, oid);
  return wrapContentParameter(bitmap);
}

ByteString wrapContentParameter(std::string_view bitmap) {
  return element(precursorOf(Compaction::ApplicationDefined, RelativeOid::ContentParameter),
                 bitmap);
}

// Example: (5, 100) pads to "005" and "100", joins to "005100", and is stored as the integer 5100,
// data 13 EC; padding to equal width is what lets splitSetInformation cut the text in the middle.
std::optional<ByteString> encodeSetInformation(int parts, int ordinal) {
  if (parts < 0 || ordinal < 0) return std::nullopt;
  std::string a = std::to_string(parts), b = std::to_string(ordinal);
  std::size_t width = std::max(a.size(), b.size());
  a.insert(0, width - a.size(), '0');
  b.insert(0, width - b.size(), '0');
  // Joined digits beyond the signed 64-bit range make from_chars fail, so encodeInteger gives
  // nothing and so does this builder.
  auto data = encodeInteger(a + b);
  if (!data) return std::nullopt;
  return element(precursorOf(Compaction::Integer, RelativeOid::SetInformation), *data);
}

// The data is the single value byte as given; callers place the type of usage in its high nibble.
ByteString buildTypeOfUsageElement(std::uint8_t value) {
  return element(precursorOf(Compaction::ApplicationDefined, RelativeOid::TypeOfUsage),
                 ByteString(1, static_cast<char>(value)));
}

}  // namespace lumitag
