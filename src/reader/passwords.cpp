// A tag's passwords and what they guard: the random number that must come before a password,
// presenting the EAS/AFI or destroy password, writing a new EAS/AFI password, putting the EAS
// state or the AFI under that password, and destroying the tag.
//
// A destroyed tag keeps its record in the tag table (UID and memory image) until the next
// inventory; only the tag itself falls silent.
#include "lumitag.h"
#include "reader/custom_command.h"

namespace lumitag {
namespace {

constexpr std::uint8_t kProtectEas = 0x00;
constexpr std::uint8_t kProtectAfi = 0x10;  // mode bit 4: the AFI, not the EAS state

constexpr CustomCommandExport kPasswordProtectEas{{"PasswordProtectEAS", kFrameTag},
                                                  CustomCommand::PasswordProtect,
                                                  kProtectEas,
                                                  StoreOrder::CommandFirst,
                                                  PasswordField::None,
                                                  Judging::ZeroOnly,
                                                  -26};
constexpr CustomCommandExport kPasswordProtectAfi{{"PasswordProtectAFI", kFrameTag},
                                                  CustomCommand::PasswordProtect,
                                                  kProtectAfi,
                                                  StoreOrder::CommandFirst,
                                                  PasswordField::None,
                                                  Judging::ZeroOnly,
                                                  -29};
// The random number stays in the reader for the password that follows. It clears no result
// text and tests no connection; its index is still checked, so nothing outside the tag table
// is read (with no connection the send itself fails: -22).
constexpr CustomCommandExport kGetRandomNumber{{"BibGetRandomNumber", kStepIndex},
                                               CustomCommand::GetRandomNumber,
                                               0x00,
                                               StoreOrder::CommandFirst,
                                               PasswordField::None,
                                               Judging::ZeroOnly,
                                               -22};
constexpr CustomCommandExport kSetPassword{
    {"BibSetPassword", kFrameTag}, CustomCommand::SetPassword, 0x00, StoreOrder::CommandFirst,
    PasswordField::EasAfi,         Judging::ZeroOnly,          -23};
constexpr CustomCommandExport kSetPasswordDestroy{{"BibSetPasswordDestroy", kFrameTag},
                                                  CustomCommand::SetPassword,
                                                  0x00,
                                                  StoreOrder::CommandFirst,
                                                  PasswordField::Destroy,
                                                  Judging::ZeroOnly,
                                                  -23};
constexpr CustomCommandExport kWritePassword{{"BibWritePassword", kFrameTag},
                                             CustomCommand::WritePassword,
                                             0x00,
                                             StoreOrder::CommandFirst,
                                             PasswordField::EasAfi,
                                             Judging::ZeroOnly,
                                             -24};
// The reader's own answer is the failure: a tag that does not answer leaves 0x01.
constexpr CustomCommandExport kDestroyChip{{"BibDestroyChip", kFrameTag},
                                           CustomCommand::Destroy,
                                           0x00,
                                           StoreOrder::CommandFirst,
                                           PasswordField::None,
                                           Judging::ZeroOnly,
                                           kFailWithResult,
                                           true};

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL PasswordProtectEAS(int trp) {
  return lumitag::runCustomCommand(lumitag::kPasswordProtectEas, trp);
}

LUMITAG_API int LUMITAG_CALL PasswordProtectAFI(int trp) {
  return lumitag::runCustomCommand(lumitag::kPasswordProtectAfi, trp);
}

LUMITAG_API int LUMITAG_CALL BibGetRandomNumber(int trp) {
  return lumitag::runCustomCommand(lumitag::kGetRandomNumber, trp);
}

LUMITAG_API int LUMITAG_CALL BibSetPassword(int trp, const char* password) {
  return lumitag::runCustomCommand(lumitag::kSetPassword, trp, password);
}

LUMITAG_API int LUMITAG_CALL BibWritePassword(int trp, const char* password) {
  return lumitag::runCustomCommand(lumitag::kWritePassword, trp, password);
}

LUMITAG_API int LUMITAG_CALL BibSetPasswordDestroy(int trp, const char* password) {
  return lumitag::runCustomCommand(lumitag::kSetPasswordDestroy, trp, password);
}

LUMITAG_API int LUMITAG_CALL BibDestroyChip(int trp) {
  return lumitag::runCustomCommand(lumitag::kDestroyChip, trp);
}

}  // extern "C"
