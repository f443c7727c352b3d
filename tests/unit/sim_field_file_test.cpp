// The field file: read, written back after every change without losing what the simulation
// does not know, refused clearly when malformed.
#include <gtest/gtest.h>
#include <sys/wait.h>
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
      {R"({"tags": [ { "uid": "E004011012345678", "shortRead": 20 } ]})",
       "tags[0].shortRead: expected an object"},
      {R"({"tags": [ { "uid": "E004011012345678", "shortRead": { "blocks": 29 } } ]})",
       "tags[0].shortRead.blocks: expected a whole number from 0 to 28"},
      {R"({"tags": [ { "uid": "E004011012345678", "shortRead": { "blockSize": 0 } } ]})",
       "tags[0].shortRead.blockSize: expected a whole number from 1 to 4"},
      {R"({"tags": [ { "uid": "E004011012345678", "shortRead": { "blockSize": 5 } } ]})",
       "tags[0].shortRead.blockSize: expected a whole number from 1 to 4"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(lumisim::parseField(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

// The diagnostic of a malformed file reaches standard error and the host's log, and the file
// may hold passwords: it says where and what was expected, and quotes nothing of the file, not
// even where the parser met a token that looks like the tail of its own message.
TEST(SimFieldFile, DiagnosticQuotesNothingOfTheFile) {
  const std::string secret = "5A3C9E71";
  const std::string tag = R"({"tags": [{"uid": "E004011012345678", "passwords": {"destroy": )";
  const std::pair<std::string, std::string> cases[] = {
      {tag + R"("5A3C9E71"x}}]})",
       "not valid JSON at line 1, column 74: syntax error while parsing object - invalid "
       "literal; expected '}'"},
      {tag + R"("5A3C9E71)",
       "not valid JSON at line 1, column 73: syntax error while parsing value - invalid string: "
       "missing closing quote"},
      {tag + R"(5A3C9E71}}]})",
       "not valid JSON at line 1, column 65: syntax error while parsing object - invalid "
       "literal; expected '}'"},
      {"{\n  \"readers\": 1,\n  \"notes\": \"5A3C9E71\"x\n}",
       "not valid JSON at line 3, column 22: syntax error while parsing object - invalid "
       "literal; expected '}'"},
      {R"({"notes": "5A3C9E71'; expected '}'"x})",
       "not valid JSON at line 1, column 36: syntax error while parsing object - invalid "
       "literal; expected '}'"},
      {"{\"notes\": \"5A3C9E71\x01\"}",
       "not valid JSON at line 1, column 20: syntax error while parsing value - invalid string: "
       "control character U+0001 (SOH) must be escaped to \\u0001"},
      {R"({"notes": 5A3C9E71e99999})",
       "not valid JSON at line 1, column 12: syntax error while parsing object - invalid "
       "literal; expected '}'"},
      {R"({"notes": 53839E71999})",
       "not valid JSON at line 1, column 21: a number too large for a double"},
      {R"({"notes": "5A3C9E71" "5A3C9E71"})",
       "not valid JSON at line 1, column 31: syntax error while parsing object - unexpected "
       "string literal; expected '}'"},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    EXPECT_FALSE(lumisim::parseField(text, error)) << text;
    EXPECT_EQ(error, expected) << text;
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
    EXPECT_EQ(error.find("53839"), std::string::npos) << error;
  }
}

// A tag whose reads come back short keeps that through a save; a key left out inside
// "shortRead" leaves that part of the read whole.
TEST(SimFieldFile, ShortReadIsReadAndWrittenBack) {
  const std::string text = R"({"tags": [
    { "uid": "E004011012345678", "shortRead": { "blocks": 20, "why": "edge of the field" } },
    { "uid": "E004013087654321", "shortRead": { "blockSize": 2 } },
    { "uid": "E004013087654322" } ]})";
  std::string error;
  std::optional<lumisim::Field> field = lumisim::parseField(text, error);
  ASSERT_TRUE(field) << error;
  EXPECT_EQ(field->tags[0].state().shortRead, (lumisim::ShortRead{20, 4}));
  EXPECT_EQ(field->tags[1].state().shortRead, (lumisim::ShortRead{28, 2}));
  EXPECT_EQ(field->tags[2].state().shortRead, std::nullopt);

  Json saved = Json::parse(lumisim::serializeField(*field));
  EXPECT_EQ(saved["tags"][0]["shortRead"]["why"], "edge of the field");
  EXPECT_FALSE(saved["tags"][2].contains("shortRead"));
  std::optional<lumisim::Field> again = lumisim::parseField(saved.dump(), error);
  ASSERT_TRUE(again) << error;
  for (std::size_t i = 0; i < field->tags.size(); ++i) {
    EXPECT_EQ(again->tags[i].state(), field->tags[i].state()) << i;
  }
}

