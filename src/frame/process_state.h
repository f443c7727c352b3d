// The process-wide objects of the library and their order. They are members of one object so
// that the language fixes their construction order (and the reverse order of destruction);
// the load hook, the last member, runs the entry routine's attach once all of them exist and
// its detach before any of them goes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/config.h"
#include "frame/log.h"
#include "kit/reader_module.h"
#include "platform/platform.h"
#include "reader/tag_record.h"

namespace lumitag {

inline constexpr std::size_t kResultTextSize = 256;
using ResultText = std::array<char, kResultTextSize>;

struct ProcessState {
  TagTable tagTable;               // 1
  kit::ReaderModule readerModule;  // 2
  std::string language;            // 3
  std::string iniPath;             // 4
  CLogger logger{"LumiLogger"};    // 5
  CFileLogHandler fileLogHandler;  // 6
  std::string errorIniPath;        // 7
  std::string workingDirectory;    // 8

  ConfigSettings config;
  std::int32_t lastError = 0;
  std::unique_ptr<ResultText> resultText;  // from attach to detach

  platform::LoadHook loadHook;  // last: runs attach after all the others exist

  ProcessState();
};

ProcessState& state();

// Record trp of the tag table; callers have checked the index (the frame's index step).
TagRecord& tagRecord(int trp);

// The result buffer, cleared or written by the exports; never null between attach and detach.
ResultText& resultText();
void clearResultText();
// Copies text into the result buffer (cut to fit, always zero-terminated) and returns it.
char* setResultText(const std::string& text);

}  // namespace lumitag
