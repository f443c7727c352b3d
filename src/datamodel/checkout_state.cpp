// An item's check-out state is the tag's AFI, not a value of its memory image: the configured
// afiOut for a checked-out item, afiIn for a checked-in one. Both exports act on the tag at once
// and leave the memory image alone.
#include <cstdint>

#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"
#include "reader/afi_request.h"

namespace lumitag {
namespace {

constexpr int kStatusKitFailed = -9;
constexpr int kStatusStateUnknown = -11;

std::uint8_t lowByte(std::int32_t value) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

// 1 checked out, 0 checked in, or -11 for an AFI that is neither (afiOut is tested first, so
// equal configured values read as checked out).
int checkOutState(std::uint8_t afi) {
  const ConfigSettings& config = state().config;
  if (afi == config.afiOut) return 1;
  if (afi == config.afiIn) return 0;
  return kStatusStateUnknown;
}

}  // namespace
}  // namespace lumitag

extern "C" {

LUMITAG_API int LUMITAG_CALL BibGetItemCheckedOut(int trp) {
  static constexpr lumitag::ExportSpec kSpec{"BibGetItemCheckedOut", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    lumitag::state().readerModule.isoTableSetInt(trp, lumitag::kit::kIsoTableKind,
                                                 lumitag::kit::IsoItem::Afi, 0);
    int result = lumitag::requestSystemInformation(trp);
    if (result < 0) return frame.fail(lumitag::kStatusKitFailed);
    // A tag that did not answer sent no AFI: its state is unknown, whatever values are
    // configured (with afiIn 0 an absent tag would otherwise read as checked in).
    if (result > 0) return frame.fail(lumitag::kStatusStateUnknown);
    std::uint8_t afi = lumitag::isoTableAfi(trp);
    frame.info(lumitag::textf("Checked Out Value is %X (%d)", afi, afi));
    int checkedOut = lumitag::checkOutState(afi);
    if (checkedOut < 0) return frame.fail(checkedOut);
    frame.info(lumitag::textf("%d", checkedOut));
    return checkedOut;
  });
}

LUMITAG_API int LUMITAG_CALL BibSetItemCheckedOut(int trp, int checkedOut) {
  static constexpr lumitag::ExportSpec kSpec{"BibSetItemCheckedOut", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [&](lumitag::ExportFrame& frame) {
    const lumitag::ConfigSettings& config = lumitag::state().config;
    std::uint8_t afi = lumitag::lowByte(checkedOut != 0 ? config.afiOut : config.afiIn);
    int result = lumitag::requestAfiWrite(trp, afi);
    if (result < 0) return frame.fail(lumitag::kStatusKitFailed);
    // The tag refused the write or did not answer.
    if (result > 0) return frame.fail(lumitag::kStatusStateUnknown);
    frame.info(lumitag::textf("Checked Out Value is %d", checkedOut));
    return frame.ok();
  });
}

}  // extern "C"
