// POSIX implementation of the platform interface. The profile reads follow the rules of the
// Windows profile functions (profile_rules.cpp), on the file's text as those functions see it
// (profile_text.cpp), so that one Lumitag.ini reads the same on both systems.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <utility>

#include "platform/platform.h"
#include "platform/profile_rules.h"
#include "platform/profile_text.h"

namespace lumitag::platform {
namespace {

// Reads with the C library, which reports an unreadable file (a directory, say) as a failed
// read rather than an exception.
std::optional<std::string> readWholeFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return text;
}

// The value, UTF-8 when the file was UTF-16.
std::optional<ProfileText> profileValue(const std::string& file, std::string_view section,
                                        std::string_view key) {
  auto bytes = readWholeFile(file);
  if (!bytes) return std::nullopt;
  ProfileText text = decodeProfileText(std::move(*bytes));
  auto value = findProfileValue(text.text, section, key);
  if (!value) return std::nullopt;
  return ProfileText{std::move(*value), text.utf8};
}

// Any address inside the library finds the library's own file through the dynamic loader.
void anchor() {}

// The loader reports the library's path as the host handed it to dlopen, so a library loaded
// as "./liblumitag.so", or by its bare name through a relative LD_LIBRARY_PATH entry, has a
// relative directory; one found through an empty entry (a leading, trailing or doubled ":",
// which means the current directory) has none at all, and its directory is ".". Attach asks
// for it before it changes the working directory, while the current directory is still the one
// the loader resolved the path against; made absolute then, the files beside the library stay
// where they are for the rest of the process. Unresolvable, it stays as the loader gave it.
std::string absoluteDirectory(const std::string& directory) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(directory.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return directory;
  return resolved.get();
}

}  // namespace

int profileInt(const std::string& file, std::string_view section, std::string_view key,
               int defaultValue) {
  auto value = profileValue(file, section, key);
  if (!value || value->text.empty()) return defaultValue;
  return parseProfileInt(value->text);
}

std::string profileString(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  auto value = profileValue(file, section, key);
  if (!value) return cutProfileText(std::string(defaultValue), kProfileTextMax, false);
  return cutProfileText(std::move(value->text), kProfileTextMax, value->utf8);
}

std::string moduleDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::string path = info.dli_fname;
  auto slash = path.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  if (directory.empty() || directory.front() == '/') return directory;
  return absoluteDirectory(directory);
}

ExecutablePath executablePath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {std::nullopt, errno};
  buffer.resize(static_cast<std::size_t>(n));
  return {buffer, 0};
}

std::string removeFileSpec(std::string path) {
  auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  // The root keeps its separator, as PathRemoveFileSpec keeps "C:\".
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

char pathSeparator() {
  return '/';
}

bool changeDirectory(const std::string& directory) {
  return ::chdir(directory.c_str()) == 0;
}

std::optional<AppendFile> AppendFile::open(const std::string& name) {
  // Readable where the file allows it, so that the log can look at how the file ends; a file
  // that may only be written is still written.
  int fd = ::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

AppendFile::~AppendFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::optional<std::uint64_t> AppendFile::size() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<char> AppendFile::byteAt(std::uint64_t offset) const {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
  char byte = 0;
  if (::pread(static_cast<int>(handle_), &byte, 1, static_cast<off_t>(offset)) != 1) {
    return std::nullopt;
  }
  return byte;
}

bool AppendFile::write(std::string_view bytes) {
  ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
  return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

Timestamp now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return {static_cast<std::int64_t>(tv.tv_sec), static_cast<std::uint16_t>(tv.tv_usec / 1000)};
}

std::string formatLocalTime(std::int64_t seconds, const char* format) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[64] = {};
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

LoadHook::LoadHook(void (*attach)(), void (*detach)()) : detach_(detach) {
  attach();
}
LoadHook::~LoadHook() {
  detach_();
}

}  // namespace lumitag::platform
