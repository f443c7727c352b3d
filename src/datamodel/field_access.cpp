#include "datamodel/field_access.h"

#include "datamodel/data_model.h"
#include "datamodel/tag_crc.h"
#include "datamodel/tag_image.h"
#include "frame/process_state.h"

namespace lumitag {

FieldLayout fieldLayout() {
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

namespace {

// The library writes no offset byte: the length byte follows the precursor.
bool withoutData(std::string_view element) {
  return element.size() < 2 || element[1] == '\0';
}

int elementChangeStatus(ReplaceResult result) {
  return changed(result) ? 0 : kStatusValueOutOfRange;
}

}  // namespace

int changeElement(TagPages& pages, RelativeOid oid, std::string_view element, int rangeStatus) {
  if (withoutData(element)) return rangeStatus;
  return elementChangeStatus(replaceElement(pages, oid, element));
}

int changeElementAt(TagPages& pages, ElementPosition position, std::string_view element) {
  if (withoutData(element)) return kStatusValueOutOfRange;
  return elementChangeStatus(replaceElementAt(pages, position, element));
}

std::optional<std::string_view> textArgument(const char* text, std::size_t maxLength) {
  if (text == nullptr) return std::nullopt;
  std::size_t length = 0;
  while (length <= maxLength && text[length] != '\0') ++length;
  if (length > maxLength) return std::nullopt;
  return std::string_view(text, length);
}

std::optional<std::uint32_t> decimalValue(std::string_view text, std::uint32_t maxValue) {
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint32_t>(c - '0');
    if (digit > maxValue || value > (maxValue - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

const char* returnText(char** out, const std::string& text) {
  char* buffer = setResultText(text.substr(0, text.find('\0')));
  // A host that passes no pointer still finds the text in the result buffer.
  if (out != nullptr) *out = buffer;
  return buffer;
}

}  // namespace lumitag
