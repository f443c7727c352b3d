/*
 * Tests the checked-out exports against a simulated tag on a TagBench. Reading compares the tag's
 * AFI with the AFIOut and AFIIn values of [DefaultDataModel], checking AFIOut first, and setting
 * writes one of those two values to the tag. modelIni builds the INI, and each table case checks
 * the return value, the exact log records, the tag's AFI afterwards and, for send failures, the
 * last error. The defaults, AFIOut 0xC2 and AFIIn 0x07, are the values left in effect when a key
 * is missing.
 */
#include <ostream>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

// A negative send result; the failure table expects it to map to -9, while the positive status
// results map to -11.
constexpr int kKitError = -4030;

// An empty argument leaves that key out so the default applies; lines end in CRLF.
std::string modelIni(const std::string& afiIn, const std::string& afiOut) {
  std::string ini = "[DefaultDataModel]\r\n";
  if (!afiIn.empty()) ini += "AFIIn=" + afiIn + "\r\n";
  if (!afiOut.empty()) ini += "AFIOut=" + afiOut + "\r\n";
  return ini;
}

// Reading the state of a tag with a given AFI under given settings.
struct ReadCase {
  const char* afiIn;  // "" for the default
  const char* afiOut;
  std::uint8_t tagAfi;
  // 1 checked out, 0 checked in, -11 when the tag AFI matches neither setting.
  int expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << "in \"" << c.afiIn << "\" out \"" << c.afiOut << "\" tag " << int{c.tagAfi};
}

class CheckedOutRead : public testing::TestWithParam<ReadCase> {};

TEST_P(CheckedOutRead, ComparesTheTagsAfiWithTheSettings) {
  const ReadCase& c = GetParam();
  SimTag tag = freshTag();
  tag.afi = c.tagAfi;
  TagBench bench({tag}, {}, modelIni(c.afiIn, c.afiOut));
  EXPECT_EQ(bench.lib.call<int>("BibGetItemCheckedOut", 0), c.expected);

  char value[64];
  // The middle record shows the tag AFI in hex, then in decimal: 0xC2 gives "Checked Out Value is
  // C2 (194)".
  std::snprintf(value, sizeof value, "Checked Out Value is %X (%d)", c.tagAfi, c.tagAfi);
  // A negative result is logged as WARNING with its number, and any other result as INFO.
  LogRecord last =
      c.expected < 0 ? warning(std::to_string(c.expected)) : info(std::to_string(c.expected));
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibGetItemCheckedOut"), info(value), last}));
}

// "0" as AFIIn makes tag AFI 0x00 read as checked in; "1C2" parses as 450, which no one-byte AFI
// can equal, so the result is -11.
INSTANTIATE_TEST_SUITE_P(Settings, CheckedOutRead,
                         testing::Values(ReadCase{"", "", 0xC2, 1}, ReadCase{"", "", 0x07, 0},
                                         ReadCase{"", "", 0x00, -11},
                                         // equal values: afiOut is tested first
                                         ReadCase{"C2", "C2", 0xC2, 1}, ReadCase{"0", "", 0x00, 0},
                                         // three digits: no tag AFI can equal them
                                         ReadCase{"", "1C2", 0xC2, -11}));

// Here the middle record shows the requested value, not the AFI written: 1 writes 0xC2 and 0
// writes 0x07, and each reads back as the state that was set.
TEST(CheckOutState, RoundTripWritesTheConfiguredValues) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", 0, 1), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibSetItemCheckedOut"), info("Checked Out Value is 1"),
                                    info("BibSetItemCheckedOut -> OK")}));
  EXPECT_EQ(bench.tag(0).afi, 0xC2);
  EXPECT_EQ(bench.lib.call<int>("BibGetItemCheckedOut", 0), 1);

  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", 0, 0), 0);
  EXPECT_EQ(bench.tag(0).afi, 0x07);
  EXPECT_EQ(bench.lib.call<int>("BibGetItemCheckedOut", 0), 0);
}

