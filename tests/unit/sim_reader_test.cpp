// The simulated reader on the host protocol: addressing, the reader's part in presenting a
// password, RF reset, injected faults, and what is not modelled.
#include <gtest/gtest.h>

#include "sim/simulated_reader.h"
#include "unit/kit_on_sim.h"

namespace lumitag::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using lumisim::ReaderStatus;

// Drives lumisim::SimulatedReader through transceive(control, request) over a World of two tags,
// and checks each Reply's status and data bytes. SetUp gives the first tag a password and fixes
// the World's random number, so a random-number, password and protected-command exchange can be
// replayed byte for byte. Tests reach the World's tag state through tag(i), both to arrange cases
// (absent, destroyed, short reads) and to see what a command changed. kUid1 and kUid2 are the byte
// forms of the two UIDs that SetUp gives the tags.
constexpr std::uint8_t kUid1[] = {0xE0, 0x04, 0x01, 0x10, 0x12, 0x34, 0x56, 0x78};
constexpr std::uint8_t kUid2[] = {0xE0, 0x04, 0x01, 0x30, 0x87, 0x65, 0x43, 0x21};

int status(ReaderStatus s) {
  return static_cast<int>(s);
}

class SimReader : public ::testing::Test {
 protected:
  void SetUp() override {
    field_.tags = {simTag("E004011012345678"), simTag("E004013087654321")};
    field_.tags[0].state().easAfiPassword = {0x12, 0x34, 0x56, 0x78};
    world_ = std::make_unique<lumisim::World>(field_);
    // Every random number a tag draws is {0x5A, 0xC3}, which the first test expects back from
    // command 0xB2.
    world_->setRandomSource([] { return lumisim::RandomNumber{0x5A, 0xC3}; });
    reader_ = std::make_unique<lumisim::SimulatedReader>(*world_);
  }

  lumisim::Reply send(std::uint8_t control, Bytes request) {
    return reader_->transceive(control, request);
  }
  // A custom command to tag 1, addressed, with what follows the UID.
  lumisim::Reply custom(std::uint8_t command, Bytes rest = {}, const std::uint8_t* uid = kUid1) {
    // The second byte 0x01 makes the request addressed, and the unaddressed tests send 0x00 there
    // instead. The third byte is the one the "other manufacturer" case varies, and the eight UID
    // bytes follow it.
    Bytes request{command, 0x01, 0x04};
    request.insert(request.end(), uid, uid + 8);
    request.insert(request.end(), rest.begin(), rest.end());
    return send(0xB1, request);
  }
  lumisim::TagState& tag(std::size_t i) { return world_->field().tags.at(i).state(); }

  lumisim::Field field_;
  std::unique_ptr<lumisim::World> world_;
  std::unique_ptr<lumisim::SimulatedReader> reader_;
};

TEST_F(SimReader, ReaderXorsThePlainPasswordWithTheTagsRandomNumber) {
  // The tag's password is sent un-XORed, so status 0 shows that the reader XORs it with the random
  // number fetched just before; 0xA6 then sets easProtected.
  ASSERT_EQ(custom(0xB2).data, (Bytes{0x5A, 0xC3}));
  EXPECT_EQ(custom(0xB3, {0x10, 0x12, 0x34, 0x56, 0x78}).status, 0);
  EXPECT_EQ(custom(0xA6).status, 0);
  EXPECT_TRUE(tag(0).easProtected);
}

TEST_F(SimReader, WrongPasswordMakesTheTagDeafUntilRfReset) {
  custom(0xB2);
  // Reversed password bytes silence the tag, and the reader reports NoTag rather than a tag error.
  EXPECT_EQ(custom(0xB3, {0x10, 0x78, 0x56, 0x34, 0x12}).status, status(ReaderStatus::NoTag));
  for (std::uint8_t command : Bytes{0xA2, 0xB2, 0xA5}) {
    EXPECT_EQ(custom(command).status, status(ReaderStatus::NoTag)) << int{command};
  }
  // The first data byte of the inventory answer is the number of tags found.
  EXPECT_EQ(send(0xB0, {0x01, 0x00}).data[0], 1);  // only the other tag in the inventory
  EXPECT_EQ(custom(0xA2, {}, kUid2).status, 0);    // the other tag is not affected
  // The RF reset (control 0x69) ends the silence, so the next addressed command to tag 1 succeeds.
  EXPECT_EQ(send(0x69, {}).status, 0);
  EXPECT_EQ(custom(0xA2).status, 0);
}

