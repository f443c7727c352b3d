// Item identifier, country and institution of the owner library, under each data model.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "exports/field_bench.h"

namespace lumitag::test {
namespace {

constexpr const char* kGetId = "BibGetItemID";
constexpr const char* kSetId = "BibSetItemID";
constexpr const char* kGetCountry = "BibGetLibraryCountryID";
constexpr const char* kSetCountry = "BibSetLibraryCountryID";
constexpr const char* kGetInstitution = "BibGetLibraryInstitutionID";
constexpr const char* kSetInstitution = "BibSetLibraryInstitutionID";

// The initial item label of model 170: "INIT", a content parameter listing OID 5, type of
// usage 1.
constexpr const char* kInitialList = "31 03 4B 93 40 02 01 20 05 01 10";

SimBlocks label60(const std::string& id = "31801000123456", const std::string& country = "CZ",
                  const std::string& library = "ABA001") {
  return itemLabel(kPassingUid, id, country, library).blocks;
}

// The label with bytes changed at offset and a fresh CRC.
SimBlocks label60With(std::size_t offset, const std::string& hex) {
  SimBlocks blocks = label60();
  return withCrc(put(blocks, offset, hex));
}

SimBlocks withBadCrc(SimBlocks blocks) {
  blocks[19] ^= 0xFF;
  return blocks;
}

// Packed layout: identifier 0A-12-B at bytes 4-19, country 203 (0x0CB) and institution 74565
// (0x12345) in bytes 20-23.
SimBlocks packed134() {
  SimBlocks blocks = image("04 11 00 07 30 41 2D 31 32 2D 42");
  return put(blocks, 20, "0C B1 23 45");
}

// Initial label with the owner institution DK-710100 added.
constexpr const char* kOwnedList = "31 03 4B 93 40 02 01 A0 05 01 10 03 06 22 C1 E7 10 10 0F";
// Owner institution ABC, without a "-".
constexpr const char* kDashlessOwnerList = "31 03 4B 93 40 02 01 A0 05 01 10 03 02 08 87";

struct GetCase {
  const char* what;
  int model;
  SimBlocks blocks;
  const char* getter;
  int status;
  const char* text;
};

void PrintTo(const GetCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model << " " << c.getter;
}

class IdentityGet : public testing::TestWithParam<GetCase> {};

TEST_P(IdentityGet, ReadsTheFieldOfTheModel) {
  const GetCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.text(c.getter), std::make_pair(c.status, std::string(c.text)));
  if (c.status < 0) {
    EXPECT_EQ(bench.lastError(), c.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdentityGet,
    testing::Values(
        GetCase{"label", 60, label60(), kGetId, 0, "31801000123456"},
        GetCase{"label", 60, label60(), kGetCountry, 0, "CZ"},
        GetCase{"label", 60, label60(), kGetInstitution, 0, "ABA001"},
        GetCase{"label", 160, label60(), kGetId, 0, "31801000123456"},
        GetCase{"label", 160, label60(), kGetCountry, 0, "CZ"},
        // model 160 joins the country and the institution
        GetCase{"label", 160, label60(), kGetInstitution, 0, "CZABA001"},
        GetCase{"full width", 60, label60("ABCDEFGHIJKLMNOP", "DK", "12345678901"), kGetId, 0,
                "ABCDEFGHIJKLMNOP"},
        GetCase{"full width", 60, label60("ABCDEFGHIJKLMNOP", "DK", "12345678901"), kGetInstitution,
                0, "12345678901"},
        GetCase{"full width", 160, label60("ABCDEFGHIJKLMNOP", "DK", "12345678901"),
                kGetInstitution, 0, "DK12345678901"},
        // a country whose first byte is 0 is empty, whatever the second holds
        GetCase{"country 00 5A", 60, label60With(21, "00 5A"), kGetCountry, 0, ""},
        GetCase{"country 00 5A", 160, label60With(21, "00 5A"), kGetInstitution, 0, ""},
        GetCase{"wrong CRC", 60, withBadCrc(label60()), kGetId, -10, "<unset>"},
        GetCase{"wrong CRC", 60, withBadCrc(label60()), kGetCountry, -10, "<unset>"},
        GetCase{"wrong CRC", 160, withBadCrc(label60()), kGetInstitution, -10, "<unset>"},
        GetCase{"packed", 134, packed134(), kGetId, 0, "0A-12-B"},
        GetCase{"packed", 134, packed134(), kGetCountry, 0, "203"},
        GetCase{"packed", 134, packed134(), kGetInstitution, 0, "74565"},
        // no CRC under 134 and 170: a blank image reads as empty fields
        GetCase{"blank", 134, SimBlocks{}, kGetInstitution, 0, "0"},
        GetCase{"blank", 170, SimBlocks{}, kGetId, 0, ""},
        GetCase{"blank", 170, SimBlocks{}, kGetCountry, 0, ""},
        GetCase{"owned", 170, image(kOwnedList), kGetId, 0, "INIT"},
        GetCase{"owned", 170, image(kOwnedList), kGetCountry, 0, "DK"},
        GetCase{"owned", 170, image(kOwnedList), kGetInstitution, 0, "710100"},
        GetCase{"no owner", 170, image(kInitialList), kGetCountry, 0, ""},
        GetCase{"no owner", 170, image(kInitialList), kGetInstitution, 0, ""},
        // a text without "-" is the country and the institution at once
        GetCase{"dashless owner", 170, image(kDashlessOwnerList), kGetCountry, 0, "ABC"},
        GetCase{"dashless owner", 170, image(kDashlessOwnerList), kGetInstitution, 0, "ABC"}));

std::string crcRecord(const SimBlocks& blocks) {
  std::uint16_t crc = labelCrc(blocks);
  char text[96];
  std::snprintf(text, sizeof text, "crc1=%d, crc1(on chip)=%d, crc2=%d, crc2(on chip)=%d",
                crc & 0xFF, blocks[19], crc >> 8, blocks[20]);
  return text;
}

TEST(ItemId, GetterTracesEveryCheckAndTestsTheCrcUnderModel60) {
  FieldBench bench(60, label60());
  EXPECT_EQ(bench.text(kGetId).first, 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kGetId), info("trp=0"), info("CHECK_CONNECTION .. OK"),
                                    info("CHECK_INDEX .. OK"), info(crcRecord(label60())),
                                    info("CHECK_CRC .. OK"), info("31801000123456"),
                                    info("BibGetItemID -> OK")}));
}