// A field file whose unknown key "deep" holds lists nested to levels in all (the top object
// counts as one), with inner at the bottom.
std::string nestedField(std::size_t levels, const std::string& inner = "") {
  return R"({"readers": 1, "deep": )" + std::string(levels - 1, '[') + inner +
         std::string(levels - 1, ']') + "}";
}

TEST(SimFieldFile, NestingIsBoundedAt64Levels) {
  struct Case {
    std::size_t levels;
    bool accepted;
  };
  // 100000 levels once overflowed the stack while the tree was taken down.
  for (const Case& c : {Case{64, true}, Case{65, false}, Case{100000, false}}) {
    std::string error;
    std::optional<lumisim::Field> field = lumisim::parseField(nestedField(c.levels), error);
    EXPECT_EQ(field.has_value(), c.accepted) << c.levels;
    EXPECT_EQ(error, c.accepted ? "" : "nested deeper than 64 levels") << c.levels;
  }
  std::string error;
  EXPECT_FALSE(lumisim::parseField(std::string(100000, '['), error));
  EXPECT_EQ(error, "nested deeper than 64 levels");
}

// Unknown values deep down are written on one line: however deep, they keep the size they
// were read with, and saving again changes nothing.
TEST(SimFieldFile, DeepUnknownValuesAreWrittenBackAtTheirSize) {
  std::string wide = "0";
  for (int i = 0; i < 20000; ++i) wide += ",1";
  const std::string text = nestedField(64, wide);
  std::string error;
  std::optional<lumisim::Field> field = lumisim::parseField(text, error);
  ASSERT_TRUE(field) << error;
  const std::string saved = lumisim::serializeField(*field);
  EXPECT_LT(saved.size(), text.size() + 200);
  EXPECT_EQ(Json::parse(saved)["deep"], Json::parse(text)["deep"]);

  std::optional<lumisim::Field> again = lumisim::parseField(saved, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(lumisim::serializeField(*again), saved);
}

// Down to a tag's passwords the file keeps the layout it always had, one entry per line.
TEST(SimFieldFile, ShallowFieldsKeepTheirLayout) {
  std::string error;
  std::optional<lumisim::Field> field = lumisim::parseField(kFieldText, error);
  ASSERT_TRUE(field) << error;
  const std::string saved = lumisim::serializeField(*field);
  EXPECT_EQ(saved, Json::parse(saved).dump(2) + "\n");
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
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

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

// Every number of the field is an int. One beyond that range is refused, never wrapped: a
// wrapped count would never fire, a wrapped reader count would be another bus, and the wrapped
// value would then be written back into the file.
TEST_F(SimWorldFile, NumbersBeyondAnIntMakeTheFileMalformed) {
  const std::string fault = R"({"faults": [{"command": "69", )";
  const std::string tag = R"({"tags": [{"uid": "E004011012345678", "shortRead": )";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"readers": 4294967297})", "readers"},
      {R"({"readers": 2147483648})", "readers"},
      {R"({"readers": -2147483649})", "readers"},
      {R"({"readers": 18446744073709551615})", "readers"},
      {R"({"scanListSizes": [1, 4294967296]})", "scanListSizes[1]"},
      {fault + R"("result": 2147483648}]})", "faults[0].result"},
      {fault + R"("result": -9223372036854775808}]})", "faults[0].result"},
      {fault + R"("result": 0, "count": 3000000000}]})", "faults[0].count"},
      {fault + R"("result": 0, "count": 9223372036854775808}]})", "faults[0].count"},
      {tag + R"({"blocks": 4294967296}}]})", "tags[0].shortRead.blocks"},
      {tag + R"({"blockSize": 18446744073709551617}}]})", "tags[0].shortRead.blockSize"},
  };
  for (const auto& [text, key] : cases) {
    write(text);
    testing::internal::CaptureStderr();
    lumisim::World world(path_);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(world.diagnostic().find("is malformed (" + key + ": expected a whole number"),
              std::string::npos)
        << text << " -> " << world.diagnostic();
    EXPECT_NE(said.find(world.diagnostic()), std::string::npos) << said;
    EXPECT_EQ(world.field().readers, 0) << text;
    EXPECT_TRUE(world.field().faults.empty()) << text;
    EXPECT_TRUE(world.field().tags.empty()) << text;
    world.commit();
    EXPECT_EQ(readText(path_), text);
  }
}

