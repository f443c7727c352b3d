// No password, old or new, and no destroy password may reach a file the library writes (its log,
// the reader's protocol trace) or an error text. Every password export and sequence runs here
// with recognisable passwords, through successes and failures, and then every file the run wrote
// is searched for them in every form they could take.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDestroyHex = "C0FFEE42";  // configured destroy password
const std::vector<std::string> kPasswords = {"Qz7!", "Wx9?", "Kp3$", "Jq%", "Dz5&", "Qz7!X"};

std::string hexOf(const std::string& text, bool lower, bool spaced) {
  std::string hex;
  for (char c : text) {
    char pair[4];
    std::snprintf(pair, sizeof pair, lower ? "%02x" : "%02X", static_cast<unsigned char>(c));
    if (spaced && !hex.empty()) hex += ' ';
    hex += pair;
  }
  return hex;
}

// The text itself and its bytes as hex (the 4-byte field form with leading zero bytes included),
// upper and lower case, with and without blanks between the bytes.
std::vector<std::string> needles() {
  std::vector<std::string> found;
  for (const std::string& p : kPasswords) {
    found.push_back(p);
    if (p.size() > 4) continue;
    std::string field = std::string(4 - p.size(), '\0') + p;
    for (bool lower : {false, true}) {
      for (bool spaced : {false, true}) found.push_back(hexOf(field, lower, spaced));
    }
  }
  std::string destroy = kDestroyHex;
  found.push_back(destroy);
  std::string lower = destroy;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  found.push_back(lower);
  found.push_back("C0 FF EE 42");
  found.push_back("c0 ff ee 42");
  return found;
}

// Files the fixture or the simulated tags write hold passwords by design: the settings, the
// library copy, and the field file that stands for the tags' own memory.
bool writtenByTheLibrary(const fs::path& file) {
  std::string name = file.filename().string();
  return name != "liblumitag.so" && name != "Lumitag.ini" && name.rfind("field.json", 0) != 0;
}

TEST(Secrets, NoPasswordReachesAnyFileOrErrorText) {
  SimTag fresh = freshTag();
  SimTag destroyConfigured = freshTag("E004013012345678");
  destroyConfigured.destroyPassword = kDestroyHex;
  SimTag fresh2 = freshTag("E004015012345678");
  SimTag destroyGiven = freshTag("E004017012345678");
  destroyGiven.destroyPassword = "447A3526";  // "Dz5&"
  TagBench bench({fresh, destroyConfigured, fresh2, destroyGiven}, {},
                 std::string("[Reader]\r\nDestroyPassword=") + kDestroyHex + "\r\n");
  const LoadedLibrary& lib = bench.lib;
  std::vector<std::string> texts;
  auto expect = [&](int got, int wanted) {
    EXPECT_EQ(got, wanted);
    texts.push_back(lib.result().text);
  };
  auto inventory = [&] { EXPECT_EQ(lib.call<int>("BibInventory"), 4); };

  // The single commands, one by one.
  expect(lib.call<int>("BibGetRandomNumber", 0), 0);
  expect(lib.call<int>("BibSetPassword", 0, ""), 0);
  expect(lib.call<int>("BibWritePassword", 0, "Qz7!"), 0);
  expect(lib.call<int>("BibSetPassword", 0, "Qz7!"), 0);
  expect(lib.call<int>("PasswordProtectEAS", 0), 0);
  expect(lib.call<int>("PasswordProtectAFI", 0), 0);
  expect(lib.call<int>("BibSetPassword", 0, "Qz7!X"), -31);
  expect(lib.call<int>("BibWritePassword", 0, "Qz7!X"), -31);
  expect(lib.call<int>("BibSetPasswordDestroy", 2, "Qz7!X"), -31);

  // The sequences, through success and failure.
  inventory();
  expect(lib.call<int>("LtSetEAS", 0, "Qz7!"), 0);
  expect(lib.call<int>("LtResetEAS", 0, "Qz7!"), 0);
  expect(lib.call<int>("LtChangePassword", 0, "Qz7!", "Wx9?", 2), 0);
  inventory();
  expect(lib.call<int>("LtChangePasswordEAS", 0, "Wx9?", "Kp3$"), 0);
  inventory();
  expect(lib.call<int>("LtSetEAS", 0, "Wx9?"), -23);  // the old one: refused
  inventory();
  expect(lib.call<int>("LtSetPassword", 2, "Qz7!X", 1), -31);
  inventory();
  expect(lib.call<int>("LtSetPasswordEAS", 2, "Jq%"), 0);
  inventory();
  expect(lib.call<int>("LtChangePassword", 2, "Jq%", "Qz7!X", 0), -31);
  inventory();
  expect(lib.call<int>("LtDestroyChip", 1, ""), 0);
  expect(lib.call<int>("LtDestroyChip", 3, "Dz5&"), 0);

  EXPECT_EQ(bench.tag(0).easAfiPassword, "4B703324");  // the run did what it says
  EXPECT_TRUE(bench.tag(1).destroyed);
  EXPECT_TRUE(bench.tag(3).destroyed);

  std::vector<fs::path> searched;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(lib.dir())) {
    if (entry.is_regular_file() && writtenByTheLibrary(entry.path())) {
      searched.push_back(entry.path());
    }
  }
  ASSERT_GE(searched.size(), 2u);  // at least the log and the reader's protocol trace
  for (const fs::path& file : searched) {
    std::string content = readFile(file);
    for (const std::string& needle : needles()) {
      EXPECT_EQ(content.find(needle), std::string::npos)
          << file.filename() << " holds \"" << needle << "\"";
    }
  }
  for (const std::string& text : texts) {
    for (const std::string& needle : needles()) {
      EXPECT_EQ(text.find(needle), std::string::npos) << "error text \"" << text << "\"";
    }
  }
}

}  // namespace
}  // namespace lumitag::test
