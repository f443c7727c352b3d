// The simulated USB bus: the readers the world has, each opened as a simulated reader, with the
// switches of the field (no reader, two readers, a failing connect or close, a scan list that
// changes between two questions).
#pragma once

#include <memory>
#include <vector>

#include "sim/device.h"
#include "sim/simulated_reader.h"
#include "sim/world.h"

namespace lumisim {

class SimulatedBus final : public Bus {
 public:
  explicit SimulatedBus(std::unique_ptr<World> world) : world_(std::move(world)) {}

  int scan() override;
  int scanListSize() override;
  BusResult open(int index, Device*& device) override;
  BusResult close(Device& device) override;
  std::string diagnostic() const override { return world_->diagnostic(); }

  World& world() { return *world_; }

 private:
  std::unique_ptr<World> world_;
  bool scanned_ = false;
  std::vector<std::unique_ptr<SimulatedReader>> readers_;
};

// The built-in field when no field file is named: one reader and a few library items.
Field demoField();

}  // namespace lumisim
