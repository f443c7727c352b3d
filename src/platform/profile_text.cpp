/*
 * Turns the bytes of a profile file into text and cuts that text to a size. A file starting with
 * FF FE is read as UTF-16LE code units through Utf16Units, and each unit or surrogate pair is
 * re-encoded by appendUtf8; any other file passes through unchanged. The utf8 flag set here tells
 * cutProfileText whether it must back off over continuation bytes.
 */
#include "platform/profile_text.h"

#include <string_view>
#include <utility>

namespace lumitag::platform {
namespace {

bool hasUtf16Mark(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
}

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool isUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Picks the shortest UTF-8 form for c; for example, U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 =
// 0xA9.
void appendUtf8(std::string& out, char32_t c) {
  auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// Code units of UTF-16LE bytes; a last byte without its partner is no unit.
class Utf16Units {
 public:
  explicit Utf16Units(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size() / 2; }
  char32_t operator[](std::size_t i) const {
    // Little-endian: the byte pair FF FE gives 0xFEFF.
    return static_cast<unsigned char>(bytes_[2 * i]) |
           static_cast<char32_t>(static_cast<unsigned char>(bytes_[2 * i + 1])) << 8;
  }

 private:
  std::string_view bytes_;
};

std::string utf16ToUtf8(std::string_view bytes) {
  Utf16Units units(bytes);
  std::string out;
  // Each unit yields at least one byte, so this is a lower bound.
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is four UTF-8
      // bytes.
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      out.push_back('?');
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace

ProfileText decodeProfileText(std::string bytes) {
  if (!hasUtf16Mark(bytes)) return {std::move(bytes), false};
  return {utf16ToUtf8(std::string_view(bytes).substr(2)), true};
}

std::string cutProfileText(std::string text, std::size_t maxBytes, bool utf8) {
  if (text.size() <= maxBytes) return text;
  // For example, "a" C3 A9 with maxBytes 2: text[2] is A9, a continuation byte, so cut falls to 1
  // and only "a" is kept.
  std::size_t cut = maxBytes;
  // text[cut] is the first byte that does not fit; if it continues a sequence, that whole
  // sequence goes.
  if (utf8) {
    while (cut > 0 && isUtf8Continuation(text[cut])) --cut;
  }
  text.resize(cut);
  return text;
}

}  // namespace lumitag::platform
