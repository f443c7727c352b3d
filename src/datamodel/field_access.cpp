/*
 * Maps the data model in force to a layout, refreshes the basic-block CRC, writes zero-padded
 * fixed-width text, and bounds text arguments and results crossing the export boundary.
 */
#include "datamodel/field_access.h"

#include "datamodel/data_model.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/process_state.h"

namespace lumitag {

FieldLayout fieldLayout() {
  // Any model other than 134 and 170, an unrecognised value included, falls to the basic-block
  // layout.
  switch (static_cast<DataModelId>(currentDataModel())) {
    case DataModelId::Model134:
      return FieldLayout::Packed;
    case DataModelId::Model170:
      return FieldLayout::Elements;
    default:
      return FieldLayout::BasicBlock;
  }
}

void storeFreshCrc(TagPages& pages) {
  storeTagCrc(pages, computeTagCrc(pages));
}

void writeTextField(TagPages& pages, int block, int byteInBlock, std::size_t width,
                    std::string_view text) {
  std::string field(text.substr(0, width));
  field.resize(width, '\0');
  writeTagBytes(pages, block, byteInBlock, field);
}

std::optional<std::string_view> textArgument(const char* text, std::size_t maxLength) {
  if (text == nullptr) return std::nullopt;
  // The scan stops after maxLength + 1 characters, so an overlong text is never read further;
  // reaching that count marks it too long.
  std::size_t length = 0;
  while (length <= maxLength && text[length] != '\0') ++length;
  if (length > maxLength) return std::nullopt;
  return std::string_view(text, length);
}

const char* returnText(char** out, const std::string& text) {
  char* buffer = setResultText(text.substr(0, text.find('\0')));
  // A host that passes no pointer still finds the text in the result buffer.
  if (out != nullptr) *out = buffer;
  return buffer;
}

}  // namespace lumitag
