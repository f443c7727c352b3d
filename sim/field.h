// The simulated world: the USB readers, their switches and the tags in the field, as the field
// file describes them (format in field_file.h). Injected faults replace the result of chosen
// reader commands.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim/tag.h"

namespace lumisim {

// The result of a reader command, replaced: command "69", "6A", "B0:xx" or "B1:xx" (xx the ISO
// or custom command code); result below 0 is a failure below the reader protocol, above 0 a
// reader status, 0 an empty answer of success; count: how many more commands it applies to
// (none: every one). The command itself is not carried out.
struct Fault {
  std::string command;
  int result = 0;
  std::optional<int> count;
};

struct Field {
  int readers = 1;
  bool connectFails = false;
  bool closeFails = false;
  // Answers to the next questions for the scan list size, in order; after them `readers`.
  std::vector<int> scanListSizes;
  std::vector<Fault> faults;
  std::vector<SimTag> tags;
  // The file as it was read: keys the simulation does not know are written back unchanged.
  nlohmann::ordered_json source = nlohmann::ordered_json::object();

  // The result of the first fault that applies to command (its count taken down by one).
  std::optional<int> takeFault(const std::string& command);
  // The next answer to the scan list size question.
  int takeScanListSize();
  SimTag* findTag(const Uid& uid);
};

}  // namespace lumisim