TEST_F(SimReader, RfResetAndRfOffForgetThePresentedPassword) {
  for (auto [control, request] : {std::pair{0x69, Bytes{}}, std::pair{0x6A, Bytes{0x00}}}) {
    // SetUp runs again so each control starts from a fresh World with nothing presented.
    SetUp();
    tag(0).easProtected = true;
    custom(0xB2);
    ASSERT_EQ(custom(0xB3, {0x10, 0x12, 0x34, 0x56, 0x78}).status, 0);
    EXPECT_EQ(custom(0xA2).status, 0);
    EXPECT_EQ(send(static_cast<std::uint8_t>(control), request).status, 0);
    // With the presentation forgotten, 0xA3 on the protected tag is refused, and eas, set by the
    // earlier 0xA2, stays true.
    EXPECT_EQ(custom(0xA3).status, status(ReaderStatus::TagError)) << control;
    EXPECT_TRUE(tag(0).eas);
  }
}

TEST_F(SimReader, SetPasswordWithoutARandomNumberFromThatTagIsRefused) {
  // Tag 2 draws the random number, so tag 1 has none when the set-password command reaches it.
  custom(0xB2, {}, kUid2);
  EXPECT_EQ(custom(0xB3, {0x10, 0x12, 0x34, 0x56, 0x78}).status, status(ReaderStatus::TagError));
}

TEST_F(SimReader, NonAddressedRequestsNeedExactlyOneTag) {
  // Mode byte 0x00 names no UID, so with both tags present the reader reports Collision.
  EXPECT_EQ(send(0xB0, {0x2B, 0x00}).status, status(ReaderStatus::Collision));
  tag(1).present = false;
  lumisim::Reply info = send(0xB0, {0x2B, 0x00});
  EXPECT_EQ(info.status, 0);
  EXPECT_TRUE(std::equal(kUid1, kUid1 + 8, info.data.begin() + 1));
  tag(0).destroyed = true;
  EXPECT_EQ(send(0xB0, {0x2B, 0x00}).status, status(ReaderStatus::NoTag));
  EXPECT_EQ(send(0xB0, {0x01, 0x00}).status, status(ReaderStatus::NoTag));
}

