/*
 * Turns negative statuses into the texts that BibResult hands back. Statuses from -999 to -1 are
 * looked up in the language's section of the error text file, and lower ones get the kit's own
 * text. BibResult reports a pending lastError first, and only when none is pending a negative kit
 * error field while a port is open. Each call resets lastError to 0, so an error is reported once.
 */
#include "frame/status_text.h"

#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"
#include "platform/platform.h"

namespace lumitag {
namespace {

std::string digitsOf(std::int32_t status) {
  // Negates in 64 bits so that the lowest int32 still gives its digits; -12 gives "12".
  return std::to_string(-static_cast<std::int64_t>(status));
}

constexpr const char* kKitErrorParam = "03 10 00 01 04 00 00";

}  // namespace

std::string errorText(std::int32_t status) {
  std::string key = digitsOf(status);
  const ProcessState& s = state();
  // For -12 the key is "12", and when the section has no such key the text is "Error 12".
  return platform::profileString(s.errorIniPath, s.language, key, "Error " + key);
}

std::string readerCodeText(std::int32_t status) {
  std::string text = state().readerModule.kitErrorText(status);
  return text.empty() ? "Error " + digitsOf(status) : text;
}

}  // namespace lumitag

extern "C" LUMITAG_API const char* LUMITAG_CALL BibResult(void) {
  using namespace lumitag;
  ProcessState& s = state();
  try {
    std::int32_t code = 0;
    // A failed read of the field stands in as the kit code itself, so the failure is both recorded
    // and reported.
    if (int read = s.readerModule.paramGetInt(kKitErrorParam, code); read < 0) {
      s.readerModule.recordKitStatus(read);
      code = read;
    }
    if (s.lastError < 0) {
      clearResultText();
      // When neither branch runs, the result text is not touched here, so the text of an earlier
      // call is returned again.
      setResultText(s.lastError >= -999 ? errorText(s.lastError) : readerCodeText(s.lastError));
    } else if (code < 0 && s.readerModule.portIsOpen()) {
      clearResultText();
      setResultText(s.readerModule.kitErrorText(code));
    }
    LT_LOG_INFO("BibResult");
    LT_LOG_INFO(textf("BibResult: lastError is %d", s.lastError));
    s.lastError = 0;
    LT_LOG_INFO(std::string(resultText().data()));
    LT_LOG_INFO("BibResult -> OK");
  } catch (...) {
    s.lastError = 0;
  }
  return resultText().data();
}
