/*
 * Tests how raw profile file bytes become the text that the profile rules read, and how long
 * values are cut. decodeProfileText turns a file that starts with the UTF-16LE mark FF FE into
 * UTF-8 and flags the result as UTF-8; any other bytes pass through unchanged and unflagged.
 * cutProfileText keeps at most kProfileTextMax bytes, and in UTF-8 text it steps back to a
 * character boundary. The file tests write one ASCII configuration both as 8-bit text and as
 * UTF-16LE, and require profileString and profileInt to give the same value from each file.
 */
#include "platform/profile_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.h"

namespace lumitag::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Builds a byte string from byte values, so bytes above 0x7F and NULs need no escapes.
std::string bytes(std::initializer_list<unsigned char> values) {
  std::string out;
  for (unsigned char value : values) out.push_back(static_cast<char>(value));
  return out;
}

// The UTF-16LE byte-order mark.
const std::string kMark = bytes({0xFF, 0xFE});

// Code units as UTF-16LE bytes.
std::string utf16le(std::u16string_view units) {
  std::string out;
  for (char16_t unit : units) {
    // The low byte comes first, then the high byte: u'A' becomes 41 00.
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

// A UTF-16LE file of these code units, with its byte-order mark.
std::string utf16File(std::u16string_view units) {
  return kMark + utf16le(units);
}

// The same ASCII text saved as UTF-16LE with a byte-order mark.
std::string utf16FileOfAscii(std::string_view ascii) {
  // Each ASCII char becomes one code unit of the same value.
  return utf16File(std::u16string(ascii.begin(), ascii.end()));
}

// One decode case: the file bytes, the text expected, and whether the result is flagged as UTF-8.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
  bool utf8;
};

// Prints only the case name.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileTextDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(ProfileTextDecode, GivesTheTextTheProfileRulesRead) {
  const DecodeCase& c = GetParam();
  ProfileText decoded = decodeProfileText(c.bytes);
  EXPECT_EQ(decoded.text, c.text);
  EXPECT_EQ(decoded.utf8, c.utf8);
}

