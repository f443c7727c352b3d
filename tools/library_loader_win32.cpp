#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "library_loader.h"

namespace lumitag::host {
namespace {

class DllModule final : public LoadedModule {
 public:
  explicit DllModule(HMODULE handle) : handle_(handle) {}
  // Unloading runs the library's detach, as it does when a host lets the library go.
  ~DllModule() override { FreeLibrary(handle_); }
  DllModule(const DllModule&) = delete;
  DllModule& operator=(const DllModule&) = delete;
  void* symbol(const char* name) const override {
    return reinterpret_cast<void*>(GetProcAddress(handle_, name));
  }

 private:
  HMODULE handle_;
};

bool fileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::unique_ptr<LoadedModule> loadModule(const std::string& path, std::string& error) {
  // LoadLibrary wants backslashes in a path; a forward slash may make it miss the file.
  std::string windowsPath = path;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  HMODULE handle = LoadLibraryA(windowsPath.c_str());
  if (handle == nullptr) {
    error = "LoadLibrary failed for " + windowsPath + ", error = " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::make_unique<DllModule>(handle);
}

std::string libraryBesideHost(const std::string& argv0) {
  char buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string self = n > 0 && n < MAX_PATH ? std::string(buffer, n) : argv0;
  auto separator = self.find_last_of("\\/");
  std::string dir = separator == std::string::npos ? "." : self.substr(0, separator);
  // In the build tree the host lies one level below the library.
  std::string beside = dir + "\\Lumitag.dll";
  if (fileExists(beside)) return beside;
  return dir + "\\..\\Lumitag.dll";
}

}  // namespace lumitag::host
