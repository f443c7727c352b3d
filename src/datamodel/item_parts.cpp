// An item's place in a set of parts: the number of parts in the set and the ordinal number of
// this part.
//
//   models 60, 160  byte 1 number of parts, byte 2 part number, 0 to 255 each, covered by the
//                   CRC; the pair 1, 1 (a single item) reads as 0, 0
//   model 134       byte 1: number of parts in the low four bits, part number in the high four,
//                   0 to 15 each; the pair 1, 1 reads as 0, 0
//   model 170       the set-information element (relative OID 4): both values in decimal, the
//                   shorter padded on the left with "0", joined and stored as one number in
//                   integer compaction; read back by splitting its decimal text after the first
//                   half (rounded down)
//
// Since the number drops leading zeros, some pairs regroup when read back (parts 0 with part
// 12 would read as 1 and 2); a setter refuses such a pair rather than store values that read
// back as others. The pair 0, 0 is the number 0, stored as one byte 0x00 (14 01 00), whose
// text "0" reads back as 0 and 0.
#include <cstdint>

#include "datamodel/field_access.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/export_frame.h"
#include "frame/text_format.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr std::size_t kBasicParts = 1, kBasicOrdinal = 2;
constexpr int kMaxBasicValue = 255;
constexpr std::size_t kPackedParts = 1;  // number of parts low nibble, part number high nibble
constexpr int kMaxPackedValue = 15;

// A single item (1 of 1) reads as 0 of 0 under the fixed layouts.
SetOfParts singleAsNone(SetOfParts set) {
  return set == SetOfParts{1, 1} ? SetOfParts{} : set;
}

SetOfParts setOfParts(const TagPages& pages) {
  switch (fieldLayout()) {
    case FieldLayout::BasicBlock:
      return singleAsNone({pages[kBasicParts], pages[kBasicOrdinal]});
    case FieldLayout::Packed:
      return singleAsNone({pages[kPackedParts] & 0x0F, pages[kPackedParts] >> 4});
    case FieldLayout::Elements:
      return elementParts(pages);
  }
  return {};
}

int setPart(TagPages& pages, PartField field, int value) {
  switch (fieldLayout()) {
    case FieldLayout::BasicBlock: {
      if (value < 0 || value > kMaxBasicValue) return kStatusPartsOutOfRange;
      TagPages changed = pages;
      changed[field == PartField::Parts ? kBasicParts : kBasicOrdinal] =
          static_cast<std::uint8_t>(value);
      storeFreshCrc(changed);
      pages = changed;
      return 0;
    }
    case FieldLayout::Packed: {
      if (value < 0 || value > kMaxPackedValue) return kStatusPartsOutOfRange;
      auto v = static_cast<unsigned>(value);
      unsigned byte = pages[kPackedParts];
      byte = field == PartField::Parts ? (byte & 0xF0u) | v : (byte & 0x0Fu) | v << 4;
      pages[kPackedParts] = static_cast<std::uint8_t>(byte);
      return 0;
    }
    case FieldLayout::Elements:
      return setElementPart(pages, field, value);
  }
  return kStatusPartsOutOfRange;
}

int getPart(ExportFrame& f, PartField field) {
  int value = setOfParts(tagPages(f.trp()))[field];
  f.info(textf("%d", value));
  return value;
}

int runSetPart(ExportFrame& f, PartField field, int value) {
  f.info(textf("%s: %d", field == PartField::Parts ? "Number of parts" : "Ordinal part", value));
  if (int status = setPart(tagPages(f.trp()), field, value); status != 0) return f.fail(status);
  return f.ok();
}

constexpr unsigned kGetterSteps = kFrameTag | kStepCrc;

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetItemPartsInPackage(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetItemPartsInPackage", kGetterSteps, &crcStepPasses};
  return runExport(kSpec, trp, [](ExportFrame& f) { return getPart(f, PartField::Parts); });
}

LUMITAG_API int LUMITAG_CALL BibSetItemPartsInPackage(int trp, int parts) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetItemPartsInPackage", kFrameTag};
  return runExport(kSpec, trp,
                   [&](ExportFrame& f) { return runSetPart(f, PartField::Parts, parts); });
}

LUMITAG_API int LUMITAG_CALL BibGetItemPartOfPackage(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetItemPartOfPackage", kGetterSteps, &crcStepPasses};
  return runExport(kSpec, trp, [](ExportFrame& f) { return getPart(f, PartField::Ordinal); });
}

LUMITAG_API int LUMITAG_CALL BibSetItemPartOfPackage(int trp, int ordinal) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetItemPartOfPackage", kFrameTag};
  return runExport(kSpec, trp,
                   [&](ExportFrame& f) { return runSetPart(f, PartField::Ordinal, ordinal); });
}

}  // extern "C"
