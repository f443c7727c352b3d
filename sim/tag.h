// A simulated ISO/IEC 15693 tag of the ICODE SLIX kind with a destroy password: 28 blocks of 4
// bytes, DSFID, AFI, EAS, an EAS/AFI password and a destroy password. It is a state machine:
// what it keeps for good (TagState, saved in the field file) and what it keeps while the RF
// field powers it (TagSession, lost at every RF reset or RF off). Each command answers as the
// tag would on the air: silence, a done answer with its data, or an error answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lumisim {

inline constexpr std::size_t kTagBlocks = 28;
inline constexpr std::size_t kTagBlockSize = 4;
inline constexpr std::size_t kTagMemoryBytes = kTagBlocks * kTagBlockSize;

using Uid = std::array<std::uint8_t, 8>;
using Password = std::array<std::uint8_t, 4>;
using RandomNumber = std::array<std::uint8_t, 2>;

// Password identifiers of the set and write password commands.
enum class PasswordId : std::uint8_t { Destroy = 0x08, EasAfi = 0x10 };

// Error codes of a tag's error answer (ISO/IEC 15693-3).
enum class TagError : std::uint8_t {
  NotSupported = 0x01,
  OptionNotSupported = 0x03,
  Unknown = 0x0F,
  BlockUnavailable = 0x10,
};

// A block read of the tag that the reader hands on cut short, with status 0: at most `blocks`
// blocks, each cut to its first `blockSize` bytes. No tag answers so; it stands for a reader
// or a field edge that loses part of an answer, for testing what the host makes of it.
struct ShortRead {
  int blocks = static_cast<int>(kTagBlocks);
  int blockSize = static_cast<int>(kTagBlockSize);
  bool operator==(const ShortRead&) const = default;
};

struct TagState {
  Uid uid{};
  std::array<std::uint8_t, kTagMemoryBytes> blocks{};
  std::uint8_t dsfid = 0;
  std::uint8_t afi = 0;
  bool eas = false;
  Password easAfiPassword{};
  Password destroyPassword{};
  bool easProtected = false;
  bool afiProtected = false;
  bool present = true;
  bool destroyed = false;
  std::optional<ShortRead> shortRead;  // none: every read delivers what was asked
  bool operator==(const TagState&) const = default;
};

struct TagSession {
  std::optional<RandomNumber> random;  // the last random number the tag handed out
  bool easAfiPresented = false;
  bool destroyPresented = false;
  bool silenced = false;  // a wrong password: the tag ignores everything until RF reset
};

struct TagAnswer {
  enum class Kind { Silent, Done, Error };
  Kind kind = Kind::Silent;
  TagError error = TagError::Unknown;
  std::vector<std::uint8_t> data;
  bool changed = false;  // the command changed what the tag keeps for good

  static TagAnswer silent() { return {}; }
  static TagAnswer done(std::vector<std::uint8_t> data = {}, bool changed = false) {
    return {Kind::Done, TagError::Unknown, std::move(data), changed};
  }
  static TagAnswer fail(TagError error) { return {Kind::Error, error, {}, false}; }
};

// The password as it travels on the air: bytes 0 and 2 XORed with the random number's first
// byte, bytes 1 and 3 with its second. The same operation turns it back.
Password xorWithRandom(const Password& password, const RandomNumber& random);

class SimTag {
 public:
  explicit SimTag(TagState state = {}, TagSession session = {})
      : state_(state), session_(session) {}

  const TagState& state() const { return state_; }
  TagState& state() { return state_; }
  const TagSession& session() const { return session_; }

  // Present, not destroyed and not silenced by a wrong password.
  bool answers() const;
  // The RF field was reset or switched off: everything presented is forgotten.
  void powerDown() { session_ = {}; }

  // Answer to the inventory: DSFID and UID.
  TagAnswer inventory() const;
  // Blocks first to first+count-1, each with a leading security status byte when asked.
  TagAnswer readBlocks(int first, int count, bool withSecurityStatus) const;
  TagAnswer writeBlocks(int first, int count, int blockSize, std::span<const std::uint8_t> data);
  TagAnswer writeAfi(std::uint8_t afi);
  // Information flags, UID, DSFID, AFI, block count - 1, block size - 1, IC reference.
  TagAnswer systemInformation() const;

  TagAnswer setEas();
  TagAnswer resetEas();
  TagAnswer easAlarm() const;
  TagAnswer passwordProtect(bool afi);
  TagAnswer getRandomNumber(RandomNumber random);
  // password as it came over the air (XORed with the random number). Both password commands
  // are executed only when the request is addressed to this tag; otherwise an error answer.
  TagAnswer setPassword(std::uint8_t id, const Password& onAir, bool addressed);
  // The new password takes effect at once: it has to be presented before it opens anything.
  TagAnswer writePassword(std::uint8_t id, const Password& password, bool addressed);
  TagAnswer destroy();

 private:
  Password* passwordOf(std::uint8_t id);
  bool* presentedOf(std::uint8_t id);

  TagState state_;
  TagSession session_;
};

}  // namespace lumisim
