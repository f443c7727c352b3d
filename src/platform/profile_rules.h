// The rules by which the Windows profile functions read an INI file, for platforms that do not
// have them. Kept apart from the file access so that they can be tested on text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumitag::platform {

// Raw value of key in section of the INI text: the first matching section, the first
// matching key in it; blanks around the value and one pair of enclosing quotes dropped.
// Names compare without regard to case or surrounding blanks. nullopt when absent, or when
// the first matching line has no "=" (a key without a value).
std::optional<std::string> findProfileValue(std::string_view iniText, std::string_view section,
                                            std::string_view key);

// An integer value as GetPrivateProfileIntA reads it: blanks, an optional sign, an optional
// prefix ("0x" hexadecimal, "0o" octal, "0b" binary), then the leading digits; no digits
// gives 0.
int parseProfileInt(std::string_view value);

}  // namespace lumitag::platform
