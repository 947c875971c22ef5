#pragma once

// The DMX default values (TFDMXDefVal): one row per DMX channel, as many channels as the PROFINET input
// area has bytes, every channel saved.

#include "tables/TableFamily.h"

namespace DmxDefVal {

inline constexpr int DefaultChannels = 512;

namespace Col {
inline constexpr int Channel = 0, Default_Value = 1, Mnemonic = 2;
}

const TableFamily::Member &description();

} // namespace DmxDefVal
