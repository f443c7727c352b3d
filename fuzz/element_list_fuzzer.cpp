// Feeds arbitrary memory images and changes to the data-model-170 element list. Input: the
// 112-byte image (missing bytes are 0), then operations. An operation whose first byte is below
// 0x80 is a change of the list, [kind][oid][length][length bytes]; from 0x80 on it is a call of
// a field setter, [0x80 + setter][value byte], or for the text setters [0x80 + setter][length]
// [length bytes].
// Beyond what the sanitizers catch (any access outside the image or a buffer), it checks what
// the list promises: a refused change leaves every byte of the image as it was, a change made
// is found where it was written, and a text written with encodeElement reads back as written.
// Each text is also packed as other systems pad 6-bit and 7-bit data (100000, all 1 bits): the
// decoders must give it back without the pad.
// A field setter changes only its own field: it refuses with the image unchanged, or afterwards
// its field reads back what was set and every other field reads as before (apart from the two
// effects the list itself has, see element_fields.h); setting the same value again then
// succeeds and changes no byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "datamodel/bit_packing.h"
#include "datamodel/compaction.h"
#include "datamodel/element_builders.h"
#include "datamodel/element_fields.h"
#include "datamodel/element_replace.h"
#include "datamodel/field_values.h"
#include "datamodel/object_elements.h"
#include "fuzz_input.h"