TEST(ItemId, GetterTracesTheCrcStepUnderModel170WithoutATest) {
  FieldBench bench(170, image(kInitialList));
  EXPECT_EQ(bench.text(kGetId).first, 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kGetId), info("trp=0"), info("CHECK_CONNECTION .. OK"),
                                    info("CHECK_INDEX .. OK"), info("CHECK_CRC .. OK"),
                                    info("INIT"), info("BibGetItemID -> OK")}));
}

TEST(ItemId, GetterFailsOnAWrongCrcAfterItsRecord) {
  FieldBench bench(60, withBadCrc(label60()));
  EXPECT_EQ(bench.text(kGetId).first, -10);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kGetId), info("trp=0"), info("CHECK_CONNECTION .. OK"),
                                    info("CHECK_INDEX .. OK"),
                                    info(crcRecord(withBadCrc(label60()))), warning("-10")}));
}

TEST(OwnerLibrary, Model134GettersLogTheNumberBeforeTheText) {
  FieldBench bench(134, packed134());
  EXPECT_EQ(bench.text(kGetCountry).first, 0);
  EXPECT_EQ(bench.text(kGetInstitution).first, 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(kGetCountry),
                                    info("BibGetLibraryCountryID status (trp=0): 203"), info("203"),
                                    info("BibGetLibraryCountryID -> OK"), info(kGetInstitution),
                                    info("BibGetLibraryInstitutionID status (trp=0): 74565"),
                                    info("74565"), info("BibGetLibraryInstitutionID -> OK")}));
}

// The worked basic block: 11 01 01, identifier 123, country CZ, institution ABC001, whose CRC
// is 0x5923 (stored 23 59).
TEST(Identity, Model60SettersBuildTheWorkedBasicBlockOnTheTag) {
  for (int model : {60, 160}) {
    FieldBench bench(model, withCrc(image("11 01 01")));
    EXPECT_EQ(bench.set(kSetId, "123"), 0);
    EXPECT_EQ(bench.set(kSetCountry, "CZ"), 0);
    EXPECT_EQ(bench.set(kSetInstitution, "ABC001"), 0);
    EXPECT_EQ(bench.records(),
              (std::vector<LogRecord>{info(kSetId), info("123"), info("BibSetItemID -> OK"),
                                      info(kSetCountry), info("CZ"),
                                      info("BibSetLibraryCountryID -> OK"), info(kSetInstitution),
                                      info("ABC001"), info("BibSetLibraryInstitutionID -> OK")}));
    SimBlocks expected = image("11 01 01 31 32 33");
    put(expected, 19, "23 59 43 5A 41 42 43 30 30 31");
    EXPECT_EQ(hexOf(bench.written()), hexOf(expected)) << "model " << model;
    EXPECT_EQ(bench.text(kGetInstitution).second, model == 160 ? "CZABC001" : "ABC001");
  }
}

