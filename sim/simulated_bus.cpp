#include "sim/simulated_bus.h"

#include <cstdlib>

namespace lumisim {

int SimulatedBus::scan() {
  world_->refresh();
  scanned_ = true;
  return world_->field().readers;
}

int SimulatedBus::scanListSize() {
  // The list is empty until the bus was scanned once.
  if (!scanned_) return 0;
  world_->refresh();
  Field& field = world_->field();
  const bool scripted = !field.scanListSizes.empty();
  const int size = field.takeScanListSize();
  // An answer taken from the script but not saved would be given again by the next process:
  // the bus then reports no reader, as a scan that failed.
  if (scripted && !world_->commit()) return 0;
  return size;
}

BusResult SimulatedBus::open(int index, Device*& device) {
  world_->refresh();
  const Field& field = world_->field();
  if (index < 0 || index >= field.readers) return BusResult::NoDevice;
  if (field.connectFails) return BusResult::Refused;
  const auto position = static_cast<std::size_t>(index);
  while (readers_.size() <= position)
    readers_.push_back(std::make_unique<SimulatedReader>(*world_));
  device = readers_[position].get();
  return BusResult::Ok;
}

BusResult SimulatedBus::close(Device& /*device*/) {
  world_->refresh();
  return world_->field().closeFails ? BusResult::Refused : BusResult::Ok;
}

Bus& systemBus() {
  static SimulatedBus bus([] {
    const char* path = std::getenv("LUMITAG_FIELD");
    if (path != nullptr && *path != '\0')
      return std::make_unique<World>(std::filesystem::path(path));
    return std::make_unique<World>(demoField());
  }());
  return bus;
}

}  // namespace lumisim
