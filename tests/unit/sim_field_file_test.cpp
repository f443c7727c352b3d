// The field file: read, written back after every change without losing what the simulation
// does not know, refused clearly when malformed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/field_file.h"
#include "sim/simulated_reader.h"
#include "sim/world.h"

namespace lumitag::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const std::string kFieldText = R"({
  "comment": "shelf 3",
  "readers": 1,
  "connect": "ok",
  "close": "fail",
  "faults": [ { "command": "B0:24", "result": -4030, "count": 2, "why": "flaky" } ],
  "tags": [
    { "uid": "E004011012345678", "label": "book",
      "afi": "C2", "eas": true,
      "passwords": { "easAfi": "12345678", "destroy": "5A3C9E71", "read": "00000000" },
      "protected": { "eas": true, "afi": false, "privacy": false },
      "present": true, "destroyed": false },
    { "uid": "e004013087654321" }
  ]
})";

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(SimFieldFile, ReadsEveryKeyAndDefaultsTheMissingOnes) {
  std::string error;
  std::optional<lumisim::Field> field = lumisim::parseField(kFieldText, error);
  ASSERT_TRUE(field) << error;
  EXPECT_EQ(field->readers, 1);
  EXPECT_FALSE(field->connectFails);
  EXPECT_TRUE(field->closeFails);
  ASSERT_EQ(field->faults.size(), 1u);
  EXPECT_EQ(field->faults[0].command, "B0:24");
  EXPECT_EQ(field->faults[0].result, -4030);
  EXPECT_EQ(field->faults[0].count, 2);
  ASSERT_EQ(field->tags.size(), 2u);
  const lumisim::TagState& first = field->tags[0].state();
  EXPECT_EQ(first.afi, 0xC2);
  EXPECT_TRUE(first.eas);
  EXPECT_EQ(first.easAfiPassword, (lumisim::Password{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(first.destroyPassword, (lumisim::Password{0x5A, 0x3C, 0x9E, 0x71}));
  EXPECT_TRUE(first.easProtected);
  lumisim::TagState fresh;
  fresh.uid = {0xE0, 0x04, 0x01, 0x30, 0x87, 0x65, 0x43, 0x21};
  EXPECT_EQ(field->tags[1].state(), fresh);
}

TEST(SimFieldFile, WritingBackKeepsUnknownKeysAndValues) {
  std::string error;
  std::optional<lumisim::Field> field = lumisim::parseField(kFieldText, error);
  ASSERT_TRUE(field);
  field->tags[1].state().eas = true;
  field->faults[0].count = 1;
  Json saved = Json::parse(lumisim::serializeField(*field));
  EXPECT_EQ(saved["comment"], "shelf 3");
  EXPECT_EQ(saved["faults"][0]["why"], "flaky");
  EXPECT_EQ(saved["faults"][0]["count"], 1);
  EXPECT_EQ(saved["tags"][0]["label"], "book");
  EXPECT_EQ(saved["tags"][0]["passwords"]["read"], "00000000");
  EXPECT_EQ(saved["tags"][0]["protected"]["privacy"], false);
  EXPECT_EQ(saved["tags"][1]["eas"], true);
  EXPECT_EQ(saved["tags"][1]["uid"], "E004013087654321");

  // Saved and read again, the field is the same.
  std::optional<lumisim::Field> again = lumisim::parseField(saved.dump(), error);
  ASSERT_TRUE(again) << error;
  for (std::size_t i = 0; i < field->tags.size(); ++i) {
    EXPECT_EQ(again->tags[i].state(), field->tags[i].state());
  }
  EXPECT_EQ(lumisim::serializeField(*again), lumisim::serializeField(*field));
}

TEST(SimFieldFile, MalformedFileSaysWhatIsWrongWhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"{ \"readers\": 1, ", "not valid JSON"},
      {"[]", "expected an object at the top"},
      {R"({"readers": "one"})", "readers: expected a whole number"},
      {R"({"connect": "maybe"})", "connect: expected \"ok\" or \"fail\""},
      {R"({"faults": [ { "command": "B0:24" } ]})", "faults[0]: the result is missing"},
      {R"({"tags": {}})", "tags: expected a list"},
      {R"({"tags": [ { "afi": "07" } ]})", "tags[0]: the uid is missing"},
      {R"({"tags": [ { "uid": "E00401101234567" } ]})", "tags[0].uid: expected 16 hex digits"},
      {R"({"tags": [ { "uid": "E004011012345678", "blocks": "00" } ]})",
       "tags[0].blocks: expected 224 hex digits"},
      {R"({"tags": [ { "uid": "E004011012345678", "afi": "G7" } ]})",
       "tags[0].afi: expected 2 hex digits"},
      {R"({"tags": [ { "uid": "E004011012345678", "eas": 1 } ]})",
       "tags[0].eas: expected true or false"},
      {R"({"tags": [ { "uid": "E004011012345678", "passwords": { "easAfi": "123" } } ]})",
       "tags[0].passwords.easAfi: expected 8 hex digits"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(lumisim::parseField(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

class SimWorldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumisim-world-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "field.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  fs::path dir_;
  fs::path path_;
};

TEST_F(SimWorldFile, EveryChangeIsSavedAtOnceForTheNextProcess) {
  write(kFieldText);
  lumisim::World world(path_);
  lumisim::SimulatedReader reader(world);
  const std::vector<std::uint8_t> setEasOfSecondTag{0xA2, 0x01, 0x04, 0xE0, 0x04, 0x01,
                                                    0x30, 0x87, 0x65, 0x43, 0x21};
  ASSERT_EQ(reader.transceive(0xB1, setEasOfSecondTag).status, 0);
  Json saved = Json::parse(readText(path_));
  EXPECT_EQ(saved["tags"][1]["eas"], true);
  EXPECT_EQ(saved["comment"], "shelf 3");
  EXPECT_FALSE(fs::exists(dir_ / "field.json.tmp"));

  lumisim::World second(path_);  // another process reading the file
  EXPECT_TRUE(second.field().tags[1].state().eas);
}

TEST_F(SimWorldFile, ChangeOfTheFileByOthersIsSeenAtTheNextCommand) {
  write(kFieldText);
  lumisim::World world(path_);
  lumisim::SimulatedReader reader(world);
  std::vector<std::uint8_t> info{0x2B, 0x01, 0xE0, 0x04, 0x01, 0x10, 0x12, 0x34, 0x56, 0x78};
  ASSERT_EQ(reader.transceive(0xB0, info).status, 0);
  Json changed = Json::parse(kFieldText);
  changed["tags"][0]["present"] = false;
  write(changed.dump());
  EXPECT_EQ(reader.transceive(0xB0, info).status, static_cast<int>(lumisim::ReaderStatus::NoTag));
}

TEST_F(SimWorldFile, MalformedFileGivesAnEmptyBusAndIsNeverRewritten) {
  const std::string broken = R"({"readers": 1, "tags": [ { "uid": "xyz" } ]})";
  write(broken);
  testing::internal::CaptureStderr();
  lumisim::World world(path_);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("is malformed (tags[0].uid"), std::string::npos) << said;
  EXPECT_EQ(world.diagnostic(), said.substr(9, said.size() - 10));  // "lumisim: ...\n"
  EXPECT_EQ(world.field().readers, 0);
  EXPECT_TRUE(world.field().tags.empty());
  world.commit();
  EXPECT_EQ(readText(path_), broken);
}

TEST_F(SimWorldFile, MissingFileIsReportedOnce) {
  testing::internal::CaptureStderr();
  lumisim::World world(path_);
  world.refresh();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot be read"), std::string::npos);
  EXPECT_EQ(said.find("cannot be read"), said.rfind("cannot be read"));
  EXPECT_EQ(world.field().readers, 0);
}

}  // namespace
}  // namespace lumitag::test
