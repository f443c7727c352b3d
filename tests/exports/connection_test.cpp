// The reader connection through the loaded library: open, close, the connection test and RF
// off, with a simulated field per case.
#include <gtest/gtest.h>

#include "support/field_builder.h"
#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

// The single tag's UID, 16 hex digits, the form the field file requires for a uid.
constexpr const char* kUid = "E004011012345678";
// The record an open writes after reading the data model settings with defaults: model 60, AfiIn
// 7, AfiOut 194 (0xC2).
const LogRecord kDefaultModel{"INFO", "DM: 60, AfiIn: 7, AfiOut: 194"};

std::string oneTag() {
  return FieldBuilder().tag(itemLabel(kUid)).json();
}

// The records an export wrote: those after the first `from`.
std::vector<LogRecord> recordsOf(const LoadedLibrary& lib, std::size_t from) {
  return lib.logRecordsFrom(from);
}

// The export returns an unsigned char, and 1 means connected.
bool connected(const LoadedLibrary& lib) {
  return lib.call<unsigned char>("getReaderIsConnected") == 1;
}

// The log size is taken first so that only the records of this open are compared; 60 is the
// default model, and the inventory finds the one tag.
TEST(OpenReader, OneReaderConnectsAndReadsTheDataModelSettings) {
  LoadedLibrary lib("", oneTag());
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibOpenReader"), 0);
  std::vector<LogRecord> expected = {
      {"INFO", "BibOpenReader"}, kDefaultModel, {"INFO", "BibOpenReader -> OK"}};
  EXPECT_EQ(recordsOf(lib, before), expected);
  EXPECT_TRUE(connected(lib));
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 60);
  EXPECT_EQ(lib.call<int>("BibInventory"), 1);  // the ISO table has its entries
}

// Each case fails with its own status, leaves the connection closed and sets the last error to
// that status.
TEST(OpenReader, FailuresLeaveTheConnectionClosed) {
  struct Case {
    const char* what;
    std::string ini;
    FieldBuilder field;
    int status;
    std::vector<LogRecord> records;
    int dataModel;
  };
  FieldBuilder none;
  none.readers = 0;
  FieldBuilder two;
  two.readers = 2;
  FieldBuilder refusing;
  refusing.connectFails = true;
  // With no reader, no settings record is written and the model stays 0; model 61 is refused with
  // -3 but still stored, and it is logged with no settings record; two readers and a refused
  // connect fail only after the settings were read.
  const Case cases[] = {
      {"no reader",
       "[DefaultDataModel]\nIsoItemLabel=134\n",
       none,
       -6,
       {{"INFO", "BibOpenReader"}, {"WARNING", "-6"}},
       0},
      {"model 61",
       "[DefaultDataModel]\nIsoItemLabel=61\n",
       FieldBuilder(),
       -3,
       {{"INFO", "BibOpenReader"}, {"WARNING", "-3"}},
       61},
      {"two readers",
       "",
       two,
       -5,
       {{"INFO", "BibOpenReader"}, kDefaultModel, {"WARNING", "-5"}},
       60},
      {"connect fails",
       "",
       refusing,
       -7,
       {{"INFO", "BibOpenReader"}, kDefaultModel, {"WARNING", "-7"}},
       60},
  };
  // A fresh library for each case, so every open starts unconnected with a new log.
  for (const Case& c : cases) {
    LoadedLibrary lib(c.ini, c.field.json());
    const std::size_t before = lib.logSize();
    EXPECT_EQ(lib.call<int>("BibOpenReader"), c.status) << c.what;
    EXPECT_EQ(recordsOf(lib, before), c.records) << c.what;
    EXPECT_FALSE(connected(lib)) << c.what;
    EXPECT_EQ(lib.call<int>("LtGetDataModel"), c.dataModel) << c.what;
    EXPECT_EQ(lib.result().lastError, c.status) << c.what;
  }
}

// The scan list is asked three times; when it no longer holds exactly one reader at the last
// question, the open fails instead of reporting success without a connection.
TEST(OpenReader, ScanListChangingBeforeTheConnectFails) {
  // Each vector gives the scan list size at the three questions; the first two are 1, and a last
  // size of 0 or -1 gives -6, while 2 gives -5.
  const std::pair<std::vector<int>, int> cases[] = {
      {{1, 1, 0}, -6}, {{1, 1, -1}, -6}, {{1, 1, 2}, -5}};
  for (const auto& [sizes, status] : cases) {
    FieldBuilder field;
    field.scanListSizes = sizes;
    LoadedLibrary lib("", field.json());
    const std::size_t before = lib.logSize();
    EXPECT_EQ(lib.call<int>("BibOpenReader"), status) << sizes[2];
    std::vector<LogRecord> expected = {
        {"INFO", "BibOpenReader"}, kDefaultModel, {"WARNING", std::to_string(status)}};
    EXPECT_EQ(recordsOf(lib, before), expected) << sizes[2];
    EXPECT_FALSE(connected(lib));
    EXPECT_EQ(lib.result().lastError, status);
  }
}

