// The field file as bad input, through the loaded library: the simulated hardware is linked
// into the shipped library, so no field file may crash or stall the host, and what the
// simulation does not know must come back from a save as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// levels lists nested in each other, the outermost first, holding inner at the bottom.
std::string nestedLists(std::size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

struct DeepCase {
  std::size_t levels;  // of the whole file, the top object counted
  int open;            // BibOpenReader's result
};

void PrintTo(const DeepCase& c, std::ostream* os) {
  *os << c.levels << " levels";
}

class DeepFieldFile : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepFieldFile, DeeperThan64LevelsIsMalformed) {
  const DeepCase& c = GetParam();
  const std::string text = R"({"readers": 1, "notes": )" + nestedLists(c.levels - 1) + "}";
  LoadedLibrary lib("", text);
  const std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("BibOpenReader"), c.open);
  if (c.open == 0) return;
  const std::vector<LogRecord> expected = {
      info("BibOpenReader"),
      info("field file " + lib.fieldPath().string() +
           " is malformed (nested deeper than 64 levels); the field is empty"),
      warning("-6")};
  EXPECT_EQ(lib.logRecordsFrom(before), expected);
  EXPECT_EQ(lib.fieldText(), text);  // never rewritten
}

INSTANTIATE_TEST_SUITE_P(Levels, DeepFieldFile,
                         testing::Values(DeepCase{64, 0}, DeepCase{65, -6}, DeepCase{100000, -6}));

// A label whose field entry carries a value the simulation does not know, nested as deep as a
// file may be and wide at the bottom: about 120 KB, written on one line.
std::string fieldWithDeepNotes(Json& notes) {
  std::string wide = "0";
  while (wide.size() < 120000) wide += ",1";
  notes = Json::parse(nestedLists(61, wide));  // below the top object, the tags and the tag
  Json field = Json::parse(FieldBuilder().tag(itemLabel(kPassingUid)).json());
  field["tags"][0]["notes"] = notes;
  return field.dump();
}

TEST(FieldFileSave, DeepUnknownValueComesBackAtItsSize) {
  Json notes;
  const std::string text = fieldWithDeepNotes(notes);
  LoadedLibrary lib("", text);
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  ASSERT_EQ(lib.call<int>("BibSetItemID", 0, "NEW"), 0);
  ASSERT_EQ(lib.call<int>("BibWriteChangedPages", 0), 0);

  const std::string saved = lib.fieldText();
  EXPECT_LT(saved.size(), text.size() + 1000);
  EXPECT_EQ(Json::parse(saved)["tags"][0]["notes"], notes);
  char* itemId = nullptr;
  ASSERT_EQ(lib.call<int>("BibReadUsedPages", 0), 0);
  ASSERT_EQ(lib.call<int>("BibGetItemID", 0, &itemId), 0);
  EXPECT_STREQ(itemId, "NEW");

  // A second save writes the same layout again.
  ASSERT_EQ(lib.call<int>("BibWriteChangedPages", 0), 0);
  EXPECT_EQ(lib.fieldText(), saved);
}

// Temporary files of other processes' saves beside the field file, the one name every process
// once shared among them, are theirs: a save of this process neither writes into nor removes
// them, and leaves no temporary file of its own behind.
TEST(FieldFileSave, TemporaryFilesOfOtherProcessesAreLeftAlone) {
  const std::string half = "{ \"readers\": 1, \"ta";
  LoadedLibrary lib("", fieldText({freshTag()}), [&](const fs::path& dir) {
    writeFile(dir / "field.json.tmp", half);
    writeFile(dir / "field.json.1.tmp", half);
  });
  ASSERT_EQ(lib.call<int>("BibOpenReader"), 0);
  ASSERT_EQ(lib.call<int>("BibInventory"), 1);
  ASSERT_EQ(lib.call<int>("BibSetEAS", 0), 0);
  EXPECT_TRUE(FieldBuilder::parse(lib.fieldText()).tags.at(0).eas);
  for (const char* name : {"field.json.tmp", "field.json.1.tmp"}) {
    EXPECT_EQ(readFile(lib.dir() / name), half) << name;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(lib.dir())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp")) {
      EXPECT_TRUE(name == "field.json.tmp" || name == "field.json.1.tmp") << name;
    }
  }
}

// The name every save of this process writes its new file under first.
fs::path temporaryOf(const LoadedLibrary& lib) {
  return lib.fieldPath().string() + "." + std::to_string(::getpid()) + ".tmp";
}

// A change the simulated hardware cannot save (the disk is full, say; here its temporary file
// cannot be created) is not made: the export fails as it does when the reader's answer is lost,
// the field file and the tag keep the old state, and the next change once there is room is
// saved.
struct UnsavedCase {
  const char* name;
  std::function<int(const LoadedLibrary&)> change;
  int failure;                                 // the export's result while nothing can be saved
  std::function<bool(const SimTag&)> changed;  // whether the change reached the tag
};

void PrintTo(const UnsavedCase& c, std::ostream* os) {
  *os << c.name;
}

class UnsavedChange : public testing::TestWithParam<UnsavedCase> {};

