#include "platform/profile_rules.h"

#include <cstdint>
#include <limits>

namespace lumitag::platform {
namespace {

// 0x1A, the DOS end-of-file mark that old copy tools append to a text file, is a blank to the
// profile functions, as is CR.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Splits on CR and LF; a NUL byte ends the line it is in, as it ends a C string.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (auto nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    if (!visit(line)) return;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string> findProfileValue(std::string_view iniText, std::string_view section,
                                            std::string_view key) {
  enum class Where { Before, Inside } where = Where::Before;
  std::optional<std::string> found;
  forEachLine(iniText, [&](std::string_view raw) {
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';') return true;
    if (line.front() == '[') {
      auto close = line.rfind(']');
      // A header without its bracket is no header: the line is read as a key line below.
      if (close != std::string_view::npos) {
        if (where == Where::Inside) return false;  // only the first matching section counts
        if (sameName(line.substr(1, close - 1), section)) where = Where::Inside;
        return true;
      }
    }
    if (where != Where::Inside) return true;
    // A line without "=" is a key without a value: it hides later lines of the same key, and
    // reading it gives the default.
    auto eq = line.find('=');
    if (!sameName(line.substr(0, eq), key)) return true;
    if (eq != std::string_view::npos) found = std::string(unquote(trim(line.substr(eq + 1))));
    return false;
  });
  return found;
}

int parseProfileInt(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && (isBlank(value[i]) || value[i] == '\n' || value[i] == '\r')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
    negative = value[i] == '-';
    ++i;
  }
  // The prefixes of the Windows conversion, in lower case only: "0x" hexadecimal, "0o" octal,
  // "0b" binary ("0X1" is the number 0 followed by other text).
  unsigned base = 10;
  if (i + 1 < value.size() && value[i] == '0') {
    switch (value[i + 1]) {
      case 'x':
        base = 16;
        break;
      case 'o':
        base = 8;
        break;
      case 'b':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) i += 2;
  }
  // Accumulate in 32 bits with wrap-around, as the C conversion the Windows function uses.
  std::uint32_t result = 0;
  for (; i < value.size(); ++i) {
    char c = value[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f') {
      digit = static_cast<unsigned>(lower(c) - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    result = result * base + digit;
  }
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

}  // namespace lumitag::platform
