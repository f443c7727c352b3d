// Feeds arbitrary memory images and changes to the data-model-170 element list. Input: the
// 112-byte image (missing bytes are 0), then operations of [kind][oid][length][length bytes].
// Beyond what the sanitizers catch (any access outside the image or a buffer), it checks what
// the list promises: a refused change leaves every byte of the image as it was, a change made
// is found where it was written, and a text written with encodeElement reads back as written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "datamodel/element_builders.h"
#include "datamodel/element_replace.h"
#include "datamodel/object_elements.h"

namespace lumitag {
namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return bytes_.empty(); }
  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  std::string text(std::size_t length) {
    auto taken = bytes_.first(std::min(length, bytes_.size()));
    bytes_ = bytes_.subspan(taken.size());
    return {taken.begin(), taken.end()};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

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

void change(TagPages& pages, Input& input) {
  std::uint8_t kind = input.byte();
  auto oid = static_cast<RelativeOid>(input.byte() % 17);
  std::string text = input.text(input.byte());
  const TagPages before = pages;
  ByteString element;
  ReplaceResult result{};
  switch (kind % 4) {
    case 0:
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
      require(result == ReplaceResult::Replaced || result == ReplaceResult::DoesNotFit);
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
    change(pages, input);
    readEverything(pages);
  }
  return 0;
}
