#pragma once

// The communication parameter set of the converter and its file ParGen.xml.
//
// The Set Communication dialog is the file's only writer. Four parts of the program read it, each afresh
// every time and each with values of its own for a key it cannot read: those values live in one table
// (fallback()), and every reader goes through readParGen(), so the reading rule exists once.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace ParGen {

// The 22 keys, in file order.
enum class Key {
    PROFINET_IP1,
    PROFINET_IP2,
    PROFINET_IP3,
    PROFINET_IP4,
    PROFINET_SM1,
    PROFINET_SM2,
    PROFINET_SM3,
    PROFINET_SM4,
    PROFINET_GAT1,
    PROFINET_GAT2,
    PROFINET_GAT3,
    PROFINET_GAT4,
    PROFINET_EN_GAT,
    PROFINET_PORT,
    PROFINET_NAME_STA,
    MODBUS_SLAVE_NB_IN,
    MODBUS_SLAVE_NB_OUT,
    MODBUS_SLAVE_SERIAL,
    MODBUS_SLAVE_BAUDRATE,
    MODBUS_SLAVE_PARITY,
    MODBUS_SLAVE_IDDEVICE,
    MODBUS_SLAVE_READ_INPUT_REG,
};
inline constexpr int KeyCount = 22;

inline constexpr int index(Key key)
{
    return static_cast<int>(key);
}
inline constexpr Key keyAt(int i)
{
    return static_cast<Key>(i);
}
// The element name of a key, as it stands in the file.
QLatin1StringView keyName(Key key);

inline constexpr QLatin1StringView RootName{"Par_Gen"};
inline constexpr QLatin1StringView VersionComment{"SW_VERSION = 1.000"};
inline constexpr QLatin1StringView FileName{"ParGen.xml"};
// The only port the gateway's PROFINET side accepts; the dialog shows and saves nothing else.
inline constexpr QLatin1StringView FixedPort{"34964"};

// The fixed lists of the dialog. The file stores the position of the chosen entry, so these orders are
// part of the file format.
inline constexpr std::array<QLatin1StringView, 2> SerialList{QLatin1StringView("RS232"),
                                                             QLatin1StringView("RS485")};
inline constexpr std::array<QLatin1StringView, 8> BaudList{
    QLatin1StringView("1200"),  QLatin1StringView("2400"),  QLatin1StringView("4800"),
    QLatin1StringView("9600"),  QLatin1StringView("19200"), QLatin1StringView("38400"),
    QLatin1StringView("57600"), QLatin1StringView("115200")};
inline constexpr std::array<QLatin1StringView, 3> ParityList{
    QLatin1StringView("NONE"), QLatin1StringView("ODD"), QLatin1StringView("EVEN")};

// Every value is text, as typed; a text per key, indexed by index(Key).
using Texts = std::array<QString, KeyCount>;

// A number as the configurator reads one: decimal, an optional sign, nothing else, within 32 bits.
std::optional<qint32> toInteger(QStringView text);
// A flag is on only for the exact text "1".
inline bool isOn(QStringView text)
{
    return text == QLatin1String("1");
}

// --- Writing -----------------------------------------------------------------------------------------

// The whole file: root Par_Gen with the 22 keys in file order, then the version comment; no declaration,
// no indentation, CR LF after each top-level node.
QByteArray documentBytes(const Texts &texts);
// Replaces `path` as a whole; on failure `error` says why and the old file stays.
bool saveParGen(const QString &path, const Texts &texts, QString *error = nullptr);

// --- Reading -----------------------------------------------------------------------------------------

enum class Reader { Dialog, Image, Gsdml, Advanced };

// What a reader uses for a key it cannot read. `element`: the file exists but the key's element is missing
// (and, for a number, its text is not a number); `noFile`: there is no ParGen.xml at all. Both are null
// when the reader does not use the key.
struct Fallback {
    const char *element = nullptr;
    const char *noFile = nullptr;
    bool used() const { return element != nullptr; }
};
Fallback fallback(Reader reader, Key key);

// The values the dialog shows, and saves, for a configuration that has no ParGen.xml yet.
Texts newConfigurationTexts();

struct ReadResult {
    enum class Status {
        Read,       // the file was parsed; keys it lacks hold the reader's element fallbacks
        Missing,    // no file: every key holds the reader's no-file value
        Malformed,  // not well-formed XML: nothing read, `error` says where
        Unreadable, // there, but not a file that can be opened: nothing read, `error` says why
    };
    Reader reader = Reader::Dialog;
    Status status = Status::Missing;
    QString error; // a whole sentence for the user, naming the file
    Texts texts;   // keys the reader does not use stay empty

    bool failed() const { return status == Status::Malformed || status == Status::Unreadable; }
    QString text(Key key) const { return texts[index(key)]; }
    bool flag(Key key) const { return isOn(texts[index(key)]); }
    // The key's text as a number; when it is not one, the reader's element fallback for the key.
    qint32 integer(Key key) const;
    // The reader's element fallback for the key as a number (0 for a key the reader does not use).
    qint32 fallbackInteger(Key key) const;
};

// Reads ParGen.xml by the one rule every reader follows: the root is the document's first top-level node
// whatever it is; a key is the text of the root's first child element of that name.
ReadResult readParGen(const QString &path, Reader reader);
// The same rule on bytes already in memory (a file that exists).
ReadResult readParGenBytes(const QByteArray &bytes, Reader reader);

} // namespace ParGen
