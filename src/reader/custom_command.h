// The tag maker's custom commands (reader host command 0xB1, IC manufacturer 0x04): EAS set,
// reset and alarm, password protection, random number, set and write password, destroy.
//
// Every one of them is filled, sent and judged the same way, so each export that sends one is
// a row of CustomCommandExport and runCustomCommand does the rest:
//   1. the export frame (entry record, result text cleared, connection and index checks, as the
//      row's spec says);
//   2. for a command that carries a password: the password text (at most 4 bytes, -31 for a
//      longer text or a null pointer, nothing sent);
//   3. the request fields in protocol memory, in the row's order (the mode byte always before
//      the addressing bits, which only change bits 0 to 2 of it);
//   4. the send, then the INFO record "<name> status: 0x%X (%d)" with the result, whatever it is;
//   5. the judging: 0 succeeds; 0x01 (no tag answered) succeeds only where silence is an
//      answer (the EAS alarm); anything else fails with the row's status or, where the row
//      says so, with the result itself.
// Request fields stay in protocol memory between commands, so every command stores every field
// it uses on every call. No password text ever reaches a record or a result text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/export_frame.h"

namespace lumitag {

enum class CustomCommand : std::uint8_t {
  SetEas = 0xA2,
  ResetEas = 0xA3,
  EasAlarm = 0xA5,
  PasswordProtect = 0xA6,
  GetRandomNumber = 0xB2,
  SetPassword = 0xB3,
  WritePassword = 0xB4,
  Destroy = 0xB9,
};

// Which of the tag's passwords a set or write password command names.
enum class PasswordId : std::uint8_t {
  Destroy = 0x08,
  EasAfi = 0x10,
};

inline constexpr std::uint8_t ManufacturerCodeNxp = 0x04;

// Where the request fields lie in protocol memory.
namespace custom_param {
inline constexpr const char* kCommand = "03 10 11 00 01 00 00";
inline constexpr const char* kModeByte = "03 10 11 01 01 00 00";
inline constexpr const char* kAddressing = "03 10 11 01 01 00 03";  // mode bits 0-2
inline constexpr const char* kManufacturer = "03 10 11 02 01 00 00";
inline constexpr const char* kUid = "03 10 11 06 08 00 00";
inline constexpr const char* kPasswordId = "03 10 12 09 01 00 00";
inline constexpr const char* kPassword = "03 10 12 10 04 00 00";
}  // namespace custom_param

// The order of the stores: the EAS set and reset store the UID first, the other commands
// after the mode byte. Only the mode byte before the addressing bits matters to the reader.
enum class StoreOrder { UidFirst, CommandFirst };

// The password a command carries.
enum class PasswordField {
  None,
  EasAfi,   // the caller's text as passwordToHex makes it
  Destroy,  // the same, or the configured destroy password for an empty text
};

enum class Judging {
  ZeroOnly,       // 0 succeeds, every other result fails
  ZeroOrSilence,  // 0 and 0x01 succeed and are returned as they are
};

// failureStatus of a command whose failure is the result of the send itself.
inline constexpr int kFailWithResult = 0;

struct CustomCommandExport {
  ExportSpec spec;
  CustomCommand command;
  std::uint8_t modeByte;  // before the addressing bits: 0x00, or 0x10 to protect the AFI
  StoreOrder order;
  PasswordField password;
  Judging judging;
  int failureStatus;                 // or kFailWithResult
  bool recordsSerialNumber = false;  // "destroy SN=%s" before the stores
};

// Runs the export that `row` describes on tag trp; password is read only by rows that carry one.
int runCustomCommand(const CustomCommandExport& row, int trp, const char* password = nullptr);

// The 8 hex digits of the password field for a text of 0 to 4 bytes: zero bytes first, as many
// as the text is shorter than 4, then the text's bytes in order.
std::string passwordToHex(std::string_view text);

// The status record of a command, the form all of them share: "<name> status: 0x%X (%d)".
std::string statusRecord(const char* name, int result);

}  // namespace lumitag
