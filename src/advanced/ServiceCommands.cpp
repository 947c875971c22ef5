/*
 * Builds the request datagrams of the gateway's service commands and decodes the answers, working
 * only on byte arrays. Each request is the command code followed by its data bytes. An answer is
 * decoded according to the answer being awaited and its length before anything is read from it.
 * Two inputs of the service dialog also come from files here: the gateway address, from the ParGen
 * reader's PROFINET keys, and one poll description per entry of the Modbus access table, in the
 * order the gateway numbers its polls.
 */
#include "advanced/ServiceCommands.h"

#include "common/DomXml.h"
#include "params/ParGen.h"

#include <QtEndian>

namespace Service {

namespace {

QByteArray command(Code code, std::initializer_list<quint8> data = {})
{
    // Byte 0 is the code, followed by the data bytes in the order given, so
    // writeTransparentMode(true) gives B3 01.
    QByteArray bytes;
    bytes.reserve(1 + int(data.size()));
    bytes.append(char(code));
    for (const quint8 byte : data)
        bytes.append(char(byte));
    return bytes;
}

std::optional<quint8> inRange(const QString &typed, int min, int max)
{
    const std::optional<qint32> value = ParGen::toInteger(typed);
    // The range is checked on the full 32-bit value before narrowing, so a typed 300 is refused
    // rather than wrapping to 44.
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return quint8(*value);
}

quint8 at(const QByteArray &bytes, qsizetype i)
{
    // The byte is read as unsigned: a plain char may be signed, and 0xB0 would then compare
    // unequal to ReadStatus.
    return quint8(bytes.at(i));
}

} // namespace

QByteArray readStatus()
{
    return command(ReadStatus);
}

QByteArray writeStatus(const QList<bool> &disabled)
{
    // One code byte plus 129 zero bytes, so a poll is enabled unless its bit is set. The 1024
    // polls only reach bytes 1 to 128, so the last byte stays 0.
    QByteArray bytes(1 + WriteStatusBytes, '\0');
    bytes[0] = char(WriteStatus);
    const qsizetype polls = qMin<qsizetype>(disabled.size(), PollCount);
    // Poll i + 1 is bit i % 8 of byte 1 + i / 8, least significant bit first. For example,
    // disabled[10] (poll 11) sets bit 2 of byte 2.
    for (qsizetype i = 0; i < polls; ++i)
        if (disabled[i])
            bytes[1 + i / 8] = char(at(bytes, 1 + i / 8) | (1u << (i % 8)));
    return bytes;
}

QByteArray readErrors()
{
    return command(ReadErrors);
}

QByteArray writeTransparentMode(bool enable)
{
    return command(WriteTransparentMode, {quint8(enable ? 1 : 0)});
}

QByteArray readTransparentMode()
{
    return command(ReadTransparentMode);
}

QByteArray writeSlavePolls(quint8 slaveId, Choice choice)
{
    return command(WriteSlavePolls, {slaveId, quint8(choice)});
}

QByteArray writeSinglePoll(quint8 poll, Choice choice)
{
    return command(WriteSinglePoll, {poll, quint8(choice)});
}

std::optional<quint8> slaveId(const QString &typed)
{
    return inRange(typed, 1, 247);
}

std::optional<quint8> pollNumber(const QString &typed)
{
    return inRange(typed, 0, 255);
}

Answer decodeAnswer(Awaiting awaiting, const QByteArray &datagram)
{
    Answer answer;
    // An empty datagram has no code, so it is None whatever is awaited.
    if (datagram.isEmpty())
        return answer;
    const quint8 code = at(datagram, 0);
    switch (awaiting) {
    case Awaiting::Status:
        if (code == ReadStatus && datagram.size() >= 2) {
            answer.kind = Answer::Kind::Status;
            // Each data byte holds eight polls, capped at PollCount: a 3-byte answer gives 16
            // entries, and a 200-byte answer still gives 1024.
            const qsizetype polls = qMin<qsizetype>((datagram.size() - 1) * 8, PollCount);
            answer.disabled.reserve(polls);
            for (qsizetype i = 0; i < polls; ++i)
                answer.disabled.append((at(datagram, 1 + i / 8) >> (i % 8)) & 1u);
        }
        break;
    case Awaiting::Errors:
        if (code == ReadErrors) {
            answer.kind = Answer::Kind::Errors;
            // Only whole 4-byte counters are read, so the pointer given to qFromLittleEndian never
            // runs past the end. For example, 10 bytes give 9 data bytes and 2 counters, and the
            // last byte is ignored. A one-byte answer is still Errors, with no counters.
            const qsizetype counters = qMin<qsizetype>((datagram.size() - 1) / 4, PollCount);
            answer.errors.reserve(counters);
            for (qsizetype j = 0; j < counters; ++j)
                answer.errors.append(qFromLittleEndian<quint32>(datagram.constData() + 1 + 4 * j));
        }
        break;
    case Awaiting::TransparentMode:
        if (code == ReadTransparentMode && datagram.size() >= 2) {
            answer.kind = Answer::Kind::TransparentMode;
            answer.transparentEnabled = at(datagram, 1) == 1;
        }
        break;
    // No answer is decoded for the write commands, so whatever arrives while they are awaited
    // stays None.
    case Awaiting::None:
    case Awaiting::SlavePolls:
    case Awaiting::SinglePoll:
        break;
    }
    return answer;
}

QString gatewayAddress(const QString &parGenFile, QString *error)
{
    using ParGen::Key;
    const ParGen::ReadResult read = ParGen::readParGen(parGenFile, ParGen::Reader::Advanced);
    // After a failed read, every part of the address is replaced by the whole default address. The
    // error is filled only when the caller passed a pointer for it.
    if (read.failed()) {
        if (error)
            *error = read.error;
        return QString(DefaultGatewayAddress);
    }
    // Missing keys already hold the reader's parts of the default address.
    return QStringList{read.text(Key::PROFINET_IP1), read.text(Key::PROFINET_IP2),
                       read.text(Key::PROFINET_IP3), read.text(Key::PROFINET_IP4)}
        .join(QLatin1Char('.'));
}

namespace {

QStringList descriptionsOf(const DomXml::Loaded &loaded, const QString &fileName, const TextTable &texts,
                           QString *error)
{
    // An absent file gives no descriptions and leaves the error untouched, unlike a file that
    // fails to parse.
    if (loaded.status == DomXml::Loaded::Status::Missing)
        return {};
    // The error names the file only when a name is known; pollDescriptionsFromBytes passes none.
    if (!loaded.ok()) {
        if (error)
            *error = fileName.isEmpty() ? loaded.error : fileName + QLatin1String(": ") + loaded.error;
        return {};
    }
    struct Section {
        const char *name;
        int kind, slaveId, type, address, nPoint, mnemonic;
    };
    // Each section names the element that holds its entries, the text-table index of its kind
    // caption and the indexes of its five attribute captions.
    static constexpr Section Sections[] = {{"Modbus_Read", 849, 256, 257, 258, 259, 264},
                                           {"Modbus_Write", 850, 266, 267, 268, 269, 275}};
    const QDomElement root = DomXml::root(loaded.document);
    QStringList descriptions;
    for (const Section &section : Sections) {
        const QDomElement list = root.firstChildElement(QLatin1String(section.name));
        // The cap counts both sections together, so write entries are dropped once the read
        // entries reach PollCount.
        for (QDomElement entry = list.firstChildElement(); !entry.isNull() && descriptions.size() < PollCount;
             entry = entry.nextSiblingElement()) {
            // Each attribute becomes its caption, " = ", the attribute's value and "; ". If the
            // entry lacks the attribute, the value is empty.
            const auto part = [&](int caption, const char *attribute) {
                return texts[caption] + QLatin1String(" = ") + entry.attribute(QLatin1String(attribute)) +
                       QLatin1String("; ");
            };
            descriptions.append(texts[section.kind] + QLatin1String("; ") +
                                part(section.slaveId, "Slave_ID") + part(section.type, "Type") +
                                part(section.address, "Address") + part(section.nPoint, "NPoint") +
                                part(section.mnemonic, "Mnemonic"));
        }
    }
    return descriptions;
}

} // namespace

QStringList pollDescriptionsFromBytes(const QByteArray &bytes, const TextTable &texts, QString *error)
{
    return descriptionsOf(DomXml::parse(bytes), QString(), texts, error);
}

QStringList pollDescriptions(const QString &modbusAccessFile, const TextTable &texts, QString *error)
{
    // This variant never names the file.
    if (modbusAccessFile.isEmpty())
        return {};
    // When the file fails to parse, its path prefixes the error.
    return descriptionsOf(DomXml::loadFile(modbusAccessFile), modbusAccessFile, texts, error);
}

} // namespace Service
