// The owner-institution code: the owner library as one text (country, "-", institution, the
// form of an ISIL) in three code sets. A code is a character, a latch (the named set stays in
// force) or a shift (only the next code comes from the named set).
//
//   code | Upper (5 bits) | Lower (5 bits) | code | Digit (4 bits)
//   0    | -              | -              | 0-9  | 0-9
//   1-26 | A-Z            | a-z            | 10   | -
//   27   | :              | /              | 11   | :
//   28   | latch Lower    | latch Upper    | 12   | latch Upper
//   29   | shift Lower    | shift Upper    | 13   | shift Upper
//   30   | latch Digit    | latch Digit    | 14   | latch Lower
//   31   | shift Digit    | shift Digit    | 15   | shift Lower
//
// A value starts under Upper. The encoder latches when the next character belongs to the same
// new set and shifts otherwise; a character the set in force cannot code is dropped. Pad bits
// are 1, which never decode to a character (they form a shift code or too short a code).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datamodel/tag_image.h"

namespace lumitag {

enum class IsilCodeSet : std::uint8_t { Upper, Lower, Digit };

// The decoder's state: the latched set and the shift flags (at most one set at a time).
struct IsilDecoderState {
  IsilCodeSet latchedSet = IsilCodeSet::Upper;
  bool shiftUpper = false;
  bool shiftLower = false;
  bool shiftDigit = false;
};

// No character: the code was a latch or shift and changed the state instead.
inline constexpr std::uint8_t kIsilNoCharacter = 0xFF;

std::uint8_t isilUpperCode(unsigned code, IsilDecoderState& state);
std::uint8_t isilLowerCode(unsigned code, IsilDecoderState& state);
std::uint8_t isilDigitCode(unsigned code, IsilDecoderState& state);
// "0" to "9" give 0 to 9, "-" 10, ":" 11, any other character 255.
std::uint8_t isilDigitValue(char c);

ByteString encodeIsil(std::string_view text);
std::string decodeIsil(std::string_view data);

}  // namespace lumitag
