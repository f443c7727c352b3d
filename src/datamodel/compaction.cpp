#include "datamodel/compaction.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "datamodel/bit_packing.h"

namespace lumitag {
namespace {

constexpr std::array<char, 64> makeSixBitTable() {
  std::array<char, 64> table{};
  for (int k = 0; k < 64; ++k)
    table[static_cast<std::size_t>(k)] = static_cast<char>(k < 32 ? 0x40 + k : k);
  return table;
}

bool isWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <typename Code>
ByteString packCodes(std::string_view text, int width, bool firstPad, Code code) {
  BitWriter writer;
  for (char c : text) writer.putBits(code(static_cast<std::uint8_t>(c)), width);
  return writer.finish(firstPad, false);
}

// Other systems complete a partly filled last byte as ISO/IEC 15962 pads: where the free bits
// make a whole code, they hold the scheme's pad code, whose last bit is then the last bit of
// the data. Such a last code is the pad, not a character.
constexpr unsigned kSixBitPad = 0x20;    // 100000
constexpr unsigned kSevenBitPad = 0x7F;  // 1111111

template <typename Char>
std::string unpackCodes(std::string_view data, int width, std::optional<unsigned> pad,
                        Char character) {
  std::vector<unsigned> codes;
  BitReader reader(data);
  while (auto code = reader.next(width)) codes.push_back(*code);
  const bool lastEndsTheData = data.size() * 8 % static_cast<std::size_t>(width) == 0;
  if (pad && lastEndsTheData && !codes.empty() && codes.back() == *pad) codes.pop_back();
  std::string text;
  for (unsigned code : codes) character(code, text);
  return text;
}

std::string upToNul(std::string_view data) {
  return std::string(data.substr(0, data.find('\0')));
}

}  // namespace

const std::array<char, 64> sixBitTable = makeSixBitTable();

std::optional<ByteString> encodeInteger(std::string_view text) {
  auto first = std::find_if_not(text.begin(), text.end(), isWhiteSpace);
  std::string_view number(first, text.end());
  if (number.starts_with('+')) number.remove_prefix(1);  // from_chars takes no plus sign
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc{} || value < 0) return std::nullopt;
  // The number 0 is one byte 0x00, not the fewest bytes (none): an element without data ends
  // every search that reaches it and would hide the elements after it.
  ByteString bytes;
  auto v = static_cast<std::uint64_t>(value);
  do {
    bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
    v >>= 8;
  } while (v != 0);
  return bytes;
}

std::string decodeIntegerElement(std::string_view data) {
  // Decimal digits, least significant first; each data byte multiplies by 256 and adds.
  std::vector<std::uint8_t> digits{0};
  for (char byte : data) {
    unsigned carry = static_cast<std::uint8_t>(byte);
    for (auto& digit : digits) {
      unsigned v = digit * 256u + carry;
      digit = static_cast<std::uint8_t>(v % 10);
      carry = v / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
  }
  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    text.push_back(static_cast<char>('0' + *it));
  return text;
}

ByteString encode5Bit(std::string_view text) {
  return packCodes(text, 5, false, [](std::uint8_t c) -> unsigned {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1u;
    return c == ' ' ? 0u : 31u;
  });
}

std::string decode5Bit(std::string_view data) {
  return unpackCodes(data, 5, std::nullopt, [](unsigned code, std::string& text) {
    if (code != 0) text.push_back(sixBitTable[code]);
  });
}

ByteString encode6Bit(std::string_view text) {
  return packCodes(text, 6, true, [](std::uint8_t c) -> unsigned {
    if (c >= 0x40 && c <= 0x5F) return c - 0x40u;
    if (c >= 0x20 && c <= 0x3F) return c;
    return 63u;
  });
}

std::string decode6Bit(std::string_view data) {
  return unpackCodes(data, 6, kSixBitPad,
                     [](unsigned code, std::string& text) { text.push_back(sixBitTable[code]); });
}

ByteString encode7Bit(std::string_view text) {
  return packCodes(text, 7, false, [](std::uint8_t c) -> unsigned { return c & 0x7Fu; });
}

std::string decode7Bit(std::string_view data) {
  return unpackCodes(data, 7, kSevenBitPad, [](unsigned code, std::string& text) {
    text.push_back(static_cast<char>(code));
  });
}

std::string decodeOctets(std::string_view data) {
  return upToNul(data);
}

std::string decodeNumeric(std::string_view data) {
  std::string text;
  BitReader reader(data);
  while (auto nibble = reader.next(4)) {
    if (*nibble > 9) break;
    text.push_back(static_cast<char>('0' + *nibble));
  }
  return text;
}

std::string decodeUtf8(std::string_view data) {
  return upToNul(data);
}

}  // namespace lumitag
