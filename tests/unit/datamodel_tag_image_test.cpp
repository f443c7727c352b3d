/*
 * Tests the byte-image helpers that address a TagPages image by block and by byte in the block.
 * The offset is block times 4 plus byteInBlock, so block 5 byte 3 is byte 23. Valid positions run
 * up to block 27 byte 3, which is byte 111 of a 112-byte image. Writing refuses the whole copy if
 * it would run past the image end. Reading is cut short at the end instead. Two text helpers are
 * also tested: splitAtNul and isAllDigits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/tag_image.h"

namespace lumitag {
namespace {

using namespace std::string_literals;

// Byte k holds k + 1, so every position has its own value and a misplaced byte shows.
TagPages numberedImage() {
  TagPages pages{};
  for (std::size_t k = 0; k < pages.size(); ++k) pages[k] = static_cast<std::uint8_t>(k + 1);
  return pages;
}

struct WriteCase {
  const char* name;
  int block, byteInBlock;
  std::string bytes;
  bool written;
  // Ignored when written is false.
  std::size_t firstByte;  // where the bytes land when written
};

// Edge rows: block 8 byte 2 is offset 34, and 34 plus 78 bytes ends exactly at 112 and is
// accepted; block 27 byte 2 is 110, and 3 bytes would reach 113, so the write is refused.
TEST(TagImage, WriteTagBytes) {
  const WriteCase cases[] = {
      {"within block and into the next", 0, 3, "abc", true, 3},
      {"from block 5 byte 3", 5, 3, "xyz", true, 23},
      {"zero bytes are copied", 1, 0, "a\0b"s, true, 4},
      {"last byte of the image", 27, 3, "z", true, 111},
      {"ends exactly at the image end", 8, 2, std::string(78, 'e'), true, 34},
      {"empty string", 27, 3, "", true, 111},
      {"one byte past the end is refused whole", 27, 2, "abc", false, 0},
      {"block 28 is refused", 28, 0, "a", false, 0},
      {"negative block is refused", -1, 3, "a", false, 0},
      {"byteInBlock 4 is refused", 0, 4, "a", false, 0},
      {"negative byteInBlock is refused", 1, -1, "a", false, 0},
  };
  for (const auto& c : cases) {
    TagPages pages = numberedImage();
    TagPages expected = numberedImage();
    // For refused writes the expected image stays unchanged, which proves no partial copy
    // happened.
    if (c.written)
      std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<long>(c.firstByte));
    EXPECT_EQ(writeTagBytes(pages, c.block, c.byteInBlock, c.bytes), c.written) << c.name;
    EXPECT_EQ(pages, expected) << c.name;
  }
}

// count is passed as maxLen to readTagString and as len to readTagBytes.
struct ReadCase {
  const char* name;
  std::vector<std::pair<std::size_t, std::string>> image;  // bytes placed into a zero image
  int block, byteInBlock, count;
  std::string string;  // readTagString with maxLen count
  std::string bytes;   // readTagBytes with len count
};

// readTagString stops at the first NUL, while readTagBytes keeps NULs and zero padding; block 27
// byte 0 is offset 108, so a count of 10 yields only 4 bytes.
TEST(TagImage, ReadTagStringAndBytes) {
  const ReadCase cases[] = {
      {"full-width text has no terminator",
       {{3, "ABCDEFGHIJKLMNOP"}, {19, "Z"}},
       0,
       3,
       16,
       "ABCDEFGHIJKLMNOP",
       "ABCDEFGHIJKLMNOP"},
      {"stops at the first zero byte",
       {{3, "AB\0CD"s}},
       0,
       3,
       16,
       "AB",
       "AB\0CD"s + std::string(11, '\0')},
      {"runs on into the next block", {{23, "xyz"}}, 5, 3, 3, "xyz", "xyz"},
      {"maxLen 0", {{3, "AB"}}, 0, 3, 0, "", ""},
      {"negative maxLen", {{3, "AB"}}, 0, 3, -5, "", ""},
      {"cut at the image end", {{108, "wxyz"}}, 27, 0, 10, "wxyz", "wxyz"},
      {"cut at the image end mid block", {{110, "yz"}}, 27, 2, 3, "yz", "yz"},
      {"block 28 gives nothing", {{0, "a"}}, 28, 0, 4, "", ""},
      {"byteInBlock 4 gives nothing", {{4, "a"}}, 0, 4, 4, "", ""},
  };
  for (const auto& c : cases) {
    TagPages pages{};
    for (const auto& [at, text] : c.image)
      std::copy(text.begin(), text.end(), pages.begin() + static_cast<long>(at));
    EXPECT_EQ(readTagString(pages, c.block, c.byteInBlock, c.count), c.string) << c.name;
    EXPECT_EQ(readTagBytes(pages, c.block, c.byteInBlock, c.count), c.bytes) << c.name;
  }
}

// n NUL bytes give n + 1 parts, so a trailing NUL gives an empty last part and the empty string
// gives one empty part.
TEST(TagImage, SplitAtNul) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\0b\0"s, {"a", "b", ""}}, {"", {""}},          {"abc", {"abc"}},
      {"\0\0"s, {"", "", ""}},     {"\0x"s, {"", "x"}},
  };
  for (const auto& [bytes, parts] : cases) EXPECT_EQ(splitAtNul(bytes), parts) << bytes;
}

// The empty string counts as all digits; signs, spaces, non-ASCII bytes and an embedded NUL do
// not.
TEST(TagImage, IsAllDigits) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},     {"0123456789", true}, {"+12", false},  {"-1", false},
      {"1 2", false}, {"12a", false},       {"\xB9", false}, {"1\0"s, false},
  };
  for (const auto& [text, digits] : cases) EXPECT_EQ(isAllDigits(text), digits) << text;
}

}  // namespace
}  // namespace lumitag
