/*
 * Builds the texts and checks that the Scan & Decode window shows: tree lines for wired and
 * wireless meters and their records, the cells of the wireless grid, the parsing of typed ports,
 * keys, start registers and node start addresses, and the gateway address read from a settings
 * file. The functions keep no state and call no window code. Typed numbers pass through
 * typedNumber with a fallback of -1, so a text that ParGen::toInteger rejects fails each range
 * check just as 0 would.
 */
#include "mbus/ScanView.h"

#include "common/DomXml.h"
#include "params/ParGen.h"

namespace ScanView {

namespace {

// Upper-case hex padded with zeros to at least `digits` places, e.g. hex(0x1A, 4) gives "001A"; a
// wider value keeps all its digits.
QString hex(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// For example, 26 gives "26 (1A)".
QString decimalAndHex(quint8 value)
{
    return QString::number(value) + QLatin1String(" (") + hex(value, 2) + QLatin1Char(')');
}

// The unit, storage and tariff suffix, e.g. device 0, storage 1, tariff 2 gives " (U0S1T2)".
QString ust(const TVariable_MBus &record)
{
    return QLatin1String(" (U") + QString::number(record.device) + QLatin1Char('S') +
           QString::number(record.storage_number) + QLatin1Char('T') + QString::number(record.tarif) +
           QLatin1Char(')');
}

// Only upper-case letters count, so a key typed with a to f fails wirelessKeyProblem with text
// 1303.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

} // namespace

// Splits at the first "[", e.g. "ID = 5\t[NOT FOUND]" gives head "ID = 5" and tail "[NOT FOUND]";
// with no bracket the whole trimmed line is the head and the tail is empty.
SplitLine splitNotFoundLine(const QString &line)
{
    const qsizetype bracket = line.indexOf(QLatin1Char('['));
    if (bracket < 0)
        return {line.trimmed(), {}};
    return {line.left(bracket).trimmed(), line.mid(bracket).trimmed()};
}

QString wiredMeterText(const TSlave_MBus &meter)
{
    return QLatin1String("Primary Address = ") + QString::number(meter.Primary_Addresss) +
           QLatin1String(" - Secondary Address = ") + meter.Secondary_Addresss +
           QLatin1String(" - Manufacturer = ") + meter.descManufacture + QLatin1Char('(') +
           QString::number(meter.Manufacture) + QLatin1String(") - Version = ") +
           QString::number(meter.Version) + QLatin1String(" - Type = ") + QString::number(meter.Medium);
}

QString wirelessMeterText(const TSlave_wMBus &meter)
{
    QString text = QLatin1String("Manufacturer = ") + meter.ALA_Manu_str + QLatin1String(" - Address = ") +
                   hex(meter.ALA_Address, 8) + QLatin1String(" - Version = ") +
                   QString::number(meter.ALA_Version) + QLatin1String(" - Device Type = ") +
                   QString::number(meter.ALA_DeviceType) + QLatin1String(" - ");
    // The text always ends in " - "; only an encrypted meter adds the marker after it.
    if (meter.Cripted)
        text += QLatin1String("CRIPTED!!");
    return text;
}

QString recordText(const TVariable_MBus &record)
{
    return QLatin1String("Value = ") + record.ValueStr + QLatin1String(" - Type = ") + record.Desc_Type_Data +
           ust(record);
}

QString recordDetail(const TVariable_MBus &record, int line)
{
    // Cases 0 to 11 match DetailLines; any other index gives an empty string.
    switch (line) {
    case 0:
        return QLatin1String("Storage Number = ") + QString::number(record.storage_number);
    case 1:
        return QLatin1String("Tariff = ") + QString::number(record.tarif);
    case 2:
        return QLatin1String("Unit = ") + QString::number(record.device);
    case 3:
        return QLatin1String("Data Field = ") + record.DataFieldStr;
    case 4:
        return QLatin1String("Function Field = ") + record.FunctionFieldStr;
    case 5:
        return QLatin1String("Type = ") + record.Desc_Type_Data;
    case 6:
        return QLatin1String("Value = ") + record.ValueStr;
    case 7:
        return QLatin1String("DIF = ") + record.DIF;
    case 8:
        // VIF is held as a number and is shown as two hex digits, while the other byte fields are
        // already text.
        return QLatin1String("VIF = $") + hex(record.VIF, 2);
    case 9:
        return QLatin1String("DIFE = ") + record.DIFE;
    case 10:
        return QLatin1String("VIFE = ") + record.VIFE;
    case 11:
        return QLatin1String("DATA = $") + record.totdati;
    default:
        return {};
    }
}

QString wirelessCell(const TSlave_wMBus &meter, int index, int column, const QLocale &locale)
{
    switch (column) {
    case 0:
        // The row number counts from 1; column 12 (Cripted) falls to the default and has no text.
        return QString::number(index + 1);
    case 1: {
        // Drops the time-zone field from the locale's long time format at its end or start, e.g.
        // "HH:mm:ss t" becomes "HH:mm:ss", so the cell keeps seconds but shows no zone.
        QString time = locale.timeFormat(QLocale::LongFormat);
        if (time.endsWith(QLatin1String(" t")))
            time.chop(2);
        else if (time.startsWith(QLatin1String("t ")))
            time.remove(0, 2);
        return locale.toString(meter.DateTime.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(meter.DateTime.time(), time);
    }
    case 2:
        return QLatin1String("0x") + hex(meter.Message_Type, 2);
    case 3:
        return meter.LLA_Manu_str + QLatin1Char('(') + hex(meter.LLA_Manufacturer, 4) + QLatin1Char(')');
    case 4:
        return hex(meter.LLA_Address, 8);
    case 5:
        return decimalAndHex(meter.LLA_Version);
    case 6:
        return decimalAndHex(meter.LLA_DeviceType);
    case 7:
        return meter.ALA_Manu_str + QLatin1Char('(') + hex(meter.ALA_Manufacturer, 4) + QLatin1Char(')');
    case 8:
        return hex(meter.ALA_Address, 8);
    case 9:
        return decimalAndHex(meter.ALA_Version);
    case 10:
        return decimalAndHex(meter.ALA_DeviceType);
    case 11:
        return QString::number(meter.RSSI);
    default:
        return {};
    }
}

qint32 typedNumber(const QString &typed, qint32 fallback)
{
    return ParGen::toInteger(typed).value_or(fallback);
}

std::optional<quint16> wirelessPort(const QString &typed)
{
    // A text that is not a number becomes -1 and is rejected just like 0 or 70000.
    const qint32 port = typedNumber(typed, -1);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<int> wirelessKeyProblem(const QString &key)
{
    // Length is checked first, so a short key that also has a bad character reports 1304.
    if (key.size() != KeyCharacters)
        return 1304;
    for (const QChar c : key)
        if (!isHexDigit(c))
            return 1303;
    return std::nullopt;
}

std::array<quint8, 16> wirelessKeyBytes(const QString &key)
{
    // Reads the pair at 2 * i for byte i, e.g. a key starting "0A" gives 10 as the first byte; an
    // empty or short pair past a short key's end gives 0.
    std::array<quint8, 16> bytes{};
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        const uint value = key.mid(2 * i, 2).toUInt(&ok, 16);
        bytes[std::size_t(i)] = ok ? quint8(value) : 0;
    }
    return bytes;
}

std::optional<int> startRegister(const QString &typed)
{
    const qint32 value = typedNumber(typed, -1);
    // The same range check as the port, with MaxStartRegister as the upper bound.
    if (value < 1 || value > MaxStartRegister)
        return std::nullopt;
    return value;
}

std::optional<QString> nodeStartAddressProblem(const QStringList &column, const TextTable &texts)
{
    // Rows are indexed from 0 but reported from 1. Emptiness is tested before the number, so an
    // empty cell gives 1509 and not 1510. An empty column passes.
    for (qsizetype row = 0; row < column.size(); ++row) {
        const QString prefix = texts[1508] + QString::number(row + 1);
        if (column[row].isEmpty())
            return prefix + texts[1509];
        const qint32 value = typedNumber(column[row], -1);
        if (value < 1 || value > MaxNodeStartAddress)
            return prefix + texts[1510];
    }
    return std::nullopt;
}

std::array<QString, 4> gatewayAddressElements(int XML_Code_Dev)
{
    QString stem;
    // Codes 10 and 16 share the Eth_IP stem; any code not listed gives IP_1 to IP_4, e.g. code 6
    // gives BACnet_IP1 to BACnet_IP4.
    switch (XML_Code_Dev) {
    case 15:
        stem = QStringLiteral("Modbus_TCP_Slave_IP");
        break;
    case 11:
        stem = QStringLiteral("PROFINET_IP");
        break;
    case 6:
        stem = QStringLiteral("BACnet_IP");
        break;
    case 10:
    case 16:
        stem = QStringLiteral("Eth_IP");
        break;
    default:
        stem = QStringLiteral("IP_");
        break;
    }
    std::array<QString, 4> names;
    for (int i = 0; i < 4; ++i)
        names[std::size_t(i)] = stem + QString::number(i + 1);
    return names;
}

std::array<std::optional<QString>, 4> readGatewayAddress(const QString &parGenFile, int XML_Code_Dev)
{
    std::array<std::optional<QString>, 4> parts;
    const DomXml::Loaded loaded = DomXml::loadFile(parGenFile);
    // When the file cannot be loaded, all four parts stay empty optionals.
    if (!loaded.ok())
        return parts;
    const QDomElement root = DomXml::root(loaded.document);
    const std::array<QString, 4> names = gatewayAddressElements(XML_Code_Dev);
    for (std::size_t i = 0; i < names.size(); ++i)
        parts[i] = DomXml::childText(root, names[i]);
    return parts;
}

} // namespace ScanView