TEST(Identity, Model60TextsClearTheRestOfTheirField) {
  FieldBench bench(60, label60("ABCDEFGHIJKLMNOP", "DK", "12345678901"));
  EXPECT_EQ(bench.set(kSetId, "AB"), 0);
  EXPECT_EQ(bench.set(kSetCountry, "C"), 0);
  EXPECT_EQ(bench.set(kSetInstitution, ""), 0);
  SimBlocks expected = image("11 01 01 41 42");
  expected = withCrc(put(expected, 21, "43"));
  EXPECT_EQ(hexOf(bench.written()), hexOf(expected));
  EXPECT_EQ(bench.text(kGetId).second, "AB");
  EXPECT_EQ(bench.set(kSetCountry, ""), 0);
  EXPECT_EQ(bench.text(kGetCountry), std::make_pair(0, std::string()));
}

TEST(Identity, Model60SettersMendAWrongCrc) {
  FieldBench bench(60, withBadCrc(label60()));
  EXPECT_EQ(bench.text(kGetCountry).first, -10);
  EXPECT_EQ(bench.set(kSetCountry, "DK"), 0);
  EXPECT_EQ(bench.text(kGetCountry), std::make_pair(0, std::string("DK")));
  EXPECT_EQ(bench.text(kGetId), std::make_pair(0, std::string("31801000123456")));
}

TEST(Identity, Model134NumbersShareByte21WithoutTouchingEachOther) {
  FieldBench bench(134, image("04 11"));
  EXPECT_EQ(bench.set(kSetId, "123"), 0);
  EXPECT_EQ(bench.set(kSetCountry, "4095"), 0);
  EXPECT_EQ(bench.set(kSetInstitution, "1048575"), 0);
  SimBlocks expected = image("04 11 00 00 31 32 33");
  EXPECT_EQ(hexOf(bench.written()), hexOf(put(expected, 20, "FF FF FF FF")));

  EXPECT_EQ(bench.set(kSetCountry, "0042"), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(put(expected, 20, "02 AF FF FF")));
  EXPECT_EQ(bench.text(kGetCountry).second, "42");
  EXPECT_EQ(bench.text(kGetInstitution).second, "1048575");

  EXPECT_EQ(bench.set(kSetInstitution, ""), 0);
  EXPECT_EQ(hexOf(bench.written()), hexOf(put(expected, 20, "02 A0 00 00")));
  EXPECT_EQ(bench.text(kGetCountry).second, "42");
}

// From the initial item label: the owner institution is added behind the list and listed in
// the content parameter, then replaced in its place; the identifier replaces the first element
// and the list moves up by the byte it saves.
TEST(Identity, Model170SettersFollowTheWorkedList) {
  FieldBench bench(170, image(kInitialList));
  EXPECT_EQ(bench.set(kSetCountry, "DK"), 0);
  EXPECT_EQ(hexOf(bench.written()), "31 03 4B 93 40 02 01 A0 05 01 10 03 02 22 C1");
  EXPECT_EQ(bench.set(kSetInstitution, "710100"), 0);
  EXPECT_EQ(hexOf(bench.written()), kOwnedList);
  EXPECT_EQ(bench.set(kSetId, "12345"), 0);
  EXPECT_EQ(hexOf(bench.written()), "11 02 30 39 02 01 A0 05 01 10 03 06 22 C1 E7 10 10 0F");
  EXPECT_EQ(bench.text(kGetId).second, "12345");
  EXPECT_EQ(bench.text(kGetCountry).second, "DK");
  EXPECT_EQ(bench.text(kGetInstitution).second, "710100");
}

