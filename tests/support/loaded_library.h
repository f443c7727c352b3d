// The library as a host loads it: a fresh copy of the shared library in a temporary directory
// with its Lumitag.ini beside it, the process's current directory there (so the log files land
// there too), and optionally a simulated field file. Each object is a fresh process state:
// a copy at another path is another library, whatever the loader keeps of earlier ones.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumitag::test {

struct LogRecord {
  std::string level;
  std::string message;
  bool operator==(const LogRecord&) const = default;
};

// Failing comparisons of record sequences print the records, not their bytes.
inline void PrintTo(const LogRecord& record, std::ostream* out) {
  *out << record.level << " \"" << record.message << "\"";
}

class LoadedLibrary {
 public:
  // ini: the content of Lumitag.ini (none written when nullopt); field: the content of the
  // field file named by LUMITAG_FIELD (the variable is removed when nullopt, so the built-in
  // demo field applies).
  // prepare runs in the fresh directory before the library is loaded.
  using Prepare = std::function<void(const std::filesystem::path& dir)>;
  explicit LoadedLibrary(std::optional<std::string> ini = std::string(),
                         std::optional<std::string> field = std::nullopt,
                         const Prepare& prepare = {});
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  template <typename Fn>
  Fn* fn(const char* name) const {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("no export ") + name);
    return reinterpret_cast<Fn*>(symbol);
  }

  template <typename R = int, typename... Args>
  R call(const char* name, Args... args) const {
    return fn<R(Args...)>(name)(args...);
  }

  // lastError as BibResult reports it (BibResult's own record) and its text.
  struct Result {
    int lastError;
    std::string text;
  };
  Result result() const;

  // Unloads the library (runs its detach); further calls are not possible.
  void unload();

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path fieldPath() const { return dir_ / "field.json"; }
  std::string fieldText() const;

  // The records of the log files in order ("Lumitag.log", "Lumitag(1).log", ...).
  std::vector<LogRecord> logRecords() const;
  // Only the records after the first `from` ones.
  std::vector<LogRecord> logRecordsFrom(std::size_t from) const;
  std::size_t logSize() const { return logRecords().size(); }
  // Raw bytes of one log file.
  std::string rawLog(const std::string& name = "Lumitag.log") const;
  // The reader's protocol trace: every request and answer, one line each.
  std::string protocolTrace() const { return rawLog("Lumitag-protocol.log"); }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previousDir_;
  void* handle_ = nullptr;
};

// Parses log text into records; a line that does not start a record continues the one before.
std::vector<LogRecord> parseLog(const std::string& text);

// How often part occurs in text.
std::size_t countOf(const std::string& text, const std::string& part);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace lumitag::test
