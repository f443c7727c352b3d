// The simulated tag's rules, one table per command family.
#include <gtest/gtest.h>

#include <functional>

#include "sim/tag.h"

namespace lumitag::test {
namespace {

using lumisim::Password;
using lumisim::RandomNumber;
using lumisim::SimTag;
using lumisim::TagAnswer;
using Kind = lumisim::TagAnswer::Kind;

// Tests lumisim::SimTag by calling its command methods directly and checking each TagAnswer's
// kind, error and changed flag, then state() and session(). Passwords go through present(), which
// draws the fixed random number and sends the password XORed with it in addressed mode. session()
// holds what was presented in the current power cycle. powerDown() ends that and ends the silence
// a wrong password causes, while the protection and destroyed flags in state() survive it. kEasAfi
// and kDestroy are the password ids that setPassword and writePassword take.
constexpr std::uint8_t kEasAfi = 0x10;
constexpr std::uint8_t kDestroy = 0x08;
constexpr Password kPassword{0x12, 0x34, 0x56, 0x78};
constexpr RandomNumber kRandom{0x5A, 0xC3};

// destroy defaults to a value-initialized Password, so tests that need only the EAS/AFI password
// can leave it out.
SimTag tagWithPassword(Password easAfi = kPassword, Password destroy = {}) {
  lumisim::TagState state;
  state.easAfiPassword = easAfi;
  state.destroyPassword = destroy;
  return SimTag(state);
}

// Presents password as a reader does: random number, then the password XORed with it.
TagAnswer present(SimTag& tag, std::uint8_t id, Password password) {
  // The random number must come first; setPassword without one is an error, as a case below shows.
  tag.getRandomNumber(kRandom);
  return tag.setPassword(id, lumisim::xorWithRandom(password, kRandom), true);
}

// With kRandom, the XOR rule puts 0x48, 0xF7, 0x0C, 0xBB on the air.
TEST(SimTagPassword, TravelsXoredByteWiseWithTheRandomNumber) {
  // Bytes 0 and 2 with the random's first byte, 1 and 3 with its second.
  EXPECT_EQ(lumisim::xorWithRandom(kPassword, kRandom),
            (Password{0x12 ^ 0x5A, 0x34 ^ 0xC3, 0x56 ^ 0x5A, 0x78 ^ 0xC3}));
  struct Case {
    const char* what;
    Password onAir;
    Kind answer;
  };
  // Every wrong way of forming the on-air bytes leaves the tag Silent rather than answering an
  // error.
  const Case cases[] = {
      {"the rule", lumisim::xorWithRandom(kPassword, kRandom), Kind::Done},
      {"random bytes swapped", lumisim::xorWithRandom(kPassword, {0xC3, 0x5A}), Kind::Silent},
      {"not XORed", kPassword, Kind::Silent},
      {"password bytes reversed", lumisim::xorWithRandom({0x78, 0x56, 0x34, 0x12}, kRandom),
       Kind::Silent},
  };
  for (const Case& c : cases) {
    SimTag tag = tagWithPassword();
    tag.getRandomNumber(kRandom);
    EXPECT_EQ(tag.setPassword(kEasAfi, c.onAir, true).kind, c.answer) << c.what;
    // Only an accepted password marks the EAS/AFI password as presented.
    EXPECT_EQ(tag.session().easAfiPresented, c.answer == Kind::Done) << c.what;
  }
}

TEST(SimTagPassword, WrongPasswordSilencesTheTagUntilTheFieldIsReset) {
  SimTag tag = tagWithPassword();
  // A wrong password gives Silent, not Error, and answers() stays false for every later command.
  EXPECT_EQ(present(tag, kEasAfi, {0, 0, 0, 0}).kind, Kind::Silent);
  EXPECT_FALSE(tag.answers());
  EXPECT_FALSE(tag.session().easAfiPresented);
  // powerDown ends the silence but does not restore any presentation.
  tag.powerDown();
  EXPECT_TRUE(tag.answers());
  EXPECT_FALSE(tag.session().easAfiPresented);
}

TEST(SimTagPassword, RulesOfSetAndWritePassword) {
  struct Case {
    const char* what;
    std::function<TagAnswer(SimTag&)> run;
    Kind answer;
    Password easAfiAfter;
  };
  // Every case starts from tagWithPassword(), and easAfiAfter shows that only a write made after
  // presenting the old password changes the stored one.
  const Case cases[] = {
      {"set without random number",
       [](SimTag& t) { return t.setPassword(kEasAfi, kPassword, true); }, Kind::Error, kPassword},
      {"unknown password id", [](SimTag& t) { return present(t, 0x04, kPassword); }, Kind::Error,
       kPassword},
      {"write without the old one presented",
       [](SimTag& t) {
         return t.writePassword(kEasAfi, {1, 2, 3, 4}, true);
       },
       Kind::Error, kPassword},
      {"write after the old one",
       [](SimTag& t) {
         present(t, kEasAfi, kPassword);
         return t.writePassword(kEasAfi, {1, 2, 3, 4}, true);
       },
       Kind::Done, Password{1, 2, 3, 4}},
      {"destroy password does not open the EAS/AFI one",
       [](SimTag& t) {
         // A presented destroy password does not count for the EAS/AFI id.
         present(t, kDestroy, {});
         return t.writePassword(kEasAfi, {1, 2, 3, 4}, true);
       },
       Kind::Error, kPassword},
  };
  for (const Case& c : cases) {
    SimTag tag = tagWithPassword();
    EXPECT_EQ(c.run(tag).kind, c.answer) << c.what;
    EXPECT_EQ(tag.state().easAfiPassword, c.easAfiAfter) << c.what;
  }
}

// What the password of id opens: the EAS protection, or the destruction.
TagAnswer protectedOperation(SimTag& tag, std::uint8_t id) {
  // passwordProtect(false) protects EAS and not AFI, as ProtectingOneLeavesTheOtherFree shows.
  return id == kEasAfi ? tag.passwordProtect(false) : tag.destroy();
}

// A written password takes effect at once: what was presented before no longer opens the tag.
TEST(SimTagPassword, WrittenPasswordMustBePresentedBeforeItOpensAnything) {
  const Password fresh{1, 2, 3, 4};
  for (std::uint8_t id : {kEasAfi, kDestroy}) {
    SCOPED_TRACE(int{id});
    SimTag tag = tagWithPassword(kPassword, kPassword);
    ASSERT_EQ(present(tag, id, kPassword).kind, Kind::Done);
    ASSERT_EQ(tag.writePassword(id, fresh, true).kind, Kind::Done);
    EXPECT_EQ(tag.state().easAfiPassword, id == kEasAfi ? fresh : kPassword);
    EXPECT_EQ(tag.state().destroyPassword, id == kDestroy ? fresh : kPassword);
    // The new password has not been presented, so the operation is refused even though the old one
    // was presented a moment ago.
    EXPECT_EQ(protectedOperation(tag, id).kind, Kind::Error);
    // Writing again also needs the new password presented.
    EXPECT_EQ(tag.writePassword(id, kPassword, true).kind, Kind::Error);
    ASSERT_EQ(present(tag, id, fresh).kind, Kind::Done);
    EXPECT_EQ(protectedOperation(tag, id).kind, Kind::Done);
  }
}

TEST(SimTagPassword, OldPasswordAfterAWriteIsAWrongOne) {
  SimTag tag = tagWithPassword();
  present(tag, kEasAfi, kPassword);
  tag.writePassword(kEasAfi, {1, 2, 3, 4}, true);
  // After the write, the old password is a wrong one and silences the tag like any other.
  EXPECT_EQ(present(tag, kEasAfi, kPassword).kind, Kind::Silent);
  EXPECT_FALSE(tag.answers());
}

// Both password commands act only on a request addressed to the tag.
TEST(SimTagPassword, SetAndWriteOutsideAddressedModeAnswerAnErrorAndChangeNothing) {
  SimTag tag = tagWithPassword();
  tag.getRandomNumber(kRandom);
  // false marks the request as unaddressed. It gets OptionNotSupported and presents nothing, and
  // unlike a wrong password it leaves the tag answering.
  TagAnswer set = tag.setPassword(kEasAfi, lumisim::xorWithRandom(kPassword, kRandom), false);
  EXPECT_EQ(set.kind, Kind::Error);
  EXPECT_EQ(set.error, lumisim::TagError::OptionNotSupported);
  EXPECT_FALSE(tag.session().easAfiPresented);
  EXPECT_TRUE(tag.answers());

  ASSERT_EQ(present(tag, kEasAfi, kPassword).kind, Kind::Done);
  TagAnswer write = tag.writePassword(kEasAfi, {1, 2, 3, 4}, false);
  EXPECT_EQ(write.kind, Kind::Error);
  EXPECT_EQ(write.error, lumisim::TagError::OptionNotSupported);
  // Nothing is written, and the earlier presentation stays.
  EXPECT_FALSE(write.changed);
  EXPECT_EQ(tag.state().easAfiPassword, kPassword);
  EXPECT_TRUE(tag.session().easAfiPresented);
}

TEST(SimTagEas, AlarmIsSilenceUnlessEasIsSet) {
  SimTag tag;
  // A new tag has EAS unset, so the alarm gives no answer.
  EXPECT_EQ(tag.easAlarm().kind, Kind::Silent);
  EXPECT_EQ(tag.setEas().kind, Kind::Done);
  EXPECT_TRUE(tag.state().eas);
  EXPECT_EQ(tag.easAlarm().kind, Kind::Done);
  EXPECT_EQ(tag.resetEas().kind, Kind::Done);
  EXPECT_EQ(tag.easAlarm().kind, Kind::Silent);
}

TEST(SimTagProtection, ProtectedEasAndAfiNeedThePasswordOfThisPowerCycle) {
  struct Case {
    const char* what;
    bool protectAfi;
    std::function<TagAnswer(SimTag&)> change;
  };
  const Case cases[] = {
      {"set EAS", false, [](SimTag& t) { return t.setEas(); }},
      {"reset EAS", false, [](SimTag& t) { return t.resetEas(); }},
      {"write AFI", true, [](SimTag& t) { return t.writeAfi(0xC2); }},
  };
  for (const Case& c : cases) {
    SimTag tag = tagWithPassword();
    // Protecting needs the password presented first.
    EXPECT_EQ(tag.passwordProtect(c.protectAfi).kind, Kind::Error) << c.what;  // not presented
    ASSERT_EQ(present(tag, kEasAfi, kPassword).kind, Kind::Done);
    ASSERT_EQ(tag.passwordProtect(c.protectAfi).kind, Kind::Done) << c.what;
    EXPECT_EQ(c.change(tag).kind, Kind::Done) << c.what;
    // powerDown drops the presentation but keeps the protection, so the same change is refused and
    // leaves state() equal to before.
    tag.powerDown();
    const lumisim::TagState before = tag.state();
    EXPECT_EQ(c.change(tag).kind, Kind::Error) << c.what;
    EXPECT_EQ(tag.state(), before) << c.what;
    ASSERT_EQ(present(tag, kEasAfi, kPassword).kind, Kind::Done);
    EXPECT_EQ(c.change(tag).kind, Kind::Done) << c.what;
  }
}

TEST(SimTagProtection, ProtectingOneLeavesTheOtherFree) {
  SimTag tag = tagWithPassword();
  present(tag, kEasAfi, kPassword);
  tag.passwordProtect(false);
  tag.powerDown();
  EXPECT_TRUE(tag.state().easProtected);
  EXPECT_FALSE(tag.state().afiProtected);
  // AFI stays writable because only EAS was protected.
  EXPECT_EQ(tag.writeAfi(0x07).kind, Kind::Done);
  EXPECT_EQ(tag.setEas().kind, Kind::Error);
}

TEST(SimTagDestroy, NeedsTheDestroyPasswordAndSilencesForGood) {
  const Password destroy{0x5A, 0x3C, 0x9E, 0x71};
  SimTag tag = tagWithPassword(kPassword, destroy);
  EXPECT_EQ(tag.destroy().kind, Kind::Error);
  present(tag, kEasAfi, kPassword);
  // Presenting the EAS/AFI password does not open the destroy.
  EXPECT_EQ(tag.destroy().kind, Kind::Error);  // the EAS/AFI password is not the destroy one
  ASSERT_EQ(present(tag, kDestroy, destroy).kind, Kind::Done);
  TagAnswer answer = tag.destroy();
  EXPECT_EQ(answer.kind, Kind::Done);
  EXPECT_TRUE(answer.changed);
  // Destruction outlasts a power cycle: destroyed stays set and the tag no longer answers.
  tag.powerDown();
  EXPECT_TRUE(tag.state().destroyed);
  EXPECT_FALSE(tag.answers());
}

TEST(SimTagMemory, BlocksAreReadAndWrittenWithinTheTwentyEightBlocks) {
  SimTag tag;
  std::vector<std::uint8_t> data(8, 0xAB);
  // The arguments are first block, count, block size and data. Blocks 26 and 27 are the last two
  // of the 28 blocks, numbered 0 to 27.
  EXPECT_EQ(tag.writeBlocks(26, 2, 4, data).kind, Kind::Done);
  TagAnswer read = tag.readBlocks(26, 2, true);
  ASSERT_EQ(read.kind, Kind::Done);
  // With security status, each block comes as a 0 byte then its 4 data bytes, so 2 × 5 = 10 bytes.
  EXPECT_EQ(read.data,
            (std::vector<std::uint8_t>{0, 0xAB, 0xAB, 0xAB, 0xAB, 0, 0xAB, 0xAB, 0xAB, 0xAB}));
  // 27 + 2 would reach block 28, one past the end, for reading and writing alike.
  EXPECT_EQ(tag.readBlocks(27, 2, false).kind, Kind::Error);
  EXPECT_EQ(tag.writeBlocks(27, 2, 4, data).kind, Kind::Error);
  EXPECT_EQ(tag.writeBlocks(0, 2, 8, data).kind, Kind::Error);  // the tag's blocks are 4 bytes
  EXPECT_EQ(tag.writeBlocks(0, 3, 4, data).kind, Kind::Error);  // data too short
  // None of the refused writes touched block 0.
  EXPECT_EQ(tag.state().blocks[0], 0);
}

}  // namespace
}  // namespace lumitag::test