TEST(Identity, Model170IdentifierReplacesWhateverElementComesFirst) {
  FieldBench bench(170, image("05 01 10 02 01 20 07 02 41 42"));
  EXPECT_EQ(bench.set(kSetId, "AB"), 0);
  EXPECT_EQ(hexOf(bench.written()), "31 02 08 80 02 01 20 07 02 41 42");
}

struct IdCase {
  const char* id;
  const char* element;  // the identifier element written in place of "INIT"
};

void PrintTo(const IdCase& c, std::ostream* os) {
  *os << "\"" << c.id << "\"";
}

class Model170Identifier : public testing::TestWithParam<IdCase> {};

// Every identifier is written with data, so the elements after it stay within every search's
// reach: the owner library, the check-out permission and the item kind still read, and a later
// setter still finds its element.
TEST_P(Model170Identifier, KeepsTheLaterElementsReadable) {
  const IdCase& c = GetParam();
  FieldBench bench(170, image(kOwnedList));
  EXPECT_EQ(bench.set(kSetId, c.id), 0);
  const std::string list = std::string(c.element) + " 02 01 A0 05 01 10 03 06 22 C1 E7 10 10 0F 00";
  EXPECT_EQ(hexAsFar(bench.written(), list), list);
  EXPECT_EQ(bench.text(kGetId), std::make_pair(0, std::string(c.id)));
  EXPECT_EQ(bench.text(kGetCountry), std::make_pair(0, std::string("DK")));
  EXPECT_EQ(bench.get("BibGetItemCheckOutAllowed"), 1);
  EXPECT_EQ(bench.get("BibGetIsItemLabel"), 1);
  EXPECT_EQ(bench.set(kSetInstitution, "DLC"), 0);
  EXPECT_EQ(bench.text(kGetInstitution), std::make_pair(0, std::string("DLC")));
}

INSTANTIATE_TEST_SUITE_P(Table, Model170Identifier,
                         testing::Values(IdCase{"0", "11 01 00"},      // the number 0 is one byte
                                         IdCase{"00", "51 02 60 C0"},  // 7-bit keeps both zeros
                                         IdCase{"7", "11 01 07"}, IdCase{"12345", "11 02 30 39"}));

// Other systems pad 6-bit data with 100000 and 7-bit data with 1 bits; such a pad reads as no
// character, and the elements behind it are found as before.
INSTANTIATE_TEST_SUITE_P(
    Pads, IdentityGet,
    testing::Values(GetCase{"6-bit pad of other systems", 170,
                            image("41 03 07 10 A0 02 01 A0 05 01 10 03 06 22 C1 E7 10 10 0F"),
                            kGetId, 0, "A1B"},
                    GetCase{"6-bit pad of other systems", 170,
                            image("41 03 07 10 A0 02 01 A0 05 01 10 03 06 22 C1 E7 10 10 0F"),
                            kGetCountry, 0, "DK"},
                    GetCase{"7-bit pad of other systems", 170,
                            image("51 07 C3 8B 1E 4C B9 B3 FF 02 01 A0 05 01 10 03 02 22 C1"),
                            kGetId, 0, "abcdefg"},
                    GetCase{"7-bit pad of other systems", 170,
                            image("51 07 C3 8B 1E 4C B9 B3 FF 02 01 A0 05 01 10 03 02 22 C1"),
                            kGetCountry, 0, "DK"},
                    // seven 0 pad bits read as a character 0, which ends the text
                    GetCase{"7-bit pad of 0 bits", 170,
                            image("51 07 C3 8B 1E 4C B9 B3 80 02 01 20 05 01 10"), kGetId, 0,
                            "abcdefg"},
                    GetCase{"6-bit without pad", 170, image("41 03 04 2C 72 02 01 20 05 01 10"),
                            kGetId, 0, "AB12"}));

struct IdRoundTrip {
  const char* text;
  const char* element;  // as the setter writes it
};

// The text in quotes, a byte outside the printable ASCII as \xHH.
void PrintTo(const IdRoundTrip& c, std::ostream* os) {
  *os << '"';
  for (const char* p = c.text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    *os << (byte >= 0x20 && byte < 0x7F ? std::string(1, *p) : std::string(escaped));
  }
  *os << '"';
}

class IdentifierRoundTrip : public testing::TestWithParam<IdRoundTrip> {};