// A second open while connected writes no settings record and keeps model 60, even though the INI
// now says 61.
TEST(OpenReader, SecondOpenChangesNothingAndReadsNoConfiguration) {
  LoadedLibrary lib("", oneTag());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  writeFile(lib.dir() / "Lumitag.ini", "[DefaultDataModel]\nIsoItemLabel=61\n");
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibOpenReader"), 0);
  std::vector<LogRecord> expected = {{"INFO", "BibOpenReader"}, {"INFO", "BibOpenReader -> OK"}};
  EXPECT_EQ(recordsOf(lib, before), expected);
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 60);
}

TEST(OpenReader, AfiSettingsAreHexadecimalTexts) {
  // Worked parses: "0x07" is 7 and "c2" is 194; "zz" is 0 and "0XC2zz" stops at the first non-hex
  // character, giving 194; "10" is 16 and "1C2" is 450; "-1f" is -31 and a bare "0x" is 0.
  const std::pair<std::string, std::string> cases[] = {
      {"AFIIn=0x07\nAFIOut=c2\n", "DM: 60, AfiIn: 7, AfiOut: 194"},
      {"AFIIn=zz\nAFIOut=0XC2zz\n", "DM: 60, AfiIn: 0, AfiOut: 194"},
      {"AFIIn=10\nAFIOut=1C2\n", "DM: 60, AfiIn: 16, AfiOut: 450"},
      {"AFIIn=-1f\nAFIOut=0x\n", "DM: 60, AfiIn: -31, AfiOut: 0"},
  };
  for (const auto& [keys, record] : cases) {
    LoadedLibrary lib("[DefaultDataModel]\n" + keys, oneTag());
    const std::size_t before = lib.logSize();
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0) << keys;
    // Index 1 of the open's records is the settings record.
    EXPECT_EQ(recordsOf(lib, before).at(1), (LogRecord{"INFO", record})) << keys;
  }
}

// A refused model still counts as not connected, so the next open reads the INI again and accepts
// 170.
TEST(OpenReader, ModelRefusedThenAcceptedAtTheNextOpen) {
  LoadedLibrary lib("[DefaultDataModel]\nIsoItemLabel=61\n", oneTag());
  EXPECT_EQ(lib.call<int>("BibOpenReader"), -3);
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 61);
  writeFile(lib.dir() / "Lumitag.ini", "[DefaultDataModel]\nIsoItemLabel=170\n");
  EXPECT_EQ(lib.call<int>("BibOpenReader"), 0);
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 170);
}

// The uid "E0" has only 2 hex digits: the open logs a "field file" record naming the key path and
// the problem, then fails with -6 as if no reader were present.
TEST(OpenReader, MalformedFieldFileIsReportedAndGivesAnEmptyBus) {
  const std::string broken = "{ \"readers\": 1, \"tags\": [ { \"uid\": \"E0\" } ] }";
  LoadedLibrary lib("", broken);
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibOpenReader"), -6);
  std::vector<LogRecord> records = recordsOf(lib, before);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].message.rfind("field file ", 0), 0u) << records[1].message;
  EXPECT_NE(records[1].message.find("tags[0].uid: expected 16 hex digits"), std::string::npos);
  EXPECT_EQ(records[2], (LogRecord{"WARNING", "-6"}));
  EXPECT_EQ(lib.fieldText(), broken);  // never rewritten
}

// After the close, the field has no reader; the open fails before reading settings, so model 134
// survives although the INI now says 170.
TEST(OpenReader, NoReaderAnyMoreKeepsTheModelReadBefore) {
  LoadedLibrary lib("[DefaultDataModel]\nIsoItemLabel=134\n", oneTag());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibCloseReader"), 0);
  FieldBuilder unplugged;
  unplugged.readers = 0;
  writeFile(lib.fieldPath(), unplugged.json());
  writeFile(lib.dir() / "Lumitag.ini", "[DefaultDataModel]\nIsoItemLabel=170\n");
  EXPECT_EQ(lib.call<int>("BibOpenReader"), -6);
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 134);
}

// With no field file, the library uses a demo field in which the inventory finds 3 tags.
TEST(OpenReader, DemoFieldWithoutAFieldFile) {
  LoadedLibrary lib("");
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  EXPECT_EQ(lib.call<int>("BibInventory"), 3);
}

