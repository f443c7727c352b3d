// What the library needs of the operating system, behind one small interface: the profile
// (INI) reads, the paths of the library file and of the host executable, the current
// directory, the log file, the clock, and the hook that runs the entry routine at load and
// unload. platform_posix.cpp and platform_win32.cpp implement it; nothing else in the library
// asks the operating system directly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumitag::platform {

// Longest text value a profile read delivers: a buffer of 255 characters with its zero.
inline constexpr std::size_t kProfileTextMax = 254;

// Integer value of key in section of file, by the rules of GetPrivateProfileIntA.
int profileInt(const std::string& file, std::string_view section, std::string_view key,
               int defaultValue);

// Text value of key in section of file, by the rules of GetPrivateProfileStringA: at most
// kProfileTextMax bytes, and never part of a character of a UTF-16 file; defaultValue when the
// file, section or key is missing.
std::string profileString(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Directory of the library file itself, as an absolute path without a trailing separator, so
// that it stays valid when the current directory changes; empty when unknown.
std::string moduleDirectory();

// Full path of the host executable, or the platform's error code.
struct ExecutablePath {
  std::optional<std::string> path;
  int error = 0;
};
ExecutablePath executablePath();

// The path without its last component (PathRemoveFileSpec).
std::string removeFileSpec(std::string path);

// The separator of paths the library builds: "\" on Windows, "/" elsewhere.
char pathSeparator();

// Makes directory the process's current directory; false when that failed.
bool changeDirectory(const std::string& directory);

// One log file, opened for appending with full sharing, and for reading where the file allows
// it. Bytes reach the file as given: the log writes its own line ends. Closed when the object
// goes.
class AppendFile {
 public:
  static std::optional<AppendFile> open(const std::string& name);
  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&&) = delete;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  std::optional<std::uint64_t> size() const;
  // The byte at offset; nothing when it cannot be read (a file open for writing only).
  std::optional<char> byteAt(std::uint64_t offset) const;
  // Writes bytes in one write, at the end of the file; false when not everything was written.
  bool write(std::string_view bytes);

 private:
  explicit AppendFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

// Local time of day with milliseconds.
struct Timestamp {
  std::int64_t seconds = 0;        // since 1 January 1970
  std::uint16_t milliseconds = 0;  // within that second
};
Timestamp now();
// strftime of the local time of seconds.
std::string formatLocalTime(std::int64_t seconds, const char* format);

// Runs attach when the process-wide objects are constructed and detach before they go, where
// the platform's loader does not call the entry routine itself.
class LoadHook {
 public:
  LoadHook(void (*attach)(), void (*detach)());
  ~LoadHook();
  LoadHook(const LoadHook&) = delete;
  LoadHook& operator=(const LoadHook&) = delete;

 private:
  void (*detach_)();
};

}  // namespace lumitag::platform