namespace lumitag {
namespace {

using fuzz::Input;
using fuzz::require;

constexpr std::uint8_t kSetterOperation = 0x80;  // first byte of a setter call

void readEverything(const TagPages& pages) {
  for (int value = 0; value <= 16; ++value) {
    auto oid = static_cast<RelativeOid>(value);
    auto position = findElement(pages, oid);
    std::string text = readElement(pages, oid);
    require(text.find('\0') == std::string::npos);
    if (!position) {
      require(text.empty());
      continue;
    }
    require(position->offset().has_value());
    ByteString tail = readElementsAfter(pages, *position);
    require(*position->offset() + tail.size() <= kPageBytes);
  }
  int typeOfUsage = getTypeOfUsage(pages);
  require(typeOfUsage >= -1 && typeOfUsage <= 15);
  for (int oid : decodeContentParameter(readContentParameter(pages))) require(oid >= 3);
}

// The image holds element from position on.
bool holdsAt(const TagPages& pages, std::size_t at, const ByteString& element) {
  return at + element.size() <= kPageBytes &&
         std::equal(element.begin(), element.end(), pages.begin() + static_cast<long>(at),
                    [](char e, std::uint8_t p) { return static_cast<std::uint8_t>(e) == p; });
}

// The element found for oid is exactly element.
bool holdsElement(const TagPages& pages, RelativeOid oid, const ByteString& element) {
  auto position = findElement(pages, oid);
  return position && holdsAt(pages, *position->offset(), element);
}

void checkReadsBack(RelativeOid oid, const std::string& text, const ByteString& element) {
  if (text.find('\0') != std::string::npos || element.size() - 2 > 255) return;
  auto compaction = static_cast<Compaction>((static_cast<std::uint8_t>(element[0]) >> 4) & 7);
  require(decodeElementData(compaction, oid, std::string_view(element).substr(2)) == text);
}

// The text's characters in the 6-bit and in the 7-bit code, each packed with the pad of other
// systems, read back as those characters. A last character with the pad's own code (a blank in
// 6-bit, 0x7F in 7-bit) cannot be told from the pad and is left out of the check.
void checkPadsOfOtherSystems(const std::string& text) {
  std::string sixBit, sevenBit;
  BitWriter sixBitData, sevenBitData;
  for (char c : text) {
    const auto code = static_cast<unsigned>(static_cast<std::uint8_t>(c));
    sixBit.push_back(sixBitTable[code & 0x3F]);
    sixBitData.putBits(code & 0x3F, 6);
    sevenBit.push_back(static_cast<char>(code & 0x7F));
    sevenBitData.putBits(code & 0x7F, 7);
  }
  if (!sixBit.ends_with(' ')) require(decode6Bit(sixBitData.finish(true, false)) == sixBit);
  if (!sevenBit.ends_with('\x7F')) require(decode7Bit(sevenBitData.finish(true, true)) == sevenBit);
}

void change(TagPages& pages, std::uint8_t kind, Input& input) {
  auto oid = static_cast<RelativeOid>(input.byte() % 17);
  std::string text = input.text(input.byte());
  const TagPages before = pages;
  ByteString element;
  ReplaceResult result{};
  switch (kind % 4) {
    case 0:
      checkPadsOfOtherSystems(text);
      element = encodeElement(oid, text);
      checkReadsBack(oid, text, element);
      result = replaceElement(pages, oid, element);
      if (changed(result) && element.size() - 2 <= 255 && text.find('\0') == std::string::npos)
        require(readElement(pages, oid) == text);
      break;
    case 1:
      element = text;
      result = replaceElement(pages, oid, element);
      break;
    case 2: {
      auto position = ElementPosition::atOffset(static_cast<std::uint8_t>(oid) * 7u % kPageBytes);
      element = encodeElement(RelativeOid::PrimaryItemId, text);
      result = replaceElementAt(pages, position, element);
      require(result == ReplaceResult::Replaced || result == ReplaceResult::DoesNotFit ||
              result == ReplaceResult::MovesCutElement);
      if (changed(result)) require(holdsAt(pages, *position.offset(), element));
      break;
    }
    default: {
      int parts = static_cast<int>(text.size()) - 8, ordinal = static_cast<int>(oid) * 97;
      element = encodeSetInformation(parts, ordinal).value_or(ByteString());
      oid = RelativeOid::SetInformation;
      result = replaceElement(pages, oid, element);
      break;
    }
  }
  if (!changed(result)) require(pages == before);
  if (changed(result) && kind % 4 != 2) require(holdsElement(pages, oid, element));
}

// Every field the exports read under data model 170.
struct Fields {
  std::string itemId, country, institution;
  int typeOfUsage = -1;
  SetOfParts parts;
  int itemType = 0;
  friend bool operator==(const Fields&, const Fields&) = default;
};

Fields readFields(const TagPages& pages) {
  return {elementItemId(pages),
          elementOwnerField(pages, OwnerField::Country),
          elementOwnerField(pages, OwnerField::Institution),
          getTypeOfUsage(pages),
          elementParts(pages),
          elementItemType(pages)};
}

// Whether the list itself lets the setter of oid change other fields: the item identifier
// takes the place of whatever element comes first, and replacing an element without data
// brings the elements behind it within reach of the searches.
bool listMayChangeOthers(const TagPages& pages, RelativeOid oid) {
  if (oid == RelativeOid::PrimaryItemId) {
    auto first = elementAt(pages, 0);
    return first && static_cast<int>(first->relativeOid()) != 0 &&
           (first->relativeOid() != RelativeOid::PrimaryItemId || first->length == 0);
  }
  auto found = findObjectElement(pages, oid);
  return found && found->length == 0;
}

// A setter's text as a host hands it over: zero-terminated, at most maxLength characters.
std::string hostText(Input& input, std::size_t maxLength) {
  std::string text = input.text(input.byte() % (maxLength + 1));
  return text.substr(0, text.find('\0'));
}

// One setter call on pages: the relative OID it writes, and what it promises.
struct SetterCall {
  RelativeOid oid;
  std::function<int(TagPages&)> set;
  std::function<void(Fields&)> ownField;  // its own field as set
};

SetterCall setterCall(std::uint8_t kind, Input& input) {
  int setter = (kind - kSetterOperation) % 7;
  if (setter <= 2) {
    static constexpr std::size_t kMaxLength[] = {16, 2, 11};
    std::string text = hostText(input, kMaxLength[setter]);
    if (setter == 0)
      return {RelativeOid::PrimaryItemId, [=](TagPages& p) { return setElementItemId(p, text); },
              [=](Fields& f) { f.itemId = text; }};
    auto field = setter == 1 ? OwnerField::Country : OwnerField::Institution;
    return {RelativeOid::OwnerInstitution,
            [=](TagPages& p) {
              int status = setElementOwnerField(p, field, text);
              // The country ends at the owner text's first "-": one holding "-" is refused.
              if (field == OwnerField::Country && text.find('-') != std::string::npos)
                require(status == kStatusValueOutOfRange);
              return status;
            },
            [=](Fields& f) { (field == OwnerField::Country ? f.country : f.institution) = text; }};
  }
  int value = static_cast<int>(input.byte()) - 4;
  switch (setter) {
    case 3:
      value %= 20;
      return {RelativeOid::TypeOfUsage,
              [=](TagPages& p) { return setElementTypeOfUsage(p, value); },
              [=](Fields& f) { f.typeOfUsage = value; }};
    case 4:
    case 5: {
      auto field = setter == 4 ? PartField::Parts : PartField::Ordinal;
      return {RelativeOid::SetInformation,
              [=](TagPages& p) { return setElementPart(p, field, value); },
              [=](Fields& f) { f.parts[field] = value; }};
    }
    default:
      value %= 6;
      return {RelativeOid::MediaFormat, [=](TagPages& p) { return setElementItemType(p, value); },
              [=](Fields& f) { f.itemType = value; }};
  }
}

void setField(TagPages& pages, std::uint8_t kind, Input& input) {
  SetterCall call = setterCall(kind, input);
  const TagPages image = pages;
  const bool othersMayChange = listMayChangeOthers(image, call.oid);
  if (call.set(pages) != 0) {
    require(pages == image);
    return;
  }
  Fields after = readFields(pages);
  Fields expected = othersMayChange ? after : readFields(image);
  call.ownField(expected);
  require(after == expected);
  const TagPages once = pages;
  require(call.set(pages) == 0 && pages == once);
}

}  // namespace
}  // namespace lumitag

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumitag;
  std::span<const std::uint8_t> bytes(data, size);
  TagPages pages{};
  auto imageBytes = bytes.first(std::min(size, kPageBytes));
  std::copy(imageBytes.begin(), imageBytes.end(), pages.begin());
  Input input(bytes.subspan(imageBytes.size()));
  readEverything(pages);
  for (int step = 0; step < 8 && !input.empty(); ++step) {
    std::uint8_t kind = input.byte();
    if (kind >= kSetterOperation)
      setField(pages, kind, input);
    else
      change(pages, kind, input);
    readEverything(pages);
  }
  return 0;
}
