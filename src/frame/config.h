// The configuration values of the process: the [Reader] keys read at attach and the
// [DefaultDataModel] keys read by an open that finds the reader closed.
#pragma once

#include <cstdint>
#include <string>

namespace lumitag {

struct ConfigSettings {
  std::int32_t writeAttempts = 0;
  std::int32_t inventoryAttempts = 0;
  bool reverseUid = false;
  std::int32_t defaultDataModel = 0;  // DataModelId: 0 until an open has read it
  std::int32_t afiIn = 0;
  std::int32_t afiOut = 0;
  // Destroy password presented when the caller gives none: 8 hex digits ([Reader]
  // DestroyPassword), kept out of the code so that each site can set its own.
  std::string destroyPassword;
};

inline constexpr const char* kDefaultDestroyPassword = "5A3C9E71";

// The [DefaultDataModel] readers of the open: the value of key in section of iniPath.
std::int32_t readIniInt(const char* section, const char* key, std::int32_t defaultValue);
std::string readIniString(const std::string& file, const char* section, const char* key,
                          const char* defaultValue);

}  // namespace lumitag
