// The USB layer's scan list, on the process's bus.
#include "kit/reader_module.h"
#include "sim/device.h"

namespace lumitag::kit {

int FEUSB_Scan(int /*option*/, const void* /*searchFilter*/) {
  lumisim::systemBus().scan();
  return 0;
}

int FEUSB_GetScanListSize() {
  return lumisim::systemBus().scanListSize();
}

std::string FEUSB_Diagnostic() {
  return lumisim::systemBus().diagnostic();
}

}  // namespace lumitag::kit
