#include "frame/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/platform.h"

namespace lumitag {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(LogFormat, SourceLineGapLevelTimeMillisecondsMessage) {
  struct Case {
    std::int32_t line;
    std::int32_t level;
    std::uint16_t ms;
    const char* prefix;
    const char* millis;
  } cases[] = {
      {57, kLogInfo, 45, "57  INFO\t", ".45\t"},
      {99, kLogWarning, 5, "99  WARNING\t", ".5\t"},
      {100, kLogInfo, 0, "100 INFO\t", ".0\t"},
      {1234, kLogInfo, 999, "1234 INFO\t", ".999\t"},
  };
  const std::string time = platform::formatLocalTime(0, "%d.%m. %H:%M:%S.");
  for (const Case& c : cases) {
    CLogRecord record{c.level, "Dll attached to process", 0, c.ms, c.line};
    std::string line = formatLogRecord(record);
    EXPECT_EQ(line, std::string(c.prefix) + time + std::string(c.millis + 1) +
                        "Dll attached to process\n");
  }
}

TEST(LogFormat, TimeIsDayMonthAndTwentyFourHourClock) {
  std::string text = platform::formatLocalTime(1'700'000'000, "%d.%m. %H:%M:%S.");
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"([0-3][0-9]\.[01][0-9]\. [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.)")))
      << text;
}

class FileHandler : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("lumitag-log-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    handler_.setLogFileBase("Lumitag");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  static CLogRecord record(const std::string& message) {
    return CLogRecord{kLogInfo, message, 0, 1, 10};
  }
  void fill(const char* name, std::size_t size) {
    std::ofstream(dir_ / name, std::ios::binary) << std::string(size, 'x');
  }

  fs::path previous_, dir_;
  CFileLogHandler handler_;
};

TEST_F(FileHandler, LineBreaksReachTheFileAsCrLf) {
  EXPECT_EQ(handler_.publish(record("dump of 0. tag:\n0: 1 2 3 4")), 1);
  std::string text = slurp(dir_ / "Lumitag.log");
  EXPECT_TRUE(text.ends_with("\tdump of 0. tag:\r\n0: 1 2 3 4\r\n")) << text;
}

TEST_F(FileHandler, FileJustBelowTheLimitTakesOneMoreRecord) {
  fill("Lumitag.log", CFileLogHandler::kDefaultMaxSize - 1);
  handler_.publish(record("first"));
  handler_.publish(record("second"));
  EXPECT_TRUE(slurp(dir_ / "Lumitag.log").ends_with("\tfirst\r\n"));
  EXPECT_TRUE(slurp(dir_ / "Lumitag(1).log").ends_with("\tsecond\r\n"));
  EXPECT_EQ(handler_.fileIndex(), 1);
}

TEST_F(FileHandler, FullFilesAreSteppedOver) {
  fill("Lumitag.log", CFileLogHandler::kDefaultMaxSize);
  fill("Lumitag(1).log", CFileLogHandler::kDefaultMaxSize + 10);
  handler_.publish(record("third file"));
  EXPECT_EQ(handler_.fileIndex(), 2);
  EXPECT_EQ(fs::file_size(dir_ / "Lumitag.log"), CFileLogHandler::kDefaultMaxSize);
  EXPECT_TRUE(slurp(dir_ / "Lumitag(2).log").ends_with("\tthird file\r\n"));
}

TEST_F(FileHandler, UnwritableLogIsLostWithoutHarm) {
  fs::create_directory(dir_ / "Lumitag.log");  // a directory cannot be opened for appending
  EXPECT_EQ(handler_.publish(record("lost")), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "Lumitag.log"));
}

TEST(Logger, RegisteringTwiceWritesEachRecordOnce) {
  struct Counting final : CLogHandler {
    int published = 0;
    int publish(const CLogRecord&) override {
      ++published;
      return 1;
    }
  } counting;
  CLogger logger("LumiLogger");
  logger.registerHandler(&counting);
  logger.registerHandler(&counting);
  logger.publish(CLogRecord{});
  EXPECT_EQ(counting.published, 1);
}

}  // namespace
}  // namespace lumitag
