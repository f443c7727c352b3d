// The field file as any text. Reading it never crashes; a refusal never repeats the file, which
// may hold the tags' passwords; and what is read is written back as a file that reads the same.
// None of the simulation's own words, nor the parser's (control characters are named, "ENQ",
// "SYN"), holds an upper-case W or Z: such a letter in a diagnostic can only have come from the
// file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fuzz_input.h"
#include "sim/field_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumitag::fuzz::require;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string text(bytes.begin(), bytes.end());
  std::string error;
  const std::optional<lumisim::Field> field = lumisim::parseField(text, error);
  if (!field) {
    require(!error.empty());
    require(error.find_first_of("WZ") == std::string::npos);
    return 0;
  }
  const std::string saved = lumisim::serializeField(*field);
  const std::optional<lumisim::Field> again = lumisim::parseField(saved, error);
  require(again.has_value());
  require(lumisim::serializeField(*again) == saved);
  return 0;
}
