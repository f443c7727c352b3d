/*
 * Checks how the element list at the start of the tag image is walked. findElement locates an
 * element by OID, readElement turns its data into text, getTypeOfUsage reads the type-of-usage
 * value, and the content-parameter helpers decode its bitmap. Each test runs a table of hex lists,
 * builds each into a TagPages image with test::image, and names the case in the failure message.
 * The cases fix the search rules: after a content parameter, only elements whose bit it sets are
 * found. An empty identifier, a precursor of OID 0, a length-0 element or the image end stops the
 * walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datamodel/object_elements.h"
#include "unit/datamodel_bytes.h"

namespace lumitag {
namespace {

using test::image;

// Identifier at 0 with a 2-byte header and 3 data bytes, content parameter at 5 whose bitmap byte
// 0x20 lists OID 5 alone, and type of usage at 8 with value byte 0x10; most cases start from it.
constexpr const char* kInitialItemLabel = "31 03 4B 93 40 02 01 20 05 01 10";

// Reduces findElement's result to its byte offset, or nullopt when the OID is not reachable, so
// each case compares a single optional.
std::optional<std::size_t> foundAt(const TagPages& pages, int oid) {
  auto position = findElement(pages, static_cast<RelativeOid>(oid));
  if (!position) return std::nullopt;
  return position->offset();
}

struct SearchCase {
  const char* name;
  const char* list;
  int oid;
  std::optional<std::size_t> at;
};

TEST(ElementList, SearchRules) {
  // Offsets follow the headers: the identifier's 2 + 3 bytes put the content parameter at 5, and
  // its 2 + 1 bytes put OID 5 at 8. Bitmap bits run from 0x80 for OID 3 down to 0x01 for OID 10,
  // so 0x28 lists 5 and 7. With the precursor's 0x80 bit an offset byte follows, counting pad
  // bytes after the data: B1 02 01 41 EE EE puts the next element at 6.
  const SearchCase cases[] = {
      {"identifier first", kInitialItemLabel, 1, 0},
      {"content parameter", kInitialItemLabel, 2, 5},
      {"listed type of usage", kInitialItemLabel, 5, 8},
      {"unlisted owner institution", kInitialItemLabel, 3, std::nullopt},
      {"unlisted set information", kInitialItemLabel, 4, std::nullopt},
      {"unlisted media format", kInitialItemLabel, 7, std::nullopt},
      {"content parameter hides an unlisted element after it",
       "31 03 4B 93 40 02 01 20 05 01 10 67 02 42 41", 7, std::nullopt},
      {"listed element after the content parameter", "31 03 4B 93 40 02 01 28 05 01 10 67 02 42 41",
       7, 11},
      {"0xE8 lists 3, 4, 5 and 7", "02 01 E8 03 01 11 14 01 0C 05 01 10 67 02 42 41", 7, 12},
      {"bitmap ends at its first 0 byte", "02 02 00 08 67 02 42 41", 7, std::nullopt},
      {"second bitmap byte lists OID 11", "02 02 00 10 05 01 10 6B 01 41", 11, std::nullopt},
      {"no content parameter: every element is reachable", "31 03 4B 93 40 67 02 42 41", 7, 5},
      {"empty identifier ends the search", "51 00 02 01 20 05 01 10", 5, std::nullopt},
      {"identifier 0 ends the search", "11 00 02 01 20 05 01 10", 5, std::nullopt},
      {"an element of length 0 is itself found", "11 00 02 01 20", 1, 0},
      {"content parameter of length 0 lists nothing", "02 00 05 01 10", 5, std::nullopt},
      {"OID 0 ends the list", "31 03 4B 93 40 10 01 00 05 01 10", 5, std::nullopt},
      {"offset byte skips pad bytes", "B1 02 01 41 EE EE 05 01 10", 5, 6},
      {"unused OIDs are stepped over", "31 01 41 06 01 AA 0F 01 BB 05 01 10", 5, 9},
      {"blank image", "", 1, std::nullopt},
      {"element running past the image", "31 FF 41", 5, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(foundAt(image(c.list), c.oid), c.at) << c.name;
}

// An element is taken when its header lies inside the image; its data are cut at the end.
TEST(ElementList, ElementsAtTheImageEnd) {
  // Precursor 0x56 with length 2 makes 27 four-byte elements of OID 6 over bytes 0 to 107, and
  // there is no content parameter, so OID 5 at 108 is reachable whenever its header is whole.
  const struct {
    const char* last4;  // bytes 108 to 111, after 27 elements 56 02 xx xx
    int typeOfUsage;
  } cases[] = {
      {"05 01 10 00", 1},   // whole
      {"85 00 01 20", 2},   // offset byte and length byte inside, data at byte 111
      {"05 05 30 00", 3},   // declares more data than the image holds: cut
      {"56 01 AA 05", -1},  // precursor at byte 111 without a length byte: no element
      {"56 01 AA 85", -1}, {"56 00 05 01", -1},  // length 0 ends the search
  };
  for (const auto& c : cases) {
    TagPages pages{};
    for (std::size_t at = 0; at < 108; at += 4) {
      pages[at] = 0x56;
      pages[at + 1] = 2;
    }
    ByteString last = test::hex(c.last4);
    std::copy(last.begin(), last.end(), pages.begin() + 108);
    EXPECT_EQ(getTypeOfUsage(pages), c.typeOfUsage) << c.last4;
  }
}

TEST(ElementList, ReadElement) {
  // Unlisted or absent elements and the blank image read as an empty string, and an offset byte's
  // pad bytes are skipped before the next element is walked.
  const struct {
    const char* list;
    int oid;
    std::string text;
  } cases[] = {
      {kInitialItemLabel, 1, "INIT"},
      {kInitialItemLabel, 3, ""},
      {"11 02 30 39", 1, "12345"},
      {"11 00", 1, "0"},
      {"41 03 04 2C 72", 1, "AB12"},
      {"51 02 C3 88", 1, "ab"},
      {"51 07 C3 8B 1E 4C B9 B3 80", 1, "abcdefg"},  // 7 pad bits: a character 0 ends the text
      // padded by other systems: 6-bit 100000, 7-bit all 1 bits
      {"41 03 07 10 A0", 1, "A1B"},
      {"51 07 C3 8B 1E 4C B9 B3 FF", 1, "abcdefg"},
      {"21 04 00 14 81 5F", 1, "0014815"},
      {"21 02 12 03", 1, "1203"},
      {"71 03 C3 A9 74", 1, "\xC3\xA9t"},
      {"61 03 41 00 42", 1, "A"},
      {"03 06 22 C1 E7 10 10 0F", 3, "DK-710100"},
      {"01 02 41 42", 1, ""},  // compaction 0 holds text only for the owner institution
      {"B1 01 03 4B 93 40 EE 05 01 10", 1, "INIT"},  // offset byte: one pad byte
      {"31 03 4B 93 40 02 01 08 67 02 42 41", 7, "BA"},
      {"", 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(readElement(image(c.list), static_cast<RelativeOid>(c.oid)), c.text) << c.list;
}

TEST(ElementList, TypeOfUsage) {
  // The value is the upper four bits of the first byte after the header: 0x10 gives 1, 0x80 gives
  // 8 and 0x0F gives 0. -1 means no reachable type-of-usage element, as when the bitmap byte is
  // 00.
  const std::pair<const char*, int> cases[] = {
      {kInitialItemLabel, 1},
      {"31 03 4B 93 40 02 01 20 05 01 80", 8},
      {"31 03 4B 93 40 02 01 20 05 01 0F", 0},
      {"05 00 F0", 15},  // the length is not looked at
      {"B1 01 03 4B 93 40 EE 05 01 20", 2},
      {"31 03 4B 93 40 02 01 00 05 01 10", -1},
      {"", -1},
  };
  for (const auto& [list, value] : cases) EXPECT_EQ(getTypeOfUsage(image(list)), value) << list;
}

TEST(ElementList, ContentParameterBitmap) {
  using Oids = std::vector<int>;
  // Bit 0x80 of the first bitmap byte is OID 3 and 0x01 is OID 10, and the second byte starts at
  // OID 11 with 0x80; a 0 first byte ends the bitmap, so 00 80 yields nothing.
  EXPECT_EQ(decodeContentParameter(test::hex("E8")), (Oids{3, 4, 5, 7}));
  EXPECT_EQ(decodeContentParameter(test::hex("B8")), (Oids{3, 5, 6, 7}));
  EXPECT_EQ(decodeContentParameter(test::hex("80")), (Oids{3}));
  EXPECT_EQ(decodeContentParameter(test::hex("01")), (Oids{10}));
  EXPECT_EQ(decodeContentParameter(test::hex("00 80")), (Oids{}));
  EXPECT_EQ(decodeContentParameter(test::hex("20 80")), (Oids{5, 11}));
  EXPECT_EQ(decodeContentParameter(image(kInitialItemLabel), {1, 3}, 1), (Oids{5}));
  EXPECT_EQ(test::toHex(readContentParameter(image(kInitialItemLabel))), "20");
  // readContentParameter returns the bitmap bytes up to the first 0 byte: 20 00 08 gives 20, and a
  // list without a content parameter gives an empty string.
  EXPECT_EQ(test::toHex(readContentParameter(image("02 03 20 00 08"))), "20");
  EXPECT_EQ(readContentParameter(image("31 03 4B 93 40")), "");
}

}  // namespace
}  // namespace lumitag
