// A simulated HF reader: executes host commands on the tags of the world as a reader does over
// the air. Commands: 0x69 RF reset, 0x6A RF on/off, 0x65 software version, 0xB0 the ISO host
// command (inventory 0x01, read multiple blocks 0x23, write multiple blocks 0x24, write AFI
// 0x27, get system information 0x2B), 0xB1 the custom command of IC manufacturer 0x04 (set EAS
// 0xA2, reset EAS 0xA3, EAS alarm 0xA5, password protect 0xA6, get random number 0xB2, set
// password 0xB3, write password 0xB4, destroy 0xB9). Anything else is not modelled: it is
// refused with a status of its own and reported on standard error, never quietly accepted.
//
// Requests (after the control byte; UID only when the mode byte's bits 0-2 are 1, addressed):
//   0x6A  flags (bit 0: RF on)
//   0xB0  command, mode, [UID 8], then per command:
//         0x01 -                        reply: count, then DSFID and UID per tag
//         0x23 first block, count        reply: count, block size, the blocks (each after a
//                                               security status byte when mode bit 3 is set)
//         0x24 first block, count, block size, data
//         0x27 AFI
//         0x2B -                        reply: flags, UID, DSFID, AFI, blocks-1, size-1, IC ref
//   0xB1  command, mode, manufacturer, [UID 8], then for 0xB3 and 0xB4: password id, password 4
//         (0xB2 reply: the random number, 2 bytes; 0xA6: mode bit 4 set protects the AFI)
// The reader keeps the random number each tag handed out and XORs a password for 0xB3 with
// it before it goes on the air, as the air protocol wants.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "sim/device.h"
#include "sim/world.h"

namespace lumisim {

// The reader's status byte.
enum class ReaderStatus : std::uint8_t {
  Ok = 0x00,
  NoTag = 0x01,           // no tag answered
  UnknownCommand = 0x80,  // a command the reader does not execute
  LengthError = 0x81,     // the request is too short or too long for its command
  ParameterError = 0x83,  // a mode or value the reader does not execute
  TagError = 0x95,        // the tag answered with an error; its code follows
  Collision = 0x96,       // a non-addressed request reached more than one tag
};

class SimulatedReader final : public Device {
 public:
  explicit SimulatedReader(World& world) : world_(world) {}

  Reply transceive(std::uint8_t control, std::span<const std::uint8_t> request) override;

 private:
  struct Target {
    SimTag* tag = nullptr;
    ReaderStatus status = ReaderStatus::Ok;
  };

  Reply execute(std::uint8_t control, std::span<const std::uint8_t> request);
  Reply rfOnOff(std::span<const std::uint8_t> request);
  Reply rfReset();
  Reply isoCommand(std::span<const std::uint8_t> request);
  Reply customCommand(std::span<const std::uint8_t> request);
  Reply isoOnTag(std::uint8_t command, std::uint8_t mode, SimTag& tag,
                 std::span<const std::uint8_t> rest);
  Reply customOnTag(std::uint8_t command, std::uint8_t mode, SimTag& tag,
                    std::span<const std::uint8_t> rest);
  Reply inventory();
  // The tag a request is for: by UID when addressed, else the one tag that answers.
  Target target(bool addressed, std::span<const std::uint8_t> uid);
  // The reader's reply to a tag's answer; saves the world when the tag changed.
  Reply reply(const TagAnswer& answer);

  World& world_;
  std::map<Uid, RandomNumber> randoms_;
};

// A reply that refuses what is not modelled, after saying so on standard error.
Reply notModelled(ReaderStatus status, const std::string& what);

}  // namespace lumisim
