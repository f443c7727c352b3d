/*
 * Checks errorText and readerCodeText. errorText looks up a negative status by its magnitude in
 * the language section of the INI file named in process state. When the file, section or key is
 * missing, it falls back to "Error" and the digits.
 */
#include "frame/status_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frame/process_state.h"

namespace lumitag {
namespace {

namespace fs = std::filesystem;

class StatusText : public testing::Test {
 protected:
  void SetUp() override {
    // errorIniPath and language are process-wide, so they are saved here and restored in TearDown.
    saved_ = {state().errorIniPath, state().language};
    // The process id keeps parallel test processes from sharing one file.
    path_ = fs::temp_directory_path() / ("lumitag-error-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(path_) << "[EN]\n6=No reader\n14=Tag index out of range\n[SK]\n6=Citacka\n";
    state().errorIniPath = path_.string();
  }
  void TearDown() override {
    std::tie(state().errorIniPath, state().language) = saved_;
    fs::remove(path_);
  }
  std::pair<std::string, std::string> saved_;
  fs::path path_;
};

TEST_F(StatusText, ComesFromTheLanguageSectionOrIsTheNumber) {
  struct Case {
    const char* language;
    int status;
    const char* text;
  } cases[] = {
      {"EN", -6, "No reader"}, {"SK", -6, "Citacka"}, {"EN", -14, "Tag index out of range"},
      {"SK", -14, "Error 14"}, {"CZ", -6, "Error 6"}, {"EN", -999, "Error 999"},
  };
  for (const Case& c : cases) {
    state().language = c.language;
    EXPECT_EQ(errorText(c.status), c.text) << c.language << " " << c.status;
  }
}

TEST_F(StatusText, MissingFileGivesTheNumber) {
  state().errorIniPath = (fs::temp_directory_path() / "no-such-lumitag-error.ini").string();
  state().language = "EN";
  EXPECT_EQ(errorText(-35), "Error 35");
}

TEST(ReaderCodeText, CodeWithoutKitTextIsErrorAndItsDigits) {
  EXPECT_EQ(readerCodeText(-5000), "Error 5000");
  // The lowest int has magnitude 2147483648, which int cannot hold, yet all its digits appear.
  EXPECT_EQ(readerCodeText(-2147483647 - 1), "Error 2147483648");
}

}  // namespace
}  // namespace lumitag
