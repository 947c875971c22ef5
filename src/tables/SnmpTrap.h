#pragma once

// The SNMP trap lists: which values of the gateway's data areas are sent as traps (Read) and which an
// SNMP command may write (Write). A member of the table family with an Enable column of its own: only
// enabled rows are numbered and checked, and the descriptions of all enabled rows must differ. The MIB
// generator reads the file through this description (loadMemberCells()).

#include "tables/GridModel.h"
#include "tables/TableFamily.h"

namespace SnmpTrap {

inline constexpr int Rows = 256;
inline constexpr int DataAreaBytes = 1024;
inline constexpr int MaxNameLength = 15; // community names and descriptions, as typed

enum TableIndex { ReadTable = 0, WriteTable = 1 };

namespace ReadCol {
inline constexpr int N = 0, Enable = 1, Community_Name = 2, Type = 3, On_Change = 4, On_Command = 5,
                     On_Timer = 6, Time = 7, Position = 8, Bit = 9, NumBits = 10, Description = 11,
                     IP_Address = 12, Conversion = 13, Mnemonic = 14;
}
namespace WriteCol {
inline constexpr int N = 0, Enable = 1, Community_Name = 2, Type = 3, Position = 4, Bit = 5, NumBits = 6,
                     Description = 7, Conversion = 8, Mnemonic = 9;
}

const TableFamily::Member &description();

// The suggestions of the Community Name cells.
QStringList communitySuggestions();

enum Check_Type { CommunityName = 0, Description = 1 };
// The character rules: a community name is ASCII letters and digits; a description starts with a
// lower-case ASCII letter followed by ASCII letters and digits. An empty text passes. True when the rule
// is broken.
bool Check_Error_CommName_Desc(const QString &text, int Check_Type);

// Index_Row_Build: column 0 numbers the enabled rows 1, 2, 3 ... from the top; other rows show nothing.
void Index_Row_Build(GridModel &grid);

} // namespace SnmpTrap