// Every identifier the setter writes reads back as written: where a trailing blank or 0x7F
// would read as another system's pad, the setter takes another compaction.
TEST_P(IdentifierRoundTrip, Model170IdentifierReadsBackAsWritten) {
  const IdRoundTrip& c = GetParam();
  FieldBench bench(170, image(kInitialList));
  EXPECT_EQ(bench.set(kSetId, c.text), 0);
  EXPECT_EQ(hexOf(bench.written()), std::string(c.element) + " 02 01 20 05 01 10");
  EXPECT_EQ(bench.text(kGetId), std::make_pair(0, std::string(c.text)));
}

INSTANTIATE_TEST_SUITE_P(
    Pads, IdentifierRoundTrip,
    testing::Values(IdRoundTrip{"A1B", "41 03 07 10 A0"},      // 6-bit, six pad bits
                    IdRoundTrip{"A1 ", "41 03 07 18 20"},      // a blank before the pad
                    IdRoundTrip{"A1B ", "51 04 82 C6 12 00"},  // 6-bit data would be A1B's
                    IdRoundTrip{"ABC1234 ", "51 07 83 0A 1B 16 4C DA 20"},
                    IdRoundTrip{"abcdefg", "51 07 C3 8B 1E 4C B9 B3 80"},  // seven 0 pad bits
                    IdRoundTrip{"abcdefg\x7F", "61 08 61 62 63 64 65 66 67 7F"},
                    IdRoundTrip{"a\x7F", "51 02 C3 FC"}));

struct OwnerEdit {
  const char* start;
  const char* setter;
  const char* value;
  const char* country;
  const char* institution;
};

void PrintTo(const OwnerEdit& c, std::ostream* os) {
  *os << c.start << " " << c.setter << " " << c.value;
}

class OwnerEdits : public testing::TestWithParam<OwnerEdit> {};

TEST_P(OwnerEdits, ChangeOnePartOfTheOwnerText) {
  const OwnerEdit& c = GetParam();
  FieldBench bench(170, image(c.start));
  EXPECT_EQ(bench.set(c.setter, c.value), 0);
  EXPECT_EQ(bench.text(kGetCountry).second, c.country);
  EXPECT_EQ(bench.text(kGetInstitution).second, c.institution);
}

INSTANTIATE_TEST_SUITE_P(
    Model170, OwnerEdits,
    testing::Values(OwnerEdit{kDashlessOwnerList, kSetCountry, "DK", "DK", "ABC"},    // DK-ABC
                    OwnerEdit{kDashlessOwnerList, kSetInstitution, "X", "ABC", "X"},  // ABC-X
                    OwnerEdit{kInitialList, kSetCountry, "DK", "DK", ""},             // DK-
                    OwnerEdit{kInitialList, kSetInstitution, "X", "", "X"},           // -X
                    OwnerEdit{kOwnedList, kSetCountry, "US", "US", "710100"},
                    OwnerEdit{kOwnedList, kSetInstitution, "DLC", "DK", "DLC"},
                    // empty parts: the text "-" still has data (03 01 07)
                    OwnerEdit{kInitialList, kSetCountry, "", "", ""},
                    OwnerEdit{kOwnedList, kSetCountry, "", "", "710100"}));

struct DashCase {
  const char* what;
  int model;
  SimBlocks blocks;
  const char* setter;
  const char* value;
  int status;
  const char* country;
  const char* institution;
};

void PrintTo(const DashCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model << " " << c.setter << " \"" << c.value << "\"";
}

class OwnerDashes : public testing::TestWithParam<DashCase> {};

// Under model 170 the country ends at the owner text's first "-": a country holding "-" would
// read back cut there and give the rest to the institution, so it is refused and changes
// nothing. An institution holding "-" lies after the first "-" and reads back whole.
TEST_P(OwnerDashes, CountryWithADashIsRefusedUnderModel170) {
  const DashCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.set(c.setter, c.value), c.status);
  if (c.status != 0) {
    EXPECT_EQ(bench.lastError(), c.status);
    EXPECT_EQ(hexOf(bench.written()), hexOf(c.blocks));
  }
  EXPECT_EQ(bench.text(kGetCountry).second, c.country);
  EXPECT_EQ(bench.text(kGetInstitution).second, c.institution);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnerDashes,
    testing::Values(
        DashCase{"owned", 170, image(kOwnedList), kSetCountry, "D-", -15, "DK", "710100"},
        DashCase{"owned", 170, image(kOwnedList), kSetCountry, "-", -15, "DK", "710100"},
        DashCase{"dashless owner", 170, image(kDashlessOwnerList), kSetCountry, "-D", -15, "ABC",
                 "ABC"},
        DashCase{"no owner", 170, image(kInitialList), kSetCountry, "D-", -15, "", ""},
        DashCase{"owned", 170, image(kOwnedList), kSetInstitution, "A-B", 0, "DK", "A-B"},
        DashCase{"dashless owner", 170, image(kDashlessOwnerList), kSetInstitution, "-X", 0, "ABC",
                 "-X"},
        DashCase{"no owner", 170, image(kInitialList), kSetInstitution, "A-", 0, "", "A-"},
        // the fixed layouts keep the two characters as they are
        DashCase{"label", 60, label60(), kSetCountry, "D-", 0, "D-", "ABA001"}));

