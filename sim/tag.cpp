/*
 * Carries out the simulated tag's commands over two records: TagState, which it keeps for good,
 * and TagSession, which it keeps only while powered. Each command checks its preconditions against
 * them and answers silent, done or error, and a done answer is marked changed when TagState was
 * altered. The password path runs in order: getRandomNumber stores a random number, and
 * setPassword decodes the password with it and marks it presented. A presented password unlocks
 * writePassword, destroy, and EAS or AFI changes on protected tags. A wrong password silences the
 * tag until powerDown clears the session.
 */
#include "sim/tag.h"

#include <algorithm>

namespace lumisim {
namespace {

constexpr std::uint8_t kSystemInfoFlags = 0x0F;  // DSFID, AFI, memory size and IC reference
constexpr std::uint8_t kIcReference = 0x01;

// Rejects a zero count and any run past the last block: first 26 with count 2 ends at 28 and
// passes, while count 3 ends at 29 and fails.
bool blocksInRange(int first, int count) {
  return first >= 0 && count >= 1 && first + count <= static_cast<int>(kTagBlocks);
}

}  // namespace

Password xorWithRandom(const Password& password, const RandomNumber& random) {
  return {static_cast<std::uint8_t>(password[0] ^ random[0]),
          static_cast<std::uint8_t>(password[1] ^ random[1]),
          static_cast<std::uint8_t>(password[2] ^ random[0]),
          static_cast<std::uint8_t>(password[3] ^ random[1])};
}

// powerDown clears silenced along with the rest of the session, but present and destroyed stay in
// TagState.
bool SimTag::answers() const {
  return state_.present && !state_.destroyed && !session_.silenced;
}

TagAnswer SimTag::inventory() const {
  std::vector<std::uint8_t> data{state_.dsfid};
  data.insert(data.end(), state_.uid.begin(), state_.uid.end());
  return TagAnswer::done(std::move(data));
}

TagAnswer SimTag::readBlocks(int first, int count, bool withSecurityStatus) const {
  if (!blocksInRange(first, count)) return TagAnswer::fail(TagError::BlockUnavailable);
  std::vector<std::uint8_t> data;
  for (int b = first; b < first + count; ++b) {
    if (withSecurityStatus) data.push_back(0);  // no block is locked
    // Block b begins at byte b*4 of the flat memory, so block 3 covers bytes 12 to 15.
    auto start = state_.blocks.begin() + b * static_cast<int>(kTagBlockSize);
    data.insert(data.end(), start, start + static_cast<int>(kTagBlockSize));
  }
  return TagAnswer::done(std::move(data));
}

TagAnswer SimTag::writeBlocks(int first, int count, int blockSize,
                              std::span<const std::uint8_t> data) {
  if (!blocksInRange(first, count)) return TagAnswer::fail(TagError::BlockUnavailable);
  // The range check runs first, so an out-of-range request gets BlockUnavailable even when its
  // data is also wrong; count 2 needs exactly 8 bytes.
  if (blockSize != static_cast<int>(kTagBlockSize) ||
      data.size() != static_cast<std::size_t>(count) * kTagBlockSize) {
    return TagAnswer::fail(TagError::NotSupported);
  }
  std::copy(data.begin(), data.end(),
            state_.blocks.begin() + first * static_cast<int>(kTagBlockSize));
  return TagAnswer::done({}, true);
}

TagAnswer SimTag::writeAfi(std::uint8_t afi) {
  // A protected AFI changes only after the EAS/AFI password was presented since the last power-up.
  if (state_.afiProtected && !session_.easAfiPresented) return TagAnswer::fail(TagError::Unknown);
  state_.afi = afi;
  return TagAnswer::done({}, true);
}

TagAnswer SimTag::systemInformation() const {
  std::vector<std::uint8_t> data{kSystemInfoFlags};
  data.insert(data.end(), state_.uid.begin(), state_.uid.end());
  data.push_back(state_.dsfid);
  data.push_back(state_.afi);
  // Sizes are sent minus one: 28 blocks go out as 27, 4-byte blocks as 3.
  data.push_back(static_cast<std::uint8_t>(kTagBlocks - 1));
  data.push_back(static_cast<std::uint8_t>(kTagBlockSize - 1));
  data.push_back(kIcReference);
  return TagAnswer::done(std::move(data));
}

TagAnswer SimTag::setEas() {
  if (state_.easProtected && !session_.easAfiPresented) return TagAnswer::fail(TagError::Unknown);
  state_.eas = true;
  return TagAnswer::done({}, true);
}

TagAnswer SimTag::resetEas() {
  if (state_.easProtected && !session_.easAfiPresented) return TagAnswer::fail(TagError::Unknown);
  state_.eas = false;
  return TagAnswer::done({}, true);
}

TagAnswer SimTag::easAlarm() const {
  // A tag whose EAS is not set keeps silent, which is how a reader tells the state.
  if (!state_.eas) return TagAnswer::silent();
  return TagAnswer::done();
}

// afi selects AFI protection, otherwise EAS; no command here lifts a protection once set.
TagAnswer SimTag::passwordProtect(bool afi) {
  if (!session_.easAfiPresented) return TagAnswer::fail(TagError::Unknown);
  (afi ? state_.afiProtected : state_.easProtected) = true;
  return TagAnswer::done({}, true);
}

// A later call replaces the stored number, so setPassword decodes with whichever number was handed
// out last.
TagAnswer SimTag::getRandomNumber(RandomNumber random) {
  session_.random = random;
  return TagAnswer::done({random.begin(), random.end()});
}

// Ids other than the two known ones give null, which both password commands answer with
// NotSupported.
Password* SimTag::passwordOf(std::uint8_t id) {
  if (id == static_cast<std::uint8_t>(PasswordId::EasAfi)) return &state_.easAfiPassword;
  if (id == static_cast<std::uint8_t>(PasswordId::Destroy)) return &state_.destroyPassword;
  return nullptr;
}

bool* SimTag::presentedOf(std::uint8_t id) {
  if (id == static_cast<std::uint8_t>(PasswordId::EasAfi)) return &session_.easAfiPresented;
  if (id == static_cast<std::uint8_t>(PasswordId::Destroy)) return &session_.destroyPresented;
  return nullptr;
}

TagAnswer SimTag::setPassword(std::uint8_t id, const Password& onAir, bool addressed) {
  if (!addressed) return TagAnswer::fail(TagError::OptionNotSupported);
  Password* stored = passwordOf(id);
  bool* presented = presentedOf(id);
  if (stored == nullptr || presented == nullptr) return TagAnswer::fail(TagError::NotSupported);
  // Without a random number since power-up, the answer is an error and the tag is not silenced.
  if (!session_.random) return TagAnswer::fail(TagError::Unknown);
  if (xorWithRandom(onAir, *session_.random) != *stored) {
    // A wrong password makes the tag deaf until its power is cycled, which slows guessing.
    session_.silenced = true;
    return TagAnswer::silent();
  }
  *presented = true;
  return TagAnswer::done();
}

TagAnswer SimTag::writePassword(std::uint8_t id, const Password& password, bool addressed) {
  if (!addressed) return TagAnswer::fail(TagError::OptionNotSupported);
  Password* stored = passwordOf(id);
  bool* presented = presentedOf(id);
  if (stored == nullptr || presented == nullptr) return TagAnswer::fail(TagError::NotSupported);
  // Only a password presented in this session may be overwritten.
  if (!*presented) return TagAnswer::fail(TagError::Unknown);
  *stored = password;
  // What was presented was the old password; the new one opens nothing until it is presented.
  *presented = false;
  return TagAnswer::done({}, true);
}

TagAnswer SimTag::destroy() {
  if (!session_.destroyPresented) return TagAnswer::fail(TagError::Unknown);
  // Once destroyed, answers() is false for good, because powerDown leaves TagState alone.
  state_.destroyed = true;
  return TagAnswer::done({}, true);
}

}  // namespace lumisim
