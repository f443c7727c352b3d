// The tag's UID and the dump of a record through the loaded library, against a simulated field
// per case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/field_builder.h"
#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

// Two different UIDs, so that a two-tag table shows which record gives which UID.
constexpr const char* kUid = "E004010012345678";
constexpr const char* kOtherUid = "E0040110ABCDEF01";

LogRecord info(std::string message) {
  return {"INFO", std::move(message)};
}

// A library with the inventory of the field taken.
class Inventoried {
 public:
  // Opens the reader and takes the inventory, expecting one record per tag in the field.
  Inventoried(std::string ini, const FieldBuilder& field) : lib_(std::move(ini), field.json()) {
    EXPECT_EQ(lib_.call<int>("BibOpenReader"), 0);
    EXPECT_EQ(lib_.call<int>("BibInventory"), static_cast<int>(field.tags.size()));
  }
  LoadedLibrary& lib() { return lib_; }

 private:
  LoadedLibrary lib_;
};

TEST(GetTransponderUID, ReversesTheByteOrderOnlyWhenReverseUidIs1) {
  struct Case {
    const char* ini;
    const char* uid;
  };
  // Only ReverseUID=1 reverses the UID; a missing setting, 0 or 2 all give it as the reader
  // reported it.
  const Case cases[] = {
      {"", kUid},
      {"[Reader]\nReverseUID=0\n", kUid},
      {"[Reader]\nReverseUID=2\n", kUid},
      // Bytes E0 04 01 00 12 34 56 78 in reverse order, each keeping its two digits.
      {"[Reader]\nReverseUID=1\n", "78563412000104E0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    Inventoried inv(c.ini, FieldBuilder().tag(itemLabel(kUid)));
    LoadedLibrary& lib = inv.lib();
    // Twice: the record's serial number stays as the reader reported it.
    for (int call = 0; call < 2; ++call) {
      const std::size_t before = lib.logSize();
      char* uid = nullptr;
      EXPECT_EQ(lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
      ASSERT_NE(uid, nullptr);
      // A reversal stored back into the record would undo itself on the second call, so both calls
      // must give the same text and the same three records.
      EXPECT_STREQ(uid, c.uid);
      const std::vector<LogRecord> expected = {info("BibGetTransponderUID"), info(c.uid),
                                               info("BibGetTransponderUID -> OK")};
      EXPECT_EQ(lib.logRecordsFrom(before), expected);
    }
  }
}

TEST(GetTransponderUID, EachRecordGivesItsOwnTagsUid) {
  Inventoried inv("", FieldBuilder().tag(itemLabel(kUid)).tag(itemLabel(kOtherUid)));
  char* uid = nullptr;
  // Index 1 is the second tag of the inventory, kOtherUid.
  EXPECT_EQ(inv.lib().call<int>("BibGetTransponderUID", 1, &uid), 0);
  EXPECT_STREQ(uid, kOtherUid);
}

TEST(GetTransponderUID, WithoutAPointerTheTextStaysInTheResultBuffer) {
  Inventoried inv("", FieldBuilder().tag(itemLabel(kUid)));
  char** none = nullptr;
  // With no pointer the call still succeeds, and the UID is read from the result buffer.
  EXPECT_EQ(inv.lib().call<int>("BibGetTransponderUID", 0, none), 0);
  EXPECT_EQ(inv.lib().result().text, kUid);
}

TEST(GetTransponderUID, AnIndexOutsideTheTableLeavesThePointer) {
  Inventoried inv("", FieldBuilder().tag(itemLabel(kUid)));
  char sentinel[] = "unchanged";
  // -1 and 1, the table's size, both fall outside a one-tag table: each gives -14 and leaves the
  // pointer on the sentinel.
  for (int trp : {-1, 1}) {
    char* uid = sentinel;
    EXPECT_EQ(inv.lib().call<int>("BibGetTransponderUID", trp, &uid), -14);
    EXPECT_EQ(uid, sentinel);
  }
}

// Block 0 as an item label starts (17 1 1 49), bytes above 127 in block 1 and the last block,
// every other byte 0.
SimTag dumpedTag() {
  SimTag tag;
  tag.uid = kUid;
  // Bytes 0x80 and 0xFF check that the dump prints bytes as unsigned 128 and 255.
  const std::uint8_t start[] = {0x11, 0x01, 0x01, 0x31, 0x80, 0xFF, 0x00, 0x7F};
  std::copy(std::begin(start), std::end(start), tag.blocks.begin());
  // Bytes 108 and 111 are the first and last bytes of block 27 (108 / 4 = 27), the last block,
  // which the dump shows as 200 0 0 1.
  tag.blocks[108] = 200;
  tag.blocks[111] = 1;
  return tag;
}

// A header naming the index passed to the dump, then 28 blocks of four decimal bytes each.
constexpr const char* kDumpOfTag1 =
    "dump of 1. tag:\n"
    "0: 17 1 1 49\n"
    "1: 128 255 0 127\n"
    "2: 0 0 0 0\n"
    "3: 0 0 0 0\n"
    "4: 0 0 0 0\n"
    "5: 0 0 0 0\n"
    "6: 0 0 0 0\n"
    "7: 0 0 0 0\n"
    "8: 0 0 0 0\n"
    "9: 0 0 0 0\n"
    "10: 0 0 0 0\n"
    "11: 0 0 0 0\n"
    "12: 0 0 0 0\n"
    "13: 0 0 0 0\n"
    "14: 0 0 0 0\n"
    "15: 0 0 0 0\n"
    "16: 0 0 0 0\n"
    "17: 0 0 0 0\n"
    "18: 0 0 0 0\n"
    "19: 0 0 0 0\n"
    "20: 0 0 0 0\n"
    "21: 0 0 0 0\n"
    "22: 0 0 0 0\n"
    "23: 0 0 0 0\n"
    "24: 0 0 0 0\n"
    "25: 0 0 0 0\n"
    "26: 0 0 0 0\n"
    "27: 200 0 0 1";

TEST(DumpTrp, WritesTheWholeImageAsOneRecordOf29Lines) {
  Inventoried inv("", FieldBuilder().tag(itemLabel(kOtherUid)).tag(dumpedTag()));
  LoadedLibrary& lib = inv.lib();
  const std::size_t before = lib.logSize();
  // Dumping index 1, the second tag, writes a single INFO record that holds all 29 lines.
  lib.call<void>("LtDumpTrp", 1);
  const std::vector<LogRecord> expected = {info(kDumpOfTag1)};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
  // In the file each line of the record ends in CR LF; only the first carries the header.
  const std::string raw = lib.rawLog();
  // Only the header line follows the tab, and every line of the record ends in CR LF, the last one
  // included.
  EXPECT_NE(raw.find("\tdump of 1. tag:\r\n0: 17 1 1 49\r\n1: 128"), std::string::npos);
  EXPECT_NE(raw.find("\r\n27: 200 0 0 1\r\n"), std::string::npos);
}

TEST(DumpTrp, LeavesTheResultTextAndLastErrorAlone) {
  Inventoried inv("", FieldBuilder().tag(dumpedTag()));
  LoadedLibrary& lib = inv.lib();
  char* uid = nullptr;
  ASSERT_EQ(lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
  // The dump leaves the UID text from the previous call in the result buffer.
  lib.call<void>("LtDumpTrp", 0);
  EXPECT_EQ(lib.result().text, kUid);

  // Index 5 lies outside the table, so lastError becomes -14, and the dump after it leaves that
  // value unchanged.
  ASSERT_EQ(lib.call<int>("BibReadUsedPages", 5), -14);
  lib.call<void>("LtDumpTrp", 0);
  EXPECT_EQ(lib.result().lastError, -14);
}

TEST(DumpTrp, AnIndexOutsideTheTableWritesNothing) {
  struct Case {
    const char* what;
    FieldBuilder field;
    int trp;
  };
  // An index below 0, one equal to the size, one far beyond it, and index 0 of an empty table:
  // none of them writes a log record.
  const Case cases[] = {
      {"below 0", FieldBuilder().tag(dumpedTag()), -1},
      {"the table's size", FieldBuilder().tag(dumpedTag()), 1},
      {"far beyond", FieldBuilder().tag(dumpedTag()), 1000000},
      {"empty table", FieldBuilder(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Inventoried inv("", c.field);
    const std::size_t before = inv.lib().logSize();
    inv.lib().call<void>("LtDumpTrp", c.trp);
    EXPECT_TRUE(inv.lib().logRecordsFrom(before).empty());
  }
}

}  // namespace
}  // namespace lumitag::test
