// The protocol memory of the reader object: request parameters and response values, addressed
// by parameter id (param_id.h). A value stays until something overwrites it; sending a command
// clears nothing. Every access is checked against the field its id names, and a refused
// access changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kit/param_id.h"

namespace lumitag::kit {

class ProtocolMemory {
 public:
  // Stores an integer: big-endian over the field's bytes, or into its bit field leaving the
  // other bits as they are. A value wider than the field is refused.
  int setInt(std::string_view id, std::uint64_t value);
  // Reads the field as an unsigned big-endian integer (or its bit field), at most 8 bytes.
  int getInt(std::string_view id, std::uint64_t& value) const;
  // Stores bytes from the start of a whole-byte field; the rest of the field stays.
  int setBytes(std::string_view id, std::span<const std::uint8_t> bytes);
  // All bytes of a whole-byte field.
  int getBytes(std::string_view id, std::vector<std::uint8_t>& bytes) const;

 private:
  std::array<std::uint8_t, kProtocolMemoryBytes> bytes_{};
};

}  // namespace lumitag::kit
