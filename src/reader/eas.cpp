// The EAS (electronic article surveillance) state of a tag: set, reset, and the alarm command,
// which a tag answers only while its EAS is set. The state lives on the tag; the library keeps
// no copy of it.
#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"
#include "reader/custom_command.h"

namespace lumitag {
namespace {

constexpr CustomCommandExport kSetEas{
    {"BibSetEAS", kFrameTag}, CustomCommand::SetEas, 0x00, StoreOrder::UidFirst,
    PasswordField::None,      Judging::ZeroOnly,     -27};
constexpr CustomCommandExport kResetEas{
    {"BibResetEAS", kFrameTag}, CustomCommand::ResetEas, 0x00, StoreOrder::UidFirst,
    PasswordField::None,        Judging::ZeroOnly,       -28};
// Silence (0x01) is the tag's way of saying its EAS is not set; any other non-zero result is
// handed back as it is.
constexpr CustomCommandExport kEasAlarm{
    {"BibEASAlarm", kFrameTag}, CustomCommand::EasAlarm, 0x00,           StoreOrder::CommandFirst,
    PasswordField::None,        Judging::ZeroOrSilence,  kFailWithResult};

constexpr int kStatusEasUnknown = -25;

// The alarm's answer as the EAS state: 1 set, 0 not set, -25 unknown.
int easState(int alarmResult) {
  if (alarmResult == 0) return 1;
  if (alarmResult == 1) return 0;
  return kStatusEasUnknown;
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibSetEAS(int trp) {
  return lumitag::runCustomCommand(lumitag::kSetEas, trp);
}

LUMITAG_API int LUMITAG_CALL BibResetEAS(int trp) {
  return lumitag::runCustomCommand(lumitag::kResetEas, trp);
}

LUMITAG_API int LUMITAG_CALL BibEASAlarm(int trp) {
  return lumitag::runCustomCommand(lumitag::kEasAlarm, trp);
}

LUMITAG_API int LUMITAG_CALL BibGetEAS(int trp) {
  static constexpr lumitag::ExportSpec kSpec{"BibGetEAS", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [](lumitag::ExportFrame& frame) {
    int value = lumitag::easState(BibEASAlarm(frame.trp()));
    frame.info(lumitag::statusRecord(kSpec.name, value));
    if (value == lumitag::kStatusEasUnknown) return frame.fail(value);
    return frame.ok(value);
  });
}

}  // extern "C"
