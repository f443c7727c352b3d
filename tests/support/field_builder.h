// Simulated fields for the tests, built in code: readers, switches, injected faults and tags,
// written as the text of the field file (LoadedLibrary's second argument) and read back from
// it to check what a run did to the tags.
//
//   FieldBuilder field;
//   field.tag(itemLabel("E004011012345678")).fault("B0:24", -4030, 2);
//   LoadedLibrary lib("", field.json());
//   ... run exports ...
//   SimTag after = FieldBuilder::parse(lib.fieldText()).tagByUid("E004011012345678");
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumitag::test {

using SimBlocks = std::array<std::uint8_t, 112>;

struct SimTag {
  std::string uid;  // 16 hex digits, in the order the reader reports the bytes
  SimBlocks blocks{};
  std::uint8_t dsfid = 0;
  std::uint8_t afi = 0;
  bool eas = false;
  std::string easAfiPassword = "00000000";  // 8 hex digits
  std::string destroyPassword = "00000000";
  bool easProtected = false;
  bool afiProtected = false;
  bool present = true;
  bool destroyed = false;
  bool operator==(const SimTag&) const = default;
};

// The result of a reader command replaced: command "69", "6A", "B0:xx" or "B1:xx"; result < 0
// a kit error code, > 0 a reader status; count: how many times (none: always).
struct SimFault {
  std::string command;
  int result = 0;
  std::optional<int> count;
  bool operator==(const SimFault&) const = default;
};

struct FieldBuilder {
  int readers = 1;
  bool connectFails = false;
  bool closeFails = false;
  // Answers to the next questions for the scan list size, in order; after them `readers`.
  std::vector<int> scanListSizes;
  std::vector<SimFault> faults;
  std::vector<SimTag> tags;

  FieldBuilder& tag(SimTag t);
  FieldBuilder& fault(std::string command, int result, std::optional<int> count = std::nullopt);

  // The field file text.
  std::string json() const;
  // The field a field file holds; throws std::runtime_error when it is malformed.
  static FieldBuilder parse(const std::string& text);
  // The tag of that UID; throws std::runtime_error when there is none.
  const SimTag& tagByUid(const std::string& uid) const;
};

// CRC-16/CCITT-FALSE over bytes 0-18 and 21-33, as a data model 60 label stores it at bytes 19
// (low) and 20 (high).
std::uint16_t labelCrc(const SimBlocks& blocks);
void storeLabelCrc(SimBlocks& blocks);

// A tag labelled as a library item under data model 60: usage code 0x11 (check-out allowed),
// part 1 of 1, the item identifier at bytes 3-18, the country at 21-22, the library at 23-33,
// and a valid CRC. AFI 0x07 (checked in).
SimTag itemLabel(std::string uid, const std::string& itemId = "31801000123456",
                 const std::string& country = "CZ", const std::string& library = "ABA001");

}  // namespace lumitag::test
