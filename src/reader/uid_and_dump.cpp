// BibGetTransponderUID hands the host a tag's UID text, in the reader's byte order or, when
// [Reader] ReverseUID is 1, in reverse byte order;
// LtDumpTrp writes a record's whole memory image into the log for diagnosis.
#include "reader/uid_and_dump.h"

#include <cstring>
#include <string>
#include <utility>

#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"

namespace lumitag {

void reverseUidText() {
  ResultText& text = resultText();
  const std::size_t length = strnlen(text.data(), text.size());
  if (length <= 2) return;
  for (std::size_t i = 0, j = length - 2; i < j; i += 2, j -= 2) {
    std::swap(text[i], text[j]);
    std::swap(text[i + 1], text[j + 1]);
  }
}

namespace {

// "dump of <trp>. tag:", then one line per block: its number, a colon and its four bytes in
// decimal, each after one blank.
std::string dumpText(int trp, const TagPages& pages) {
  std::string text = textf("dump of %d. tag:", trp);
  for (std::size_t block = 0; block < kTagBlocks; ++block) {
    text += textf("\n%d:", static_cast<int>(block));
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
      text += textf(" %d", static_cast<int>(pages[block * kBlockBytes + i]));
    }
  }
  return text;
}

}  // namespace
}  // namespace lumitag

extern "C" LUMITAG_API int LUMITAG_CALL BibGetTransponderUID(int trp, char** uid) {
  static constexpr lumitag::ExportSpec kSpec{"BibGetTransponderUID", lumitag::kFrameTag};
  return lumitag::runExport(kSpec, trp, [trp, uid](lumitag::ExportFrame& f) {
    using namespace lumitag;
    char* text = setResultText(tagRecord(trp).serialNumber);
    if (state().config.reverseUid) reverseUidText();
    // A host that passes no pointer still finds the text in the result buffer.
    if (uid != nullptr) *uid = text;
    f.info(text);
    return f.ok();
  });
}

extern "C" LUMITAG_API void LUMITAG_CALL LtDumpTrp(int trp) {
  // No frame: the dump leaves the result text, lastError and the reader alone. An index
  // outside the table has no record to dump, so nothing is written.
  const lumitag::TagTable& table = lumitag::state().tagTable;
  if (trp < 0 || static_cast<std::size_t>(trp) >= table.size()) return;
  try {
    LT_LOG_INFO(lumitag::dumpText(trp, table[static_cast<std::size_t>(trp)].pages));
  } catch (...) {
    // An export returns no exception to its host; a dump that cannot be built is not written.
  }
}