// Any value other than 0 is treated like 1 for the AFI written, but the log keeps the value as
// passed.
TEST(CheckOutState, AnyNonZeroValueChecksOutAndIsLoggedAsPassed) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", 0, 5), 0);
  EXPECT_EQ(countRecord(bench.records(), info("Checked Out Value is 5")), 1u);
  EXPECT_EQ(bench.tag(0).afi, 0xC2);
}

// Worked numbers: 450 is 0x1C2, so its low byte 0xC2 is written; the read then compares 0xC2 with
// 450, finds no match and returns -11.
TEST(CheckOutState, ThreeDigitAfiOutWritesItsLowByteAndThenReadsAsUnknown) {
  TagBench bench({freshTag()}, {}, modelIni("", "1C2"));
  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", 0, 1), 0);
  EXPECT_EQ(bench.tag(0).afi, 0xC2);
  EXPECT_EQ(bench.lib.call<int>("BibGetItemCheckedOut", 0), -11);
}

// Only the AFI changes: after a page write the memory blocks still equal the copy taken before.
TEST(CheckOutState, MemoryImageIsLeftAlone) {
  TagBench bench;
  SimBlocks blocks = bench.tag(0).blocks;
  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", 0, 1), 0);
  EXPECT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, blocks);
}

// faultCommand names the request whose next send is answered with sendResult, once.
struct SendCase {
  const char* name;
  const char* faultCommand;
  int sendResult;
  int expected;
};

void PrintTo(const SendCase& c, std::ostream* os) {
  *os << c.name << " send " << c.sendResult;
}

class CheckOutSend : public testing::TestWithParam<SendCase> {};

// A tag that did not answer has no known state, whatever the settings: even with AFIIn 0 (the
// value an absent tag would otherwise seem to report) the read fails with -11.
TEST_P(CheckOutSend, FailsAsTheFailureTableSays) {
  const SendCase& c = GetParam();
  SimTag tag = freshTag();
  tag.afi = 0x00;
  TagBench bench({tag}, {once(c.faultCommand, c.sendResult)}, modelIni("0", ""));
  std::string name = c.name;
  // The get export takes only the index; the set export also takes the value 1.
  int result = name == "BibGetItemCheckedOut" ? bench.lib.call<int>(c.name, 0)
                                              : bench.lib.call<int>(c.name, 0, 1);
  EXPECT_EQ(result, c.expected);
  // No "Checked Out Value" record is logged, because the failure comes first; the tag keeps AFI
  // 0x00 and the last error equals the result.
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info(name), warning(std::to_string(c.expected))}));
  EXPECT_EQ(bench.tag(0).afi, 0x00);
  EXPECT_EQ(bench.lastError(), c.expected);
}

// Each row arms a single fault; instance names come out as, for example,
// BibGetItemCheckedOut_Status1 or BibSetItemCheckedOut_KitError.
INSTANTIATE_TEST_SUITE_P(Table, CheckOutSend,
                         testing::Values(SendCase{"BibGetItemCheckedOut", "B0:2B", 0x01, -11},
                                         SendCase{"BibGetItemCheckedOut", "B0:2B", 0x03, -11},
                                         SendCase{"BibGetItemCheckedOut", "B0:2B", kKitError, -9},
                                         SendCase{"BibSetItemCheckedOut", "B0:27", 0x01, -11},
                                         SendCase{"BibSetItemCheckedOut", "B0:27", 0x03, -11},
                                         SendCase{"BibSetItemCheckedOut", "B0:27", kKitError, -9}),
                         [](const testing::TestParamInfo<SendCase>& p) {
                           std::string result = p.param.sendResult < 0
                                                    ? "KitError"
                                                    : "Status" + std::to_string(p.param.sendResult);
                           return std::string(p.param.name) + "_" + result;
                         });

// The bench holds one tag, so index 1 and index -1 both give -14; each call logs only its entry
// record, and the tag keeps its default AFI 0x07.
TEST(CheckOutState, IndexOutsideTheTableSendsNothing) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("BibGetItemCheckedOut", 1), -14);
  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", -1, 1), -14);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibGetItemCheckedOut"), info("BibSetItemCheckedOut")}));
  EXPECT_EQ(bench.tag(0).afi, 0x07);
}

}  // namespace
}  // namespace lumitag::test
