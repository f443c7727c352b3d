#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

constexpr const char* kUid = "E004011012345678";

std::string modelIni(int model) {
  return "[DefaultDataModel]\r\nIsoItemLabel=" + std::to_string(model) + "\r\n";
}

std::vector<std::uint8_t> hexBytes(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::uint8_t> bytes;
  for (unsigned value = 0; in >> std::hex >> value;)
    bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

// The tag with the hex bytes placed from byte at on.
SimTag withBytes(SimTag tag, std::size_t at, const std::string& hex) {
  for (std::uint8_t byte : hexBytes(hex)) tag.blocks.at(at++) = byte;
  return tag;
}

// The blocks expected after a change of the extension area alone: bytes 0 to 33 as before, the
// hex bytes from byte 34 on, 0 bytes after them.
SimBlocks withArea(SimBlocks blocks, const std::string& hex) {
  std::fill(blocks.begin() + 34, blocks.end(), std::uint8_t{0});
  std::size_t at = 34;
  for (std::uint8_t byte : hexBytes(hex)) blocks.at(at++) = byte;
  return blocks;
}

std::string getterName(int n) {
  return "BibGetApplicationData" + std::to_string(n);
}
std::string setterName(int n) {
  return "BibSetApplicationData" + std::to_string(n);
}

// The text getter n hands back, with its status.
std::pair<int, std::string> getText(const LoadedLibrary& lib, int n, int trp = 0) {
  char* text = nullptr;
  int status = lib.call<int>(getterName(n).c_str(), trp, &text);
  return {status, text != nullptr ? text : "<no text>"};
}

int setText(const LoadedLibrary& lib, int n, const char* text, int trp = 0) {
  return lib.call<int>(setterName(n).c_str(), trp, text);
}

// The records of an extension-block read: "getExt1Data" or "getExt2Data" and its OK record.
std::vector<LogRecord> readRecords(int block) {
  std::string name = "getExt" + std::to_string(block) + "Data";
  return {info(name), info(name + " -> OK")};
}

int blockOf(int n) {
  return n == 1 ? 1 : 2;
}

std::vector<LogRecord> getterRecords(int n, const std::string& text) {
  std::vector<LogRecord> records{info(getterName(n))};
  for (const LogRecord& r : readRecords(blockOf(n))) records.push_back(r);
  records.push_back(info(text));
  records.push_back(info(getterName(n) + " -> OK"));
  return records;
}

// A setter's records up to its own result: its read, the rebuild's entry and its read of the
// other block.
std::vector<LogRecord> setterRecordsBefore(int n) {
  const int block = blockOf(n);
  const std::string rebuild = "setExt" + std::to_string(block) + "Data";
  std::vector<LogRecord> records{info(setterName(n))};
  for (const LogRecord& r : readRecords(block)) records.push_back(r);
  records.push_back(info(rebuild));
  for (const LogRecord& r : readRecords(3 - block)) records.push_back(r);
  return records;
}

std::vector<LogRecord> setterRecords(int n, const std::string& text) {
  std::vector<LogRecord> records = setterRecordsBefore(n);
  records.push_back(info("setExt" + std::to_string(blockOf(n)) + "Data -> OK"));
  records.push_back(info(text));
  records.push_back(info(setterName(n) + " -> OK"));
  return records;
}

std::vector<LogRecord> failedSetterRecords(int n, int status) {
  std::vector<LogRecord> records = setterRecordsBefore(n);
  records.push_back(warning(std::to_string(status)));
  return records;
}

struct MemberCase {
  int n;
  const char* area;  // bytes 34 on after setting "Hello" on a tag without extension blocks
};

void PrintTo(const MemberCase& c, std::ostream* os) {
  *os << "application data " << c.n;
}

class ApplicationDataMember : public testing::TestWithParam<MemberCase> {};

TEST_P(ApplicationDataMember, SetGetAndWriteBack) {
  const MemberCase& c = GetParam();
  const SimTag label = itemLabel(kUid);
  TagBench bench({label});

  EXPECT_EQ(setText(bench.lib, c.n, "Hello"), 0);
  EXPECT_EQ(bench.records(), setterRecords(c.n, "Hello"));

  bench.restart();
  EXPECT_EQ(getText(bench.lib, c.n), std::make_pair(0, std::string("Hello")));
  EXPECT_EQ(bench.records(), getterRecords(c.n, "Hello"));
  for (int other = 1; other <= 5; ++other) {
    if (other == c.n) continue;
    EXPECT_EQ(getText(bench.lib, other), std::make_pair(0, std::string())) << other;
  }

  // Memory only, until the host writes the image back.
  EXPECT_EQ(bench.tag(0).blocks, label.blocks);
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, withArea(label.blocks, c.area));
}

