#include "frame/process_state.h"

#include <algorithm>

#include "lumitag.h"

namespace lumitag {
namespace {

void attach() {
  DllMain(nullptr, 1, nullptr);
}
void detach() {
  DllMain(nullptr, 0, nullptr);
}

// The only definition of the process-wide objects.
ProcessState processState;

}  // namespace

ProcessState::ProcessState() : loadHook(&attach, &detach) {}

ProcessState& state() {
  return processState;
}

TagRecord& tagRecord(int trp) {
  return processState.tagTable.at(static_cast<std::size_t>(trp));
}

ResultText& resultText() {
  auto& buffer = processState.resultText;
  // A host that calls an export before attach or after detach still gets a valid buffer.
  if (!buffer) buffer = std::make_unique<ResultText>();
  return *buffer;
}

void clearResultText() {
  resultText().fill('\0');
}

char* setResultText(const std::string& text) {
  ResultText& buffer = resultText();
  std::size_t n = std::min(text.size(), buffer.size() - 1);
  std::copy_n(text.begin(), n, buffer.begin());
  buffer[n] = '\0';
  return buffer.data();
}

}  // namespace lumitag
