/*
 * Reads and changes the model-170 library fields on a memory image. Getters read a field's element
 * by relative OID and take the text apart. Setters build the new element with the element builders
 * and refuse an element without data. They then commit it through replaceElement or
 * replaceElementAt, and any replacement that is not made becomes a status. Where two fields share
 * an element (owner text, set information), a setter first reads the current text so the other
 * half keeps its value. A setter whose value does not read back as set refuses before touching the
 * image.
 */
#include "datamodel/element_fields.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "datamodel/element_builders.h"
#include "datamodel/field_values.h"

namespace lumitag {
namespace {

// The owner text is split at its first '-' only, so "DE-A-B" reads as country "DE" and institution
// "A-B".
constexpr char kOwnerSeparator = '-';
constexpr int kLastTypeOfUsage = 15;  // four bits
// Media-format codes, indexed by item type.
constexpr std::array<std::string_view, 4> kMediaFormats = {"00", "BA", "AC", "VJ"};

// The library writes no offset byte: the length byte follows the precursor.
bool withoutData(std::string_view element) {
  // Shorter than precursor plus length byte, or a length byte of 0: the element would carry no
  // data.
  return element.size() < 2 || element[1] == '\0';
}

// Every result that changed() does not accept becomes the same out-of-range status.
int elementChangeStatus(ReplaceResult result) {
  return changed(result) ? 0 : kStatusValueOutOfRange;
}

std::string ownerText(const TagPages& pages) {
  return readElement(pages, RelativeOid::OwnerInstitution);
}

// Without a separator the whole text is returned for either field, so "DE" reads as both country
// and institution.
std::string ownerPart(std::string_view owner, OwnerField field) {
  std::size_t dash = owner.find(kOwnerSeparator);
  if (dash == std::string_view::npos) return std::string(owner);
  return std::string(field == OwnerField::Country ? owner.substr(0, dash) : owner.substr(dash + 1));
}

// The owner-institution text with one part changed; the other part stays as it reads.
std::string changedOwnerText(const TagPages& pages, OwnerField field, std::string_view value) {
  // Example: an old text "DE" with institution set to "X" becomes "DE-X"; setting country "FR"
  // instead gives "FR-DE", since the institution part of "DE" is the whole text.
  std::string old = ownerText(pages);
  std::string v(value);
  if (field == OwnerField::Country)
    return v + kOwnerSeparator + ownerPart(old, OwnerField::Institution);
  return ownerPart(old, OwnerField::Country) + kOwnerSeparator + v;
}

// A half that decimalValue rejects, or that exceeds INT_MAX, reads as 0.
int halfValue(std::string_view half) {
  auto value = decimalValue(half, static_cast<std::uint32_t>(std::numeric_limits<int>::max()));
  return value ? static_cast<int>(*value) : 0;
}

SetOfParts splitSetInformation(std::string_view text) {
  // The cut lies at half the length rounded down: "1203" gives 12 and 3, and an odd "123" gives 1
  // and 23.
  std::size_t half = text.size() / 2;
  return {halfValue(text.substr(0, half)), halfValue(text.substr(half))};
}

std::optional<std::string_view> mediaFormat(int type) {
  if (type < 0 || static_cast<std::size_t>(type) >= kMediaFormats.size()) return std::nullopt;
  return kMediaFormats[static_cast<std::size_t>(type)];
}

}  // namespace

int changeElement(TagPages& pages, RelativeOid oid, std::string_view element, int rangeStatus) {
  // Checked before any replacement, so a refused element leaves the image untouched.
  if (withoutData(element)) return rangeStatus;
  return elementChangeStatus(replaceElement(pages, oid, element));
}

int changeElementAt(TagPages& pages, ElementPosition position, std::string_view element) {
  if (withoutData(element)) return kStatusValueOutOfRange;
  return elementChangeStatus(replaceElementAt(pages, position, element));
}

std::string elementItemId(const TagPages& pages) {
  return readElement(pages, RelativeOid::PrimaryItemId);
}

int setElementItemId(TagPages& pages, std::string_view id) {
  // The default position is the element at byte 0, replaced whatever its OID.
  return changeElementAt(pages, ElementPosition{}, encodeElement(RelativeOid::PrimaryItemId, id));
}

std::string elementOwnerField(const TagPages& pages, OwnerField field) {
  return ownerPart(ownerText(pages), field);
}

int setElementOwnerField(TagPages& pages, OwnerField field, std::string_view value) {
  // A country holding the separator would move its tail into the institution on the next read.
  if (field == OwnerField::Country && value.find(kOwnerSeparator) != std::string_view::npos)
    return kStatusValueOutOfRange;
  ByteString element =
      encodeElement(RelativeOid::OwnerInstitution, changedOwnerText(pages, field, value));
  return changeElement(pages, RelativeOid::OwnerInstitution, element, kStatusValueOutOfRange);
}

int setElementTypeOfUsage(TagPages& pages, int typeOfUsage) {
  if (typeOfUsage < 0 || typeOfUsage > kLastTypeOfUsage) return kStatusValueOutOfRange;
  // The value lives in the high nibble of the data byte: 5 is stored as 0x50.
  auto value = static_cast<std::uint8_t>(static_cast<unsigned>(typeOfUsage) << 4);
  return changeElement(pages, RelativeOid::TypeOfUsage, buildTypeOfUsageElement(value),
                       kStatusValueOutOfRange);
}

SetOfParts elementParts(const TagPages& pages) {
  return splitSetInformation(readElement(pages, RelativeOid::SetInformation));
}

int setElementPart(TagPages& pages, PartField field, int value) {
  // Reads both values first so that the unchanged one is written back as it reads.
  SetOfParts set = elementParts(pages);
  set[field] = value;
  auto element = encodeSetInformation(set.parts, set.ordinal);
  if (!element) return kStatusPartsOutOfRange;  // negative, or beyond the integer compaction
  // Skips the precursor and the length byte to reach the data.
  std::string_view data = std::string_view(*element).substr(2);
  std::string text = decodeElementData(Compaction::Integer, RelativeOid::SetInformation, data);
  // Example: parts 0 with part 12 join as "0012", store as 12, read back as "12" and split into 1
  // and 2, so the pair is refused.
  if (splitSetInformation(text) != set) return kStatusPartsOutOfRange;
  return changeElement(pages, RelativeOid::SetInformation, *element, kStatusPartsOutOfRange);
}

int elementItemType(const TagPages& pages) {
  // No element reads as an empty text, which matches no code and gives 0.
  std::string code = readElement(pages, RelativeOid::MediaFormat);
  // "00" is type 0 like every unknown code: only the three named formats count.
  for (std::size_t type = 1; type < kMediaFormats.size(); ++type)
    if (kMediaFormats[type] == code) return static_cast<int>(type);
  return 0;
}

int setElementItemType(TagPages& pages, int type) {
  // Only 0 to 3 index kMediaFormats; type 0 writes "00".
  auto code = mediaFormat(type);
  if (!code) return kStatusValueOutOfRange;
  return changeElement(pages, RelativeOid::MediaFormat,
                       encodeElement(RelativeOid::MediaFormat, *code), kStatusValueOutOfRange);
}

}  // namespace lumitag
