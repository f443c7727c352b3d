#include <ostream>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

constexpr int kKitError = -4030;

TEST(AfiCommands, SetThenGetRoundTripsThroughTheTag) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", 0, 0xC2), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibSetAFI"), info("BibSetAFI status (trp=0): 0x0 (0)"),
                                    info("AFI value is 0xC2 (194)"), info("BibSetAFI -> OK")}));
  EXPECT_EQ(bench.tag(0).afi, 0xC2);

  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);  // forget what the reader holds
  bench.restart();
  unsigned char afi = 0;
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 0, &afi), 0);
  EXPECT_EQ(afi, 0xC2);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibGetAFI"), info("BibGetAFI status (trp=0): 0x0 (0)"),
                                    info("AFI value is 0xC2 (194)"), info("BibGetAFI -> OK")}));
}

TEST(AfiCommands, OnlyTheLowEightBitsAreWritten) {
  TagBench bench;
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
  EXPECT_EQ(bench.tag(0).afi, 0x07);
  EXPECT_EQ(bench.tag(1).afi, 0x99);
  EXPECT_EQ(countRecord(bench.records(), info("BibSetAFI status (trp=1): 0x0 (0)")), 1u);
}

// A positive reader status is handed back, not failed; only a failing kit is -9.
struct SendCase {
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
  int result = name == "BibGetAFI" ? bench.lib.call<int>(c.name, 0, &afi)
                                   : bench.lib.call<int>(c.name, 0, 0x99);
  EXPECT_EQ(result, c.expectedReturn);

  std::vector<LogRecord> records = bench.records();
  char status[96];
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
                           std::string result = p.param.sendResult < 0
                                                    ? "KitError"
                                                    : "Status" + std::to_string(p.param.sendResult);
                           return std::string(p.param.name) + "_" + result;
                         });

// A tag gone from the field: the AFI the write put into the reader's entry is what the read
// then delivers, and neither touches lastError.
TEST(AfiCommands, TagThatDoesNotAnswerDeliversTheAfiTheReaderHeld) {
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
  EXPECT_EQ(bench.lib.call<int>("BibGetAFI", 1, &afi), -14);
  EXPECT_EQ(bench.lib.call<int>("BibSetAFI", -1, 0x99), -14);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info("BibGetAFI"), info("BibSetAFI")}));
  EXPECT_EQ(afi, 0x55);
  EXPECT_EQ(bench.lastError(), -14);
}

}  // namespace
}  // namespace lumitag::test
