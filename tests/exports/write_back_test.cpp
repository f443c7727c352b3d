// The page write-back through the loaded library, against a simulated field per case: the
// record's image must land on the tag, the request is repeated within WriteAttempts until the
// tag confirms it, and its failures come back without a record and without touching lastError.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/field_builder.h"
#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

constexpr const char* kUid = "E004011012345678";
constexpr const char* kOtherUid = "E0040110ABCDEF01";
constexpr int kKitFailure = -4030;
constexpr int kNoTag = 0x01;
constexpr int kTagError = 0x95;
// lastError before the write-back, left by a failed index check (which writes no record).
constexpr int kEarlierError = -14;

std::string writeIni(int attempts) {
  return "[Reader]\nWriteAttempts=" + std::to_string(attempts) + "\n";
}

LogRecord info(std::string message) {
  return {"INFO", std::move(message)};
}

// Blocks that differ from a label's in every byte, so that each block written shows.
SimBlocks overwritten() {
  SimBlocks blocks;
  blocks.fill(0xA5);
  return blocks;
}

struct WriteBack {
  int result = 0;
  std::vector<LogRecord> records;
  int lastError = 0;
  FieldBuilder fieldAfter;
};

// Takes an inventory of a label and a bystander tag, then lets someone else overwrite the
// label's blocks (and apply change to the field) before the record is written back.
template <typename Change>
WriteBack writeBack(int attempts, Change change) {
  LoadedLibrary lib(writeIni(attempts),
                    FieldBuilder().tag(itemLabel(kUid)).tag(itemLabel(kOtherUid)).json());
  EXPECT_EQ(lib.call<int>("BibOpenReader"), 0);
  EXPECT_EQ(lib.call<int>("BibInventory"), 2);
  FieldBuilder field = FieldBuilder::parse(lib.fieldText());
  field.tags.front().blocks = overwritten();
  change(field);
  writeFile(lib.fieldPath(), field.json());
  EXPECT_EQ(lib.call<int>("BibReadUsedPages", 7), kEarlierError);
  const std::size_t before = lib.logSize();

  WriteBack run;
  run.result = lib.call<int>("BibWriteChangedPages", 0);
  run.records = lib.logRecordsFrom(before);
  run.lastError = lib.result().lastError;
  run.fieldAfter = FieldBuilder::parse(lib.fieldText());
  return run;
}

TEST(WriteChangedPages, TheRecordsImageLandsOnItsTagOnly) {
  WriteBack run = writeBack(5, [](FieldBuilder&) {});
  EXPECT_EQ(run.result, 0);
  const std::vector<LogRecord> expected = {info("BibWriteChangedPages"),
                                           info("BibWriteChangedPages -> OK")};
  EXPECT_EQ(run.records, expected);
  EXPECT_EQ(run.lastError, kEarlierError);
  EXPECT_EQ(run.fieldAfter.tagByUid(kUid).blocks, itemLabel(kUid).blocks);
  EXPECT_EQ(run.fieldAfter.tagByUid(kOtherUid).blocks, itemLabel(kOtherUid).blocks);
}

