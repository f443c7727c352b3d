// Changing one element of a data-model-170 list in the image. A replaced element keeps its
// place and the elements after it move with the change of its size; an added element goes to
// the end of the list and its bit is set in the content parameter, which may grow by a byte.
// The rewritten list ends with one 0 byte right after its last element, wherever the old list
// ended, so that older bytes behind it are never read as elements again; a list that fills the
// image up to byte 111 has no room for it and needs none, since every walk ends at byte 112.
//
// A change is made whole or not at all: it is built on a copy of the image and taken only when
// it ends at or before the end of the image, it moves no element that is cut at the end of the
// image, and a search then finds the new element where it was written. Otherwise the image
// stays unchanged and the result says why, so that the calling setter can fail without having
// touched the tag.
#pragma once

#include <string_view>

#include "datamodel/object_elements.h"
#include "datamodel/tag_image.h"

namespace lumitag {

enum class ReplaceResult {
  Replaced,    // the element of that OID was replaced in its place
  Added,       // the element was appended and listed in the content parameter
  DoesNotFit,  // the rewritten list would pass the end of the image
  // The elements after the change run past byte 111 (an element cut at the end of the image,
  // or bytes too few for an element's header), and the change would move them: their declared
  // lengths would then cover other bytes and they would read differently.
  MovesCutElement,
  // No element of that OID and no way to add one a search would find: the list has no
  // content parameter a search reaches (a blank image, or one behind an element of length
  // 0), the OID has no bit in it (1, 2, or outside 1 to 15), or an element between the content
  // parameter and the end of the list would hide the added one.
  NotAdded,
};

inline bool changed(ReplaceResult result) {
  return result == ReplaceResult::Replaced || result == ReplaceResult::Added;
}

// All elements after the element at position, up to the end of the list (a precursor byte
// 0x00 or the end of the image), 0 bytes inside them included; bytes at the end of the image
// too few for an element's header are taken with them. Elements of length 0 do not end this
// walk. Nothing follows a precursor whose relative OID is 0: the list ends there.
ByteString readElementsAfter(const TagPages& pages, ElementPosition position);

// Replaces the element of oid, or adds it when the list has none (see ReplaceResult).
ReplaceResult replaceElement(TagPages& pages, RelativeOid oid, std::string_view element);
// Replaces whatever element lies at position (the item identifier at byte 0 is replaced
// without a search): Replaced, DoesNotFit or MovesCutElement. Where the list ends at position
// (its precursor's relative OID is 0), the element becomes the list's last.
ReplaceResult replaceElementAt(TagPages& pages, ElementPosition position, std::string_view element);

// The same on record trp of the tag table (callers have checked trp).
ByteString readElementsAfter(int trp, ElementPosition position);
ReplaceResult replaceElement(int trp, RelativeOid oid, std::string_view element);
ReplaceResult replaceElementAt(int trp, ElementPosition position, std::string_view element);

}  // namespace lumitag
