// The field file: read, written back after every change and only then, without losing what the
// simulation does not know, refused clearly when malformed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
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

// What stands at path, to compare before and after: nothing, a file and its content, a link and
// where it points, a directory and the names in it.
std::string standingAt(const fs::path& path) {
  std::error_code ec;
  switch (fs::symlink_status(path, ec).type()) {
    case fs::file_type::regular:
      return "file: " + readText(path);
    case fs::file_type::symlink:
      return "link to " + fs::read_symlink(path, ec).string();
    case fs::file_type::directory: {
      std::string names = "directory:";
      for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
        names += " " + entry.path().filename().string();
      }
      return names;
    }
    case fs::file_type::not_found:
      return "nothing";
    default:
      return "something else";
  }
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

// The text of the number a saved field holds as the (first) value of key, or inside it as the
// first entry of a list.
std::string numberAfter(const std::string& saved, const std::string& key) {
  const std::string name = "\"" + key + "\": ";
  const std::size_t at = saved.find(name);
  if (at == std::string::npos) return "(no " + key + ")";
  const std::size_t start = saved.find_first_not_of("[ \n", at + name.size());
  return saved.substr(start, saved.find_first_of(",\n]}", start) - start);
}

// A number of a key the simulation does not read comes back from a save as the same number,
// in the writer's own form of it.
TEST(SimFieldFile, NumbersOfUnknownKeysAreWrittenBackAsTheSameNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.5", "1.5"},
      {"1.50", "1.5"},
      {"1e3", "1000.0"},
      {"1E+3", "1000.0"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"2.5e-3", "0.0025"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"10000000000000000000000", "1e+22"},
      {"1e-7", "1e-07"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"0e99999999999999999999", "0.0"},
      {"-0.000e-99999999999999999999", "-0.0"},
  };
  for (const auto& [number, written] : cases) {
    const std::string text = std::string(R"({"weight": )") + number + R"(, "notes": [)" + number +
                             R"(], "tags": [{"uid": "E004011012345678", "mass": )" + number + "}]}";
    std::string error;
    std::optional<lumisim::Field> field = lumisim::parseField(text, error);
    ASSERT_TRUE(field) << number << " -> " << error;
    const std::string saved = lumisim::serializeField(*field);
    for (const char* key : {"weight", "notes", "mass"}) {
      EXPECT_EQ(numberAfter(saved, key), written) << number << " in " << key;
    }
  }
}

// A number that a save would write back as another number (beyond 64 bits, more digits than a
// double holds, nearer to zero than any double) makes the file malformed, naming where it
// stands; a key that is not a plain name is quoted with every control and non-ASCII character
// escaped, so that the diagnostic carries no line break into the log. Such a file is never
// rewritten.
TEST_F(SimWorldFile, NumberThatWouldComeBackAsAnotherMakesTheFileMalformed) {
  const std::string tag = R"({"tags": [{"uid": "E004011012345678", )";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"weight": 18446744073709551616})", "weight"},
      {R"({"weight": -9223372036854775809})", "weight"},
      {R"({"weight": 0.30000000000000001})", "weight"},
      {R"({"comment": 123456789012345678901234567890})", "comment"},
      {R"({"weight": 1e-400})", "weight"},
      {R"({"weight": 1e23})", "weight"},  // the writer's form: 9.999999999999999e+22
      {tag + R"("weight": 18446744073709551616}]})", "tags[0].weight"},
      {R"({"notes": [1, 2.5, 0.30000000000000001]})", "notes[2]"},
      {tag + R"("passwords": {"pin": 18446744073709551616}}]})", "tags[0].passwords.pin"},
      {tag + R"("x": {"we ight": [[0.30000000000000001]]}}]})", R"(tags[0].x["we ight"][0][0])"},
      {R"({"line\nbreak": 18446744073709551616})", R"(["line\nbreak"])"},
      {R"({"a\u0001b": 18446744073709551616})", R"(["a\u0001b"])"},
      {"{\"a\x7F\": 18446744073709551616}", R"(["a\u007f"])"},
      {R"({"gewicht\u20ac": 18446744073709551616})", R"(["gewicht\u20ac"])"},
      {R"({"first": 0.30000000000000001, "second": 18446744073709551616})", "first"},
  };
  for (const auto& [text, path] : cases) {
    write(text);
    testing::internal::CaptureStderr();
    lumisim::World world(path_);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(world.diagnostic(), "field file " + path_.string() + " is malformed (" + path +
                                      ": a number that cannot be written back as the same "
                                      "number); the field is empty")
        << text;
    EXPECT_EQ(said, "lumisim: " + world.diagnostic() + "\n");
    EXPECT_EQ(world.field().readers, 0) << text;
    world.commit();
    EXPECT_EQ(readText(path_), text);
  }
}

