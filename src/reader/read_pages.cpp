// BibReadUsedPages: reads blocks 0 to 27 of one tag, in one addressed request, into the
// record's memory image.
#include <algorithm>
#include <cstdint>
#include <span>

#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "lumitag.h"
#include "reader/iso_request.h"

namespace lumitag {
namespace {

constexpr std::uint8_t kBlocksToRead = kTagBlocks;
constexpr std::size_t kExtensionLengthByte = 34;

// Copies the read data of ISO-table entry trp into pages, block k at byte 4k. The image holds
// 28 blocks of 4 bytes: blocks past 27 and bytes past the 4th of a larger block have no place
// in it and are left out, so no copy ever leaves its block of pages. True when the response
// delivered the whole image, 28 blocks of 4 bytes; fewer or smaller blocks leave the rest of
// pages as it was.
bool copyReadBlocks(kit::ReaderModule& reader, int trp, TagPages& pages) {
  std::uint8_t blockSize = 0;
  reader.isoTableGetByte(trp, kit::kIsoTableKind, kit::IsoItem::BlockSize, blockSize);
  std::uint8_t count = kBlocksToRead;  // stays when the response delivers no count
  reader.paramGetByte(iso_param::kBlocksRead, count);
  const std::size_t blocks = std::min<std::size_t>(count, kTagBlocks);
  const std::size_t length = std::min<std::size_t>(blockSize, kBlockBytes);
  const std::span<std::uint8_t> image(pages);
  for (std::size_t k = 0; k < blocks; ++k) {
    reader.isoTableGetBlock(trp, kit::kIsoTableKind, kit::IsoItem::ReadData, static_cast<int>(k),
                            image.subspan(k * kBlockBytes, length));
  }
  return count == kTagBlocks && blockSize == kBlockBytes;
}

}  // namespace
}  // namespace lumitag

extern "C" LUMITAG_API int LUMITAG_CALL BibReadUsedPages(int trp) {
  static constexpr lumitag::ExportSpec kSpec{"BibReadUsedPages", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [trp](lumitag::ExportFrame& f) {
    using namespace lumitag;
    kit::ReaderModule& reader = state().readerModule;
    TagRecord& record = tagRecord(trp);
    setIsoCommand(reader, IsoCommand::ReadMultipleBlocks);
    setAddressedReadMode(reader);
    setRequestUid(reader, record.serialNumber);
    setFirstBlock(reader, 0);
    setBlockCount(reader, kBlocksToRead);
    const int status = reader.sendReaderCommand(kit::ControlByte::ISOCmd);
    if (status < 0) return f.fail(-9);
    // The reader answered without the blocks (no tag answered, a read error): whatever read
    // data the ISO table still holds is not this tag's, so the image stays as it was and the
    // reader's status is the result.
    if (status > 0) return f.fail(status);
    // A short answer still lands where it belongs, for the getters; but the image then holds
    // no whole read of the tag (zeros, or an earlier read, beyond what arrived), and writing it
    // back would put that over the tag's own data.
    record.pagesRead = copyReadBlocks(reader, trp, record.pages);
    record.extensionLength = record.pages[kExtensionLengthByte];
    return f.ok();
  });
}
