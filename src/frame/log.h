// The log: one call, logMessage, builds a record and hands it to every handler registered with
// the one logger. The one handler appends each record as a line to numbered log files
// ("Lumitag.log", "Lumitag(1).log", ...) in the current directory, opening and closing the file
// for every record so that each is on disk when the call returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lumitag::platform {
class AppendFile;
}

namespace lumitag {

enum LogLevel : std::int32_t {
  kLogAll = 0,
  kLogFinest = 1,
  kLogFiner = 2,
  kLogFine = 3,
  kLogConfig = 4,
  kLogInfo = 5,
  kLogWarning = 6,
  kLogSevere = 7,
  kLogOff = 8,
};

struct CLogRecord {
  std::int32_t level = kLogInfo;
  std::string message;
  std::int64_t seconds = 0;        // the moment the record was built
  std::uint16_t milliseconds = 0;  // within that second
  std::int32_t sourceLine = 0;
};

// One log line: source line, one blank from line 100 on (two below), level name, tab, local
// time "%d.%m. %H:%M:%S." and milliseconds without leading zeros, tab, message, line feed.
std::string formatLogRecord(const CLogRecord& record);

class CLogHandler {
 public:
  // 1 when the record was written or filtered out, 0 when writing failed.
  virtual int publish(const CLogRecord& record) = 0;

 protected:
  CLogHandler() = default;
  ~CLogHandler() = default;
  CLogHandler(const CLogHandler&) = default;
  CLogHandler& operator=(const CLogHandler&) = default;
};

// Where a log file ended after a record this process wrote whole.
struct LogFileEnd {
  std::string name;
  std::uint64_t size = 0;
};

class CFileLogHandler final : public CLogHandler {
 public:
  static constexpr std::uint32_t kDefaultMaxSize = 0x100000;

  int publish(const CLogRecord& record) override;
  void setLogFileBase(std::string baseName) { baseName_ = std::move(baseName); }
  std::int32_t fileIndex() const { return fileIndex_; }

 private:
  std::string fileName() const;
  // Appends the record to file, named name, which held size bytes.
  int append(platform::AppendFile& file, std::string name, std::uint64_t size,
             const CLogRecord& record);

  std::int32_t level_ = kLogAll;
  std::string baseName_;
  std::uint32_t maxSize_ = kDefaultMaxSize;
  std::int32_t fileIndex_ = 0;
  // Unset after a failed write, or before the first record.
  std::optional<LogFileEnd> end_;
};

class CLogger {
 public:
  static constexpr std::size_t kSlots = 128;

  explicit CLogger(std::string name) : name_(std::move(name)) {}
  // Puts handler into the first empty slot unless a slot holds it already.
  void registerHandler(CLogHandler* handler);
  void publish(const CLogRecord& record);

 private:
  std::string name_;
  std::array<CLogHandler*, kSlots> handlers_{};
};

// The one log call of every subsystem. The source file name is not written.
int logMessage(std::int32_t level, const char* sourceFile, std::int32_t sourceLine,
               const std::string& message);

}  // namespace lumitag

#define LT_LOG_INFO(message) \
  ::lumitag::logMessage(::lumitag::kLogInfo, __FILE__, __LINE__, (message))
#define LT_LOG_WARNING(message) \
  ::lumitag::logMessage(::lumitag::kLogWarning, __FILE__, __LINE__, (message))
