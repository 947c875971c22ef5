#pragma once

// The Modbus TCP master access table (TFModbus_TCP_Master_Set_Access): the Modbus master poll tables
// with the slave's IP address and port in front, 480 rows each. Nothing opens its window in this code
// base; its file is checked like every other member's.

#include "tables/TableFamily.h"

namespace ModbusTcpMaster {

inline constexpr int Rows = 480;
inline constexpr int DataAreaBytes = 1024;

// The columns in front of the Modbus master row; the rest is the Modbus master table moved by two.
namespace Col {
inline constexpr int N = 0, IP_Address = 1, Port = 2, Slave_ID = 3;
}
inline constexpr int ColumnsInFront = 2;

const TableFamily::Member &description();

} // namespace ModbusTcpMaster
