// Byte strings and images written as hex in the tests of the data-model modules.
#pragma once

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "datamodel/tag_image.h"

namespace lumitag::test {

// "31 03 4B" -> the three bytes.
inline ByteString hex(std::string_view text) {
  ByteString bytes;
  std::istringstream in{std::string(text)};
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

inline std::string toHex(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    if (!text.empty()) text.push_back(' ');
    text += digits;
  }
  return text;
}

// An image holding the hex bytes from byte 0, the rest 0.
inline TagPages image(std::string_view hexBytes) {
  TagPages pages{};
  ByteString bytes = hex(hexBytes);
  std::copy_n(bytes.begin(), std::min(bytes.size(), pages.size()), pages.begin());
  return pages;
}

// The first count bytes of the image as hex.
inline std::string listHex(const TagPages& pages, std::size_t count) {
  return toHex(std::string_view(reinterpret_cast<const char*>(pages.data()), count));
}

}  // namespace lumitag::test