INSTANTIATE_TEST_SUITE_P(Family, ApplicationDataMember,
                         testing::Values(MemberCase{1, "0A 01 00 49 00 48 65 6C 6C 6F"},
                                         MemberCase{2, "09 02 00 49 48 65 6C 6C 6F"},
                                         MemberCase{3, "0A 02 00 4A 00 48 65 6C 6C 6F"},
                                         MemberCase{4, "0B 02 00 4B 00 00 48 65 6C 6C 6F"},
                                         MemberCase{5, "0C 02 00 4C 00 00 00 48 65 6C 6C 6F"}),
                         [](const testing::TestParamInfo<MemberCase>& p) {
                           return "Data" + std::to_string(p.param.n);
                         });

constexpr const char* kFiveTexts[] = {"one", "two", "three", "four", "five"};

TEST(ApplicationData, AllFiveTextsSurviveTheWriteBackIntoAFreshProcess) {
  const SimTag label = itemLabel(kUid);
  std::string field;
  {
    TagBench bench({label});
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(setText(bench.lib, n, kFiveTexts[n - 1]), 0) << n;
    ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
    EXPECT_EQ(bench.tag(0).blocks,
              withArea(label.blocks,
                       "08 01 00 6D 00 6F 6E 65 "
                       "17 02 00 05 74 77 6F 00 74 68 72 65 65 00 66 6F 75 72 00 66 69 76 65"));
    field = bench.lib.fieldText();
  }
  TagBench again(FieldBuilder::parse(field).tags);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(getText(again.lib, n), std::make_pair(0, std::string(kFiveTexts[n - 1]))) << n;
  }
}

TEST(ApplicationData, TextOfTheWholeAreaFitsAndOneByteMoreIsRefused) {
  const SimTag label = itemLabel(kUid);
  TagBench bench({label});
  const std::string fits(74, 'A');
  ASSERT_EQ(setText(bench.lib, 2, fits.c_str()), 0);

  bench.restart();
  const std::string tooLong(75, 'B');
  EXPECT_EQ(setText(bench.lib, 2, tooLong.c_str()), -34);
  EXPECT_EQ(bench.records(), failedSetterRecords(2, -34));
  EXPECT_EQ(bench.lastError(), -34);

  // The image kept the old text: in memory and on the tag after a write-back.
  EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, fits));
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  SimBlocks blocks = bench.tag(0).blocks;
  EXPECT_EQ(blocks[34], 78);
  EXPECT_EQ(blocks[35], 2);
  EXPECT_TRUE(
      std::all_of(blocks.begin() + 38, blocks.end(), [](std::uint8_t b) { return b == 'A'; }));
}

TEST(ApplicationData, TextsShareTheAreaAndARefusedOneChangesNothing) {
  TagBench bench({itemLabel(kUid)});
  ASSERT_EQ(setText(bench.lib, 1, "Hello"), 0);                       // an Ext1 block of 10 bytes
  EXPECT_EQ(setText(bench.lib, 2, std::string(64, 'A').c_str()), 0);  // 78 bytes in all
  EXPECT_EQ(setText(bench.lib, 3, "B"), -34);  // needs a separator and a byte more
  EXPECT_EQ(setText(bench.lib, 1, "Hello!"), -34);
  // A text far longer than the area is refused the same way.
  EXPECT_EQ(setText(bench.lib, 4, std::string(5000, 'C').c_str()), -34);
  EXPECT_EQ(getText(bench.lib, 1), std::make_pair(0, std::string("Hello")));
  EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, std::string(64, 'A')));
  EXPECT_EQ(getText(bench.lib, 3), std::make_pair(0, std::string()));
}

TEST(ApplicationData, SettingApplicationData1KeepsTheItemType) {
  // Ext1 block: item type 5, application data 1 "A".
  const SimTag tag = withBytes(itemLabel(kUid), 34, "06 01 00 43 05 41");
  TagBench bench({tag});
  EXPECT_EQ(getText(bench.lib, 1), std::make_pair(0, std::string("A")));
  EXPECT_EQ(setText(bench.lib, 1, "XY"), 0);
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, withArea(tag.blocks, "07 01 00 02 05 58 59"));
}

