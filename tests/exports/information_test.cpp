// The information exports, the unsupported exports and BibResult through the loaded library.
#include <gtest/gtest.h>

#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

struct Unsupported {
  int ordinal;
  const char* name;
  // The number of arguments callUnsupported passes.
  int words;
  // Empty when the export logs no entry record.
  const char* entryRecord;
};

// Each LUMITAG_UNSUPPORTED line of the included list becomes one initializer. #name turns the bare
// identifier into the export's name text.
#define LUMITAG_UNSUPPORTED(ordinal, name, words, record) {ordinal, #name, words, record},
const Unsupported kUnsupported[] = {
#include "src/frame/unsupported_exports.inc"
};
#undef LUMITAG_UNSUPPORTED

// Any word count of 3 or more gets three arguments.
int callUnsupported(const LoadedLibrary& lib, const Unsupported& u) {
  // Arguments that would be out of range anywhere else; none of them may be read.
  switch (u.words) {
    case 0:
      return lib.call<int>(u.name);
    case 1:
      return lib.call<int>(u.name, -1);
    case 2:
      return lib.call<int>(u.name, 999, 0);
    default:
      return lib.call<int>(u.name, -5, 0, 0x7fffffff);
  }
}

TEST(Unsupported, EveryOneAnswersMinus99WithItsRecords) {
  // The included list must hold exactly 70 exports.
  ASSERT_EQ(std::size(kUnsupported), 70u);
  LoadedLibrary lib("");
  for (const Unsupported& u : kUnsupported) {
    std::size_t before = lib.logSize();
    EXPECT_EQ(callUnsupported(lib, u), -99) << u.name;
    std::vector<LogRecord> expected;
    // An empty entryRecord leaves only the "-99" warning.
    if (u.entryRecord[0] != '\0') expected.push_back({"INFO", u.entryRecord});
    expected.push_back({"WARNING", "-99"});
    EXPECT_EQ(lib.logRecordsFrom(before), expected) << u.name;
    EXPECT_EQ(lib.result().lastError, -99) << u.name;
  }
}

// These three log something other than their name on entry. The first logs its name cut short; the
// other two log only the warning.
TEST(Unsupported, RecordsThatDifferFromTheName) {
  LoadedLibrary lib("");
  lib.call<int>("BibSetLibraryDepartmentID", 0, 0);
  lib.call<int>("BibGetItemISBN", 0, 0);
  lib.call<int>("BibInventoryRaw");
  std::vector<LogRecord> expected = {{"INFO", "BibSetLibraryDepartmentI"},
                                     {"WARNING", "-99"},
                                     {"WARNING", "-99"},
                                     {"WARNING", "-99"}};
  // Starting at record 5 compares just what the three calls wrote.
  EXPECT_EQ(lib.logRecordsFrom(5), expected);
}

TEST(Information, VersionIsOneConstantText) {
  LoadedLibrary lib("");
  const char* first = lib.call<const char*>("BibVersion");
  EXPECT_STREQ(first, "1.14");
  // Both calls must return the same pointer, not merely equal text.
  EXPECT_EQ(lib.call<const char*>("BibVersion"), first);
}

TEST(Information, QuietExportsWriteNothing) {
  LoadedLibrary lib("");
  std::size_t before = lib.logSize();
  lib.call<void>("BibAcquire");
  lib.call<void>("BibRelease");
  lib.call<const char*>("BibVersion");
  EXPECT_TRUE(lib.logRecordsFrom(before).empty());
}

// BibTrkGetData leaves last error at -99 first. BibSelectReader then succeeds for any number given
// without clearing it.
TEST(Information, SelectReaderSucceedsAndKeepsLastError) {
  LoadedLibrary lib("");
  lib.call<int>("BibTrkGetData");
  std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibSelectReader", 12345), 0);
  std::vector<LogRecord> expected = {{"INFO", "BibSelectReader"},
                                     {"INFO", "BibSelectReader -> OK"}};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
  EXPECT_EQ(lib.result().lastError, -99);
}

TEST(Information, DataModelIsZeroBeforeAnyOpen) {
  // The ini names data model 170, yet LtGetDataModel returns 0 until a reader is opened, and logs
  // only its entry.
  LoadedLibrary lib("[DefaultDataModel]\nIsoItemLabel=170\n");
  std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 0);
  std::vector<LogRecord> expected = {{"INFO", "LtGetDataModel"}};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
}

TEST(Result, BeforeAnyExportIsEmpty) {
  LoadedLibrary lib("");
  std::size_t before = lib.logSize();
  EXPECT_STREQ(lib.call<const char*>("BibResult"), "");
  // With last error 0 the text is empty, and it is still logged as an empty INFO record.
  std::vector<LogRecord> expected = {{"INFO", "BibResult"},
                                     {"INFO", "BibResult: lastError is 0"},
                                     {"INFO", ""},
                                     {"INFO", "BibResult -> OK"}};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
}

// The first BibResult reports last error -99 and the Slovak text. The second finds last error 0
// but returns the same text, since the buffer is left as it was.
TEST(Result, GivesTheTextOnceThenLeavesTheBuffer) {
  LoadedLibrary lib("[Reader]\nLanguage=SK\n");
  lib.call<int>("BibGetReaderConfig");
  std::size_t before = lib.logSize();
  const char* text = lib.call<const char*>("BibResult");
  EXPECT_STREQ(text, "Funkcia nie je podporovana");
  EXPECT_STREQ(lib.call<const char*>("BibResult"), "Funkcia nie je podporovana");
  std::vector<LogRecord> expected = {
      {"INFO", "BibResult"},
      {"INFO", "BibResult: lastError is -99"},
      {"INFO", "Funkcia nie je podporovana"},
      {"INFO", "BibResult -> OK"},
      {"INFO", "BibResult"},
      {"INFO", "BibResult: lastError is 0"},
      {"INFO", "Funkcia nie je podporovana"},
      {"INFO", "BibResult -> OK"},
  };
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
}

}  // namespace
}  // namespace lumitag::test
