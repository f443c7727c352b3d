/*
 * Converts between hex text and bytes. parseHexText reads two digits per byte in either case, and
 * hexTextToUInt64 builds on it, taking the first byte as the most significant. bytesToHexText
 * writes upper case. Every failure is a negative kit error code, and the output argument is only
 * assigned on success.
 */
#include "kit/hex_text.h"

#include "kit/kit_errors.h"
#include "kit/reader_module.h"

namespace lumitag::kit {
namespace {

// -1 marks a character that is no hex digit, which the caller turns into kErrHexDigit.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Sixteen digits are eight bytes, the width of a uint64.
constexpr std::size_t kMaxUInt64Digits = 16;

}  // namespace

int parseHexText(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (text.size() % 2 != 0) return kErrHexOddLength;
  // Parses into a local vector so that bytes is left unchanged when a later pair fails. For
  // example, "0aFF" gives {0x0A, 0xFF}.
  std::vector<std::uint8_t> parsed;
  parsed.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digitValue(text[i]);
    const int low = digitValue(text[i + 1]);
    if (high < 0 || low < 0) return kErrHexDigit;
    parsed.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  bytes = std::move(parsed);
  return 0;
}

int hexTextToUInt64(std::string text, std::uint64_t& value) {
  // Empty text is refused here because parseHexText would accept it as zero bytes.
  if (text.empty()) return kErrHexEmpty;
  if (text.size() > kMaxUInt64Digits) return kErrHexTooLong;
  std::vector<std::uint8_t> bytes;
  if (int status = parseHexText(text, bytes); status < 0) return status;
  std::uint64_t result = 0;
  // Shifts each byte in below the earlier ones: "1A2B" gives {0x1A, 0x2B}, then 0x1A2B.
  for (std::uint8_t b : bytes) result = (result << 8) | b;
  value = result;
  return 0;
}

std::string bytesToHexText(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high nibble is written first, so 0x0A gives "0A".
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

}  // namespace lumitag::kit
