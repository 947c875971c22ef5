#pragma once

// The access-table family: every grid editor of the family is a description of its tables (rows, key,
// columns with their XML attributes) plus a check function per table. Showing, loading by position, the
// used-rows rule, the messages of a failed check, saving, and the guards against losing a user's rows
// without a word exist once, here, and every member has them by being described.
//
// Describing a member (see SetAccess.cpp for a complete one):
//
//   const TableFamily::Member &description() {
//       static const TableFamily::Member member{
//           .className = QLatin1StringView("TFDNet"), .objectName = QLatin1StringView("FDNet"),
//           .file = ConfigFile::DNet, .root = QLatin1StringView("DNET_Net"),
//           .texts = {.caption = 546, .subtitle = 547, ..., .errorRow = 557, .deleteQuestion = ...},
//           .clientWidth = 700, .clientHeight = 400, .tabs = false,
//           .numbers = TableFamily::NumberForm::DecimalOrHex,
//           .tables = {{.section = {}, .rows = 64, .keyColumn = 1, .gridName = QLatin1StringView("ASG"),
//                       .columns = {rowNumber, {Editor::Text, 549, 60, false, {}, QLatin1StringView("ID")},
//                                   ...},
//                       .check = checkNodes}}};
//       return member;
//   }
//
// and adding it to familyMembers() (FamilyMembers.cpp): `fabrion-cli check` then checks its file.
//
// Tables, rows and columns: column 0 of every table is the row number (GridColumn::Editor::RowNumber, no
// attribute). A table's rows stand under its section element, or directly under the root when the
// section name is empty. Row i of the file (the i-th child element, whatever its name) fills grid row i;
// saving writes one `rowElement` per used row with the attributes of the columns that have one, in column
// order. A column without an attribute (a hidden list of another variant) is neither loaded nor saved.
// The used rows are those above the first row whose key cell is blank; a table with keyColumn NoKey uses,
// checks and saves every row (DMX channels).
//
// Limits: numbers a member reads from ParGen.xml when it is shown (data-area sizes, a row count), each
// with its fallback for no file, no element, a text that is no number, or a value outside min .. max. A
// Limit without a key is a fixed number. Checks, list items computed at showing (positionItems) and a
// row count (Table::rowsLimit) refer to a limit by its index in Member::limits.
//
// Checks: a table's check runs once over its used rows (so it may keep running totals, as the J1939 byte
// sums do) and returns its first failure: a text index and what follows it, with the row number (grid
// row from 1) or without one (a total over the table). The message then reads
//   texts[errorRow] + row + texts[failure.text] + failure.suffix   ("Error row 3!! [Modbus Read] ...")
//   texts[failure.text] + failure.suffix                            (failure.row == NoRow)
// Number cells convert with the member's NumberForm: the Modbus and SNMP editors read decimal only, the
// others accept hexadecimal too (toInteger()).
//
// The guards (every member has them; their texts are fixed English, listed in the README):
//   - a file that cannot be read completely is reported when it is loaded, the rows read so far stay,
//     and OK asks before it replaces the file (loadIncompleteMessage(), replaceQuestion());
//   - OK refuses rows below the first blank key that hold any text outside check-box columns, naming the
//     first (rowBelowBlankKeyMessage());
//   - Insert asks before the filled last row is pushed out (insertDropsLastRowQuestion());
//   - OK refuses a cell holding a character XML cannot carry, naming row and column
//     (unwritableCharacterMessage()).

#include "tables/ConfigurationFiles.h"
#include "tables/GridModel.h"
#include "texts/ULanguage.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

namespace TableFamily {

// --- Numbers -------------------------------------------------------------------------------------------

enum class NumberForm {
    Decimal,      // an optional sign and decimal digits
    DecimalOrHex, // as Decimal, or the sign followed by "0x", "0X" or "$" and hexadecimal digits
};
// A cell as a number; nullopt for anything else (blanks included) and for a value beyond 32-bit signed.
std::optional<qint32> toInteger(QStringView text, NumberForm form);

// --- Limits --------------------------------------------------------------------------------------------

struct Limit {
    QLatin1StringView parGenKey; // element under ParGen.xml's root; empty: always `fallback`
    qint32 fallback = 0;
    qint32 min = std::numeric_limits<qint32>::min();
    qint32 max = std::numeric_limits<qint32>::max();
};
using Limits = QList<qint32>; // one per Limit of the member, in its order

// The member's limits as read from `parGenFile` (decimal, as every reader of ParGen.xml reads numbers).
Limits resolveLimits(const QList<Limit> &limits, const QString &parGenFile);

// List items "0", "1", ... up to limits[limit] - 1: the choices of a Position column.
std::function<QStringList(const Limits &)> positionItems(int limit);
QStringList numberItems(int count);

// --- Checks --------------------------------------------------------------------------------------------

inline constexpr int NoRow = -1;
inline constexpr int NoKey = -1;

// The cells of one row as a check reads them.
class RowCells {
public:
    RowCells(const GridModel &grid, int row, NumberForm form) : grid_(grid), row_(row), form_(form) {}
    int row() const { return row_; } // model row, from 0
    QString text(int column) const { return grid_.cell(row_, column); }
    // Empty after trimming blanks.
    bool blank(int column) const;
    // A ticked check box: "Y", upper-cased and trimmed.
    bool ticked(int column) const;
    // The cell as a number, `notANumber` when it is none.
    qint64 number(int column, qint64 notANumber = -1) const;

private:
    const GridModel &grid_;
    int row_;
    NumberForm form_;
};

inline bool within(qint64 value, qint64 min, qint64 max)
{
    return value >= min && value <= max;
}

struct CheckInput {
    const GridModel &grid;
    int table;    // index in Member::tables
    int usedRows; // rows 0 .. usedRows - 1 are checked
    const Limits &limits;
    NumberForm numbers;

