#include "reader/custom_command.h"

#include <cstddef>
#include <optional>
#include <span>

#include "frame/process_state.h"
#include "frame/text_format.h"
#include "reader/iso_request.h"

namespace lumitag {
namespace {

constexpr std::size_t kPasswordBytes = 4;
constexpr int kStatusPasswordRefused = -31;
constexpr int kNoTagAnswered = 0x01;

// The length of a password text up to one byte past the limit: enough to refuse a long text
// without reading further into the caller's buffer than that.
std::size_t boundedLength(const char* text) {
  std::size_t n = 0;
  while (n <= kPasswordBytes && text[n] != '\0') ++n;
  return n;
}

// The hex digits of the password field, or nothing when the caller's text is refused.
std::optional<std::string> passwordField(PasswordField field, const char* text) {
  if (text == nullptr) return std::nullopt;  // never taken for the all-zero password
  std::size_t length = boundedLength(text);
  if (length > kPasswordBytes) return std::nullopt;
  if (field == PasswordField::Destroy && length == 0) return state().config.destroyPassword;
  return passwordToHex(std::string_view(text, length));
}

PasswordId passwordId(PasswordField field) {
  return field == PasswordField::Destroy ? PasswordId::Destroy : PasswordId::EasAfi;
}

void storeRequest(const CustomCommandExport& row, const std::string& uid,
                  const std::optional<std::string>& password) {
  kit::ReaderModule& reader = state().readerModule;
  // The kit keeps a failing store as its last error and the send then fails; the stores'
  // results need no examination of their own.
  if (row.order == StoreOrder::UidFirst) reader.paramSetHex(custom_param::kUid, uid);
  reader.paramSetByte(custom_param::kCommand, static_cast<std::uint8_t>(row.command));
  reader.paramSetByte(custom_param::kModeByte, row.modeByte);
  reader.paramSetByte(custom_param::kAddressing, kAddressed);
  if (row.order == StoreOrder::CommandFirst) reader.paramSetHex(custom_param::kUid, uid);
  if (password) {
    reader.paramSetByte(custom_param::kPasswordId,
                        static_cast<std::uint8_t>(passwordId(row.password)));
    reader.paramSetHex(custom_param::kPassword, *password);
  }
  reader.paramSetByte(custom_param::kManufacturer, ManufacturerCodeNxp);
}

bool succeeded(Judging judging, int result) {
  return result == 0 || (judging == Judging::ZeroOrSilence && result == kNoTagAnswered);
}

int sendAndJudge(const CustomCommandExport& row, ExportFrame& frame, const char* password) {
  std::optional<std::string> field;
  if (row.password != PasswordField::None) {
    field = passwordField(row.password, password);
    if (!field) return frame.fail(kStatusPasswordRefused);
  }
  // The frame has checked the index, so the record exists.
  const std::string& uid = tagRecord(frame.trp()).serialNumber;
  if (row.recordsSerialNumber) frame.info(textf("destroy SN=%s", uid.c_str()));

  storeRequest(row, uid, field);
  int result = state().readerModule.sendReaderCommand(kit::ControlByte::ISOCustAndPropCmd);
  frame.info(statusRecord(row.spec.name, result));

  if (succeeded(row.judging, result)) return frame.ok(result);
  return frame.fail(row.failureStatus == kFailWithResult ? result : row.failureStatus);
}

}  // namespace

std::string statusRecord(const char* name, int result) {
  return textf("%s status: 0x%X (%d)", name, static_cast<unsigned>(result), result);
}

std::string passwordToHex(std::string_view text) {
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::string hex = kit::bytesToHexText(bytes);
  while (hex.size() < 2 * kPasswordBytes) hex.insert(0, "00");
  return hex;
}

int runCustomCommand(const CustomCommandExport& row, int trp, const char* password) {
  return runExport(row.spec, trp,
                   [&](ExportFrame& frame) { return sendAndJudge(row, frame, password); });
}

}  // namespace lumitag
