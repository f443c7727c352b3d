#include "datamodel/element_replace.h"

#include <algorithm>

#include "datamodel/element_builders.h"

namespace lumitag {
namespace {

constexpr int kLastOid = 15;

// Writes list at start on a copy of pages; takes the copy when it fits and a search for oid
// then finds the element at newElement.
ReplaceResult commit(TagPages& pages, std::size_t start, std::string_view list, RelativeOid oid,
                     std::size_t newElement, ReplaceResult success) {
  TagPages changedPages = pages;
  auto position = ElementPosition::atOffset(start);
  if (!writeTagBytes(changedPages, position.block, position.byteInBlock, list))
    return ReplaceResult::DoesNotFit;
  if (findElement(changedPages, oid) != ElementPosition::atOffset(newElement))
    return ReplaceResult::NotAdded;
  pages = changedPages;
  return success;
}

ByteString terminated(ByteString list) {
  list.push_back('\0');
  return list;
}

}  // namespace

ByteString readElementsAfter(const TagPages& pages, ElementPosition position) {
  auto offset = position.offset();
  if (!offset) return {};
  auto element = elementAt(pages, *offset);
  if (!element || element->end() >= kPageBytes) return {};
  std::size_t first = element->end();
  std::size_t at = first;
  while (at < kPageBytes && pages[at] != 0) {
    auto next = elementAt(pages, at);
    if (!next) break;
    at = next->end();
  }
  at = std::min(at, kPageBytes);
  return ByteString(pages.begin() + static_cast<std::ptrdiff_t>(first),
                    pages.begin() + static_cast<std::ptrdiff_t>(at));
}

ReplaceResult replaceElementAt(TagPages& pages, ElementPosition position,
                               std::string_view element) {
  if (!position.offset()) return ReplaceResult::DoesNotFit;
  ByteString list = terminated(ByteString(element) + readElementsAfter(pages, position));
  TagPages changedPages = pages;
  if (!writeTagBytes(changedPages, position.block, position.byteInBlock, list))
    return ReplaceResult::DoesNotFit;
  pages = changedPages;
  return ReplaceResult::Replaced;
}

ReplaceResult replaceElement(TagPages& pages, RelativeOid oid, std::string_view element) {
  if (static_cast<int>(oid) < 1 || static_cast<int>(oid) > kLastOid) return ReplaceResult::NotAdded;
  if (auto found = findObjectElement(pages, oid)) {
    auto position = ElementPosition::atOffset(found->start);
    ByteString list = terminated(ByteString(element) + readElementsAfter(pages, position));
    return commit(pages, found->start, list, oid, found->start, ReplaceResult::Replaced);
  }
  auto directory = findObjectElement(pages, RelativeOid::ContentParameter);
  if (!directory) return ReplaceResult::NotAdded;
  ByteString bitmap = readContentParameter(pages);
  setContentParameterBit(bitmap, oid);
  ByteString list = wrapContentParameter(bitmap) +
                    readElementsAfter(pages, ElementPosition::atOffset(directory->start));
  std::size_t newElement = directory->start + list.size();
  list = terminated(list + ByteString(element));
  return commit(pages, directory->start, list, oid, newElement, ReplaceResult::Added);
}

}  // namespace lumitag
