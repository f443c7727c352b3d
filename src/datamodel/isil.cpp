/*
 * Packs an owner-institution text into the 5-bit and 4-bit codes of the three code sets in isil.h,
 * and unpacks it again. IsilEncoder walks the text with one character of lookahead, keeps the
 * latched set and writes codes through a BitWriter. decodeIsil reads codes through a BitReader and
 * takes each code's width from the set that code belongs to. It lets the three per-set functions
 * either give a character or update IsilDecoderState. Both sides start under Upper.
 */
#include "datamodel/isil.h"

#include "datamodel/bit_packing.h"

namespace lumitag {
namespace {

constexpr std::string_view kUpperCharacters = "-ABCDEFGHIJKLMNOPQRSTUVWXYZ:";
constexpr std::string_view kLowerCharacters = "-abcdefghijklmnopqrstuvwxyz/";
constexpr std::string_view kDigitCharacters = "0123456789-:";

constexpr unsigned kLatchLower = 28, kShiftLower = 29, kLatchDigit = 30, kShiftDigit = 31;
constexpr unsigned kLatchUpper = 28, kShiftUpper = 29;            // under Lower
constexpr unsigned kDigitLatchUpper = 12, kDigitShiftUpper = 13;  // under Digit
constexpr unsigned kDigitLatchLower = 14, kDigitShiftLower = 15;
// A switch code takes the width of the set it is written under: 4 bits under Digit, 5 otherwise.
constexpr int kLetterWidth = 5, kDigitWidth = 4;

bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

unsigned upperValue(char c) {
  return static_cast<unsigned>(kUpperCharacters.find(c));
}
unsigned lowerValue(char c) {
  return static_cast<unsigned>(kLowerCharacters.find(c));
}

std::uint8_t characterOf(std::string_view characters, unsigned code) {
  return static_cast<std::uint8_t>(characters[code]);
}

// A pending shift wins over the latched set, so a shifted code is read in the shifted set's width
// and alphabet.
IsilCodeSet setOfNextCode(const IsilDecoderState& state) {
  if (state.shiftUpper) return IsilCodeSet::Upper;
  if (state.shiftLower) return IsilCodeSet::Lower;
  if (state.shiftDigit) return IsilCodeSet::Digit;
  return state.latchedSet;
}

// Encoder state: the latched set and the codes written so far.
struct IsilEncoder {
  IsilCodeSet latchedSet = IsilCodeSet::Upper;
  BitWriter writer;

  // Switches to set for c: latch when the next character belongs to it too, else shift.
  void changeSet(IsilCodeSet set, bool nextInSet, unsigned latch, unsigned shift, int width) {
    writer.putBits(nextInSet ? latch : shift, width);
    if (nextInSet) latchedSet = set;
  }

  void putUpper(char c, char next, unsigned latch, unsigned shift, int width) {
    changeSet(IsilCodeSet::Upper, isUpper(next), latch, shift, width);
    writer.putBits(upperValue(c), kLetterWidth);
  }
  void putLower(char c, char next, unsigned latch, unsigned shift, int width) {
    changeSet(IsilCodeSet::Lower, isLower(next), latch, shift, width);
    writer.putBits(lowerValue(c), kLetterWidth);
  }
  void putDigit(char c, char next) {
    changeSet(IsilCodeSet::Digit, isDigit(next), kLatchDigit, kShiftDigit, kLetterWidth);
    writer.putBits(isilDigitValue(c), kDigitWidth);
  }

