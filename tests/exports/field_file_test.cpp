// The field file as bad input, through the loaded library: the simulated hardware is linked
// into the shipped library, so no field file may crash or stall the host, and what the
// simulation does not know must come back from a save as it was.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
}  // namespace lumitag::test
