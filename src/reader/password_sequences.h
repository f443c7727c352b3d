// The password sequences: one call carries out a whole tag-security task on one tag by running
// a fixed list of single-command exports, and stops at the first step that does not return 0.
#pragma once

#include <cstdint>
#include <string>

namespace lumitag {

// What LtSetPassword and LtChangePassword put under the password.
enum class ProtectTarget : std::int32_t {
  Eas = 0,
  Afi = 1,
  EasAndAfi = 2,
};

// The tag-type test of the sequences that present or set a password: bit 36 of the UID, that
// is the seventh of its 16 hex digits is odd. A text that is no UID fails the test.
bool isUidBit36Set(std::string serialNumber);

}  // namespace lumitag
