#include "datamodel/element_replace.h"

#include <algorithm>
#include <optional>

#include "datamodel/element_builders.h"

namespace lumitag {
namespace {

constexpr int kLastOid = 15;

// The elements after one element, up to the end of the list, where they lie in the image.
struct ListTail {
  std::size_t start = kPageBytes;
  std::size_t end = kPageBytes;
  // The last of them reaches past byte 111 (its data, its pad, or the value byte of a type of
  // usage), or the list ends in bytes too few for a header: they read as they do only where
  // they are.
  bool cut = false;
  // The last of them is a type of usage without data: its value is the end byte after it.
  bool readsEndByte = false;

  ByteString bytes(const TagPages& pages) const {
    return ByteString(pages.begin() + static_cast<std::ptrdiff_t>(start),
                      pages.begin() + static_cast<std::ptrdiff_t>(end));
  }
};

bool endsList(const ObjectElement& element) {
  return static_cast<int>(element.relativeOid()) == 0;
}

ListTail tailAfter(const TagPages& pages, std::size_t offset) {
  ListTail tail;
  auto element = elementAt(pages, offset);
  if (!element || endsList(*element) || element->end() >= kPageBytes) return tail;
  tail.start = tail.end = element->end();
  while (tail.end < kPageBytes && pages[tail.end] != 0) {
    auto next = elementAt(pages, tail.end);
    if (!next || next->readEnd() > kPageBytes) {
      tail.end = kPageBytes;
      tail.cut = true;
      tail.readsEndByte = false;
      break;
    }
    tail.readsEndByte = next->readEnd() > next->end();
    tail.end = next->end();
  }
  return tail;
}

// Where a search must find the element a change wrote, for the change to be taken.
struct Expected {
  RelativeOid oid;
  std::size_t at;
};

// The list from start rewritten on a copy of pages: front (the changed element, or the content
// parameter), the tail where front ends, back (an added element), and an end byte where there
// is room for it. Taken when it fits, the tail keeps its reading, and a search finds the
// element written where it is expected.
ReplaceResult commit(TagPages& pages, std::size_t start, std::string_view front,
                     const ListTail& tail, std::string_view back, std::optional<Expected> expected,
                     ReplaceResult success) {
  if (tail.cut && start + front.size() != tail.start) return ReplaceResult::MovesCutElement;
  ByteString list = ByteString(front) + tail.bytes(pages) + ByteString(back);
  bool room = start + list.size() < kPageBytes;
  if (tail.readsEndByte && back.empty() && !room) return ReplaceResult::DoesNotFit;
  if (room) list.push_back('\0');
  TagPages changedPages = pages;
  auto position = ElementPosition::atOffset(start);
  if (!writeTagBytes(changedPages, position.block, position.byteInBlock, list))
    return ReplaceResult::DoesNotFit;
  if (expected &&
      findElement(changedPages, expected->oid) != ElementPosition::atOffset(expected->at))
    return ReplaceResult::NotAdded;
  pages = changedPages;
  return success;
}

}  // namespace

ByteString readElementsAfter(const TagPages& pages, ElementPosition position) {
  auto offset = position.offset();
  if (!offset) return {};
  return tailAfter(pages, *offset).bytes(pages);
}

ReplaceResult replaceElementAt(TagPages& pages, ElementPosition position,
                               std::string_view element) {
  auto offset = position.offset();
  if (!offset) return ReplaceResult::DoesNotFit;
  return commit(pages, *offset, element, tailAfter(pages, *offset), {}, std::nullopt,
                ReplaceResult::Replaced);
}

ReplaceResult replaceElement(TagPages& pages, RelativeOid oid, std::string_view element) {
  if (static_cast<int>(oid) < 1 || static_cast<int>(oid) > kLastOid) return ReplaceResult::NotAdded;
  if (auto found = findObjectElement(pages, oid)) {
    return commit(pages, found->start, element, tailAfter(pages, found->start), {},
                  Expected{oid, found->start}, ReplaceResult::Replaced);
  }
  auto directory = findObjectElement(pages, RelativeOid::ContentParameter);
  if (!directory) return ReplaceResult::NotAdded;
  ByteString bitmap = readContentParameter(pages);
  setContentParameterBit(bitmap, oid);
  ByteString front = wrapContentParameter(bitmap);
  ListTail tail = tailAfter(pages, directory->start);
  std::size_t newElement = directory->start + front.size() + (tail.end - tail.start);
  return commit(pages, directory->start, front, tail, element, Expected{oid, newElement},
                ReplaceResult::Added);
}

}  // namespace lumitag