// The password commands are refused by a tag that is not addressed, also when it is the only
// one in the field.
TEST_F(SimReader, PasswordCommandsOutsideAddressedModeGetAnErrorAnswer) {
  tag(1).present = false;
  // Only tag 1 is present, so the unaddressed requests below reach it. This random number is still
  // used by the addressed set at the end.
  ASSERT_EQ(custom(0xB2).status, 0);
  for (std::uint8_t command : Bytes{0xB3, 0xB4}) {
    lumisim::Reply reply = send(0xB1, {command, 0x00, 0x04, 0x10, 0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(reply.status, status(ReaderStatus::TagError)) << int{command};
    EXPECT_EQ(reply.data, (Bytes{0x03})) << int{command};
  }
  EXPECT_EQ(custom(0xA6).status, status(ReaderStatus::TagError));  // nothing was presented
  // The refused attempts did not spend the random number, so the addressed set now succeeds.
  EXPECT_EQ(custom(0xB3, {0x10, 0x12, 0x34, 0x56, 0x78}).status, 0);
  EXPECT_EQ(custom(0xA6).status, 0);
}

TEST_F(SimReader, TagErrorAnswersCarryTheirCode) {
  lumisim::Reply reply = custom(0xB9);
  EXPECT_EQ(reply.status, status(ReaderStatus::TagError));
  EXPECT_EQ(reply.data, (Bytes{0x0F}));
}

TEST_F(SimReader, InjectedFaultsReplaceTheCommandAndCountDown) {
  // Each fault gives control:command, a status to answer instead, and an optional count, and
  // matching ignores case. The first fault answers twice and drops to 0, the second has no count
  // and keeps answering, and "69" names a control alone.
  field_.faults = {{"b1:a2", 0x84, 2}, {"B1:A2", -4030, {}}, {"69", 1, {}}};
  // World and reader are built again so they start from the field_ that now holds the faults.
  world_ = std::make_unique<lumisim::World>(field_);
  reader_ = std::make_unique<lumisim::SimulatedReader>(*world_);
  EXPECT_EQ(custom(0xA2).status, 0x84);
  EXPECT_EQ(custom(0xA2).status, 0x84);
  EXPECT_EQ(custom(0xA2).status, -4030);
  EXPECT_EQ(custom(0xA2).status, -4030);
  EXPECT_FALSE(tag(0).eas);  // a replaced command does not reach the tag
  EXPECT_EQ(world_->field().faults[0].count, 0);
  EXPECT_EQ(send(0x69, {}).status, 1);
  EXPECT_EQ(custom(0xA3).status, 0);  // other commands are not affected
}

// A read the field file cuts short still answers with status 0, and its count and block size
// say what it delivers: the first blocks asked for, each with the first bytes of the block.
TEST_F(SimReader, AShortReadDeliversFewerOrSmallerBlocksWithStatusZero) {
  struct Case {
    const char* what;
    std::optional<lumisim::ShortRead> shortRead;
    std::uint8_t mode;  // addressed, with or without the security status bytes
    std::size_t blocks;
    std::size_t blockSize;
  };
  const Case cases[] = {
      {"whole read", std::nullopt, 0x09, 28, 4},
      {"20 blocks", lumisim::ShortRead{20, 4}, 0x09, 20, 4},
      {"no block", lumisim::ShortRead{0, 4}, 0x09, 0, 4},
      {"blocks of 2 bytes", lumisim::ShortRead{28, 2}, 0x09, 28, 2},
      {"blocks of 3 bytes, no security status", lumisim::ShortRead{28, 3}, 0x01, 28, 3},
      {"10 blocks of 1 byte", lumisim::ShortRead{10, 1}, 0x09, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tag(0).shortRead = c.shortRead;
    Bytes request{0x23, c.mode};
    request.insert(request.end(), kUid1, kUid1 + 8);
    request.insert(request.end(), {0, 28});

    const lumisim::Reply reply = send(0xB0, request);

    EXPECT_EQ(reply.status, 0);
    // The reply is the block count, the block size, then per block an optional security byte 0 and
    // the first blockSize bytes of a 4-byte block. For example, 20 blocks in mode 0x09 give 2 + 20
    // × 5 = 102 bytes.
    Bytes expected{static_cast<std::uint8_t>(c.blocks), static_cast<std::uint8_t>(c.blockSize)};
    for (std::size_t k = 0; k < c.blocks; ++k) {
      if (c.mode == 0x09) expected.push_back(0);
      for (std::size_t i = 0; i < c.blockSize; ++i) expected.push_back(tag(0).blocks[k * 4 + i]);
    }
    EXPECT_EQ(reply.data, expected);
  }
}

TEST_F(SimReader, WhatIsNotModelledIsRefusedLoudly) {
  struct Case {
    const char* what;
    std::uint8_t control;
    Bytes request;
    ReaderStatus status;
  };
  const Case cases[] = {
      {"reader command 0x66", 0x66, {}, ReaderStatus::UnknownCommand},
      {"ISO command 0x22", 0xB0, {0x22, 0x00}, ReaderStatus::UnknownCommand},
      {"selected mode", 0xB0, {0x23, 0x02, 0, 28}, ReaderStatus::ParameterError},
      {"custom command 0xA4", 0xB1, {0xA4, 0x00, 0x04}, ReaderStatus::UnknownCommand},
      {"other manufacturer", 0xB1, {0xA2, 0x00, 0x07}, ReaderStatus::ParameterError},
      {"short request", 0xB0, {0x23}, ReaderStatus::LengthError},
      {"password missing", 0xB1, {0xB3, 0x00, 0x04, 0x10}, ReaderStatus::LengthError},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(send(c.control, c.request).status, status(c.status)) << c.what;
    std::string said = testing::internal::GetCapturedStderr();
    // Only length errors are exempt from the "not modelled" message.
    if (c.status != ReaderStatus::LengthError) {
      EXPECT_NE(said.find("not modelled"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace lumitag::test