    RowCells row(int r) const { return RowCells(grid, r, numbers); }
};

struct CheckFailure {
    int row = NoRow; // model row, from 0; NoRow for a message without a row number
    int text = -1;   // index in the text table
    QString suffix;  // what follows the text (a limit)
};

// Runs over the used rows of one table in order and returns the first failure.
using TableCheck = std::function<std::optional<CheckFailure>(const CheckInput &)>;
// Runs after every table has passed, over all of them (the SNMP editor's unique descriptions).
using MemberCheck =
    std::function<std::optional<CheckFailure>(const QList<const GridModel *> &, const Limits &, NumberForm)>;

// --- Descriptions --------------------------------------------------------------------------------------

struct Table {
    QLatin1StringView section;           // element holding the rows; empty: under the root
    QLatin1StringView rowElement{"row"}; // the element saved per row ("Row" for DMX)
    int rows = 0;                        // fixed number of grid rows ...
    int rowsLimit = -1;                  // ... or the limit with this index, read at showing
    int keyColumn = 1;                   // its blank cell ends the used rows; NoKey: all rows used
    int tabText = -1;                    // caption of its tab (members with tabs)
    QLatin1StringView tabName;           // object names of the tab page and the grid
    QLatin1StringView gridName;
    QList<GridColumn> columns; // column 0 is the row number
    TableCheck check;          // may be empty: nothing to check
};

struct MemberTexts {
    int caption = -1;
    int subtitle = -1;
    int ok = -1;
    int cancel = -1;
    int deleteRow = -1; // buttons; -1: the member has none
    int insertRow = -1;
    int errorRow = -1;       // "Error row " / "Error in row "
    int deleteQuestion = -1; // "Are you sure to delete the Row number "
};

struct Member {
    QLatin1StringView className;  // window class, as `fabrion-cli check --list` prints it
    QLatin1StringView objectName; // the window's object name
    ConfigFile file;
    QLatin1StringView root;
    MemberTexts texts;
    int clientWidth = 800;
    int clientHeight = 337;
    bool tabs = false; // true: a page control with one tab per table; false: one grid
    NumberForm numbers = NumberForm::DecimalOrHex;
    QList<Limit> limits;
    QList<Table> tables;
    MemberCheck afterTables; // may be empty
};

// --- The machinery -------------------------------------------------------------------------------------

// The grid rows of `table` for a showing with `limits`.
int rowCount(const Table &table, const Limits &limits);
// A showing's reset: `rowCount` rows, column 0 the row number, every other cell its column's resetText,
// and list items computed at showing.
void reset(const Table &table, GridModel &grid, const Limits &limits);
int usedRows(const Table &table, const GridModel &grid);
// A row that holds text in a column other than its check boxes (a reset text counts as none).
bool rowInUse(const Table &table, const GridModel &grid, int row);

struct LoadOutcome {
    enum class Status { Missing, Complete, Incomplete };
    Status status = Status::Missing;
    QString reason; // Incomplete: what stopped the load, in fixed English words

    bool incomplete() const { return status == Status::Incomplete; }
};
// Fills the grids (one per table, already reset) from the file's bytes by position. A failure keeps what
// was loaded up to it and says why.
LoadOutcome load(const Member &member, const QByteArray &bytes, const QList<GridModel *> &grids);
// The same from a file; no file (or no name) is Missing and loads nothing.
LoadOutcome loadFile(const Member &member, const QString &path, const QList<GridModel *> &grids);

// The whole file: the root, each table's section (or its rows under the root), one element per used row.
QByteArray documentBytes(const Member &member, const QList<const GridModel *> &grids);

struct Verdict {
    enum class Kind { Passed, RowBelowBlankKey, UnwritableCharacter, CheckFailed };
    Kind kind = Kind::Passed;
    int table = -1;
    int row = NoRow; // model row
    QString message; // as the message box reads it

    bool ok() const { return kind == Kind::Passed; }
};
// Everything OK runs before it saves, in order: per table, rows below the blank key, characters XML cannot
// carry, the table's check; then the member's check over all tables. The first failure ends it.
Verdict checkForSave(const Member &member, const QList<const GridModel *> &grids, const Limits &limits,
                     const TextTable &texts);

// The name of a table in the fixed messages: its tab caption, or the window caption for a single grid.
QString tableName(const Member &member, int table, const TextTable &texts);

// The fixed English texts of the guards.
QString loadIncompleteMessage(const QString &fileName, const QString &reason);
QString replaceQuestion(const QString &fileName);
QString rowBelowBlankKeyMessage(const QString &table, int row, const QString &keyHeader);
QString insertDropsLastRowQuestion(const QString &table, int row);
QString unwritableCharacterMessage(const QString &table, int row, const QString &columnHeader);

} // namespace TableFamily
