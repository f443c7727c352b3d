// The seam between the reader stand-in and the hardware behind it. A device is a reader as
// the host protocol sees it: one host command (control byte and request bytes) in, one status
// and the response bytes out. The bus is what the USB layer sees: a scan list of readers that
// can be opened and closed. The simulated hardware implements both; a real reader could stand
// behind the same two interfaces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumisim {

// The answer of one host command. status 0 and above is the reader's status byte; a negative
// status is a failure below the reader protocol (the transport or its driver), which the
// reader layer hands on as its own error code.
struct Reply {
  int status = 0;
  std::vector<std::uint8_t> data;
};

// The status of a command whose answer never reached the host: the transport's time-out.
inline constexpr int kAnswerLost = -4030;

class Device {
 public:
  virtual ~Device() = default;
  virtual Reply transceive(std::uint8_t control, std::span<const std::uint8_t> request) = 0;
};

// What opening or closing a device on the bus came to.
enum class BusResult { Ok, NoDevice, Refused };

class Bus {
 public:
  virtual ~Bus() = default;
  // Looks for readers again and refreshes the scan list; the number found.
  virtual int scan() = 0;
  // The number of readers in the scan list (asked anew each time).
  virtual int scanListSize() = 0;
  // Opens the reader at position index of the scan list.
  virtual BusResult open(int index, Device*& device) = 0;
  virtual BusResult close(Device& device) = 0;
  // A problem the bus met that its callers cannot see otherwise (a malformed field file):
  // empty when there is none.
  virtual std::string diagnostic() const = 0;
};

// The bus of this process: the simulated hardware, built at first use from the field file
// that the environment variable LUMITAG_FIELD names, or the built-in demo field.
Bus& systemBus();

}  // namespace lumisim
