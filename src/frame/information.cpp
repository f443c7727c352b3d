// The exports that answer without touching the reader or a tag.
#include "frame/export_frame.h"
#include "frame/process_state.h"
#include "lumitag.h"

extern "C" {

LUMITAG_API const char* LUMITAG_CALL BibVersion(void) {
  static constexpr char kVersion[] = "1.14";
  return kVersion;
}

LUMITAG_API void LUMITAG_CALL BibAcquire(void) {}
LUMITAG_API void LUMITAG_CALL BibRelease(void) {}

LUMITAG_API int LUMITAG_CALL BibSelectReader(int /*reader*/) {
  static constexpr lumitag::ExportSpec kSpec{"BibSelectReader"};
  return lumitag::runExport(kSpec, [](lumitag::ExportFrame& frame) { return frame.ok(); });
}

LUMITAG_API int LUMITAG_CALL LtGetDataModel(void) {
  LT_LOG_INFO("LtGetDataModel");
  return lumitag::state().config.defaultDataModel;
}

}  // extern "C"