// A number that a key of the simulation reads keeps the message that says what the key takes.
TEST(SimFieldFile, NumberOfAKnownKeySaysWhatTheKeyTakes) {
  std::string error;
  EXPECT_FALSE(lumisim::parseField(
      R"({"notes": 0.30000000000000001, "readers": 18446744073709551616})", error));
  EXPECT_EQ(error, "readers: expected a whole number from -2147483648 to 2147483647");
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
  // Each failed save is said once, when it happens, and is no problem of reading the file.
  const std::string failure = "lumisim: field file not saved: cannot create " + blocker.string() +
                              ": File exists; the change is not made\n";
  EXPECT_EQ(said, failure + failure);
  EXPECT_EQ(world.diagnostic(), "");
  EXPECT_EQ(readText(path_), kFieldText);
  EXPECT_FALSE(world.field().tags[1].state().eas);
  EXPECT_EQ(world.field().faults.at(0).count, 2);
  EXPECT_TRUE(fs::exists(blocker / "in-use"));  // what stood there is not ours

  fs::remove_all(blocker);
  testing::internal::CaptureStderr();
  ASSERT_EQ(reader.transceive(0xB1, setEasOfSecondTag).status, 0);
  EXPECT_EQ(reader.transceive(0xB0, writeBlock).status, -4030);  // the fault applies now
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(world.diagnostic(), "");
  Json saved = Json::parse(readText(path_));
  EXPECT_EQ(saved["tags"][1]["eas"], true);
  EXPECT_EQ(saved["faults"][0]["count"], 1);
}

// A command that leaves the field as the file holds it writes nothing: saves are blocked here,
// so that an attempt would answer as a lost answer and be said on standard error. The file is
// laid out as its author wrote it, not as a save would write it. What the tags keep while
// powered (a password presented) is not in the file. Each case runs three times.
TEST_F(SimWorldFile, CommandThatLeavesTheFieldAsTheFileHoldsItWritesNothing) {
  const std::string text = R"({ "readers": 1,
    "faults": [ { "command": "69", "result": -4030, "why": "every time" } ],
    "tags": [ { "uid": "E004011012345678", "eas": true, "afi": "07" } ] })";
  struct Step {
    std::uint8_t control;
    std::vector<std::uint8_t> request;
    int status;
  };
  const std::vector<std::uint8_t> uid{0xE0, 0x04, 0x01, 0x10, 0x12, 0x34, 0x56, 0x78};
  const auto addressed = [&uid](std::vector<std::uint8_t> head, std::vector<std::uint8_t> tail) {
    head.insert(head.end(), uid.begin(), uid.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<std::uint8_t> noPassword{0x10, 0, 0, 0, 0};  // the EAS/AFI one, all zero
  const std::pair<const char*, std::vector<Step>> cases[] = {
      {"a fault without a count", {{0x69, {}, -4030}}},
      {"SET EAS of a tag whose EAS is set", {{0xB1, addressed({0xA2, 0x01, 0x04}, {}), 0}}},
      {"WRITE AFI of the AFI the tag has", {{0xB0, addressed({0x27, 0x01}, {0x07}), 0}}},
      {"WRITE blocks of what they hold",
       {{0xB0, addressed({0x24, 0x01}, {0x02, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}), 0}}},
      {"WRITE PASSWORD of the password the tag has",
       {{0xB1, addressed({0xB2, 0x01, 0x04}, {}), 0},
        {0xB1, addressed({0xB3, 0x01, 0x04}, noPassword), 0},
        {0xB1, addressed({0xB4, 0x01, 0x04}, noPassword), 0}}},
  };
  write(text);
  fs::create_directories(lumisim::temporaryPathFor(path_) / "in-use");
  for (const auto& [name, steps] : cases) {
    lumisim::World world(path_);
    lumisim::SimulatedReader reader(world);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
      for (const Step& step : steps) {
        EXPECT_EQ(reader.transceive(step.control, step.request).status, step.status) << name;
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
    EXPECT_EQ(readText(path_), text) << name;
  }
}

// What stands at the name of the temporary file is never opened, written or removed: a file, a
// link (to a file of someone else, or to nothing), a directory. The save fails and says so; the
// next one after the name is free again is made.
TEST_F(SimWorldFile, TakenTemporaryNameIsNeverOpened) {
  const fs::path victim = dir_ / "victim.txt";
  const fs::path temporary = lumisim::temporaryPathFor(path_);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a file", [&] { std::ofstream(temporary) << "someone else's"; }},
      {"a link to a file", [&] { fs::create_symlink(victim, temporary); }},
      {"a link to nothing", [&] { fs::create_symlink(dir_ / "nowhere", temporary); }},
      {"a directory", [&] { fs::create_directories(temporary / "in-use"); }},
  };
  const std::vector<std::uint8_t> setEasOfSecondTag{0xA2, 0x01, 0x04, 0xE0, 0x04, 0x01,
                                                    0x30, 0x87, 0x65, 0x43, 0x21};
  for (const auto& [name, take] : cases) {
    SCOPED_TRACE(name);
    write(kFieldText);
    std::ofstream(victim) << "victim";
    take();
    const std::string standing = standingAt(temporary);
    lumisim::World world(path_);
    lumisim::SimulatedReader reader(world);

    testing::internal::CaptureStderr();
    EXPECT_EQ(reader.transceive(0xB1, setEasOfSecondTag).status, lumisim::kAnswerLost);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lumisim: field file not saved: cannot create " + temporary.string() +
                  ": File exists; the change is not made\n");
    EXPECT_EQ(standingAt(temporary), standing);
    EXPECT_EQ(readText(victim), "victim");
    EXPECT_EQ(readText(path_), kFieldText);

    fs::remove_all(temporary);
    EXPECT_EQ(reader.transceive(0xB1, setEasOfSecondTag).status, 0);
    EXPECT_EQ(Json::parse(readText(path_))["tags"][1]["eas"], true);
    EXPECT_EQ(readText(victim), "victim");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
  }
}

