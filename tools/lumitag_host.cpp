// The host program: loads the library as library software does and calls its exports by name,
// one call from the command line or a script of calls from a file.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "call_runner.h"
#include "library_loader.h"

namespace {

void usage() {
  std::cerr << "usage: lumitag [--library PATH] CALL [ARG...]\n"
               "       lumitag [--library PATH] --script FILE\n"
               "A text argument may be \"quoted\"; null passes a null pointer.\n";
}

// Runs each script line as one call and skips lines that split into no words, such as blank or
// comment lines. It stops at the first call that could not be made and returns 2 for that or for
// an unreadable file, otherwise 0.
int runScript(const lumitag::host::LoadedModule& module, const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 2;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::vector<std::string> words = lumitag::host::splitWords(line);
    if (words.empty()) continue;
    if (!lumitag::host::runCall(module, words, std::cout, std::cerr)) {
      std::cerr << path << ":" << lineNumber << ": call not made\n";
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string library;
  // The environment variable names the library, but a leading --library PATH overrides it.
  if (const char* env = std::getenv("LUMITAG_LIBRARY")) library = env;
  if (args.size() >= 2 && args[0] == "--library") {
    library = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) {
    usage();
    return 2;
  }
  // With neither given, the library is looked for beside the program. For a host at dir/host on
  // POSIX, that is dir/liblumitag.so if it exists, else dir/../liblumitag.so.
  if (library.empty()) library = lumitag::host::libraryBesideHost(argv[0]);
  std::string error;
  auto module = lumitag::host::loadModule(library, error);
  if (!module) {
    std::cerr << "cannot load the library: " << error << "\n";
    return 2;
  }
  if (args[0] == "--script") {
    if (args.size() != 2) {
      usage();
      return 2;
    }
    return runScript(*module, args[1]);
  }
  // Otherwise all remaining words form one call, and args[0] names the export.
  return lumitag::host::runCall(*module, args, std::cout, std::cerr) ? 0 : 2;
}
