/*
 * Decodes wired and wireless M-Bus telegrams into meters and their data records. The frame checks
 * gate Wired_Frame and Wireless_Frame, which read each meter's header from fixed offsets and pass
 * the record area to Decode_Records. Decode_Records walks the records twice through forEachRecord.
 * On each pass, readRecord parses one record without reading past `last`, stepFor decides whether
 * to list it, skip it or stop, and fillRecord turns it into a TVariable_MBus, with
 * Decode_Value_Unit supplying value and unit. RawRecord points into the telegram's bytes, so a
 * record is only used while those bytes exist.
 */
#include "mbus/MBusDecoder.h"

#include "mbus/MBusTables.h"
#include "mbus/MBusValue.h"

#include <algorithm>
#include <cstring>

using namespace mbus;

namespace {

constexpr int MaxExtensions = 10;     // DIFEs or VIFEs a record holds
constexpr int MaxPlainTextUnit = 192; // characters of a plain-text unit kept

// Two upper-case hex digits: 10 gives "0x0A".
QString hexByte(quint8 b)
{
    return QLatin1String("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// Only codes 65..90 give a letter; any other code gives '?'.
QChar letterOf(int code)
{
    return QChar(code >= 65 && code <= 90 ? char16_t(code) : u'?');
}

// Byte 0 is the lowest, so 78 56 34 12 gives 0x12345678.
quint32 littleEndian32(const quint8 *b)
{
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 littleEndian16(const quint8 *b)
{
    return quint16(b[0] | b[1] << 8);
}

// "$XX " per byte.
QString extensionTexts(const quint8 *bytes, int count)
{
    if (count == 0)
        return QString();
    if (count == 1)
        return extensionByteText(bytes[0]);
    // For each byte, copies the four characters ByteTexts holds at index byte * 4.
    QString text(count * 4, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (int i = 0; i < count; ++i)
        std::memcpy(out + i * 4, ByteTexts.data() + bytes[i] * 4, 4 * sizeof(char16_t));
    return text;
}

QString hexTexts(const quint8 *bytes, int count)
{
    if (count == 0)
        return QString();
    if (count == 1)
        return hexPair(bytes[0]);
    QString text(count * 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (int i = 0; i < count; ++i)
        std::memcpy(out + i * 2, ByteTexts.data() + bytes[i] * 4 + 1, 2 * sizeof(char16_t));
    return text;
}

// Reads up to four bytes from `from`, stopping at `count`, with bytes[from] as the lowest. Bytes
// 12 34 56 with count 3 and from 0 give 0x00563412; with from 4, the loop does not run and the
// result is 0.
qint32 dataWord(const quint8 *bytes, int count, int from)
{
    quint32 word = 0;
    for (int i = std::min(count, from + 4) - 1; i >= from; --i)
        word = word << 8 | bytes[i];
    return qint32(word);
}

// What one pass of the record loop has read.
struct RawRecord {
    quint8 dif = 0;
    // Only the first difeCount and vifeCount entries of these arrays are set.
    quint8 difes[MaxExtensions];
    int difeCount = 0;
    bool hasVif = false;
    quint8 vif = 0;
    const quint8 *unitChars = nullptr;
    int unitLength = 0;
    quint8 vifes[MaxExtensions];
    int vifeCount = 0;
    bool hasLvar = false;
    quint8 lvar = 0;
    // Differs from dataRead when the telegram ends inside the data.
    int dataCount = 0; // bytes the data field asks for
    const quint8 *data = nullptr;
    int dataRead = 0;
    bool truncated = false;
};

// Reads one record from bytes[p], leaving p on its last byte; never reads past bytes[last].
RawRecord readRecord(const quint8 *bytes, int last, int &p)
{
    RawRecord r;
    r.dif = bytes[p];
    // Advances p before reading, so p always stays on the last byte consumed. At `last` it marks
    // the record truncated and reads nothing.
    const auto next = [&](quint8 &out) {
        if (p >= last) {
            r.truncated = true;
            return false;
        }
        out = bytes[++p];
        return true;
    };
    // Takes up to `count` bytes after p; the telegram may end first.
    const auto take = [&](int count) {
        // With p 10, last 12 and count 4, bytes 11 and 12 are taken, p ends on 12 and the record
        // is truncated.
        const int available = std::min(count, last - p);
        const quint8 *from = bytes + p + 1;
        p += available;
        if (available < count)
            r.truncated = true;
        return std::pair{from, available};
    };

    const quint8 dataField = r.dif & 0x0F;
    // DIFs 0x0F, 0x1F and 0x2F have no VIF. Other DIFs are followed by DIFEs while the extension
    // bit 0x80 is set. At most 10 are kept, so after a tenth that still has the bit set, the next
    // byte is read as the VIF.
    if (r.dif != 0x0F && r.dif != 0x1F && r.dif != 0x2F) {
        quint8 previous = r.dif;
        while ((previous & 0x80) && r.difeCount < MaxExtensions && next(previous))
            r.difes[r.difeCount++] = previous;
        if (r.truncated || !next(r.vif))
            return r;
        r.hasVif = true;
        // A plain-text unit is a length byte and that many characters. p moves past all of them,
        // but at most 192 are kept. 0x7C has no extension bit, so no VIFEs follow it; 0xFC goes on
        // to its VIFEs.
        if (r.vif == 0x7C || r.vif == 0xFC) {
            quint8 length = 0;
            if (!next(length))
                return r;
            const auto [chars, read] = take(length);
            r.unitChars = chars;
            r.unitLength = std::min(read, MaxPlainTextUnit);
            if (r.truncated)
                return r;
        }
        previous = r.vif;
        while ((previous & 0x80) && r.vifeCount < MaxExtensions && next(previous))
            r.vifes[r.vifeCount++] = previous;
        if (r.truncated)
            return r;
    }
    if (dataField == VariableLengthField) {
        if (!next(r.lvar))
            return r;
        r.hasLvar = true;
        // The variable-length data field takes its byte count from the LVAR byte; every other data
        // field takes it from DataFields.
        r.dataCount = variableLengthBytes(r.lvar);
    } else {
        r.dataCount = DataFields[dataField].bytes;
    }
    const auto [data, read] = take(r.dataCount);
    r.data = data;
    r.dataRead = read;
    return r;
}

void fillDataFieldTexts(TVariable_MBus &v, const RawRecord &r)
{
    const quint8 dataField = r.dif & 0x0F;
    if (dataField != VariableLengthField) {
        const DataFieldRow &row = DataFields[dataField];
        v.DataFieldStr = staticText(row.firstWording);
        v.descdim = staticText(row.secondWording);
        v.nbyte = row.bytes;
        return;
    }
    // A variable-length record cut off before its LVAR keeps empty texts.
    if (!r.hasLvar)
        return;
    const VariableLengthRow &row = variableLengthRow(r.lvar);
    v.nbyte = r.dataCount;
    // Rows without a number mark the record as not analysable. Numbered rows build prefix, number
    // and suffix: 6 bytes with a factor of 2 give prefix + "12" + suffix.
    if (!row.numbered) {
        v.DataFieldStr = staticText(row.firstPrefix);
        v.descdim = staticText(row.secondPrefix);
        v.errata = true;
        v.sterror = staticText(u"Non analizabile");
        return;
    }
    v.DataFieldStr = staticText(row.firstPrefix) + QString::number(r.dataCount * row.firstFactor) +
                     staticText(row.firstSuffix);
    v.descdim = staticText(row.secondPrefix) + QString::number(r.dataCount) + staticText(row.secondSuffix);
}

void fillRecord(TVariable_MBus &v, const RawRecord &r, const MBusDecodeContext &context)
{
    const quint8 dif = r.dif;
    v.DIF = byteText(dif);
    v.dimension = dif & 0x0F;
    v.function_fild = (dif >> 4) & 3;
    fillDataFieldTexts(v, r);

    quint64 storage = 0;
    quint32 tariff = 0;
    quint16 subunit = 0;
    // Runs from the last DIFE back to the first, so the first DIFE's bits end up lowest. Each DIFE
    // adds 4 storage bits, 2 tariff bits and 1 subunit bit. DIF 0x44 with DIFE 0x03 gives storage
    // 3, and with the DIF's bit 6 as the lowest bit, storage_number 7.
    for (int i = r.difeCount - 1; i >= 0; --i) {
        const quint8 dife = r.difes[i];
        subunit = quint16(subunit * 2 + ((dife >> 6) & 1));
        tariff = tariff * 4 + ((dife >> 4) & 3);
        storage = storage * 16 + (dife & 0x0F);
    }
    v.storage_number = qint64(storage * 2 + ((dif >> 6) & 1));
    v.tarif = tariff;
    v.device = subunit;
    v.numdife = r.difeCount;
    v.DIFE = extensionTexts(r.difes, r.difeCount);

    v.totdati = hexTexts(r.data, r.dataRead);
    // The first four data bytes and the next four, each little-endian.
    v.dato_A = dataWord(r.data, r.dataRead, 0);
    v.dato_B = dataWord(r.data, r.dataRead, 4);
    v.FunctionFieldStr = staticText(FunctionFields[v.function_fild]);

    // Without a VIF, because of the DIF or because of truncation, only the DIF-derived fields are
    // filled.
    if (!r.hasVif)
        return;
    const quint8 vif = r.vif;
    v.VIF = vif;
    if (vif == 0xFD)
        v.casovif = TVariable_MBus::TableFD;
    else if (vif == 0xFB)
        v.casovif = TVariable_MBus::TableFB;
    else if (vif == 0x7F || vif == 0xFF)
        v.casovif = TVariable_MBus::ManufacturerVif;
    else if (vif == 0x7C || vif == 0xFC)
        v.casovif = TVariable_MBus::PlainTextVif;
    // The VIF itself is the code, except for 0x7B..0x7F and 0xFB..0xFF. For 0xFB and 0xFD, the
    // first VIFE carries the code. Any other VIF leaves vifvalue as it was.
    if (vif < 0x7B || (vif >= 0x80 && vif <= 0xFA))
        v.vifvalue = vif;
    else if ((vif == 0xFB || vif == 0xFD) && r.vifeCount > 0)
        v.vifvalue = r.vifes[0];
    if (r.unitLength > 0) {
        QString unit(r.unitLength, Qt::Uninitialized);
        QChar *out = unit.data();
        // The telegram holds the unit's characters last first, so the loop reverses them: bytes
        // 'h' 'W' 'k' give "kWh".
        for (int i = r.unitLength - 1; i >= 0; --i)
            *out++ = QChar(char16_t(r.unitChars[i]));
        v.VIF_ASCII = std::move(unit);
    }
    if (r.vifeCount > 0)
        v.PrinVIFE = r.vifes[0];
    v.VIFE = extensionTexts(r.vifes, r.vifeCount);

    MBusRecordBytes bytes;
    bytes.VIF = vif;
    bytes.vifes = MBusBytes(r.vifes, std::size_t(r.vifeCount));
    bytes.data = MBusBytes(r.data, std::size_t(r.dataRead));
    bytes.LVAR = r.lvar;
    bytes.DataField = dif & 0x0F;
    // Tells Decode_Value_Unit whether every data byte the field asked for is present.
    bytes.dataComplete = r.dataRead == r.dataCount && !r.truncated;
    Decode_Value_Unit(v, bytes, context.decimalSeparator);
}

enum class Step { List, Skip, End, EndWithMore };

// What the loop does with a record it has read.
Step stepFor(const RawRecord &r)
{
    // A DIF with low nibble 0x0F is a special function. 0x2F and DIFs from 0x8F are skipped, but
    // only when complete; a truncated one ends the loop.
    if ((r.dif & 0x0F) == 0x0F) {
        if (r.dif == 0x0F)
            return Step::End; // manufacturer-specific data up to the end
        if (r.dif == 0x1F)
            return Step::EndWithMore;
        if ((r.dif == 0x2F || r.dif >= 0x8F) && !r.truncated)
            return Step::Skip;
        return Step::End; // 0x3F, 0x4F ... 0x7F: not analysable
    }
    if ((r.dif & 0x0F) == 8)
        return Step::End; // selection for readout
    if (r.hasVif && (r.vif == 0x7E || r.vif == 0xFE))
        return Step::End;
    return Step::List;
}

// Runs `list` on every record to be listed from bytes[0] to bytes[last]; false when a DIF 0x1F ended it.
template <typename List> bool forEachRecord(const quint8 *bytes, int last, List list)
{
    int p = 0;
    while (p <= last) {
        const RawRecord r = readRecord(bytes, last, p);
        switch (stepFor(r)) {
        case Step::Skip:
            break;
        case Step::End:
            return true;
        case Step::EndWithMore:
            return false;
        case Step::List:
            list(r);
            if (r.truncated)
                return true;
            break;
        }
        ++p;
    }
    return true;
}

} // namespace

// The formats are looked up once per context. A long time format of "HH:mm:ss t" is shortened to
// "HH:mm:ss".
MBusDecodeContext::MBusDecodeContext(const Clock &clock, const QLocale &locale, QChar decimalSeparator)
    : clock(clock), locale(locale), decimalSeparator(decimalSeparator),
      dateFormat(locale.dateFormat(QLocale::ShortFormat)), timeFormat(locale.timeFormat(QLocale::LongFormat))
{
    // Some locales end their long time format with the zone's name; the window shows the time of day.
    if (timeFormat.endsWith(QLatin1String(" t")))
        timeFormat.chop(2);
    else if (timeFormat.startsWith(QLatin1String("t ")))
        timeFormat.remove(0, 2);
}

QString longFrameProblem(MBusBytes answer)
{
    const std::size_t n = answer.size();
    // Checked first, so indices 0..3, n-2 and n-1 exist for the tests below. The first failed
    // check is the one reported.
    if (n <= 21)
        return QStringLiteral(
                   "Telegram of %1 bytes is too short: a long frame with its fixed header and records "
                   "has at least 22 bytes")
            .arg(n);
    if (answer[0] != 0x68 || answer[3] != 0x68)
        return QStringLiteral("Start bytes %1 %2 are not 0x68 0x68")
            .arg(hexByte(answer[0]), hexByte(answer[3]));
    if (answer[1] != answer[2])
        return QStringLiteral("Length bytes %1 and %2 differ").arg(hexByte(answer[1]), hexByte(answer[2]));
    if (answer[n - 1] != 0x16)
        return QStringLiteral("Stop byte %1 is not 0x16").arg(hexByte(answer[n - 1]));
    quint8 sum = 0;
    // The 8-bit sum, modulo 256, of bytes 4 to n-3: the C field through the last record.
    for (std::size_t i = 4; i + 2 < n; ++i)
        sum = quint8(sum + answer[i]);
    if (sum != answer[n - 2])
        return QStringLiteral(
                   "Checksum %1 differs from %2, the sum of the bytes from C field to the last record")
            .arg(hexByte(answer[n - 2]), hexByte(sum));
    return QString();
}

// Runs the same checks as longFrameProblem, without building messages.
bool isValidLongFrame(MBusBytes answer)
{
    const std::size_t n = answer.size();
    if (n <= 21 || answer[0] != 0x68 || answer[3] != 0x68 || answer[1] != answer[2] || answer[n - 1] != 0x16)
        return false;
    quint8 sum = 0;
    for (std::size_t i = 4; i + 2 < n; ++i)
        sum = quint8(sum + answer[i]);
    return sum == answer[n - 2];
}

QString wirelessFrameProblem(MBusBytes frame)
{
    const std::size_t n = frame.size();
    if (n == 0)
        return QStringLiteral("Empty telegram");
    // The L field counts the bytes after itself, and the radio module's two bytes come on top: L =
    // 46 means 49 bytes received.
    if (std::size_t(frame[0]) + 3 != n)
        return QStringLiteral("Length byte %1 + 3 = %2 does not match the %3 bytes received")
            .arg(hexByte(frame[0]))
            .arg(frame[0] + 3)
            .arg(n);
    // The frame proper ends before the radio module's two bytes.
    const std::size_t frameEnd = n - 2;
    if (frameEnd < 11)
        return QStringLiteral("Frame of %1 bytes ends before its CI field").arg(frameEnd);
    const quint8 ci = frame[10];
    // The CI byte sets the header length: 0x8D needs 11 bytes, 0x7A needs 15, and any other CI
    // needs 19.
    std::size_t needed = 11;
    if (ci == 0x7A)
        needed = 15; // short transport header up to the configuration word
    else if (ci != 0x8D)
        needed = 19; // long transport header with the application-layer address
    if (frameEnd < needed)
        return QStringLiteral("Frame of %1 bytes ends inside the transport header of CI %2 (%3 bytes)")
            .arg(frameEnd)
            .arg(hexByte(ci))
            .arg(needed);
    return QString();
}

bool Decode_Records(QList<TVariable_MBus> &List, int LastIndex, MBusBytes Data,
                    const MBusDecodeContext &context)
{
    // Clamped to the data's last index. A negative LastIndex, or empty data, lists no records.
    const int last = int(std::min<qint64>(LastIndex, qint64(Data.size()) - 1));
    // Counted first, so that the list grows once.
    qsizetype count = 0;
    // Both passes see the same bytes, so the first pass's result also holds for the second.
    const bool result = forEachRecord(Data.data(), last, [&count](const RawRecord &) { ++count; });
    if (count == 0)
        return result;
    List.reserve(List.size() + count);
    // Read once, so every record of one telegram carries the same date and time.
    const QDateTime now = context.clock.now();
    const QString day = context.locale.toString(now.date(), context.dateFormat);
    const QString time = context.locale.toString(now.time(), context.timeFormat);
    forEachRecord(Data.data(), last, [&](const RawRecord &r) {
        TVariable_MBus &v = List.emplaceBack();
        v.datagiorno = day;
        v.tempo = time;
        fillRecord(v, r, context);
        if (r.truncated) {
            v.errata = true;
            v.sterror = staticText(u"Truncated record");
        }
    });
    return result;
}

int Wired_Frame(QList<TSlave_MBus> &slaves, int Index, MBusBytes frame, bool &LastTelegram,
                const MBusDecodeContext &context)
{
    // Set before the checks, so a refused frame returns -1 with LastTelegram true.
    LastTelegram = true;
    if (!isValidLongFrame(frame) || Index >= slaves.size())
        return -1;
    const quint8 *f = frame.data();
    if (Index < 0) {
        TSlave_MBus &slave = slaves.emplaceBack();
        // Fixed header after the four start bytes: C at 4, address at 5, CI at 6, identification
        // at 7..10, manufacturer at 11..12, version 13, medium 14, status 16.
        slave.Primary_Addresss = f[5];
        slave.Secondary_Addresss = secondaryAddressText(littleEndian32(f + 7));
        slave.Manufacture = littleEndian16(f + 11);
        slave.Version = f[13];
        slave.Medium = f[14];
        slave.Status = f[16];
        slave.descmedium = Medium_Name(slave.Medium);
        slave.descManufacture = Manufacturer_Code(slave.Manufacture);
        Index = int(slaves.size()) - 1;
    }
    const int n = int(frame.size());
    // Records run from byte 19 to n-3, just before the checksum and stop byte. For n = 30, that is
    // Data[0..8], frame bytes 19..27.
    LastTelegram = Decode_Records(slaves[Index].List_Var, n - 22, frame.subspan(19), context);
    return Index;
}

int Find_Wireless_Slave(const QList<TSlave_wMBus> &slaves, quint16 Manufacturer, quint32 Address,
                        quint8 DeviceType, quint8 Version)
{
    // Returns the first match.
    for (qsizetype i = 0; i < slaves.size(); ++i) {
        const TSlave_wMBus &s = slaves[i];
        if (s.ALA_Manufacturer == Manufacturer && s.ALA_Address == Address &&
            s.ALA_DeviceType == DeviceType && s.ALA_Version == Version)
            return int(i);
    }
    return -1;
}

int Wireless_Frame(QList<TSlave_wMBus> &slaves, MBusBytes frame, TRadioModule radioModule,
                   const MBusDecodeContext &context)
{
    if (!wirelessFrameProblem(frame).isEmpty())
        return -1;
    const quint8 *f = frame.data();
    const int n = int(frame.size());
    const int frameEnd = n - 2;
    const quint8 ci = f[10];

    // The link-layer header follows the L field (f[0]) and the C field (f[1]): manufacturer at
    // 2..3, address at 4..7, version at 8 and device type at 9.
    const quint16 llaManufacturer = littleEndian16(f + 2);
    const quint32 llaAddress = littleEndian32(f + 4);
    quint16 alaManufacturer = llaManufacturer;
    quint32 alaAddress = llaAddress;
    quint8 alaVersion = f[8];
    quint8 alaDeviceType = f[9];
    // Only the long transport header carries its own application-layer address, at 11..18. For CI
    // 0x7A and 0x8D, the link-layer address stands in its place.
    if (ci != 0x7A && ci != 0x8D) {
        alaAddress = littleEndian32(f + 11);
        alaManufacturer = littleEndian16(f + 15);
        alaVersion = f[17];
        alaDeviceType = f[18];
    }
    const bool extendedPayload = frameEnd > 19 && f[19] == 0x78;

    int index = Find_Wireless_Slave(slaves, alaManufacturer, alaAddress, alaDeviceType, alaVersion);
    if (index < 0) {
        TSlave_wMBus &slave = slaves.emplaceBack();
        slave.Message_Type = f[1];
        slave.LLA_Manufacturer = llaManufacturer;
        slave.LLA_Manu_str = Manufacturer_Code(llaManufacturer);
        slave.LLA_Address = llaAddress;
        slave.LLA_Version = f[8];
        slave.LLA_DeviceType = f[9];
        slave.ALA_Manufacturer = alaManufacturer;
        slave.ALA_Manu_str = Manufacturer_Code(alaManufacturer);
        slave.ALA_Address = alaAddress;
        slave.ALA_Version = alaVersion;
        slave.ALA_DeviceType = alaDeviceType;
        const quint8 strength = f[n - 1];
        // Signal strength is stored only when the meter is created. With Telit, strength 80 gives
        // -82; otherwise the byte is read as signed and halved, so 0xA0 gives -48.
        slave.RSSI = radioModule == rmTelit ? qint8(quint8(-strength - 2)) : qint8(qint8(strength) / 2);
        index = int(slaves.size()) - 1;
    } else if (ci == 0x8D && !extendedPayload) {
        return index; // its earlier records stay
    }

    TSlave_wMBus &slave = slaves[index];
    // The meter keeps only the records of its latest decoded telegram.
    slave.List_Var.clear();
    slave.DateTime = context.clock.now();
    // Low nibble of the configuration word's high byte, f[14]; only CI 0x7A has one.
    const quint8 configuration = ci == 0x7A ? f[14] & 0x0F : 0;
    // Mode 5 with the 0x2F 0x2F check bytes in clear: the module has already decrypted the payload.
    const bool decrypted =
        ci == 0x7A && configuration == 5 && frameEnd > 16 && f[15] == 0x2F && f[16] == 0x2F;
    // Any other CI, or CI 0x7A in another mode, marks the meter as encrypted and decodes no
    // records.
    const bool readable = (ci == 0x7A && configuration == 0) || decrypted || ci == 0x72 || ci == 0x8D;
    slave.Cripted = !readable;
    // Each case ends its records at frame byte n-3, before the module's two bytes: LastIndex is n
    // - 3 minus the start offset (15, 23 or 20).
    if (ci == 0x7A && readable)
        Decode_Records(slave.List_Var, n - 18, frame.subspan(15), context);
    else if (ci == 0x72)
        Decode_Records(slave.List_Var, n - 26, frame.subspan(std::min(23, n)), context);
    else if (ci == 0x8D && extendedPayload)
        Decode_Records(slave.List_Var, n - 23, frame.subspan(20), context);
    return index;
}

QString Medium_Name(int Code)
{
    // The first matching row wins; unknown codes give OtherMedium.
    for (const MediumRow &row : Media)
        if (row.code == Code)
            return staticText(row.text);
    return staticText(OtherMedium);
}

QString Letter_Of(int Code)
{
    return QString(letterOf(Code));
}

QString Manufacturer_Code(quint16 Value)
{
    // Three 5-bit letters, the highest first: 2148 (0x0864) gives "BCD". A zero group gives '?'.
    const QChar letters[3] = {letterOf(Value / 1024 + 64), letterOf(Value % 1024 / 32 + 64),
                              letterOf(Value % 32 + 64)};
    return QString(letters, 3);
}

QString secondaryAddressText(quint32 identification)
{
    char16_t digits[8];
    int count = 0;
    do {
        // Fills from the right, one hex digit per 4 bits, and always writes at least two digits: 5
        // gives "05", 0 gives "00", and 0x12345678 gives "12345678".
        digits[7 - count++] = u"0123456789ABCDEF"[identification & 0x0F];
        identification >>= 4;
    } while (identification != 0 || count < 2);
    return QString(reinterpret_cast<const QChar *>(digits + 8 - count), count);
}
