#pragma once

// The Modbus master access table: what the gateway polls from its Modbus slaves into its input area
// (Read) and what it writes to them from its output area (Write). Column layout, the checks made on OK
// and the XML file.

#include "tables/GridModel.h"

#include <QByteArray>
#include <QString>

namespace SetAccess {

constexpr int Rows = 512;
// Size of both data areas that the Position column addresses.
constexpr int DataAreaBytes = 1024;

enum class Table { Read, Write };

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
// "0", "1", ... up to bytes - 1: the choices of the Position column.
QStringList positionItems(int bytes);

// Rows 0 .. result-1 are in use: those above the first row whose Slave ID is blank.
int usedRows(const GridModel &grid);

// A number cell: decimal with an optional sign, nothing else; anything else gives `fallback`.
qint64 cellNumber(const QString &text, qint64 fallback = -1);

struct CheckResult {
    bool ok = true;
    Table table = Table::Read;
    int row = 0;     // grid row, from 1
    QString message; // text 276 + row + the failed check's text
};
// Controllo_dati: the Read rows, then the Write rows; stops at the first failing check.
CheckResult check(const GridModel &read, const GridModel &write, int nbyteIn, int nbyteOut,
                  const TextTable &texts);

// The whole file: root EtherNetIP_to_Modbus with one row element per used row of each table.
QByteArray documentBytes(const GridModel &read, const GridModel &write);

// Fills the grids from the file's bytes, row by row, from grid row 1. A row missing Swap or Swap_Word
// takes "N" there. Any other missing attribute or section, or bytes that are not XML, stop the load
// with a description in `error`; what was loaded up to then stays.
bool load(const QByteArray &bytes, GridModel &read, GridModel &write, QString *error);

} // namespace SetAccess
