/*
 * Runs the shared steps before an export's own work, chosen by the spec's step bits, in a fixed
 * order: entry record, clear, connection, index, CRC. The index check comes before the CRC step
 * because crcMatches reads the tag record at trp.
 */
#include "frame/export_frame.h"

#include "frame/process_state.h"
#include "frame/text_format.h"

namespace lumitag {

bool readerConnected() {
  return state().readerModule.portIsOpen();
}

void ExportFrame::info(const std::string& message) const {
  LT_LOG_INFO(message);
}

void ExportFrame::trace(const char* message) const {
  if (spec_.steps & kStepTrace) LT_LOG_INFO(message);
}

int ExportFrame::enter() {
  LT_LOG_INFO(spec_.name);
  if (spec_.steps & kStepTrace) LT_LOG_INFO(textf("trp=%d", trp_));
  if (spec_.steps & kStepClear) clearResultText();
  if (spec_.steps & kStepConnection) {
    if (!readerConnected()) return fail(-6);
    trace("CHECK_CONNECTION .. OK");
  }
  if (spec_.steps & kStepIndex) {
    const TagTable& table = state().tagTable;
    // The index failure bypasses fail, so it sets lastError but writes no WARNING record.
    if (trp_ < 0 || static_cast<std::size_t>(trp_) >= table.size()) {
      state().lastError = -14;
      return -14;
    }
    trace("CHECK_INDEX .. OK");
  }
  if (spec_.steps & kStepCrc) {
    // A spec with kStepCrc but no crcMatches passes the CRC step.
    if (spec_.crcMatches != nullptr && !spec_.crcMatches(trp_)) return fail(-10);
    trace("CHECK_CRC .. OK");
  }
  return 0;
}

int ExportFrame::fail(int status) {
  LT_LOG_WARNING(textf("%d", status));
  state().lastError = status;
  return status;
}

int ExportFrame::ok(int result) {
  LT_LOG_INFO(textf("%s -> OK", spec_.name));
  return result;
}

}  // namespace lumitag
