/*
 * Exercises the BibSetAFI and BibGetAFI exports of the loaded library against simulated tags on a
 * TagBench. Each test calls exports by name, then compares the returned status, the log records,
 * the AFI each simulated tag holds, lastError and, in one case, the protocol trace. Tags the tests
 * leave untouched are expected to keep AFI 0x07. A parameterized table drives single injected send
 * results through both exports, and separate tests cover absent tags, a protected AFI, a null
 * pointer and indexes outside the table.
 */
#include <ostream>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

// A negative send result stands for a kit failure; the table expects the export to turn it into -9
// and set lastError to -9.
constexpr int kKitError = -4030;

TEST(AfiCommands, SetThenGetRoundTripsThroughTheTag) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", 0, 0xC2), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibSetAFI"), info("BibSetAFI status (trp=0): 0x0 (0)"),
                                    info("AFI value is 0xC2 (194)"), info("BibSetAFI -> OK")}));
  EXPECT_EQ(bench.tag(0).afi, 0xC2);

  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);  // forget what the reader holds
  // The restart lets the following records check start with BibGetAFI's own entries.
  bench.restart();
  unsigned char afi = 0;
  // The inventory dropped what the reader held, so 0xC2 can only have come from the tag.
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 0, &afi), 0);
  EXPECT_EQ(afi, 0xC2);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibGetAFI"), info("BibGetAFI status (trp=0): 0x0 (0)"),
                                    info("AFI value is 0xC2 (194)"), info("BibGetAFI -> OK")}));
}

TEST(AfiCommands, OnlyTheLowEightBitsAreWritten) {
  TagBench bench;
  // 0x1C2 is passed as an int; only its low byte 0xC2 reaches the tag and the log.
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", 0, 0x1C2), 0);
  EXPECT_EQ(bench.tag(0).afi, 0xC2);
  EXPECT_EQ(countRecord(bench.records(), info("AFI value is 0xC2 (194)")), 1u);
}

TEST(AfiCommands, SecondTagIsAddressedByItsOwnUid) {
  SimTag second = freshTag("E004013012345678");
  second.afi = 0x1E;
  TagBench bench({freshTag(), second});
  unsigned char afi = 0;
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 1, &afi), 0);
  EXPECT_EQ(afi, 0x1E);
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", 1, 0x99), 0);
  // Tag 0 keeps its 0x07: the write went only to the UID of record 1.
  EXPECT_EQ(bench.tag(0).afi, 0x07);
  EXPECT_EQ(bench.tag(1).afi, 0x99);
  EXPECT_EQ(countRecord(bench.records(), info("BibSetAFI status (trp=1): 0x0 (0)")), 1u);
}

// The UID text as the protocol trace shows it: "E0 04 01 ...".
std::string traceBytes(const std::string& uid) {
  // Splits the hex text into pairs joined by blanks: "E00401" becomes "E0 04 01".
  std::string text;
  for (std::size_t i = 0; i < uid.size(); i += 2) {
    if (!text.empty()) text += ' ';
    text += uid.substr(i, 2);
  }
  return text;
}

// After an inventory that failed at the RF reset the table still names the tags of the one
// before. Each AFI request addresses the tag of the record asked, with the mode it has after
// every inventory (the inventory's own mode is not addressed): no other tag answers for it.
TEST(AfiCommands, RequestsAddressTheirTagAfterAFailedRfReset) {
  // readStatus is what both AFI calls return; checkedOut is what BibGetItemCheckedOut returns for
  // record 1.
  struct Case {
    const char* what;
    bool askedTagPresent;
    int readStatus;
    int checkedOut;
  };
  const Case cases[] = {
      {"both tags in the field", true, 0, 0},
      {"the tag asked for gone", false, 1, -11},
  };
  const std::string uid = "E004013012345678";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimTag other = freshTag();
    other.afi = 0xC2;  // checked out, unlike the tag asked for
    TagBench bench({other, freshTag(uid)});
    unsigned char afi = 0;
    // This read leaves 0x07 in the reader's entry for record 1, which a later read of an absent
    // tag still delivers.
    ASSERT_EQ(bench.lib.call<int>("BibGetAFI", 1, &afi), 0);  // the reader now holds 0x07
    FieldBuilder field = FieldBuilder::parse(bench.lib.fieldText());
    field.tags.back().present = c.askedTagPresent;
    // The injected fault makes the next BibInventory fail with -9, so the table keeps the two
    // records from before.
    field.fault("69", 0x01, 1);
    writeFile(bench.lib.fieldPath(), field.json());
    ASSERT_EQ(bench.lib.call<int>("BibInventory"), -9);
    // The trace length before the calls under test, so only their sends are counted below.
    const std::size_t traced = bench.lib.protocolTrace().size();

    afi = 0;
    EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 1, &afi), c.readStatus);
    EXPECT_EQ(afi, 0x07);
    EXPECT_EQ(bench.lib.call<int>("BibGetItemCheckedOut", 1), c.checkedOut);
    EXPECT_EQ(bench.lib.call<int>("BibSetAFI", 1, 0x99), c.readStatus);

    EXPECT_EQ(bench.tag(0).afi, 0xC2);
    EXPECT_EQ(bench.tag(1).afi, c.askedTagPresent ? 0x99 : 0x07);
    const std::string sent = bench.lib.protocolTrace().substr(traced);
    // Exactly two requests beginning 2B 09 carry the UID of record 1, one from each read export,
    // and none is sent without it.
    EXPECT_EQ(countOf(sent, " send 0xB0: 2B 09 " + traceBytes(uid) + "\n"), 2u);
    EXPECT_EQ(countOf(sent, " send 0xB0: 27 01 " + traceBytes(uid) + " 99\n"), 1u);
  }
}