TEST(SimFieldFile, NumbersAtTheEndsOfAnIntAreKept) {
  const std::string text = R"({"readers": 2147483647, "scanListSizes": [-2147483648],
    "faults": [{"command": "69", "result": -2147483648, "count": 2147483647}]})";
  std::string error;
  std::optional<lumisim::Field> field = lumisim::parseField(text, error);
  ASSERT_TRUE(field) << error;
  EXPECT_EQ(field->readers, 2147483647);
  EXPECT_EQ(field->scanListSizes, std::vector<int>{-2147483648});
  EXPECT_EQ(field->faults.at(0).result, -2147483648);
  EXPECT_EQ(field->faults.at(0).count, 2147483647);
  const Json saved = Json::parse(lumisim::serializeField(*field));
  EXPECT_EQ(saved["readers"], 2147483647);
  EXPECT_EQ(saved["scanListSizes"], Json::parse(text)["scanListSizes"]);
  EXPECT_EQ(saved["faults"], Json::parse(text)["faults"]);
}

// A change the file cannot take (here: the temporary file cannot be created) is undone and the
// command's answer is lost, so the host never takes for made what the next process would not
// find; the count of a fault that applied stays as it was too. Every later save is tried again.
TEST_F(SimWorldFile, ChangeThatCannotBeSavedIsNotMade) {
  write(kFieldText);
  lumisim::World world(path_);
  lumisim::SimulatedReader reader(world);
  const std::vector<std::uint8_t> setEasOfSecondTag{0xA2, 0x01, 0x04, 0xE0, 0x04, 0x01,
                                                    0x30, 0x87, 0x65, 0x43, 0x21};
  const std::vector<std::uint8_t> writeBlock{0x24, 0x00, 0x00, 0x01, 0x04, 0x11, 0x22, 0x33, 0x44};
  const fs::path blocker = lumisim::temporaryPathFor(path_);
  fs::create_directories(blocker / "in-use");

  testing::internal::CaptureStderr();
  EXPECT_EQ(reader.transceive(0xB1, setEasOfSecondTag).status, lumisim::kAnswerLost);
  EXPECT_EQ(reader.transceive(0xB0, writeBlock).status, lumisim::kAnswerLost);  // B0:24 fault
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("field file not saved: cannot create"), std::string::npos) << said;
  EXPECT_NE(world.diagnostic().find("the change is not made"), std::string::npos);
  EXPECT_EQ(readText(path_), kFieldText);
  EXPECT_FALSE(world.field().tags[1].state().eas);
  EXPECT_EQ(world.field().faults.at(0).count, 2);
  EXPECT_TRUE(fs::exists(blocker / "in-use"));  // what stood there is not ours

  fs::remove_all(blocker);
  ASSERT_EQ(reader.transceive(0xB1, setEasOfSecondTag).status, 0);
  EXPECT_EQ(reader.transceive(0xB0, writeBlock).status, -4030);  // the fault applies now
  EXPECT_EQ(world.diagnostic(), "");
  Json saved = Json::parse(readText(path_));
  EXPECT_EQ(saved["tags"][1]["eas"], true);
  EXPECT_EQ(saved["faults"][0]["count"], 1);
}

// Processes that share a field file never write into one temporary file: one would cut the
// other's save short, and the rename would then hand a part of a file to every reader.
TEST_F(SimWorldFile, TemporaryFileIsNamedAfterTheProcess) {
  const fs::path mine = lumisim::temporaryPathFor(path_);
  EXPECT_EQ(mine.parent_path(), dir_);
  EXPECT_NE(mine.filename().string().find(std::to_string(getpid())), std::string::npos) << mine;

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string name = lumisim::temporaryPathFor(path_).string();
    const bool written =
        ::write(pipeEnds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
    _exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string theirs;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    theirs.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fs::path(theirs).parent_path(), dir_);
  EXPECT_NE(theirs, mine.string());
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
