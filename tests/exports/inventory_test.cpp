// The inventory and the block read through the loaded library, against a simulated field per
// case: the records of the tag table, the repeat on a failed CRC, the RF failures, and the
// read of a tag that is no longer there.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/field_builder.h"
#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

constexpr const char* kUidA = "E004011012345678";
constexpr const char* kUidB = "E0040110ABCDEF01";

// A tag whose image is all 0: its stored CRC (00 00) fails against the computed 0xF14C.
SimTag blankTag(const char* uid) {
  SimTag tag;
  tag.uid = uid;
  return tag;
}

std::string inventoryIni(int attempts) {
  return "[Reader]\nInventoryAttempts=" + std::to_string(attempts) + "\n";
}

LogRecord info(std::string message) {
  return {"INFO", std::move(message)};
}

// The CRC record of a tag: computed low and high byte against the stored ones.
LogRecord crcRecord(const SimTag& tag) {
  const unsigned crc = labelCrc(tag.blocks);
  return info(
      "crc1=" + std::to_string(crc % 256) + ", crc1(on chip)=" + std::to_string(tag.blocks[19]) +
      ", crc2=" + std::to_string(crc / 256) + ", crc2(on chip)=" + std::to_string(tag.blocks[20]));
}

// The records of one attempt that reaches every tag of the field.
void appendAttempt(std::vector<LogRecord>& records, int attempt, const std::vector<SimTag>& tags,
                   bool crcTested) {
  records.push_back(info("Inventory attempt #" + std::to_string(attempt)));
  records.push_back(info("Detected " + std::to_string(tags.size()) + " tags"));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    records.push_back(info("Serial number of " + std::to_string(i) + ". tag = " + tags[i].uid));
    records.push_back(info("BibReadUsedPages"));
    records.push_back(info("BibReadUsedPages -> OK"));
    if (crcTested) records.push_back(crcRecord(tags[i]));
  }
}

// The dump record of an image, as the memory image must read after the inventory.
std::string dumpOf(int trp, const SimBlocks& blocks) {
  std::string text = "dump of " + std::to_string(trp) + ". tag:";
  for (std::size_t block = 0; block < 28; ++block) {
    text += "\n" + std::to_string(block) + ":";
    for (std::size_t i = 0; i < 4; ++i) text += " " + std::to_string(blocks[block * 4 + i]);
  }
  return text;
}

std::string dumpRecord(const LoadedLibrary& lib, int trp) {
  const std::size_t before = lib.logSize();
  lib.call<void>("LtDumpTrp", trp);
  const std::vector<LogRecord> records = lib.logRecordsFrom(before);
  return records.size() == 1 ? records.front().message : "no single dump record";
}

std::string uidOf(const LoadedLibrary& lib, int trp) {
  char* uid = nullptr;
  if (lib.call<int>("BibGetTransponderUID", trp, &uid) != 0 || uid == nullptr) return "none";
  return uid;
}

// Rewrites the field file of a running library: the simulated reader sees it at its next
// command, as if the tags had been moved or someone had changed them.
template <typename Change>
void changeField(const LoadedLibrary& lib, Change change) {
  FieldBuilder field = FieldBuilder::parse(lib.fieldText());
  change(field);
  writeFile(lib.fieldPath(), field.json());
}

