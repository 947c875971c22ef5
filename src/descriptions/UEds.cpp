/*
 * Builds the CANopen EDS text for the gateway from the PDO table and the SDO server table of the
 * active configuration, and writes it as one file. Read_EDS_Input copies the needed cells as
 * typed. pdoEntries and sdoObjectList turn those cells into numbers: the first caps the PDO count,
 * and the second gathers SDO sub-entries per object. checkEdsInput refuses repeated sub-entries
 * and SDO objects that collide with the device's own objects. canopenEdsDocument then emits the
 * header sections and every object through EdsLines, which collects lines and renders them CR LF
 * terminated. Write_EDS writes the bytes only when the document was built.
 */
#include "descriptions/UEds.h"

#include "common/AtomicFile.h"
#include "descriptions/DescriptionText.h"
#include "tables/CanOpenAccess.h"
#include "tables/TableFamily.h"

#include <algorithm>
#include <array>

namespace CanopenEds {

// Renders a 12-hour clock with a two-digit hour and minute and an AM/PM suffix: 15:07 gives
// "03:07PM" and 09:05 gives "09:05AM".
QString timeOfDay(const QTime &time)
{
    int hour = time.hour();
    const int minute = time.minute();
    bool pm = false;
    if (hour > 12) {
        hour -= 12;
        pm = true;
    } else if (hour == 12 && minute > 0) {
        hour = 0;
        pm = true;
    }
    return QStringLiteral("%1:%2%3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(pm ? QLatin1String("PM") : QLatin1String("AM"));
}

} // namespace CanopenEds

namespace {

using DescriptionText::hex;

// The PDO and SDO server editors accept hexadecimal cells, so their files may hold them.
std::optional<qint32> cellInteger(const QString &text)
{
    // An empty optional marks a cell that is not a number; each caller picks its own fallback or
    // refusal.
    return TableFamily::toInteger(text, TableFamily::NumberForm::DecimalOrHex);
}

// The application variables of PDO i are named by entry i; "j" and "k" come before "i" on purpose, as the
// gateway's firmware names them.
constexpr const char *ReceivePrefixes[CanopenEds::MaxPdos] = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
// Indexed by PDO number like ReceivePrefixes; both hold MaxPdos names, which is why pdoEntries
// caps the PDO count at MaxPdos, so dir.prefixes[i] stays in range.
constexpr const char *TransmitPrefixes[CanopenEds::MaxPdos] = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

// One variable (a VAR object or sub-object). Keys are written in one order in every section of the file.
struct Variable {
    QString name;
    const char *dataType;
    const char *access;
    std::optional<QString> defaultValue;
    const char *objectType = "0x07";
    int pdoMapping = 0;
    // Keys left unset are left out of the section: no DefaultValue without defaultValue, and no
    // LowLimit or HighLimit while those stay null.
    const char *lowLimit = nullptr;
    const char *highLimit = nullptr;
};

// Collects the file as lines in writing order; nothing is rendered until bytes() joins them, each
// ended by CR LF.
class EdsLines {
public:
    void line(const QString &text) { lines_ << text; }
    void key(const char *name, const QString &value) { line(QLatin1String(name) + QLatin1Char('=') + value); }
    void key(const char *name, const char *value) { key(name, QString::fromLatin1(value)); }
    void number(const char *name, qint64 value) { key(name, QString::number(value)); }
    // Every section ends with one empty line.
    void section(const QString &name, const std::function<void()> &body)
    {
        line(QLatin1Char('[') + name + QLatin1Char(']'));
        body();
        line(QString());
    }
    // Writes only the header of a record or array object; callers follow it with one section per
    // sub-object named by subName, and subNumber counts those, sub 0 included.
    void record(const QString &index, int subNumber, const QString &name, const char *objectType)
    {
        section(index, [&] {
            number("SubNumber", subNumber);
            key("ParameterName", name);
            key("ObjectType", objectType);
        });
    }
    // Writes keys in one fixed order (name, object type, data type, optional limits, access,
    // optional default, PDO mapping) so every variable section looks alike.
    void variable(const QString &section, const Variable &v)
    {
        this->section(section, [&] {
            key("ParameterName", v.name);
            key("ObjectType", v.objectType);
            key("DataType", v.dataType);
            if (v.lowLimit)
                key("LowLimit", v.lowLimit);
            if (v.highLimit)
                key("HighLimit", v.highLimit);
            key("AccessType", v.access);
            if (v.defaultValue)
                key("DefaultValue", *v.defaultValue);
            number("PDOMapping", v.pdoMapping);
        });
    }
    QByteArray bytes() const { return DescriptionText::crlfDocument(lines_); }

private:
    QStringList lines_;
};

// Section name of a whole object: four upper-case hex digits with no prefix, so 0x1A00 gives
// "1A00".
QString objectName(int index)
{
    return hex(index, 4);
}

// Sub-objects are named by the index, then "sub", then the sub-index in unpadded upper-case hex:
// subName(0x1018, 10) gives "1018subA".
QString subName(int index, int sub)
{
    return hex(index, 4) + QLatin1String("sub") + QString::number(sub, 16).toUpper();
}

// Value text with a 0x prefix, zero-padded to the width: prefixed(8, 2) gives "0x08".
QString prefixed(int value, int digits)
{
    return QLatin1String("0x") + hex(value, digits);
}

// These lead the deviceObjects list; canopenEdsDocument splits that list at this size into the
// mandatory and the optional object lists.
constexpr std::array MandatoryObjects{0x1000, 0x1001, 0x1018};

// The objects of the communication profile that the file describes: the mandatory ones, then the optional
// ones in the order of their list.
QList<int> deviceObjects(qsizetype receive, qsizetype transmit)
{
    QList<int> objects(MandatoryObjects.begin(), MandatoryObjects.end());
    objects << 0x1005 << 0x1006 << 0x1008 << 0x1014 << 0x1016 << 0x1017 << 0x1029 << 0x1280;
    // One block per base, grouped by base rather than by PDO: with 2 receive PDOs and 1 transmit
    // PDO, the tail is 1400, 1401, 1600, 1601, 1800, 1A00, 7000, 7001, 7050.
    for (const auto &[count, base] :
         {std::pair{receive, 0x1400}, std::pair{receive, 0x1600}, std::pair{transmit, 0x1800},
          std::pair{transmit, 0x1A00}, std::pair{receive, 0x7000}, std::pair{transmit, 0x7050}})
        for (int i = 0; i < count; ++i)
            objects << base + i;
    return objects;
}

// Writes the objects whose content does not depend on the tables; each record header comes before
// its subs, and its SubNumber equals the number of subs written after it.
void fixedObjects(EdsLines &out)
{
    const auto var = [&](int index, const char *name, const char *type, const char *access,
                         const char *value) {
        out.variable(objectName(index), {QLatin1String(name), type, access, QLatin1String(value)});
    };
    // var always writes a default value, while sub omits DefaultValue when value is null, as for
    // the identity entries and the client SDO entries.
    const auto sub = [&](int index, int sub, const char *name, const char *type, const char *access,
                         const char *value) {
        Variable v{QLatin1String(name), type, access, std::nullopt};
        if (value)
            v.defaultValue = QLatin1String(value);
        out.variable(subName(index, sub), v);
    };
    var(0x1000, "Device Type", "0x0007", "const", "0x000101A4");
    var(0x1001, "Error Register", "0x0005", "ro", "0x00");
    var(0x1005, "COB-ID SYNC", "0x0007", "rw", "0x80000080");
    var(0x1006, "Communication Cycle Period", "0x0007", "rw", "0x00000000");
    var(0x1008, "Manufacturer Device Name", "0x0009", "const", "s1");
    var(0x1014, "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80");
    out.record(objectName(0x1016), 3, QStringLiteral("Heartbeat Consumer Entries"), "0x08");
    sub(0x1016, 0, "Number of Entries", "0x0005", "ro", "0x02");
    sub(0x1016, 1, "Consumer Heartbeat Time 1", "0x0007", "rw", "0x00000000");
    sub(0x1016, 2, "Consumer Heartbeat Time 2", "0x0007", "rw", "0x00000000");
    var(0x1017, "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8");
    out.record(objectName(0x1018), 5, QStringLiteral("Identity Object"), "0x09");
    sub(0x1018, 0, "number of entries", "0x0005", "ro", "0x4");
    sub(0x1018, 1, "Vendor Id", "0x0007", "ro", nullptr);
    sub(0x1018, 2, "Product Code", "0x0007", "ro", nullptr);
    sub(0x1018, 3, "Revision number", "0x0007", "ro", nullptr);
    sub(0x1018, 4, "Serial number", "0x0007", "ro", nullptr);
    out.record(objectName(0x1029), 2, QStringLiteral("Error Behaviour"), "0x08");
    sub(0x1029, 0, "Number of Entries", "0x0005", "ro", "1");
    sub(0x1029, 1, "Communication Error", "0x0005", "rw", "0x0");
    out.record(objectName(0x1280), 4, QStringLiteral("Client SDO Parameter 1"), "0x09");
    sub(0x1280, 0, "Number of Entries", "0x0005", "ro", "0x03");
    sub(0x1280, 1, "COB-ID Client -> Server", "0x0007", "rw", nullptr);
    sub(0x1280, 2, "COB-ID Server -> Client", "0x0007", "rw", nullptr);
    sub(0x1280, 3, "Node ID of the SDO Server", "0x0005", "rw", nullptr);
}

// Lets one set of writers serve both directions: only the bases, the names and the prefix table
// differ, not the layout.
struct Direction {
    bool receive;
    int communication; // 0x1400 or 0x1800
    int mapping;       // 0x1600 or 0x1A00
    int application;   // 0x7000 or 0x7050
    const char *const *prefixes;
};

constexpr Direction Receive{true, 0x1400, 0x1600, 0x7000, ReceivePrefixes};
constexpr Direction Transmit{false, 0x1800, 0x1A00, 0x7050, TransmitPrefixes};

// PDO i becomes record base + i with subs 0 to 3; only the COB-ID comes from the table, as eight
// hex digits, so a cobId of 0x181 is written as "0x00000181".
void communicationObjects(EdsLines &out, const Direction &dir, const QList<PdoEntry> &pdos)
{
    for (int i = 0; i < pdos.size(); ++i) {
        const int index = dir.communication + i;
        out.record(objectName(index), 4,
                   QLatin1String(dir.receive ? "Receive" : "Transmit") +
                       QLatin1String(" PDO Communication Parameter ") + QString::number(i + 1),
                   "0x09");
        out.variable(subName(index, 0),
                     {QStringLiteral("Number of Entries"), "0x0005", "ro", QStringLiteral("0x03")});
        out.variable(subName(index, 1),
                     {QStringLiteral("COB-ID"), "0x0007", "rw", QLatin1String("0x") + hex(pdos[i].cobId, 8)});
        out.variable(subName(index, 2),
                     {QStringLiteral("Transmission Type"), "0x0005", "rw", QStringLiteral("0xFE")});
        out.variable(subName(index, 3),
                     {QStringLiteral("Inhibit Time"), "0x0006", "rw", QStringLiteral("0x0")});
    }
}

void mappingObjects(EdsLines &out, const Direction &dir, const QList<PdoEntry> &pdos)
{
    for (int i = 0; i < pdos.size(); ++i) {
        const int index = dir.mapping + i;
        const int d = pdos[i].dimension;
        // The receive side's name carries no number: the family's tools have always written it so.
        const QString name = dir.receive
                                 ? QStringLiteral("Receive PDO Mapping Parameter")
                                 : QStringLiteral("Transmit PDO Mapping Parameter ") + QString::number(i + 1);
        // SubNumber counts sub 0 plus one entry per byte, so a 4-byte PDO gives 5.
        out.record(objectName(index), d + 1, name, "0x09");
        out.variable(subName(index, 0),
                     {QStringLiteral("Number of Entries"), "0x0005", "ro", prefixed(d, 2)});
        // Each PDO byte is sub-index k of its application object, 8 bits long.
        for (int k = 1; k <= d; ++k)
            out.variable(
                subName(index, k),
                {QStringLiteral("Mapping Entry ") + QString::number(k), "0x0007", "ro",
                 QLatin1String("0x") + hex(dir.application + i, 4) + hex(k, 2) + QLatin1String("08")});
    }
}

// The mapping entries point at these records: receive PDO 2, byte 3 lives at section 7001sub3.
void applicationObjects(EdsLines &out, const Direction &dir, const QList<PdoEntry> &pdos)
{
    for (int i = 0; i < pdos.size(); ++i) {
        const int index = dir.application + i;
        const int d = pdos[i].dimension;
        out.record(objectName(index), d + 1,
                   QLatin1String(dir.receive ? "RPDO" : "TPDO") + QString::number(i + 1), "0x08");
        out.variable(subName(index, 0), {QStringLiteral("Number of Entries"), "0x0005",
                                         dir.receive ? "ro" : "rw", prefixed(d, 2)});
        for (int k = 1; k <= d; ++k) {
            // Each byte is a mappable variable named by its PDO's prefix plus the byte number, so
            // transmit PDO 1, byte 2 is "l2".
            Variable v{QLatin1String(dir.prefixes[i]) + QString::number(k), "0x0005",
                       dir.receive ? "rww" : "rwr", QStringLiteral("0x00")};
            v.pdoMapping = 1;
            out.variable(subName(index, k), v);
        }
    }
}

void manufacturerObjects(EdsLines &out, const QList<SDO_Index> &objects)
{
    for (const SDO_Index &object : objects) {
        // Objects from sdoObjectList always carry a sub-entry; the skip keeps first() and last()
        // below from running on an empty list.
        if (object.subs.isEmpty())
            continue;
        // This relies on subs being sorted by sub-index, as sdoObjectList leaves them, so first()
        // is the lowest and last() the highest.
        const int lowest = object.subs.first().Sub;
        const bool generatedSub0 = lowest != 0;
        // When sub 0 was not typed, one is generated that holds the highest sub-index and is
        // counted in SubNumber: subs 1, 2 and 5 give SubNumber 4 and a sub 0 default of "0x05". A
        // typed sub 0 is written below like any other application variable.
        out.record(objectName(object.Index), int(object.subs.size()) + (generatedSub0 ? 1 : 0),
                   QStringLiteral("App Vars"), "0x9");
        if (generatedSub0) {
            Variable v{QStringLiteral("Largest Sub-Index supported"), "0x0005", "ro",
                       prefixed(object.subs.last().Sub, 2)};
            v.objectType = "0x7";
            out.variable(subName(object.Index, 0), v);
        }
        for (const SDO_Sub_Type &sub : object.subs) {
            Variable v{QStringLiteral("Application Variable"), "0x0007", sub.Readonly ? "ro" : "rw",
                       QStringLiteral("0x00000000")};
            v.objectType = "0x7";
            v.lowLimit = "0x00000000";
            v.highLimit = "0xFFFFFFFF";
            // NByte picks the width: 1 and 2 narrow the type, the limits and the default, while
            // any other value, including the -1 of an unreadable NByte, keeps the limits
            // 0x00000000 to 0xFFFFFFFF.
            if (sub.Quantity == 1) {
                v.dataType = "0x0005";
                v.lowLimit = "0x00";
                v.highLimit = "0xFF";
                v.defaultValue = QStringLiteral("0x00");
            } else if (sub.Quantity == 2) {
                v.dataType = "0x0006";
                v.lowLimit = "0x0000";
                v.highLimit = "0xFFFF";
                v.defaultValue = QStringLiteral("0x0000");
            }
            out.variable(subName(object.Index, sub.Sub), v);
        }
    }
}

} // namespace

// Both files are loaded before any cell is copied, so a failure returns an empty input with
// read.error set by memberRows; cells are copied unchecked, and checkEdsInput judges them later.
DescriptionText::InputRead<EdsInput> Read_EDS_Input(const QString &pdoFile, const QString &sdoServerFile)
{
    using namespace CanOpenAccess;
    DescriptionText::InputRead<EdsInput> read;
    const auto pdo = DescriptionText::memberRows(CanOpenAccess::pdo(), pdoFile, &read.error);
    if (!pdo)
        return read;
    const auto sdo = DescriptionText::memberRows(sdoServer(), sdoServerFile, &read.error);
    if (!sdo)
        return read;
    // Table order becomes PDO numbering: the first row of the read table is receive PDO 1, written
    // at 0x1400.
    for (const auto &[rows, into] : {std::pair{(*pdo)[ReadTable], &read.input.receivePdo},
                                     std::pair{(*pdo)[WriteTable], &read.input.transmitPdo}})
        for (const QStringList &row : rows)
            into->append({row[PdoCol::COB_ID], row[PdoCol::Dimension]});
    for (const auto &[rows, into] : {std::pair{(*sdo)[ReadTable], &read.input.sdoRead},
                                     std::pair{(*sdo)[WriteTable], &read.input.sdoWrite}})
        for (const QStringList &row : rows)
            into->append({row[SdoServerCol::Index], row[SdoServerCol::SubIndex], row[SdoServerCol::NByte],
                          row[SdoServerCol::Mnemonic]});
    return read;
}

QList<PdoEntry> pdoEntries(const QList<PdoRow> &rows)
{
    QList<PdoEntry> entries;
    // Rows past MaxPdos are dropped so that every PDO has a name prefix in ReceivePrefixes or
    // TransmitPrefixes.
    for (const PdoRow &row : rows.first(qMin<qsizetype>(rows.size(), CanopenEds::MaxPdos))) {
        PdoEntry entry;
        // An unreadable COB-ID becomes 0; an unreadable or out-of-range dimension becomes
        // MaxDimension, so "0" and "abc" both give a full-size PDO.
        entry.cobId = quint32(cellInteger(row.cobId).value_or(0));
        const qint64 dimension = cellInteger(row.dimension).value_or(CanopenEds::MaxDimension);
        // A PDO carries 1 to 8 bytes; anything else would map bytes the frame cannot hold.
        entry.dimension = dimension >= 1 && dimension <= CanopenEds::MaxDimension ? int(dimension)
                                                                                  : CanopenEds::MaxDimension;
        entries << entry;
    }
    return entries;
}

// Groups the rows of both SDO server tables into objects in order of first appearance, read table
// before write table, and marks each sub read-only by the table it came from. It fails on the
// first bad index, bad sub-index or repeated index and sub-index pair, and the error names the
// table and the 1-based row.
std::optional<QList<SDO_Index>> sdoObjectList(const EdsInput &input, QString *error)
{
    struct Origin {
        const char *table;
        int row;
    };
    QList<SDO_Index> objects;
    QList<QList<Origin>> origins; // per object, per sub-entry in entry order: where it was typed
    const auto fail = [error](const QString &text) -> std::optional<QList<SDO_Index>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const struct {
        const QList<SdoServerRow> &rows;
        const char *table;
        bool readonly;
    } tables[] = {{input.sdoRead, "SDO in Read", true}, {input.sdoWrite, "SDO in Write", false}};
    for (const auto &table : tables) {
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const SdoServerRow &row = table.rows[r];
            const QString where = QStringLiteral("SDO server table \"%1\", row %2: ")
                                      .arg(QLatin1String(table.table))
                                      .arg(r + 1);
            const std::optional<qint32> index = cellInteger(row.index);
            // Values out of range are refused here rather than being cut short by the quint16 cast
            // below.
            if (!index || *index < 0 || *index > 0xFFFF)
                return fail(
                    where +
                    QStringLiteral("Index \"%1\" is not an object index (0 to 0xFFFF).").arg(row.index));
            const std::optional<qint32> sub = cellInteger(row.subIndex);
            if (!sub || *sub < 0 || *sub > 0xFF)
                return fail(
                    where +
                    QStringLiteral("SubIndex \"%1\" is not a sub-index (0 to 0xFF).").arg(row.subIndex));
            SDO_Sub_Type entry;
            entry.Sub = quint8(*sub);
            // An unreadable NByte is not refused; it is stored as -1.
            entry.Quantity = cellInteger(row.nByte).value_or(-1);
            entry.Readonly = table.readonly;
            entry.Mnemonic = row.mnemonic;
            // The linear search keeps objects in first-seen order, which becomes the order of the
            // ManufacturerObjects list and of the object sections.
            auto found = std::find_if(objects.begin(), objects.end(),
                                      [&](const SDO_Index &object) { return object.Index == *index; });
            if (found == objects.end()) {
                objects.append(SDO_Index{quint16(*index), {}});
                origins.append(QList<Origin>());
                // The iterator is taken again after append, since append may reallocate the list.
                found = objects.end() - 1;
            }
            // origins runs parallel to objects, so the object's position also finds where each of
            // its subs was typed.
            const qsizetype at = found - objects.begin();
            // A pair typed once in each table also counts as repeated: index 0x2000, sub 1 in read
            // row 3 and again in write row 1 fails, naming both rows.
            for (qsizetype s = 0; s < found->subs.size(); ++s)
                if (found->subs[s].Sub == entry.Sub)
                    return fail(
                        QStringLiteral("Sub-index %1 of object %2 is entered twice (SDO server table \"%3\", "
                                       "row %4, and table \"%5\", row %6); an EDS describes each once.")
                            .arg(prefixed(entry.Sub, 2), prefixed(*index, 4),
                                 QLatin1String(origins[at][s].table))
                            .arg(origins[at][s].row)
                            .arg(QLatin1String(table.table))
                            .arg(r + 1));
            found->subs.append(entry);
            origins[at].append({table.table, int(r + 1)});
        }
    }
    // Subs are sorted only after every row is in, because sorting earlier would break the parallel
    // order of origins that the repeat message uses; by now the subs are unique.
    for (SDO_Index &object : objects)
        std::stable_sort(object.subs.begin(), object.subs.end(),
                         [](const SDO_Sub_Type &a, const SDO_Sub_Type &b) { return a.Sub < b.Sub; });
    return objects;
}

