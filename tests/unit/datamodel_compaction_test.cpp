#include <gtest/gtest.h>

#include "datamodel/compaction.h"
#include "unit/datamodel_bytes.h"

namespace lumitag {
namespace {

using test::hex;
using test::toHex;

struct CodecRow {
  Compaction scheme;
  std::string written;
  std::string data;  // hex
  std::string readBack;
};

ByteString encode(Compaction scheme, std::string_view text) {
  switch (scheme) {
    case Compaction::Integer:
      return encodeInteger(text).value_or("<fails>");
    case Compaction::FiveBit:
      return encode5Bit(text);
    case Compaction::SixBit:
      return encode6Bit(text);
    case Compaction::SevenBit:
      return encode7Bit(text);
    default:
      return "<no encoder>";
  }
}

std::string decode(Compaction scheme, std::string_view data) {
  switch (scheme) {
    case Compaction::Integer:
      return decodeIntegerElement(data);
    case Compaction::Numeric:
      return decodeNumeric(data);
    case Compaction::FiveBit:
      return decode5Bit(data);
    case Compaction::SixBit:
      return decode6Bit(data);
    case Compaction::SevenBit:
      return decode7Bit(data);
    case Compaction::OctetString:
      return decodeOctets(data);
    case Compaction::Utf8:
      return decodeUtf8(data);
    default:
      return "<no decoder>";
  }
}

TEST(Compaction, WorkedValues) {
  const CodecRow rows[] = {
      {Compaction::Integer, "12345", "30 39", "12345"},
      {Compaction::Integer, "0", "00", "0"},  // one byte: no element without data
      {Compaction::Integer, "256", "01 00", "256"},
      {Compaction::Integer, "2147483648", "80 00 00 00", "2147483648"},
      {Compaction::Integer, "4294967296", "01 00 00 00 00", "4294967296"},
      {Compaction::Integer, "12345678901234", "0B 3A 73 CE 2F F2", "12345678901234"},
      {Compaction::Integer, "9223372036854775807", "7F FF FF FF FF FF FF FF",
       "9223372036854775807"},
      // The codec itself reads the number the text begins with.
      {Compaction::Integer, "0012", "0C", "12"},
      {Compaction::Integer, "12-34", "0C", "12"},
      {Compaction::Integer, " 7", "07", "7"},
      {Compaction::Integer, "+7", "07", "7"},
      {Compaction::FiveBit, "INIT", "4B 93 40", "INIT"},
      {Compaction::FiveBit, "A B", "08 04", "AB"},
      {Compaction::FiveBit, "A-B", "0F C4", "A_B"},
      {Compaction::FiveBit, "", "", ""},
      {Compaction::SixBit, "AB-12", "04 2B 71 CA", "AB-12"},
      {Compaction::SixBit, "A1B", "07 10 A0", "A1B"},
      {Compaction::SixBit, "AB12", "04 2C 72", "AB12"},
      {Compaction::SixBit, "", "", ""},
      {Compaction::SevenBit, "ab", "C3 88", "ab"},
      {Compaction::SevenBit, "abcdefg", "C3 8B 1E 4C B9 B3 80", std::string("abcdefg\0", 8)},
      {Compaction::SevenBit, "", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(toHex(encode(row.scheme, row.written)), row.data) << row.written;
    EXPECT_EQ(decode(row.scheme, hex(row.data)), row.readBack) << row.written;
  }
}

TEST(Compaction, IntegerEncoderRefusesWhatItCannotStore) {
  for (const char* text :
       {"-12", "-", "#1", "", "  ", "abc", "9223372036854775808", "99999999999999999999"})
    EXPECT_FALSE(encodeInteger(text).has_value()) << text;
}

TEST(Compaction, DecodersTakeEveryByte) {
  const CodecRow rows[] = {
      {Compaction::Integer, "", "FF FF FF FF FF FF FF FF", "18446744073709551615"},
      {Compaction::Integer, "", "01 00 00 00 00 00 00 00 00", "18446744073709551616"},
      {Compaction::Integer, "", "00 00 2A", "42"},
      {Compaction::Integer, "", "", "0"},  // no data, as other systems may write 0
      {Compaction::OctetString, "", "41 42 00 43", "AB"},
      {Compaction::OctetString, "", "", ""},
      {Compaction::SixBit, "", "00", "@"},  // two bits left over are no code
      {Compaction::FiveBit, "", "00 00", ""},
      {Compaction::FiveBit, "", "FF", "_"},
      // Numeric: nibbles most significant first, 0xF pads an odd count.
      {Compaction::Numeric, "", "00 14 81 5F", "0014815"},
      {Compaction::Numeric, "", "12 03", "1203"},
      {Compaction::Numeric, "", "", ""},
      {Compaction::Numeric, "", "1A 23", "1"},
      {Compaction::Utf8, "", "C3 A9 74 C3 A9", "\xC3\xA9t\xC3\xA9"},
      {Compaction::Utf8, "", "41 00 42", "A"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(decode(row.scheme, hex(row.data)), row.readBack) << row.data;
}

// Other systems complete the last byte as ISO/IEC 15962 pads: 6-bit with 100000 and 7-bit with
// 1 bits. A whole pad code that ends the data is no character; the library's own 0 pad bits
// of 7-bit data read as before.
TEST(Compaction, DecodersDropThePadOfOtherSystems) {
  const CodecRow rows[] = {
      // 6-bit: six pad bits 100000 (texts of 4m + 3 characters)
      {Compaction::SixBit, "A1B", "07 10 A0", "A1B"},
      {Compaction::SixBit, "ABC1234", "04 20 F1 CB 3D 20", "ABC1234"},
      {Compaction::SixBit, "A B", "06 00 A0", "A B"},
      // a trailing blank whose code ends the data has the pad's bits: it goes with them
      {Compaction::SixBit, "A1B ", "07 10 A0", "A1B"},
      // a blank whose code does not end the data stays; pad bits short of a code are no code
      {Compaction::SixBit, "", "80", " "},
      {Compaction::SixBit, "AB", "04 28", "AB"},
      // 7-bit: seven pad bits of 1 (texts of 8m + 7 characters)
      {Compaction::SevenBit, "", "C3 8B 1E 4C B9 B3 FF", "abcdefg"},
      {Compaction::SevenBit, "", "C3 8B", "ab"},  // two pad bits of 1 are no code
      // the library's own seven 0 pad bits read as before: a trailing character 0
      {Compaction::SevenBit, "abcdefg", "C3 8B 1E 4C B9 B3 80", std::string("abcdefg\0", 8)},
      // a final 0x7F of a text of 8m characters has the pad's bits: it goes with them
      {Compaction::SevenBit, "abcdefg\x7F", "C3 8B 1E 4C B9 B3 FF", "abcdefg"},
      // 0x7F whose code does not end the data stays
      {Compaction::SevenBit, "\x7F", "FE", "\x7F"},
      {Compaction::SevenBit, "a\x7F", "C3 FC", "a\x7F"},
  };
  for (const auto& row : rows) {
    if (!row.written.empty()) {
      EXPECT_EQ(toHex(encode(row.scheme, row.written)), row.data) << row.data;
    }
    EXPECT_EQ(decode(row.scheme, hex(row.data)), row.readBack) << row.data;
  }
}

TEST(Compaction, SixBitTable) {
  EXPECT_EQ(sixBitTable[0], '@');
  EXPECT_EQ(sixBitTable[1], 'A');
  EXPECT_EQ(sixBitTable[26], 'Z');
  EXPECT_EQ(sixBitTable[31], '_');
  EXPECT_EQ(sixBitTable[32], ' ');
  EXPECT_EQ(sixBitTable[63], '?');
}

}  // namespace
}  // namespace lumitag
