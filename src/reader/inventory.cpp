// BibInventory: switches the field on, resets it, runs the ISO inventory and rebuilds the tag
// table from the reader's ISO table, reading every tag's blocks. With more than one attempt
// configured it repeats while some tag fails the CRC test, since a tag read while it was moving
// through the field may hand back a torn image.
#include "reader/inventory.h"

#include <algorithm>
#include <string>

#include "datamodel/tag_crc.h"
#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"
#include "reader/iso_request.h"

namespace lumitag {
namespace {

constexpr const char* kRfFlag = "03 10 01 01 01 00 00";  // 1 = RF field on
constexpr std::uint32_t kClearAllEntries = 0xFFFF0000;

// Failed: the reader did not carry out a step of the attempt; the inventory ends with -9.
enum class AttemptEnd { Done, Repeat, Failed };

// Empties the tag table when the inventory ends without finishing once it has cleared the
// reader's ISO table: from then on the records no longer match that table, and a host told of
// a failure may keep using its old indices, so no record of a failed inventory may stay (also
// when an exception ends it). A failure before that point leaves the table as it was: it still
// matches the reader's.
class TableRebuild {
 public:
  TableRebuild() = default;
  TableRebuild(const TableRebuild&) = delete;
  TableRebuild& operator=(const TableRebuild&) = delete;
  ~TableRebuild() {
    if (begun_ && !finished_) state().tagTable.clear();
  }

  void begin() { begun_ = true; }
  void finish() { finished_ = true; }

 private:
  bool begun_ = false;
  bool finished_ = false;
};

// Appends the records of the tags the inventory response stored and reads their blocks; false
// when some tag failed the CRC test (only tested when checkCrc is set).
bool collectTags(kit::ReaderModule& reader, bool checkCrc) {
  const int detected = reader.isoTableLength(kit::kIsoTableKind);
  LT_LOG_INFO(textf("Detected %d tags", detected));
  TagTable& table = state().tagTable;
  table.clear();
  // The table never holds more records than the reader's ISO table has entries.
  const int tags = std::clamp(detected, 0, static_cast<int>(kMaxTags));
  bool allPassed = true;
  for (int i = 0; i < tags; ++i) {
    std::string uid;
    reader.isoTableGetHex(i, kit::kIsoTableKind, kit::IsoItem::Uid, uid);
    LT_LOG_INFO(textf("Serial number of %d. tag = %s", i, uid.c_str()));
    table.push_back(TagRecord{.serialNumber = uid});
    // A failed read reports itself and leaves the record zeroed and unread, so that it cannot
    // be written back.
    BibReadUsedPages(i);
    // Every tag is tested, also after one has failed, so each leaves its CRC record.
    if (checkCrc) allPassed = isTagCrcValid(i) && allPassed;
  }
  return allPassed;
}

AttemptEnd runAttempt(int attempt, bool checkCrc, TableRebuild& rebuild) {
  LT_LOG_INFO(textf("Inventory attempt #%d", attempt));
  kit::ReaderModule& reader = state().readerModule;
  reader.paramSetByte(kRfFlag, 1);
  if (reader.sendReaderCommand(kit::ControlByte::RFOnOff) < 0) return AttemptEnd::Failed;
  setIsoCommand(reader, IsoCommand::Inventory);
  clearModeByte(reader);
  // A reset the reader does not confirm takes no inventory, and the caller learns it: in the
  // first attempt the table stays as it stands, in a later one the rebuild empties it.
  if (reader.sendReaderCommand(kit::ControlByte::RFReset) != 0) return AttemptEnd::Failed;
  rebuild.begin();
  reader.isoTableClear(kit::kIsoTableKind, kClearAllEntries);
  // A request that failed below the library tells nothing about the field. A reader status (no
  // tag answered) is an answer about the field: whatever tags the ISO table then holds are the
  // inventory.
  if (reader.sendReaderCommand(kit::ControlByte::ISOCmd) < 0) return AttemptEnd::Failed;
  return collectTags(reader, checkCrc) ? AttemptEnd::Done : AttemptEnd::Repeat;
}

}  // namespace

bool isTagCrcValid(int trp) {
  return checkTagCrc(computeTagCrc(trp), trp);
}

}  // namespace lumitag

extern "C" LUMITAG_API int LUMITAG_CALL BibInventory(void) {
  static constexpr lumitag::ExportSpec kSpec{"BibInventory", lumitag::kFrameConnection};
  return lumitag::runExport(kSpec, [](lumitag::ExportFrame& f) {
    using lumitag::AttemptEnd;
    const int attempts = lumitag::state().config.inventoryAttempts;
    f.info(lumitag::textf("InventoryAttempts = %d", attempts));
    const bool checkCrc = attempts > 1;
    int attempt = 0;
    AttemptEnd end = AttemptEnd::Done;
    lumitag::TableRebuild rebuild;
    do {
      end = lumitag::runAttempt(++attempt, checkCrc, rebuild);
      if (end == AttemptEnd::Failed) return f.fail(-9);
    } while (end == AttemptEnd::Repeat && attempt < attempts);
    rebuild.finish();
    const int count = static_cast<int>(lumitag::state().tagTable.size());
    f.info(lumitag::textf("Inventory = %d", count));
    return count;
  });
}
