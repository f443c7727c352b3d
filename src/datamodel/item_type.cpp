// The item type: a number from 0 to 255 under the fixed layouts, one of four media formats
// under model 170.
//
//   models 60, 160  the item-type byte: the first content byte of the Ext1 extension block
//                   (outside the basic block, so no CRC); 0 without an Ext1 block
//   model 134       byte 3 of the packed layout
//   model 170       the media-format element (relative OID 7), a two-character code in
//                   octets: 0 "00", 1 "BA", 2 "AC", 3 "VJ"; any other code, or none, reads as 0
//
// A type the layout cannot hold (outside 0 to 255, or without a media-format code under model
// 170) is refused rather than stored as another type.
#include <cstdint>
#include <string_view>

#include "datamodel/extension_blocks.h"
#include "datamodel/field_access.h"
#include "datamodel/tag_image.h"
#include "frame/export_frame.h"
#include "frame/text_format.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr std::size_t kPackedItemType = 3;
constexpr int kMaxItemType = 255;
constexpr std::size_t kItemTypeField = 1;  // in the Ext1 block's field list

int itemType(const TagPages& pages) {
  switch (fieldLayout()) {
    case FieldLayout::Packed:
      return pages[kPackedItemType];
    case FieldLayout::Elements:
      return elementItemType(pages);
    case FieldLayout::BasicBlock:
      break;
  }
  ExtensionFields fields;
  getExt1Data(pages, fields);
  if (fields.size() <= kItemTypeField || fields[kItemTypeField].empty()) return 0;
  return static_cast<std::uint8_t>(fields[kItemTypeField][0]);
}

int setItemType(TagPages& pages, int type) {
  switch (fieldLayout()) {
    case FieldLayout::Packed:
      if (type < 0 || type > kMaxItemType) return kStatusValueOutOfRange;
      pages[kPackedItemType] = static_cast<std::uint8_t>(type);
      return 0;
    case FieldLayout::Elements:
      return setElementItemType(pages, type);
    case FieldLayout::BasicBlock:
      break;
  }
  if (type < 0 || type > kMaxItemType) return kStatusValueOutOfRange;
  ExtensionFields fields;
  getExt1Data(pages, fields);
  // Without an Ext1 block: an empty header and the item-type byte make a new one.
  if (fields.size() <= kItemTypeField) fields.resize(kItemTypeField + 1);
  fields[kItemTypeField] = ByteString(1, static_cast<char>(type));
  return setExt1Data(fields, pages);
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetItemType(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetItemType", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    int type = itemType(tagPages(trp));
    f.info(textf("Item Type is %d", type));
    return f.ok(type);
  });
}

LUMITAG_API int LUMITAG_CALL BibSetItemType(int trp, int type) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetItemType", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    if (int status = setItemType(tagPages(trp), type); status != 0) return f.fail(status);
    f.info(textf("Item Type is %d", type));
    return f.ok();
  });
}

}  // extern "C"
