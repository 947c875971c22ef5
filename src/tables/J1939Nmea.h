#pragma once

// The J1939 and NMEA 2000 frame lists: the frames the gateway receives (TFReceiveJ1939, TFReceiveNMEA)
// and transmits (TFTransmitJ1939, TFTransmitNMEA), 62 rows each directly under the root, PGN the key.
// All four carry at most 512 data bytes over their rows, counted while the rows are checked.

#include "tables/TableFamily.h"

namespace J1939Nmea {

inline constexpr int Rows = 62;
inline constexpr int MaxDataBytes = 512;

namespace ReceiveJ1939Col {
inline constexpr int DP = 1, PGN = 2, SA = 3, TP = 4, TP_Start = 5, TP_NByte = 6, Delete = 7, Mnemonic = 8;
}
namespace ReceiveNmeaCol {
inline constexpr int PGN = 1, SA = 2, TP = 3, FP = 4, TP_Start = 5, TP_NByte = 6, Delete = 7, Mnemonic = 8;
}
namespace TransmitJ1939Col {
inline constexpr int Priority = 1, DP = 2, PGN = 3, SA = 4, TP_NByte = 5, On_Request = 6, On_Data_Change = 7,
                     On_Timer = 8, SendTimer = 9, Mnemonic = 10;
}
namespace TransmitNmeaCol {
inline constexpr int Priority = 1, PGN = 2, SA = 3, FP = 4, TP_NByte = 5, On_Request = 6, On_Data_Change = 7,
                     On_Timer = 8, SendTimer = 9, Mnemonic = 10;
}

const TableFamily::Member &receiveJ1939();
const TableFamily::Member &transmitJ1939();
const TableFamily::Member &receiveNmea();
const TableFamily::Member &transmitNmea();

} // namespace J1939Nmea
