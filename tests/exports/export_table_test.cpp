// The shared object answers every export of the table under its own name, and exports nothing
// else.
#include "tools/export_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "support/loaded_library.h"

namespace lumitag::test {
namespace {

// Ordinals must run 1 to 136 in table order with no gaps, and each plain name must resolve in the
// loaded library.
TEST(ExportTable, EveryExportIsThereUnderItsName) {
  LoadedLibrary lib("");
  const auto& table = host::exportTable();
  ASSERT_EQ(table.size(), 136u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].ordinal, static_cast<int>(i) + 1);
    EXPECT_NO_THROW(lib.fn<void()>(table[i].plainName)) << table[i].plainName;
  }
}

TEST(ExportTable, NothingElseIsExported) {
  std::set<std::string> expected;
  for (const auto& info : host::exportTable()) expected.insert(info.plainName);
  // nm lists the dynamic symbols the library defines. The last blank-separated field of each line
  // is the symbol name.
  std::string command = std::string("nm -D --defined-only '") + LUMITAG_LIBRARY_FILE + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  ASSERT_TRUE(pipe);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::string text(line);
    // With no blank in the line, npos + 1 wraps to 0 and the whole line is taken.
    auto blank = text.find_last_of(' ');
    std::string name = text.substr(blank + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) exported.insert(name);
  }
  // Comparing sets ignores order and duplicates, but any extra or missing symbol fails.
  EXPECT_EQ(exported, expected);
}

}  // namespace
}  // namespace lumitag::test