TEST(Inventory, TwoTagsBecomeRecordsInTheReadersOrder) {
  const SimTag a = itemLabel(kUidA, "31801000000001");
  const SimTag b = itemLabel(kUidB, "31801000000002", "SK", "BA123");
  LoadedLibrary lib("", FieldBuilder().tag(a).tag(b).json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  const std::size_t before = lib.logSize();

  EXPECT_EQ(lib.call<int>("BibInventory"), 2);

  std::vector<LogRecord> expected = {info("BibInventory"), info("InventoryAttempts = 1")};
  appendAttempt(expected, 1, {a, b}, false);
  expected.push_back(info("Inventory = 2"));
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
  EXPECT_EQ(uidOf(lib, 0), kUidA);
  EXPECT_EQ(uidOf(lib, 1), kUidB);
  EXPECT_EQ(dumpRecord(lib, 0), dumpOf(0, a.blocks));
  EXPECT_EQ(dumpRecord(lib, 1), dumpOf(1, b.blocks));
}

TEST(Inventory, RepeatsOnlyWhileSomeTagFailsTheCrcTest) {
  struct Case {
    const char* what;
    int inventoryAttempts;
    std::vector<SimTag> tags;
    int attemptsMade;
  };
  const Case cases[] = {
      {"0: one attempt, no CRC test", 0, {blankTag(kUidA)}, 1},
      {"1: one attempt, no CRC test", 1, {blankTag(kUidA)}, 1},
      {"-2: one attempt, no CRC test", -2, {blankTag(kUidA)}, 1},
      {"3 with a failing tag: all three", 3, {blankTag(kUidA)}, 3},
      {"3 with a good tag: one", 3, {itemLabel(kUidA)}, 1},
      // Every tag is tested in every attempt, also the good one after the failing one.
      {"3, failing tag first", 3, {blankTag(kUidA), itemLabel(kUidB)}, 3},
      {"3, failing tag last", 3, {itemLabel(kUidA), blankTag(kUidB)}, 3},
      {"3 and no tag: one", 3, {}, 1},
  };
  // The failing tag's record, in the log's words: computed 0xF14C against the stored 00 00.
  ASSERT_EQ(crcRecord(blankTag(kUidA)),
            info("crc1=76, crc1(on chip)=0, crc2=241, crc2(on chip)=0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldBuilder field;
    for (const SimTag& tag : c.tags) field.tag(tag);
    LoadedLibrary lib(inventoryIni(c.inventoryAttempts), field.json());
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
    const std::size_t before = lib.logSize();

    EXPECT_EQ(lib.call<int>("BibInventory"), static_cast<int>(c.tags.size()));

    std::vector<LogRecord> expected = {
        info("BibInventory"), info("InventoryAttempts = " + std::to_string(c.inventoryAttempts))};
    for (int attempt = 1; attempt <= c.attemptsMade; ++attempt) {
      appendAttempt(expected, attempt, c.tags, c.inventoryAttempts > 1);
    }
    expected.push_back(info("Inventory = " + std::to_string(c.tags.size())));
    EXPECT_EQ(lib.logRecordsFrom(before), expected);
  }
}

// The field steps of an attempt that the reader can fail: the RF on, and the RF reset.
struct FieldStepFault {
  const char* what;
  const char* command;
  int result;
};
const FieldStepFault kFieldStepFaults[] = {
    {"RF on: kit failure", "6A", -4030},
    {"RF reset: kit failure", "69", -4030},
    {"RF reset: reader status", "69", 0x01},
};

// A field switched on or reset without the reader's confirmation gives no inventory: the
// table of the one before stays, and the caller is told that it is not fresh.
TEST(Inventory, AFieldStepTheReaderDoesNotConfirmGivesMinus9AndKeepsTheTable) {
  for (const FieldStepFault& c : kFieldStepFaults) {
    SCOPED_TRACE(c.what);
    LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUidA)).tag(itemLabel(kUidB)).json());
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
    ASSERT_EQ(lib.call<int>("BibInventory"), 2);
    // The table must not follow the field now: only the first tag is left.
    changeField(lib, [&c](FieldBuilder& f) {
      f.tags.pop_back();
      f.fault(c.command, c.result, 1);
    });
    const std::size_t before = lib.logSize();

    EXPECT_EQ(lib.call<int>("BibInventory"), -9);

    const std::vector<LogRecord> expected = {info("BibInventory"),
                                             info("InventoryAttempts = 1"),
                                             info("Inventory attempt #1"),
                                             {"WARNING", "-9"}};
    EXPECT_EQ(lib.logRecordsFrom(before), expected);
    EXPECT_EQ(lib.result().lastError, -9);
    EXPECT_EQ(uidOf(lib, 1), kUidB);
    EXPECT_EQ(dumpRecord(lib, 1), dumpOf(1, itemLabel(kUidB).blocks));
  }
}

