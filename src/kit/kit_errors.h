// Error codes of the reader stand-in, each with a text of its own. They are negative and lie
// in the ranges of the layer they come from: the reader class library (-101 to -158 and -200
// to -211), the USB layer (-1100 to -1199) and the reader-protocol layer (-4001 to -4099).
#pragma once

#include <string>

namespace lumitag::kit {

// Reader class library: the reader object, its protocol memory and its ISO table.
inline constexpr int kErrNoProtocolReader = -101;
inline constexpr int kErrParamIdSyntax = -110;
inline constexpr int kErrParamIdRange = -111;
inline constexpr int kErrParamIdMemory = -112;
inline constexpr int kErrHexText = -113;
inline constexpr int kErrValueTooLong = -114;
inline constexpr int kErrFieldWidth = -115;
inline constexpr int kErrTableKind = -120;
inline constexpr int kErrTableIndex = -121;
inline constexpr int kErrTableItem = -122;
inline constexpr int kErrNoEntryForUid = -123;
inline constexpr int kErrBlockRange = -124;
inline constexpr int kErrBlockSize = -125;
inline constexpr int kErrTableSize = -126;
inline constexpr int kErrPortNotOpen = -130;
inline constexpr int kErrPortAlreadyOpen = -131;
inline constexpr int kErrControlByte = -140;
inline constexpr int kErrIsoCommand = -141;
inline constexpr int kErrCustomCommand = -142;
inline constexpr int kErrAddressingMode = -143;
inline constexpr int kErrResponse = -150;
// Reader class library: hex text conversions.
inline constexpr int kErrHexEmpty = -200;
inline constexpr int kErrHexOddLength = -201;
inline constexpr int kErrHexDigit = -202;
inline constexpr int kErrHexTooLong = -203;
// USB layer.
inline constexpr int kErrUsbNoReader = -1100;
inline constexpr int kErrUsbOpen = -1101;
inline constexpr int kErrUsbClose = -1102;
// Reader-protocol layer.
inline constexpr int kErrUnknownHandle = -4001;
inline constexpr int kErrUnknownReaderPara = -4002;
inline constexpr int kErrReaderParaValue = -4003;
inline constexpr int kErrTimeout = -4030;
inline constexpr int kErrTransmission = -4031;

// The text of a negative code of the ranges above, beginning "Error in Module FEDM: "; empty
// for a code outside them.
std::string errorTextOf(int code);

}  // namespace lumitag::kit
