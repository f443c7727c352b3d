// BibWriteChangedPages: writes all 28 blocks of one record's memory image to its tag in one
// addressed write request. Nothing records which blocks changed, so every block is written.
// The request is sent up to writeAttempts times, until the tag confirms the write.
#include <cstdint>
#include <span>

#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "lumitag.h"
#include "reader/iso_request.h"

namespace lumitag {
namespace {

// writeAttempts below 1: the write-back is not attempted.
constexpr int kNotAttempted = -1;
// The record's image is not a read of its tag: writing it would overwrite the whole tag.
constexpr int kStatusImageNotRead = -9;

void prepareWriteRequest(kit::ReaderModule& reader, int trp, const TagRecord& record) {
  setRequestUid(reader, record.serialNumber);
  setIsoCommand(reader, IsoCommand::WriteMultipleBlocks);
  clearModeByte(reader);
  setAddressed(reader);
  setFirstBlock(reader, 0);
  setBlockCount(reader, static_cast<std::uint8_t>(kTagBlocks));
  reader.isoTableSetInt(trp, kit::kIsoTableKind, kit::IsoItem::BlockSize,
                        static_cast<int>(kBlockBytes));
  const std::span<const std::uint8_t> image(record.pages);
  for (std::size_t b = 0; b < kTagBlocks; ++b) {
    reader.isoTableSetBlock(trp, kit::kIsoTableKind, kit::IsoItem::WriteData, static_cast<int>(b),
                            image.subspan(b * kBlockBytes, kBlockBytes));
  }
}

// Sends the prepared request up to attempts times: 0 once the tag confirmed the write, else
// the last result (a reader status when the tag did not answer or refused the write, a
// negative kit code when the command failed below the library).
int sendWrite(kit::ReaderModule& reader, int attempts) {
  int result = 0;
  for (int sent = 0; sent < attempts; ++sent) {
    result = reader.sendReaderCommand(kit::ControlByte::ISOCmd);
    if (result == 0) break;
  }
  return result;
}

}  // namespace
}  // namespace lumitag

extern "C" LUMITAG_API int LUMITAG_CALL BibWriteChangedPages(int trp) {
  static constexpr lumitag::ExportSpec kSpec{"BibWriteChangedPages", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [trp](lumitag::ExportFrame& f) {
    using namespace lumitag;
    const TagRecord& record = tagRecord(trp);
    // An image that holds no read of the tag would replace all of the tag's data: refused
    // before anything is prepared or sent.
    if (!record.pagesRead) return f.fail(kStatusImageNotRead);
    kit::ReaderModule& reader = state().readerModule;
    prepareWriteRequest(reader, trp, record);
    const int attempts = state().config.writeAttempts;
    // The two failures of the write-back are handed back as they are, without a record and
    // without touching lastError: hosts tell them apart by the returned value alone.
    if (attempts < 1) return kNotAttempted;
    const int result = sendWrite(reader, attempts);
    return result == 0 ? f.ok() : result;
  });
}