TEST_P(UnsavedChange, IsNotReportedAsMade) {
  const UnsavedCase& c = GetParam();
  SimTag tag = freshTag();
  tag.destroyPassword = "00003132";  // "12"
  TagBench bench({tag});
  const std::string before = bench.lib.fieldText();
  const fs::path blocker = temporaryOf(bench.lib);
  fs::create_directories(blocker / "in-use");

  testing::internal::CaptureStderr();
  EXPECT_EQ(c.change(bench.lib), c.failure);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("field file not saved"), std::string::npos) << said;
  EXPECT_EQ(bench.lib.fieldText(), before);
  EXPECT_FALSE(c.changed(bench.tag(0)));

  fs::remove_all(blocker);
  EXPECT_EQ(c.change(bench.lib), 0);
  EXPECT_TRUE(c.changed(bench.tag(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Exports, UnsavedChange,
    testing::Values(
        UnsavedCase{"BibSetEAS",
                    [](const LoadedLibrary& lib) { return lib.call<int>("BibSetEAS", 0); }, -27,
                    [](const SimTag& tag) { return tag.eas; }},
        UnsavedCase{"BibSetAFI",
                    [](const LoadedLibrary& lib) { return lib.call<int>("BibSetAFI", 0, 0xC2); },
                    -9, [](const SimTag& tag) { return tag.afi == 0xC2; }},
        UnsavedCase{"BibWriteChangedPages",
                    [](const LoadedLibrary& lib) {
                      EXPECT_EQ(lib.call<int>("BibSetItemID", 0, "NEW"), 0);
                      return lib.call<int>("BibWriteChangedPages", 0);
                    },
                    -4030, [](const SimTag& tag) { return tag.blocks != SimBlocks{}; }},
        UnsavedCase{
            "LtDestroyChip",
            [](const LoadedLibrary& lib) { return lib.call<int>("LtDestroyChip", 0, "12"); }, -4030,
            [](const SimTag& tag) { return tag.destroyed; }}));

// A command that leaves the tag as the field file holds it writes nothing: it succeeds while no
// save could be made (a directory stands at the name of the temporary file), nothing is said,
// and the file is as it was. A real change once saves can be made again is saved.
struct ChangelessCase {
  const char* name;
  std::function<int(const LoadedLibrary&)> command;
};

void PrintTo(const ChangelessCase& c, std::ostream* os) {
  *os << c.name;
}

class ChangelessCommand : public testing::TestWithParam<ChangelessCase> {};

TEST_P(ChangelessCommand, WritesNothing) {
  SimTag tag = freshTag();
  tag.eas = true;
  TagBench bench({tag});
  const std::string before = bench.lib.fieldText();
  const fs::path blocker = temporaryOf(bench.lib);
  fs::create_directories(blocker / "in-use");

  testing::internal::CaptureStderr();
  EXPECT_EQ(GetParam().command(bench.lib), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(bench.lib.fieldText(), before);

  fs::remove_all(blocker);
  EXPECT_EQ(bench.lib.call<int>("BibResetEAS", 0), 0);
  EXPECT_FALSE(bench.tag(0).eas);
}

INSTANTIATE_TEST_SUITE_P(Exports, ChangelessCommand,
                         testing::Values(ChangelessCase{"BibSetEAS of a tag whose EAS is set",
                                                        [](const LoadedLibrary& lib) {
                                                          return lib.call<int>("BibSetEAS", 0);
                                                        }},
                                         ChangelessCase{"BibSetAFI of the AFI the tag has",
                                                        [](const LoadedLibrary& lib) {
                                                          return lib.call<int>("BibSetAFI", 0,
                                                                               0x07);
                                                        }}));

// A save that failed is said on standard error when it happens. It is no problem of the field
// file: a later open of the reader does not write it into the log again.
TEST(FieldFileSave, FailedSaveIsNotLoggedAtTheNextOpen) {
  TagBench bench;
  const fs::path blocker = temporaryOf(bench.lib);
  fs::create_directories(blocker / "in-use");
  testing::internal::CaptureStderr();
  EXPECT_EQ(bench.lib.call<int>("BibSetEAS", 0), -27);
  EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "field file not saved"), 1u);
  fs::remove_all(blocker);
  ASSERT_EQ(bench.lib.call<int>("BibCloseReader"), 0);

  const std::size_t before = bench.lib.logSize();
  EXPECT_EQ(bench.lib.call<int>("BibOpenReader"), 0);
  EXPECT_EQ(bench.lib.logRecordsFrom(before),
            (std::vector<LogRecord>{info("BibOpenReader"), info("DM: 60, AfiIn: 7, AfiOut: 194"),
                                    info("BibOpenReader -> OK")}));
  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);
  EXPECT_EQ(bench.lib.call<int>("BibSetEAS", 0), 0);
  EXPECT_TRUE(bench.tag(0).eas);
}

// The diagnostic of a malformed field file goes to standard error and into the log; the file
// holds the tags' passwords, and neither may see one.
TEST(FieldFileDiagnostic, QuotesNoPasswordOfTheFile) {
  const std::string text =
      R"({"readers": 1, "tags": [{"uid": "E004011012345678", "passwords": {"destroy": "5A3C9E71"x}}]})";
  testing::internal::CaptureStderr();
  std::vector<LogRecord> records;
  {
    LoadedLibrary lib("", text);
    EXPECT_EQ(lib.call<int>("BibOpenReader"), -6);
    records = lib.logRecords();
    EXPECT_EQ(countOf(lib.rawLog(), "5A3C9E71"), 0u);
    EXPECT_EQ(lib.fieldText(), text);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(countOf(said, "5A3C9E71"), 0u) << said;
  const std::string diagnostic =
      "is malformed (not valid JSON at line 1, column 88: syntax error while parsing object - "
      "invalid literal; expected '}'); the field is empty";
  EXPECT_NE(said.find(diagnostic), std::string::npos) << said;
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const LogRecord& record) {
    return record.message.find(diagnostic) != std::string::npos;
  }));
}

}  // namespace
}  // namespace lumitag::test
