/*
 * Checks reading and rebuilding of the extension area, the 78 bytes from 34 to 111 that follow a
 * basic block no operation may change. Blocks are chained by a leading length byte that counts the
 * whole block, and the next byte is the type. A 4-byte header ends in a checksum byte that makes
 * the block XOR to zero. getExtData walks the chain, splits the chosen block into its header and
 * 0-separated texts, and appends them to the list passed in. setExtData rebuilds the area from new
 * fields, returns 0 or a negative status, and leaves the image untouched when it refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datamodel/extension_blocks.h"
#include "unit/datamodel_bytes.h"

namespace lumitag {
namespace {

using test::hex;
using test::toHex;

// A basic block in bytes 0 to 33 that no extension-block operation may touch.
constexpr const char* kBasicBlock =
    "11 01 01 31 32 33 00 00 00 00 00 00 00 00 00 00 00 00 00 23 59 43 5A 41 42 43 30 30 31";

// Hex runs placed in the extension area at their offsets within it.
using AreaRuns = std::vector<std::pair<std::size_t, const char*>>;

// Copies each run to byte 34 plus its offset, over the basic-block image, and drops any byte that
// would fall past the image's end.
TagPages withArea(const AreaRuns& runs) {
  TagPages pages = test::image(kBasicBlock);
  for (const auto& [at, bytes] : runs) {
    ByteString run = hex(bytes);
    for (std::size_t i = 0; i < run.size() && 34 + at + i < pages.size(); ++i) {
      pages[34 + at + i] = static_cast<std::uint8_t>(run[i]);
    }
  }
  return pages;
}

std::string areaHex(const TagPages& pages) {
  // Renders exactly the 78 area bytes, so trailing zeros must match as well.
  return toHex(std::string_view(reinterpret_cast<const char*>(pages.data()) + 34, 78));
}

// The area as hex: the bytes given, then 0 bytes up to byte 111.
std::string expectedArea(const char* bytes) {
  ByteString area = hex(bytes);
  area.resize(78, '\0');
  return toHex(area);
}

std::vector<std::string> fieldsHex(const ExtensionFields& fields) {
  std::vector<std::string> out;
  for (const ByteString& field : fields) out.push_back(toHex(field));
  return out;
}

ExtensionFields fieldsOf(std::initializer_list<const char*> hexFields) {
  ExtensionFields fields;
  for (const char* field : hexFields) fields.push_back(hex(field));
  return fields;
}

void expectBasicBlockKept(const TagPages& pages) {
  // Compares bytes 0 to 33 with a freshly built image; each successful write is followed by this
  // check.
  EXPECT_EQ(test::listHex(pages, 34), test::listHex(test::image(kBasicBlock), 34));
}

TEST(ExtensionBlocks, WorkedExampleFromAnEmptyArea) {
  TagPages pages = withArea({});
  // From fields "", 02 and 41 42, the empty header becomes 07 01 00 with checksum 07, so the seven
  // bytes XOR to zero. The Ext2 fields "", "", 58 keep the empty first text as a 0 separator,
  // giving length 06 and checksum 5C, and the block lands after Ext1.
  EXPECT_EQ(setExt1Data(fieldsOf({"", "02", "41 42"}), pages), 0);
  EXPECT_EQ(areaHex(pages), expectedArea("07 01 00 07 02 41 42"));
  EXPECT_EQ(setExt2Data(fieldsOf({"", "", "58"}), pages), 0);
  EXPECT_EQ(areaHex(pages), expectedArea("07 01 00 07 02 41 42 06 02 00 5C 00 58"));

  ExtensionFields ext1;
  ExtensionFields ext2;
  // Read back, the header field is the full 4-byte header, not the empty string that was written.
  EXPECT_EQ(toHex(getExt1Data(pages, ext1)), "07 01 00 07 02 41 42");
  EXPECT_EQ(toHex(getExt2Data(pages, ext2)), "06 02 00 5C 00 58");
  EXPECT_EQ(fieldsHex(ext1), (std::vector<std::string>{"07 01 00 07", "02", "41 42"}));
  EXPECT_EQ(fieldsHex(ext2), (std::vector<std::string>{"06 02 00 5C", "", "58"}));
  expectBasicBlockKept(pages);
}

struct ReadCase {
  const char* name;
  AreaRuns area;
  ExtensionType type;
  const char* raw;
  std::vector<std::string> fields;  // as hex
};

TEST(ExtensionBlocks, Reading) {
  // Ext1 fields are the header, the item-type byte, application data 1 and any further texts after
  // 0 bytes; Ext2 fields are the header and its texts. The last block of the wanted type wins, and
  // other types are walked over by their length byte.
  const ReadCase cases[] = {
      {"empty area", {}, ExtensionType::Ext1, "", {}},
      {"empty area", {}, ExtensionType::Ext2, "", {}},
      {"item label block",
       {{0, "05 01 00 04 00"}},
       ExtensionType::Ext1,
       "05 01 00 04 00",
       {"05 01 00 04", "00", ""}},
      {"the last of two Ext1 blocks wins",
       {{0, "06 01 00 00 07 41 06 01 00 00 09 42"}},
       ExtensionType::Ext1,
       "06 01 00 00 09 42",
       {"06 01 00 00", "09", "42"}},
      {"a block of type 3 is passed over",
       {{0, "05 03 00 00 33 06 02 00 00 41 42"}},
       ExtensionType::Ext2,
       "06 02 00 00 41 42",
       {"06 02 00 00", "41 42"}},
      {"a wrong checksum is read like any other",
       {{0, "06 02 00 FF 41 42"}},
       ExtensionType::Ext2,
       "06 02 00 FF 41 42",
       {"06 02 00 FF", "41 42"}},
      {"Ext1 further texts after application data 1",
       {{0, "0A 01 00 00 05 41 00 42 00 43"}},
       ExtensionType::Ext1,
       "0A 01 00 00 05 41 00 42 00 43",
       {"0A 01 00 00", "05", "41", "42", "43"}},
      {"a length past the area takes the bytes left",
       {{0, "46 03"}, {70, "14 02 00 00 41 42"}},
       ExtensionType::Ext2,
       "14 02 00 00 41 42 00 00",
       {"14 02 00 00", "41 42", "", ""}},
      {"a negative length ends the walk",
       {{0, "80 03 00 00 06 02 00 00 41 42"}},
       ExtensionType::Ext2,
       "",
       {}},
      {"a length byte in the area's last byte is no block",
       {{0, "4D 03"}, {77, "05"}},
       ExtensionType::Ext1,
       "",
       {}},
      {"an Ext1 block without its item-type byte reads as none",
       {{0, "04 01 00 05"}},
       ExtensionType::Ext1,
       "",
       {}},
      {"an Ext2 block of its header alone has one empty text",
       {{0, "04 02 00 06"}},
       ExtensionType::Ext2,
       "04 02 00 06",
       {"04 02 00 06", ""}},
      {"a chosen block shorter than its header reads as none",
       {{0, "06 02 00 00 41 42 02 02"}},
       ExtensionType::Ext2,
       "",
       {}},
      {"a sliver before the block is walked over",
       {{0, "02 02 06 02 00 04 41 42"}},
       ExtensionType::Ext2,
       "06 02 00 04 41 42",
       {"06 02 00 04", "41 42"}},
      // A length byte alone has no type byte: the 01 after it is the next block's length.
      {"a lone length byte after the block is no later Ext1 block",
       {{0, "05 01 00 04 07 01 01"}},
       ExtensionType::Ext1,
       "05 01 00 04 07",
       {"05 01 00 04", "07", ""}},
      {"a lone length byte after the block is no later Ext2 block",
       {{0, "06 02 00 00 41 42 01 02"}},
       ExtensionType::Ext2,
       "06 02 00 00 41 42",
       {"06 02 00 00", "41 42"}},
  };
  // 46 03 jumps the walk 70 bytes to offset 70, whose block claims 0x14 = 20 bytes while only 8
  // remain. So 8 bytes come back, and its two trailing zeros read as empty texts. A length byte of
  // 0x80 or more counts as negative and stops the walk, and 0x4D = 77 lands on the last byte,
  // which has no type byte after it.
  for (const ReadCase& c : cases) {
    TagPages pages = withArea(c.area);
    ExtensionFields fields;
    EXPECT_EQ(toHex(getExtData(c.type, pages, fields)), c.raw) << c.name;
    EXPECT_EQ(fieldsHex(fields), c.fields) << c.name;
  }
}

TEST(ExtensionBlocks, NegativeLengthOfTheWantedTypeTakesTheRestOfTheArea) {
  // A wanted block of negative length takes all 78 bytes. After the 4 header bytes come 41 and 73
  // zeros, and each zero opens an empty text, giving 1 + 1 + 73 fields.
  TagPages pages = withArea({{0, "80 02 00 00 41"}});
  ExtensionFields fields;
  ByteString raw = getExt2Data(pages, fields);
  EXPECT_EQ(raw.size(), 78u);
  ASSERT_GE(fields.size(), 2u);
  EXPECT_EQ(toHex(fields[1]), "41");
  EXPECT_EQ(fields.size(), 2u + 73u);  // every 0 byte after the text starts an empty one
}

TEST(ExtensionBlocks, GetAppendsToTheListHandedIn) {
  // Getters append and do not clear, so a caller wanting only the block's fields must pass an
  // empty list.
  TagPages pages = withArea({{0, "06 02 00 00 41 42"}});
  ExtensionFields fields = fieldsOf({"FF"});
  getExt2Data(pages, fields);
  EXPECT_EQ(fieldsHex(fields), (std::vector<std::string>{"FF", "06 02 00 00", "41 42"}));
}

struct RebuildCase {
  const char* name;
  AreaRuns before;
  ExtensionType type;
  ExtensionFields fields;
  const char* after;
};

TEST(ExtensionBlocks, Rebuilding) {
  // The rebuilt area holds the Ext1 block, then the Ext2 block, then blocks of other types in
  // their old order with their bytes and checksums. Of the rebuilt type, only the new block
  // remains, and the other Ext type keeps its last block. The new header always gets the block's
  // length, its type, 00 and a fresh checksum, so 05 01 00 04 with text 58 becomes 06 01 00 58.
  const RebuildCase cases[] = {
      {"a short header field is filled",
       {},
       ExtensionType::Ext1,
       fieldsOf({"07", "02", "41 42"}),
       "07 01 00 07 02 41 42"},
      {"an Ext2 block before the Ext1 block ends up after it",
       {{0, "06 02 00 00 41 42 05 01 00 04 07"}},
       ExtensionType::Ext1,
       fieldsOf({"05 01 00 04", "07", "58"}),
       "06 01 00 58 07 58 06 02 00 00 41 42"},
      {"earlier blocks go, other types follow; the kept block keeps its checksum",
       {{0, "05 03 00 00 33 06 02 00 00 41 42 06 02 00 00 43 44 05 01 00 04 07"}},
       ExtensionType::Ext1,
       fieldsOf({"05 01 00 04", "07", ""}),
       "05 01 00 03 07 06 02 00 00 43 44 05 03 00 00 33"},
      {"blocks of other types keep their order, bytes and checksums",
       {{0, "07 03 00 7E 7A 7A 7A 05 01 00 04 07 06 09 00 00 00 00 03 0C 00"}},
       ExtensionType::Ext1,
       fieldsOf({"05 01 00 04", "07", "4E 31"}),
       "07 01 00 7E 07 4E 31 07 03 00 7E 7A 7A 7A 06 09 00 00 00 00 03 0C 00"},
      {"beside a new Ext2 block",
       {{0, "07 03 00 7E 7A 7A 7A 05 01 00 04 07"}},
       ExtensionType::Ext2,
       fieldsOf({"", "58"}),
       "05 01 00 04 07 05 02 00 5F 58 07 03 00 7E 7A 7A 7A"},
      // The one-byte block takes the byte after it for its type: kept before the 02 09 block,
      // it would read as an Ext2 block and hide the new one.
      {"a block of one byte goes",
       {{0, "01 05 01 00 04 07 02 09"}},
       ExtensionType::Ext2,
       fieldsOf({"", "58"}),
       "05 01 00 04 07 05 02 00 5F 58 02 09"},
      // An earlier Ext2 block, which the rebuild drops, reaches up to the cut block.
      {"a block of another type cut at the end of the area stays last",
       {{0, "05 01 00 04 07 41 02"}, {70, "7F 07 00 00 41 42 43 44"}},
       ExtensionType::Ext2,
       fieldsOf({"", "58"}),
       "05 01 00 04 07 05 02 00 5F 58 7F 07 00 00 41 42 43 44"},
      {"Ext1 of item type 0 without texts is dropped",
       {{0, "05 01 00 04 07 06 02 00 00 41 42"}},
       ExtensionType::Ext1,
       fieldsOf({"05 01 00 04", "00", ""}),
       "06 02 00 00 41 42"},
      {"every Ext2 text empty drops the block",
       {{0, "05 01 00 04 07 06 02 00 00 41 42"}},
       ExtensionType::Ext2,
       fieldsOf({"06 02 00 00", "", "", ""}),
       "05 01 00 04 07"},
      {"trailing empty texts are stripped with their separators",
       {},
       ExtensionType::Ext2,
       fieldsOf({"", "41", "", "", ""}),
       "05 02 00 46 41"},
      {"further Ext1 texts follow a 0 byte",
       {},
       ExtensionType::Ext1,
       fieldsOf({"", "05", "41", "42"}),
       "08 01 00 0F 05 41 00 42"},
      // The Ext1 block runs past the area. Copied with its own length it would swallow the new
      // Ext2 block: its length becomes the 8 bytes it keeps. (An earlier block of the type being
      // rebuilt places it at the end of the area; the rebuild drops that one.)
      {"a cut block of the other type keeps the bytes it had",
       {{0, "46 02"}, {70, "10 01 00 00 09 41"}},
       ExtensionType::Ext2,
       fieldsOf({"", "58"}),
       "08 01 00 00 09 41 00 00 05 02 00 5F 58"},
      {"a block of negative length of the other type likewise",
       {{0, "46 01"}, {70, "90 02 00 00 41 42"}},
       ExtensionType::Ext1,
       fieldsOf({"", "05", ""}),
       "05 01 00 01 05 08 02 00 00 41 42 00 00"},
      {"a lone length byte goes, the block before it stays",
       {{0, "06 02 00 00 41 42 01 02"}},
       ExtensionType::Ext1,
       fieldsOf({"", "05", ""}),
       "05 01 00 01 05 06 02 00 00 41 42 02 00"},
      // The 0 bytes behind the last block of another type are free space, not its data.
      {"a cut block of another type holds no 0 bytes at its end",
       {{0, "05 01 00 04 07 50 09 11"}},
       ExtensionType::Ext1,
       fieldsOf({"05 01 00 04", "07", "41 42 43"}),
       "08 01 00 4E 07 41 42 43 50 09 11"},
      {"nor does one of negative length",
       {{0, "90 09 11 22"}},
       ExtensionType::Ext2,
       fieldsOf({"", "58"}),
       "05 02 00 5F 58 90 09 11 22"},
  };
  // Traces: fields "", 41, "", "", "" shed their trailing empty texts, giving 05 02 00 46 41. Ext1
  // texts 05, 41, 42 are joined by a 0 byte into 08 01 00 0F 05 41 00 42. A kept Ext1 cut at 70
  // gets length 08 for its 8 kept bytes, so it no longer reaches over the new block, and its
  // checksum byte stays 00.
  for (const RebuildCase& c : cases) {
    TagPages pages = withArea(c.before);
    EXPECT_EQ(setExtData(c.type, c.fields, pages), 0) << c.name;
    EXPECT_EQ(areaHex(pages), expectedArea(c.after)) << c.name;
    expectBasicBlockKept(pages);
  }
}

TEST(ExtensionBlocks, RebuiltCutBlockLeavesBothBlocksReadable) {
  TagPages pages = withArea({{0, "46 02"}, {70, "10 01 00 00 09 41"}});
  ASSERT_EQ(setExt2Data(fieldsOf({"", "58"}), pages), 0);
  ExtensionFields ext1;
  ExtensionFields ext2;
  getExt1Data(pages, ext1);
  getExt2Data(pages, ext2);
  // The shortened Ext1 block still carries its two trailing zero bytes, which read as two empty
  // texts.
  EXPECT_EQ(fieldsHex(ext1), (std::vector<std::string>{"08 01 00 00", "09", "41", "", ""}));
  EXPECT_EQ(fieldsHex(ext2), (std::vector<std::string>{"05 02 00 5F", "58"}));
}

// A block that a rebuild moved earlier may now end inside the area with 0 bytes at its end;
// moved back, it runs past the area by those bytes alone, as it did before. Its length and type
// bytes are its own in any case.
TEST(ExtensionBlocks, LastBlockOfAnotherTypeMayRunPastTheAreaByItsZeroBytes) {
  struct Case {
    const char* before;
    std::size_t textSize;  // of application data 1: the Ext1 block is 5 bytes longer
    int status;
    const char* kept;  // the bytes of the other block behind the Ext1 block
  };
  // The Ext1 block is 5 + textSize bytes. With 70 it takes 75 bytes, and 06 09 11 fills 75 to 77,
  // its length 06 running three zero bytes past the area. With 71 only two bytes are left, so the
  // write is refused with -34. 03 09 00 keeps only 03 09, so it fits beside 71 text bytes but not
  // beside 72.
  const Case cases[] = {
      {"05 01 00 04 07 06 09 11 00 00 00", 70, 0, "06 09 11"},
      {"05 01 00 04 07 06 09 11 00 00 00", 71, -34, ""},
      {"05 01 00 04 07 03 09 00", 71, 0, "03 09"},
      {"05 01 00 04 07 03 09 00", 72, -34, ""},
  };
  for (const Case& c : cases) {
    const TagPages before = withArea({{0, c.before}});
    TagPages pages = before;
    const ExtensionFields fields{"", "\x07", ByteString(c.textSize, 'A')};
    const std::string where = std::string(c.before) + " beside " + std::to_string(c.textSize);
    ASSERT_EQ(setExt1Data(fields, pages), c.status) << where;
    if (c.status != 0) {
      EXPECT_EQ(pages, before) << where;
      continue;
    }
    // Expected area: the encoded Ext1 block, then the kept bytes, then zeros.
    EXPECT_EQ(
        areaHex(pages),
        expectedArea(
            (toHex(*encodeExtensionBlock(ExtensionType::Ext1, fields)) + " " + c.kept).c_str()))
        << where;
  }
}

struct RefusedCase {
  const char* name;
  AreaRuns before;
  ExtensionType type;
  ExtensionFields fields;
  int status;
};

TEST(ExtensionBlocks, RefusedChangesLeaveTheImage) {
  const ByteString text74(74, 'A');
  // -33 and -32 reject a 5-byte header for Ext1 and Ext2. -34 means the blocks would need more
  // than 78 bytes: 4 + 75 = 79 for one Ext2 block, 10 + 4 + 65 beside the kept Ext1 block, and 7 +
  // 4 + 68 beside the type 3 block. The cut block at 5 counts to its last nonzero byte at 77,
  // which is 73 bytes, and the 6-byte Ext1 makes 79.
  const RefusedCase cases[] = {
      {"Ext1 header of 5 bytes",
       {},
       ExtensionType::Ext1,
       fieldsOf({"00 00 00 00 00", "01", "41"}),
       -33},
      {"Ext2 header of 5 bytes", {}, ExtensionType::Ext2, fieldsOf({"00 00 00 00 00", "41"}), -32},
      {"79 bytes of one block", {}, ExtensionType::Ext2, {"", text74 + "B"}, -34},
      {"Ext1 of 73 text bytes beside an Ext2 block",
       {{0, "05 02 00 07 41"}},
       ExtensionType::Ext1,
       {"", "\x01", ByteString(73, 'A')},
       -34},
      {"the kept block of the other type counts",
       {{0, "0A 01 00 00 05 41 42 43 44 45"}},
       ExtensionType::Ext2,
       {"", ByteString(65, 'A')},
       -34},
      {"blocks of other types count",
       {{0, "07 03 00 7E 7A 7A 7A"}},
       ExtensionType::Ext2,
       {"", ByteString(68, 'A')},
       -34},
      {"a block of another type cut at the end of the area fills it",
       {{0, "05 01 00 04 07 50 09"}, {77, "01"}},
       ExtensionType::Ext1,
       {"", "\x07", "A"},
       -34},
  };
  for (const RefusedCase& c : cases) {
    const TagPages before = withArea(c.before);
    TagPages pages = before;
    EXPECT_EQ(setExtData(c.type, c.fields, pages), c.status) << c.name;
    EXPECT_EQ(pages, before) << c.name;
  }
}

TEST(ExtensionBlocks, AreaOfExactly78BytesIsWritten) {
  TagPages pages = withArea({});
  // 4 + 74 = 78 fills the area exactly: length byte 78 at 34 and the last text byte at 111. Below,
  // the kept Ext1 block's 10 bytes plus 4 + 64 bytes of Ext2 also make 78.
  ASSERT_EQ(setExt2Data({"", ByteString(74, 'A')}, pages), 0);
  EXPECT_EQ(pages[34], 78);
  EXPECT_EQ(pages[111], 'A');

  pages = withArea({{0, "0A 01 00 00 05 41 42 43 44 45"}});
  ASSERT_EQ(setExt2Data({"", ByteString(64, 'A')}, pages), 0);
  ExtensionFields ext1;
  ExtensionFields ext2;
  getExt1Data(pages, ext1);
  getExt2Data(pages, ext2);
  EXPECT_EQ(fieldsHex(ext1), (std::vector<std::string>{"0A 01 00 00", "05", "41 42 43 44 45"}));
  ASSERT_EQ(ext2.size(), 2u);
  EXPECT_EQ(ext2[1], ByteString(64, 'A'));
}

TEST(ExtensionBlocks, EncodedBlockXorsToZero) {
  // The encoder's length byte equals the block's size and all bytes XOR to 0. A header field of 5
  // bytes yields no block, and an Ext1 with nothing after the header encodes to an empty string.
  auto block = encodeExtensionBlock(ExtensionType::Ext2, {"", "Hello", "", "world"});
  ASSERT_TRUE(block);
  unsigned x = 0;
  for (char c : *block) x ^= static_cast<unsigned char>(c);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(static_cast<std::size_t>((*block)[0]), block->size());
  EXPECT_FALSE(encodeExtensionBlock(ExtensionType::Ext1, {"12345"}));
  EXPECT_EQ(encodeExtensionBlock(ExtensionType::Ext1, {""}), ByteString());
}

// Every length byte and block type at the start of the area and behind another block: reading
// never fails, and a rebuild either fits and then reads back its own text with the other
// block's texts kept, or is refused and leaves the image as it was.
TEST(ExtensionBlocks, AnyChainReadsAndRebuildsSoundly) {
  // The block under test follows a block of type 3 that reaches up to it; at 69 it has 9 bytes
  // of the area left, at 76 two.
  for (std::size_t at : {0u, 20u, 69u, 76u}) {
    for (int length = 0; length < 256; ++length) {
      for (int type : {1, 2, 3}) {
        // The tail 00 00 07 41 42 00 43 after the length and type bytes gives the block texts to
        // keep. With at > 0, a type 3 block of length at, starting at 34, reaches exactly to the
        // block under test.
        TagPages before = withArea({{at, "00 00 00 00 07 41 42 00 43"}});
        if (at > 0) {
          before[34] = static_cast<std::uint8_t>(at);
          before[35] = 3;
        }
        before[34 + at] = static_cast<std::uint8_t>(length);
        before[35 + at] = static_cast<std::uint8_t>(type);
        for (ExtensionType set : {ExtensionType::Ext1, ExtensionType::Ext2}) {
          const ExtensionType other =
              set == ExtensionType::Ext1 ? ExtensionType::Ext2 : ExtensionType::Ext1;
          const std::size_t index = set == ExtensionType::Ext1 ? 2 : 1;
          TagPages pages = before;
          ExtensionFields fields;
          ExtensionFields otherBefore;
          getExtData(set, pages, fields);
          getExtData(other, pages, otherBefore);
          // Fields are padded up to the text to set: index 2, application data 1, for Ext1, whose
          // index 1 is the item-type byte given as 0; and index 1 for Ext2.
          while (fields.size() <= index) {
            const bool itemType = set == ExtensionType::Ext1 && fields.size() == 1;
            fields.push_back(itemType ? ByteString(1, '\0') : ByteString());
          }
          fields[index] = "Z";

          const int status = setExtData(set, fields, pages);
          const std::string where = "at " + std::to_string(at) + " length " +
                                    std::to_string(length) + " type " + std::to_string(type);
          // The only refusal allowed here is -34 for lack of room, and it must leave the image as
          // it was.
          if (status != 0) {
            EXPECT_EQ(status, -34) << where;
            EXPECT_EQ(pages, before) << where;
            continue;
          }
          expectBasicBlockKept(pages);
          ExtensionFields readBack;
          ExtensionFields otherAfter;
          getExtData(set, pages, readBack);
          getExtData(other, pages, otherAfter);
          ASSERT_GT(readBack.size(), index) << where;
          EXPECT_EQ(readBack[index], "Z") << where;
          ASSERT_EQ(otherAfter.size(), otherBefore.size()) << where;
          // Index 0, the header, is skipped because a rebuild may rewrite its length and checksum.
          for (std::size_t i = 1; i < otherAfter.size(); ++i) {
            EXPECT_EQ(otherAfter[i], otherBefore[i]) << where << " field " << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumitag
