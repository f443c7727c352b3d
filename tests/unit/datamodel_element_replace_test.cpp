/*
 * Checks the editing side of the element list. replaceElement writes an encoded element over the
 * one with its OID, or adds it at the list's end and sets its bit in the content parameter.
 * replaceElementAt overwrites whatever element sits at a given position. Each case compares the
 * ReplaceResult and the leading bytes of the image, read back with listHex. Where an edit is
 * refused, the image must stay unchanged byte for byte. The cases fix how elements grow and
 * shrink, how the tail moves, where the 0 end byte goes, and the 112-byte image limit;
 * readElementsAfter is checked last.
 */
#include <gtest/gtest.h>

#include "datamodel/element_builders.h"
#include "datamodel/element_replace.h"
#include "unit/datamodel_bytes.h"

namespace lumitag {
namespace {

using test::hex;
using test::image;
using test::listHex;
using test::toHex;

// Identifier, content parameter listing OID 5 with bitmap 0x20, and type of usage with value byte
// 0x10, eleven bytes in all.
constexpr const char* kInitialItemLabel = "31 03 4B 93 40 02 01 20 05 01 10";

// Each step works on the image left by the one before. Adding OID 3 sets bit 0x80, so bitmap 20
// becomes A0, and the element is appended after type of usage with a new 0 end byte. The type of
// usage is then overwritten in place. OID 7 adds bit 0x08 to make A8 and goes after OID 3.
TEST(ElementReplace, WorkedSequenceOnTheInitialItemLabel) {
  TagPages pages = image(kInitialItemLabel);
  const struct {
    RelativeOid oid;
    ByteString element;
    ReplaceResult result;
    const char* list;
  } steps[] = {
      {RelativeOid::OwnerInstitution, encodeElement(RelativeOid::OwnerInstitution, "DK-"),
       ReplaceResult::Added, "31 03 4B 93 40 02 01 A0 05 01 10 03 02 22 C1 00"},
      {RelativeOid::TypeOfUsage, buildTypeOfUsageElement(0x00), ReplaceResult::Replaced,
       "31 03 4B 93 40 02 01 A0 05 01 00 03 02 22 C1 00"},
      {RelativeOid::MediaFormat, encodeElement(RelativeOid::MediaFormat, "BA"),
       ReplaceResult::Added, "31 03 4B 93 40 02 01 A8 05 01 00 03 02 22 C1 67 02 42 41 00"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(replaceElement(pages, step.oid, step.element), step.result) << step.list;
    // listHex renders the first n bytes, and n is the expected list's size, so the 0 end byte is
    // compared too.
    EXPECT_EQ(listHex(pages, hex(step.list).size()), step.list);
  }
  EXPECT_EQ(readElement(pages, RelativeOid::OwnerInstitution), "DK-");
  EXPECT_EQ(getTypeOfUsage(pages), 0);
  EXPECT_EQ(readElement(pages, RelativeOid::MediaFormat), "BA");
}

TEST(ElementReplace, Changes) {
  const struct {
    const char* name;
    const char* before;
    RelativeOid oid;
    const char* element;
    ReplaceResult result;
    const char* after;  // the first bytes of the image afterwards
  } cases[] = {
      {"shorter element: the old bytes stay after the new 0 byte",
       "31 03 4B 93 40 02 01 A0 05 01 10 03 02 22 C1 00", RelativeOid::OwnerInstitution, "03 01 22",
       ReplaceResult::Replaced, "31 03 4B 93 40 02 01 A0 05 01 10 03 01 22 00 00 00"},
      {"longer element moves the tail", "31 03 4B 93 40 02 01 A0 03 02 22 C1 05 01 10",
       RelativeOid::OwnerInstitution, "03 03 22 C1 F7", ReplaceResult::Replaced,
       "31 03 4B 93 40 02 01 A0 03 03 22 C1 F7 05 01 10 00"},
      {"content parameter without the bit gets it", "31 03 4B 93 40 02 01 00 00",
       RelativeOid::TypeOfUsage, "05 01 10", ReplaceResult::Added,
       "31 03 4B 93 40 02 01 20 05 01 10 00"},
      {"content parameter grows by a byte", kInitialItemLabel, static_cast<RelativeOid>(11),
       "6B 01 41", ReplaceResult::Added, "31 03 4B 93 40 02 02 20 80 05 01 10 6B 01 41 00"},
      {"elements of length 0 in the tail are kept",
       "31 03 4B 93 40 02 01 30 05 01 10 04 00 67 02 42 41", RelativeOid::TypeOfUsage, "05 01 80",
       ReplaceResult::Replaced, "31 03 4B 93 40 02 01 30 05 01 80 04 00 67 02 42 41 00"},
      {"offset byte of the replaced element goes",
       "31 03 4B 93 40 02 01 20 85 02 01 10 EE EE 07 01 41", RelativeOid::TypeOfUsage, "05 01 20",
       ReplaceResult::Replaced, "31 03 4B 93 40 02 01 20 05 01 20 07 01 41 00"},
  };
  // For the longer element, OID 3 grows from 4 to 5 bytes, so type of usage moves from 12 to 13
  // and the end byte lands at 16. Adding OID 11 needs a second bitmap byte 0x80, so the content
  // parameter's length goes from 01 to 02 and all later bytes shift by one. Replacing the element
  // with an offset byte drops it together with its two pad bytes, pulling OID 7 back to 11.
  for (const auto& c : cases) {
    TagPages pages = image(c.before);
    EXPECT_EQ(replaceElement(pages, c.oid, hex(c.element)), c.result) << c.name;
    EXPECT_EQ(listHex(pages, hex(c.after).size()), c.after) << c.name;
  }
}

// A change that cannot be made leaves every byte of the image as it was.
TEST(ElementReplace, RefusedChangesLeaveTheImage) {
  const struct {
    const char* name;
    const char* before;
    RelativeOid oid;
    ReplaceResult result;
  } cases[] = {
      {"blank image: no content parameter", "", RelativeOid::OwnerInstitution,
       ReplaceResult::NotAdded},
      {"list without content parameter", "31 03 4B 93 40 05 01 10", RelativeOid::OwnerInstitution,
       ReplaceResult::NotAdded},
      {"content parameter behind an empty identifier", "51 00 02 01 20 05 01 10",
       RelativeOid::OwnerInstitution, ReplaceResult::NotAdded},
      {"element of length 0 would hide the added one", "31 03 4B 93 40 02 01 20 05 01 10 06 00",
       RelativeOid::OwnerInstitution, ReplaceResult::NotAdded},
      {"identifier has no bit in the content parameter", "02 01 20 05 01 10",
       RelativeOid::PrimaryItemId, ReplaceResult::NotAdded},
      {"OID outside 1 to 15", kInitialItemLabel, static_cast<RelativeOid>(16),
       ReplaceResult::NotAdded},
      {"OID 0", kInitialItemLabel, static_cast<RelativeOid>(0), ReplaceResult::NotAdded},
  };
  // An added element goes at the list's end and must be reachable there. So each case lacks one of
  // these: a content parameter the walk reaches, a bitmap bit for the OID (the identifier has
  // none), an OID from 1 to 15, or a tail free of a length-0 element that would end the walk
  // before it.
  for (const auto& c : cases) {
    TagPages pages = image(c.before);
    // A full copy of the image, so any byte written before the refusal shows up.
    const TagPages before = pages;
    ByteString element = encodeElement(c.oid, "DK-1");
    EXPECT_EQ(replaceElement(pages, c.oid, element), c.result) << c.name;
    EXPECT_EQ(pages, before) << c.name;
  }
}

// The rewritten list must end at or before the end of the image; its 0 byte goes where there
// is room for it, since every walk ends at byte 112 anyway.
TEST(ElementReplace, ListMustFitTheImage) {
  // Identifier, content parameter listing 5 and 7, type of usage: 11 bytes; then 67 m data.
  const TagPages start = image("31 03 4B 93 40 02 01 28 05 01 10 67 02 42 41");
  // The OID 7 element starts at 11 with a 2-byte header, so n data bytes end at 12 + n. 98 ends at
  // 110 with the end byte at 111, and 99 ends at 111 with no room for one. 100 would end at byte
  // 112, past the image.
  const struct {
    std::size_t dataBytes;
    ReplaceResult result;
  } cases[] = {{98u, ReplaceResult::Replaced},  // ends at byte 110, its 0 byte at 111
               {99u, ReplaceResult::Replaced},  // ends at byte 111, no room for a 0 byte
               {100u, ReplaceResult::DoesNotFit}};
  for (const auto& c : cases) {
    TagPages pages = start;
    ByteString element = encodeElement(RelativeOid::MediaFormat, std::string(c.dataBytes, 'X'));
    EXPECT_EQ(replaceElement(pages, RelativeOid::MediaFormat, element), c.result) << c.dataBytes;
    if (c.result == ReplaceResult::DoesNotFit)
      EXPECT_EQ(pages, start);
    else
      EXPECT_EQ(pages[111], c.dataBytes == 98u ? 0 : 'X');
  }
  // The list now ends at byte 110; the identifier may grow by one byte, not by two.
  TagPages full = start;
  // With the list ending at 110, growing the identifier by two bytes would push the last data byte
  // to 112, so it is refused and the image stays as it was. Growing it by one ends the list at 111
  // with no 0 byte, and OID 7 still reads back whole.
  ASSERT_EQ(replaceElement(full, RelativeOid::MediaFormat,
                           encodeElement(RelativeOid::MediaFormat, std::string(98, 'X'))),
            ReplaceResult::Replaced);
  TagPages pages = full;
  EXPECT_EQ(replaceElementAt(pages, {0, 0}, hex("31 05 4B 93 40 00 00")),
            ReplaceResult::DoesNotFit);
  EXPECT_EQ(pages, full);
  EXPECT_EQ(replaceElementAt(pages, {0, 0}, hex("31 04 4B 93 40 00")), ReplaceResult::Replaced);
  EXPECT_EQ(pages[111], 'X');
  EXPECT_EQ(readElement(pages, RelativeOid::MediaFormat), std::string(98, 'X'));
}

// At {0, 0} the 5-byte identifier replaces the element at byte 0 whatever it is: a 4-byte OID 7
// element, an empty identifier, or nothing. The elements after it shift to follow, and a 0 byte
// closes the list.
TEST(ElementReplace, ElementAtByteZeroWhateverItsOid) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"67 02 42 41 05 01 10", "31 03 4B 93 40 05 01 10 00"},
      {kInitialItemLabel, "31 03 4B 93 40 02 01 20 05 01 10 00"},
      {"", "31 03 4B 93 40 00"},
      {"11 00 02 01 20 05 01 10", "31 03 4B 93 40 02 01 20 05 01 10 00"},
  };
  for (const auto& c : cases) {
    TagPages pages = image(c.before);
    EXPECT_EQ(replaceElementAt(pages, {0, 0}, hex("31 03 4B 93 40")), ReplaceResult::Replaced);
    EXPECT_EQ(listHex(pages, hex(c.after).size()), c.after) << c.before;
  }
}

