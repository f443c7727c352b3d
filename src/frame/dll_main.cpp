// The library's life in its host process: what attach reads and sets up, what detach frees.
#include <algorithm>
#include <cctype>

#include "frame/config.h"
#include "frame/process_state.h"
#include "frame/text_format.h"
#include "lumitag.h"
#include "platform/platform.h"

namespace lumitag {
namespace {

// The configuration path is assembled in a buffer of this size, terminating zero included.
constexpr std::size_t kIniPathBuffer = 264;

std::string relativeFile(const char* name) {
  return std::string(".") + platform::pathSeparator() + name;
}

std::string findIniPath() {
  std::string dir = platform::moduleDirectory();
  if (dir.empty()) return relativeFile("Lumitag.ini");
  std::string path = dir + platform::pathSeparator() + "Lumitag.ini";
  // A directory too long for the buffer falls back to the relative path rather than a cut one.
  if (path.size() + 1 > kIniPathBuffer) return relativeFile("Lumitag.ini");
  return path;
}

int readerInt(const char* key, int defaultValue) {
  return platform::profileInt(state().iniPath, "Reader", key, defaultValue);
}

bool isEightHexDigits(const std::string& text) {
  if (text.size() != 8) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

void readDestroyPassword() {
  ConfigSettings& config = state().config;
  std::string value = readIniString(state().iniPath, "Reader", "DestroyPassword", "");
  if (value.empty()) {
    config.destroyPassword = kDefaultDestroyPassword;
  } else if (isEightHexDigits(value)) {
    config.destroyPassword = value;
  } else {
    // The value is a secret: say that it was refused, never what it was.
    config.destroyPassword = kDefaultDestroyPassword;
    LT_LOG_INFO("DestroyPassword is not 8 hexadecimal digits, using the default");
  }
}

void findErrorIniPath() {
  ProcessState& s = state();
  platform::ExecutablePath exe = platform::executablePath();
  if (!exe.path) {
    LT_LOG_INFO(textf("GetModuleFileName failed, error = %d", exe.error));
    s.errorIniPath = relativeFile("error.ini");
    return;
  }
  std::string path = platform::removeFileSpec(*exe.path) + platform::pathSeparator() + "error.ini";
  LT_LOG_INFO(textf("GetModuleFileName ok, path = %s", path.c_str()));
  s.errorIniPath = path;
}

void processAttach() {
  ProcessState& s = state();
  s.iniPath.clear();
  s.iniPath = findIniPath();
  std::string iniPathRecord = textf("Lumitag.ini path = %s", s.iniPath.c_str());

  s.workingDirectory = readIniString(s.iniPath, "Reader", "WorkingDirectory", "");
  // An empty or unusable directory leaves the current one as it was.
  platform::changeDirectory(s.workingDirectory);

  if (readerInt("Logger", 1) == 1) {
    s.fileLogHandler.setLogFileBase("Lumitag");
    s.logger.registerHandler(&s.fileLogHandler);
  }
  LT_LOG_INFO("Dll attached to process");

  s.language = readIniString(s.iniPath, "Reader", "Language", "EN");
  if (s.language != "CZ" && s.language != "SK" && s.language != "EN") {
    LT_LOG_INFO("Setting language to English (default).");
    s.language = "EN";
  }

  s.resultText = std::make_unique<ResultText>();  // cleared, so BibResult is defined at once

  s.config.writeAttempts = readerInt("WriteAttempts", 5);
  s.config.inventoryAttempts = readerInt("InventoryAttempts", 1);
  s.config.reverseUid = readerInt("ReverseUID", 0) == 1;
  readDestroyPassword();

  LT_LOG_INFO(iniPathRecord);
  LT_LOG_INFO(textf("workingDirectory = %s", s.workingDirectory.c_str()));
  LT_LOG_INFO(textf("language = %s", s.language.c_str()));
  findErrorIniPath();
}

void processDetach() {
  ProcessState& s = state();
  LT_LOG_INFO("Dll dettached from process");
  if (s.resultText) {
    s.resultText.reset();
    LT_LOG_INFO("Data freed");
  }
}

}  // namespace

std::int32_t readIniInt(const char* section, const char* key, std::int32_t defaultValue) {
  return platform::profileInt(state().iniPath, section, key, defaultValue);
}

std::string readIniString(const std::string& file, const char* section, const char* key,
                          const char* defaultValue) {
  return platform::profileString(file, section, key, defaultValue);
}

}  // namespace lumitag

extern "C" LUMITAG_API int LUMITAG_CALL DllMain(void* /*module*/, unsigned long reason,
                                                void* /*reserved*/) {
  try {
    if (reason == 1) lumitag::processAttach();
    if (reason == 0) lumitag::processDetach();
  } catch (...) {
    // Nothing may leave the entry routine; a failed attach leaves the defaults in force.
  }
  return 1;
}
