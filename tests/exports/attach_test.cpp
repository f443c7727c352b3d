// Start-up and shut-down through the loaded library: what attach reads, where the log goes,
// what detach writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

namespace fs = std::filesystem;

// Keeps only the message texts, in log order, so a test can check a record by its position without
// matching its level.
std::vector<std::string> messages(const std::vector<LogRecord>& records) {
  std::vector<std::string> out;
  for (const LogRecord& r : records) out.push_back(r.message);
  return out;
}

std::string errorIniBesideTests() {
  return (fs::canonical("/proc/self/exe").parent_path() / "error.ini").string();
}

// With no INI, attach writes exactly these five records in this order, and the data model reads as
// 0 because nothing has set one yet.
TEST(Attach, WithoutConfigurationUsesDefaultsAndLogsInOrder) {
  LoadedLibrary lib(std::nullopt);
  // The INI path is expected in the library's own directory, and workingDirectory is logged as
  // empty because none is configured.
  std::vector<LogRecord> expected = {
      {"INFO", "Dll attached to process"},
      {"INFO", "Lumitag.ini path = " + (lib.dir() / "Lumitag.ini").string()},
      {"INFO", "workingDirectory = "},
      {"INFO", "language = EN"},
      {"INFO", "GetModuleFileName ok, path = " + errorIniBesideTests()},
  };
  EXPECT_EQ(lib.logRecords(), expected);
  EXPECT_EQ(lib.call<int>("LtGetDataModel"), 0);
}

// Lower-case "cz" is not accepted: an extra fallback record goes in at index 1, which moves the
// "language = EN" record from index 3 to index 4.
TEST(Attach, LanguageIsCaseSensitiveAndFallsBackToEnglish) {
  LoadedLibrary lib("[Reader]\nLanguage=cz\n");
  auto log = messages(lib.logRecords());
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "Dll attached to process");
  EXPECT_EQ(log[1], "Setting language to English (default).");
  EXPECT_EQ(log[4], "language = EN");
  // An export that answers "not supported" shows which status text section attach picked.
  lib.call<int>("BibConvertDataModel");
  EXPECT_EQ(lib.result().text, "The function is not supported");
}

// Each case loads a fresh library, so attach reads the language again; the three upper-case codes
// each select their own text.
TEST(Attach, LanguageSelectsTheStatusTextSection) {
  const std::pair<const char*, const char*> cases[] = {
      {"SK", "Funkcia nie je podporovana"},
      {"CZ", "Funkce neni podporovana"},
      {"EN", "The function is not supported"},
  };
  for (auto [language, text] : cases) {
    // The INI has no Logger key, so logging stays on.
    LoadedLibrary lib(std::string("[Reader]\nLanguage=") + language + "\n");
    lib.call<int>("BibTrkGetData");
    EXPECT_EQ(lib.result().text, text) << language;
  }
}

// The unload comes before the check, so the detach records would also have been written by then;
// with Logger=0 no file exists at all.
TEST(Attach, LoggerOtherThanOneWritesNoLogAtAll) {
  LoadedLibrary lib("[Reader]\nLogger=0\n");
  lib.call<int>("BibConvertDataModel");
  lib.unload();
  EXPECT_FALSE(fs::exists(lib.dir() / "Lumitag.log"));
}

// The INI text that makes dir/work the working directory, created before the load.
std::string workIn(const fs::path& dir) {
  return "[Reader]\nWorkingDirectory=" + (dir / "work").string() + "\n";
}

// The setup callback runs before the load, so work/ and the INI exist when attach reads them; no
// log in the library directory means that even the first records went to work/.
TEST(Attach, WorkingDirectoryBecomesCurrentAndHoldsTheLog) {
  fs::path dir;
  // The callback captures dir by reference, because the test only learns the library directory
  // inside it.
  LoadedLibrary lib(std::nullopt, std::nullopt, [&](const fs::path& d) {
    dir = d;
    fs::create_directory(d / "work");
    writeFile(d / "Lumitag.ini", workIn(d));
  });
  EXPECT_EQ(fs::current_path(), dir / "work");
  EXPECT_TRUE(fs::exists(dir / "work" / "Lumitag.log"));
  EXPECT_FALSE(fs::exists(dir / "Lumitag.log"));
}

