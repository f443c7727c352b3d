#include "frame/log.h"

#include <algorithm>

#include "frame/process_state.h"
#include "platform/platform.h"

namespace lumitag {
namespace {

constexpr std::array<const char*, 9> kLevelNames = {"ALL",  "FINEST",  "FINER",  "FINE", "CONFIG",
                                                    "INFO", "WARNING", "SEVERE", "OFF"};

const char* levelName(std::int32_t level) {
  if (level < 0 || static_cast<std::size_t>(level) >= kLevelNames.size()) return "";
  return kLevelNames[static_cast<std::size_t>(level)];
}

}  // namespace

std::string formatLogRecord(const CLogRecord& record) {
  std::string line = std::to_string(record.sourceLine);
  line += record.sourceLine >= 100 ? " " : "  ";
  line += levelName(record.level);
  line += '\t';
  line += platform::formatLocalTime(record.seconds, "%d.%m. %H:%M:%S.");
  line += std::to_string(record.milliseconds);
  line += '\t';
  line += record.message;
  line += '\n';
  return line;
}

namespace {

// Appends the record to file, which held size bytes. cutFile names the file whose last line a
// cut write (a full disk) left open-ended; the next record there starts on a line of its own,
// since continuing that line would hide it from anyone reading the log line by line.
int appendRecord(platform::AppendFile& file, std::uint64_t size, const std::string& name,
                 const CLogRecord& record, std::string& cutFile) {
  std::string text = formatLogRecord(record);
  if (name == cutFile && size > 0) text.insert(0, "\n");
  if (file.write(text)) {
    cutFile.clear();
    return 1;
  }
  if (auto after = file.size(); after && *after > size) cutFile = name;
  return 0;
}

}  // namespace

std::string CFileLogHandler::fileName() const {
  if (fileIndex_ == 0) return baseName_ + ".log";
  return baseName_ + "(" + std::to_string(fileIndex_) + ").log";
}

int CFileLogHandler::publish(const CLogRecord& record) {
  if (level_ == kLogOff || record.level < level_) return 1;
  // Step over every file that is already full; a record that makes a file pass the size still
  // goes into it, so the next one starts the next file.
  for (;;) {
    auto file = platform::AppendFile::open(fileName());
    if (!file) return 0;
    auto size = file->size();
    if (!size) return 0;
    if (*size < maxSize_) return appendRecord(*file, *size, fileName(), record, cutFile_);
    ++fileIndex_;
  }
}

void CLogger::registerHandler(CLogHandler* handler) {
  if (std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) return;
  auto empty = std::find(handlers_.begin(), handlers_.end(), nullptr);
  if (empty != handlers_.end()) *empty = handler;
}

void CLogger::publish(const CLogRecord& record) {
  for (CLogHandler* handler : handlers_) {
    if (handler != nullptr) handler->publish(record);
  }
}

int logMessage(std::int32_t level, const char* /*sourceFile*/, std::int32_t sourceLine,
               const std::string& message) {
  auto now = platform::now();
  CLogRecord record{level, message, now.seconds, now.milliseconds, sourceLine};
  state().logger.publish(record);
  return 1;
}

}  // namespace lumitag
