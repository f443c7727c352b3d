/*
 * Converts a FieldBuilder to the JSON text of a field file and back, and builds item labels for
 * data model 60 as tags. json() writes the reader count, the connect and close switches, any scan
 * list sizes, the faults and the tags, and tagJson writes each tag's blocks, DSFID and AFI as
 * uppercase hex. parse() reads the same shape back through tagOf, uses the SimTag and FieldBuilder
 * defaults for absent keys, and rethrows JSON library errors as std::runtime_error. itemLabel
 * writes the label fields with putText and stores the CRC last, because the CRC covers them.
 */
#include "support/field_builder.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace lumitag::test {
namespace {

using Json = nlohmann::ordered_json;

// Each byte becomes two uppercase digits, high nibble first, so 0x3A gives "3A"; an n of 0 gives
// an empty string.
std::string hex(const std::uint8_t* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

// Reverses hex two digits at a time, and an odd length throws before any byte is read. Lower-case
// digits are read too, since stoi parses base 16.
std::vector<std::uint8_t> unhex(const std::string& text) {
  if (text.size() % 2 != 0) throw std::runtime_error("odd hex text: " + text);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Only the first decoded byte counts; an empty string makes at(0) throw std::out_of_range.
std::uint8_t byteOf(const Json& value) {
  return unhex(value.get<std::string>()).at(0);
}

Json tagJson(const SimTag& t) {
  return Json{{"uid", t.uid},
              {"blocks", hex(t.blocks.data(), t.blocks.size())},
              {"dsfid", hex(&t.dsfid, 1)},
              {"afi", hex(&t.afi, 1)},
              {"eas", t.eas},
              {"passwords", {{"easAfi", t.easAfiPassword}, {"destroy", t.destroyPassword}}},
              {"protected", {{"eas", t.easProtected}, {"afi", t.afiProtected}}},
              {"present", t.present},
              {"destroyed", t.destroyed}};
}

// uid is required, so at() throws without it. dsfid and afi stay 0 when they are absent.
SimTag tagOf(const Json& j) {
  SimTag t;
  t.uid = j.at("uid").get<std::string>();
  if (j.contains("blocks")) {
    std::vector<std::uint8_t> bytes = unhex(j["blocks"].get<std::string>());
    // The blocks must decode to exactly the size of SimBlocks, 112 bytes, or the call throws.
    if (bytes.size() != t.blocks.size()) throw std::runtime_error("blocks of " + t.uid);
    std::copy(bytes.begin(), bytes.end(), t.blocks.begin());
  }
  if (j.contains("dsfid")) t.dsfid = byteOf(j["dsfid"]);
  if (j.contains("afi")) t.afi = byteOf(j["afi"]);
  t.eas = j.value("eas", false);
  if (j.contains("passwords")) {
    // A passwords object that lacks one key keeps that password's default.
    t.easAfiPassword = j["passwords"].value("easAfi", t.easAfiPassword);
    t.destroyPassword = j["passwords"].value("destroy", t.destroyPassword);
  }
  if (j.contains("protected")) {
    // When "protected" is present, a key missing inside it means false.
    t.easProtected = j["protected"].value("eas", false);
    t.afiProtected = j["protected"].value("afi", false);
  }
  // A tag without "present" counts as present.
  t.present = j.value("present", true);
  t.destroyed = j.value("destroyed", false);
  return t;
}

// Copies at most width characters, starting at byte at. A shorter text leaves the rest of the
// field unchanged, and a 20-character text at 3 with width 16 fills only bytes 3-18.
void putText(SimBlocks& blocks, std::size_t at, const std::string& text, std::size_t width) {
  std::copy_n(text.begin(), std::min(text.size(), width), blocks.begin() + static_cast<long>(at));
}

}  // namespace

// Returns the builder so that calls chain, as in field.tag(...).fault(...).
FieldBuilder& FieldBuilder::tag(SimTag t) {
  tags.push_back(std::move(t));
  return *this;
}

FieldBuilder& FieldBuilder::fault(std::string command, int result, std::optional<int> count) {
  faults.push_back({std::move(command), result, count});
  return *this;
}

// connect and close are written as "fail" or "ok", the strings parse compares against.
// scanListSizes is left out when it is empty, but faults and tags are written as arrays even when
// empty. ordered_json keeps the keys in this order.
std::string FieldBuilder::json() const {
  Json j{{"readers", readers},
         {"connect", connectFails ? "fail" : "ok"},
         {"close", closeFails ? "fail" : "ok"}};
  if (!scanListSizes.empty()) j["scanListSizes"] = scanListSizes;
  j["faults"] = Json::array();
  for (const SimFault& f : faults) {
    Json fault{{"command", f.command}, {"result", f.result}};
    // A fault without a count is written without the key, and parse reads that back as nullopt.
    if (f.count) fault["count"] = *f.count;
    j["faults"].push_back(fault);
  }
  j["tags"] = Json::array();
  for (const SimTag& t : tags) j["tags"].push_back(tagJson(t));
  return j.dump(2);
}

FieldBuilder FieldBuilder::parse(const std::string& text) {
  try {
    Json j = Json::parse(text);
    FieldBuilder field;
    field.readers = j.value("readers", 1);
    // Any string other than "fail" counts as a working connect.
    field.connectFails = j.value("connect", "ok") == "fail";
    field.closeFails = j.value("close", "ok") == "fail";
    if (j.contains("scanListSizes"))
      field.scanListSizes = j["scanListSizes"].get<std::vector<int>>();
    for (const Json& f : j.value("faults", Json::array())) {
      SimFault fault{f.at("command").get<std::string>(), f.at("result").get<int>(), {}};
      if (f.contains("count")) fault.count = f["count"].get<int>();
      field.faults.push_back(fault);
    }
    for (const Json& t : j.value("tags", Json::array())) field.tags.push_back(tagOf(t));
    return field;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("malformed field file: ") + e.what());
  }
}

// When several tags share a uid, the first one is returned. The reference is valid only while tags
// is not changed.
const SimTag& FieldBuilder::tagByUid(const std::string& uid) const {
  auto it =
      std::find_if(tags.begin(), tags.end(), [&uid](const SimTag& t) { return t.uid == uid; });
  if (it == tags.end()) throw std::runtime_error("no tag " + uid + " in the field");
  return *it;
}

std::uint16_t labelCrc(const SimBlocks& blocks) {
  // Starts from 0xFFFF, shifts most significant bit first with polynomial 0x1021, and applies no
  // final XOR. Bytes 19 and 20 are skipped because they hold the CRC, so storing it does not
  // change the result.
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < 34; ++i) {
    if (i == 19 || i == 20) continue;
    crc = static_cast<std::uint16_t>(crc ^ (blocks[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

void storeLabelCrc(SimBlocks& blocks) {
  const std::uint16_t crc = labelCrc(blocks);
  // Stores the low byte first: a CRC of 0x1234 puts 0x34 at byte 19 and 0x12 at byte 20.
  blocks[19] = static_cast<std::uint8_t>(crc & 0xFF);
  blocks[20] = static_cast<std::uint8_t>(crc >> 8);
}

SimTag itemLabel(std::string uid, const std::string& itemId, const std::string& country,
                 const std::string& library) {
  SimTag t;
  t.uid = std::move(uid);
  t.blocks[0] = 0x11;
  t.blocks[1] = 1;
  t.blocks[2] = 1;
  // The default 14-character item id fills bytes 3-16 and leaves bytes 17 and 18 zero.
  putText(t.blocks, 3, itemId, 16);
  putText(t.blocks, 21, country, 2);
  putText(t.blocks, 23, library, 11);
  // Must follow every putText, because the CRC covers bytes 0-18 and 21-33.
  storeLabelCrc(t.blocks);
  t.afi = 0x07;
  return t;
}

}  // namespace lumitag::test
