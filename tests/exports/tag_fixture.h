// A field of simulated tags, the library loaded against it, the reader open and an inventory
// taken: the starting point of every tag-command test. The tag state is read back from the
// field file, where the simulated reader saves every change a command makes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/field_builder.h"
#include "support/loaded_library.h"

namespace lumitag::test {

// A UID whose seventh hex digit is odd passes the password sequences' tag-type test.
inline constexpr const char* kPassingUid = "E004011012345678";
inline constexpr const char* kFailingUid = "E004010012345678";

// A fresh tag: AFI 0x07 (checked in), EAS off, all-zero passwords, nothing protected.
inline SimTag freshTag(std::string uid = kPassingUid) {
  SimTag tag;
  tag.uid = std::move(uid);
  tag.afi = 0x07;
  return tag;
}

// A fault that replaces the result of one reader command ("B1:A2", "B0:27") once.
inline SimFault once(std::string command, int result) {
  return {std::move(command), result, 1};
}

inline std::string fieldText(std::vector<SimTag> tags, std::vector<SimFault> faults = {}) {
  FieldBuilder field;
  field.tags = std::move(tags);
  field.faults = std::move(faults);
  return field.json();
}

// Which of EAS and AFI the tag's password protects.
inline std::pair<bool, bool> protection(const SimTag& tag) {
  return {tag.easProtected, tag.afiProtected};
}

class TagBench {
 public:
  explicit TagBench(std::vector<SimTag> tags = {freshTag()}, std::vector<SimFault> faults = {},
                    std::string ini = "")
      : lib(std::move(ini), fieldText(tags, std::move(faults))) {
    EXPECT_EQ(lib.call<int>("BibOpenReader"), 0);
    EXPECT_EQ(lib.call<int>("BibInventory"), static_cast<int>(tags.size()));
    mark = lib.logSize();
  }

  // The records written since the inventory (or since the last restart()).
  std::vector<LogRecord> records() const { return lib.logRecordsFrom(mark); }
  void restart() { mark = lib.logSize(); }
  // Tag i as the field file holds it now.
  SimTag tag(std::size_t i) const { return FieldBuilder::parse(lib.fieldText()).tags.at(i); }
  // lastError as BibResult reports it (which resets it).
  int lastError() const { return lib.result().lastError; }

  LoadedLibrary lib;
  std::size_t mark = 0;
};

inline LogRecord info(std::string message) {
  return {"INFO", std::move(message)};
}
inline LogRecord warning(std::string message) {
  return {"WARNING", std::move(message)};
}

// The status record every tag command writes after its send: "<name> status: 0x%X (%d)".
inline std::string statusText(const std::string& name, int result) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(result));
  return name + " status: " + hex + " (" + std::to_string(result) + ")";
}

inline std::size_t countRecord(const std::vector<LogRecord>& records, const LogRecord& wanted) {
  return static_cast<std::size_t>(std::count(records.begin(), records.end(), wanted));
}

inline bool hasRecordStarting(const std::vector<LogRecord>& records, const std::string& prefix) {
  for (const LogRecord& record : records) {
    if (record.message.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace lumitag::test
