// The owner library of an item: its country and its institution.
//
//   models 60, 160  country: bytes 21-22, two characters; institution: bytes 23-33, at most 11
//                   characters (model 160 returns bytes 21-33, the country joined to the
//                   institution); both covered by the CRC
//   model 134       bytes 20-23 as one big-endian number: the country number in the top 12 bits
//                   (0 to 4095), the institution number in the low 20 (0 to 1048575); handed
//                   over as decimal text
//   model 170       one owner-institution element (relative OID 3) holding country "-"
//                   institution; a text without "-" is the country and the institution at once,
//                   and a country holding "-" is refused (element_fields.h)
#include <cstdint>
#include <string>
#include <string_view>

#include "datamodel/data_model.h"
#include "datamodel/field_access.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/export_frame.h"
#include "frame/text_format.h"
#include "lumitag.h"

namespace lumitag {
namespace {

// Basic block: (block, byteInBlock) and width of each text.
constexpr int kCountryBlock = 5, kCountryByte = 1;
constexpr std::size_t kCountryWidth = 2;
constexpr int kInstitutionBlock = 5, kInstitutionByte = 3;
constexpr std::size_t kInstitutionWidth = 11;
// Model 160 reads the country and the institution as one text.
constexpr int kJoinedWidth = static_cast<int>(kCountryWidth + kInstitutionWidth);

// Packed layout: bytes 20 to 23.
constexpr std::size_t kPackedNumbers = 20;
constexpr std::uint32_t kMaxCountryNumber = 4095;
constexpr std::uint32_t kMaxInstitutionNumber = 1048575;

std::uint32_t packedNumbers(const TagPages& pages) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) word = word << 8 | pages[kPackedNumbers + i];
  return word;
}

void storePackedNumbers(TagPages& pages, std::uint32_t word) {
  for (std::size_t i = 0; i < 4; ++i)
    pages[kPackedNumbers + i] = static_cast<std::uint8_t>(word >> (8 * (3 - i)));
}

std::uint32_t packedNumber(const TagPages& pages, OwnerField field) {
  std::uint32_t word = packedNumbers(pages);
  return field == OwnerField::Country ? word >> 20 : word & kMaxInstitutionNumber;
}

// Only the bits of the field change; the other number shares byte 21 and keeps its bits.
void setPackedNumber(TagPages& pages, OwnerField field, std::uint32_t value) {
  std::uint32_t word = packedNumbers(pages);
  word = field == OwnerField::Country ? (word & kMaxInstitutionNumber) | value << 20
                                      : (word & ~kMaxInstitutionNumber) | value;
  storePackedNumbers(pages, word);
}

std::string ownerField(const TagPages& pages, OwnerField field) {
  switch (fieldLayout()) {
    case FieldLayout::BasicBlock:
      if (field == OwnerField::Country)
        return readTagString(pages, kCountryBlock, kCountryByte, static_cast<int>(kCountryWidth));
      if (currentDataModel() == static_cast<std::int32_t>(DataModelId::Model160))
        return readTagString(pages, kCountryBlock, kCountryByte, kJoinedWidth);
      return readTagString(pages, kInstitutionBlock, kInstitutionByte,
                           static_cast<int>(kInstitutionWidth));
    case FieldLayout::Packed:
      return std::to_string(packedNumber(pages, field));
    case FieldLayout::Elements:
      return elementOwnerField(pages, field);
  }
  return {};
}

std::size_t maxTextLength(OwnerField field) {
  return field == OwnerField::Country ? kCountryWidth : kInstitutionWidth;
}

int setOwnerField(TagPages& pages, OwnerField field, const char* argument) {
  if (fieldLayout() == FieldLayout::Packed) {
    auto text = textArgument(argument, std::string_view::npos);
    auto max = field == OwnerField::Country ? kMaxCountryNumber : kMaxInstitutionNumber;
    auto value = text ? decimalValue(*text, max) : std::nullopt;
    if (!value) return kStatusValueOutOfRange;
    setPackedNumber(pages, field, *value);
    return 0;
  }
  auto text = textArgument(argument, maxTextLength(field));
  if (!text) return kStatusValueOutOfRange;
  if (fieldLayout() == FieldLayout::Elements) return setElementOwnerField(pages, field, *text);
  TagPages changed = pages;
  if (field == OwnerField::Country)
    writeTextField(changed, kCountryBlock, kCountryByte, kCountryWidth, *text);
  else
    writeTextField(changed, kInstitutionBlock, kInstitutionByte, kInstitutionWidth, *text);
  storeFreshCrc(changed);
  pages = changed;
  return 0;
}

int getOwnerField(ExportFrame& f, char** out, OwnerField field) {
  const TagPages& pages = tagPages(f.trp());
  if (fieldLayout() == FieldLayout::Packed) {
    f.info(textf("%s status (trp=%d): %d", f.name(), f.trp(),
                 static_cast<int>(packedNumber(pages, field))));
  }
  f.info(returnText(out, ownerField(pages, field)));
  return f.ok();
}

int runSetOwnerField(ExportFrame& f, OwnerField field, const char* argument) {
  if (int status = setOwnerField(tagPages(f.trp()), field, argument); status != 0)
    return f.fail(status);
  f.info(argument);
  return f.ok();
}

constexpr unsigned kGetterSteps = kFrameTag | kStepCrc;

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetLibraryCountryID(int trp, char** country) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetLibraryCountryID", kGetterSteps, &crcStepPasses};
  return runExport(kSpec, trp,
                   [&](ExportFrame& f) { return getOwnerField(f, country, OwnerField::Country); });
}

LUMITAG_API int LUMITAG_CALL BibSetLibraryCountryID(int trp, const char* country) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetLibraryCountryID", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    return runSetOwnerField(f, OwnerField::Country, country);
  });
}

LUMITAG_API int LUMITAG_CALL BibGetLibraryInstitutionID(int trp, char** institution) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetLibraryInstitutionID", kGetterSteps, &crcStepPasses};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    return getOwnerField(f, institution, OwnerField::Institution);
  });
}

LUMITAG_API int LUMITAG_CALL BibSetLibraryInstitutionID(int trp, const char* institution) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetLibraryInstitutionID", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    return runSetOwnerField(f, OwnerField::Institution, institution);
  });
}

}  // extern "C"
