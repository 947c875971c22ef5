/*
 * Holds the M-Bus decoding tables as compile-time arrays and builds lookups over them. Each row of
 * the value-information tables covers an inclusive range of 7-bit codes. rowIndex turns each of
 * those tables into a 128-entry array from code to row, so a decoder reads a row as
 * Table[Index[c]] and tests for NoRow where a table has gaps. static_asserts check at build time
 * that these rows ascend without overlap, stay within 0..0x7F and give a text for each per-code
 * entry, and that every primary VIF has a row. Small helpers derive a row's text and power-of-ten
 * exponent for one code, the byte count of a variable-length field, and hex texts of bytes, all as
 * QStrings over static storage.
 */
#pragma once

// The M-Bus protocol tables as data: data fields, variable lengths, media, the primary value information,
// the two extension tables, the combinable extensions and their phase pairs. Every lookup of the decoder
// and every table-driven test reads these arrays, so a wording or a code lives in exactly one place.
//
// The type codes and extension codes stored here are written into M-Bus network files: their numbering
// is part of that file format and must never be renumbered.

#include <QString>
#include <QtGlobal>

#include <array>
#include <string_view>

namespace mbus {

using Text = std::u16string_view;

// A QString over a table's text without copying it: the tables live for the whole process.
inline QString staticText(Text text)
{
    // QString::fromRawData keeps a pointer to the characters instead of copying them, so only text
    // with static storage may be passed here. char16_t and QChar are both 16-bit UTF-16 units,
    // which is what lets the pointer be reinterpreted.
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// ---- data fields (DIF and 0x0F) ----

enum class ValueKind : quint8 { None, Integer, Real, Bcd, Variable, SelectionForReadout, Special };

// One row per data field. The row's position in DataFields is the data field value 0..15, so rows
// may never be reordered or removed. bytes is the count of data bytes that follow the header. It
// is 0 where the field carries no data or where the length is decided elsewhere (variable length,
// special function).
struct DataFieldRow {
    quint8 bytes;
    // Picks the path numericValue takes. None, SelectionForReadout and Special all read as "0"
    // there.
    ValueKind kind;
    Text firstWording;  // DataFieldStr
    Text secondWording; // descdim
};

// Sixteen rows, indexed directly by DIF and 0x0F. DIF 0x04 selects row 4, a 4-byte integer. DIF
// 0x05 selects row 5, a 4-byte IEEE single-precision real. DIF 0x0B selects row 11, three bytes
// holding six BCD digits.
inline constexpr auto DataFields = std::to_array<DataFieldRow>({
    {0, ValueKind::None, u"", u"No data"},
    {1, ValueKind::Integer, u"8 Bit Integer", u"8 Bit Integer"},
    {2, ValueKind::Integer, u"16 Bit Integer", u"16 Bit Integer"},
    {3, ValueKind::Integer, u"24 Bit Integer", u"24 Bit Integer"},
    {4, ValueKind::Integer, u"32 Bit Integer", u"32 Bit Integer"},
    {4, ValueKind::Real, u"32 Bit Real", u"32 Bit real"},
    {6, ValueKind::Integer, u"48 Bit Integer", u"48 Bit Integer"},
    {8, ValueKind::Integer, u"64 Bit Integer", u"64 Bit Integer"},
    {0, ValueKind::SelectionForReadout, u"", u"Selection for Readout"},
    {1, ValueKind::Bcd, u"2 Digit BCD", u"2 digit BCD"},
    {2, ValueKind::Bcd, u"4 Digit BCD", u"4 digit BCD"},
    {3, ValueKind::Bcd, u"6 Digit BCD", u"6 digit BCD"},
    {4, ValueKind::Bcd, u"8 Digit BCD", u"8 digit BCD"},
    {0, ValueKind::Variable, u"", u""}, // the length byte decides: VariableLengths
    {6, ValueKind::Bcd, u"12 Digit BCD", u"12 digit BCD"},
    {0, ValueKind::Special, u"Special Function", u""},
});

// Must equal the position of the Variable row in DataFields. Decode_Value_Unit compares DIF and
// 0x0F with it to reach the ASCII path.
inline constexpr quint8 VariableLengthField = 13;

// Variable length (data field 13): the length byte LVAR gives N = LVAR - first bytes (LVAR itself for text).
// The first wording is firstPrefix + N * firstFactor + firstSuffix, the second secondPrefix + N +
// secondSuffix; rows without a number (reserved) use the prefixes alone.
enum class VariableKind : quint8 { Ascii, PositiveBcd, NegativeBcd, Binary, Real, Reserved };

// first and last bound the row's LVAR values inclusively. numbered tells whether a count N appears
// in the wordings. firstFactor scales N in the first wording only. A positive BCD length byte 0xC3
// gives N = 3, so it reads "...with 6 digits" in the first wording and "...with 3 *2 digits" in
// the second.
struct VariableLengthRow {
    quint8 first, last;
    VariableKind kind;
    bool numbered;
    quint8 firstFactor;
    Text firstPrefix, firstSuffix, secondPrefix, secondSuffix;
};

// Ranges ascend and together cover every byte 0x00..0xFF without a gap, so variableLengthRow finds
// a row for any LVAR.
inline constexpr auto VariableLengths = std::to_array<VariableLengthRow>({
    {0x00, 0xBF, VariableKind::Ascii, true, 1, u"Variable Length - ASCII String with ", u"characters",
     u"Variable length: ASCII string with ", u" characters"},
    {0xC0, 0xCF, VariableKind::PositiveBcd, true, 2, u"Variable Length - Positive BCD Number with ",
     u" digits", u"Variable length: Positive BCD number with ", u" *2 digits"},
    {0xD0, 0xDF, VariableKind::NegativeBcd, true, 2, u"Variable Length - Negative BCD Number with ",
     u" digits", u"Variable length: Negative BCD number with ", u" *2 digits"},
    {0xE0, 0xEF, VariableKind::Binary, true, 1, u"Variable Length - Binary Number with ", u" Bytes",
     u"Variable length: Binary number with ", u" bytes"},
    // As the program has always read it, whatever later editions of the standard made of these bytes.
    {0xF0, 0xFA, VariableKind::Real, true, 1, u"Variable Length - Floating Point Number with ", u" Bytes",
     u"Variable length: Floating Point number with ", u" bytes"},
    {0xFB, 0xFF, VariableKind::Reserved, false, 0, u"Variable Length - Reserved", u"",
     u"Variable length: Reserved", u""},
});

// Linear scan for the first row whose range holds lvar; the reserved last row is returned if none
// does.
constexpr const VariableLengthRow &variableLengthRow(quint8 lvar)
{
    for (const VariableLengthRow &row : VariableLengths)
        if (lvar >= row.first && lvar <= row.last)
            return row;
    return VariableLengths.back();
}

// Bytes that follow the length byte.
constexpr int variableLengthBytes(quint8 lvar)
{
    const VariableLengthRow &row = variableLengthRow(lvar);
    // Subtracting the row's first byte turns LVAR into a byte count. 0xC3 gives 3 bytes (six BCD
    // digits) and 0xE4 gives 4 bytes. An ASCII LVAR such as 0x0A gives 10, because the ASCII row
    // starts at 0. Reserved lengths give 0 data bytes.
    return row.kind == VariableKind::Reserved ? 0 : lvar - row.first;
}

// ---- function field ((DIF shr 4) and 3) ----

inline constexpr std::array<Text, 4> FunctionFields{
    u"Istantaneous value",
    u"Maximum value",
    u"Minimum value",
    u"Value during error state",
};

// ---- medium of the fixed header ----

inline constexpr Text OtherMedium = u"Other";

// A medium code of the fixed header and its text.
struct MediumRow {
    quint8 code;
    Text text;
};

// Sparse and ascending by code: 0x10..0x15 and every code above 0x19 have no row.
inline constexpr auto Media = std::to_array<MediumRow>({
    {0x01, u"Oil"},
    {0x02, u"Electricity"},
    {0x03, u"Gas"},
    {0x04, u"Heat (outlet)"},
    {0x05, u"Steam"},
    {0x06, u"Hot Water"},
    {0x07, u"Water"},
    {0x08, u"Heat Cost Allocator."},
    {0x09, u"Compressed Air"},
    {0x0A, u"Cooling load meter (outlet)"},
    {0x0B, u"Cooling load meter (inlet)"},
    {0x0C, u"Heat (inlet) "},
    {0x0D, u"Heat/Cooling load meter"},
    {0x0E, u"Bus/System"},
    {0x0F, u"Unknown Medium"},
    {0x16, u"Cold Water"},
    {0x17, u"Dual Water"},
    {0x18, u"Pressure"},
    {0x19, u"A/D Converter"},
});

// ---- value information: one row covers the codes first..last of a table (c = byte and 0x7F) ----

enum class UnitKind : quint8 {
    // The row needs nothing beyond its text and its scale.
    Plain,
    TimePoint, // primary 0x6C/0x6D: text and value by data field
    PlainText, // primary 0x7C: the unit is sent as text
    Date,      // a combinable extension whose value is a date
    Phase,     // combinable 0x7C: the next extension names the phase
};

// Marks a row that carries no code. Decode_Value_Unit turns it into TVariable_MBus::NoType for the
// type and into 0 for the extension. The code field is a qint16, so -1 can sit beside codes up to
// 151.
inline constexpr qint16 NoCode = -1;

// One row of a value-information table: a range of 7-bit codes sharing one code, one scaling rule
// and one kind. The tables build their rows through unit, scaledUnit and units and keep them
// ascending and disjoint, as the static_asserts below check.
struct UnitRow {
    // Inclusive bounds, both within 0..0x7F.
    quint8 first, last;
    // Several rows may share a code. Primary 0x7B and 0x7D both give 19, and four date rows of the
    // combinable table give 99.
    qint16 code; // type code (primary table) or extension code (the others); NoCode for none
    bool scaled; // the value is multiplied by 10^((c and scaleMask) + scaleOffset)
    // Selects the low bits of c that count in the exponent: 7 for an eight-code range, 3 for four
    // codes, 1 for two, 0x0F for sixteen.
    quint8 scaleMask;
    // Added to the masked bits; it may be negative.
    qint8 scaleOffset;
    UnitKind kind;
    // One text for the whole range, or (when the second is set) one per code, texts[c - first].
    std::array<Text, 8> texts;

    // A row built with a single text has texts[1] empty and returns texts[0] for every code;
    // otherwise c must lie in first..last. For example, the primary On Time row spans 0x20..0x23,
    // so c = 0x22 reads texts[2], "On Time Hours".
    constexpr Text textFor(quint8 c) const { return texts[1].empty() ? texts[0] : texts[c - first]; }
    // Unscaled rows give 0. Primary Energy Wh has mask 7 and offset -3, so c = 0x03 gives 10^0 Wh
    // and c = 0x06 gives 10^3 Wh. Volume m3 has offset -6, so c = 0x13 gives 3 - 6 = -3.
    constexpr int exponentFor(quint8 c) const { return scaled ? (c & scaleMask) + scaleOffset : 0; }
};

// Unscaled row with one text. The other seven texts are value-initialized empty views, so textFor
// always returns this one.
constexpr UnitRow unit(quint8 first, quint8 last, qint16 code, Text text, UnitKind kind = UnitKind::Plain)
{
    return {first, last, code, false, 0, 0, kind, {text}};
}
// Scaled row with one text; its kind is always Plain.
constexpr UnitRow scaledUnit(quint8 first, quint8 last, qint16 code, quint8 mask, qint8 offset, Text text)
{
    return {first, last, code, true, mask, offset, UnitKind::Plain, {text}};
}
// Unscaled row with one text per code, in code order from first. Unused trailing slots stay empty.
constexpr UnitRow units(quint8 first, quint8 last, qint16 code, std::array<Text, 8> texts,
                        UnitKind kind = UnitKind::Plain)
{
    return {first, last, code, false, 0, 0, kind, texts};
}

// Primary VIF table, on VIF and 0x7F; the code is the type code.
inline constexpr auto PrimaryUnits = std::to_array<UnitRow>({
    scaledUnit(0x00, 0x07, 0, 7, -3, u"Energy Wh"),
    scaledUnit(0x08, 0x0F, 1, 7, 0, u"Energy J"),
    scaledUnit(0x10, 0x17, 2, 7, -6, u"Volume m3"),
    scaledUnit(0x18, 0x1F, 3, 7, -3, u"Mass kg"),
    units(0x20, 0x23, 4, {u"On Time Seconds", u"On Time Minutes", u"On Time Hours", u"On Time Days"}),
    units(0x24, 0x27, 5,
          {u"Operating Time Seconds", u"Operating Time Minutes", u"Operating Time Hours",
           u"Operating Time Days"}),
    scaledUnit(0x28, 0x2F, 6, 7, -3, u"Power W"),
    scaledUnit(0x30, 0x37, 7, 7, 0, u"Power J/h"),
    scaledUnit(0x38, 0x3F, 8, 7, -6, u"Volume Flow m3/h"),
    scaledUnit(0x40, 0x47, 9, 7, -7, u"Volume Flow ext. m3/min"),
    scaledUnit(0x48, 0x4F, 10, 7, -9, u"Volume Flow ext. m3/s"),
    scaledUnit(0x50, 0x57, 11, 7, -3, u"Mass Flow kg/h"),
    scaledUnit(0x58, 0x5B, 12, 3, -3, u"Flow Temperature °C"),
    scaledUnit(0x5C, 0x5F, 13, 3, -3, u"Return Temperature °C"),
    scaledUnit(0x60, 0x63, 14, 3, -3, u"Temperature Difference K"),
    scaledUnit(0x64, 0x67, 15, 3, -3, u"External Temperature °C"),
    scaledUnit(0x68, 0x6B, 16, 3, -3, u"Pressure bar"),
    unit(0x6C, 0x6D, 20, u"", UnitKind::TimePoint),
    unit(0x6E, 0x6E, 22, u"Units for H.C.A."),
    unit(0x6F, 0x6F, NoCode, u""),
    units(0x70, 0x73, 17,
          {u"Averaging Duration Seconds", u"Averaging Duration Minutes", u"Averaging Duration Hours",
           u"Averaging Duration Days"}),
    units(0x74, 0x77, 18,
          {u"Actuality Duration Seconds", u"Actuality Duration Minutes", u"Actuality Duration Hours",
           u"Actuality Duration Days"}),
    unit(0x78, 0x78, 23, u"Fabrication No"),
    unit(0x79, 0x79, 24, u"Identification"),
    unit(0x7A, 0x7A, 25, u"Bus Address"),
    unit(0x7B, 0x7B, 19, u""),
    unit(0x7C, 0x7C, 21, u"Vif in following String", UnitKind::PlainText),
    unit(0x7D, 0x7D, 19, u""),
    unit(0x7E, 0x7E, NoCode, u"Any VIF"),
    unit(0x7F, 0x7F, NoCode, u"Manufacturer Specific"),
});

// Unit text of a VIF 0xFD or 0xFB record whose first VIFE falls in a gap of its extension table,
// such as 0x23 under 0xFD.
inline constexpr Text ReservedUnit = u"Reserved";

// Extension table selected by VIF 0xFD, on the first VIFE and 0x7F; the code is the extension code.
inline constexpr auto ExtensionUnitsFD = std::to_array<UnitRow>({
    scaledUnit(0x00, 0x03, 1, 3, -3, u"Credit of (currency units)"),
    scaledUnit(0x04, 0x07, 2, 3, -3, u"Debit of (currency units)"),
    unit(0x08, 0x08, 3, u"Unique message Identification"),
    unit(0x09, 0x09, 4, u"Device Type"),
    unit(0x0A, 0x0A, 5, u"Manufacturer"),
    unit(0x0B, 0x0B, 6, u"Parameter Set Identification"),
    unit(0x0C, 0x0C, 7, u"Model Version"),
    unit(0x0D, 0x0D, 8, u"Hardware Version Number"),
    unit(0x0E, 0x0E, 9, u"Metrology (Firmware) Version Number"),
    unit(0x0F, 0x0F, 10, u"Other Software Version Number"),
    unit(0x10, 0x10, 11, u"Customer LOcation"),
    unit(0x11, 0x11, 12, u"Customer"),
    unit(0x12, 0x12, 13, u"Access Code User"),
    unit(0x13, 0x13, 14, u"Access Code Operator"),
    unit(0x14, 0x14, 15, u"Access Code System Operator"),
    unit(0x15, 0x15, 16, u"Access Code Developer"),
    unit(0x16, 0x16, 17, u"Password"),
    unit(0x17, 0x17, 18, u"Error Flag (Binary)"),
    unit(0x18, 0x18, 19, u"Error Mask"),
    unit(0x19, 0x19, 126, u"Security Key"),
    unit(0x1A, 0x1A, 20, u"Digital Output (Binary)"),
    unit(0x1B, 0x1B, 21, u"Digital Input (Binary)"),
    unit(0x1C, 0x1C, 22, u"Baudrate [Baud]"),
    unit(0x1D, 0x1D, 23, u"Responce Delay Time [Bit-Times]"),
    unit(0x1E, 0x1E, 24, u"Retry"),
    unit(0x1F, 0x1F, 127, u"Remote Control (Device Specific e.g. Gas Value)"),
    unit(0x20, 0x20, 25, u"First Storage Number for Cyclic Storage"),
    unit(0x21, 0x21, 26, u"Last Storage Number for Cyclic Storage"),
    unit(0x22, 0x22, 27, u"Size of Storage Block"),
    units(0x24, 0x27, 28,
          {u"Storage Interval Second(s)", u"Storage Interval Minute(s)", u"Storage Interval Hour(s)",
           u"Storage Interval Day(s)"}),
    unit(0x28, 0x28, 29, u"Storage Interval Month(s)"),
    unit(0x29, 0x29, 30, u"Storage Interval Year(s)"),
    unit(0x2A, 0x2A, 128, u"Operator Specific Data"),
    unit(0x2B, 0x2B, 129, u"Time Point Second (0 to 59)"),
    units(0x2C, 0x2F, 31,
          {u"Duration Since Last Readout Second(s)", u"Duration Since Last Readout Minute(s)",
           u"Duration Since Last Readout Hour(s)", u"Duration Since Last Readout Day(s)"}),
    unit(0x30, 0x30, 32, u"Start (Date/Time) of Tariff"),
    units(0x31, 0x33, 33,
          {u"Duration of Tariff Minute(s)", u"Duration of Tariff Hour(s)", u"Duration of Tariff Day(s)"}),
    units(0x34, 0x37, 34,
          {u"Period of Tariff Second(s)", u"Period of Tariff Minute(s)", u"Period of Tariff Hour(s)",
           u"Period of Tariff Day(s)"}),
    unit(0x38, 0x38, 35, u"Period of Tariff Month(s)"),
    unit(0x39, 0x39, 36, u"Period of Tariff Year(s)"),
    unit(0x3A, 0x3A, 37, u"Dimensionless / No VIF"),
    unit(0x3B, 0x3B, 130, u"Data Container for Wireless M-Bus Protocol"),
    units(0x3C, 0x3F, 131,
          {u"Period of Nominal Data Transmissions Second(s)",
           u"Period of Nominal Data Transmissions Minute(s)", u"Period of Nominal Data Transmissions Hour(s)",
           u"Period of Nominal Data Transmissions Day(s)"}),
    scaledUnit(0x40, 0x4F, 38, 0x0F, -9, u"Electric Units Volts"),
    scaledUnit(0x50, 0x5F, 39, 0x0F, -12, u"Electric Units A"),
    unit(0x60, 0x60, 40, u"Reset Counter"),
    unit(0x61, 0x61, 41, u"Cumulation Counter"),
    unit(0x62, 0x62, 42, u"Control Signal"),
    unit(0x63, 0x63, 43, u"Day of Week"),
    unit(0x64, 0x64, 44, u"Week Number"),
    unit(0x65, 0x65, 45, u"Time Point of Day Change"),
    unit(0x66, 0x66, 46, u"State of Parameter Activation"),
    unit(0x67, 0x67, 47, u"Special Supplier Information"),
    units(0x68, 0x6B, 48,
          {u"Duration Since Last Cumulation Hour(s)", u"Duration Since Last Cumulation Day(s)",
           u"Duration Since Last Cumulation Month(s)", u"Duration Since Last Cumulation Year(s)"}),
    units(0x6C, 0x6F, 49,
          {u"Operating Time Battery Hour(s)", u"Operating Time Battery Day(s)",
           u"Operating Time Battery Month(s)", u"Operating Time Battery Year(s)"}),
    unit(0x70, 0x70, 50, u"Date and Time of Battery Change"),
    unit(0x71, 0x71, 132, u"RF Level Units: dBm"),
    unit(0x72, 0x72, 133, u"Daylight Savings (Beginning, Ending, Deviation) Data Type K"),
    unit(0x73, 0x73, 134, u"Listening Window Management Data Type L"),
    unit(0x74, 0x74, 135, u"Remaining Battery Life Time (Days)"),
    unit(0x75, 0x75, 136, u"Number Times the Meter Was Stopped"),
});

// Extension table selected by VIF 0xFB.
inline constexpr auto ExtensionUnitsFB = std::to_array<UnitRow>({
    scaledUnit(0x00, 0x01, 51, 1, -1, u"Energy MWh"),
    scaledUnit(0x02, 0x03, 137, 1, 0, u"Reactive Energy kVARh"),
    scaledUnit(0x04, 0x05, 138, 1, 0, u"Apparent Energy kVAh"),
    scaledUnit(0x08, 0x09, 52, 1, -1, u"Energy GJ"),
    scaledUnit(0x0C, 0x0F, 139, 3, -1, u"Energy MCal"),
    scaledUnit(0x10, 0x11, 53, 1, 2, u"Volume m3"),
    scaledUnit(0x14, 0x17, 140, 3, -3, u"Reactive Power kVAR"),
    scaledUnit(0x18, 0x19, 54, 1, 2, u"Volume t"),
    scaledUnit(0x1A, 0x1B, 141, 1, -1, u"Relative Humidity %"),
    unit(0x20, 0x20, 142, u"Volume Feet 3"),
    unit(0x21, 0x21, 55, u"Volume 0,1 Feet 3"),
    unit(0x22, 0x22, 56, u"Volume 0,1 American Gallon"),
    unit(0x23, 0x23, 57, u"Volume 1 American Gallon"),
    unit(0x24, 0x24, 58, u"Volume Flow 0,001 American Gallon/min"),
    unit(0x25, 0x25, 59, u"Volume Flow 1 American Gallon/min"),
    unit(0x26, 0x26, 60, u"Volume Flow 1 American Gallon/h"),
    scaledUnit(0x28, 0x29, 61, 1, -1, u"Power MW"),
    unit(0x2A, 0x2A, 143, u"Phase U-U (Volt. to Volt.)"),
    unit(0x2B, 0x2B, 144, u"Phase U-I (Volt. to Current)"),
    scaledUnit(0x2C, 0x2F, 145, 3, -3, u"Frequency Hz"),
    scaledUnit(0x30, 0x31, 62, 1, -1, u"Power GJ/h"),
    scaledUnit(0x34, 0x37, 146, 3, -3, u"Apparent Power kVA"),
    scaledUnit(0x58, 0x5B, 63, 3, -3, u"Flow Temperature °F"),
    scaledUnit(0x5C, 0x5F, 64, 3, -3, u"Return Temperature °F"),
    scaledUnit(0x60, 0x63, 65, 3, -3, u"Temperature Difference °F"),
    scaledUnit(0x64, 0x67, 66, 3, -3, u"External Temperature °F"),
    scaledUnit(0x70, 0x73, 67, 3, -3, u"Cold / Warm Temperature Limit °F"),
    scaledUnit(0x74, 0x77, 68, 3, -3, u"Cold / Warm Temperature Limit °C"),
    scaledUnit(0x78, 0x7F, 69, 7, -3, u"Cum. Max. of Active Power W"),
});

// Combinable VIFE table: the text is appended to the unit; the code counts only while none is set.
inline constexpr Text ReservedExtension = u" - Reserved";

// Searched through CombinableIndex on VIFE and 0x7F. Codes without a row, such as 0x08..0x0A or
// 0x10..0x14, append ReservedExtension instead. The 0x7C row has no text and no code: it only
// makes the decoder read the next VIFE against Phases. Date rows produce a date value text, but
// only for data fields 2 and 4.
inline constexpr auto CombinableExtensions = std::to_array<UnitRow>({
    unit(0x00, 0x00, 108, u" - None"),
    unit(0x01, 0x01, 109, u" - Too Many DIFEs"),
    unit(0x02, 0x02, 110, u" - Storage Number not Implemented"),
    unit(0x03, 0x03, 111, u" - Unit Number not Implemented"),
    unit(0x04, 0x04, 112, u" - Tariff Number not Implemented"),
    unit(0x05, 0x05, 113, u" - Function not Implemented"),
    unit(0x06, 0x06, 114, u" - Data Class not Implemented"),
    unit(0x07, 0x07, 115, u" - Data Size not Implemented"),
    unit(0x0B, 0x0B, 116, u" - Too Many VIFEs"),
    unit(0x0C, 0x0C, 117, u" - Illegal VIF-Group"),
    unit(0x0D, 0x0D, 118, u" - Illegal VIF-Exponent"),
    unit(0x0E, 0x0E, 119, u" - VIF / DIF Mismatch"),
    unit(0x0F, 0x0F, 120, u" - Unimplemented Action"),
    unit(0x15, 0x15, 121, u" - No Data Available (Undefined Value)"),
    unit(0x16, 0x16, 122, u" - Data Overflow"),
    unit(0x17, 0x17, 123, u" - Data Underflow"),
    unit(0x18, 0x18, 124, u" - Data Error"),
    unit(0x1C, 0x1C, 125, u" - Premature End of Record"),
    unit(0x20, 0x20, 70, u" - Per Second"),
    unit(0x21, 0x21, 71, u" - Per Minute"),
    unit(0x22, 0x22, 72, u" - Per Hour"),
    unit(0x23, 0x23, 73, u" - Per Day"),
    unit(0x24, 0x24, 74, u" - Per Week"),
    unit(0x25, 0x25, 75, u" - Per Month"),
    unit(0x26, 0x26, 76, u" - Per Year"),
    unit(0x27, 0x27, 77, u" - Per Revolution / Measurement"),
    units(0x28, 0x29, 78,
          {u" - Increment per Input Pulse on Input Channel 0",
           u" - Increment per Input Pulse on Input Channel 1"}),
    units(0x2A, 0x2B, 79,
          {u" - Increment per Output Pulse on Output Channel 0",
           u" - Increment per Output Pulse on Output Channel 1"}),
    unit(0x2C, 0x2C, 80, u" - Per Liter"),
    unit(0x2D, 0x2D, 81, u" - Per m3"),
    unit(0x2E, 0x2E, 82, u" - Per kg"),
    unit(0x2F, 0x2F, 83, u" - Per K (Kelvin)"),
    unit(0x30, 0x30, 84, u" - Per kWh"),
    unit(0x31, 0x31, 85, u" - Per GJ"),
    unit(0x32, 0x32, 86, u" - Per kW"),
    unit(0x33, 0x33, 87, u" - Per (K*l)(Kelvin * Litre)"),
    unit(0x34, 0x34, 88, u" - Per V (Volt)"),
    unit(0x35, 0x35, 89, u" - Per (A) (Ampere)"),
    unit(0x36, 0x36, 90, u" - Multiplied by s"),
    unit(0x37, 0x37, 91, u" - Multiplied by s / V"),
    unit(0x38, 0x38, 92, u" - Multiplied by s / A"),
    unit(0x39, 0x39, 93, u" - Start Date (/Time) of"),
    unit(0x3A, 0x3A, 94,
         u" - VIF Contains Uncorrect Unit or Value at Metering Conditions Instead of Converted Unit"),
    unit(0x3B, 0x3B, 95, u" - Accumulation Only if Positive Contributions (Forward Flow Contribution)"),
    unit(0x3C, 0x3C, 96, u" - Accumulation of abs Value Only if Negative Contributions (Backward Flow)"),
    unit(0x3D, 0x3D, 147, u" - Reserved for Alternate non-metric Unit System (according to Annex C)"),
    unit(0x3E, 0x3E, 148, u" - Value at Base Conditions"),
    unit(0x40, 0x40, 97, u" - Lower Limit Value"),
    unit(0x41, 0x41, 98, u" - # of Exceeds of Lower Limit"),
    units(0x42, 0x43, 99,
          {u" - Date(/Time) of Begin of First Lower Limit Exceed",
           u" - Date(/Time) of End of First Lower Limit Exceed"},
          UnitKind::Date),
    units(0x46, 0x47, 99,
          {u" - Date(/Time) of Begin of Last Lower Limit Exceed",
           u" - Date(/Time) of End of Last Lower Limit Exceed"},
          UnitKind::Date),
    unit(0x48, 0x48, 97, u" - Upper Limit Value"),
    unit(0x49, 0x49, 98, u" - # of Exceeds of Upper Limit"),
    units(0x4A, 0x4B, 99,
          {u" - Date(/Time) of Begin of First Upper Limit Exceed",
           u" - Date(/Time) of End of First Upper Limit Exceed"},
          UnitKind::Date),
    units(0x4E, 0x4F, 99,
          {u" - Date(/Time) of Begin of Last Upper Limit Exceed",
           u" - Date(/Time) of End of Last Upper Limit Exceed"},
          UnitKind::Date),
    units(0x50, 0x53, 100,
          {u" - Duration 00 of First Lower Limit Exceed", u" - Duration 01 of First Lower Limit Exceed",
           u" - Duration 02 of First Lower Limit Exceed", u" - Duration 03 of First Lower Limit Exceed"}),
    units(0x54, 0x57, 100,
          {u" - Duration 00 of Last Lower Limit Exceed", u" - Duration 01 of Last Lower Limit Exceed",
           u" - Duration 02 of Last Lower Limit Exceed", u" - Duration 03 of Last Lower Limit Exceed"}),
    units(0x58, 0x5B, 100,
          {u" - Duration 00 of First Upper Limit Exceed", u" - Duration 01 of First Upper Limit Exceed",
           u" - Duration 02 of First Upper Limit Exceed", u" - Duration 03 of First Upper Limit Exceed"}),
    units(0x5C, 0x5F, 100,
          {u" - Duration 00 of Last Upper Limit Exceed", u" - Duration 01 of Last Upper Limit Exceed",
           u" - Duration 02 of Last Upper Limit Exceed", u" - Duration 03 of Last Upper Limit Exceed"}),
    units(0x60, 0x63, 101,
          {u" - Duration 00 of First", u" - Duration 01 of First", u" - Duration 02 of First",
           u" - Duration 03 of First"}),
    units(0x64, 0x67, 101,
          {u" - Duration 00 of Last", u" - Duration 01 of Last", u" - Duration 02 of Last",
           u" - Duration 03 of Last"}),
    unit(0x68, 0x68, 149, u" - Value During Lower Limit Exceed"),
    unit(0x69, 0x69, 150, u" - Leakage Values"),
    units(0x6A, 0x6B, 102, {u" - Date(/Time) of Begin of First", u" - Date(/Time) of End of First"},
          UnitKind::Date),
    unit(0x6C, 0x6C, 149, u" - Value During Upper Limit Exceed"),
    unit(0x6D, 0x6D, 151, u" - Overflow Values"),
    units(0x6E, 0x6F, 102, {u" - Date(/Time) of Begin of Last", u" - Date(/Time) of End of Last"},
          UnitKind::Date),
    units(0x70, 0x77, 103,
          {u" - Moltiplicative Correction Factor: 10^(-6)", u" - Moltiplicative Correction Factor: 10^(-5)",
           u" - Moltiplicative Correction Factor: 10^(-4)", u" - Moltiplicative Correction Factor: 10^(-3)",
           u" - Moltiplicative Correction Factor: 10^(-2)", u" - Moltiplicative Correction Factor: 10^(-1)",
           u" - Moltiplicative Correction Factor: 10^(0)", u" - Moltiplicative Correction Factor: 10^(1)"}),
    units(0x78, 0x7B, 104,
          {u" - Additive Correction Constant: 10^(-3) * Unit of VIF",
           u" - Additive Correction Constant: 10^(-2) * Unit of VIF",
           u" - Additive Correction Constant: 10^(-1) * Unit of VIF",
           u" - Additive Correction Constant: 10^(0) * Unit of VIF"}),
    unit(0x7C, 0x7C, NoCode, u"", UnitKind::Phase),
    unit(0x7D, 0x7D, 105, u" - Multiplicative Cerrection Factor: 10^(3)"),
    unit(0x7E, 0x7E, 106, u" - Future Value"),
    unit(0x7F, 0x7F, 107, u" - Next VIFEs and Data of This Block Are Manufacturer Specific"),
});

// The extension after a combinable 0x7C, on its byte and 0x7F; other values add nothing.
struct PhaseRow {
    // Value of the byte that follows a combinable 0x7C, after and 0x7F.
    quint8 code;
    Text text;
};

// Looked up by a linear scan. A byte with no row here, such as 0x00 or 0x08, adds no text at all,
// rather than " - Reserved".
inline constexpr auto Phases = std::to_array<PhaseRow>({
    {0x01, u" - At Phase L1"},
    {0x02, u" - At Phase L2"},
    {0x03, u" - At Phase L3"},
    {0x04, u" - At Neutral (N)"},
    {0x05, u" - Between Phase L1 and L2"},
    {0x06, u" - Between Phase L2 and L3"},
    {0x07, u" - Between Phase L3 and L1"},
    {0x10, u" - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute Count)"},
});

// ---- time points ----

struct TimePointRow {
    // Data field (DIF and 0x0F) that selects the text; it matches the case of writeTimePoint that
    // decodes the same bytes.
    quint8 dataField;
    Text text;
};

// Title of a primary 0x6C/0x6D record by its data field. Rows are matched by value, so their order
// does not matter. The byte counts DataFields gives these data fields (2, 4, 3 and 6) are the byte
// counts writeTimePoint reads for each type.
inline constexpr auto TimePoints = std::to_array<TimePointRow>({
    {2, u"Time Point Date (Type G)"},
    {4, u"Time Point Date and Time (Type F)"},
    {3, u"Time Point Extended Time Point (Type J)"},
    {6, u"Time Point Extended Date and Time Point (Type I)"},
});

// Day of week of a type I time point, 1 = Monday; 0 writes nothing.
inline constexpr std::array<Text, 8> Weekdays{
    u"", u"Monday ", u"Tuesday ", u"Wednesday ", u"Thursday ", u"Friday ", u"Saturday ", u"Sunday ",
};

// ---- derived lookups: code (0..127) -> row index, 0xFF where no row holds the code ----

inline constexpr quint8 NoRow = 0xFF;

// Inverts a unit table into a 128-entry array from 7-bit code to row position, with NoRow where no
// row covers the code. For example, PrimaryIndex[0x22] is 4, the On Time row. Row positions are
// stored as quint8, so a table must hold fewer than 255 rows for NoRow to stay distinct.
template <std::size_t N> constexpr std::array<quint8, 128> rowIndex(const std::array<UnitRow, N> &rows)
{
    // Filled after construction, because value-initialization alone would make every code point at
    // row 0.
    std::array<quint8, 128> index{};
    index.fill(NoRow);
    // If rows overlapped, the later row would win; rowsAreOrderedAndDisjoint rules that out.
    for (std::size_t r = 0; r < N; ++r)
        for (int c = rows[r].first; c <= rows[r].last; ++c)
            index[c] = quint8(r);
    return index;
}

// Build-time check of a unit table. Each row's range must be non-empty and end by 0x7F, and rows
// must ascend without overlap. A per-code row must also have a text for its last code.
template <std::size_t N> constexpr bool rowsAreOrderedAndDisjoint(const std::array<UnitRow, N> &rows)
{
    // Starting at -1 lets the first row begin at code 0.
    int previousLast = -1;
    for (const UnitRow &row : rows) {
        if (row.first > row.last || row.last > 0x7F || row.first <= previousLast)
            return false;
        // A per-code row given three texts for four codes fails here. A per-code row spanning more
        // than eight codes would index past texts, which a constant evaluation rejects, so that
        // fails the build too.
        if (!row.texts[1].empty() && row.texts[row.last - row.first].empty())
            return false;
        previousLast = row.last;
    }
    return true;
}

// Computed at compile time. Decoders index them with a VIF or VIFE and 0x7F, which is always below
// 128.
inline constexpr std::array<quint8, 128> PrimaryIndex = rowIndex(PrimaryUnits);
inline constexpr std::array<quint8, 128> ExtensionIndexFD = rowIndex(ExtensionUnitsFD);
inline constexpr std::array<quint8, 128> ExtensionIndexFB = rowIndex(ExtensionUnitsFB);
inline constexpr std::array<quint8, 128> CombinableIndex = rowIndex(CombinableExtensions);

// A malformed table stops the build instead of decoding to wrong texts.
static_assert(rowsAreOrderedAndDisjoint(PrimaryUnits));
static_assert(rowsAreOrderedAndDisjoint(ExtensionUnitsFD));
static_assert(rowsAreOrderedAndDisjoint(ExtensionUnitsFB));
static_assert(rowsAreOrderedAndDisjoint(CombinableExtensions));

// True when every code has a row.
constexpr bool coversAll(const std::array<quint8, 128> &index)
{
    for (quint8 row : index)
        if (row == NoRow)
            return false;
    return true;
}
// Lets Decode_Value_Unit read PrimaryUnits[PrimaryIndex[code]] with no NoRow test. The extension
// and combinable tables have gaps and are tested at lookup instead.
static_assert(coversAll(PrimaryIndex), "every primary VIF has a row");

// ---- "$XX " texts of DIF, DIFE, VIF and VIFE bytes, and "XX" of a data byte ----

inline constexpr std::array<char16_t, 256 * 4> ByteTexts = [] {
    // Four UTF-16 units per byte value: '$', high hex digit, low hex digit, space. Byte 0x3C
    // occupies slots 240..243 as "$3C ". The helpers below return slices of this block.
    std::array<char16_t, 256 * 4> texts{};
    // The literal holds sixteen digits plus a terminating zero; only indices 0..15 are read.
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        texts[b * 4] = u'$';
        texts[b * 4 + 1] = digits[b >> 4];
        texts[b * 4 + 2] = digits[b & 0x0F];
        texts[b * 4 + 3] = u' ';
    }
    return texts;
}();

// "$XX" of a DIF or VIF byte.
inline QString byteText(quint8 b)
{
    // The first three units of the byte's slot, leaving out the space.
    return staticText(Text(ByteTexts.data() + b * 4, 3));
}
// "$XX " of one DIFE or VIFE byte.
inline QString extensionByteText(quint8 b)
{
    // All four units, so several extension bytes appended one after another read "$81 $3C ".
    return staticText(Text(ByteTexts.data() + b * 4, 4));
}
// "XX" of one data byte.
inline QString hexPair(quint8 b)
{
    // Starts one unit into the slot to skip the '$'.
    return staticText(Text(ByteTexts.data() + b * 4 + 1, 2));
}

} // namespace mbus
