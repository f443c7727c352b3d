// The element list on a record of the process-wide tag table.
#include "datamodel/element_replace.h"
#include "datamodel/object_elements.h"

namespace lumitag {

// Each overload here looks up the record's pages with tagPages(trp) and forwards to the TagPages
// version, so a result depends only on that record's current image.
std::optional<ElementPosition> findElement(int trp, RelativeOid oid) {
  return findElement(tagPages(trp), oid);
}

std::string readElement(int trp, RelativeOid oid) {
  return readElement(tagPages(trp), oid);
}

int getTypeOfUsage(int trp) {
  return getTypeOfUsage(tagPages(trp));
}

ByteString readContentParameter(int trp) {
  return readContentParameter(tagPages(trp));
}

ByteString readElementsAfter(int trp, ElementPosition position) {
  return readElementsAfter(tagPages(trp), position);
}

// The replace overloads pass the record's pages to a non-const TagPages parameter, so a change
// that is taken lands in the record itself.
ReplaceResult replaceElement(int trp, RelativeOid oid, std::string_view element) {
  return replaceElement(tagPages(trp), oid, element);
}

ReplaceResult replaceElementAt(int trp, ElementPosition position, std::string_view element) {
  return replaceElementAt(tagPages(trp), position, element);
}

}  // namespace lumitag
