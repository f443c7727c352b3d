/*
 * Tests the four EAS exports through the loaded library. Each SendCase sets the simulated tag's
 * EAS flag and, when a fault command is named, injects a result for that reader command through
 * `once`. It then calls the export on tag 0. The test checks the return value, the entry, status
 * and outcome records, the tag's EAS flag afterwards and the last error. Further tests cover the
 * alarm that BibGetEAS runs nested inside its own frame, indexes outside the tag table, and calls
 * made without an open reader.
 */
#include <ostream>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

constexpr int kOtherStatus = 0x03;
// Negative, so the name generator labels rows using it "KitError". Where an export reports it, the
// outcome record is the warning "-4030".
constexpr int kKitError = -4030;

// One send of an EAS export: the tag's EAS state, or an injected result in its place.
struct SendCase {
  const char* name;
  bool tagEas;
  const char* faultCommand;  // nullptr: the tag answers as it is
  // The injected result when faultCommand is set. Otherwise it is only what the tag itself
  // answers, used for the status record and the test name; for example, a BibEASAlarm on a tag
  // without EAS answers 0x01.
  int sendResult;
  int expectedReturn;
  int expectedLastError;
  bool expectedEas;  // the tag's EAS afterwards
};

// gtest calls this to print a parameter in failure messages, e.g. "BibSetEAS send 1".
void PrintTo(const SendCase& c, std::ostream* os) {
  *os << c.name << " send " << c.sendResult;
}

class EasSend : public testing::TestWithParam<SendCase> {};

TEST_P(EasSend, AnswersAsTheFailureTableSays) {
  const SendCase& c = GetParam();
  std::vector<SimFault> faults;
  // Without a fault the simulated tag answers from its EAS state, so the no-fault rows must give
  // the sendResult that state produces.
  if (c.faultCommand != nullptr) faults.push_back(once(c.faultCommand, c.sendResult));
  SimTag tag = freshTag();
  tag.eas = c.tagEas;
  TagBench bench({tag}, faults);

  EXPECT_EQ(bench.lib.call<int>(c.name, 0), c.expectedReturn);

  std::vector<LogRecord> records = bench.records();
  std::string name = c.name;
  // BibGetEAS reports its mapped value; the others the result of their send.
  int shown = name == "BibGetEAS" ? c.expectedReturn : c.sendResult;
  // A failure's warning carries the return value as decimal text, e.g. "-27" for a failed
  // BibSetEAS, not the injected result.
  LogRecord outcome =
      c.expectedLastError == 0 ? info(name + " -> OK") : warning(std::to_string(c.expectedReturn));
  // Other records may lie between the entry and the final two, so only those three positions are
  // compared.
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front(), info(name));
  EXPECT_EQ(records[records.size() - 2], info(statusText(name, shown)));
  EXPECT_EQ(records.back(), outcome);
  EXPECT_EQ(bench.tag(0).eas, c.expectedEas);
  EXPECT_EQ(bench.lastError(), c.expectedLastError);
}

