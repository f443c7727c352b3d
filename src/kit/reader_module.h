// The reader object: the one way the library reaches the reader. It keeps the protocol memory
// (request and response values addressed by parameter ids such as "03 10 08 00 01 00 00":
// family, memory kind, block, byte in block, byte count, first bit, bit count), the ISO table
// of the transponders found, and the connection to the USB reader; each sendReaderCommand
// builds one host command from protocol memory, hands it to the device and stores the answer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lumisim {
class Bus;
}

namespace lumitag::kit {

// Reader commands, by the control byte of the host protocol.
enum class ControlByte : std::uint8_t {
  RFReset = 0x69,
  RFOnOff = 0x6A,
  ISOCmd = 0xB0,
  ISOCustAndPropCmd = 0xB1,
};

// Values of an ISO-table entry.
enum class IsoItem : std::uint32_t {
  Uid = 0x08000002,
  Afi = 0x0800000B,
  BlockSize = 0x04000004,
  ReadData = 0x04000001,
  WriteData = 0x04000002,
};

// The transponder table of ISO/IEC 15693 tags.
inline constexpr int kIsoTableKind = 2;

class ReaderModuleImpl;

class ReaderModule {
 public:
  // Creates the protocol-layer reader object and switches its protocol logging on. The reader
  // is looked for on the process's USB bus, or on bus.
  ReaderModule();
  explicit ReaderModule(lumisim::Bus& bus);
  // Switches protocol logging off and deletes the protocol-layer reader object. An open port is
  // left as it is.
  ~ReaderModule();
  ReaderModule(const ReaderModule&) = delete;
  ReaderModule& operator=(const ReaderModule&) = delete;

  // Sends the request that protocol memory holds: a reader status (0 or above) when the reader
  // answered, or a negative kit error code.
  int sendReaderCommand(ControlByte command);

  int paramSetByte(std::string_view paramId, std::uint8_t value);
  int paramSetHex(std::string_view paramId, std::string hexText);
  int paramGetByte(std::string_view paramId, std::uint8_t& value);
  int paramGetInt(std::string_view paramId, std::int32_t& value);
  // All bytes of a whole-byte field as hex text.
  int paramGetHex(std::string_view paramId, std::string& value);

  int isoTableCreate(int tableKind, int entries);
  int isoTableClear(int tableKind, std::uint32_t flags);
  int isoTableLength(int tableKind) const;
  int isoTableGetHex(int index, int tableKind, IsoItem item, std::string& value);
  int isoTableGetByte(int index, int tableKind, IsoItem item, std::uint8_t& value);
  int isoTableSetByte(int index, int tableKind, IsoItem item, std::uint8_t value);
  int isoTableSetInt(int index, int tableKind, IsoItem item, int value);
  // Copies block `block` of the entry's read data into destination (destination.size() bytes).
  int isoTableGetBlock(int index, int tableKind, IsoItem item, int block,
                       std::span<std::uint8_t> destination);
  // Copies source into block `block` of the entry's write data.
  int isoTableSetBlock(int index, int tableKind, IsoItem item, int block,
                       std::span<const std::uint8_t> source);

  bool portIsOpen() const;
  int attachUsbReader();
  int closeReaderPort();
  int identifyReader();

  // Makes code the last kit error, which protocol memory holds at "03 10 00 01 04 00 00".
  void recordKitStatus(int code);
  // The kit's text for a negative code; empty where it has none.
  std::string kitErrorText(int code) const;

  // The protocol-layer reader object (above 0 while it exists).
  int protocolHandle() const;

 private:
  std::unique_ptr<ReaderModuleImpl> impl_;
};

// Hex text as bytes of two digits each, the first byte most significant, into value: 0, or a
// negative kit error code when the text is empty, of odd length, not hex or longer than 8
// bytes (value is then left as it was).
int hexTextToUInt64(std::string text, std::uint64_t& value);
// Two upper-case hex digits per byte.
std::string bytesToHexText(std::span<const std::uint8_t> bytes);

// The USB layer's scan list.
int FEUSB_Scan(int option, const void* searchFilter);
int FEUSB_GetScanListSize();
// A problem the USB layer met that no result shows (a malformed description of the hardware):
// empty when there is none.
std::string FEUSB_Diagnostic();

}  // namespace lumitag::kit