  // A character of the latched set is written directly, and a character of another set first gets
  // a latch or shift. A character that no branch takes, such as '/' under Upper or ':' under
  // Lower, writes nothing.
  void put(char c, char next) {
    switch (latchedSet) {
      case IsilCodeSet::Upper:
        if (isUpper(c) || c == '-' || c == ':')
          writer.putBits(upperValue(c), kLetterWidth);
        else if (isLower(c))
          putLower(c, next, kLatchLower, kShiftLower, kLetterWidth);
        else if (isDigit(c))
          putDigit(c, next);
        break;
      case IsilCodeSet::Lower:
        if (isUpper(c))
          putUpper(c, next, kLatchUpper, kShiftUpper, kLetterWidth);
        else if (isLower(c) || c == '-' || c == '/')
          writer.putBits(lowerValue(c), kLetterWidth);
        else if (isDigit(c))
          putDigit(c, next);
        break;
      case IsilCodeSet::Digit:
        if (isUpper(c))
          putUpper(c, next, kDigitLatchUpper, kDigitShiftUpper, kDigitWidth);
        else if (isLower(c))
          putLower(c, next, kDigitLatchLower, kDigitShiftLower, kDigitWidth);
        else if (isDigit(c) || c == '-' || c == ':')
          writer.putBits(isilDigitValue(c), kDigitWidth);
        break;
    }
  }
};

}  // namespace

// Codes 0 to 27 index the table and 28 to 31 change the state without a character; any other code
// changes nothing and also gives no character.
std::uint8_t isilUpperCode(unsigned code, IsilDecoderState& state) {
  if (code < kUpperCharacters.size()) return characterOf(kUpperCharacters, code);
  if (code == kLatchLower) state.latchedSet = IsilCodeSet::Lower;
  if (code == kShiftLower) state.shiftLower = true;
  if (code == kLatchDigit) state.latchedSet = IsilCodeSet::Digit;
  if (code == kShiftDigit) state.shiftDigit = true;
  return kIsilNoCharacter;
}

std::uint8_t isilLowerCode(unsigned code, IsilDecoderState& state) {
  if (code < kLowerCharacters.size()) return characterOf(kLowerCharacters, code);
  if (code == kLatchUpper) state.latchedSet = IsilCodeSet::Upper;
  if (code == kShiftUpper) state.shiftUpper = true;
  if (code == kLatchDigit) state.latchedSet = IsilCodeSet::Digit;
  if (code == kShiftDigit) state.shiftDigit = true;
  return kIsilNoCharacter;
}

std::uint8_t isilDigitCode(unsigned code, IsilDecoderState& state) {
  if (code < kDigitCharacters.size()) return characterOf(kDigitCharacters, code);
  if (code == kDigitLatchUpper) state.latchedSet = IsilCodeSet::Upper;
  if (code == kDigitShiftUpper) state.shiftUpper = true;
  if (code == kDigitLatchLower) state.latchedSet = IsilCodeSet::Lower;
  if (code == kDigitShiftLower) state.shiftLower = true;
  return kIsilNoCharacter;
}

std::uint8_t isilDigitValue(char c) {
  auto at = kDigitCharacters.find(c);
  return at == std::string_view::npos ? 255 : static_cast<std::uint8_t>(at);
}

ByteString encodeIsil(std::string_view text) {
  IsilEncoder encoder;
  for (std::size_t i = 0; i < text.size(); ++i)
    encoder.put(text[i], i + 1 < text.size() ? text[i + 1] : '\0');
  return encoder.writer.finish(true, true);
}

std::string decodeIsil(std::string_view data) {
  IsilDecoderState state;
  BitReader reader(data);
  std::string text;
  for (;;) {
    IsilCodeSet set = setOfNextCode(state);
    // The width follows the set of this code, not the latched one. After shift Digit under Upper,
    // one 4-bit code is read, and then reads return to 5 bits unless that code switched again.
    auto code = reader.next(set == IsilCodeSet::Digit ? kDigitWidth : kLetterWidth);
    if (!code) break;
    std::uint8_t character = kIsilNoCharacter;
    switch (set) {
      case IsilCodeSet::Upper:
        character = isilUpperCode(*code, state);
        // Only the flag of the set just used is cleared, after decoding. A shift read under a
        // shift therefore stays pending for the following code, and a latch read under a shift
        // takes effect once this shift ends.
        state.shiftUpper = false;
        break;
      case IsilCodeSet::Lower:
        character = isilLowerCode(*code, state);
        state.shiftLower = false;
        break;
      case IsilCodeSet::Digit:
        character = isilDigitCode(*code, state);
        state.shiftDigit = false;
        break;
    }
    if (character != kIsilNoCharacter) text.push_back(static_cast<char>(character));
  }
  return text;
}

}  // namespace lumitag
