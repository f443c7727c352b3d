// The reader object on a simulated bus of its own, connected, with a field built in the test.
#pragma once

#include <memory>
#include <string>

#include "kit/reader_module.h"
#include "sim/hex.h"
#include "sim/simulated_bus.h"

namespace lumitag::test {

// The UID is parsed from hex; block byte i is set to i, so every byte's value tells its offset.
inline lumisim::SimTag simTag(const std::string& uidHex) {
  lumisim::TagState state;
  auto bytes = lumisim::parseHex(uidHex);
  std::copy(bytes->begin(), bytes->end(), state.uid.begin());
  for (std::size_t i = 0; i < state.blocks.size(); ++i)
    state.blocks[i] = static_cast<std::uint8_t>(i);
  return lumisim::SimTag(state);
}

// bus is declared before reader, so it is built first, as the reader's constructor needs it.
struct KitOnSim {
  explicit KitOnSim(lumisim::Field field)
      : bus(std::make_unique<lumisim::World>(std::move(field))), reader(bus) {
    // Without this call, sends fail with kErrPortNotOpen.
    reader.attachUsbReader();
    // Commands that fill or read the ISO table need this 32-entry table.
    reader.isoTableCreate(kit::kIsoTableKind, 32);
  }

  lumisim::Field& field() { return bus.world().field(); }
  lumisim::SimTag& tag(std::size_t i) { return field().tags.at(i); }

  // The requests of the library's own commands.
  int inventory() {
    reader.paramSetByte("03 10 08 00 01 00 00", 0x01);
    reader.paramSetByte("03 10 08 01 01 00 00", 0);
    // Clearing before the send keeps entries from an earlier inventory out of the result.
    reader.isoTableClear(kit::kIsoTableKind, 0xFFFF0000);
    return reader.sendReaderCommand(kit::ControlByte::ISOCmd);
  }
  // Mode defaults to 0; the UID and the other parameters are set on every call.
  int custom(std::uint8_t command, const std::string& uid, std::uint8_t mode = 0) {
    reader.paramSetByte("03 10 11 00 01 00 00", command);
    reader.paramSetByte("03 10 11 01 01 00 00", mode);
    reader.paramSetByte("03 10 11 01 01 00 03", 1);
    reader.paramSetHex("03 10 11 06 08 00 00", uid);
    reader.paramSetByte("03 10 11 02 01 00 00", 0x04);
    return reader.sendReaderCommand(kit::ControlByte::ISOCustAndPropCmd);
  }
  // Sets the password id and value, then sends command through custom, so custom's parameters are
  // set as well.
  int password(std::uint8_t command, const std::string& uid, std::uint8_t id,
               const std::string& password) {
    reader.paramSetByte("03 10 12 09 01 00 00", id);
    reader.paramSetHex("03 10 12 10 04 00 00", password);
    return custom(command, uid);
  }
  int rfReset() { return reader.sendReaderCommand(kit::ControlByte::RFReset); }

  lumisim::SimulatedBus bus;
  kit::ReaderModule reader;
};

}  // namespace lumitag::test
