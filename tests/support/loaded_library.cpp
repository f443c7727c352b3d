/*
 * Puts a fresh copy of the library in its own temporary directory, writes the optional ini and
 * field files beside it, makes that directory current and dlopens the copy. The destructor closes
 * the library, restores the previous directory and removes the temporary one unless
 * LUMITAG_KEEP_TEST_DIRS is set. The log readers join Lumitag.log and its numbered successors and
 * split the text into records with parseLog. result() counts the records before it calls
 * BibResult, so it reads only the records that call wrote.
 */
#include "support/loaded_library.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace lumitag::test {
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Each search resumes one past the last match, so overlapping matches count: "aa" occurs twice
  // in "aaa". An empty part counts text.size() + 1 times.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

namespace {

fs::path freshDirectory() {
  // The process id and the counter keep directories apart across processes and across objects in
  // one process. remove_all clears a leftover directory with the same name.
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 ("lumitag-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

LoadedLibrary::LoadedLibrary(std::optional<std::string> ini, std::optional<std::string> field,
                             const Prepare& prepare)
    : dir_(freshDirectory()), previousDir_(fs::current_path()) {
  fs::copy_file(LUMITAG_LIBRARY_FILE, dir_ / "liblumitag.so");
  if (ini) writeFile(dir_ / "Lumitag.ini", *ini);
  if (field) {
    writeFile(fieldPath(), *field);
    // setenv overwrites any value that an earlier object set.
    setenv("LUMITAG_FIELD", fieldPath().c_str(), 1);
  } else {
    unsetenv("LUMITAG_FIELD");
  }
  // prepare runs before the current directory changes and before the library is loaded.
  if (prepare) prepare(dir_);
  fs::current_path(dir_);
  handle_ = dlopen((dir_ / "liblumitag.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves every symbol when the library loads, so an unresolved symbol fails here
  // rather than at a later call.
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
}

LoadedLibrary::~LoadedLibrary() {
  unload();
  std::error_code ignored;
  // The error_code overloads keep the destructor from throwing.
  fs::current_path(previousDir_, ignored);
  if (std::getenv("LUMITAG_KEEP_TEST_DIRS") == nullptr) fs::remove_all(dir_, ignored);
}

void LoadedLibrary::unload() {
  if (handle_ != nullptr) dlclose(handle_);
  // Nulling the handle makes a second unload do nothing, including the destructor's call after an
  // explicit unload.
  handle_ = nullptr;
}

LoadedLibrary::Result LoadedLibrary::result() const {
  std::size_t before = logSize();
  std::string text = call<const char*>("BibResult");
  int lastError = 0;
  // Only the records added during the BibResult call are searched, and the last matching record
  // wins; 0 remains when none matches.
  for (const LogRecord& record : logRecordsFrom(before)) {
    std::smatch m;
    if (std::regex_match(record.message, m, std::regex("BibResult: lastError is (-?[0-9]+)"))) {
      lastError = std::stoi(m[1]);
    }
  }
  return {lastError, text};
}

std::string LoadedLibrary::fieldText() const {
  return readFile(fieldPath());
}

std::string LoadedLibrary::rawLog(const std::string& name) const {
  return readFile(dir_ / name);
}

std::vector<LogRecord> LoadedLibrary::logRecords() const {
  std::string text;
  for (int i = 0;; ++i) {
    fs::path file =
        dir_ / (i == 0 ? std::string("Lumitag.log") : "Lumitag(" + std::to_string(i) + ").log");
    if (!fs::exists(file)) {
      // Lumitag.log may be missing and Lumitag(1).log is still tried; the loop stops at the first
      // missing numbered file.
      if (i == 0) continue;
      break;
    }
    text += readFile(file);
  }
  return parseLog(text);
}

std::vector<LogRecord> LoadedLibrary::logRecordsFrom(std::size_t from) const {
  std::vector<LogRecord> all = logRecords();
  // A from at or past the end gives an empty list, not an error.
  if (from >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

std::vector<LogRecord> parseLog(const std::string& text) {
  // A record line is a number, one or two spaces, an uppercase level, a tab, a time stamp and a
  // tab. Group 1 is the level and group 2 the message.
  static const std::regex head(
      R"(^[0-9]+ {1,2}([A-Z]+)\t[0-9]{2}\.[0-9]{2}\. [0-9:]{8}\.[0-9]{1,3}\t(.*)$)");
  std::vector<LogRecord> records;
  std::size_t start = 0;
  while (start < text.size()) {
    // Lines end in CRLF, and text before the first record line is dropped.
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::smatch m;
    if (std::regex_match(line, m, head)) {
      records.push_back({m[1], m[2]});
    } else if (!records.empty()) {
      records.back().message += "\n" + line;
    }
    // Adding 2 also moves past the end when the last line has no CRLF, which ends the loop.
    start = end + 2;
  }
  return records;
}

}  // namespace lumitag::test