// When the change fails, the current directory stays the library directory the harness started in,
// and the log is written there.
TEST(Attach, UnusableWorkingDirectoryLeavesTheCurrentOne) {
  LoadedLibrary lib("[Reader]\nWorkingDirectory=/nonexistent/lumitag\n");
  EXPECT_EQ(fs::current_path(), lib.dir());
  EXPECT_TRUE(fs::exists(lib.dir() / "Lumitag.log"));
}

// Worked example of the cut: the configured value is 254 + 46 = 300 characters, and the current
// directory ends up as the first 254 characters, so the value is truncated, not rejected.
TEST(Attach, LongWorkingDirectoryIsCutTo254CharactersBeforeTheChange) {
  // A directory whose path is exactly 254 characters, named with 46 characters more.
  fs::path base = fs::temp_directory_path() / ("lumitag-wd-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same pid left behind, so create_directories starts from
  // nothing.
  fs::remove_all(base);
  std::string path = base.string();
  // Each step adds "/" plus up to 60 characters; the last step adds 253 minus the current length,
  // so with a path of 250 it adds "/" plus 3 and stops at exactly 254.
  while (path.size() < 254) {
    path += "/" + std::string(std::min<std::size_t>(60, 253 - path.size()), 'w');
  }
  ASSERT_EQ(path.size(), 254u);
  fs::create_directories(path);
  {
    // The inner scope unloads the library before remove_all deletes the tree it is working in.
    LoadedLibrary lib("[Reader]\nWorkingDirectory=" + path + std::string(46, 'x') + "\n");
    EXPECT_EQ(fs::current_path().string(), path);
    EXPECT_TRUE(fs::exists(fs::path(path) / "Lumitag.log"));
  }
  fs::remove_all(base);
}

// A NUL, bytes outside ASCII, an unclosed section header, a line with no '=' and a key with no
// value are all skipped; "language = SK" at index 3 (the default position, with no fallback
// record) shows the second [Reader] section was still read.
TEST(Attach, GarbageAndLinesWithoutEqualsAreSkipped) {
  const char bytes[] = "\x00\x01\xff[Reader\nno equals here\n\x80\x81=\x82\n";
  std::string garbage(bytes, sizeof bytes - 1);
  LoadedLibrary lib(garbage + "\n[Reader]\nInventoryAttempts\nLanguage=SK\n");
  auto log = messages(lib.logRecords());
  EXPECT_EQ(log.at(3), "language = SK");
}

// Lumitag.ini is made a directory, so reading it fails and every setting takes its default.
TEST(Attach, UnreadableConfigurationGivesDefaults) {
  // A directory where the file should be cannot be read as a file.
  LoadedLibrary lib(std::nullopt, std::nullopt,
                    [](const fs::path& d) { fs::create_directory(d / "Lumitag.ini"); });
  auto log = messages(lib.logRecords());
  EXPECT_EQ(log.at(0), "Dll attached to process");
  EXPECT_EQ(log.at(3), "language = EN");
  EXPECT_TRUE(fs::exists(lib.dir() / "Lumitag.log"));  // Logger defaults to 1
}

// Empty INI text still gives a file; records counted from the size taken before unload must be
// exactly these two.
TEST(Detach, WritesItsRecordsLast) {
  LoadedLibrary lib("");
  std::size_t before = lib.logSize();
  lib.unload();
  std::vector<LogRecord> expected = {{"INFO", "Dll dettached from process"},
                                     {"INFO", "Data freed"}};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
}

// Both files already hold 0x100000 bytes (1,048,576) and keep that size, so nothing is appended to
// them or truncated; the first record goes to the next free name, Lumitag(2).log, written as a
// tab, the message and CRLF.
TEST(Log, FullLogFilesAtStartAreSteppedOver) {
  fs::path work;
  LoadedLibrary lib(std::nullopt, std::nullopt, [&](const fs::path& d) {
    work = d / "work";
    fs::create_directory(work);
    writeFile(d / "Lumitag.ini", workIn(d));
    for (const char* name : {"Lumitag.log", "Lumitag(1).log"}) {
      writeFile(work / name, std::string(0x100000, 'x'));
    }
  });
  EXPECT_EQ(fs::file_size(work / "Lumitag.log"), 0x100000u);
  EXPECT_EQ(fs::file_size(work / "Lumitag(1).log"), 0x100000u);
  EXPECT_NE(readFile(work / "Lumitag(2).log").find("\tDll attached to process\r\n"),
            std::string::npos);
}

// A directory named Lumitag.log cannot be opened as the log; the export still returns -99 with its
// text, and the directory is left in place.
TEST(Log, UnwritableLogLosesRecordsButExportsStillAnswer) {
  LoadedLibrary lib("", std::nullopt,
                    [](const fs::path& d) { fs::create_directory(d / "Lumitag.log"); });
  EXPECT_EQ(lib.call<int>("BibConvertDataModel"), -99);
  // The returned pointer is copied into a std::string at once, before any later call.
  EXPECT_EQ(std::string(lib.call<const char*>("BibResult")), "The function is not supported");
  EXPECT_TRUE(fs::is_directory(lib.dir() / "Lumitag.log"));
}

// Every '\n' in the raw file must follow a '\r', and the success record of the last export must be
// the final line.
TEST(Log, EveryLineEndsWithCrLf) {
  LoadedLibrary lib("");
  lib.call<int>("BibSelectReader", 3);
  std::string raw = lib.rawLog();
  ASSERT_FALSE(raw.empty());
  EXPECT_TRUE(raw.ends_with("\tBibSelectReader -> OK\r\n"));
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\n') {
      EXPECT_EQ(raw.at(i - 1), '\r') << "at " << i;
    }
  }
}

}  // namespace
}  // namespace lumitag::test