TEST(WriteChangedPages, SendsUntilTheTagConfirmsWithinWriteAttempts) {
  struct Case {
    const char* what;
    int writeAttempts;
    std::optional<SimFault> fault;
    bool tagPresent;
    int result;
    // Sends that reached the reader, counted by the fault (its count left afterwards).
    std::optional<int> faultCountLeft;
  };
  const Case cases[] = {
      {"WriteAttempts 0: nothing sent", 0, SimFault{"B0:24", kKitFailure, 1}, true, -1, 1},
      {"WriteAttempts -3: nothing sent", -3, SimFault{"B0:24", kKitFailure, 1}, true, -1, 1},
      {"five kit failures: exactly five sends", 5, SimFault{"B0:24", kKitFailure, 7}, true,
       kKitFailure, 2},
      {"four kit failures, the fifth send lands", 5, SimFault{"B0:24", kKitFailure, 4}, true, 0, 0},
      {"fail then succeed", 3, SimFault{"B0:24", kKitFailure, 1}, true, 0, 0},
      {"tag refuses every time: exactly five sends", 5, SimFault{"B0:24", kTagError, 7}, true,
       kTagError, 2},
      {"tag refuses once, then confirms", 3, SimFault{"B0:24", kTagError, 1}, true, 0, 0},
      {"tag gone from the field", 5, std::nullopt, false, kNoTag, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBack run = writeBack(c.writeAttempts, [&c](FieldBuilder& f) {
      if (c.fault) f.fault(c.fault->command, c.fault->result, c.fault->count);
      f.tags.front().present = c.tagPresent;
    });

    EXPECT_EQ(run.result, c.result);
    std::vector<LogRecord> expected = {info("BibWriteChangedPages")};
    // Only a confirmed write has a record of its own; the failures have none.
    if (c.result == 0) expected.push_back(info("BibWriteChangedPages -> OK"));
    EXPECT_EQ(run.records, expected);
    EXPECT_EQ(run.lastError, kEarlierError);
    const SimBlocks landed = c.result == 0 ? itemLabel(kUid).blocks : overwritten();
    EXPECT_EQ(run.fieldAfter.tagByUid(kUid).blocks, landed);
    if (c.faultCountLeft) {
      EXPECT_EQ(run.fieldAfter.faults.front().count, c.faultCountLeft);
    }
  }
}

// Write requests that reached the reader.
std::size_t writesSent(const LoadedLibrary& lib) {
  return countOf(lib.protocolTrace(), " send 0xB0: 24 ");
}

void openWithInventory(const LoadedLibrary& lib, int tags) {
  EXPECT_EQ(lib.call<int>("BibOpenReader"), 0);
  EXPECT_EQ(lib.call<int>("BibInventory"), tags);
}

// The write-back of record 0, the label kUid, is refused as an image that holds no read of its
// tag: -9 with its record, nothing sent, the label's blocks as they were.
void expectRefusedUnsent(const LoadedLibrary& lib) {
  const std::size_t before = lib.logSize();

  EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), -9);

  const std::vector<LogRecord> expected = {info("BibWriteChangedPages"), {"WARNING", "-9"}};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
  EXPECT_EQ(lib.result().lastError, -9);
  EXPECT_EQ(writesSent(lib), 0u);
  EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).tagByUid(kUid).blocks, itemLabel(kUid).blocks);
}

// The image of a tag whose block read failed inside the inventory holds zeros and whatever
// the host then set, not the tag's blocks: written back, it would replace everything on the
// tag. It is refused, with nothing sent, until a read of the tag succeeds.
TEST(WriteChangedPages, AnImageThatHoldsNoReadOfItsTagIsNotWritten) {
  using Edit = int (*)(const LoadedLibrary&);
  struct Case {
    const char* what;
    int readResult;  // of the block read inside the inventory
    Edit edit;       // what the host does to the image before the write-back
  };
  const Edit setItemId = [](const LoadedLibrary& lib) {
    return lib.call<int>("BibSetItemID", 0, "NEW");
  };
  const Edit initLabel = [](const LoadedLibrary& lib) {
    return lib.call<int>("BibInitItemLabel", 0);
  };
  const Case cases[] = {
      {"kit failure, new item identifier", kKitFailure, setItemId},
      {"no tag answered, new item identifier", kNoTag, setItemId},
      {"read error, new item identifier", kTagError, setItemId},
      {"kit failure, fresh item label", kKitFailure, initLabel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldBuilder field;
    field.tag(itemLabel(kUid)).fault("B0:23", c.readResult, 1);
    LoadedLibrary lib("", field.json());
    openWithInventory(lib, 1);
    EXPECT_EQ(c.edit(lib), 0);
    expectRefusedUnsent(lib);

    // A read that succeeds makes the record writable: the change lands on the tag's own data.
    EXPECT_EQ(lib.call<int>("BibReadUsedPages", 0), 0);
    EXPECT_EQ(lib.call<int>("BibSetItemID", 0, "NEW"), 0);
    EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), 0);
    EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).tagByUid(kUid).blocks,
              itemLabel(kUid, "NEW").blocks);
  }
}