// U+010C is 110 00100 10 001100, which is C4 8C. The pair D83D DE00 is 0x10000 + (0x3D << 10) +
// 0x200 = U+1F600, which is F0 9F 98 80. A surrogate without its partner becomes ?, a NUL stays,
// and an odd trailing byte is dropped. Only FF FE as the first two bytes counts as a mark; a
// big-endian mark, a UTF-8 mark or FF FE later in the file leaves the bytes as they are.
const DecodeCase kDecodeCases[] = {
    {"ascii_without_its_mark", utf16File(std::u16string{u'[', u'R', u']', u'\r', u'\n'}), "[R]\r\n",
     true},
    {"c_caron_two_bytes", utf16File(std::u16string{0x010C}), "\xC4\x8C", true},
    {"last_one_byte_character", utf16File(std::u16string{0x007F}), "\x7F", true},
    {"first_two_byte_character", utf16File(std::u16string{0x0080}), "\xC2\x80", true},
    {"last_two_byte_character", utf16File(std::u16string{0x07FF}), "\xDF\xBF", true},
    {"first_three_byte_character", utf16File(std::u16string{0x0800}), "\xE0\xA0\x80", true},
    {"euro_sign", utf16File(std::u16string{0x20AC}), "\xE2\x82\xAC", true},
    {"last_character_of_the_plane", utf16File(std::u16string{0xFFFF}), "\xEF\xBF\xBF", true},
    {"surrogate_pair", utf16File(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80", true},
    {"first_pair", utf16File(std::u16string{0xD800, 0xDC00}), "\xF0\x90\x80\x80", true},
    {"last_pair", utf16File(std::u16string{0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF", true},
    {"lone_high_surrogate_before_text", utf16File(std::u16string{0xD83D, u'A'}), "?A", true},
    {"lone_low_surrogate", utf16File(std::u16string{u'A', 0xDE00, u'B'}), "A?B", true},
    {"high_surrogate_at_the_end", utf16File(std::u16string{u'A', 0xD83D}), "A?", true},
    {"low_before_high_is_two_lone", utf16File(std::u16string{0xDE00, 0xD83D}), "??", true},
    {"high_then_pair", utf16File(std::u16string{0xD83D, 0xD83D, 0xDE00}), "?\xF0\x9F\x98\x80",
     true},
    {"nul_character_kept_for_the_line_rule", utf16File(std::u16string{u'A', 0, u'B'}), "A\0B"s,
     true},
    {"later_mark_is_a_character", utf16File(std::u16string{0xFEFF}), "\xEF\xBB\xBF", true},
    {"odd_last_byte_dropped", utf16File(std::u16string{u'A'}) + "B", "A", true},
    {"mark_only", kMark, "", true},
    {"mark_and_one_byte", kMark + "A", "", true},
    {"no_mark_unchanged", "[Reader]\r\nLanguage=CZ\r\n", "[Reader]\r\nLanguage=CZ\r\n", false},
    {"eight_bit_characters_unchanged", bytes({0xC8, 0x8A, 0xE8}), bytes({0xC8, 0x8A, 0xE8}), false},
    {"empty", "", "", false},
    {"ff_alone", bytes({0xFF}), bytes({0xFF}), false},
    {"ff_then_other_byte", bytes({0xFF, 0x41, 0x00}), bytes({0xFF, 0x41, 0x00}), false},
    {"fe_ff_big_endian_mark", bytes({0xFE, 0xFF, 0x00, 0x41}), bytes({0xFE, 0xFF, 0x00, 0x41}),
     false},
    {"utf8_mark", bytes({0xEF, 0xBB, 0xBF, 0x41}), bytes({0xEF, 0xBB, 0xBF, 0x41}), false},
    {"mark_later_in_the_file", bytes({0x41, 0xFF, 0xFE, 0x41}), bytes({0x41, 0xFF, 0xFE, 0x41}),
     false},
};

// Case names become the test names, so they use only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileTextDecode, testing::ValuesIn(kDecodeCases),
                         [](const auto& param) { return std::string(param.param.name); });

// One cut case: the text, whether it is UTF-8, and what should remain.
struct CutCase {
  const char* name;
  std::string text;
  bool utf8;
  std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileTextCut : public testing::TestWithParam<CutCase> {};

TEST_P(ProfileTextCut, KeepsAtMost254Bytes) {
  const CutCase& c = GetParam();
  EXPECT_EQ(cutProfileText(c.text, kProfileTextMax, c.utf8), c.expected);
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Two-, three- and four-byte UTF-8 characters, used to place a character across the 254-byte
// limit.
const std::string kCCaron = "\xC4\x8C";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kSmiley = "\xF0\x9F\x98\x80";

// For "a" and 200 Č (401 bytes), 254 bytes would end after the first byte of the 127th Č. The
// UTF-8 cut drops that byte and keeps 253, while 8-bit text keeps it as a trailing C4. A
// three-byte euro sign after 251 bytes ends exactly at 254 and stays; after 252 or 253 bytes it is
// dropped whole.
const CutCase kCutCases[] = {
    {"short_text_unchanged", "CZ", true, "CZ"},
    {"exactly_254_unchanged", std::string(254, 'a'), true, std::string(254, 'a')},
    {"ascii_cut_at_254", std::string(300, 'a'), true, std::string(254, 'a')},
    {"two_byte_characters_ending_at_254", repeat(kCCaron, 200), true, repeat(kCCaron, 127)},
    {"two_byte_character_across_254", "a" + repeat(kCCaron, 200), true, "a" + repeat(kCCaron, 126)},
    {"three_byte_character_ending_at_254", std::string(251, 'a') + kEuro + "b", true,
     std::string(251, 'a') + kEuro},
    {"three_byte_character_one_byte_in", std::string(253, 'a') + kEuro, true,
     std::string(253, 'a')},
    {"three_byte_character_two_bytes_in", std::string(252, 'a') + kEuro, true,
     std::string(252, 'a')},
    {"four_byte_character_three_bytes_in", std::string(251, 'a') + kSmiley, true,
     std::string(251, 'a')},
    {"eight_bit_text_cut_at_254_whatever_it_holds", "a" + repeat(kCCaron, 200), false,
     "a" + repeat(kCCaron, 126) + "\xC4"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileTextCut, testing::ValuesIn(kCutCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A temporary directory that holds the same configuration saved twice.
class ProfileFileEncodings : public testing::Test {
 protected:
  // The directory is named by process id, so two test processes get different directories.
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("lumitag-profile-text-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
  }
  // Removes both written files along with the directory.
  void TearDown() override { fs::remove_all(directory_); }
  // Writes the bytes unchanged in binary mode and returns the full path for the profile functions.
  std::string write(const char* name, const std::string& content) {
    fs::path path = directory_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  fs::path directory_;
};

// A text read (default "none") or an integer read (default -7) and what it gives.
using Expected = std::variant<std::string, int>;

// One case: an ASCII configuration, the section and key, and the value expected from either
// encoding.
struct SameValueCase {
  const char* name;
  std::string ini;
  const char* section;
  const char* key;
  Expected expected;
};

void PrintTo(const SameValueCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds the case parameter to the directory fixture, so each case gets its own directory setup and
// cleanup.
class ProfileFileSameValue : public ProfileFileEncodings,
                             public testing::WithParamInterface<SameValueCase> {};

// The alternative held by expected chooses the kind of read, so one table serves both text and
// integer values.
Expected readValue(const std::string& file, const SameValueCase& c) {
  if (std::holds_alternative<int>(c.expected)) return profileInt(file, c.section, c.key, -7);
  return profileString(file, c.section, c.key, "none");
}

// The UTF-16 file holds the same text with each byte widened to a code unit and the mark in front.
TEST_P(ProfileFileSameValue, EightBitAndUtf16FilesGiveTheSameValue) {
  const SameValueCase& c = GetParam();
  std::string eightBit = write("eight-bit.ini", c.ini);
  std::string utf16 = write("utf-16.ini", utf16FileOfAscii(c.ini));
  EXPECT_EQ(readValue(eightBit, c), c.expected) << "8-bit file";
  EXPECT_EQ(readValue(utf16, c), c.expected) << "UTF-16 file";
}

// 200 d and then 100 e, so the 254-character cut keeps all the d and 54 e, which shows the cut is
// taken from the start.
const std::string kLongValue = std::string(200, 'd') + std::string(100, 'e');

// Line ends may be CRLF, LF alone or CR alone, mixed, or missing on the last line. A ; after
// leading blanks still starts a comment. A NUL ends its line; the s suffix is needed so the
// literal keeps the NUL and what follows it.
const SameValueCase kSameValueCases[] = {
    {"text_value", "[Reader]\r\nLanguage=CZ\r\n", "Reader", "Language", "CZ"},
    {"decimal_integer", "[Reader]\r\nWriteAttempts=12abc\r\n", "Reader", "WriteAttempts", 12},
    {"negative_integer", "[Reader]\r\nWriteAttempts= -3\r\n", "Reader", "WriteAttempts", -3},
    {"hexadecimal_prefix", "[Reader]\r\nLogger=0x1F\r\n", "Reader", "Logger", 31},
    {"octal_prefix", "[Reader]\r\nLogger=0o17\r\n", "Reader", "Logger", 15},
    {"binary_prefix", "[Reader]\r\nLogger=-0b101\r\n", "Reader", "Logger", -5},
    {"upper_case_prefix_is_zero", "[Reader]\r\nLogger=0X1F\r\n", "Reader", "Logger", 0},
    {"empty_integer_gives_default", "[Reader]\r\nLogger=\r\n", "Reader", "Logger", -7},
    {"double_quotes_dropped", "[Reader]\r\nLanguage = \" SK \" \r\n", "Reader", "Language", " SK "},
    {"single_quotes_dropped", "[Reader]\r\nLanguage='SK'\r\n", "Reader", "Language", "SK"},
    {"unbalanced_quote_kept", "[Reader]\r\nLanguage=\"SK\r\n", "Reader", "Language", "\"SK"},
    {"comment_line_skipped", "[Reader]\r\n;Language=CZ\r\n  ; Language=EN\r\nLanguage=SK\r\n",
     "Reader", "Language", "SK"},
    {"semicolon_inside_value_kept", "[Reader]\r\nLanguage=SK ; no comment\r\n", "Reader",
     "Language", "SK ; no comment"},
    {"names_in_other_case", "[ rEADER ]\r\n  LANGUAGE  = SK\r\n", "Reader", "language", "SK"},
    {"integer_key_in_other_case", "[DEFAULTDATAMODEL]\r\nisoitemlabel=170\r\n", "DefaultDataModel",
     "IsoItemLabel", 170},
    {"value_longer_than_254", "[Reader]\r\nWorkingDirectory=" + kLongValue + "\r\n", "Reader",
     "WorkingDirectory", kLongValue.substr(0, 254)},
    {"lone_lf_line_ends", "[Reader]\nLogger=0\nLanguage=SK\n", "Reader", "Language", "SK"},
    {"lone_cr_line_ends", "[Reader]\rLogger=0\rLanguage=SK\r", "Reader", "Language", "SK"},
    {"mixed_line_ends", "[Other]\r\nLanguage=CZ\n[Reader]\r\nLanguage=SK\n", "Reader", "Language",
     "SK"},
    {"last_line_without_line_end", "[Reader]\r\nLanguage=SK", "Reader", "Language", "SK"},
    {"key_without_equals_gives_default", "[Reader]\r\nLanguage\r\nLanguage=SK\r\n", "Reader",
     "Language", "none"},
    {"integer_key_without_equals_gives_default", "[Reader]\r\nLogger\r\nLogger=0\r\n", "Reader",
     "Logger", -7},
    {"missing_key_gives_default", "[Reader]\r\nLogger=0\r\n", "Reader", "Language", "none"},
    {"missing_integer_key_gives_default", "[Reader]\r\nLanguage=SK\r\n", "Reader", "Logger", -7},
    {"missing_section_gives_default", "[Other]\r\nLanguage=SK\r\n", "Reader", "Language", "none"},
    {"first_section_wins", "[Reader]\r\nLogger=0\r\n[Reader]\r\nLanguage=SK\r\n", "Reader",
     "Language", "none"},
    {"first_key_wins", "[Reader]\r\nWriteAttempts=2\r\nWriteAttempts=9\r\n", "Reader",
     "WriteAttempts", 2},
    {"nul_ends_its_line", "[Reader]\r\nLanguage=SK\0CZ\r\n"s, "Reader", "Language", "SK"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileSameValue, testing::ValuesIn(kSameValueCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProfileFileEncodings, OtherCharactersOfAUtf16FileArriveAsUtf8CutBetweenCharacters) {
  // "a" and 200 times "Č": 401 bytes of UTF-8, of which 254 would end inside a "Č".
  std::string path = write("utf-16.ini", utf16File(u"[R]\r\nK=a" + std::u16string(200, u'\u010C')));
  // The UTF-8 cut keeps 1 + 126*2 = 253 bytes.
  EXPECT_EQ(profileString(path, "R", "K", ""), "a" + repeat(kCCaron, 126));
}

// A file holding only the mark decodes to empty text, so both reads fall back to their defaults.
TEST_F(ProfileFileEncodings, MarkOnlyFileReadsAsEmpty) {
  std::string path = write("utf-16.ini", kMark);
  EXPECT_EQ(profileString(path, "Reader", "Language", "EN"), "EN");
  EXPECT_EQ(profileInt(path, "Reader", "Logger", 1), 1);
}

}  // namespace
}  // namespace lumitag::platform
