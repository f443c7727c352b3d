// The item identifier: up to 16 characters, stored as they are in bytes 3 to 18 of the basic
// block (models 60 and 160, covered by the CRC) or bytes 4 to 19 of the packed layout (model
// 134); under model 170 the first element of the list (relative OID 1), in the compaction that
// suits the text.
#include <string>
#include <string_view>

#include "datamodel/field_access.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/export_frame.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr std::size_t kItemIdWidth = 16;
// Where the fixed layouts keep it: (block, byteInBlock).
constexpr int kBasicBlockIdBlock = 0, kBasicBlockIdByte = 3;
constexpr int kPackedIdBlock = 1, kPackedIdByte = 0;

std::string itemId(const TagPages& pages) {
  constexpr int width = static_cast<int>(kItemIdWidth);
  switch (fieldLayout()) {
    case FieldLayout::BasicBlock:
      return readTagString(pages, kBasicBlockIdBlock, kBasicBlockIdByte, width);
    case FieldLayout::Packed:
      return readTagString(pages, kPackedIdBlock, kPackedIdByte, width);
    case FieldLayout::Elements:
      return elementItemId(pages);
  }
  return {};
}

int setItemId(TagPages& pages, std::string_view id) {
  switch (fieldLayout()) {
    case FieldLayout::BasicBlock: {
      TagPages changed = pages;
      writeTextField(changed, kBasicBlockIdBlock, kBasicBlockIdByte, kItemIdWidth, id);
      storeFreshCrc(changed);
      pages = changed;
      return 0;
    }
    case FieldLayout::Packed:
      writeTextField(pages, kPackedIdBlock, kPackedIdByte, kItemIdWidth, id);
      return 0;
    case FieldLayout::Elements:
      return setElementItemId(pages, id);
  }
  return kStatusValueOutOfRange;
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetItemID(int trp, char** id) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetItemID", kFrameTag | kStepCrc | kStepTrace,
                                    &crcStepPasses};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    f.info(returnText(id, itemId(tagPages(trp))));
    return f.ok();
  });
}

LUMITAG_API int LUMITAG_CALL BibSetItemID(int trp, const char* id) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetItemID", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    auto text = textArgument(id, kItemIdWidth);
    if (!text) return f.fail(kStatusValueOutOfRange);
    if (int status = setItemId(tagPages(trp), *text); status != 0) return f.fail(status);
    f.info(std::string(*text));
    return f.ok();
  });
}

}  // extern "C"
