#pragma once

// What the Scan & Decode window shows and checks, as plain functions over the decoded meters: the
// progress lines, the tree and grid texts, the key and start-register checks and the typed port. The
// window only places these texts; tests read them without a window.

#include "mbus/MBusTypes.h"
#include "texts/ULanguage.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ScanView {

// --- Progress of a wired scan ------------------------------------------------------------------------

inline constexpr QLatin1StringView NotFound{"[NOT FOUND]"};

inline bool isNotFoundLine(const QString &line)
{
    return line.contains(NotFound);
}
// A red line is drawn in two parts: before "[" (trimmed) and from it on (trimmed).
struct SplitLine {
    QString head;
    QString tail;
};
SplitLine splitNotFoundLine(const QString &line);

// --- Tree texts ------------------------------------------------------------------------------------------

inline constexpr int DetailLines = 12;

QString wiredMeterText(const TSlave_MBus &meter);
QString wirelessMeterText(const TSlave_wMBus &meter);
QString recordText(const TVariable_MBus &record);
// Detail line 0 .. DetailLines - 1 of a record, in the tree's order.
QString recordDetail(const TVariable_MBus &record, int line);

// --- Wireless grid ------------------------------------------------------------------------------------

inline constexpr int WirelessColumns = 13;
inline constexpr int CriptedColumn = 12;
inline constexpr std::array<const char *, WirelessColumns> WirelessHeaders{"N",
                                                                           "Date Time",
                                                                           "Message Type",
                                                                           "Manufacturer (LLA)",
                                                                           "Address (LLA)",
                                                                           "Version (LLA)",
                                                                           "Device Type (LLA)",
                                                                           "Manufacturer (ALA)",
                                                                           "Address (ALA)",
                                                                           "Version (ALA)",
                                                                           "Device Type (ALA)",
                                                                           "RSSI",
                                                                           "Cripted"};
inline constexpr std::array<int, WirelessColumns> WirelessWidths{40,  65, 90, 120, 90, 85, 110,
                                                                 120, 90, 85, 110, 50, 70};
// The text of `column` in the grid row of the meter at list index `index` (the row is index + 1); the
// "Cripted" column shows a picture and has no text.
QString wirelessCell(const TSlave_wMBus &meter, int index, int column, const QLocale &locale);

// --- Wireless options -----------------------------------------------------------------------------------

// The radio module's mode register value of each entry of the mode list (S, T, N1, N2, C).
inline constexpr std::array<int, 5> WirelessModeValues{1, 5, 15, 17, 11};
inline constexpr std::array<const char *, 5> WirelessModeNames{"S", "T", "N1", "N2", "C"};
// The radio channels, by list index; only the index reaches the module.
inline constexpr std::array<const char *, 9> RadioChannelNames{
    "1a (4800 bps)", "1b (4800 bps)", "2a (2400 bps)", "2b (2400 bps)", "3a (4800 bps)",
    "3b (4800 bps)", "0 (19200 bps)", "2a (4800 bps)", "2b (4800 bps)"};
inline constexpr std::array<const char *, 8> BaudNames{"300",  "600",  "1200",  "2400",
                                                       "4800", "9600", "19200", "38400"};
inline constexpr int DefaultBaudIndex = 3;
inline constexpr std::array<const char *, 3> ParityNames{"NONE", "EVEN", "ODD"};
inline constexpr int DefaultParityIndex = 1;

// The port of a wireless scan as typed: a decimal number from 1 to 65535, else nothing (text 1238).
std::optional<quint16> wirelessPort(const QString &typed);
// A typed number as the window reads one, `fallback` when the text is not a decimal number.
qint32 typedNumber(const QString &typed, qint32 fallback);

// --- Dialog checks ------------------------------------------------------------------------------------

inline constexpr int KeyCharacters = 32;
// Text index of what is wrong with a typed key (1304 length, 1303 a character that is no hex digit), or
// nothing when it is a key.
std::optional<int> wirelessKeyProblem(const QString &key);
// 32 hex characters as 16 bytes, first pair first; a pair that is no hex number gives 0.
std::array<quint8, 16> wirelessKeyBytes(const QString &key);

// The start register of "Save Conf.": 1 to 65535, else text 1406.
inline constexpr int MaxStartRegister = 65535;
std::optional<int> startRegister(const QString &typed);
// The per-node start addresses: empty gives text 1509, outside 1 to 59999 text 1510, each after text 1508
// and the row number (rows counted from 1). The first bad row is reported; nothing when all are good.
inline constexpr int MaxNodeStartAddress = 59999;
std::optional<QString> nodeStartAddressProblem(const QStringList &column, const TextTable &texts);

// --- Gateway address -----------------------------------------------------------------------------------

// The four elements of ParGen.xml that hold the gateway's address for a family code.
std::array<QString, 4> gatewayAddressElements(int XML_Code_Dev);
// The four parts read from `parGenFile`; a part whose element is missing (or a missing file) is nothing.
std::array<std::optional<QString>, 4> readGatewayAddress(const QString &parGenFile, int XML_Code_Dev);

} // namespace ScanView
