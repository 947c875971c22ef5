#pragma once

// The CAN frame lists of the family: the frames the gateway receives from CAN (TFCAN_Rec_Frames) and the
// frames it sends (TFCAN_Send_Frame), one grid of 500 rows each. The byte maps (CanByteMaps.h) list the
// frames of these files.

#include "tables/TableFamily.h"

namespace CanFrames {

inline constexpr int Rows = 500;

namespace Col {
inline constexpr int N = 0, Cob_Id = 1, Type = 2, Dimension = 3;
}
namespace ReceiveCol {
inline constexpr int TimeOut = 4, Mnemonic = 5;
}
namespace SendCol {
inline constexpr int Send_Type = 4, Timer_Send = 5, Mnemonic = 6;
}

const TableFamily::Member &receive();
const TableFamily::Member &send();

} // namespace CanFrames