// A list from byte 0: head, an element of OID 9 that fills the image up to last, then last; the
// rest of the image 0.
TagPages endingIn(std::string_view head, std::string_view last, std::size_t lastAt) {
  TagPages pages = image(head);
  // The filler's length byte is lastAt minus its start minus its 2 header bytes. With kHead of 11
  // bytes and lastAt 109, that gives 96 data bytes of 0x55 at 13 to 108. lastAt must leave room
  // for those 2 bytes and keep the length below 256.
  const std::size_t filler = hex(head).size();
  pages[filler] = 0x09;
  pages[filler + 1] = static_cast<std::uint8_t>(lastAt - filler - 2);
  std::fill(pages.begin() + static_cast<long>(filler) + 2,
            pages.begin() + static_cast<long>(lastAt), 0x55);
  ByteString tail = hex(last);
  std::copy(tail.begin(), tail.end(), pages.begin() + static_cast<long>(lastAt));
  return pages;
}

// Elements at the end of the image read as they do only where they are: an edit in front of
// them that would move them is refused, one that leaves them in place is made.
TEST(ElementReplace, ElementsReachingTheImageEndStayWhereTheyAre) {
  // Content parameter 0x60 lists OIDs 4 and 5 only, so the OID 9 filler is stepped over, and the
  // set-information element (OID 4) at the end is the one whose reading must not change.
  constexpr const char* kHead = "31 03 4B 93 40 02 01 60 05 01 10";
  const struct {
    const char* name;
    TagPages before;
    const char* identifier;
    ReplaceResult result;
  } cases[] = {
      {"data cut", endingIn(kHead, "14 05 1F", 109), "31 02 08 80", ReplaceResult::MovesCutElement},
      {"data cut, longer", endingIn(kHead, "14 05 1F", 109), "31 04 08 80 00 00",
       ReplaceResult::MovesCutElement},
      {"data cut, same size", endingIn(kHead, "14 05 1F", 109), "31 03 08 86 40",
       ReplaceResult::Replaced},
      {"pad cut", endingIn(kHead, "94 04 01 1F", 108), "31 02 08 80",
       ReplaceResult::MovesCutElement},
      {"header cut", endingIn(kHead, "14 01 1F 84", 108), "31 02 08 80",
       ReplaceResult::MovesCutElement},
      {"header cut, same size", endingIn(kHead, "14 01 1F 84", 108), "31 03 08 86 40",
       ReplaceResult::Replaced},
      {"type of usage without its value byte", endingIn("31 03 4B 93 40 02 01 60", "05 00", 110),
       "31 02 08 80", ReplaceResult::MovesCutElement},
      // the value byte of 05 00 is the end byte after it: the edit must leave room for it
      {"type of usage reading the end byte", endingIn("31 03 4B 93 40 02 01 60", "05 00", 108),
       "31 05 08 86 40 00 00", ReplaceResult::DoesNotFit},
      {"type of usage reading the end byte, one byte more",
       endingIn("31 03 4B 93 40 02 01 60", "05 00", 108), "31 04 08 86 40 00",
       ReplaceResult::Replaced},
      {"list ending at byte 112", endingIn(kHead, "14 01 1F", 109), "31 02 08 80",
       ReplaceResult::Replaced},
  };
  for (const auto& c : cases) {
    TagPages pages = c.before;
    // Readings taken before the edit must hold after it, whether the edit was made or refused.
    const int typeOfUsage = getTypeOfUsage(pages);
    const std::string setInformation = readElement(pages, RelativeOid::SetInformation);
    EXPECT_EQ(replaceElementAt(pages, {0, 0}, hex(c.identifier)), c.result) << c.name;
    // changed() separates edits that were made from refused ones, and a refused edit must leave
    // every byte as it was.
    if (!changed(c.result)) {
      EXPECT_EQ(pages, c.before) << c.name;
    }
    EXPECT_EQ(getTypeOfUsage(pages), typeOfUsage) << c.name;
    EXPECT_EQ(readElement(pages, RelativeOid::SetInformation), setInformation) << c.name;
  }
}

