#pragma once

// The CANopen maps of the family: the SDO server and SDO client tables and the PDO maps, each with a
// read or receive table and a write or transmit table on tabs. The EDS generator reads the SDO server
// and PDO files through these descriptions (loadMemberCells()).

#include "tables/TableFamily.h"

namespace CanOpenAccess {

// Model columns of the SDO server tables (both alike).
namespace SdoServerCol {
inline constexpr int N = 0, Index = 1, SubIndex = 2, NByte = 3, Address_B1 = 4, Mnemonic = 8;
}
// Model columns of the SDO client tables; Write has On Change after Poll Time, so its later columns are
// one further.
namespace SdoClientReadCol {
inline constexpr int N = 0, Device_ID = 1, Index = 2, SubIndex = 3, NByte = 4, Poll_Time = 5, Address_B1 = 6,
                     Mnemonic = 10;
}
namespace SdoClientWriteCol {
inline constexpr int N = 0, Device_ID = 1, Index = 2, SubIndex = 3, NByte = 4, Poll_Time = 5, On_Change = 6,
                     Address_B1 = 7, Mnemonic = 11;
}
// Model columns of the PDO tables: Receive has TimeOut, Transmit Send Time and On Change.
namespace PdoCol {
inline constexpr int N = 0, COB_ID = 1, Dimension = 2, Address_B1 = 3, TimeOut = 11, Send_Time = 11,
                     On_Change = 12, ReceiveMnemonic = 12, TransmitMnemonic = 13;
}
// Tables of each member: the read (receive) table first.
enum TableIndex { ReadTable = 0, WriteTable = 1 };

const TableFamily::Member &sdoServer();
const TableFamily::Member &sdoClient();
const TableFamily::Member &pdo();

} // namespace CanOpenAccess
