// Placeholder of the reader object until the kit and the simulated reader are in: it holds the
// last kit error and answers every other operation with an error.
#include "kit/reader_module.h"

namespace lumitag::kit {

namespace {
constexpr int kNotModelled = -4099;
}

class ReaderModuleImpl {
 public:
  int lastError = 0;
};

ReaderModule::ReaderModule() : impl_(std::make_unique<ReaderModuleImpl>()) {}
ReaderModule::~ReaderModule() = default;

int ReaderModule::sendReaderCommand(ControlByte) { return kNotModelled; }
int ReaderModule::paramSetByte(std::string_view, std::uint8_t) { return kNotModelled; }
int ReaderModule::paramSetHex(std::string_view, std::string) { return kNotModelled; }
int ReaderModule::paramGetByte(std::string_view, std::uint8_t&) { return kNotModelled; }
int ReaderModule::paramGetInt(std::string_view paramId, std::int32_t& value) {
  if (paramId == "03 10 00 01 04 00 00") {
    value = impl_->lastError;
    return 0;
  }
  return kNotModelled;
}
int ReaderModule::isoTableCreate(int, int) { return kNotModelled; }
int ReaderModule::isoTableClear(int, std::uint32_t) { return kNotModelled; }
int ReaderModule::isoTableLength(int) const { return 0; }
int ReaderModule::isoTableGetHex(int, int, IsoItem, std::string&) { return kNotModelled; }
int ReaderModule::isoTableGetByte(int, int, IsoItem, std::uint8_t&) { return kNotModelled; }
int ReaderModule::isoTableSetByte(int, int, IsoItem, std::uint8_t) { return kNotModelled; }
int ReaderModule::isoTableSetInt(int, int, IsoItem, int) { return kNotModelled; }
int ReaderModule::isoTableGetBlock(int, int, IsoItem, int, std::span<std::uint8_t>) {
  return kNotModelled;
}
int ReaderModule::isoTableSetBlock(int, int, IsoItem, int, std::span<const std::uint8_t>) {
  return kNotModelled;
}
bool ReaderModule::portIsOpen() const { return false; }
int ReaderModule::attachUsbReader() { return kNotModelled; }
int ReaderModule::closeReaderPort() { return kNotModelled; }
int ReaderModule::identifyReader() { return kNotModelled; }
void ReaderModule::recordKitStatus(int code) { impl_->lastError = code < 0 ? code : 0; }
std::string ReaderModule::kitErrorText(int) const { return {}; }

int hexTextToUInt64(std::string, std::uint64_t&) { return kNotModelled; }
std::string bytesToHexText(std::span<const std::uint8_t>) { return {}; }
int FEUSB_Scan(int, const void*) { return 0; }
int FEUSB_GetScanListSize() { return 0; }

}  // namespace lumitag::kit