// Once a call has rebuilt the table, a later attempt that fails leaves none of its records:
// the host, told -9, may keep the indices of the inventory before, which the records of this
// call no longer match. Here the first inventory finds tag A at index 0; the next one finds tag
// B alone (a blank tag, so it repeats), and its second attempt fails.
TEST(Inventory, AFailingRepeatAttemptEmptiesTheTableWithMinus9) {
  for (const FieldStepFault& c : kFieldStepFaults) {
    SCOPED_TRACE(c.what);
    LoadedLibrary lib(inventoryIni(2), FieldBuilder().tag(itemLabel(kUidA)).json());
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
    ASSERT_EQ(lib.call<int>("BibInventory"), 1);
    const SimTag b = blankTag(kUidB);
    changeField(lib, [&](FieldBuilder& f) {
      f.tags = {b};
      // The first attempt's command passes with success, the second attempt's fails.
      f.fault(c.command, 0, 1).fault(c.command, c.result, 1);
    });
    const std::size_t before = lib.logSize();

    EXPECT_EQ(lib.call<int>("BibInventory"), -9);

    std::vector<LogRecord> expected = {info("BibInventory"), info("InventoryAttempts = 2")};
    appendAttempt(expected, 1, {b}, true);
    expected.push_back(info("Inventory attempt #2"));
    expected.push_back({"WARNING", "-9"});
    EXPECT_EQ(lib.logRecordsFrom(before), expected);
    EXPECT_EQ(lib.result().lastError, -9);
    // Index 0 names no tag, so nothing reaches tag B.
    EXPECT_EQ(lib.call<int>("BibSetItemID", 0, "NEWID"), -14);
    EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), -14);
    EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).tagByUid(kUidB).blocks, b.blocks);
  }
}

// A failing inventory request says nothing about the field, so the table of the inventory
// before is dropped and the caller is told; a reader status is an answer about the field (no
// tag answered) and gives the inventory it describes.
TEST(Inventory, AFailingInventoryRequestEmptiesTheTableWithMinus9) {
  struct Case {
    const char* what;
    int result;
    int expected;
    std::vector<LogRecord> records;  // after "Inventory attempt #1"
  };
  const Case cases[] = {
      {"kit failure", -4030, -9, {{"WARNING", "-9"}}},
      {"reader status: no tag", 0x01, 0, {info("Detected 0 tags"), info("Inventory = 0")}},
      {"reader status: RF warning", 0x84, 0, {info("Detected 0 tags"), info("Inventory = 0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUidA)).tag(itemLabel(kUidB)).json());
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
    ASSERT_EQ(lib.call<int>("BibInventory"), 2);
    changeField(lib, [&c](FieldBuilder& f) { f.fault("B0:01", c.result, 1); });
    const std::size_t before = lib.logSize();

    EXPECT_EQ(lib.call<int>("BibInventory"), c.expected);

    std::vector<LogRecord> expected = {info("BibInventory"), info("InventoryAttempts = 1"),
                                       info("Inventory attempt #1")};
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    EXPECT_EQ(lib.logRecordsFrom(before), expected);
    EXPECT_EQ(lib.result().lastError, c.expected);
    EXPECT_EQ(lib.call<int>("BibReadUsedPages", 0), -14);  // no record left
    EXPECT_EQ(lib.call<int>("BibInventory"), 2);           // the field itself is unchanged
  }
}

TEST(Inventory, WithoutAConnectionNothingIsSent) {
  LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUidA)).json());
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibInventory"), -6);
  EXPECT_EQ(lib.call<int>("BibReadUsedPages", 0), -6);
  const std::vector<LogRecord> expected = {
      info("BibInventory"), {"WARNING", "-6"}, info("BibReadUsedPages"), {"WARNING", "-6"}};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
}

