/*
 * Answers the simulation's questions about a Field: faults match commands regardless of case and
 * are used up by their count, and queued scan list sizes are taken from the front before `readers`
 * applies.
 */
#include "sim/field.h"

#include <algorithm>
#include <cctype>

namespace lumisim {
namespace {

// Both ranges are compared, so different lengths never match; "b0:24" matches "B0:24".
bool sameCommand(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<int> Field::takeFault(const std::string& command) {
  for (Fault& fault : faults) {
    if (!sameCommand(fault.command, command)) continue;
    if (fault.count) {
      // A spent fault is skipped, so a later fault for the same command applies next.
      if (*fault.count <= 0) continue;
      --*fault.count;
    }
    return fault.result;
  }
  return std::nullopt;
}

int Field::takeScanListSize() {
  if (scanListSizes.empty()) return readers;
  int size = scanListSizes.front();
  scanListSizes.erase(scanListSizes.begin());
  return size;
}

SimTag* Field::findTag(const Uid& uid) {
  auto it = std::find_if(tags.begin(), tags.end(),
                         [&uid](const SimTag& tag) { return tag.state().uid == uid; });
  // The first tag with that uid, or null when none has it.
  return it == tags.end() ? nullptr : &*it;
}

}  // namespace lumisim
