// The field file as any text. Reading it never crashes; a refusal never repeats the file, which
// may hold the tags' passwords, and holds no control character, which would break the line it
// takes in the host's log; and what is read is written back as a file that reads the same.
// None of the simulation's own words, nor the parser's (control characters are named, "ENQ",
// "SYN"), holds an upper-case W or Z: such a letter in a diagnostic can only have come from the
// file. The one refusal that names keys of the file is that of a number that would be written
// back as another number: the path before its own words may hold them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "sim/field_file.h"

namespace {

using Json = nlohmann::ordered_json;
using lumitag::fuzz::require;

constexpr std::string_view kUnkeptNumber =
    ": a number that cannot be written back as the same number";

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

void checkRefusal(std::string_view error) {
  require(!error.empty());
  require(!hasControlCharacter(error));
  const std::string_view own = error.ends_with(kUnkeptNumber) ? kUnkeptNumber : error;
  require(own.find_first_of("WZ") == std::string_view::npos);
}

bool isKnownTopLevelKey(const std::string& key) {
  for (const char* known : {"readers", "connect", "close", "scanListSizes", "faults", "tags"}) {
    if (key == known) return true;
  }
  return false;
}

// Whether the values are alike down to their numbers: every integer the same integer and every
// double the same double, the sign of a zero too. An integer may change only between the
// parser's signed and unsigned kinds ("-0" is read as a signed 0, and written back as "0").
bool sameNumbers(const Json& read, const Json& written) {
  if (read.is_number_float() || written.is_number_float()) {
    if (!read.is_number_float() || !written.is_number_float()) return false;
    const double a = read.get<double>();
    const double b = written.get<double>();
    return a == b && std::signbit(a) == std::signbit(b);
  }
  if (read.is_number()) return written.is_number() && read == written;
  if (read.type() != written.type()) return false;
  if (!read.is_structured()) return read == written;
  if (read.size() != written.size()) return false;
  if (read.is_object()) {
    auto w = written.begin();
    for (auto r = read.begin(); r != read.end(); ++r, ++w) {
      if (r.key() != w.key() || !sameNumbers(*r, *w)) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (!sameNumbers(read[i], written[i])) return false;
  }
  return true;
}

void checkWrittenBack(const lumisim::Field& field) {
  const std::string saved = lumisim::serializeField(field);
  std::string error;
  const std::optional<lumisim::Field> again = lumisim::parseField(saved, error);
  require(again.has_value());
  require(lumisim::serializeField(*again) == saved);
  for (auto it = field.source.begin(); it != field.source.end(); ++it) {
    if (isKnownTopLevelKey(it.key())) continue;
    require(again->source.contains(it.key()));
    require(sameNumbers(*it, again->source[it.key()]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string text(bytes.begin(), bytes.end());
  std::string error;
  const std::optional<lumisim::Field> field = lumisim::parseField(text, error);
  if (field) {
    checkWrittenBack(*field);
  } else {
    checkRefusal(error);
  }
  return 0;
}