// A positive reader status is handed back, not failed; only a failing kit is -9.
struct SendCase {
  // faultCommand keys the once() fault, sendResult is the result it injects for that command's
  // single send.
  const char* name;
  const char* faultCommand;
  int sendResult;
  int expectedReturn;
  int expectedLastError;
};

void PrintTo(const SendCase& c, std::ostream* os) {
  *os << c.name << " " << c.faultCommand << " -> " << c.sendResult;
}

class AfiSend : public testing::TestWithParam<SendCase> {};

TEST_P(AfiSend, HandsTheReaderStatusBack) {
  const SendCase& c = GetParam();
  TagBench bench({freshTag()}, {once(c.faultCommand, c.sendResult)});
  std::string name = c.name;
  unsigned char afi = 0x55;
  // BibGetAFI takes a pointer and BibSetAFI a value, so the call's arguments depend on the name.
  int result = name == "BibGetAFI" ? bench.lib.call<int>(c.name, 0, &afi)
                                   : bench.lib.call<int>(c.name, 0, 0x99);
  EXPECT_EQ(result, c.expectedReturn);

  std::vector<LogRecord> records = bench.records();
  char status[96];
  // BibSetAFI with 0x03 gives "BibSetAFI status (trp=0): 0x3 (3)"; kKitError prints its unsigned
  // hex form.
  std::snprintf(status, sizeof status, "%s status (trp=0): 0x%X (%d)", c.name,
                static_cast<unsigned>(c.sendResult), c.sendResult);
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[1], info(status));
  if (c.expectedLastError == 0) {
    EXPECT_EQ(records.back(), info(name + " -> OK"));
  } else {
    EXPECT_EQ(records.back(), warning("-9"));
    EXPECT_EQ(afi, 0x55);  // the caller's byte is left alone
  }
  // In every case the injected result replaces the tag's answer, so the tag keeps its AFI.
  EXPECT_EQ(bench.tag(0).afi, 0x07);
  EXPECT_EQ(bench.lastError(), c.expectedLastError);
}

INSTANTIATE_TEST_SUITE_P(Table, AfiSend,
                         testing::Values(SendCase{"BibSetAFI", "B0:27", 0x01, 0x01, 0},
                                         SendCase{"BibSetAFI", "B0:27", 0x03, 0x03, 0},
                                         SendCase{"BibSetAFI", "B0:27", kKitError, -9, -9},
                                         SendCase{"BibGetAFI", "B0:2B", 0x01, 0x01, 0},
                                         SendCase{"BibGetAFI", "B0:2B", 0x03, 0x03, 0},
                                         SendCase{"BibGetAFI", "B0:2B", kKitError, -9, -9}),
                         [](const testing::TestParamInfo<SendCase>& p) {
                           // Names such as BibSetAFI_Status1 or BibGetAFI_KitError; a minus sign
                           // may not appear in a test name.
                           std::string result = p.param.sendResult < 0
                                                    ? "KitError"
                                                    : "Status" + std::to_string(p.param.sendResult);
                           return std::string(p.param.name) + "_" + result;
                         });

// A tag gone from the field: the AFI the write put into the reader's entry is what the read
// then delivers, and neither touches lastError.
TEST(AfiCommands, TagThatDoesNotAnswerDeliversTheAfiTheReaderHeld) {
  // Each command's single send reports 0x01, as if the tag had not answered.
  TagBench bench({freshTag()}, {once("B0:27", 0x01), once("B0:2B", 0x01)});
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", 0, 0x99), 1);
  unsigned char afi = 0;
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 0, &afi), 1);
  EXPECT_EQ(afi, 0x99);
  EXPECT_EQ(bench.tag(0).afi, 0x07);
  EXPECT_EQ(bench.lastError(), 0);
}

TEST(AfiCommands, ProtectedAfiAnswersWithTheTagsErrorStatus) {
  SimTag tag = freshTag();
  tag.afiProtected = true;
  TagBench bench({tag});
  int status = bench.lib.call<int>("BibSetAFI", 0, 0x99);
  // A status above 1 comes from the tag's refusal, yet the export still logs OK and leaves
  // lastError at 0.
  EXPECT_GT(status, 1);
  EXPECT_EQ(bench.records().back(), info("BibSetAFI -> OK"));
  EXPECT_EQ(bench.tag(0).afi, 0x07);
  EXPECT_EQ(bench.lastError(), 0);
}

TEST(AfiCommands, NullAfiPointerReceivesNothing) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 0, static_cast<unsigned char*>(nullptr)), 0);
  EXPECT_EQ(bench.records().back(), info("BibGetAFI -> OK"));
}

TEST(AfiCommands, IndexOutsideTheTableSendsNothing) {
  TagBench bench;
  unsigned char afi = 0x55;
  // Index 1 lies past a one-tag table and -1 below it: both return -14 and log only their entry
  // records.
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 1, &afi), -14);
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", -1, 0x99), -14);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info("BibGetAFI"), info("BibSetAFI")}));
  EXPECT_EQ(afi, 0x55);
  EXPECT_EQ(bench.lastError(), -14);
}

}  // namespace
}  // namespace lumitag::test
