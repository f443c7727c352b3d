#include "frame/log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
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

// A formatted line as it reaches the file.
std::string crlf(std::string line) {
  line.insert(line.size() - 1, "\r");
  return line;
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

// Files of this process may grow to at most limit bytes while it lives, as on a disk that has
// that much room: a write is cut at the limit, or fails when nothing fits.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uintmax_t limit) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = static_cast<rlim_t>(limit);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

// A record cut by a full disk leaves its line open; the next record, once there is room, starts
// a line of its own instead of continuing the cut one. A write that put nothing into the file
// cut nothing, and the next record follows without an empty line.
TEST_F(FileHandler, RecordAfterACutOneStartsALineOfItsOwn) {
  const std::string first = formatLogRecord(record("first"));
  const std::string third = formatLogRecord(record("third"));
  struct Case {
    const char* name;
    std::uintmax_t room;  // bytes of the second record that fit
    std::string between;  // what stands between the first and the third record
  } cases[] = {
      {"cut after ten bytes", 10, formatLogRecord(record("second")).substr(0, 10) + "\r\n"},
      {"nothing fits", 0, ""},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "Lumitag.log");
    CFileLogHandler handler;
    handler.setLogFileBase("Lumitag");
    ASSERT_EQ(handler.publish(record("first")), 1);
    const std::uintmax_t used = fs::file_size(dir_ / "Lumitag.log");
    {
      FileSizeLimit full(used + c.room);
      EXPECT_EQ(handler.publish(record("second")), 0) << c.name;
    }
    EXPECT_EQ(handler.publish(record("third")), 1) << c.name;
    EXPECT_EQ(handler.publish(record("fourth")), 1) << c.name;
    EXPECT_EQ(slurp(dir_ / "Lumitag.log"),
              crlf(first) + c.between + crlf(third) + crlf(formatLogRecord(record("fourth"))))
        << c.name;
  }
}

// Whoever wrote the file before (an earlier process, cut short by a full disk or killed), the
// first record of a new process starts a line of its own: the line end the file lacks comes
// first, LF alone after a lone CR, so that no line ends in CR CR LF.
TEST_F(FileHandler, FirstRecordEndsTheLineTheFileLeftOpen) {
  const std::string whole = crlf(formatLogRecord(record("earlier")));
  const struct Case {
    const char* name;
    std::string before;
    const char* lineEnd;  // what the new record adds in front of itself
  } cases[] = {
      {"empty file", "", ""},
      {"whole record", whole, ""},
      {"cut record", whole + "57  INFO\t14.12. 20:26:09.348\tBibInventory -> O", "\r\n"},
      {"cut between CR and LF", whole.substr(0, whole.size() - 1), "\n"},
      {"line of another writer ending in LF alone", "a line\n", ""},
      {"cut after a tab", "10  INFO\t", "\r\n"},
  };
  const std::string next = crlf(formatLogRecord(record("next")));
  for (const Case& c : cases) {
    std::ofstream(dir_ / "Lumitag.log", std::ios::binary | std::ios::trunc) << c.before;
    CFileLogHandler handler;
    handler.setLogFileBase("Lumitag");
    EXPECT_EQ(handler.publish(record("next")), 1) << c.name;
    EXPECT_EQ(slurp(dir_ / "Lumitag.log"), c.before + c.lineEnd + next) << c.name;
  }
}

// Another process may append to the same file between two records of this one, and be cut
// short there.
TEST_F(FileHandler, LineCutByAnotherWriterIsEndedToo) {
  ASSERT_EQ(handler_.publish(record("first")), 1);
  std::ofstream(dir_ / "Lumitag.log", std::ios::binary | std::ios::app) << "10  INFO\tcut";
  ASSERT_EQ(handler_.publish(record("second")), 1);
  EXPECT_EQ(slurp(dir_ / "Lumitag.log"), crlf(formatLogRecord(record("first"))) +
                                             "10  INFO\tcut\r\n" +
                                             crlf(formatLogRecord(record("second"))));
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
