/*
 * Checks the tag CRC in two layers: the pure functions on a TagPages image, and the same checks
 * run on the process-wide tag table, where each check also writes an INFO log line. The image
 * tests establish where the CRC lives: storeTagCrc puts the low byte at 19 and the high byte at
 * 20. They also show which bytes the CRC covers. The fixture tests read the log file back to
 * compare its messages. They also show that crcStepPasses checks only some values of
 * config.defaultDataModel and passes the others without logging.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datamodel/tag_crc.h"
#include "frame/log.h"
#include "frame/process_state.h"

namespace lumitag {
namespace {

namespace fs = std::filesystem;

// Starts from an all-zero image; each run's bytes overwrite it from its offset on, and later runs
// win where runs overlap.
TagPages basicBlock(std::initializer_list<std::pair<std::size_t, std::vector<std::uint8_t>>> runs) {
  TagPages pages{};
  for (const auto& [at, bytes] : runs) std::copy(bytes.begin(), bytes.end(), pages.begin() + at);
  return pages;
}

// 0x29B1 is the published check value of CRC-16/CCITT-FALSE over the ASCII digits 1 to 9.
TEST(TagCrc, StandardCheckValue) {
  std::string digits = "123456789";
  std::vector<std::uint8_t> bytes(digits.begin(), digits.end());
  EXPECT_EQ(crc16CcittFalse(bytes), 0x29B1);
}

struct CrcRow {
  TagPages pages;
  std::uint16_t crc;
  std::uint8_t byte19, byte20;
};

// Each row gives the expected CRC and its stored bytes; for 0xEBF9 the low byte 0xF9 lands at 19
// and the high byte 0xEB at 20.
TEST(TagCrc, WorkedBasicBlocks) {
  const CrcRow rows[] = {
      {TagPages{}, 0xF14C, 0x4C, 0xF1},
      {basicBlock({{0, {0x11, 0x01, 0x01}}}), 0xEBF9, 0xF9, 0xEB},
      {basicBlock({{0, {0x11, 0x01, 0x01, 0x31, 0x32, 0x33}},
                   {21, {0x43, 0x5A, 0x41, 0x42, 0x43, 0x30, 0x30, 0x31}}}),
       0x5923, 0x23, 0x59},
  };
  for (const auto& row : rows) {
    TagPages pages = row.pages;
    EXPECT_EQ(computeTagCrc(pages), row.crc);
    // The CRC is stored into the copy, so storedCrcMatches compares against bytes this loop wrote.
    storeTagCrc(pages, computeTagCrc(pages));
    EXPECT_EQ(pages[19], row.byte19);
    EXPECT_EQ(pages[20], row.byte20);
    EXPECT_TRUE(storedCrcMatches(pages, row.crc));
  }
}

// The probes bracket the covered range: bytes 0, 18, 21 and 33 change the CRC; the CRC's own bytes
// 19 and 20, and bytes from 34 on, do not.
TEST(TagCrc, CoversOnlyTheBasicBlockWithoutItsOwnBytes) {
  TagPages pages = basicBlock({{0, {0x11, 0x01, 0x01}}});
  const std::uint16_t before = computeTagCrc(pages);
  for (std::size_t k : {19u, 20u, 34u, 77u, 111u}) {
    TagPages changed = pages;
    changed[k] = 0xA5;
    EXPECT_EQ(computeTagCrc(changed), before) << "byte " << k;
  }
  // Flipping only the lowest bit is enough to change a covered CRC.
  for (std::size_t k : {0u, 18u, 21u, 33u}) {
    TagPages changed = pages;
    changed[k] ^= 0x01;
    EXPECT_NE(computeTagCrc(changed), before) << "byte " << k;
  }
}

// Runs each test on a tag table whose record 1 holds an item label's basic block without its
// CRC, with the library's log file in a fresh directory. The unit tests' process starts with its
// log off; the file handler is process-wide, so it stays registered, but with its directory
// gone after the test it writes nothing.
class TagCrcOnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps concurrently running test processes out of each other's
    // directory; remove_all clears anything left from an earlier run with the same id.
    dir_ = fs::temp_directory_path() / ("lumitag-crc-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    state().fileLogHandler.setLogFileBase((dir_ / "Lumitag").string());
    state().logger.registerHandler(&state().fileLogHandler);
    // The tag table and default model are saved here and restored in TearDown, because the tests
    // change process-wide state.
    saved_ = state().tagTable;
    savedModel_ = state().config.defaultDataModel;
    // Record 0 stays empty so that the tests address record 1 by its index.
    state().tagTable.assign(2, TagRecord{});
    state().tagTable[1].pages = basicBlock({{0, {0x11, 0x01, 0x01}}});
  }
  void TearDown() override {
    state().tagTable = saved_;
    state().config.defaultDataModel = savedModel_;
    fs::remove_all(dir_);
  }
  // The messages of the INFO records logged so far.
  std::vector<std::string> infoMessages() const {
    // A missing file opens as a failed stream, so the loop reads nothing and the result is empty.
    std::ifstream in(dir_ / "Lumitag.log", std::ios::binary);
    std::vector<std::string> messages;
    for (std::string line; std::getline(in, line);) {
      auto level = line.find(" INFO\t");
      // The message starts after the second tab of the line; everything up to and including that
      // tab is cut off.
      auto message = line.find('\t', line.find('\t') + 1);
      if (level == std::string::npos || message == std::string::npos) continue;
      line.erase(0, message + 1);
      // Drops the carriage return of a CRLF line end, which getline leaves in place.
      if (line.ends_with('\r')) line.pop_back();
      messages.push_back(line);
    }
    return messages;
  }

  fs::path dir_;
  TagTable saved_;
  std::int32_t savedModel_ = 0;
};

// Each check logs one line whether it passes or not; 249 and 235 are the low byte 0xF9 and high
// byte 0xEB of 0xEBF9, and the first check sees zeros on chip.
TEST_F(TagCrcOnTable, CheckLogsBothByteComparisonsEveryTime) {
  EXPECT_FALSE(checkTagCrc(computeTagCrc(1), 1));
  storeTagCrc(1, computeTagCrc(1));
  EXPECT_TRUE(checkTagCrc(computeTagCrc(1), 1));
  EXPECT_EQ(infoMessages(),
            (std::vector<std::string>{"crc1=249, crc1(on chip)=0, crc2=235, crc2(on chip)=0",
                                      "crc1=249, crc1(on chip)=249, crc2=235, crc2(on chip)=235"}));
}

// Only byte 20 differs, 0xEC instead of 0xEB, and that one byte fails the check.
TEST_F(TagCrcOnTable, OneWrongStoredByteFailsTheCheck) {
  storeTagCrc(1, 0xEBF9);
  state().tagTable[1].pages[20] = 0xEC;
  EXPECT_FALSE(checkTagCrc(0xEBF9, 1));
}

TEST_F(TagCrcOnTable, FrameStepTestsOnlyModelsWithBasicBlock) {
  // Record 1 holds a basic block whose CRC was never stored.
  const struct {
    std::int32_t model;
    bool passes;
    std::size_t records;
  } cases[] = {{60, false, 1}, {160, false, 1}, {134, true, 0}, {170, true, 0}, {0, true, 0}};
  // Holds the running count of INFO lines, so each case is judged by the lines it added.
  std::size_t records = 0;
  for (const auto& c : cases) {
    state().config.defaultDataModel = c.model;
    EXPECT_EQ(crcStepPasses(1), c.passes) << c.model;
    EXPECT_EQ(infoMessages().size() - records, c.records) << c.model;
    records = infoMessages().size();
  }
  // Once the CRC is stored, model 60 passes as well.
  storeTagCrc(1, computeTagCrc(1));
  state().config.defaultDataModel = 60;
  EXPECT_TRUE(crcStepPasses(1));
}

}  // namespace
}  // namespace lumitag
