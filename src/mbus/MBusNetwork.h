#pragma once

// The M-Bus network of a configuration: the meters (nodes) the gateway reads on its M-Bus line and, per
// node, the variables whose values it places in the process data. The network file holds them as
// attributes of "Nodo" and "Variabile" elements; the editor, the command-line tool and the export of a scan
// (which writes the same file with partly other attribute names) all read it through Load_Network.

#include "mbus/MBusTables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

struct TVariabile {
    bool Enable = true;
    QString Description;
    qint32 Type_Of_Data = 0;   // type code, position in TypeOfDataCaptions
    qint32 Function_Field = 0; // position in FunctionFieldCaptions
    qint32 Dimension = 0;      // position in Dimensions
    qint32 Unita = 0;          // unit number, "0" ... "10"
    bool Scale = false;        // one scale byte follows the value
    quint32 Storage_Number = 0;
    qint32 Tariff = 0;
    quint8 VIFE = 0; // extension code, position in VifeCaptions; 0 for none
    bool BCDtoINT = false;
    quint8 SWAP = 0;
    qint32 Length = 0; // bytes of a variable-length value (dimension 7)
    QString VIF_ASCII; // unit text of a plain-text VIF (type 21)
    bool TP_Mod_Regs = false;
    quint8 Position = 1; // "By Position" lists
    bool ForceInteger32 = false;

    bool operator==(const TVariabile &) const = default;
};

struct TNodo {
    bool Enable = true;
    QString Description;
    qint32 Node_ID_Primary = 1;
    qint32 Node_ID_Secondary = 1;
    quint8 Send_SNK = 0;
    quint8 Reset_App = 0;
    QList<TVariabile> Var_List;
    quint8 Node_State = 0; // 1: the node's state byte is mapped
    quint8 Ident_Num = 0;  // 1: the identification number, four bytes, is mapped
    quint8 BCDtoINT_IN = 0;
    qint32 Swap_Ident = 0;    // position in SwapIdentCaptions
    quint8 Node_ID_Type = 0;  // 0 primary, 1 secondary addressing
    quint8 Var_List_Type = 0; // position in VarListTypeCaptions
    quint8 Cut_After = 0;     // list position: 0 stands for 1 frame

    // The address the node is known by: the secondary one for secondary addressing, else the primary.
    qint32 address() const { return Node_ID_Type == 1 ? Node_ID_Secondary : Node_ID_Primary; }

    bool operator==(const TNodo &) const = default;
};

using TNodi = QList<TNodo>;

