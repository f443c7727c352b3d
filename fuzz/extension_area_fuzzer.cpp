// Feeds arbitrary extension areas and rebuilds of their Ext1 and Ext2 blocks, as the item-type
// and application-data setters run them. Input: the 78 bytes of the area (missing bytes are 0),
// then changes of [kind][where][length][length bytes]. By kind modulo 4: 0 sets application
// data 1, 1 one of application data 2 to 5 (by where), 2 the item type (where), 3 hands the
// Ext1 rebuild (kind 3) or the Ext2 rebuild (kind 7) a field list of its own, the bytes split
// at 0xFF. Beyond what the sanitizers catch, it checks what the rebuild promises:
//  - it touches no byte outside the area, and a refused rebuild changes no byte at all;
//  - it refuses only a header field over 4 bytes, or blocks that do not fit the area;
//  - a rebuild made leaves the new block, the other block's texts and every block of another
//    type (byte for byte, in its order) readable, and 0 bytes after them;
// and what the setters promise their callers:
//  - a setter's edit changes only its own field: afterwards it reads the value set, and every
//    other application data and the item type read as before;
//  - a restore restores: setting the former value back succeeds, and leaves the image byte for
//    byte as setting the former value on the image before the edit does.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "datamodel/extension_blocks.h"
#include "frame/log.h"
#include "fuzz_input.h"

