/*
 * Holds the key names and the per-reader fallback table behind ParGen.xml, and turns a loaded
 * document into a ReadResult. readParGen and readParGenBytes both go through readDocument, which
 * maps the loader's status onto the result's status. For a parsed file, readDocument fills each
 * key the reader uses from the root's child element or from the reader's element fallback. Writing
 * runs the other way: documentBytes lays the texts out in key order, and saveParGen hands those
 * bytes to the atomic writer. fallback() is the single lookup into the table, shared by reading,
 * by integer conversion and by newConfigurationTexts.
 */
#include "params/ParGen.h"

#include "common/AtomicFile.h"
#include "common/DecimalText.h"
#include "common/DomXml.h"

#include <QDir>

#include <limits>

namespace ParGen {

namespace {

// Names in Key order, because keyName indexes this array directly with index(key); a name out of
// place would read and write the wrong element.
constexpr std::array<const char *, KeyCount> KeyNames{
    "PROFINET_IP1",          "PROFINET_IP2",
    "PROFINET_IP3",          "PROFINET_IP4",
    "PROFINET_SM1",          "PROFINET_SM2",
    "PROFINET_SM3",          "PROFINET_SM4",
    "PROFINET_GAT1",         "PROFINET_GAT2",
    "PROFINET_GAT3",         "PROFINET_GAT4",
    "PROFINET_EN_GAT",       "PROFINET_PORT",
    "PROFINET_NAME_STA",     "MODBUS_SLAVE_NB_IN",
    "MODBUS_SLAVE_NB_OUT",   "MODBUS_SLAVE_SERIAL",
    "MODBUS_SLAVE_BAUDRATE", "MODBUS_SLAVE_PARITY",
    "MODBUS_SLAVE_IDDEVICE", "MODBUS_SLAVE_READ_INPUT_REG",
};

// One row per key with one Fallback per reader; fallback() picks the column by Reader.
struct FallbackRow {
    Key key;
    Fallback dialog;
    Fallback image;
    Fallback gsdml;
    Fallback advanced;
};

// Both pointers are null, so used() is false and the reader neither reads nor fills that key.
constexpr Fallback Unused{};

// What each reader takes for a key it cannot read. The readers differ on purpose: a file the dialog wrote
// holds every key, so the differences show only with a missing, partial or hand-made file.
//
// The image builder's no-file column is what its record keeps when there is no file (zero addresses, no
// name, 9600 baud, the RS485 code): the gateway flag reads "1" there so that the zero gateway stays as it
// is instead of becoming 255.255.255.255. Its serial fallback is any text but "0", which gives RS485.
// The GSDML generator turns an empty station name into its own default as well.
// clang-format off
constexpr FallbackRow Fallbacks[KeyCount] = {
    // key                               dialog               image                  gsdml                  advanced
    {Key::PROFINET_IP1,                  {"192", "192"},      {"192", "0"},          Unused,                {"192", "192"}},
    {Key::PROFINET_IP2,                  {"168", "168"},      {"168", "0"},          Unused,                {"168", "168"}},
    {Key::PROFINET_IP3,                  {"0", "0"},          {"0", "0"},            Unused,                {"0", "0"}},
    {Key::PROFINET_IP4,                  {"5", "5"},          {"5", "0"},            Unused,                {"5", "5"}},
    {Key::PROFINET_SM1,                  {"255", "255"},      {"255", "0"},          Unused,                Unused},
    {Key::PROFINET_SM2,                  {"255", "255"},      {"255", "0"},          Unused,                Unused},
    {Key::PROFINET_SM3,                  {"255", "255"},      {"255", "0"},          Unused,                Unused},
    {Key::PROFINET_SM4,                  {"0", "0"},          {"0", "0"},            Unused,                Unused},
    {Key::PROFINET_GAT1,                 {"192", "192"},      {"192", "0"},          Unused,                Unused},
    {Key::PROFINET_GAT2,                 {"168", "168"},      {"168", "0"},          Unused,                Unused},
    {Key::PROFINET_GAT3,                 {"0", "0"},          {"0", "0"},            Unused,                Unused},
    {Key::PROFINET_GAT4,                 {"1", "1"},          {"1", "0"},            Unused,                Unused},
    {Key::PROFINET_EN_GAT,               {"0", "0"},          {"0", "1"},            Unused,                Unused},
    {Key::PROFINET_PORT,                 {"34964", "34964"},  Unused,                Unused,                Unused},
    {Key::PROFINET_NAME_STA,             {"devicename1", "devicename1"}, {"devicename1", ""}, {"", "gx31803"}, Unused},
    {Key::MODBUS_SLAVE_NB_IN,            {"512", "512"},      {"512", "0"},          {"512", "512"},        Unused},
    {Key::MODBUS_SLAVE_NB_OUT,           {"512", "512"},      {"512", "0"},          {"512", "512"},        Unused},
    {Key::MODBUS_SLAVE_SERIAL,           {"0", "0"},          {"1", "1"},            Unused,                Unused},
    {Key::MODBUS_SLAVE_BAUDRATE,         {"7", "7"},          {"7", "3"},            Unused,                Unused},
    {Key::MODBUS_SLAVE_PARITY,           {"0", "0"},          {"0", "0"},            Unused,                Unused},
    {Key::MODBUS_SLAVE_IDDEVICE,         {"10", "10"},        {"1", "0"},            Unused,                Unused},
    {Key::MODBUS_SLAVE_READ_INPUT_REG,   {"0", "1"},          {"0", "0"},            Unused,                Unused},
};
// clang-format on

constexpr bool fallbackRowsInKeyOrder()
{
    // Each row's key must equal its position because fallback() indexes Fallbacks by index(key)
    // without searching; a reordered or dropped row fails the static_assert below at compile time.
    for (int i = 0; i < KeyCount; ++i)
        if (index(Fallbacks[i].key) != i)
            return false;
    return true;
}
static_assert(fallbackRowsInKeyOrder(), "one fallback row per key, in key order");

// Error messages show the path with the platform's own separators.
QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A path is taken only to be named in error sentences; the result always records which reader
// asked.
ReadResult readDocument(const DomXml::Loaded &loaded, Reader reader, const QString &path)
{
    ReadResult result;
    result.reader = reader;
    switch (loaded.status) {
    case DomXml::Loaded::Status::Missing:
        result.status = ReadResult::Status::Missing;
        // No file: every key the reader uses gets its no-file text, keys it does not use stay
        // empty, and error stays empty.
        for (int i = 0; i < KeyCount; ++i)
            if (const Fallback f = fallback(reader, keyAt(i)); f.used())
                result.texts[i] = QLatin1String(f.noFile);
        return result;
    // For Malformed and Unreadable every text stays empty; only error carries information.
    case DomXml::Loaded::Status::Malformed:
        result.status = ReadResult::Status::Malformed;
        result.error = QStringLiteral("%1 is not well-formed XML: %2").arg(displayPath(path), loaded.error);
        return result;
    case DomXml::Loaded::Status::Unreadable:
        result.status = ReadResult::Status::Unreadable;
        result.error = QStringLiteral("Cannot read %1: %2").arg(displayPath(path), loaded.error);
        return result;
    case DomXml::Loaded::Status::Ok:
        break;
    }
    result.status = ReadResult::Status::Read;
    const QDomElement root = DomXml::root(loaded.document);
    for (int i = 0; i < KeyCount; ++i) {
        const Fallback f = fallback(reader, keyAt(i));
        if (!f.used())
            continue;
        // Only an absent element takes the element fallback. A present element is copied as it is,
        // even when it is not a number, and integer() applies the fallback later.
        const std::optional<QString> text = DomXml::childText(root, keyName(keyAt(i)));
        result.texts[i] = text ? *text : QString(QLatin1String(f.element));
    }
    return result;
}

} // namespace

QLatin1StringView keyName(Key key)
{
    return QLatin1StringView(KeyNames[index(key)]);
}

// Parses to 64 bits first, then range-checks, so "3000000000" is a valid decimal but returns
// nullopt rather than a wrapped value.
std::optional<qint32> toInteger(QStringView text)
{
    const std::optional<qint64> value = decimalNumber(text);
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

QByteArray documentBytes(const Texts &texts)
{
    DomWriter writer;
    writer.begin(RootName);
    for (int i = 0; i < KeyCount; ++i)
        writer.leaf(keyName(keyAt(i)), texts[i]);
    // The version comment is written after end(), so it follows the closed root element as a
    // second top-level node.
    writer.end();
    writer.comment(VersionComment);
    return writer.bytes();
}

bool saveParGen(const QString &path, const Texts &texts, QString *error)
{
    // The bytes are built in full before the write starts, so a failure leaves the old file in
    // place.
    return writeFileAtomically(path, documentBytes(texts), error);
}

Fallback fallback(Reader reader, Key key)
{
    const FallbackRow &row = Fallbacks[index(key)];
    switch (reader) {
    case Reader::Dialog:
        return row.dialog;
    case Reader::Image:
        return row.image;
    case Reader::Gsdml:
        return row.gsdml;
    case Reader::Advanced:
        return row.advanced;
    }
    // Every Reader has a case above; this return is reached only for a value outside the enum.
    return Unused;
}

Texts newConfigurationTexts()
{
    // Every Dialog entry is used, so this fills all 22 keys from the Dialog no-file column.
    Texts texts;
    for (int i = 0; i < KeyCount; ++i)
        texts[i] = QLatin1String(fallback(Reader::Dialog, keyAt(i)).noFile);
    return texts;
}

qint32 ReadResult::integer(Key key) const
{
    // For example, the Dialog reader with MODBUS_SLAVE_IDDEVICE reading "abc" fails toInteger,
    // falls to fallbackInteger, parses the element fallback "10" and returns 10.
    if (const std::optional<qint32> value = toInteger(texts[index(key)]))
        return *value;
    return fallbackInteger(key);
}

qint32 ReadResult::fallbackInteger(Key key) const
{
    const Fallback f = fallback(reader, key);
    // A key the reader does not use gives 0, and so would an element fallback that is not itself a
    // number.
    return f.used() ? toInteger(QString::fromLatin1(f.element)).value_or(0) : 0;
}

ReadResult readParGen(const QString &path, Reader reader)
{
    return readDocument(DomXml::loadFile(path), reader, path);
}

ReadResult readParGenBytes(const QByteArray &bytes, Reader reader)
{
    // The bare file name stands in for the path, so any error sentence names ParGen.xml without a
    // directory.
    return readDocument(DomXml::parse(bytes), reader, QString(FileName));
}

} // namespace ParGen