QString checkEdsInput(const EdsInput &input)
{
    QString error;
    const std::optional<QList<SDO_Index>> objects = sdoObjectList(input, &error);
    if (!objects)
        return error;
    // Uses the same capped PDO counts as the document, so an SDO object collides only with PDO
    // objects that get written: with 2 receive PDOs, 0x1401 is refused and 0x1402 is not.
    const QList<int> own =
        deviceObjects(pdoEntries(input.receivePdo).size(), pdoEntries(input.transmitPdo).size());
    for (const SDO_Index &object : *objects)
        if (own.contains(object.Index))
            return QStringLiteral(
                       "Object %1 of the SDO server table is one of the device's own objects (its fixed "
                       "objects or those of its PDOs); an EDS describes each object once.")
                .arg(prefixed(object.Index, 4));
    return {};
}

std::optional<QByteArray> canopenEdsDocument(const EdsInput &input, const Clock &clock, QString *error)
{
    // Refuses before anything is built; the error is the first problem checkEdsInput finds.
    if (const QString refused = checkEdsInput(input); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return std::nullopt;
    }
    // checkEdsInput has already built this list without error, so objects is set and is
    // dereferenced below without a check.
    const std::optional<QList<SDO_Index>> objects = sdoObjectList(input);
    const QList<PdoEntry> receive = pdoEntries(input.receivePdo);
    const QList<PdoEntry> transmit = pdoEntries(input.transmitPdo);
    // One clock reading serves both the creation and the modification stamps, so they always
    // match.
    const QDateTime moment = clock.now();
    const QString date = moment.date().toString(QStringLiteral("MM-dd-yyyy"));
    const QString time = CanopenEds::timeOfDay(moment.time());
    const QString vendor = QStringLiteral("Zentiq");
    const QString product = QStringLiteral("Converter PROFINET / CANopen");

    EdsLines out;
    out.section(QStringLiteral("FileInfo"), [&] {
        out.key("FileName", CanopenEds::FileName.latin1());
        out.number("FileVersion", 1);
        out.number("FileRevision", 0);
        out.key("EDSVersion", "4.0");
        out.key("Description", product);
        out.key("CreationTime", time);
        out.key("CreationDate", date);
        out.key("CreatedBy", vendor);
        out.key("ModificationTime", time);
        out.key("ModificationDate", date);
        out.key("ModifiedBy", vendor);
    });
    out.section(QStringLiteral("DeviceInfo"), [&] {
        out.key("VendorName", vendor);
        out.key("VendorNumber", "0x00");
        out.key("ProductName", product);
        out.key("ProductNumber", "719");
        out.key("RevisionNumber", "0x0");
        out.key("OrderCode", "GX71940");
        // Rates 10 to 500 and 1000 are declared supported, and 800 is not.
        for (const char *rate : {"10", "20", "50", "125", "250", "500"})
            out.line(QStringLiteral("BaudRate_%1=1").arg(QLatin1String(rate)));
        out.number("BaudRate_800", 0);
        out.number("BaudRate_1000", 1);
        out.number("DynamicChannelsSupported", 0);
        out.number("GroupMessaging", 0);
        out.number("LSS_Supported", 0);
        out.number("Granularity", 0);
        out.number("SimpleBootUpSlave", 1);
        out.number("SimpleBootUpMaster", 0);
        out.number("NrOfRXPDO", receive.size());
        out.number("NrOfTXPDO", transmit.size());
    });
    out.section(QStringLiteral("Comments"), [&] { out.number("Lines", 0); });
    out.section(QStringLiteral("DummyUsage"), [&] {
        // The number is padded to four digits, so the lines run from Dummy0001=0 to Dummy0007=0.
        for (int i = 1; i <= 7; ++i)
            out.line(QStringLiteral("Dummy%1=0").arg(i, 4, 10, QLatin1Char('0')));
    });
    // Writes the count, then entries numbered from 1: the list {0x1000, 0x1001} gives
    // SupportedObjects=2, 1=0x1000 and 2=0x1001.
    const auto objectList = [&](const QList<int> &indexes) {
        out.number("SupportedObjects", indexes.size());
        for (qsizetype n = 0; n < indexes.size(); ++n)
            out.line(QString::number(n + 1) + QLatin1Char('=') + prefixed(indexes[n], 4));
    };
    const QList<int> own = deviceObjects(receive.size(), transmit.size());
    // own is split at the mandatory count, so the optional objects follow in deviceObjects order.
    out.section(QStringLiteral("MandatoryObjects"), [&] { objectList(own.first(MandatoryObjects.size())); });
    out.section(QStringLiteral("OptionalObjects"), [&] { objectList(own.mid(MandatoryObjects.size())); });
    out.section(QStringLiteral("ManufacturerObjects"), [&] {
        QList<int> indexes;
        for (const SDO_Index &object : *objects)
            indexes << object.Index;
        objectList(indexes);
    });
    // Object sections follow the lists in this order: fixed objects, receive and then transmit
    // communication and mapping parameters, application records, and finally the SDO server
    // objects.
    fixedObjects(out);
    communicationObjects(out, Receive, receive);
    mappingObjects(out, Receive, receive);
    communicationObjects(out, Transmit, transmit);
    mappingObjects(out, Transmit, transmit);
    applicationObjects(out, Receive, receive);
    applicationObjects(out, Transmit, transmit);
    manufacturerObjects(out, *objects);
    return out.bytes();
}

// The && stops before any file access when the document is refused, leaving the error from
// canopenEdsDocument; otherwise any error comes from the write.
bool Write_EDS(const QString &path, const EdsInput &input, const Clock &clock, QString *error)
{
    const std::optional<QByteArray> document = canopenEdsDocument(input, clock, error);
    return document && writeFileAtomically(path, *document, error);
}
