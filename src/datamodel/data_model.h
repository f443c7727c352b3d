// The library data model in force decides where the library data lie in a tag's memory image.
// It is one process-wide setting (ConfigSettings::defaultDataModel), read from the
// configuration by the open; it is never recognised from a tag's memory.
#pragma once

#include <cstdint>

namespace lumitag {

enum class DataModelId : std::int32_t {
  None = 0,        // no open has read the configuration yet
  Model60 = 60,    // basic block in bytes 0 to 33 with CRC, extension blocks after it
  Model134 = 134,  // packed layout in bytes 0 to 23, no CRC
  Model160 = 160,  // as Model60; the institution getter reads bytes 21 to 33
  Model170 = 170,  // a list of object elements from byte 0, no CRC
};

inline constexpr bool hasBasicBlock(std::int32_t model) {
  return model == static_cast<std::int32_t>(DataModelId::Model60) ||
         model == static_cast<std::int32_t>(DataModelId::Model160);
}

// The data model in force.
std::int32_t currentDataModel();

}  // namespace lumitag
