// A tag's raw AFI (application family identifier), read and written over the air at once.
// Unlike the check-out state, these hand back the reader's status as it is: a tag that did not
// answer (a positive status) is no failure, only a failing kit is.
#include <cstdint>

#include "frame/export_frame.h"
#include "frame/text_format.h"
#include "lumitag.h"
#include "reader/afi_request.h"

namespace lumitag {
namespace {

constexpr int kStatusKitFailed = -9;

std::string statusRecord(const ExportFrame& frame, int result) {
  return textf("%s status (trp=%d): 0x%X (%d)", frame.name(), frame.trp(),
               static_cast<unsigned>(result), result);
}

std::string valueRecord(std::uint8_t afi) {
  return textf("AFI value is 0x%X (%d)", afi, afi);
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetAFI(int trp, unsigned char* afi) {
  static constexpr lumitag::ExportSpec kSpec{"BibGetAFI", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    int result = lumitag::requestSystemInformation(trp);
    frame.info(lumitag::statusRecord(frame, result));
    if (result < 0) return frame.fail(lumitag::kStatusKitFailed);
    // After a positive status the entry still holds the AFI it held before the request.
    std::uint8_t value = lumitag::isoTableAfi(trp);
    if (afi != nullptr) *afi = value;  // a null pointer receives nothing
    frame.info(lumitag::valueRecord(value));
    return frame.ok(result);
  });
}

LUMITAG_API int LUMITAG_CALL BibSetAFI(int trp, int afi) {
  static constexpr lumitag::ExportSpec kSpec{"BibSetAFI", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    // Only the low 8 bits are an AFI.
    auto value = static_cast<std::uint8_t>(static_cast<unsigned>(afi) & 0xFFu);
    int result = lumitag::requestAfiWrite(trp, value);
    frame.info(lumitag::statusRecord(frame, result));
    if (result < 0) return frame.fail(lumitag::kStatusKitFailed);
    frame.info(lumitag::valueRecord(value));
    return frame.ok(result);
  });
}

}  // extern "C"