TEST(ApplicationData, LaterTextOnATagWithoutItsBlockLeavesTheEarlierOnesEmpty) {
  TagBench bench({itemLabel(kUid)});
  EXPECT_EQ(setText(bench.lib, 3, "X"), 0);
  EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, std::string()));
  EXPECT_EQ(getText(bench.lib, 3), std::make_pair(0, std::string("X")));
  EXPECT_EQ(getText(bench.lib, 4), std::make_pair(0, std::string()));
}

TEST(ApplicationData, EmptyTextsRemoveTheirBlocks) {
  const SimTag label = itemLabel(kUid);
  TagBench bench({label});
  ASSERT_EQ(setText(bench.lib, 1, "Hello"), 0);
  ASSERT_EQ(setText(bench.lib, 2, "two"), 0);
  ASSERT_EQ(setText(bench.lib, 3, "three"), 0);
  EXPECT_EQ(setText(bench.lib, 3, ""), 0);  // the last text: the Ext2 block gets shorter
  EXPECT_EQ(setText(bench.lib, 1, ""), 0);  // item type 0 and no text: the Ext1 block goes
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, withArea(label.blocks, "07 02 00 69 74 77 6F"));
  EXPECT_EQ(setText(bench.lib, 2, ""), 0);
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, label.blocks);
}

TEST(ApplicationData, TextStaysInTheResultBufferAlsoWithoutAPointer) {
  TagBench bench({withBytes(itemLabel(kUid), 34, "05 02 00 5F 58")});
  EXPECT_EQ(bench.lib.call<int>("BibGetApplicationData2", 0, static_cast<char**>(nullptr)), 0);
  EXPECT_EQ(bench.lib.result().text, "X");
}

TEST(ApplicationData, IndexOutsideTheTableReadsAndWritesNothing) {
  const SimTag label = itemLabel(kUid);
  TagBench bench({label});
  for (int trp : {1, -1, 32}) {
    for (int n = 1; n <= 5; ++n) {
      bench.restart();
      char sentinel[] = "unchanged";
      char* text = sentinel;
      EXPECT_EQ(bench.lib.call<int>(getterName(n).c_str(), trp, &text), -14);
      EXPECT_EQ(text, sentinel);
      EXPECT_EQ(setText(bench.lib, n, "x", trp), -14);
      // As the index check of every other export: no WARNING record.
      EXPECT_EQ(bench.records(),
                (std::vector<LogRecord>{info(getterName(n)), info(setterName(n))}));
      EXPECT_EQ(bench.lastError(), -14);
    }
  }
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, label.blocks);
}

TEST(ApplicationData, NullTextIsRefused) {
  const SimTag tag = withBytes(itemLabel(kUid), 34, "0A 01 00 49 00 48 65 6C 6C 6F");
  TagBench bench({tag});
  EXPECT_EQ(setText(bench.lib, 1, nullptr), -15);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibSetApplicationData1"), warning("-15")}));
  EXPECT_EQ(bench.lastError(), -15);
  EXPECT_EQ(getText(bench.lib, 1), std::make_pair(0, std::string("Hello")));
}

TEST(ApplicationData, DataModel134KeepsTheTextsBehindItsPackedLayout) {
  const SimTag tag = withBytes(freshTag(kUid), 0, "04 11 00 07 31 32 33");
  TagBench bench({tag}, {}, modelIni(134));
  EXPECT_EQ(setText(bench.lib, 2, "X"), 0);
  EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, std::string("X")));
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, withArea(tag.blocks, "05 02 00 5F 58"));
}

// Data model 170 keeps an element list from byte 0 that may run on past byte 34, where the
// extension blocks would go: the setters change nothing there.
TEST(ApplicationData, DataModel170SettersRefuseAndLeaveTheElementList) {
  // Item identifier, content parameter, type of usage and a media-format element that runs on
  // to byte 40.
  const SimTag tag = withBytes(
      freshTag(kUid), 0,
      "31 03 4B 93 40 02 01 28 05 01 10 67 1C 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 "
      "52 53 54 55 56 57 58 59 5A 5B 5C 00");
  TagBench bench({tag}, {}, modelIni(170));
  for (int n = 1; n <= 5; ++n) {
    bench.restart();
    EXPECT_EQ(setText(bench.lib, n, "Hello"), -99) << n;
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(setterName(n)), warning("-99")}));
    EXPECT_EQ(bench.lastError(), -99);
  }
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, tag.blocks);
}