TEST(Inventory, TheTableHoldsAtMost32Records) {
  FieldBuilder field;
  for (int i = 0; i < 40; ++i) {
    char uid[17];
    std::snprintf(uid, sizeof uid, "E00401100000%04X", i);
    field.tag(itemLabel(uid));
  }
  LoadedLibrary lib("", field.json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  EXPECT_EQ(lib.call<int>("BibInventory"), 32);
  EXPECT_EQ(uidOf(lib, 31), "E00401100000001F");
  EXPECT_EQ(lib.call<int>("BibReadUsedPages", 32), -14);
}

TEST(ReadUsedPages, ReReadsTheTagsCurrentBlocks) {
  const SimTag a = itemLabel(kUidA, "31801000000001");
  LoadedLibrary lib("", FieldBuilder().tag(a).json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  const SimTag changed = itemLabel(kUidA, "99999999999999", "SK", "XY9");
  changeField(lib, [&changed](FieldBuilder& f) { f.tags.front().blocks = changed.blocks; });
  const std::size_t before = lib.logSize();

  EXPECT_EQ(lib.call<int>("BibReadUsedPages", 0), 0);

  const std::vector<LogRecord> expected = {info("BibReadUsedPages"),
                                           info("BibReadUsedPages -> OK")};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
  EXPECT_EQ(dumpRecord(lib, 0), dumpOf(0, changed.blocks));
}

TEST(ReadUsedPages, AFailedReadLeavesTheImageAsItWas) {
  struct Case {
    const char* what;
    bool tagLeaves;
    std::optional<int> fault;
    int status;
  };
  const Case cases[] = {
      {"tag gone: no tag answered", true, std::nullopt, 0x01},
      {"reader status of a read error", false, 0x95, 0x95},
      {"kit failure", false, -4030, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SimTag a = itemLabel(kUidA);
    LoadedLibrary lib("", FieldBuilder().tag(a).json());
    ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
    ASSERT_EQ(lib.call<int>("BibInventory"), 1);
    // The tag's blocks change too, so a copy of anything would show in the image.
    changeField(lib, [&c](FieldBuilder& f) {
      f.tags.front().blocks.fill(0xA5);
      f.tags.front().present = !c.tagLeaves;
      if (c.fault) f.fault("B0:23", *c.fault, 1);
    });
    const std::size_t before = lib.logSize();

    EXPECT_EQ(lib.call<int>("BibReadUsedPages", 0), c.status);

    const std::vector<LogRecord> expected = {info("BibReadUsedPages"),
                                             {"WARNING", std::to_string(c.status)}};
    EXPECT_EQ(lib.logRecordsFrom(before), expected);
    EXPECT_EQ(lib.result().lastError, c.status);
    EXPECT_EQ(dumpRecord(lib, 0), dumpOf(0, a.blocks));
  }
}

TEST(ReadUsedPages, AnIndexOutsideTheTableSendsNothing) {
  LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUidA)).json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  // A fault that counts the reads that reach the reader.
  changeField(lib, [](FieldBuilder& f) { f.fault("B0:23", 0x01, 5); });
  for (int trp : {-1, 1}) {
    SCOPED_TRACE(trp);
    const std::size_t before = lib.logSize();
    EXPECT_EQ(lib.call<int>("BibReadUsedPages", trp), -14);
    const std::vector<LogRecord> expected = {info("BibReadUsedPages")};
    EXPECT_EQ(lib.logRecordsFrom(before), expected);
    EXPECT_EQ(lib.result().lastError, -14);
  }
  EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).faults.front().count, 5);
}

}  // namespace
}  // namespace lumitag::test