// Where the list ends at the replaced position (a precursor of OID 0), nothing behind it is
// taken into the list.
TEST(ElementReplace, ElementAtTheListsEndBecomesItsLast) {
  // Precursors 00, 40 and 10 all carry OID 0, so the list ends at byte 0. The new identifier
  // becomes its only element, and the type of usage behind it is no longer reachable, which reads
  // as -1.
  for (const char* before : {"00 03 4B 93 40 02 01 20 05 01 10", "40 03 4B 93 40 02 01 20 05 01 10",
                             "10 00 02 01 20 05 01 10"}) {
    TagPages pages = image(before);
    EXPECT_EQ(replaceElementAt(pages, {0, 0}, hex("31 02 08 80")), ReplaceResult::Replaced);
    EXPECT_EQ(listHex(pages, 5), "31 02 08 80 00") << before;
    EXPECT_EQ(getTypeOfUsage(pages), -1) << before;
  }
}

TEST(ElementReplace, ElementsAfter) {
  const struct {
    const char* list;
    ElementPosition position;
    const char* tail;
  } cases[] = {
      {kInitialItemLabel, {0, 0}, "02 01 20 05 01 10"},
      {kInitialItemLabel, {1, 1}, "05 01 10"},
      {kInitialItemLabel, {2, 0}, ""},
      {"31 03 4B 93 40 04 00 05 01 10 00 67 01 41", {0, 0}, "04 00 05 01 10"},
      {"31 03 4B 93 40 B5 01 01 10 EE 03 01 22", {0, 0}, "B5 01 01 10 EE 03 01 22"},
      {kInitialItemLabel, {28, 0}, ""},
      // nothing follows the end of the list
      {"00 01 10 05 01 10", {0, 0}, ""},
      {"30 01 10 05 01 10", {0, 0}, ""},
  };
  // readElementsAfter returns the raw bytes of the elements after the position up to the list's 0
  // end byte, with pad bytes and length-0 elements included; a list that ends at its first
  // precursor gives nothing.
  for (const auto& c : cases)
    EXPECT_EQ(toHex(readElementsAfter(image(c.list), c.position)), c.tail) << c.list;
}

}  // namespace
}  // namespace lumitag
