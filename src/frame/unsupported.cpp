// The exports that belong to the interface but are not supported. They read none of their
// arguments, run no check and change nothing but lastError: an entry record (most of them),
// a WARNING record of -99, lastError := -99.
#include "frame/log.h"
#include "frame/process_state.h"
#include "lumitag.h"

namespace lumitag {
namespace {

constexpr int kNotSupported = -99;

int notSupported(const char* entryRecord) {
  if (entryRecord[0] != '\0') LT_LOG_INFO(entryRecord);
  LT_LOG_WARNING("-99");
  state().lastError = kNotSupported;
  return kNotSupported;
}

}  // namespace
}  // namespace lumitag

// Argument lists of 0 to 3 unread 32-bit words.
#define LUMITAG_ARGS_0 void
#define LUMITAG_ARGS_1 int
#define LUMITAG_ARGS_2 int, int
#define LUMITAG_ARGS_3 int, int, int
#define LUMITAG_UNSUPPORTED(ordinal, name, words, record)   \
  LUMITAG_API int LUMITAG_CALL name(LUMITAG_ARGS_##words) { \
    try {                                                   \
      return lumitag::notSupported(record);                 \
    } catch (...) {                                         \
      return -99;                                           \
    }                                                       \
  }

extern "C" {
#include "frame/unsupported_exports.inc"
}
