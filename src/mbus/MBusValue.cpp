/*
 * Turns the raw bytes of one data record into a unit description and a value text.
 * Decode_Value_Unit reads the VIF through the primary table, or switches to the 0xFD or 0xFB
 * extension table on the first VIFE. It then walks the combinable VIFEs, appending their texts,
 * and settles the type code, extension code and power-of-ten exponent. The value comes from a time
 * point, a reversed ASCII string, or numericValue, which decodes integers, reals and BCD by data
 * field. Both formatGeneral overloads round to fifteen significant digits, half up, and lay the
 * digits out through layoutGeneral with the caller's decimal separator, switching to E notation
 * outside powers -5..14.
 */
#include "mbus/MBusValue.h"

#include "mbus/MBusTables.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace mbus;

namespace {

// Texts are composed in small stack buffers and copied into their QString once.
struct TextBuffer {
    char16_t chars[64];
    // Count of units written; writeTimePoint resets it to reuse the buffer.
    int size = 0;

    void put(char16_t c) { chars[size++] = c; }
    void put(Text text)
    {
        for (char16_t c : text)
            chars[size++] = c;
    }
    // Decimal, with a leading "0" below 10.
    void twoDigits(int number)
    {
        // number / 10 % 10 keeps only the tens digit when a hundreds digit was written: 7 gives
        // "07", 123 gives "123".
        if (number >= 100)
            put(char16_t(u'0' + number / 100));
        put(char16_t(u'0' + number / 10 % 10));
        put(char16_t(u'0' + number % 10));
    }
    // The QString constructor copies the units, so the buffer may go out of scope afterwards.
    QString toString() const { return QString(reinterpret_cast<const QChar *>(chars), size); }
};

// Digits d[0..count) with no trailing zero, the first digit standing for 10^power.
QString layoutGeneral(bool negative, const char *digits, int count, int power, QChar separator)
{
    TextBuffer out;
    if (negative)
        out.put(u'-');
    // E notation applies when the first digit stands for less than 10^-5 or at least 10^15. With
    // separator ',', digits "15" at power 20 give "1,5E20" and at power -7 give "1,5E-7".
    if (power < -5 || power >= 15) {
        out.put(char16_t(digits[0]));
        if (count > 1) {
            out.put(separator.unicode());
            for (int i = 1; i < count; ++i)
                out.put(char16_t(digits[i]));
        }
        out.put(u'E');
        if (power < 0)
            out.put(u'-');
        char exponent[8];
        const auto end = std::to_chars(exponent, exponent + sizeof exponent, std::abs(power)).ptr;
        for (const char *c = exponent; c != end; ++c)
            out.put(char16_t(*c));
    } else if (power >= 0) {
        // Integer part: digits up to position power, padded with zeros when the digits run out.
        // "123" at power 4 gives "12300"; "12345" at power 1 gives "12,345".
        for (int i = 0; i <= power; ++i)
            out.put(i < count ? char16_t(digits[i]) : u'0');
        if (count > power + 1) {
            out.put(separator.unicode());
            for (int i = power + 1; i < count; ++i)
                out.put(char16_t(digits[i]));
        }
    } else {
        // Powers -5..-1 write "0", the separator, then -power-1 zeros before the digits: "25" at
        // power -3 gives "0,0025".
        out.put(u'0');
        out.put(separator.unicode());
        for (int i = 0; i < -power - 1; ++i)
            out.put(u'0');
        for (int i = 0; i < count; ++i)
            out.put(char16_t(digits[i]));
    }
    return out.toString();
}

// Rounds the digits to fifteen, half up, and drops trailing zeros.
void roundToFifteenDigits(char *digits, int &count, int &power)
{
    // Only the sixteenth digit decides the rounding; all later digits are dropped.
    if (count > 15) {
        const bool roundUp = digits[15] >= '5';
        count = 15;
        if (roundUp) {
            int i = count - 1;
            // Carries through nines. If every kept digit is a nine, the result becomes a single
            // "1" one power higher: sixteen nines at power 15 become "1" at power 16.
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i < 0) {
                digits[0] = '1';
                count = 1;
                ++power;
            } else {
                ++digits[i];
            }
        }
    }
    // Keeps at least one digit.
    while (count > 1 && digits[count - 1] == '0')
        --count;
}

QString zeroText()
{
    return staticText(u"0");
}

// Little-endian integer of `bytes` bytes, sign-extended from its top bit.
qint64 signedInteger(const quint8 *b, int bytes)
{
    // Assembles the bytes from the last one down. If the top bit of the last byte is set, the
    // upper bits are filled with ones: {0xFE, 0xFF} gives 0xFFFE, then -2. bytes must be 1..8, and
    // eight bytes need no extension.
    quint64 raw = 0;
    for (int i = bytes - 1; i >= 0; --i)
        raw = raw << 8 | b[i];
    if (bytes < 8 && (raw >> (bytes * 8 - 1) & 1))
        raw |= ~quint64(0) << (bytes * 8);
    return qint64(raw);
}