// A list of 107 bytes: its type-of-usage element carries 96 data bytes.
SimBlocks fullList() {
  SimBlocks blocks = image("31 03 4B 93 40 02 01 20 05 60 10");
  for (std::size_t i = 11; i < 106; ++i) blocks[i] = 0x55;
  return blocks;
}

struct RefusedCase {
  const char* what;
  int model;
  SimBlocks blocks;
  const char* setter;
  const char* value;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.what << " model " << c.model << " " << c.setter << " \"" << c.value << "\"";
}

class IdentityRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(IdentityRefused, FailsWith15AndLeavesTheImage) {
  const RefusedCase& c = GetParam();
  FieldBench bench(c.model, c.blocks);
  EXPECT_EQ(bench.set(c.setter, c.value), -15);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(c.setter), warning("-15")}));
  EXPECT_EQ(bench.lastError(), -15);
  EXPECT_EQ(hexOf(bench.written()), hexOf(c.blocks));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdentityRefused,
    testing::Values(
        RefusedCase{"17 characters", 60, label60(), kSetId, "ABCDEFGHIJKLMNOPQ"},
        RefusedCase{"3 characters", 60, label60(), kSetCountry, "CZE"},
        RefusedCase{"12 characters", 160, label60(), kSetInstitution, "123456789012"},
        RefusedCase{"17 characters", 134, packed134(), kSetId, "ABCDEFGHIJKLMNOPQ"},
        RefusedCase{"4096", 134, packed134(), kSetCountry, "4096"},
        RefusedCase{"sign", 134, packed134(), kSetCountry, "-1"},
        RefusedCase{"blank", 134, packed134(), kSetCountry, " 42"},
        RefusedCase{"letter", 134, packed134(), kSetCountry, "4A"},
        RefusedCase{"beyond 32 bits", 134, packed134(), kSetCountry, "99999999999"},
        RefusedCase{"1048576", 134, packed134(), kSetInstitution, "1048576"},
        RefusedCase{"sign", 134, packed134(), kSetInstitution, "+5"},
        RefusedCase{"17 characters", 170, image(kOwnedList), kSetId, "ABCDEFGHIJKLMNOPQ"},
        RefusedCase{"3 characters", 170, image(kOwnedList), kSetCountry, "CZE"},
        RefusedCase{"12 characters", 170, image(kOwnedList), kSetInstitution, "123456789012"},
        // an element without data would hide the owner library and the type of usage
        RefusedCase{"empty identifier", 170, image(kOwnedList), kSetId, ""},
        RefusedCase{"empty identifier", 170, image(kInitialList), kSetId, ""},
        // no content parameter to list an added element in
        RefusedCase{"blank image", 170, SimBlocks{}, kSetCountry, "DK"},
        // the longer identifier would push the list past byte 111
        RefusedCase{"full list", 170, fullList(), kSetId, "ABCDEFGHIJKLMNOP"}));

TEST(Identity, NullTextIsRefused) {
  for (const char* setter : {kSetId, kSetCountry, kSetInstitution}) {
    FieldBench bench(60, label60());
    EXPECT_EQ(bench.set(setter, static_cast<const char*>(nullptr)), -15) << setter;
    EXPECT_EQ(hexOf(bench.written()), hexOf(label60()));
  }
}

TEST(Identity, GetterWithoutAPointerLeavesTheTextInTheResultBuffer) {
  FieldBench bench(60, label60());
  EXPECT_EQ(bench.lib.call<int>(kGetId, 0, static_cast<char**>(nullptr)), 0);
  EXPECT_EQ(bench.lib.result().text, "31801000123456");
}

}  // namespace
}  // namespace lumitag::test