namespace lumitag::test {
namespace {

// A library directory too long for the configuration path's buffer falls back to the relative
// path, which the current directory then resolves.
TEST(Attach, LibraryDirectoryTooLongForThePathFallsBackToRelative) {
  // The pid suffix keeps runs that happen at the same time in separate directories.
  fs::path dir = fs::temp_directory_path() / ("lumitag-long-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::path longDir = dir;
  while (longDir.string().size() < 300) longDir /= std::string(50, 'l');
  fs::create_directories(longDir);
  // Copying the built library into the long directory makes its own directory the long one; the
  // host then runs in a separate process started there by cd, so this test process keeps its
  // current directory.
  fs::copy_file(LUMITAG_LIBRARY_FILE, longDir / "liblumitag.so");
  writeFile(longDir / "Lumitag.ini", "[Reader]\nLanguage=SK\n");
  // The host's output is thrown away; only its exit status and the log it leaves matter.
  std::string command = "cd '" + longDir.string() + "' && '" + LUMITAG_HOST_FILE + "' --library '" +
                        (longDir / "liblumitag.so").string() + "' BibVersion > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto log = parseLog(readFile(longDir / "Lumitag.log"));
  ASSERT_GE(log.size(), 4u);
  // "./Lumitag.ini" is relative, and language SK shows that it still reached the file in longDir,
  // because cd made that directory current.
  EXPECT_EQ(log[1].message, "Lumitag.ini path = ./Lumitag.ini");
  EXPECT_EQ(log[3].message, "language = SK");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumitag::test

namespace lumitag::test {
namespace {

// A host that hands the loader a relative path or a bare name: the loader reports the library's
// path as it was given, and the working directory changes right after attach has found the
// configuration file. The file beside the library must stay the one read.
struct LoadPathCase {
  // Also used as the test instance name by the INSTANTIATE name generator.
  const char* name;
  const char* startIn;     // the host's current directory, within the test directory
  const char* library;     // what the host hands to the loader
  const char* searchPath;  // LD_LIBRARY_PATH, empty for none
};

// googletest calls this to print the parameter in failure messages; an empty search path is left
// out.
void PrintTo(const LoadPathCase& c, std::ostream* os) {
  *os << c.library << " from " << c.startIn;
  if (*c.searchPath != '\0') *os << " with LD_LIBRARY_PATH=" << c.searchPath;
}

class RelativeLoad : public testing::TestWithParam<LoadPathCase> {};

// The library's INI names work/ and model 134, while work/ holds an INI with model 170, so the
// result 134 proves the library read the file beside itself and not a relative path resolved after
// the change.
TEST_P(RelativeLoad, ReadsTheIniBesideTheLibraryAfterTheWorkingDirectoryChanged) {
  const LoadPathCase& c = GetParam();
  fs::path base = fs::temp_directory_path() / ("lumitag-load-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "lib");
  fs::create_directories(base / "work");
  // canonical needs the path to exist, so it runs after the directories are created; the expected
  // log path is built from this resolved form.
  base = fs::canonical(base);
  fs::copy_file(LUMITAG_LIBRARY_FILE, base / "lib" / "liblumitag.so");
  writeFile(base / "lib" / "Lumitag.ini", workIn(base) + "[DefaultDataModel]\nIsoItemLabel=134\n");
  // What a relative configuration path would reach once the working directory has changed.
  writeFile(base / "work" / "Lumitag.ini", "[DefaultDataModel]\nIsoItemLabel=170\n");
  // The host script: one export per line, each one called in turn.
  writeFile(base / "calls", "BibOpenReader\nLtGetDataModel\n");

  // The host runs without LUMITAG_FIELD in its environment; LD_LIBRARY_PATH is only set when the
  // case gives one.
  std::string command = "cd '" + (base / c.startIn).string() + "' && env -u LUMITAG_FIELD";
  if (*c.searchPath != '\0') command += std::string(" LD_LIBRARY_PATH=") + c.searchPath;
  command += std::string(" '") + LUMITAG_HOST_FILE + "' --library '" + c.library + "' --script '" +
             (base / "calls").string() + "' > '" + (base / "output").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // The host prints "name -> result" per call, so 134 here is the model taken from
  // lib/Lumitag.ini.
  EXPECT_EQ(readFile(base / "output"), "BibOpenReader -> 0\nLtGetDataModel -> 134\n");
  // The log is read from work/, because the working directory changed there during attach.
  auto log = parseLog(readFile(base / "work" / "Lumitag.log"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1].message, "Lumitag.ini path = " + (base / "lib" / "Lumitag.ini").string());
  fs::remove_all(base);
}

// The cases either name the library by a path relative to the start directory or give the bare
// name and let LD_LIBRARY_PATH find it; every case with an empty entry starts in lib/, so the
// empty entry resolves to it.
INSTANTIATE_TEST_SUITE_P(
    Paths, RelativeLoad,
    testing::Values(LoadPathCase{"DotSlash", "lib", "./liblumitag.so", ""},
                    LoadPathCase{"Subdirectory", ".", "lib/liblumitag.so", ""},
                    LoadPathCase{"BareNameSearchedInDot", "lib", "liblumitag.so", "."},
                    LoadPathCase{"BareNameSearchedInSubdirectory", ".", "liblumitag.so", "lib"},
                    // An empty entry means the current directory; the loader then reports the
                    // bare name, without any directory.
                    LoadPathCase{"BareNameSearchedInTrailingEmptyEntry", "lib", "liblumitag.so",
                                 "/nonexistent/lumitag:"},
                    LoadPathCase{"BareNameSearchedInLeadingEmptyEntry", "lib", "liblumitag.so",
                                 ":/nonexistent/lumitag"},
                    LoadPathCase{"BareNameSearchedInInnerEmptyEntry", "lib", "liblumitag.so",
                                 "/nonexistent/a::/nonexistent/b"}),
    [](const testing::TestParamInfo<LoadPathCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lumitag::test