// RF off runs inside the close and logs its own pair of records; after a reopen with no inventory,
// index 0 gives -14, so the close emptied the tag table.
TEST(CloseReader, ClosesSwitchesOffAndEmptiesTheTagTable) {
  LoadedLibrary lib("", oneTag());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibCloseReader"), 0);
  std::vector<LogRecord> expected = {{"INFO", "BibCloseReader"},
                                     {"INFO", "BibSwitchOffRF"},
                                     {"INFO", "BibSwitchOffRF -> OK"},
                                     {"INFO", "BibCloseReader -> OK"}};
  EXPECT_EQ(recordsOf(lib, before), expected);
  EXPECT_FALSE(connected(lib));
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  char* uid = nullptr;
  EXPECT_EQ(lib.call<int>("BibGetTransponderUID", 0, &uid), -14);  // the table is empty
}

TEST(CloseReader, WithoutConnectionFailsAndSendsNothing) {
  LoadedLibrary lib("", oneTag());
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibCloseReader"), -6);
  std::vector<LogRecord> expected = {{"INFO", "BibCloseReader"}, {"WARNING", "-6"}};
  EXPECT_EQ(recordsOf(lib, before), expected);
  EXPECT_EQ(lib.result().lastError, -6);
}

// The close failure comes after RF off, so the connection stays open and the tag table is kept:
// index 0 still gives the UID.
TEST(CloseReader, PortThatDoesNotCloseKeepsConnectionAndTagTable) {
  FieldBuilder field;
  field.tag(itemLabel(kUid));
  field.closeFails = true;
  LoadedLibrary lib("", field.json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibCloseReader"), -8);
  std::vector<LogRecord> expected = {{"INFO", "BibCloseReader"},
                                     {"INFO", "BibSwitchOffRF"},
                                     {"INFO", "BibSwitchOffRF -> OK"},
                                     {"WARNING", "-8"}};
  EXPECT_EQ(recordsOf(lib, before), expected);
  EXPECT_TRUE(connected(lib));
  char* uid = nullptr;
  EXPECT_EQ(lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
  EXPECT_STREQ(uid, kUid);
  EXPECT_EQ(lib.result().lastError, -8);
}

// The close still returns 0 when RF off fails, but the last error keeps RF off's -35.
TEST(CloseReader, RfOffFailingStillCloses) {
  FieldBuilder field;
  field.tag(itemLabel(kUid)).fault("6A", -4031);
  LoadedLibrary lib("", field.json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibCloseReader"), 0);
  std::vector<LogRecord> expected = {{"INFO", "BibCloseReader"},
                                     {"INFO", "BibSwitchOffRF"},
                                     {"WARNING", "-35"},
                                     {"INFO", "BibCloseReader -> OK"}};
  EXPECT_EQ(recordsOf(lib, before), expected);
  EXPECT_FALSE(connected(lib));
  EXPECT_EQ(lib.result().lastError, -35);
}

TEST(SwitchOffRF, ReaderStatusCountsAsSuccessAndKitErrorFails) {
  // The third argument of fault is its count; the positive results 0x01 and 0x83 count as success,
  // and both negative results give -35; the connection stays open either way.
  const std::pair<int, int> cases[] = {{0x01, 0}, {0x83, 0}, {-4030, -35}, {-1100, -35}};
  for (auto [result, status] : cases) {
    FieldBuilder field;
    field.tag(itemLabel(kUid)).fault("6A", result, 1);
    LoadedLibrary lib("", field.json());
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
    const std::size_t before = lib.logSize();
    EXPECT_EQ(lib.call<int>("BibSwitchOffRF"), status) << result;
    LogRecord last = status == 0 ? LogRecord{"INFO", "BibSwitchOffRF -> OK"}
                                 : LogRecord{"WARNING", std::to_string(status)};
    std::vector<LogRecord> expected = {{"INFO", "BibSwitchOffRF"}, last};
    EXPECT_EQ(recordsOf(lib, before), expected) << result;
    EXPECT_TRUE(connected(lib));
  }
}

TEST(SwitchOffRF, WithoutConnectionFails) {
  LoadedLibrary lib("", oneTag());
  EXPECT_EQ(lib.call<int>("BibSwitchOffRF"), -6);
  EXPECT_EQ(lib.result().lastError, -6);
}

// The password is presented with an empty text after a random number is taken; once RF is off, the
// reset is refused, and the field file still shows EAS set.
TEST(SwitchOffRF, FieldOffForgetsPresentedPasswords) {
  FieldBuilder field;
  SimTag tag = itemLabel(kUid);
  tag.easProtected = true;
  field.tag(tag);
  LoadedLibrary lib("", field.json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  ASSERT_EQ(lib.call<int>("BibGetRandomNumber", 0), 0);
  ASSERT_EQ(lib.call<int>("BibSetPassword", 0, ""), 0);
  EXPECT_EQ(lib.call<int>("BibSetEAS", 0), 0);
  ASSERT_EQ(lib.call<int>("BibSwitchOffRF"), 0);
  EXPECT_EQ(lib.call<int>("BibResetEAS", 0), -28);  // the password must be presented again
  EXPECT_TRUE(FieldBuilder::parse(lib.fieldText()).tagByUid(kUid).eas);
}

// The query logs only its own name and leaves the -14 of the failed page read as the last error.
TEST(ReaderIsConnected, AnswersWithoutTouchingLastError) {
  LoadedLibrary lib("", oneTag());
  EXPECT_FALSE(connected(lib));
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  ASSERT_EQ(lib.call<int>("BibReadUsedPages", 3), -14);
  const std::size_t before = lib.logSize();
  EXPECT_TRUE(connected(lib));
  EXPECT_EQ(recordsOf(lib, before), (std::vector<LogRecord>{{"INFO", "getReaderIsConnected"}}));
  EXPECT_EQ(lib.result().lastError, -14);
}

// The result text is still the UID from the previous export.
TEST(ReaderIsConnected, LeavesTheResultTextOfTheExportBefore) {
  LoadedLibrary lib("", oneTag());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  char* uid = nullptr;
  ASSERT_EQ(lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
  EXPECT_TRUE(connected(lib));
  EXPECT_EQ(lib.result().text, kUid);
}

// What the builder writes is what the simulation reads, and what it saves reads back the same.
TEST(FieldFile, BuilderAndSimulationAgreeOnEveryKey) {
  SimTag tag = itemLabel(kUid);
  tag.dsfid = 0x3C;
  tag.afi = 0xC2;
  tag.eas = true;
  tag.easAfiPassword = "12345678";
  tag.destroyPassword = "5A3C9E71";
  tag.easProtected = true;
  tag.afiProtected = true;
  SimTag gone = itemLabel("E004013087654321");
  gone.present = false;
  SimTag destroyed = itemLabel("E0040150A1B2C3D4");
  destroyed.destroyed = true;
  FieldBuilder field;
  // The B0:2B fault with count 1 answers the first read with 0x84; the B1:A5 fault is never
  // triggered.
  field.tag(tag).tag(gone).tag(destroyed).fault("B0:2B", 0x84, 1).fault("B1:A5", -4030);
  LoadedLibrary lib("", field.json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  std::uint8_t afi = 0;
  EXPECT_EQ(lib.call<int>("BibGetAFI", 0, &afi), 0x84);  // the fault, used up
  EXPECT_EQ(lib.call<int>("BibGetAFI", 0, &afi), 0);
  EXPECT_EQ(afi, 0xC2);
  // The page write saves the field, so parsing the file back shows what the simulation stored.
  EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), 0);  // saves the field
  FieldBuilder saved = FieldBuilder::parse(lib.fieldText());
  EXPECT_EQ(saved.tags, field.tags);
  // The one-time fault was used up, so the expected count drops to 0 while the other fault keeps
  // its own.
  field.faults[0].count = 0;
  EXPECT_EQ(saved.faults, field.faults);
}

// The library switches protocol logging on when it loads: the trace of the requests and answers
// lands beside the log, and a password never shows in it.
TEST(ProtocolTrace, IsWrittenWithPasswordsMasked) {
  LoadedLibrary lib("", oneTag());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  ASSERT_EQ(lib.call<int>("BibGetRandomNumber", 0), 0);
  ASSERT_EQ(lib.call<int>("BibSetPassword", 0, ""), 0);
  ASSERT_EQ(lib.call<int>("BibWritePassword", 0, "Ab9"), 0);
  ASSERT_EQ(lib.call<int>("BibSetPassword", 0, "Ab9"), 0);
  // The trace file sits beside Lumitag.log in the library directory.
  const std::string trace = readFile(lib.dir() / "Lumitag-protocol.log");
  EXPECT_NE(trace.find(" send 0xB0: 01 00\n"), std::string::npos);
  // The four password bytes of this request are written as "**".
  EXPECT_NE(trace.find(" send 0xB1: B4 01 04 E0 04 01 10 12 34 56 78 10 ** ** ** **\n"),
            std::string::npos);
  EXPECT_EQ(trace.find("41 62 39"), std::string::npos);  // "Ab9"
  EXPECT_EQ(trace.find("10 00 00 00 00"), std::string::npos);
  // The field file still holds the password that was written, even though the trace masks it.
  EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).tagByUid(kUid).easAfiPassword, "00416239");
}

}  // namespace
}  // namespace lumitag::test
