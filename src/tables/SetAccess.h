#pragma once

// The Modbus master access table: what the gateway polls from its Modbus slaves into its input area
// (Read) and what it writes to them from its output area (Write). A member of the table family: its
// columns, file and checks are its description.

#include "tables/TableFamily.h"

namespace SetAccess {

constexpr int Rows = 512;
// Size of both data areas that the Position column addresses.
constexpr int DataAreaBytes = 1024;

enum class Table { Read, Write };
// The limits of the description: the sizes of the input and the output data area.
enum LimitIndex { NByteIn = 0, NByteOut = 1 };

// Model columns of each table; Write has On Change after Poll Time, so its later columns are one further.
namespace ReadCol {
inline constexpr int N = 0, Slave_ID = 1, Type = 2, Address = 3, NPoint = 4, PollTime = 5, MaxError = 6,
                     Position = 7, Bit = 8, Swap = 9, Swap_Word = 10, Format = 11, Mnemonic = 12;
}
namespace WriteCol {
inline constexpr int N = 0, Slave_ID = 1, Type = 2, Address = 3, NPoint = 4, PollTime = 5, OnChange = 6,
                     MaxError = 7, Position = 8, Bit = 9, Swap = 10, Swap_Word = 11, Format = 12,
                     Mnemonic = 13;
}

QList<GridColumn> columns(Table table);

// TFSetAccess as a family member: root EtherNetIP_to_Modbus, sections Modbus_Read and Modbus_Write, Slave
// ID the key of both, decimal numbers, the checks of Controllo_dati.
const TableFamily::Member &description();

} // namespace SetAccess
