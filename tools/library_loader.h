// Loading the library the way a host does: dlopen here, LoadLibrary on Windows.
#pragma once

#include <memory>
#include <string>

namespace lumitag::host {

class LoadedModule {
 public:
  virtual ~LoadedModule() = default;
  // Address of an exported symbol, or null.
  virtual void* symbol(const char* name) const = 0;
};

// The module, or null with the loader's message in error.
std::unique_ptr<LoadedModule> loadModule(const std::string& path, std::string& error);

// The library file beside the host program (argv0's directory), by the platform's file name.
std::string libraryBesideHost(const std::string& argv0);

}  // namespace lumitag::host
