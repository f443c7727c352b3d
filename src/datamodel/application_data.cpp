// Application data 1 to 5: five free texts for the host's own use, kept in the extension
// blocks (application data 1 after the item-type byte of the Ext1 block, 2 to 5 in the Ext2
// block) under data models 60, 160 and 134, whose layouts leave bytes 34 to 111 free. The ten
// exports are one family; each member differs only in its names, its block and the index of
// its text in the block's field list.
//
// They change memory only (the host writes the image back), clear no result text and need no
// reader connection: they work on the records the tag table holds. Their own checks:
//  - an index outside the tag table gives -14, as the frame's index check does, so that no
//    record outside the table is read or written and a getter never reports a text it did not
//    read;
//  - a null text gives -15 and changes nothing;
//  - under data model 170 the getters and the setters refuse with -99: that model keeps its
//    element list from byte 0 and it may run on past byte 34, where a getter would read element
//    bytes as extension blocks and a rebuild of the extension area would overwrite them. A
//    getter then leaves the caller's pointer alone, a setter changes nothing.
#include <cstring>
#include <string>

#include "datamodel/data_model.h"
#include "datamodel/extension_blocks.h"
#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr int kStatusValueRefused = -15;
constexpr int kStatusNotSupported = -99;

struct ApplicationData {
  ExportSpec getter;
  ExportSpec setter;
  ExtensionType block;
  std::size_t index;  // of the text in the block's field list
};

constexpr ApplicationData kApplicationData[] = {
    {{"BibGetApplicationData1", kStepIndex},
     {"BibSetApplicationData1", kStepIndex},
     ExtensionType::Ext1,
     2},
    {{"BibGetApplicationData2", kStepIndex},
     {"BibSetApplicationData2", kStepIndex},
     ExtensionType::Ext2,
     1},
    {{"BibGetApplicationData3", kStepIndex},
     {"BibSetApplicationData3", kStepIndex},
     ExtensionType::Ext2,
     2},
    {{"BibGetApplicationData4", kStepIndex},
     {"BibSetApplicationData4", kStepIndex},
     ExtensionType::Ext2,
     3},
    {{"BibGetApplicationData5", kStepIndex},
     {"BibSetApplicationData5", kStepIndex},
     ExtensionType::Ext2,
     4},
};

// The caller's text, read no further than one byte past what the extension area can hold: a
// longer text cannot fit and is refused by the rebuild all the same.
ByteString boundedText(const char* text) {
  return ByteString(text, strnlen(text, kExtensionAreaSize + 1));
}

// Data model 170 keeps its element list where the extension area lies: neither read nor
// rebuilt as extension blocks.
bool underElementList() {
  return currentDataModel() == static_cast<std::int32_t>(DataModelId::Model170);
}

int getApplicationData(const ApplicationData& member, int trp, char** data) {
  return runExport(member.getter, trp, [&member, trp, data](ExportFrame& f) {
    if (underElementList()) return f.fail(kStatusNotSupported);
    ExtensionFields fields;
    getExtData(member.block, trp, fields);
    const ByteString text = member.index < fields.size() ? fields[member.index] : ByteString();
    char* out = setResultText(text);
    // A host that passes no pointer still finds the text in the result buffer.
    if (data != nullptr) *data = out;
    f.info(text);
    return f.ok();
  });
}

int setApplicationData(const ApplicationData& member, int trp, const char* data) {
  return runExport(member.setter, trp, [&member, trp, data](ExportFrame& f) {
    if (data == nullptr) return f.fail(kStatusValueRefused);
    if (underElementList()) return f.fail(kStatusNotSupported);
    const ByteString text = boundedText(data);
    ExtensionFields fields;
    getExtData(member.block, trp, fields);
    placeExtensionField(member.block, member.index, text, fields);
    if (int status = setExtData(member.block, fields, trp); status < 0) return f.fail(status);
    f.info(text);
    return f.ok();
  });
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetApplicationData1(int trp, char** data) {
  return lumitag::getApplicationData(lumitag::kApplicationData[0], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibSetApplicationData1(int trp, const char* data) {
  return lumitag::setApplicationData(lumitag::kApplicationData[0], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibGetApplicationData2(int trp, char** data) {
  return lumitag::getApplicationData(lumitag::kApplicationData[1], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibSetApplicationData2(int trp, const char* data) {
  return lumitag::setApplicationData(lumitag::kApplicationData[1], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibGetApplicationData3(int trp, char** data) {
  return lumitag::getApplicationData(lumitag::kApplicationData[2], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibSetApplicationData3(int trp, const char* data) {
  return lumitag::setApplicationData(lumitag::kApplicationData[2], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibGetApplicationData4(int trp, char** data) {
  return lumitag::getApplicationData(lumitag::kApplicationData[3], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibSetApplicationData4(int trp, const char* data) {
  return lumitag::setApplicationData(lumitag::kApplicationData[3], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibGetApplicationData5(int trp, char** data) {
  return lumitag::getApplicationData(lumitag::kApplicationData[4], trp, data);
}
LUMITAG_API int LUMITAG_CALL BibSetApplicationData5(int trp, const char* data) {
  return lumitag::setApplicationData(lumitag::kApplicationData[4], trp, data);
}

}  // extern "C"
