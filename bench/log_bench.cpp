// One log record appended to the log file, as every export writes several: open, size, write,
// close. Runs in a directory of its own, since the log file names are relative.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame/log.h"

namespace lumitag {
namespace {

namespace fs = std::filesystem;

// Makes a new directory the current one for the benchmark's lifetime.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "lumitag-log-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    fs::current_path(path_.empty() ? previous_ : path_);
  }
  ~ScratchDirectory() {
    fs::current_path(previous_);
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  fs::path previous_;
  fs::path path_;
};

void LogRecordToFile(benchmark::State& state) {
  ScratchDirectory scratch;
  CFileLogHandler handler;
  handler.setLogFileBase("Lumitag");
  const CLogRecord record{kLogInfo, "BibGetItemID -> OK", 1765742769, 348, 118};
  for (auto _ : state) benchmark::DoNotOptimize(handler.publish(record));
}
BENCHMARK(LogRecordToFile);

}  // namespace
}  // namespace lumitag
