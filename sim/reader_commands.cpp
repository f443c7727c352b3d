// The ISO host command (0xB0) and the custom command (0xB1) of the simulated reader.
#include <algorithm>

#include "sim/hex.h"
#include "sim/simulated_reader.h"

namespace lumisim {
namespace {

// Bits 0-2 of the mode byte choose the addressing; only 0 (non-addressed) and 1 (addressed) are
// executed, and any other value is refused as not modelled.
constexpr std::uint8_t kAddressingBits = 0x07;
constexpr std::uint8_t kNonAddressed = 0x00;
constexpr std::uint8_t kAddressed = 0x01;
// Mode bit 3 asks a block read for each block's security status byte; bit 4 makes 0xA6 protect the
// AFI.
constexpr std::uint8_t kSecurityStatusBit = 0x08;
constexpr std::uint8_t kProtectAfiBit = 0x10;
constexpr std::uint8_t kManufacturerNxp = 0x04;
constexpr std::size_t kUidBytes = 8;

Reply status(ReaderStatus s) {
  return {static_cast<int>(s), {}};
}

std::string hexByte(std::uint8_t value) {
  return toHex(std::span(&value, 1));
}

// The caller has checked that the span holds the password: customCommand lets 0xB3 and 0xB4
// through only with five bytes, the id and then four.
Password passwordAt(std::span<const std::uint8_t> bytes) {
  Password password{};
  std::copy_n(bytes.begin(), password.size(), password.begin());
  return password;
}

// The reader's answer to a block read of count blocks: the count and the block size, then the
// blocks as the tag sent them (each after its security status byte when asked for). A tag whose
// reads the field file cuts short delivers fewer blocks, or fewer bytes of each.
std::vector<std::uint8_t> blockReadAnswer(const TagAnswer& answer, int count,
                                          bool withSecurityStatus,
                                          const std::optional<ShortRead>& shortRead) {
  const ShortRead cut = shortRead.value_or(ShortRead{});
  // Only as many blocks as both the request and the cut allow are copied, and the count byte
  // reports those, not the count asked for.
  const std::size_t blocks = static_cast<std::size_t>(std::min(count, cut.blocks));
  const std::size_t statusBytes = withSecurityStatus ? 1 : 0;
  // Block k starts at k * step of the tag's data; only kept bytes are copied from there, so with
  // status bytes and a cut size of 2 each block yields its status byte and first two data bytes.
  const std::size_t step = statusBytes + kTagBlockSize;
  const std::size_t kept = statusBytes + static_cast<std::size_t>(cut.blockSize);
  std::vector<std::uint8_t> data{static_cast<std::uint8_t>(blocks),
                                 static_cast<std::uint8_t>(cut.blockSize)};
  for (std::size_t k = 0; k < blocks; ++k) {
    const auto block = std::span(answer.data).subspan(k * step, kept);
    data.insert(data.end(), block.begin(), block.end());
  }
  return data;
}

// Splits what follows the mode byte into the UID (addressed only) and the rest.
bool splitAddress(std::uint8_t mode, std::span<const std::uint8_t> tail,
                  std::span<const std::uint8_t>& uid, std::span<const std::uint8_t>& rest) {
  // Callers refuse addressing other than 0 and 1 beforehand; when non-addressed, uid is left
  // untouched.
  if ((mode & kAddressingBits) == kNonAddressed) {
    rest = tail;
    return true;
  }
  if (tail.size() < kUidBytes) return false;
  uid = tail.first(kUidBytes);
  rest = tail.subspan(kUidBytes);
  return true;
}

}  // namespace

Reply SimulatedReader::isoCommand(std::span<const std::uint8_t> request) {
  if (request.size() < 2) return status(ReaderStatus::LengthError);
  const std::uint8_t command = request[0];
  const std::uint8_t mode = request[1];
  const std::uint8_t addressing = mode & kAddressingBits;
  if (addressing != kNonAddressed && addressing != kAddressed) {
    return notModelled(ReaderStatus::ParameterError, "ISO mode 0x" + hexByte(mode));
  }
  // Inventory works on every answering tag, so it is refused with ParameterError, not LengthError,
  // when addressed or followed by any byte.
  if (command == 0x01) {
    if (addressing != kNonAddressed || request.size() != 2) {
      return status(ReaderStatus::ParameterError);
    }
    return inventory();
  }
  std::span<const std::uint8_t> uid;
  std::span<const std::uint8_t> rest;
  // The address is split before the command is known, so a short addressed request of an
  // unmodelled command is a LengthError and is not reported.
  if (!splitAddress(mode, request.subspan(2), uid, rest)) return status(ReaderStatus::LengthError);
  switch (command) {
    case 0x23:
    case 0x24:
    case 0x27:
    case 0x2B:
      break;
    default:
      return notModelled(ReaderStatus::UnknownCommand, "ISO command 0x" + hexByte(command));
  }
  Target t = target(addressing == kAddressed, uid);
  if (t.tag == nullptr) return status(t.status);
  return isoOnTag(command, mode, *t.tag, rest);
}

Reply SimulatedReader::isoOnTag(std::uint8_t command, std::uint8_t mode, SimTag& tag,
                                std::span<const std::uint8_t> rest) {
  switch (command) {
    case 0x23: {
      if (rest.size() != 2) return status(ReaderStatus::LengthError);
      const bool withSecurityStatus = (mode & kSecurityStatusBit) != 0;
      TagAnswer answer = tag.readBlocks(rest[0], rest[1], withSecurityStatus);
      // Silence and tag errors go through reply unchanged; only a finished read is reshaped into
      // the reader's answer.
      if (answer.kind != TagAnswer::Kind::Done) return reply(answer);
      answer.data = blockReadAnswer(answer, rest[1], withSecurityStatus, tag.state().shortRead);
      return reply(answer);
    }
    case 0x24: {
      // First block, count and block size, then data of any length, passed on to the tag as it is.
      if (rest.size() < 3) return status(ReaderStatus::LengthError);
      return reply(tag.writeBlocks(rest[0], rest[1], rest[2], rest.subspan(3)));
    }
    case 0x27:
      if (rest.size() != 1) return status(ReaderStatus::LengthError);
      return reply(tag.writeAfi(rest[0]));
    default:  // 0x2B
      if (!rest.empty()) return status(ReaderStatus::LengthError);
      return reply(tag.systemInformation());
  }
}

Reply SimulatedReader::customCommand(std::span<const std::uint8_t> request) {
  if (request.size() < 3) return status(ReaderStatus::LengthError);
  const std::uint8_t command = request[0];
  const std::uint8_t mode = request[1];
  const std::uint8_t addressing = mode & kAddressingBits;
  // The manufacturer is checked before the mode, so a request wrong in both is reported for its
  // manufacturer.
  if (request[2] != kManufacturerNxp) {
    return notModelled(ReaderStatus::ParameterError,
                       "custom commands of IC manufacturer 0x" + hexByte(request[2]));
  }
  if (addressing != kNonAddressed && addressing != kAddressed) {
    return notModelled(ReaderStatus::ParameterError, "custom command mode 0x" + hexByte(mode));
  }
  // This list must match the cases of customOnTag, whose default takes whatever is left as 0xB9.
  switch (command) {
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xA6:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xB9:
      break;
    default:
      return notModelled(ReaderStatus::UnknownCommand, "custom command 0x" + hexByte(command));
  }
  std::span<const std::uint8_t> uid;
  std::span<const std::uint8_t> rest;
  if (!splitAddress(mode, request.subspan(3), uid, rest)) return status(ReaderStatus::LengthError);
  const bool withPassword = command == 0xB3 || command == 0xB4;
  // 0xB3 and 0xB4 take exactly the password id and four password bytes; every other command takes
  // nothing after the address.
  if (rest.size() != (withPassword ? 5u : 0u)) return status(ReaderStatus::LengthError);
  Target t = target(addressing == kAddressed, uid);
  if (t.tag == nullptr) return status(t.status);
  return customOnTag(command, mode, *t.tag, rest);
}

Reply SimulatedReader::customOnTag(std::uint8_t command, std::uint8_t mode, SimTag& tag,
                                   std::span<const std::uint8_t> rest) {
  // Random numbers are kept by the tag's own UID, so an addressed and a non-addressed request to
  // the same tag share one entry.
  const Uid& uid = tag.state().uid;
  const bool addressed = (mode & kAddressingBits) == kAddressed;
  switch (command) {
    case 0xA2:
      return reply(tag.setEas());
    case 0xA3:
      return reply(tag.resetEas());
    case 0xA5:
      return reply(tag.easAlarm());
    case 0xA6:
      return reply(tag.passwordProtect((mode & kProtectAfiBit) != 0));
    case 0xB2: {
      TagAnswer answer = tag.getRandomNumber(world_.nextRandom());
      // Kept only when the tag handed one out, as the first two answer bytes; rfOnOff with off and
      // rfReset clear them all.
      if (answer.kind == TagAnswer::Kind::Done) randoms_[uid] = {answer.data[0], answer.data[1]};
      return reply(answer);
    }
    case 0xB3: {
      // Without a random number from this tag the reader has nothing to XOR with; the tag
      // then refuses the password, since it handed out no random number either.
      auto random = randoms_.find(uid);
      RandomNumber r = random == randoms_.end() ? RandomNumber{} : random->second;
      return reply(
          tag.setPassword(rest[0], xorWithRandom(passwordAt(rest.subspan(1)), r), addressed));
    }
    case 0xB4:
      // Unlike 0xB3, the password goes to the tag without an XOR.
      return reply(tag.writePassword(rest[0], passwordAt(rest.subspan(1)), addressed));
    default:  // 0xB9
      return reply(tag.destroy());
  }
}

}  // namespace lumisim
