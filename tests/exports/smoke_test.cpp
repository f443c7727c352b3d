/*
 * Loads the library with an empty ini and checks the version it reports and that its first log
 * record is the process-attach message.
 */
#include <gtest/gtest.h>

#include "support/loaded_library.h"

namespace lumitag::test {

TEST(Smoke, LoadsAndAttaches) {
  LoadedLibrary lib("");
  EXPECT_STREQ(lib.call<const char*>("BibVersion"), "1.14");
  auto records = lib.logRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().message, "Dll attached to process");
}

}  // namespace lumitag::test
