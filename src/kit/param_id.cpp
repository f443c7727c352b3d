#include "kit/param_id.h"

#include <array>

#include "kit/kit_errors.h"

namespace lumitag::kit {
namespace {

constexpr int kFields = 7;
constexpr std::size_t kMaxDigits = 3;
// A bit field lies inside an integer of at most this many bytes.
constexpr int kMaxBitFieldBytes = 4;

// The decimal fields of text, or false when it is not fields of 1 to 3 digits separated by
// single blanks.
bool splitFields(std::string_view text, std::array<int, kFields>& fields) {
  int index = 0;
  std::size_t digits = 0;
  int value = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size() || text[i] == ' ';
    if (end) {
      if (digits == 0 || index == kFields) return false;
      fields[static_cast<std::size_t>(index++)] = value;
      digits = 0;
      value = 0;
      continue;
    }
    if (text[i] < '0' || text[i] > '9' || ++digits > kMaxDigits) return false;
    value = value * 10 + (text[i] - '0');
  }
  return index == kFields;
}

}  // namespace

int parseParamId(std::string_view text, ParamId& id) {
  std::array<int, kFields> f{};
  if (!splitFields(text, f)) return kErrParamIdSyntax;
  ParamId parsed{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  if (parsed.family != kParamFamily || parsed.memoryKind != kParamMemoryKind) {
    return kErrParamIdMemory;
  }
  if (parsed.byteCount < 1 || parsed.byteInBlock >= static_cast<int>(kParamBlockBytes) ||
      parsed.offset() + parsed.size() > kProtocolMemoryBytes) {
    return kErrParamIdRange;
  }
  if (parsed.isBitField()) {
    if (parsed.byteCount > kMaxBitFieldBytes ||
        parsed.firstBit + parsed.bitCount > 8 * parsed.byteCount) {
      return kErrParamIdRange;
    }
  } else if (parsed.firstBit != 0) {
    return kErrParamIdRange;
  }
  id = parsed;
  return 0;
}

}  // namespace lumitag::kit