// BibSetEAS and BibResetEAS map every failed send to -27 or -28 and leave EAS unchanged.
// BibEASAlarm returns the send result itself. BibGetEAS maps it to 1, 0 or -25.
INSTANTIATE_TEST_SUITE_P(
    Table, EasSend,
    testing::Values(SendCase{"BibSetEAS", false, nullptr, 0, 0, 0, true},
                    SendCase{"BibSetEAS", false, "B1:A2", 0x01, -27, -27, false},
                    SendCase{"BibSetEAS", false, "B1:A2", kOtherStatus, -27, -27, false},
                    SendCase{"BibSetEAS", false, "B1:A2", kKitError, -27, -27, false},
                    SendCase{"BibResetEAS", true, nullptr, 0, 0, 0, false},
                    SendCase{"BibResetEAS", true, "B1:A3", 0x01, -28, -28, true},
                    SendCase{"BibResetEAS", true, "B1:A3", kOtherStatus, -28, -28, true},
                    SendCase{"BibResetEAS", true, "B1:A3", kKitError, -28, -28, true},
                    SendCase{"BibEASAlarm", true, nullptr, 0, 0, 0, true},
                    // Silence is the answer of a tag whose EAS is not set: no failure.
                    SendCase{"BibEASAlarm", false, nullptr, 0x01, 0x01, 0, false},
                    SendCase{"BibEASAlarm", true, "B1:A5", kOtherStatus, kOtherStatus, kOtherStatus,
                             true},
                    SendCase{"BibEASAlarm", true, "B1:A5", kKitError, kKitError, kKitError, true},
                    SendCase{"BibGetEAS", true, nullptr, 0, 1, 0, true},
                    SendCase{"BibGetEAS", false, nullptr, 0x01, 0, 0, false},
                    SendCase{"BibGetEAS", true, "B1:A5", kOtherStatus, -25, -25, true},
                    SendCase{"BibGetEAS", true, "B1:A5", kKitError, -25, -25, true}),
    [](const testing::TestParamInfo<SendCase>& p) {
      // Gives names such as "BibEASAlarm_Status1" or "BibGetEAS_KitError"; within one export every
      // row has a different sendResult, so names stay unique.
      std::string result =
          p.param.sendResult < 0 ? "KitError" : "Status" + std::to_string(p.param.sendResult);
      return std::string(p.param.name) + "_" + result;
    });

// The alarm's frame, its status 0 and its OK record all lie inside BibGetEAS's records. That
// status 0 becomes BibGetEAS's 1.
TEST(EasCommands, GetEasRunsTheAlarmInsideItsOwnFrame) {
  SimTag tag = freshTag();
  tag.eas = true;
  TagBench bench({tag});
  EXPECT_EQ(bench.lib.call<int>("BibGetEAS", 0), 1);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibGetEAS"), info("BibEASAlarm"),
                                    info("BibEASAlarm status: 0x0 (0)"), info("BibEASAlarm -> OK"),
                                    info("BibGetEAS status: 0x1 (1)"), info("BibGetEAS -> OK")}));
}

// The kit error comes from the inner alarm, so its warning appears once. BibGetEAS's status record
// shows -25, whose 32-bit two's complement is 0xFFFFFFE7.
TEST(EasCommands, KitErrorUnderGetEasLeavesMinus25InLastError) {
  TagBench bench({freshTag()}, {once("B1:A5", kKitError)});
  EXPECT_EQ(bench.lib.call<int>("BibGetEAS", 0), -25);
  std::vector<LogRecord> records = bench.records();
  EXPECT_EQ(countRecord(records, warning("-4030")), 1u);
  EXPECT_EQ(countRecord(records, info("BibGetEAS status: 0xFFFFFFE7 (-25)")), 1u);
  EXPECT_EQ(bench.lastError(), -25);
}

TEST(EasCommands, IndexOutsideTheTableSendsNothing) {
  for (const char* name : {"BibSetEAS", "BibResetEAS", "BibEASAlarm", "BibGetEAS"}) {
    SCOPED_TRACE(name);
    TagBench bench;
    EXPECT_EQ(bench.lib.call<int>(name, 1), -14);
    EXPECT_EQ(bench.lib.call<int>(name, -1), -14);
    // One entry record per call, with no warning, so a rejected index logs nothing after the
    // export's name.
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(name), info(name)}));
    EXPECT_EQ(bench.lastError(), -14);
  }
}

// The field file holds a tag, but BibOpenReader is never called, so no connection exists.
TEST(EasCommands, WithoutAConnectionEveryExportFailsWithMinus6) {
  for (const char* name : {"BibSetEAS", "BibResetEAS", "BibEASAlarm", "BibGetEAS"}) {
    SCOPED_TRACE(name);
    LoadedLibrary lib("", fieldText({freshTag()}));
    // Taken before the call so that records written while the library loads are not compared.
    std::size_t before = lib.logSize();
    EXPECT_EQ(lib.call<int>(name, 0), -6);
    EXPECT_EQ(lib.logRecordsFrom(before), (std::vector<LogRecord>{info(name), warning("-6")}));
  }
}

}  // namespace
}  // namespace lumitag::test