QString integerText(qint64 value, int exponent, QChar separator)
{
    const bool negative = value < 0;
    // 0 - quint64(value) takes the magnitude without signed overflow, so the lowest qint64 works
    // too.
    const quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    return formatGeneral(negative, magnitude, exponent, separator);
}

// Writes a type G, F, J or I time point by data field; false when the data field has none.
bool writeTimePoint(quint8 dataField, MBusBytes data, TextBuffer &out)
{
    const quint8 *b = data.data();
    // Type G date. The day is in bits 0-4 of the first byte and the month in bits 0-3 of the
    // second. The year's low three bits are bits 5-7 of the first byte, and its high four bits are
    // bits 4-7 of the second. Bytes 0x2F, 0x23 give "15/03/17".
    const auto date = [&out](quint8 dayByte, quint8 monthByte) {
        out.twoDigits(dayByte & 0x1F);
        out.put(u'/');
        out.twoDigits(monthByte & 0x0F);
        out.put(u'/');
        out.twoDigits((dayByte >> 5) | ((monthByte >> 1) & 0x78));
    };
    // Hour in bits 0-4 and minute in bits 0-5; the remaining bits are masked off.
    const auto hoursMinutes = [&out](quint8 hourByte, quint8 minuteByte) {
        out.twoDigits(hourByte & 0x1F);
        out.put(u':');
        out.twoDigits(minuteByte & 0x3F);
    };
    // Resets the buffer so that a second call, from a date extension after a 0x6C/0x6D unit,
    // replaces the first text instead of appending to it.
    out.size = 0;
    switch (dataField) {
    case 2:
        if (data.size() < 2)
            return false;
        date(b[0], b[1]);
        return true;
    // Type F: minute, hour, then a type G date, written date first as "dd/mm/yy hh:mm".
    case 4:
        if (data.size() < 4)
            return false;
        date(b[2], b[3]);
        out.put(u' ');
        hoursMinutes(b[1], b[0]);
        return true;
    // Type J: seconds, minute, hour, written as "hh:mm:ss".
    case 3:
        if (data.size() < 3)
            return false;
        hoursMinutes(b[2], b[1]);
        out.put(u':');
        out.twoDigits(b[0] & 0x3F);
        return true;
    // Type I: seconds, then minute, then hour with the weekday in its top three bits, then a date.
    // Weekday index 0 adds nothing.
    case 6:
        if (data.size() < 6)
            return false;
        out.put(Weekdays[b[2] >> 5]);
        date(b[3], b[4]);
        out.put(u' ');
        hoursMinutes(b[2], b[1]);
        out.put(u':');
        out.twoDigits(b[0] & 0x3F);
        return true;
    default:
        return false;
    }
}

QString numericValue(const MBusRecordBytes &record, int exponent, QChar separator)
{
    const quint8 dataField = record.DataField & 0x0F;
    const DataFieldRow &field = DataFields[dataField];
    const quint8 *b = record.data.data();
    // A record shorter than its data field reads "0", so no byte past the data is read.
    if (int(record.data.size()) < field.bytes)
        return zeroText();
    switch (field.kind) {
    case ValueKind::Integer:
        return integerText(signedInteger(b, field.bytes), exponent, separator);
    case ValueKind::Real: {
        // Four bytes little-endian, reinterpreted as an IEEE single-precision float and widened to
        // long double.
        const quint32 bits = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
        long double value = std::bit_cast<float>(bits);
        // 10^|exponent| is built by repeated multiplication. Dividing for a negative exponent
        // computes value / 1000 rather than multiplying by an inexact binary 0.001.
        long double power = 1;
        for (int i = std::abs(exponent); i > 0; --i)
            power *= 10;
        value = exponent < 0 ? value / power : value * power;
        return formatGeneral(value, separator);
    }
    case ValueKind::Bcd:
        return integerText(Bcd_To_Int(record.data.first(field.bytes)), exponent, separator);
    case ValueKind::Variable: {
        const quint8 lvar = record.LVAR;
        // Only up to nine data bytes are read, at most eighteen BCD digits, which stay below 10^18
        // and fit a qint64. Longer or other variable lengths read "0".
        if (lvar >= 0xC0 && lvar <= 0xC9 && int(record.data.size()) >= lvar - 0xC0)
            return integerText(Bcd_To_Int(record.data.first(lvar - 0xC0)), exponent, separator);
        if (lvar >= 0xD0 && lvar <= 0xD9 && int(record.data.size()) >= lvar - 0xD0)
            return integerText(-Bcd_To_Int(record.data.first(lvar - 0xD0)), exponent, separator);
        return zeroText();
    }
    default:
        return zeroText();
    }
}

