// Turning a tag's memory image into a fresh item label or user card: all 112 bytes cleared,
// then the few bytes of an empty label of the data model in force (bytes in hexadecimal, all
// others 0):
//
//   model       item label                               user card
//   170         31 03 4B 93 40  02 01 20  05 01 10       as the item label, type of usage 80
//               (identifier "INIT", content parameter listing the type of usage, type of
//               usage 1: check-out allowed)
//   134         byte 0: 04, byte 1: 11 (part 1 of 1)     nothing: the packed layout has no
//                                                         user card
//   60, 160     bytes 0-2: 11 01 01, CRC at 19-20,       byte 0: 18, CRC at 19-20
//               Ext1 block 05 01 00 04 00 at 34-38
//               (item type 0, no application data)
//
// The item label is also checked in at once: its AFI is written as the configured check-in
// value, before the image changes. Nothing else goes to the tag; the host writes the image
// back.
#include <cstdint>
#include <string>

#include "datamodel/element_builders.h"
#include "datamodel/field_access.h"
#include "datamodel/object_elements.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "lumitag.h"

namespace lumitag {
namespace {

enum class LabelKind { ItemLabel, UserCard };

// The Ext1 block of a fresh item label: length, block type, reserved, checksum, item type.
constexpr std::size_t kExt1Start = 34;
constexpr std::size_t kExt1Length = 5;
constexpr std::size_t kExt1ChecksumOffset = 3;
constexpr std::uint8_t kExt1BlockType = 1;

constexpr std::uint8_t kPackedLabelMark = 0x04;
constexpr std::uint8_t kPackedSingleItem = 0x11;  // part 1 of 1

std::uint8_t typeOfUsageValue(LabelKind kind) {
  int type = kind == LabelKind::ItemLabel ? kTypeOfUsageCheckOutAllowed : kTypeOfUsageUserCard;
  return static_cast<std::uint8_t>(type << 4);
}

ByteString initialElementList(LabelKind kind) {
  return encodeElement(RelativeOid::PrimaryItemId, "INIT") +
         buildContentParameterElement({RelativeOid::TypeOfUsage}) +
         buildTypeOfUsageElement(typeOfUsageValue(kind));
}

void writeEmptyExt1Block(TagRecord& record) {
  TagPages& pages = record.pages;
  pages[kExt1Start] = static_cast<std::uint8_t>(kExt1Length);
  pages[kExt1Start + 1] = kExt1BlockType;
  std::uint8_t checksum = 0;
  for (std::size_t i = 0; i < kExt1Length; ++i) checksum ^= pages[kExt1Start + i];
  pages[kExt1Start + kExt1ChecksumOffset] = checksum;
  record.extensionLength = static_cast<std::int32_t>(kExt1Length);
}

void initialise(TagRecord& record, LabelKind kind) {
  TagPages& pages = record.pages;
  pages.fill(0);
  switch (fieldLayout()) {
    case FieldLayout::Elements:
      writeTagBytes(pages, 0, 0, initialElementList(kind));
      return;
    case FieldLayout::Packed:
      if (kind == LabelKind::ItemLabel) {
        pages[0] = kPackedLabelMark;
        pages[1] = kPackedSingleItem;
      }
      return;
    case FieldLayout::BasicBlock:
      if (kind == LabelKind::ItemLabel) {
        pages[0] = kUsageItemCheckOutAllowed;
        pages[1] = 1;
        pages[2] = 1;
        storeFreshCrc(pages);
        writeEmptyExt1Block(record);
      } else {
        pages[0] = kUsageUserCard;
        storeFreshCrc(pages);
      }
      return;
  }
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibInitItemLabel(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibInitItemLabel", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    // Checked in first: a label whose AFI could not be written would keep whatever check-out
    // state the tag had, so the export then fails with that status and leaves the image as
    // it was.
    if (int status = BibSetItemCheckedOut(trp, 0); status != 0) return f.fail(status);
    initialise(tagRecord(trp), LabelKind::ItemLabel);
    return f.ok();
  });
}

LUMITAG_API int LUMITAG_CALL BibInitUserCard(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibInitUserCard", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    initialise(tagRecord(trp), LabelKind::UserCard);
    return f.ok();
  });
}

}  // extern "C"