namespace MBusNetwork {

using mbus::Text;

// ---- the choice lists: a record stores the position of the chosen entry, so these orders are the file's

// Type codes: the numbering of the decoder's primary table (mbus::PrimaryUnits).
inline constexpr std::array<Text, 26> TypeOfDataCaptions{
    u"Energy (Wh)",
    u"Energy (J)",
    u"Volume (m³)",
    u"Mass (Kg)",
    u"On Time",
    u"Operating Time",
    u"Power (W)",
    u"Power (J/h)",
    u"Volume Flow (m³/h)",
    u"Volume Flow Ext. (m³/min)",
    u"Volume Flow Ext. (m³/s)",
    u"Mass Flow (Kg/h)",
    u"Flow Temperature (°C)",
    u"Return Temperature (°C)",
    u"Temperature Difference (K)",
    u"External Temperature (°C)",
    u"Pressure (bar)",
    u"Averaging Duration ",
    u"Actuality Duration",
    u"Type of  Data in VIFE",
    u"Time Point",
    u"VIF is in ASCII",
    u"Unit for H.C.A.",
    u"Fabrication No",
    u"(Enhanced) Identification",
    u"Bus Address",
};
inline constexpr qint32 TimePointType = 20;
inline constexpr qint32 AsciiVifType = 21;

inline constexpr std::array<Text, 4> FunctionFieldCaptions{
    u"Instantaneous Value",
    u"Minimun Value",
    u"Maximum Value",
    u"Value During Error State",
};

struct DimensionRow {
    Text caption;
    int bytes; // of a value; the variable-length row takes the variable's Length instead
};
inline constexpr std::array<DimensionRow, 8> Dimensions{{
    {u"8", 1},
    {u"16", 2},
    {u"32", 4},
    {u"64", 8},
    {u"24", 3},
    {u"48", 6},
    {u"32 Real", 4},
    {u"Variable Length", 0},
}};
inline constexpr qint32 VariableLengthDimension = 7;
inline constexpr int UnknownDimensionBytes = 2;

// Bytes a value of `dimension` takes.
constexpr int dimensionBytes(qint32 dimension, qint32 length)
{
    if (dimension == VariableLengthDimension)
        return length;
    if (dimension < 0 || dimension >= qint32(Dimensions.size()))
        return UnknownDimensionBytes;
    return Dimensions[std::size_t(dimension)].bytes;
}

inline constexpr int UnitCount = 11; // "0" ... "10"

// Extension codes: the numbering of the decoder's extension tables.
inline constexpr std::array<Text, 126> VifeCaptions{
    u"Not Selected",
    u"Credit of the nominal local legal currency units",
    u"Debit of the nominal local legal currency units",
    u"Access Number (transmission count)",
    u"Medium (as in fixed header)",
    u"Manufacturer (as in fixed header)",
    u"Parameter set identification",
    u"Model/Version",
    u"Hardware Version #",
    u"Firmware Version #",
    u"Software Version #",
    u"Customer Location",
    u"Customer",
    u"Access Code User",
    u"Access Code Operator",
    u"Access Code System Operator",
    u"Access Code Developer",
    u"Password",
    u"Error flags (binary)",
    u"Error mask",
    u"Digital Output (binary)",
    u"Digital Input (binary)",
    u"Baudrate [Baud]",
    u"response delay time [bittimes]",
    u"Retry",
    u"First storage # for cyclic storage",
    u"Last storage # for cyclic storage",
    u"Size of storage block",
    u"Storage interval [sec(s)..day(s)]",
    u"Storage interval month(s)",
    u"Storage interval year(s)",
    u"Duration since last readout[sec(s)..day(s)]",
    u"Start (date/time) of tariff",
    u"Duration of tariff (nn=01..11:min to day)",
    u"Period of tariff [sec(s) to day(s)]",
    u"Period of tariff months(s)",
    u"Period of tariff year(s)",
    u"dimensionless/ no VIF",
    u"Volts ",
    u"Ampere",
    u"Reset counter",
    u"Comulation counter",
    u"Control signal",
    u"Day of week",
    u"Week number",
    u"Time point of day change",
    u"State of parameter activation",
    u"Special supplier information",
    u"Duration since last comulation [hour(s)..year(s)]",
    u"Operation time battery [hour(s)..year(s)]",
    u"Date and time of battery change",
    u"Energy MWh",
    u"Energy GJ",
    u"Volume ",
    u"Mass",
    u"Volume 0,1 feet^3",
    u"Volume 0,1 american gallon",
    u"Volume 1 american gallon",
    u"Volume flow 0,001 american gallon/min",
    u"Volume flow 1 american gallon/min",
    u"Volume flow 1 american gallon/h",
    u"Power MW",
    u"Power GJ/h",
    u"Flow Temperature",
    u"Return Temperature",
    u"Temperature Difference",
    u"External Temperature",
    u"Cold/Warm Temperature Limit °F",
    u"Cold/Worm Temperature Limit °C",
    u"Cumul. count max power",
    u"per second",
    u"per minute",
    u"per hour",
    u"per day",
    u"per week",
    u"per month",
    u"per year",
    u"per revolution/measurement",
    u"increment per input pulse on input channel",
    u"increment per output pulse on output channel",
    u"per liter",
    u"per m^3",
    u"per kg",
    u"per K (Kelvin)",
    u"per kWh",
    u"per GJ",
    u"per kW",
    u"per (K*l)(Kelvin*liter) ",
    u"per V (Volt)",
    u"per A (Ampere)",
    u"multiplied by sek",
    u"multiplied by sek/V",
    u"multiplied by sek/A",
    u"start date(/time) of",
    u"VIF contains uncorrected unit instead of corrected unit",
    u"Accumulation only if positive contributions",
    u"Accumulation of abs value only if negative contributions",
    u"upper/lower limit value",
    u"# of exceeds of lower/upper limit",
    u"Date(/time) of begin/end of first/last lower/upper limit exceed",
    u"Duration of limit exceed",
    u"Duration of first/last",
    u"Date(/time) of first/last begin/end",
    u"Multiplicative currection factor",
    u"Additive correction constant * unit of VIF (offset)",
    u"Moltiplicative correction factor: 10^3",
    u"future value",
    u"next VIFE's and data of this block are manufacturer specific",
    u"None",
    u"Too many DIFE's",
    u"Storage number not implemented",
    u"Unit number not implemented",
    u"Tariff number not implemented",
    u"Function not implemented",
    u"Data class not implemented",
    u"Data size not implemented",
    u"Too many VIFE's",
    u"Illegal VIF-Group",
    u"Illegal VIF-Exponent",
    u"VIF/DIF mismatch",
    u"Unimplemented action",
    u"No data available (undefined value)",
    u"Data overflow",
    u"Data underflow",
    u"Data error",
    u"Premature end of record ",
};

inline constexpr std::array<Text, 2> SwapIdentCaptions{u"None", u"Type 1"};
inline constexpr std::array<Text, 2> VarListTypeCaptions{u"By Type", u"By Position"};
inline constexpr qint32 ByPosition = 1;
inline constexpr int CutAfterCount = 250; // "1" ... "250" frames

// Address ranges of a node, and the ranges of a variable's typed fields.
inline constexpr qint32 PrimaryMax = 255;
inline constexpr qint32 SecondaryMax = 99999999;
inline constexpr qint64 StorageNumberMax = 4294967295;
inline constexpr qint32 TariffMax = 1048575;
inline constexpr qint32 LengthMax = 191;
inline constexpr qint32 PositionMin = 1;
inline constexpr qint32 PositionMax = 100;

// A number as a user types it and as the file holds it (decimal, an optional sign, nothing else) within
// [min, max], else nullopt.
std::optional<qint64> toNumberIn(QStringView text, qint64 min, qint64 max);

// ---- the editor's checks ------------------------------------------------------------------------------

// The two address fields of a node as typed. The chosen kind's field must hold a number within its range;
// the other one, stored as well, must hold a number (any 32-bit one: the export may have written it).
struct NodeAddresses {
    enum class Failed { None, Primary, Secondary };
    Failed failed = Failed::None;
    bool secondaryChosen = false;
    qint32 primary = 0;
    qint32 secondary = 0;

