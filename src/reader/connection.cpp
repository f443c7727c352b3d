// BibOpenReader, BibCloseReader, getReaderIsConnected and BibSwitchOffRF. The connection is
// open exactly while the reader object's port is: the library keeps no flag of its own. Opening
// also reads the data model settings, so a changed configuration takes effect at the next open
// that finds the reader closed.
#include "reader/connection.h"

#include <limits>

#include "frame/config.h"
#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr int kScanOption = 15;
constexpr int kIsoTableEntries = 32;
constexpr const char* kRfFlag = "03 10 01 01 01 00 00";  // 0 = RF field off

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool acceptedDataModel(std::int32_t model) {
  return model == 60 || model == 134 || model == 160 || model == 170;
}

// The [DefaultDataModel] keys: the model always, the AFI values only for an accepted model.
bool readDataModelSettings() {
  ConfigSettings& config = state().config;
  config.defaultDataModel = readIniInt("DefaultDataModel", "IsoItemLabel", 60);
  if (!acceptedDataModel(config.defaultDataModel)) return false;
  const std::string& ini = state().iniPath;
  config.afiIn = parseHexNumber(readIniString(ini, "DefaultDataModel", "AFIIn", "7"));
  config.afiOut = parseHexNumber(readIniString(ini, "DefaultDataModel", "AFIOut", "C2"));
  LT_LOG_INFO(
      textf("DM: %d, AfiIn: %d, AfiOut: %d", config.defaultDataModel, config.afiIn, config.afiOut));
  return true;
}

// Fails when the scan list does not hold exactly one reader: none -6, several -5.
int readerCountStatus(int count) {
  if (count > 1) return -5;
  if (count < 1) return -6;
  return 0;
}

}  // namespace

std::int32_t parseHexNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      i + 2 < text.size() && hexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
    value = std::min<std::int64_t>(value * 16 + hexDigit(text[i]), kLimit + 1);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit));
}

}  // namespace lumitag

extern "C" LUMITAG_API int LUMITAG_CALL BibOpenReader(void) {
  static constexpr lumitag::ExportSpec kSpec{"BibOpenReader", lumitag::kStepNone};
  return lumitag::runExport(kSpec, [](lumitag::ExportFrame& f) {
    using namespace lumitag;
    kit::ReaderModule& reader = state().readerModule;
    if (reader.portIsOpen()) return f.ok();
    kit::FEUSB_Scan(kScanOption, nullptr);
    // A description of the hardware that could not be read is worth a line of its own.
    if (std::string problem = kit::FEUSB_Diagnostic(); !problem.empty()) f.info(problem);
    if (kit::FEUSB_GetScanListSize() == 0) return f.fail(-6);
    if (!readDataModelSettings()) return f.fail(-3);
    if (kit::FEUSB_GetScanListSize() > 1) return f.fail(-5);
    // The list may have changed since the first question: connecting is only sound with
    // exactly one reader, and anything else is reported rather than passed off as success.
    if (int status = readerCountStatus(kit::FEUSB_GetScanListSize()); status != 0) {
      return f.fail(status);
    }
    if (reader.attachUsbReader() < 0) return f.fail(-7);
    reader.identifyReader();
    reader.isoTableCreate(kit::kIsoTableKind, kIsoTableEntries);
    return f.ok();
  });
}

extern "C" LUMITAG_API int LUMITAG_CALL BibSwitchOffRF(void) {
  static constexpr lumitag::ExportSpec kSpec{"BibSwitchOffRF", lumitag::kFrameConnection};
  return lumitag::runExport(kSpec, [](lumitag::ExportFrame& f) {
    using namespace lumitag;
    kit::ReaderModule& reader = state().readerModule;
    reader.paramSetByte(kRfFlag, 0);
    // A reader status (no tag, for instance) still means the field is off.
    if (reader.sendReaderCommand(kit::ControlByte::RFOnOff) < 0) return f.fail(-35);
    return f.ok();
  });
}

extern "C" LUMITAG_API int LUMITAG_CALL BibCloseReader(void) {
  static constexpr lumitag::ExportSpec kSpec{"BibCloseReader", lumitag::kFrameConnection};
  return lumitag::runExport(kSpec, [](lumitag::ExportFrame& f) {
    using namespace lumitag;
    // The close goes on when the field could not be switched off; its status stays in lastError.
    BibSwitchOffRF();
    if (state().readerModule.closeReaderPort() < 0) return f.fail(-8);
    state().tagTable.clear();
    return f.ok();
  });
}

extern "C" LUMITAG_API unsigned char LUMITAG_CALL getReaderIsConnected(void) {
  static constexpr lumitag::ExportSpec kSpec{"getReaderIsConnected", lumitag::kStepNone};
  const int connected = lumitag::runExport(
      kSpec, [](lumitag::ExportFrame&) { return lumitag::readerConnected() ? 1 : 0; });
  return connected == 1 ? 1 : 0;
}
