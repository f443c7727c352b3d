#include <gtest/gtest.h>

#include "datamodel/element_builders.h"
#include "unit/datamodel_bytes.h"

namespace lumitag {
namespace {

using test::hex;
using test::image;
using test::toHex;

TEST(ElementBuilders, EncodeElementWorkedExamples) {
  const struct {
    RelativeOid oid;
    std::string text, element;
  } cases[] = {
      {RelativeOid::PrimaryItemId, "12345", "11 02 30 39"},
      {RelativeOid::PrimaryItemId, "AB12", "41 03 04 2C 72"},
      {RelativeOid::PrimaryItemId, "ab", "51 02 C3 88"},
      {RelativeOid::PrimaryItemId, "INIT", "31 03 4B 93 40"},
      {RelativeOid::PrimaryItemId, "", "51 00"},  // built, but no setter writes it
      {RelativeOid::PrimaryItemId, "0", "11 01 00"},
      {RelativeOid::PrimaryItemId, "AB-12", "41 04 04 2B 71 CA"},
      {RelativeOid::OwnerInstitution, "DK-710100", "03 06 22 C1 E7 10 10 0F"},
      {RelativeOid::OwnerInstitution, "DK-", "03 02 22 C1"},
      {RelativeOid::OwnerInstitution, "ab/cd", "03 04 E0 45 B1 93"},
      {RelativeOid::MediaFormat, "BA", "67 02 42 41"},
      {RelativeOid::MediaFormat, "", "67 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHex(encodeElement(c.oid, c.text)), c.element) << c.text;
}

// Every text reads back as written; where the compaction chosen by character classes would
// change it, the element falls back to 7-bit, or to octets for bytes of 0x80 and above.
TEST(ElementBuilders, EncodedTextsReadBackAsWritten) {
  const struct {
    RelativeOid oid;
    std::string text;
    std::uint8_t precursor;
  } cases[] = {
      {RelativeOid::PrimaryItemId, "0012345", 0x51},  // integer drops leading zeros
      {RelativeOid::PrimaryItemId, "00", 0x51},
      {RelativeOid::PrimaryItemId, "12-34", 0x51},  // integer drops all after the number
      {RelativeOid::PrimaryItemId, " 7", 0x51},
      {RelativeOid::PrimaryItemId, "-12", 0x51},  // integer holds no negative number
      {RelativeOid::PrimaryItemId, "99999999999999999999", 0x51},  // beyond 64 bits
      {RelativeOid::PrimaryItemId, "A-B", 0x51},                   // 5-bit reads "-" back as "_"
      {RelativeOid::PrimaryItemId, "A B", 0x51},                   // 5-bit drops the blank
      {RelativeOid::PrimaryItemId, "A1B", 0x41},  // six pad bits 100000 give no blank
      {RelativeOid::PrimaryItemId, "ABC1234", 0x41},
      {RelativeOid::PrimaryItemId, "A1 ", 0x41},  // a blank before the pad stays
      // a trailing blank whose 6-bit code would end the data reads as the pad
      {RelativeOid::PrimaryItemId, "A1B ", 0x51},
      {RelativeOid::PrimaryItemId, "ABC1234 ", 0x51},
      {RelativeOid::PrimaryItemId, "A1 B ", 0x41},
      // a final 0x7F whose 7-bit code would end the data reads as the pad
      {RelativeOid::PrimaryItemId, "abcdefg\x7F", 0x61},
      {RelativeOid::PrimaryItemId, "a\x7F", 0x51},
      {RelativeOid::PrimaryItemId, "M\xFCller", 0x61},
      {RelativeOid::PrimaryItemId, "12345", 0x11},
      {RelativeOid::PrimaryItemId, "ABCDEFG", 0x31},
      {RelativeOid::PrimaryItemId, "AB-12", 0x41},
      {RelativeOid::PrimaryItemId, "abcdefg", 0x51},  // 7 pad bits read as an ending 0
      {RelativeOid::OwnerInstitution, "a/b", 0x53},   // the code drops "/" under Upper
      {RelativeOid::OwnerInstitution, "ab:c", 0x53},  // and ":" under Lower
      {RelativeOid::OwnerInstitution, "DE-B 1", 0x53},
      {RelativeOid::OwnerInstitution, "Z\xFCrich", 0x63},
      {RelativeOid::OwnerInstitution, "US-DLC", 0x03},
      {RelativeOid::OwnerInstitution, "-X", 0x03},
      {RelativeOid::SetInformation, "1203", 0x14},
      {RelativeOid::MediaFormat, "BA", 0x67},
  };
  for (const auto& c : cases) {
    ByteString element = encodeElement(c.oid, c.text);
    EXPECT_EQ(static_cast<std::uint8_t>(element[0]), c.precursor) << c.text;
    EXPECT_EQ(readElement(image(toHex(element)), c.oid), c.text) << c.text;
  }
}

TEST(ElementBuilders, ContentParameter) {
  const struct {
    std::vector<RelativeOid> oids;
    std::string bitmap;
  } cases[] = {
      {{RelativeOid::TypeOfUsage}, "20"},
      {{RelativeOid::OwnerInstitution, RelativeOid::TypeOfUsage}, "A0"},
      {{RelativeOid::OwnerInstitution, RelativeOid::TypeOfUsage, RelativeOid::MediaFormat}, "A8"},
      {{static_cast<RelativeOid>(10)}, "01"},
      {{static_cast<RelativeOid>(11)}, "00 80"},
      {{RelativeOid::PrimaryItemId, RelativeOid::ContentParameter}, ""},  // no bits for them
  };
  for (const auto& c : cases) {
    ByteString bitmap;
    for (RelativeOid oid : c.oids) setContentParameterBit(bitmap, oid);
    EXPECT_EQ(toHex(bitmap), c.bitmap);
  }
  EXPECT_EQ(toHex(buildContentParameterElement({RelativeOid::TypeOfUsage})), "02 01 20");
  EXPECT_EQ(toHex(wrapContentParameter(hex("A8"))), "02 01 A8");
  EXPECT_EQ(toHex(wrapContentParameter("")), "02 00");
}

TEST(ElementBuilders, SetInformation) {
  const struct {
    int parts, ordinal;
    std::optional<std::string> element;
  } cases[] = {
      {3, 1, "14 01 1F"},
      {12, 3, "14 02 04 B3"},
      {1, 12, "14 01 70"},
      {0, 0, "14 01 00"},
      {4, 0, "14 01 28"},
      {4, 2, "14 01 2A"},
      {999999999, 999999999, "14 08 0D E0 B6 B3 A7 63 FF FF"},
      {-1, 3, std::nullopt},
      {1, -2, std::nullopt},
      {2147483647, 1, std::nullopt},  // 20 digits: beyond the integer compaction
  };
  for (const auto& c : cases) {
    auto element = encodeSetInformation(c.parts, c.ordinal);
    std::optional<std::string> elementHex;
    if (element) elementHex = toHex(*element);
    EXPECT_EQ(elementHex, c.element) << c.parts << "/" << c.ordinal;
  }
}

TEST(ElementBuilders, TypeOfUsage) {
  EXPECT_EQ(toHex(buildTypeOfUsageElement(0x10)), "05 01 10");
  EXPECT_EQ(toHex(buildTypeOfUsageElement(0x80)), "05 01 80");
}

}  // namespace
}  // namespace lumitag
