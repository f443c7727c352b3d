// Whether an item may be checked out, and whether a tag is an item label or a user card.
//
//   models 60, 160  usageCode (byte 0, covered by the CRC): 0x11 item label, check-out
//                   allowed; 0x21 item label, not allowed; 0x18 or 0x15 user card; any other
//                   value neither, and no permission to read
//   model 134       no such field: every tag is an item label that may be checked out
//   model 170       the type-of-usage element (relative OID 5), its value in the high four bits
//                   of its first data byte: 1 allowed, 0 to 7 item label, 8 user card; without
//                   the element no permission to read
#include <cstdint>

#include "datamodel/field_access.h"
#include "datamodel/object_elements.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/export_frame.h"
#include "frame/text_format.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr std::size_t kUsageCode = 0;
constexpr int kLastItemTypeOfUsage = 7;

// 1 allowed, 0 not allowed, or -12 when the image holds no permission.
int checkOutAllowed(const TagPages& pages) {
  switch (fieldLayout()) {
    case FieldLayout::Packed:
      return 1;
    case FieldLayout::Elements: {
      int type = getTypeOfUsage(pages);
      if (type < 0) return kStatusNoCheckOutPermission;
      return type == kTypeOfUsageCheckOutAllowed ? 1 : 0;
    }
    case FieldLayout::BasicBlock:
      break;
  }
  switch (pages[kUsageCode]) {
    case kUsageItemCheckOutAllowed:
      return 1;
    case kUsageItemCheckOutNotAllowed:
      return 0;
    default:
      return kStatusNoCheckOutPermission;
  }
}

bool isItemLabel(const TagPages& pages) {
  switch (fieldLayout()) {
    case FieldLayout::Packed:
      return true;
    case FieldLayout::Elements: {
      int type = getTypeOfUsage(pages);
      return type >= 0 && type <= kLastItemTypeOfUsage;
    }
    case FieldLayout::BasicBlock:
      break;
  }
  return isItemLabelUsage(pages[kUsageCode]);
}

bool isUserCard(const TagPages& pages) {
  switch (fieldLayout()) {
    case FieldLayout::Packed:
      return false;
    case FieldLayout::Elements:
      return getTypeOfUsage(pages) == kTypeOfUsageUserCard;
    case FieldLayout::BasicBlock:
      break;
  }
  return isUserCardUsage(pages[kUsageCode]);
}

// Model 170 takes allowed as the type of usage (so 8 makes a user card); a value outside 0 to
// 15 is no type of usage and is refused rather than cut to four bits (the -1 "true" of many
// hosts would read as not allowed). Models 60 and 160 know only allowed or not.
int setCheckOutAllowed(ExportFrame& f, TagPages& pages, int allowed) {
  switch (fieldLayout()) {
    case FieldLayout::Packed:
      f.info("BibSetItemCheckOutAllowed -> model 134 -> no changes");
      return 0;
    case FieldLayout::Elements:
      return setElementTypeOfUsage(pages, allowed);
    case FieldLayout::BasicBlock:
      break;
  }
  TagPages changed = pages;
  changed[kUsageCode] = allowed != 0 ? kUsageItemCheckOutAllowed : kUsageItemCheckOutNotAllowed;
  storeFreshCrc(changed);
  pages = changed;
  return 0;
}

// The getters' success record is the value they return.
int returnFlag(ExportFrame& f, int value) {
  if (value < 0) return f.fail(value);
  f.info(textf("%d", value));
  return value;
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetItemCheckOutAllowed(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetItemCheckOutAllowed", kFrameTag | kStepCrc,
                                    &crcStepPasses};
  return runExport(kSpec, trp,
                   [&](ExportFrame& f) { return returnFlag(f, checkOutAllowed(tagPages(trp))); });
}

LUMITAG_API int LUMITAG_CALL BibSetItemCheckOutAllowed(int trp, int allowed) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibSetItemCheckOutAllowed", kFrameTag};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    if (int status = setCheckOutAllowed(f, tagPages(trp), allowed); status != 0)
      return f.fail(status);
    f.info(textf("Check Out Allowed is %d", allowed));
    return f.ok();
  });
}

LUMITAG_API int LUMITAG_CALL BibGetIsUserCard(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetIsUserCard", kFrameTag};
  return runExport(
      kSpec, trp, [&](ExportFrame& f) { return returnFlag(f, isUserCard(tagPages(trp)) ? 1 : 0); });
}

LUMITAG_API int LUMITAG_CALL BibGetIsItemLabel(int trp) {
  using namespace lumitag;
  static constexpr ExportSpec kSpec{"BibGetIsItemLabel", kFrameTag | kStepCrc, &crcStepPasses};
  return runExport(kSpec, trp, [&](ExportFrame& f) {
    return returnFlag(f, isItemLabel(tagPages(trp)) ? 1 : 0);
  });
}

}  // extern "C"