    qint32 chosen() const { return secondaryChosen ? secondary : primary; }
};
NodeAddresses checkNodeAddresses(QStringView primary, QStringView secondary, bool secondaryChosen);

// The typed fields of a variable, checked in order: storage number, tariff, the length (only for a
// variable-length dimension), position.
struct VariableFields {
    QString storageNumber;
    QString tariff;
    QString length;
    QString position;
    qint32 dimension = 0;
};
enum class VariableFailure { None, StorageNumber, Tariff, Length, Position };
VariableFailure checkVariableFields(const VariableFields &fields);

// ---- the file --------------------------------------------------------------------------------------

inline constexpr QLatin1StringView RootName{"M-Bus_Network"};
inline constexpr QLatin1StringView VersionComment{"SW_VERSION = 1.301"};

struct Loaded {
    enum class Status {
        Loaded,     // `nodes` holds the network
        Missing,    // no file: an empty network
        Unreadable, // there, but cannot be opened
        Malformed,  // not well-formed XML
        Refused,    // a variable lacks a type, function field or dimension, or holds no number there
    };
    Status status = Status::Missing;
    QString error; // a whole sentence for the user, naming the file where there is one
    TNodi nodes;

    bool ok() const { return status == Status::Loaded || status == Status::Missing; }
};

// Load_Network: the network file at `path` by the reading rules. Nothing is loaded unless all of it can be.
Loaded Load_Network(const QString &path);
// The same rules on bytes already in memory.
Loaded loadNetworkBytes(const QByteArray &bytes);

// The whole file: the root with one "Nodo" per node and one "Variabile" per variable, attributes in their
// fixed order, then the version comment; one line, no declaration.
QByteArray networkDocument(const TNodi &nodes);
// Save_Network: replaces `path` as a whole; on failure `error` says why and the old file stays.
bool Save_Network(const QString &path, const TNodi &nodes, QString *error = nullptr);

// ---- the byte counts ---------------------------------------------------------------------------------

// Calcola_Byte_Usati: the process-data bytes the network takes, as the editor counts them (at least 1).
int Calcola_Byte_Usati(const TNodi &nodes);

// The count of the communication dialog's automatic byte calculation, which reads the file itself: a time
// point takes five bytes there and Force Integer 32 counts for nothing, so it can differ from the
// editor's. A missing file counts 1; a file that cannot be read or parsed gives nullopt and `error`.
std::optional<int> autoCalcBytes(const QString &path, QString *error = nullptr);
std::optional<int> autoCalcBytesOf(const QByteArray &bytes, QString *error = nullptr);

// ---- ParGen.xml as the editor sees it -------------------------------------------------------------------

// What the editor takes from the parameter file of an M-Bus variant; the defaults stand for a missing file,
// a missing element, a text that is not a number, and a file that cannot be read.
struct ByteSettings {
    bool autoCalc = false;  // "PROFINET_AUTO_CALC_BYTE" is "1"
    qint32 workingMode = 0; // "Working_mode"
    qint32 outBytes = 1439; // "PROFINET_NB_OUT"
};
ByteSettings readByteSettings(const QString &parGenFile);

// Sets "PROFINET_NB_OUT" of the parameter file to `count`, adding the element at the end of the root when
// it is missing; every other node stays as it was. A file that is not well-formed, or whose first node is
// not an element, is left alone and reported through `error`, as is a failed write.
bool setOutputBytes(const QString &parGenFile, int count, QString *error = nullptr);

// ---- the address map ---------------------------------------------------------------------------------

// The lines of the CSV address map, header first, without line ends. A time point takes five bytes and
// Force Integer 32 is not looked at, as the gateway's map has always read.
QStringList addressMapLines(const TNodi &nodes);
// The map file: UTF-8 with a byte-order mark, each line ended by CR LF.
QByteArray addressMapBytes(const TNodi &nodes);
// The name a chosen file is written under: as chosen when it contains ".CSV" in any case, else + ".csv".
QString addressMapFileName(const QString &chosen);

} // namespace MBusNetwork
