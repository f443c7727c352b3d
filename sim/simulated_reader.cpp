#include "sim/simulated_reader.h"

#include <algorithm>
#include <cstdio>

#include "sim/hex.h"

namespace lumisim {
namespace {

constexpr std::uint8_t kRfReset = 0x69;
constexpr std::uint8_t kRfOnOff = 0x6A;
constexpr std::uint8_t kSoftwareVersion = 0x65;
constexpr std::uint8_t kIsoCommand = 0xB0;
constexpr std::uint8_t kCustomCommand = 0xB1;

// Software version reply: major, minor, development version, reader type, tag types.
constexpr std::uint8_t kVersionReply[] = {0x03, 0x10, 0x00, 0x4B, 0x00, 0x08};

std::string hexByte(std::uint8_t value) {
  return toHex(std::span(&value, 1));
}

// The command as the fault list names it: "69", "6A", "B0:23", "B1:B3".
std::string faultKey(std::uint8_t control, std::span<const std::uint8_t> request) {
  std::string key = hexByte(control);
  if ((control == kIsoCommand || control == kCustomCommand) && !request.empty()) {
    key.push_back(':');
    key.append(hexByte(request[0]));
  }
  return key;
}

}  // namespace

Reply notModelled(ReaderStatus status, const std::string& what) {
  reportProblem("not modelled: " + what);
  return {static_cast<int>(status), {}};
}

Reply SimulatedReader::transceive(std::uint8_t control, std::span<const std::uint8_t> request) {
  world_.refresh();
  if (std::optional<int> result = world_.field().takeFault(faultKey(control, request))) {
    // The fault's count went down; unsaved, it would apply once more in the next process.
    if (!world_.commit()) return {kAnswerLost, {}};
    return {*result, {}};
  }
  return execute(control, request);
}

Reply SimulatedReader::execute(std::uint8_t control, std::span<const std::uint8_t> request) {
  switch (control) {
    case kRfReset:
      return request.empty() ? rfReset() : Reply{static_cast<int>(ReaderStatus::LengthError), {}};
    case kRfOnOff:
      return rfOnOff(request);
    case kSoftwareVersion:
      return {0, {std::begin(kVersionReply), std::end(kVersionReply)}};
    case kIsoCommand:
      return isoCommand(request);
    case kCustomCommand:
      return customCommand(request);
    default:
      return notModelled(ReaderStatus::UnknownCommand, "reader command 0x" + hexByte(control));
  }
}

Reply SimulatedReader::rfOnOff(std::span<const std::uint8_t> request) {
  if (request.size() != 1) return {static_cast<int>(ReaderStatus::LengthError), {}};
  // Off takes the power from every tag; on powers them afresh. The reader also switches the
  // field on by itself for a tag command, so "on" changes nothing a tag keeps.
  if ((request[0] & 0x01) == 0) {
    world_.powerDownAll();
    randoms_.clear();
  }
  return {0, {}};
}

Reply SimulatedReader::rfReset() {
  world_.powerDownAll();
  randoms_.clear();
  return {0, {}};
}

Reply SimulatedReader::inventory() {
  std::vector<std::uint8_t> data{0};
  for (SimTag& tag : world_.field().tags) {
    if (!tag.answers()) continue;
    TagAnswer answer = tag.inventory();
    data.insert(data.end(), answer.data.begin(), answer.data.end());
    ++data[0];
    if (data[0] == 0xFF) break;  // the count is one byte
  }
  if (data[0] == 0) return {static_cast<int>(ReaderStatus::NoTag), {}};
  return {0, std::move(data)};
}

SimulatedReader::Target SimulatedReader::target(bool addressed, std::span<const std::uint8_t> uid) {
  std::vector<SimTag*> answering;
  for (SimTag& tag : world_.field().tags) {
    if (!tag.answers()) continue;
    if (addressed && !std::equal(uid.begin(), uid.end(), tag.state().uid.begin())) continue;
    answering.push_back(&tag);
  }
  if (answering.empty()) return {nullptr, ReaderStatus::NoTag};
  if (answering.size() > 1) return {nullptr, ReaderStatus::Collision};
  return {answering.front(), ReaderStatus::Ok};
}

Reply SimulatedReader::reply(const TagAnswer& answer) {
  // A change the field file cannot take is undone, and the host hears nothing back: it must not
  // take for made what the next process will not find on the tag.
  if (answer.changed && !world_.commit()) return {kAnswerLost, {}};
  switch (answer.kind) {
    case TagAnswer::Kind::Silent:
      return {static_cast<int>(ReaderStatus::NoTag), {}};
    case TagAnswer::Kind::Error:
      return {static_cast<int>(ReaderStatus::TagError), {static_cast<std::uint8_t>(answer.error)}};
    case TagAnswer::Kind::Done:
      break;
  }
  return {0, answer.data};
}

}  // namespace lumisim