// An ASCII string arrives last character first.
QString asciiValue(MBusBytes data)
{
    // Each byte becomes one UTF-16 unit of the same value; bytes 'C', 'B', 'A' read "ABC".
    QString text(qsizetype(data.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (std::size_t i = data.size(); i > 0; --i)
        *out++ = QChar(char16_t(data[i - 1]));
    return text;
}

} // namespace

// Two digits per byte, low nibble first, least significant byte first: {0x34, 0x12} gives 1234. A
// high nibble 0xF in the last byte marks a negative number and adds no digit, so {0x34, 0xF2}
// gives -234. An empty span gives 0.
qint64 Bcd_To_Int(MBusBytes bytes)
{
    quint64 sum = 0;
    quint64 weight = 1;
    bool negative = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const quint8 b = bytes[i];
        sum += (b & 0x0F) * weight;
        weight *= 10;
        if (i + 1 == bytes.size() && (b >> 4) == 0x0F)
            negative = true;
        else
            sum += (b >> 4) * weight;
        weight *= 10;
    }
    return negative ? -qint64(sum) : qint64(sum);
}

// power is the decimal exponent of the first digit. Magnitude 12345 with exponent -3 has count 5
// and power 1, giving "12,345". Zero reads "0" whatever the sign or exponent.
QString formatGeneral(bool negative, quint64 magnitude, int exponent, QChar decimalSeparator)
{
    if (magnitude == 0)
        return zeroText();
    char digits[24];
    int count = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    int power = count - 1 + exponent;
    roundToFifteenDigits(digits, count, power);
    return layoutGeneral(negative, digits, count, power, decimalSeparator);
}

QString formatGeneral(long double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return staticText(u"NAN");
    if (std::isinf(value))
        return staticText(value > 0 ? u"INF" : u"-INF");
    if (value == 0)
        return zeroText();
    const bool negative = value < 0;
    char text[64];
    // Eighteen digits, all an extended number holds, then half up to fifteen like an integer: rounding
    // straight to fifteen would round a single-precision value that ends half way (21.60504150390625) to
    // even, and the same number would read differently as a real and as an integer.
    const auto end =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 17).ptr;
    char digits[24];
    int count = 0;
    const char *c = text;
    // Collects the mantissa's digits, skipping the decimal point, up to the 'e'.
    for (; c != end && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            digits[count++] = *c;
    int power = 0;
    if (c != end) {
        ++c;
        // from_chars accepts a '-' but not a '+', so the plus sign is skipped.
        if (c != end && *c == '+')
            ++c;
        std::from_chars(c, end, power);
    }
    // 21.60504150390625 gives digits 216050415039062500 at power 1. Its sixteenth digit, 5, rounds
    // up to 216050415039063, which reads "21,6050415039063".
    roundToFifteenDigits(digits, count, power);
    return layoutGeneral(negative, digits, count, power, decimalSeparator);
}

