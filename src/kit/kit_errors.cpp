/*
 * Maps kit error codes to texts that all begin with the same prefix. errorTextOf first looks for
 * the code among the fixed texts in table order. Failing that, it gives a generic text naming the
 * layer whose range holds the code, or an empty string outside every range. readerCodeText turns
 * that empty string into "Error " and the digits.
 */
#include "kit/kit_errors.h"

#include <array>
#include <utility>

namespace lumitag::kit {
namespace {

// Every non-empty text begins with this prefix.
constexpr const char* kPrefix = "Error in Module FEDM: ";

// The search stops at the first match, so each code has only one text that can be found.
constexpr std::array<std::pair<int, const char*>, 33> kTexts{{
    {kErrNoProtocolReader, "the reader object has no reader of the protocol layer"},
    {kErrParamIdSyntax,
     "the parameter id is not seven decimal fields (family, memory, block, byte, byte count, "
     "first bit, bit count)"},
    {kErrParamIdRange, "the parameter id reaches outside the protocol memory"},
    {kErrParamIdMemory, "the parameter id names a memory the reader object does not have"},
    {kErrHexText, "the hex text is not pairs of hexadecimal digits"},
    {kErrValueTooLong, "the value does not fit the parameter field"},
    {kErrFieldWidth, "the parameter field is not of a width this operation reads or writes"},
    {kErrTableKind, "unknown table kind"},
    {kErrTableIndex, "the ISO table has no entry of this index"},
    {kErrTableItem, "this value is not kept in an ISO table entry"},
    {kErrNoEntryForUid, "no ISO table entry holds the UID of the request"},
    {kErrBlockRange, "the block lies outside the data of the ISO table entry"},
    {kErrBlockSize, "the ISO table entry has no usable block size"},
    {kErrTableSize, "the ISO table cannot have this number of entries"},
    {kErrPortNotOpen, "no reader port is open"},
    {kErrPortAlreadyOpen, "a reader port is open already"},
    {kErrControlByte, "unknown reader command"},
    {kErrIsoCommand, "the ISO command is not supported by the reader object"},
    {kErrCustomCommand, "the custom command is not supported by the reader object"},
    {kErrAddressingMode, "the addressing mode is not supported for this command"},
    {kErrResponse, "the reader's answer does not fit its command"},
    {kErrHexEmpty, "the hex text is empty"},
    {kErrHexOddLength, "the hex text has an odd number of digits"},
    {kErrHexDigit, "the hex text holds a character that is no hexadecimal digit"},
    {kErrHexTooLong, "the hex text is longer than 8 bytes"},
    {kErrUsbNoReader, "USB: no reader found in the scan list"},
    {kErrUsbOpen, "USB: the reader could not be opened"},
    {kErrUsbClose, "USB: the reader could not be closed"},
    {kErrUnknownHandle, "protocol layer: unknown reader handle"},
    {kErrUnknownReaderPara, "protocol layer: unknown reader parameter"},
    {kErrReaderParaValue, "protocol layer: the value of the reader parameter is invalid"},
    {kErrTimeout, "protocol layer: the reader did not answer in time"},
    {kErrTransmission, "protocol layer: the transmission to the reader failed"},
}};

bool within(int code, int low, int high) {
  // Both bounds are included, and low is the more negative one.
  return code >= low && code <= high;
}

}  // namespace

std::string errorTextOf(int code) {
  for (const auto& [known, text] : kTexts) {
    if (known == code) return std::string(kPrefix) + text;
  }
  const std::string number = std::to_string(code);
  // The fixed texts are found first. Code -105, which has none, gives "reader class library error
  // -105", and -159 falls through to the empty string.
  if (within(code, -158, -101) || within(code, -211, -200)) {
    return std::string(kPrefix) + "reader class library error " + number;
  }
  if (within(code, -1199, -1100)) return std::string(kPrefix) + "USB error " + number;
  if (within(code, -4099, -4001)) return std::string(kPrefix) + "protocol layer error " + number;
  // Codes outside every range, including 0 and positive ones, get an empty text.
  return {};
}

}  // namespace lumitag::kit
