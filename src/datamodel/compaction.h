// Value codecs of the object elements (data model 170). The compaction field of an element's
// precursor names the scheme of its data bytes (numbering of ISO/IEC 15962):
//
//   0 ApplicationDefined  owner-institution code (isil.h) for relative OID 3
//   1 Integer             unsigned big-endian number, fewest bytes (0 is one byte 0x00)
//   2 Numeric             decimal digits as 4-bit nibbles, a final nibble 0xF pads an odd count
//   3 FiveBit             5-bit codes: A-Z = 1-26, blank = 0, others 31; pad bits 0
//   4 SixBit              6-bit codes: 0x40-0x5F = c - 0x40, 0x20-0x3F = c, others 63;
//                         pad a 1 followed by 0s
//   5 SevenBit            low seven bits of each character; pad bits 0 (other systems
//                         pad with 1 bits)
//   6 OctetString         the bytes as they are
//   7 Utf8                UTF-8 bytes as they are
//
// Encoders take a text and return the data bytes (no precursor, no length). Decoders take the
// data bytes of an element and return its text; they accept any bytes and never fail. The
// library writes schemes 0, 1, 3, 4, 5 and 6; it reads all eight, since tags written by other
// systems carry numeric and UTF-8 data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datamodel/tag_image.h"

namespace lumitag {

enum class Compaction : std::uint8_t {
  ApplicationDefined = 0,
  Integer = 1,
  Numeric = 2,
  FiveBit = 3,
  SixBit = 4,
  SevenBit = 5,
  OctetString = 6,
  Utf8 = 7,
};

// Characters of the 5-bit and 6-bit codes: code k below 32 is 0x40 + k ("@", A to Z, "[",
// backslash, "]", "^", "_"), code k from 32 to 63 is the character k (blank to "?").
extern const std::array<char, 64> sixBitTable;

// The number the text begins with (leading white space skipped, optional sign, decimal digits
// up to the first other character) as the fewest big-endian bytes. Nothing when the text does
// not begin with a number, when the number is negative (the scheme is unsigned), or when it
// lies outside the signed 64-bit range. The number 0 is one byte 0x00, so that no number gives
// an element without data.
std::optional<ByteString> encodeInteger(std::string_view text);
// The data as one unsigned big-endian number in decimal, of any length; no data gives "0".
std::string decodeIntegerElement(std::string_view data);

ByteString encode5Bit(std::string_view text);
// Code 0 (the blank) gives nothing, so blanks disappear.
std::string decode5Bit(std::string_view data);
ByteString encode6Bit(std::string_view text);
// Every code gives a character, except a last code 100000 that ends the data: six pad bits
// (texts of 4m + 3 characters) give nothing. A text of 4m + 4 characters ending in a blank reads
// back without that blank, since its data is the same.
std::string decode6Bit(std::string_view data);
ByteString encode7Bit(std::string_view text);
// Every code gives a character, except a last code of seven 1 bits that ends the data: the pad
// that other systems write gives nothing, and so does a final 0x7F of a text of 8m characters.
// Seven 0 pad bits, as this library pads, read back as a trailing character 0.
std::string decode7Bit(std::string_view data);
// The data up to its first 0 byte.
std::string decodeOctets(std::string_view data);
// Digits up to the first nibble that is not a decimal digit (0xF pads an odd count; any other
// nibble above 9 is no digit either and ends the text).
std::string decodeNumeric(std::string_view data);
// The data up to its first 0 byte, bytes as they are.
std::string decodeUtf8(std::string_view data);

}  // namespace lumitag