// Sets type_data, Type_Data_Vife, Desc_Type_Data and ValueStr of Item and leaves its other fields
// as they are.
void Decode_Value_Unit(TVariable_MBus &Item, const MBusRecordBytes &record, QChar decimalSeparator)
{
    const quint8 dataField = record.DataField & 0x0F;
    const MBusBytes vifes = record.vifes;
    const quint8 code = record.VIF & 0x7F;
    // Every 7-bit code has a primary row, as checked at build time, so no NoRow test is needed.
    const UnitRow &primary = PrimaryUnits[PrimaryIndex[code]];

    // parts[0] is the unit text; each combinable extension or phase appends one more part, and the
    // parts are joined in order.
    Text parts[12];
    int partCount = 1;
    parts[0] = primary.textFor(code);
    // VIF 0xFD and 0xFB keep the type code 19 of primary 0x7D and 0x7B; their extension table sets
    // only the extension code and the exponent.
    int typeCode = primary.code;
    int extension = NoCode;
    int exponent = primary.exponentFor(code);
    TextBuffer valueText;
    bool hasValueText = false;

    // For VIF 0x6C/0x6D, the title and value depend on the data field. With no matching data field
    // the unit text stays empty and the value is read as a number.
    if (primary.kind == UnitKind::TimePoint) {
        for (const TimePointRow &row : TimePoints)
            if (row.dataField == dataField)
                parts[0] = row.text;
        hasValueText = writeTimePoint(dataField, record.data, valueText);
    }

    // Index of the first combinable VIFE, or -1 when none is read. Under 0xFD/0xFB the first VIFE
    // picks the extension row, and combinables start at the second VIFE only if the first has its
    // extension bit. VIF 0xFE and 0xFF get no combinable walk.
    int vifeStart = -1;
    if (record.VIF == 0xFD || record.VIF == 0xFB) {
        // With no VIFE, the unit stays the empty primary text of 0x7D/0x7B.
        if (!vifes.empty()) {
            const quint8 first = vifes[0] & 0x7F;
            const bool fd = record.VIF == 0xFD;
            const quint8 row = fd ? ExtensionIndexFD[first] : ExtensionIndexFB[first];
            if (row == NoRow) {
                parts[0] = ReservedUnit;
            } else {
                const UnitRow &unit = fd ? ExtensionUnitsFD[row] : ExtensionUnitsFB[row];
                parts[0] = unit.textFor(first);
                exponent = unit.exponentFor(first);
                extension = unit.code;
            }
            if (vifes[0] & 0x80)
                vifeStart = 1;
        }
    } else if ((record.VIF & 0x80) && record.VIF != 0xFE && record.VIF != 0xFF) {
        vifeStart = 0;
    }

    if (vifeStart >= 0) {
        const int vifeCount = int(vifes.size());
        // Worked example: VIF 0xFD with VIFEs 0xC8, 0xFC, 0x02. 0x48 picks Electric Units Volts,
        // with exponent 8 - 9 = -1 and extension 38. 0x7C then pairs with 0x02 and appends " - At
        // Phase L2". The walk stops there, because 0x02 has no extension bit.
        for (int i = vifeStart; i < vifeCount;) {
            const quint8 c = vifes[i] & 0x7F;
            int end = i;
            const quint8 row = CombinableIndex[c];
            if (row == NoRow) {
                parts[partCount++] = ReservedExtension;
            } else if (const UnitRow &extensionRow = CombinableExtensions[row];
                       extensionRow.kind == UnitKind::Phase) {
                // The phase byte belongs to the pair and is not read again as an extension of its own.
                if ((vifes[i] & 0x80) && i + 1 < vifeCount) {
                    // The pair is read only when 0x7C has its extension bit and a byte follows it;
                    // otherwise 0x7C appends nothing.
                    end = i + 1;
                    const quint8 phase = vifes[end] & 0x7F;
                    for (const PhaseRow &phaseRow : Phases)
                        if (phaseRow.code == phase)
                            parts[partCount++] = phaseRow.text;
                }
            } else {
                parts[partCount++] = extensionRow.textFor(c);
                // An extension code from the 0xFD/0xFB table, or from an earlier combinable, takes
                // precedence.
                if (extension == NoCode)
                    extension = extensionRow.code;
                // A date extension replaces any time-point text. On data fields other than 2 and 4
                // the value falls back to the numeric path.
                if (extensionRow.kind == UnitKind::Date)
                    hasValueText = (dataField == 2 || dataField == 4) &&
                                   writeTimePoint(dataField, record.data, valueText);
            }
            // After 0x7F the extensions are the manufacturer's own: read by the table they would add
            // wrong texts (a phase number would show as " - Too Many DIFEs").
            if (!(vifes[end] & 0x80) || c == 0x7F)
                break;
            // end is i + 1 after a phase pair, so the phase byte is skipped.
            i = end + 1;
        }
    }

    // NoCode maps to NoType for the type and to 0 for the extension.
    Item.type_data = typeCode < 0 ? TVariable_MBus::NoType : quint16(typeCode);
    Item.Type_Data_Vife = extension < 0 ? 0 : extension;
    if (partCount == 1) {
        // A single part is shown straight from the table, without copying.
        Item.Desc_Type_Data = staticText(parts[0]);
    } else {
        qsizetype length = 0;
        for (int i = 0; i < partCount; ++i)
            length += qsizetype(parts[i].size());
        // Several parts are joined into one allocation, sized beforehand.
        QString unit(length, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(unit.data());
        for (int i = 0; i < partCount; ++i) {
            std::memcpy(out, parts[i].data(), parts[i].size() * sizeof(char16_t));
            out += parts[i].size();
        }
        Item.Desc_Type_Data = std::move(unit);
    }

    // Incomplete data gives a null value text. Otherwise a time-point or date text comes first,
    // then the reversed ASCII of a variable-length field with LVAR up to 0xBF, and finally
    // numericValue.
    if (!record.dataComplete)
        Item.ValueStr = QString();
    else if (hasValueText)
        Item.ValueStr = valueText.toString();
    else if (dataField == VariableLengthField && record.LVAR <= 0xBF)
        Item.ValueStr = asciiValue(record.data);
    else
        Item.ValueStr = numericValue(record, exponent, decimalSeparator);
}