namespace lumitag {

// The rebuild writes its records through the log; the fuzzer keeps none.
int logMessage(std::int32_t, const char*, std::int32_t, const std::string&) {
  return 1;
}

// The rebuild on a tag-table record is not fuzzed: it is the same rebuild on that record's image.
TagPages& tagPages(int) {
  static TagPages unused{};
  return unused;
}

namespace {

using fuzz::Input;
using fuzz::require;

// The image with guard bytes behind it, so that a write past byte 111 is seen.
struct GuardedImage {
  TagPages pages{};
  std::array<std::uint8_t, 16> guard{};
};

std::string_view areaOf(const TagPages& pages) {
  return {reinterpret_cast<const char*>(pages.data()) + kExtensionAreaStart, kExtensionAreaSize};
}

ExtensionType otherType(ExtensionType type) {
  return type == ExtensionType::Ext1 ? ExtensionType::Ext2 : ExtensionType::Ext1;
}

// A field that a setter changes: application data 1 to 5, then the item type, each at its index
// in its block's field list.
struct SetterField {
  ExtensionType type;
  std::size_t index;
};

constexpr std::array<SetterField, 6> kSetterFields = {{{ExtensionType::Ext1, 2},
                                                       {ExtensionType::Ext2, 1},
                                                       {ExtensionType::Ext2, 2},
                                                       {ExtensionType::Ext2, 3},
                                                       {ExtensionType::Ext2, 4},
                                                       {ExtensionType::Ext1, 1}}};
constexpr std::size_t kItemType = 5;

// What the field's getter reads: the text, or for the item type one byte holding it (0 without
// an Ext1 block).
ByteString readField(std::size_t field, const TagPages& pages) {
  const SetterField& f = kSetterFields[field];
  ExtensionFields fields;
  getExtData(f.type, pages, fields);
  ByteString value = f.index < fields.size() ? fields[f.index] : ByteString();
  if (field == kItemType && value.empty()) value.push_back('\0');
  return value;
}

// The field list the setter hands over: the block's fields, filled up to the field's index,
// with the field replaced by value.
ExtensionFields setterFields(std::size_t field, const ByteString& value, const TagPages& pages) {
  const SetterField& f = kSetterFields[field];
  ExtensionFields fields;
  getExtData(f.type, pages, fields);
  placeExtensionField(f.type, f.index, value, fields);
  return fields;
}

int setField(std::size_t field, const ByteString& value, TagPages& pages) {
  return setExtData(kSetterFields[field].type, setterFields(field, value, pages), pages);
}

// A field list of its own, split at 0xFF bytes (a header longer than 4 bytes among them).
ExtensionFields ownFields(const std::string& value) {
  ExtensionFields fields;
  std::size_t start = 0;
  for (std::size_t end = value.find('\xFF'); end != std::string::npos;
       start = end + 1, end = value.find('\xFF', start))
    fields.push_back(value.substr(start, end - start));
  fields.push_back(value.substr(start));
  return fields;
}

// The fields of the block of type from index 1 on: what the other block keeps over a rebuild
// (its header's length byte may be mended).
ExtensionFields textsOf(ExtensionType type, const TagPages& pages) {
  ExtensionFields fields;
  getExtData(type, pages, fields);
  if (!fields.empty()) fields.erase(fields.begin());
  return fields;
}

// After a setter succeeded on before: its field reads the value set and every other field as
// before; setting the former value back succeeds and gives what setting it on before gives.
void checkSetter(std::size_t field, const ByteString& value, const TagPages& before,
                 const TagPages& after) {
  for (std::size_t other = 0; other < kSetterFields.size(); ++other)
    require(readField(other, after) == (other == field ? value : readField(other, before)));

  const ByteString former = readField(field, before);
  TagPages restored = after;
  TagPages formerAlone = before;
  require(setField(field, former, restored) == 0);
  require(setField(field, former, formerAlone) == 0);
  require(restored == formerAlone);
}

void change(GuardedImage& image, Input& input) {
  const std::uint8_t kind = input.byte();
  const std::uint8_t where = input.byte();
  const bool toExt2 = kind % 4 == 1 || (kind % 4 == 3 && (kind & 4) != 0);
  const ExtensionType type = toExt2 ? ExtensionType::Ext2 : ExtensionType::Ext1;
  std::string value = input.text(input.byte());
  std::size_t field = kind % 4 == 1 ? 1 + where % 4 : 0;
  if (kind % 4 == 2) {  // the item-type byte of the Ext1 block
    field = kItemType;
    value = std::string(1, static_cast<char>(where));
  } else if (kind % 4 != 3) {
    value = value.substr(0, value.find('\0'));  // a host's text ends at its 0 byte
  }
  const bool setter = kind % 4 != 3;

  TagPages& pages = image.pages;
  const GuardedImage before = image;
  const ExtensionFields fields = setter ? setterFields(field, value, pages) : ownFields(value);
  const ExtensionFields otherTexts = textsOf(otherType(type), pages);
  const ByteString others = findOtherSystemsBlocks(areaOf(pages));
  const std::optional<ByteString> block = encodeExtensionBlock(type, fields);

  const int status = setExtData(type, fields, pages);
  require(image.guard == before.guard);
  if (status != 0) {
    require(pages == before.pages);
    if (!block) {
      require(status == (type == ExtensionType::Ext1 ? kStatusExt1HeaderMalformed
                                                     : kStatusExt2HeaderMalformed));
      return;
    }
    require(status == kStatusExtensionAreaFull);
    const ByteString other = findExtensionBlock(areaOf(before.pages), otherType(type));
    require(block->size() + other.size() + others.size() > kExtensionAreaSize);
    return;
  }
  require(block.has_value());
  require(std::equal(pages.begin(), pages.begin() + kExtensionAreaStart, before.pages.begin()));

  // The new block, the other block's texts and the blocks of other systems.
  const std::string_view area = areaOf(pages);
  require(findExtensionBlock(area, type) == *block);
  require(textsOf(otherType(type), pages) == otherTexts);
  const ByteString othersAfter = findOtherSystemsBlocks(area);
  require(othersAfter.starts_with(others));
  require(othersAfter.find_first_not_of('\0', others.size()) == std::string::npos);

  // In that order from byte 34 on, then nothing but 0 bytes.
  const ByteString ext1 = findExtensionBlock(area, ExtensionType::Ext1);
  const ByteString ext2 = findExtensionBlock(area, ExtensionType::Ext2);
  const ByteString written = ext1 + ext2 + others;
  require(area.starts_with(written));
  require(area.find_first_not_of('\0', written.size()) == std::string_view::npos);

  if (setter) checkSetter(field, value, before.pages, pages);
}

}  // namespace
}  // namespace lumitag

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumitag;
  std::span<const std::uint8_t> bytes(data, size);
  GuardedImage image;
  auto areaBytes = bytes.first(std::min(size, kExtensionAreaSize));
  std::copy(areaBytes.begin(), areaBytes.end(), image.pages.begin() + kExtensionAreaStart);
  for (std::size_t i = 0; i < kExtensionAreaStart; ++i)
    image.pages[i] = static_cast<std::uint8_t>(0xA5 ^ i);  // a basic block that must stay
  Input input(bytes.subspan(areaBytes.size()));
  for (int step = 0; step < 8 && !input.empty(); ++step) change(image, input);
  return 0;
}