// A re-read that fails leaves the image as the successful read and the setters made it, so
// it stays writable.
TEST(WriteChangedPages, AFailedRereadKeepsTheImageWritable) {
  for (int readResult : {kKitFailure, kNoTag, kTagError}) {
    SCOPED_TRACE(readResult);
    LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUid)).json());
    openWithInventory(lib, 1);
    EXPECT_EQ(lib.call<int>("BibSetItemID", 0, "NEW"), 0);
    FieldBuilder field = FieldBuilder::parse(lib.fieldText());
    field.fault("B0:23", readResult, 1);
    writeFile(lib.fieldPath(), field.json());
    EXPECT_NE(lib.call<int>("BibReadUsedPages", 0), 0);

    EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), 0);

    EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).tagByUid(kUid).blocks,
              itemLabel(kUid, "NEW").blocks);
  }
}

// The field file text with every block read of tag uid answered short, with status 0: at most
// blocks blocks of blockSize bytes each (the simulator's "shortRead").
std::string withShortRead(const std::string& fieldText, const std::string& uid, int blocks,
                          int blockSize) {
  nlohmann::ordered_json field = nlohmann::ordered_json::parse(fieldText);
  for (auto& tag : field["tags"]) {
    if (tag["uid"] == uid) tag["shortRead"] = {{"blocks", blocks}, {"blockSize", blockSize}};
  }
  return field.dump(2);
}

// A read whose answer delivers less than 28 blocks of 4 bytes fills only part of the image; the
// rest keeps the zeros of a new record, or an earlier read. Written back, that would land on
// the tag's own data: refused with -9 and nothing sent, whether the short read was the
// inventory's own or a later re-read of a record that was writable.
TEST(WriteChangedPages, AnImageFromAShortReadIsNotWritten) {
  struct Case {
    const char* what;
    int blocks;
    int blockSize;
  };
  const Case cases[] = {
      {"27 blocks", 27, 4},
      {"20 blocks", 20, 4},
      {"no block", 0, 4},
      {"28 blocks of 2 bytes", 28, 2},
      {"28 blocks of 3 bytes", 28, 3},
  };
  for (const Case& c : cases) {
    for (const bool reread : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (reread ? ", re-read" : ", inventory"));
      const std::string field = FieldBuilder().tag(itemLabel(kUid)).json();
      LoadedLibrary lib("", reread ? field : withShortRead(field, kUid, c.blocks, c.blockSize));
      openWithInventory(lib, 1);
      if (reread) {
        writeFile(lib.fieldPath(), withShortRead(lib.fieldText(), kUid, c.blocks, c.blockSize));
        EXPECT_EQ(lib.call<int>("BibReadUsedPages", 0), 0);
      }
      EXPECT_EQ(lib.call<int>("BibSetItemID", 0, "NEW"), 0);
      expectRefusedUnsent(lib);
    }
  }
}

// Every inventory makes new records, each writable only by its own read in that inventory.
TEST(WriteChangedPages, EachInventoryRecordIsWritableByItsOwnRead) {
  LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUid)).tag(itemLabel(kOtherUid)).json());
  openWithInventory(lib, 2);
  FieldBuilder field = FieldBuilder::parse(lib.fieldText());
  field.fault("B0:23", kKitFailure, 1);  // the read of the first tag
  writeFile(lib.fieldPath(), field.json());
  ASSERT_EQ(lib.call<int>("BibInventory"), 2);

  EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 0), -9);
  EXPECT_EQ(lib.call<int>("BibWriteChangedPages", 1), 0);
  EXPECT_EQ(writesSent(lib), 1u);
}

TEST(WriteChangedPages, AnIndexOutsideTheTableSendsNothing) {
  LoadedLibrary lib("", FieldBuilder().tag(itemLabel(kUid)).json());
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  FieldBuilder field = FieldBuilder::parse(lib.fieldText());
  field.fault("B0:24", kKitFailure, 5);
  writeFile(lib.fieldPath(), field.json());
  for (int trp : {-1, 1}) {
    SCOPED_TRACE(trp);
    EXPECT_EQ(lib.call<int>("BibWriteChangedPages", trp), -14);
    EXPECT_EQ(lib.result().lastError, -14);
  }
  EXPECT_EQ(FieldBuilder::parse(lib.fieldText()).faults.front().count, 5);
}

}  // namespace
}  // namespace lumitag::test
