/*
 * Loads the library with dlopen and wraps the handle in a DlModule, which finds exports with dlsym
 * and closes the handle when it is destroyed. libraryBesideHost works out the library's path from
 * the running program's own path, for loadModule to open.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "library_loader.h"

namespace lumitag::host {
namespace {

class DlModule final : public LoadedModule {
 public:
  explicit DlModule(void* handle) : handle_(handle) {}
  // Closing here ties the library's lifetime to the owning unique_ptr; copying is deleted so the
  // handle is closed only once.
  ~DlModule() override { dlclose(handle_); }
  DlModule(const DlModule&) = delete;
  DlModule& operator=(const DlModule&) = delete;
  void* symbol(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<LoadedModule> loadModule(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol at load time, so an unresolvable one fails here rather than at
  // its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = dlerror();
    error = message != nullptr ? message : "cannot load " + path;
    return nullptr;
  }
  return std::make_unique<DlModule>(handle);
}

std::string libraryBesideHost(const std::string& argv0) {
  std::string self(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  // readlink returns a byte count without a terminating null, so the text is cut to n bytes; if it
  // fails, argv0 is used.
  self = n > 0 ? self.substr(0, static_cast<std::size_t>(n)) : argv0;
  auto slash = self.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  // In the build tree the host lies one level below the library.
  std::string beside = dir + "/liblumitag.so";
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return dir + "/../liblumitag.so";
}

}  // namespace lumitag::host
