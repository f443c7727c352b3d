// The text of a profile (INI) file as the profile rules read it. The Windows profile functions
// read a file that starts with the UTF-16 little-endian byte-order mark as UTF-16 text; elsewhere
// the library's narrow text is UTF-8, so such a file is decoded to UTF-8 before the rules apply.
// Kept apart from the file access so that it can be tested on bytes.
#pragma once

#include <cstddef>
#include <string>

namespace lumitag::platform {

struct ProfileText {
  std::string text;
  // Decoded from UTF-16: the text is UTF-8, and a cut must not split a character.
  bool utf8 = false;
};

// The bytes of a profile file as text. After the mark FF FE the bytes are UTF-16LE: each
// character becomes UTF-8, a lone surrogate "?" (what a conversion without a mapping gives), an
// odd last byte is dropped, and the mark itself is no part of the text. Any other file is its
// bytes unchanged.
ProfileText decodeProfileText(std::string bytes);

// text cut to at most maxBytes. UTF-8 text is cut before a character that would not fit whole,
// so that the caller never sees part of one.
std::string cutProfileText(std::string text, std::size_t maxBytes, bool utf8);

}  // namespace lumitag::platform
