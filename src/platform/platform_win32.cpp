// Windows implementation of the platform interface: the profile functions, the module functions
// and the C run-time's low-level file I/O, as the library uses them at home.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: shlwapi.h needs its types.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <shlwapi.h>
#include <sys/stat.h>
#include <sys/timeb.h>

#include <climits>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace lumitag::platform {
namespace {

// Buffer sizes the library hands to the module and profile functions, zero included.
constexpr DWORD kPathBuffer = 260;
constexpr DWORD kProfileBuffer = kProfileTextMax + 1;

// Any address inside the library finds the library's own module.
void anchor() {}

// The path of module (nullptr: the host executable), or nothing when the call fails or the path
// does not fit the buffer.
std::optional<std::string> moduleFileName(HMODULE module) {
  char buffer[kPathBuffer] = {};
  DWORD n = GetModuleFileNameA(module, buffer, kPathBuffer);
  if (n == 0 || n >= kPathBuffer) return std::nullopt;
  return std::string(buffer, n);
}

}  // namespace

int profileInt(const std::string& file, std::string_view section, std::string_view key,
               int defaultValue) {
  UINT value = GetPrivateProfileIntA(std::string(section).c_str(), std::string(key).c_str(),
                                     defaultValue, file.c_str());
  // The function hands back a negative value as its two's complement.
  return static_cast<int>(value);
}

std::string profileString(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  char buffer[kProfileBuffer] = {};
  DWORD n = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                     std::string(defaultValue).c_str(), buffer, kProfileBuffer,
                                     file.c_str());
  return std::string(buffer, n);
}

std::string moduleDirectory() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&anchor), &module)) {
    return {};
  }
  auto path = moduleFileName(module);
  if (!path) return {};
  auto separator = path->find_last_of("\\/");
  if (separator == std::string::npos) return {};
  return path->substr(0, separator);
}

ExecutablePath executablePath() {
  auto path = moduleFileName(nullptr);
  if (!path) return {std::nullopt, static_cast<int>(GetLastError())};
  return {path, 0};
}

std::string removeFileSpec(std::string path) {
  // PathRemoveFileSpecA only shortens the text in place.
  PathRemoveFileSpecA(path.data());
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

char pathSeparator() {
  return '\\';
}

bool changeDirectory(const std::string& directory) {
  return SetCurrentDirectoryA(directory.c_str()) != 0;
}

std::optional<AppendFile> AppendFile::open(const std::string& name) {
  // Binary: the log writes its own CR LF, and a lone LF where a cut line ends in CR. Full
  // sharing lets others read the log while it grows and lets two processes append to the same
  // file. Readable where the file allows it, so that the log can look at how the file ends.
  int fd = -1;
  errno_t failed = _sopen_s(&fd, name.c_str(), _O_RDWR | _O_APPEND | _O_CREAT | _O_BINARY,
                            _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (failed != 0 || fd < 0) {
    failed = _sopen_s(&fd, name.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _SH_DENYNO,
                      _S_IREAD | _S_IWRITE);
  }
  if (failed != 0 || fd < 0) return std::nullopt;
  return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

AppendFile::~AppendFile() {
  if (handle_ >= 0) _close(static_cast<int>(handle_));
}

std::optional<std::uint64_t> AppendFile::size() const {
  __int64 length = _filelengthi64(static_cast<int>(handle_));
  if (length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

std::optional<char> AppendFile::byteAt(std::uint64_t offset) const {
  if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return std::nullopt;
  const int fd = static_cast<int>(handle_);
  if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return std::nullopt;
  char byte = 0;
  if (_read(fd, &byte, 1) != 1) return std::nullopt;
  return byte;
}

bool AppendFile::write(std::string_view bytes) {
  if (bytes.size() > INT_MAX) return false;
  // Appending moves to the end of the file before the write, wherever a read left the position.
  int n = _write(static_cast<int>(handle_), bytes.data(), static_cast<unsigned>(bytes.size()));
  return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

Timestamp now() {
  __timeb64 time{};
  _ftime64_s(&time);
  return {static_cast<std::int64_t>(time.time), static_cast<std::uint16_t>(time.millitm)};
}

std::string formatLocalTime(std::int64_t seconds, const char* format) {
  __time64_t t = seconds;
  std::tm local{};
  if (_localtime64_s(&local, &t) != 0) return {};
  char buffer[64] = {};
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

// The loader calls DllMain itself: after the C++ run-time has constructed the process-wide
// objects at attach, and before it destroys them at detach.
LoadHook::LoadHook(void (*)(), void (*detach)()) : detach_(detach) {}
LoadHook::~LoadHook() = default;

}  // namespace lumitag::platform
