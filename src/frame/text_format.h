// printf-style formatting into a standard string: the library's records and texts are built
// with the formats the system has always used ("%d", "0x%X").
#pragma once

#include <cstdio>
#include <string>

namespace lumitag {

template <typename... Args>
std::string textf(const char* format, Args... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace lumitag