// text with every occurrence of from replaced by to.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The text that `inChild` hands back from a child process.
std::string fromChild(int readEnd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// What run returns, run in a child process: a limit it sets stays there.
std::string inChild(const std::function<std::string()>& run) {
  int ends[2];
  if (::pipe(ends) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child < 0) return "(no child)";
  if (child == 0) {
    ::close(ends[0]);
    const std::string text = run();
    const bool sent =
        ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  const std::string text = fromChild(ends[0]);
  ::close(ends[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "(child failed: " + text + ")";
  }
  return text;
}

// A save that fails names what failed and the system's reason; a temporary file the save
// created is removed, one it did not create is left as it stands, and the field file is as it
// was. Each save runs in a child process, which keeps a file size limit away from the tests; the
// name of its temporary file holds the child's process id and reads "<temporary>" here.
TEST_F(SimWorldFile, FailedSaveSaysTheSystemsReason) {
  struct Case {
    const char* name;
    fs::path path;
    // Stands in the way of the save, in the process that saves.
    std::function<void(const fs::path& temporary)> obstruct;
    rlim_t fileSizeLimit;  // RLIM_INFINITY: none
    std::string outcome;   // the error; then what stands at the temporary name
  };
  const auto nothing = [](const fs::path&) {};
  const Case cases[] = {
      {"a file larger than the process may write", path_, nothing, 64,
       "cannot write <temporary>: File too large; left: nothing"},
      {"the temporary name taken", path_,
       [](const fs::path& temporary) { std::ofstream(temporary) << "theirs"; }, RLIM_INFINITY,
       "cannot create <temporary>: File exists; left: file: theirs"},
      {"a folder that is a file", dir_ / "plain.txt" / "field.json", nothing, RLIM_INFINITY,
       "cannot create <temporary>: Not a directory; left: nothing"},
      {"the field file's name taken by a directory", dir_ / "folder", nothing, RLIM_INFINITY,
       "cannot replace <path>: Is a directory; left: nothing"},
  };
  write("old");
  std::ofstream(dir_ / "plain.txt") << "plain";
  fs::create_directories(dir_ / "folder" / "in-use");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = standingAt(c.path);
    const std::string outcome = inChild([&c] {
      const fs::path temporary = lumisim::temporaryPathFor(c.path);
      c.obstruct(temporary);
      if (c.fileSizeLimit != RLIM_INFINITY) {
        // Past the limit a write fails with its reason rather than ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("(no limit)");
      }
      std::string error;
      if (lumisim::writeFileAtomically(c.path, std::string(1000, ' '), error)) return error;
      replaceAll(error, temporary.string(), "<temporary>");
      replaceAll(error, c.path.string(), "<path>");
      return error + "; left: " + standingAt(temporary);
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(standingAt(c.path), before);
  }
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
