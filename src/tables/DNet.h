#pragma once

// The DeviceNet node list (TFDNet): one grid of 64 nodes with their byte counts and reset flags. The
// offset editor (DefOffset.h) lists the nodes of this file.

#include "tables/TableFamily.h"

namespace DNet {

inline constexpr int Rows = 64;

namespace Col {
inline constexpr int N = 0, ID = 1, NB_IN = 2, NB_OUT = 3, Reset_DeviceNet = 4, Reset_PROFINET = 5,
                     Mnemonic = 6;
}

const TableFamily::Member &description();

} // namespace DNet