// Nor do the getters read element bytes as extension blocks: they refuse and leave the caller's
// pointer alone.
TEST(ApplicationData, DataModel170GettersRefuseAndLeaveThePointer) {
  const char* const images[] = {
      "31 03 4B 93 40 02 01 20 05 01 10",
      // A media-format element whose data from byte 34 on look like an Ext2 block holding "AB".
      "31 03 4B 93 40 02 01 28 05 01 10 67 1B 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
      "20 20 20 20 06 02 00 07 41 42",
  };
  for (const char* image : images) {
    TagBench bench({withBytes(freshTag(kUid), 0, image)}, {}, modelIni(170));
    for (int n = 1; n <= 5; ++n) {
      bench.restart();
      char sentinel[] = "unchanged";
      char* text = sentinel;
      EXPECT_EQ(bench.lib.call<int>(getterName(n).c_str(), 0, &text), -99) << n << " " << image;
      EXPECT_EQ(text, sentinel);
      EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(getterName(n)), warning("-99")}));
      EXPECT_EQ(bench.lastError(), -99);
    }
  }
}

// An Ext1 block written by other software whose length runs past the area: setting application
// data 2 beside it keeps both readable. (An earlier Ext2 block, which the rebuild replaces,
// reaches up to it.)
TEST(ApplicationData, SettingBesideADamagedBlockKeepsBothTexts) {
  SimTag tag = withBytes(itemLabel(kUid), 34, "46 02");
  tag = withBytes(tag, 104, "10 01 00 00 09 41");
  TagBench bench({tag});
  EXPECT_EQ(getText(bench.lib, 1), std::make_pair(0, std::string("A")));
  EXPECT_EQ(setText(bench.lib, 2, "X"), 0);
  EXPECT_EQ(getText(bench.lib, 1), std::make_pair(0, std::string("A")));
  EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, std::string("X")));
}

// A block of type 3 that another system wrote: size bytes in all, its content 0x7A; its length
// byte says size unless another length is given (one that runs past the area, for instance).
std::string otherSystemsBlock(int size, int length = 0) {
  std::string hex;
  char byte[4];
  if (length == 0) length = size;
  const int checksum = length ^ 0x03 ^ ((size - 4) % 2 == 1 ? 0x7A : 0);
  for (int value : {length, 0x03, 0x00, checksum}) {
    std::snprintf(byte, sizeof byte, "%02X ", value);
    hex += byte;
  }
  for (int i = 4; i < size; ++i) hex += "7A ";
  return hex;
}

struct OtherSystemsCase {
  const char* what;
  std::string area;  // bytes 34 on before the setter
  int n;
  const char* text;
  int status;
  std::string after;  // bytes 34 on after the setter (unchanged on failure)
};

void PrintTo(const OtherSystemsCase& c, std::ostream* os) {
  *os << c.what;
}

class OtherSystemsBlocks : public testing::TestWithParam<OtherSystemsCase> {};

