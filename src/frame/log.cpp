#include "frame/log.h"

#include <algorithm>
#include <string_view>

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

// The text as it reaches the file: every line feed as CR LF, as a file written in text mode on
// Windows holds it. The log does this itself so that it can also write the lone LF below.
void appendWithCrLf(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
}

// What the file of size bytes lacks of a line end. A record that a full disk cut short, in this
// process or in one before it, ends without one; the next record would continue its line and be
// lost to anyone who reads the log line by line. A file that ends as this handler left it ends
// with a whole record, which spares the read.
std::string_view missingLineEnd(const platform::AppendFile& file, std::uint64_t size,
                                const std::string& name, const std::optional<LogFileEnd>& end) {
  if (size == 0) return {};
  if (end && end->size == size && end->name == name) return {};
  std::optional<char> last = file.byteAt(size - 1);
  if (!last || *last == '\n') return {};
  return *last == '\r' ? "\n" : "\r\n";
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
    std::string name = fileName();
    auto file = platform::AppendFile::open(name);
    if (!file) return 0;
    auto size = file->size();
    if (!size) return 0;
    if (*size < maxSize_) return append(*file, std::move(name), *size, record);
    ++fileIndex_;
  }
}

int CFileLogHandler::append(platform::AppendFile& file, std::string name, std::uint64_t size,
                            const CLogRecord& record) {
  std::string text(missingLineEnd(file, size, name, end_));
  appendWithCrLf(text, formatLogRecord(record));
  if (!file.write(text)) {
    end_.reset();
    return 0;
  }
  end_ = LogFileEnd{std::move(name), size + text.size()};
  return 1;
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
