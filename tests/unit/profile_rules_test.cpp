/*
 * Tests the profile rules for looking up a value in INI-style text and turning it into an integer,
 * and then reading both from a file by path with defaults. findProfileValue works on text already
 * in memory and gives no value when the key is absent. parseProfileInt converts a value.
 * profileInt and profileString open a file, apply these rules and fall back to the given default.
 * The lookup cases run as one parameterized test, each named after its case.
 */
#include "platform/profile_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace lumitag::platform {
namespace {

// One lookup: an INI text, the section and key asked for, and the value expected, or none.
struct LookupCase {
  const char* name;
  const char* ini;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// Prints only the case name in failure messages.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookup, FindsValueByTheProfileRules) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(findProfileValue(c.ini, c.section, c.key), c.expected);
}

// The first matching section and the first matching key win, even when the first section lacks the
// key. A key line without = matches as a key with no value and ends the search. Only a ; at a line
// start makes a comment. One surrounding pair of matching quotes is dropped. 0x1A counts as a
// blank at the edges of names and values, but is kept inside a value or inside quotes.
const LookupCase kLookupCases[] = {
    {"plain", "[Reader]\nLanguage=CZ\n", "Reader", "Language", "CZ"},
    {"names_ignore_case_and_blanks", "[ reader ]\n  LANGUAGE  =CZ\n", "Reader", "language", "CZ"},
    {"blanks_around_value_dropped", "[Reader]\nLanguage =  SK  \n", "Reader", "Language", "SK"},
    {"double_quotes_dropped", "[Reader]\nLanguage=\" SK \"\n", "Reader", "Language", " SK "},
    {"single_quotes_dropped", "[Reader]\nLanguage='SK'\n", "Reader", "Language", "SK"},
    {"only_one_pair_of_quotes", "[Reader]\nLanguage=\"\"SK\"\"\n", "Reader", "Language", "\"SK\""},
    {"unbalanced_quote_kept", "[Reader]\nLanguage=\"SK\n", "Reader", "Language", "\"SK"},
    {"first_key_wins", "[Reader]\nLanguage=CZ\nLanguage=SK\n", "Reader", "Language", "CZ"},
    {"first_section_wins", "[Reader]\nA=1\n[Reader]\nLanguage=SK\n", "Reader", "Language",
     std::nullopt},
    {"line_without_equals_is_a_key_without_value", "[Reader]\nLanguage\nLanguage=EN\n", "Reader",
     "Language", std::nullopt},
    {"line_without_equals_of_other_key_skipped", "[Reader]\nLogger\nLanguage=EN\n", "Reader",
     "Language", "EN"},
    {"header_without_bracket_is_a_key_line", "[Reader]\n[Other\nLanguage=SK\n", "Reader",
     "Language", "SK"},
    {"semicolon_comment_at_line_start", "[Reader]\n;Language=CZ\nLanguage=SK\n", "Reader",
     "Language", "SK"},
    {"semicolon_inside_value_kept", "[Reader]\nLanguage=CZ;SK\n", "Reader", "Language", "CZ;SK"},
    {"other_section_ignored", "[Other]\nLanguage=CZ\n[Reader]\n", "Reader", "Language",
     std::nullopt},
    {"key_before_any_section_ignored", "Language=CZ\n[Reader]\n", "Reader", "Language",
     std::nullopt},
    {"crlf_lines", "[Reader]\r\nLanguage=SK\r\n", "Reader", "Language", "SK"},
    {"empty_value", "[Reader]\nLanguage=\n", "Reader", "Language", ""},
    {"equals_in_value", "[Reader]\nWorkingDirectory=a=b\n", "Reader", "WorkingDirectory", "a=b"},
    {"missing_key", "[Reader]\nLogger=1\n", "Reader", "Language", std::nullopt},
    {"empty_text", "", "Reader", "Language", std::nullopt},
    // 0x1A, the DOS end-of-file mark, is a blank.
    {"eof_mark_after_value", "[Reader]\r\nLanguage=CZ\x1a\r\n", "Reader", "Language", "CZ"},
    {"eof_mark_before_value",
     "[Reader]\nInventoryAttempts=\x1a"
     "4\n",
     "Reader", "InventoryAttempts", "4"},
    {"eof_mark_ends_the_file", "[Reader]\r\nLanguage=SK\r\n\x1a", "Reader", "Language", "SK"},
    {"eof_mark_around_section_name", "[\x1aReader\x1a]\x1a\nLanguage=SK\n", "Reader", "Language",
     "SK"},
    {"eof_mark_around_key_name", "[Reader]\n\x1aLanguage\x1a=SK\n", "Reader", "Language", "SK"},
    {"eof_mark_inside_value_kept", "[Reader]\nLanguage=C\x1aZ\n", "Reader", "Language", "C\x1aZ"},
    {"eof_mark_inside_quotes_kept", "[Reader]\nLanguage=\"CZ\x1a\"\x1a\n", "Reader", "Language",
     "CZ\x1a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookup, testing::ValuesIn(kLookupCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The length of 12 keeps the embedded NUL bytes in the string; construction from a plain char
// pointer would stop at the first one.
TEST(ProfileLookupGarbage, BinaryBytesAreSkippedAndLaterKeysStillFound) {
  std::string ini("\x01\xff\xfe[\x00\x80]\n\x7f=\x00\n", 12);
  ini += "[Reader]\nLanguage=SK\n";
  EXPECT_EQ(findProfileValue(ini, "Reader", "Language"), "SK");
}

struct IntCase {
  const char* text;
  int expected;
};

// Leading blanks and 0x1A are skipped, a sign is allowed, and digits are read until the first one
// that does not fit. Lower-case 0x, 0b and 0o switch to hex, binary and octal; an upper-case
// prefix stops at the X and gives 0. A prefix with no valid digit after it gives 0, a leading 0
// alone stays decimal, and 4294967295 wraps to -1.
TEST(ProfileInt, ReadsLikeTheWindowsFunction) {
  const IntCase cases[] = {
      {"12", 12},
      {"  7", 7},
      {"+5", 5},
      {"-3", -3},
      {"12abc", 12},
      {"0x10", 16},
      {"0X1f", 0},
      {"-0x10", -16},
      {"abc", 0},
      {"0x", 0},
      {"1 2", 1},
      {"08", 8},
      {"4294967295", -1},
      {"0b101", 5},
      {"0o17", 15},
      {"0X1", 0},
      {"0b2", 0},
      {"0o8", 0},
      {"\x1a"
       "4",
       4},
  };
  for (const IntCase& c : cases) EXPECT_EQ(parseProfileInt(c.text), c.expected) << c.text;
}

// Each test uses a file path unique to the process, removed afterwards. write replaces the file in
// binary mode, so line ends stay as given.
class ProfileFile : public testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("lumitag-profile-" + std::to_string(::getpid()) + ".ini");
  }
  void TearDown() override { std::filesystem::remove(path_); }
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::filesystem::path path_;
};

// A file that does not exist gives both defaults.
TEST_F(ProfileFile, MissingFileGivesDefaults) {
  EXPECT_EQ(profileInt(path_.string(), "Reader", "Logger", 1), 1);
  EXPECT_EQ(profileString(path_.string(), "Reader", "Language", "EN"), "EN");
}

// An empty value gives the default, but text that is not a number gives 0.
TEST_F(ProfileFile, EmptyIntegerValueGivesDefaultButTextGivesZero) {
  write("[Reader]\nWriteAttempts=\nInventoryAttempts=abc\n");
  EXPECT_EQ(profileInt(path_.string(), "Reader", "WriteAttempts", 5), 5);
  EXPECT_EQ(profileInt(path_.string(), "Reader", "InventoryAttempts", 1), 0);
}

// Values read from the file are cut to 254 characters, and so is a default that is longer.
TEST_F(ProfileFile, TextValueIsCutTo254Characters) {
  write("[Reader]\nWorkingDirectory=" + std::string(300, 'd') + "\n");
  EXPECT_EQ(profileString(path_.string(), "Reader", "WorkingDirectory", ""), std::string(254, 'd'));
  EXPECT_EQ(profileString(path_.string(), "Reader", "Other", std::string(300, 'x')).size(), 254u);
}

}  // namespace
}  // namespace lumitag::platform