// Blocks of types the library does not use belong to other systems: a rebuild keeps each byte
// for byte, in its order, after the Ext1 and Ext2 blocks, or refuses when they leave no room.
TEST_P(OtherSystemsBlocks, SetterKeepsThemOrRefuses) {
  const OtherSystemsCase& c = GetParam();
  const SimTag tag = withBytes(itemLabel(kUid), 34, c.area);
  TagBench bench({tag});
  EXPECT_EQ(setText(bench.lib, c.n, c.text), c.status);
  if (c.status == 0) {
    EXPECT_EQ(getText(bench.lib, c.n), std::make_pair(0, std::string(c.text)));
  } else {
    EXPECT_EQ(bench.records(), failedSetterRecords(c.n, c.status));
    EXPECT_EQ(bench.lastError(), c.status);
  }
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, withArea(tag.blocks, c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OtherSystemsBlocks,
    testing::Values(
        OtherSystemsCase{"alone", "07 03 00 7E 7A 7A 7A", 1, "N1", 0,
                         "07 01 00 79 00 4E 31 07 03 00 7E 7A 7A 7A"},
        OtherSystemsCase{"before an Ext1 block", "07 03 00 7E 7A 7A 7A 06 01 00 43 05 41", 1, "N1",
                         0, "07 01 00 7C 05 4E 31 07 03 00 7E 7A 7A 7A"},
        OtherSystemsCase{"two between Ext1 and Ext2",
                         "06 01 00 43 05 41 07 03 00 7E 7A 7A 7A 04 0F 00 0B 05 02 00 5F 58", 3,
                         "Y", 0,
                         "06 01 00 43 05 41 07 02 00 04 58 00 59 07 03 00 7E 7A 7A 7A 04 0F 00 0B"},
        OtherSystemsCase{"filling the area exactly", otherSystemsBlock(72), 1, "N", 0,
                         "06 01 00 49 00 4E " + otherSystemsBlock(72)},
        OtherSystemsCase{"leaving no room", otherSystemsBlock(72), 1, "N1", -34,
                         otherSystemsBlock(72)},
        OtherSystemsCase{"leaving no room beside Ext1",
                         "06 01 00 43 05 41 " + otherSystemsBlock(68), 2, "X", -34,
                         "06 01 00 43 05 41 " + otherSystemsBlock(68)}));

// Setting a text and then its former value gives the image back byte for byte, also beside a
// block of another system that runs past the area: the 0 bytes a rebuild frees behind it stay
// free space.
struct RestoreCase {
  const char* what;
  std::string area;  // bytes 34 on
  int n;
  const char* text;
  const char* former;
  std::string between;  // bytes 34 on after the text was set
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.what;
}

class Restore : public testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, FormerTextGivesTheImageBack) {
  const RestoreCase& c = GetParam();
  const SimTag tag = withBytes(itemLabel(kUid), 34, c.area);
  TagBench bench({tag});
  EXPECT_EQ(setText(bench.lib, c.n, c.text), 0);
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, withArea(tag.blocks, c.between));
  EXPECT_EQ(setText(bench.lib, c.n, c.former), 0);
  EXPECT_EQ(getText(bench.lib, c.n), std::make_pair(0, std::string(c.former)));
  ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(bench.tag(0).blocks, tag.blocks);
}

// Ext1 holding "ABC" (8 bytes), then a block that fills the other 70 bytes of the area.
const std::string kExt1Abc = "08 01 00 49 00 41 42 43 ";
const std::string kExt1A = "06 01 00 46 00 41 ";

INSTANTIATE_TEST_SUITE_P(
    Table, Restore,
    testing::Values(
        RestoreCase{"a block that declares 80 bytes", kExt1Abc + otherSystemsBlock(70, 0x50), 1,
                    "A", "ABC", kExt1A + otherSystemsBlock(70, 0x50)},
        RestoreCase{"a block of negative length", kExt1Abc + otherSystemsBlock(70, 0xC0), 1, "A",
                    "ABC", kExt1A + otherSystemsBlock(70, 0xC0)},
        // moved 2 bytes earlier, its 72 bytes end at the area's end, the last 2 of them 0
        RestoreCase{"a block whose length ends in the area once moved",
                    kExt1Abc + otherSystemsBlock(70, 72), 1, "A", "ABC",
                    kExt1A + otherSystemsBlock(70, 72)},
        RestoreCase{"a short block of negative length in an empty area", "90 05 11 22", 2, "Hello",
                    "", "09 02 00 49 48 65 6C 6C 6F 90 05 11 22"}));

// A length byte alone has no type byte: the 01 or 02 after it is the next block's length, so
// the lone byte is no later Ext1 or Ext2 block, and the Ext2 block before it stays readable
// over a rebuild.
TEST(ApplicationData, LoneLengthByteHidesNoBlock) {
  for (const char* tail : {"01 02", "01 01"}) {
    const SimTag tag = withBytes(itemLabel(kUid), 34, std::string("06 02 00 07 41 42 ") + tail);
    TagBench bench({tag});
    EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, std::string("AB"))) << tail;
    EXPECT_EQ(getText(bench.lib, 1), std::make_pair(0, std::string())) << tail;
    EXPECT_EQ(setText(bench.lib, 1, "X"), 0) << tail;
    EXPECT_EQ(getText(bench.lib, 2), std::make_pair(0, std::string("AB"))) << tail;
    ASSERT_EQ(bench.lib.call<int>("BibWriteChangedPages", 0), 0);
    // A 02 block is of no type the library uses (its type byte is 0) and stays; a lone 01 goes.
    EXPECT_EQ(bench.tag(0).blocks,
              withArea(tag.blocks, std::string("06 01 00 5F 00 58 06 02 00 07 41 42") +
                                       (tail == std::string("01 02") ? " 02" : "")))
        << tail;
  }
}

}  // namespace
}  // namespace lumitag::test
