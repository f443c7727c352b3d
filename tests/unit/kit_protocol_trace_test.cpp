// The protocol trace: written while LOGPROT is on, passwords never in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/kit_errors.h"
#include "kit/protocol_layer.h"
#include "kit/protocol_trace.h"
#include "unit/kit_on_sim.h"

namespace lumitag::test {
namespace {

namespace fs = std::filesystem;

// In a trace this UID appears as the bytes E0 04 01 30 87 65 43 21.
constexpr const char* kUid = "E004013087654321";

// Each test runs with a fresh temporary directory, named by process id, as the current directory,
// and reads the trace file from that directory.
class KitProtocolTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("lumitag-trace-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    lumisim::Field field;
    // The field holds one tag, the one with kUid.
    field.tags = {simTag(kUid)};
    kit_ = std::make_unique<KitOnSim>(std::move(field));
  }
  void TearDown() override {
    // The kit is destroyed before the old directory is restored and the temporary one removed.
    kit_.reset();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  std::string trace() const {
    // A missing file reads as empty text.
    std::ifstream in(dir_ / kit::kProtocolTraceFile, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path previous_;
  fs::path dir_;
  std::unique_ptr<KitOnSim> kit_;
};

// Password commands are sent with 0x10 and the passwords 00000000 and 12345678. Neither byte
// sequence may appear in the trace, and the password bytes in the send line show as **.
TEST_F(KitProtocolTrace, RequestsAndAnswersAreTracedWithPasswordsMasked) {
  ASSERT_EQ(kit_->custom(0xB2, kUid), 0);
  ASSERT_EQ(kit_->password(0xB3, kUid, 0x10, "00000000"), 0);
  ASSERT_EQ(kit_->password(0xB4, kUid, 0x10, "12345678"), 0);
  ASSERT_EQ(kit_->password(0xB3, kUid, 0x10, "12345678"), 0);
  const std::string text = trace();
  EXPECT_NE(text.find(" send 0xB1: B2 01 04 E0 04 01 30 87 65 43 21\n"), std::string::npos);
  EXPECT_NE(text.find(" send 0xB1: B4 01 04 E0 04 01 30 87 65 43 21 10 ** ** ** **\n"),
            std::string::npos);
  EXPECT_NE(text.find(" recv 0xB1: status 0x00\n"), std::string::npos);
  EXPECT_EQ(text.find("12 34 56 78"), std::string::npos);
  EXPECT_EQ(text.find("00 00 00 00"), std::string::npos);
}

// An injected fault makes command 0x69 fail with -4031, and the trace logs the error code instead
// of a status byte.
TEST_F(KitProtocolTrace, KitErrorsAreTracedAsSuch) {
  kit_->field().faults.push_back({"69", -4031, {}});
  EXPECT_EQ(kit_->rfReset(), -4031);
  EXPECT_NE(trace().find(" recv 0x69: error -4031\n"), std::string::npos);
}

// Turning LOGPROT off through the handle means no file is created. Turning it back on creates the
// file on the next command.
TEST_F(KitProtocolTrace, NothingIsWrittenWhileLogprotIsOff) {
  const int handle = kit_->reader.protocolHandle();
  ASSERT_GT(handle, 0);
  ASSERT_EQ(kit::FEISC_SetReaderPara(handle, "LOGPROT", "0"), 0);
  ASSERT_EQ(kit_->rfReset(), 0);
  EXPECT_FALSE(fs::exists(dir_ / kit::kProtocolTraceFile));
  ASSERT_EQ(kit::FEISC_SetReaderPara(handle, "LOGPROT", "1"), 0);
  ASSERT_EQ(kit_->rfReset(), 0);
  EXPECT_TRUE(fs::exists(dir_ / kit::kProtocolTraceFile));
}

// A new handle starts with LOGPROT at 0, accepts only 0 or 1, and refuses unknown names. After
// deletion the handle is unknown to both set and delete.
TEST(KitProtocolLayer, ReaderParametersByHandle) {
  const int handle = kit::FEISC_NewReader(0);
  ASSERT_GT(handle, 0);
  std::string value;
  EXPECT_EQ(kit::FEISC_GetReaderPara(handle, "LOGPROT", value), 0);
  EXPECT_EQ(value, "0");
  EXPECT_EQ(kit::FEISC_SetReaderPara(handle, "LOGPROT", "2"), kit::kErrReaderParaValue);
  EXPECT_EQ(kit::FEISC_SetReaderPara(handle, "BAUD", "1"), kit::kErrUnknownReaderPara);
  EXPECT_EQ(kit::FEISC_DeleteReader(handle), 0);
  EXPECT_EQ(kit::FEISC_SetReaderPara(handle, "LOGPROT", "1"), kit::kErrUnknownHandle);
  EXPECT_EQ(kit::FEISC_DeleteReader(handle), kit::kErrUnknownHandle);
}

}  // namespace
}  // namespace lumitag::test
