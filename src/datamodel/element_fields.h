// The library-data fields of data model 170, read and changed on a memory image as the field
// exports do under that model. Each field is one object element:
//
//   item identifier        OID 1, whatever element lies at byte 0 is replaced by it
//   country, institution   OID 3, one owner-institution text: country "-" institution
//   number of parts,       OID 4, both in decimal, the shorter padded on the left with "0",
//   part number            joined and stored as one number in integer compaction
//   type of usage          OID 5, the check-out permission: 1 allowed, 0 to 7 item label,
//                          8 user card
//   item type              OID 7, a media-format code: 0 "00", 1 "BA", 2 "AC", 3 "VJ"
//
// A setter changes its own field only: it refuses with a status and leaves the image as it
// was, or afterwards its field reads back what was set and every other field reads as before.
// Where fields share an element (country and institution, number of parts and part number),
// the setter of one keeps the other's value. Two effects belong to the list itself: the item
// identifier takes the place of whatever element comes first, and a setter that replaces an
// element without data, which ends every search reaching it, brings the elements behind it
// back within reach of the searches.
#pragma once

#include <string>
#include <string_view>

#include "datamodel/element_replace.h"
#include "datamodel/object_elements.h"
#include "datamodel/tag_image.h"

namespace lumitag {

enum class OwnerField { Country, Institution };
enum class PartField { Parts, Ordinal };

struct SetOfParts {
  int parts = 0;
  int ordinal = 0;
  friend bool operator==(const SetOfParts&, const SetOfParts&) = default;

  int& operator[](PartField field) { return field == PartField::Parts ? parts : ordinal; }
  int operator[](PartField field) const { return field == PartField::Parts ? parts : ordinal; }
};

// A setter's change of the element of oid (replaced, or added when the list has none): 0 when
// made. An element without data (length byte 0) is never written, since every search that
// reaches it stops there and the elements after it would read as absent: it fails with
// rangeStatus, the setter's status for a value it cannot store. A list that cannot take the
// element (it would pass the end of the image, move an element cut at the end of the image, or
// no search would find the added element) fails with -15. The image is unchanged on failure.
int changeElement(TagPages& pages, RelativeOid oid, std::string_view element, int rangeStatus);
// The same for whatever element lies at position, replaced without a search (the item
// identifier at byte 0); every failure is -15.
int changeElementAt(TagPages& pages, ElementPosition position, std::string_view element);

std::string elementItemId(const TagPages& pages);
// The empty identifier would be an element without data and is refused with -15.
int setElementItemId(TagPages& pages, std::string_view id);

// The country is the owner text before its first "-", the institution the text after it; a
// text without "-" is both.
std::string elementOwnerField(const TagPages& pages, OwnerField field);
// The other part of the owner text stays as it reads. A country holding "-" is refused with
// -15: the text would end the country at it and give the rest to the institution.
int setElementOwnerField(TagPages& pages, OwnerField field, std::string_view value);

// Type of usage 0 to 15; any other value is refused with -15.
int setElementTypeOfUsage(TagPages& pages, int typeOfUsage);

// The set information split after the first half of its decimal text (rounded down); an empty
// half, or one that is no decimal int, reads as 0.
SetOfParts elementParts(const TagPages& pages);
// The other value stays as it reads. -13 for a negative value, a pair beyond the integer
// compaction, or a pair that would read back as another (parts 0 with part 12 would read as 1
// and 2).
int setElementPart(TagPages& pages, PartField field, int value);

// 1, 2 or 3 for their media-format codes; "00", any other code and no element read as 0.
int elementItemType(const TagPages& pages);
// A type without a media-format code (outside 0 to 3) is refused with -15.
int setElementItemType(TagPages& pages, int type);

}  // namespace lumitag
