// The sequences send nothing themselves: each step is the export itself, with its own records,
// frame checks and lastError. A failing step reaches the log twice, once from the step and once
// from the sequence, and leaves the tag as the last successful step left it.
#include "reader/password_sequences.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "lumitag.h"
#include "reader/custom_command.h"

namespace lumitag {
namespace {

constexpr int kStatusWrongTagType = -21;
constexpr int kStatusBadTarget = -30;
constexpr std::uint64_t kUidBit36 = std::uint64_t{1} << 36;

using TagStep = int(LUMITAG_CALL*)(int trp);
using PasswordStep = int(LUMITAG_CALL*)(int trp, const char* password);

// Runs steps on the frame's tag until one returns non-zero; end() then reports that value
// through the frame (WARNING record, lastError, returned unchanged).
class Sequence {
 public:
  explicit Sequence(ExportFrame& frame) : frame_(frame) {}

  Sequence& then(TagStep step) {
    if (status_ == 0) status_ = step(frame_.trp());
    return *this;
  }
  Sequence& then(PasswordStep step, const char* password) {
    if (status_ == 0) status_ = step(frame_.trp(), password);
    return *this;
  }
  int end() { return status_ == 0 ? frame_.ok() : frame_.fail(status_); }

 private:
  ExportFrame& frame_;
  int status_ = 0;
};

const std::string& serialNumberOf(const ExportFrame& frame) {
  return tagRecord(frame.trp()).serialNumber;
}

// The sequences read a null password as "no password".
const char* orEmpty(const char* text) {
  return text != nullptr ? text : "";
}

// The destroy, with its status record written a second time by the sequence.
int LUMITAG_CALL destroyAndRecord(int trp) {
  int result = BibDestroyChip(trp);
  LT_LOG_INFO(statusRecord("BibDestroyChip", result));
  return result;
}

// Set or reset the EAS, presenting the password first when there is one.
int easSequence(ExportFrame& frame, const char* password, TagStep easCommand) {
  const char* text = orEmpty(password);
  Sequence sequence(frame);
  if (text[0] != '\0') {
    if (!isUidBit36Set(serialNumberOf(frame))) return frame.fail(kStatusWrongTagType);
    sequence.then(BibGetRandomNumber).then(BibSetPassword, text);
  }
  return sequence.then(easCommand).end();
}

// Present `presented`, write `newPassword`, present it, and protect the target with it. The
// password pointers are handed on as they are: a null one is refused by the step it reaches.
int passwordSequence(ExportFrame& frame, const char* presented, const char* newPassword,
                     int target) {
  if (!isUidBit36Set(serialNumberOf(frame))) return frame.fail(kStatusWrongTagType);
  if (static_cast<std::uint32_t>(target) > static_cast<std::uint32_t>(ProtectTarget::EasAndAfi)) {
    return frame.fail(kStatusBadTarget);
  }
  Sequence sequence(frame);
  sequence.then(BibGetRandomNumber)
      .then(BibSetPassword, presented)
      .then(BibWritePassword, newPassword)
      .then(BibSetPassword, newPassword);
  auto protect = static_cast<ProtectTarget>(target);
  if (protect != ProtectTarget::Afi) sequence.then(PasswordProtectEAS);
  if (protect != ProtectTarget::Eas) sequence.then(PasswordProtectAFI);
  return sequence.end();
}

// The EAS-only forms write their entry, status and success records around the inner sequence
// and nothing else: no clearing, no check, no lastError of their own.
template <typename Inner>
int easOnlyForm(const ExportSpec& spec, Inner&& inner) {
  return runExport(spec, [&](ExportFrame& frame) {
    int result = inner();
    frame.info(statusRecord(spec.name, result));
    frame.ok();
    return result;
  });
}

}  // namespace

bool isUidBit36Set(std::string serialNumber) {
  std::uint64_t uid = 0;  // a text the conversion refuses leaves 0: the test fails
  kit::hexTextToUInt64(std::move(serialNumber), uid);
  return (uid & kUidBit36) != 0;
}

}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL LtSetEAS(int trp, const char* password) {
  static constexpr lumitag::ExportSpec kSpec{"LtSetEAS", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    return lumitag::easSequence(frame, password, BibSetEAS);
  });
}

LUMITAG_API int LUMITAG_CALL LtResetEAS(int trp, const char* password) {
  static constexpr lumitag::ExportSpec kSpec{"LtResetEAS", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    return lumitag::easSequence(frame, password, BibResetEAS);
  });
}

LUMITAG_API int LUMITAG_CALL LtSetPassword(int trp, const char* password, int target) {
  static constexpr lumitag::ExportSpec kSpec{"LtSetPassword", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    // A fresh tag's password is all zeros, which is what the empty text presents.
    return lumitag::passwordSequence(frame, "", password, target);
  });
}

LUMITAG_API int LUMITAG_CALL LtChangePassword(int trp, const char* oldPassword,
                                              const char* newPassword, int target) {
  static constexpr lumitag::ExportSpec kSpec{"LtChangePassword", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    return lumitag::passwordSequence(frame, oldPassword, newPassword, target);
  });
}

LUMITAG_API int LUMITAG_CALL LtSetPasswordEAS(int trp, const char* password) {
  static constexpr lumitag::ExportSpec kSpec{"LtSetPasswordEAS"};
  return lumitag::easOnlyForm(kSpec, [&] {
    return LtSetPassword(trp, password, static_cast<int>(lumitag::ProtectTarget::Eas));
  });
}

LUMITAG_API int LUMITAG_CALL LtChangePasswordEAS(int trp, const char* oldPassword,
                                                 const char* newPassword) {
  static constexpr lumitag::ExportSpec kSpec{"LtChangePasswordEAS"};
  return lumitag::easOnlyForm(kSpec, [&] {
    return LtChangePassword(trp, oldPassword, newPassword,
                            static_cast<int>(lumitag::ProtectTarget::Eas));
  });
}

LUMITAG_API int LUMITAG_CALL LtDestroyChip(int trp, const char* password) {
  static constexpr lumitag::ExportSpec kSpec{"LtDestroyChip", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    // An empty (or null) password presents the configured destroy password.
    return lumitag::Sequence(frame)
        .then(BibGetRandomNumber)
        .then(BibSetPasswordDestroy, lumitag::orEmpty(password))
        .then(lumitag::destroyAndRecord)
        .end();
  });
}

}  // extern "C"
