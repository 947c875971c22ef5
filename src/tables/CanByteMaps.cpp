/*
 * Reads, writes and checks the CAN byte maps that pair each data byte of a CAN frame with a
 * PROFINET byte. loadConfiguration drives the reading: it takes Num_Byte_Max from ParGen.xml,
 * builds the frame list from the frames file with loadFrames, then lays the map file over that
 * list with loadMap, gathering every complaint in one Problem. description supplies the names,
 * files, limit and text base of the receive or send map and is shared by all the functions.
 * documentBytes writes a map back out, while readBox, boxText and check serve the editor's boxes
 * and its final validation.
 */
#include "tables/CanByteMaps.h"

#include "common/DomXml.h"

#include <QHash>

namespace CanByteMaps {

namespace {

using TableFamily::NumberForm;
using TableFamily::toInteger;

const QLatin1StringView CobIdAttribute("Cob_Id");
const QLatin1StringView DimensionAttribute("Dimension");

// Map attributes are numbered from 1, e.g. byte 1 gives "B1".
QString positionAttribute(int byte)
{
    return QStringLiteral("B%1").arg(byte);
}

} // namespace

const MapDescription &description(Map map)
{
    // The data-area sizes a position may address; a hand-made ParGen.xml with a size beyond the largest
    // area the gateways have counts as no size at all.
    static const MapDescription receive{Map::Receive,
                                        QLatin1StringView("TF_Rec_Info"),
                                        ConfigFile::CanRecInfo,
                                        ConfigFile::CanRecFrames,
                                        QLatin1StringView("Receive_Frames_Info"),
                                        QLatin1StringView("PROFINET_to_Receive_CAN"),
                                        QLatin1StringView("Receive_Frames"),
                                        {QLatin1StringView("PROFINET_NB_OUT"), 1439, 0, 65535},
                                        337};
    static const MapDescription send{Map::Send,
                                     QLatin1StringView("TF_Sen_Info"),
                                     ConfigFile::CanSenInfo,
                                     ConfigFile::CanSendFrames,
                                     QLatin1StringView("Send_Frames_Info"),
                                     QLatin1StringView("PROFINET_to_Send_CAN"),
                                     QLatin1StringView("Send_Frames"),
                                     {QLatin1StringView("PROFINET_NB_IN"), 1439, 0, 65535},
                                     367};
    return map == Map::Receive ? receive : send;
}

QList<Frame> loadFrames(const QByteArray *bytes, Map map, Problem *problem)
{
    QList<Frame> frames;
    if (!bytes)
        return frames;
    const MapDescription &d = description(map);
    FileProblem ignored;
    // Complaints go to a local FileProblem when the caller passes none, so the code below never
    // tests for null.
    FileProblem &p = problem ? *problem : ignored;
    const QDomElement root = rootElement(*bytes, d.framesFile, d.framesRoot, &p);
    if (root.isNull())
        return frames;
    const QDomElement section = root.firstChildElement(d.framesSection);
    if (section.isNull()) {
        p.fail(d.framesFile, QStringLiteral("the element %1 is missing").arg(d.framesSection));
        return frames;
    }
    for (QDomElement row = section.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        // One-based row number for the messages, e.g. the first row is row 1.
        const int number = int(frames.size()) + 1;
        // The test comes before appending, so at most MaxFrames frames are kept and the row after
        // them reports the overflow and ends the reading.
        if (frames.size() == MaxFrames) {
            p.fail(d.framesFile,
                   QStringLiteral("%1 holds more than %2 rows").arg(d.framesSection).arg(MaxFrames));
            break;
        }
        // A missing attribute is reported but the row is still kept, so later frames keep the
        // positions that the map file's rows are matched by.
        for (const QLatin1StringView attribute : {CobIdAttribute, DimensionAttribute})
            if (!row.hasAttribute(attribute))
                p.fail(d.framesFile, QStringLiteral("row %1 of %2 has no attribute %3")
                                         .arg(number)
                                         .arg(d.framesSection, attribute));
        Frame frame;
        frame.cobId = row.attribute(CobIdAttribute);
        // A frame carries 0 to 8 data bytes whatever a hand-made file says, so no more than eight
        // positions are ever read or kept for it.
        const qint32 dimension =
            toInteger(row.attribute(DimensionAttribute), NumberForm::DecimalOrHex).value_or(0);
        // E.g. a Dimension of 12 is kept as 8, -3 as 0, and a value that toInteger cannot read as
        // 0.
        frame.info.Dimension = qint16(qBound(0, dimension, BytesPerFrame));
        frames.append(frame);
    }
    return frames;
}

void loadMap(const QByteArray &bytes, Map map, QList<Frame> &frames, Problem *problem)
{
    const MapDescription &d = description(map);
    FileProblem ignored;
    FileProblem &p = problem ? *problem : ignored;
    const QDomElement root = rootElement(bytes, d.file, d.root, &p);
    if (root.isNull())
        return;
    int i = 0;
    // Stops at whichever runs out first: map rows past the last frame are ignored, and frames
    // without a row keep every position at -1.
    for (QDomElement row = root.firstChildElement(); !row.isNull() && i < frames.size();
         row = row.nextSiblingElement(), ++i) {
        TRecInfo &info = frames[i].info;
        // Only B1 .. B<Dimension> are read, so a frame of Dimension 0 takes nothing and positions
        // past its dimension stay -1.
        for (int byte = 1; byte <= info.Dimension; ++byte) {
            const QString name = positionAttribute(byte);
            if (!row.hasAttribute(name)) {
                p.fail(d.file,
                       QStringLiteral("row %1 of %2 has no attribute %3").arg(i + 1).arg(d.root, name));
                // A missing or unreadable position is reported and left at -1, and reading goes on
                // with the next byte.
                continue;
            }
            const std::optional<qint32> position = toInteger(row.attribute(name), NumberForm::DecimalOrHex);
            if (!position) {
                p.fail(d.file,
                       QStringLiteral("row %1 of %2: %3 is not a number").arg(i + 1).arg(d.root, name));
                continue;
            }
            // No range test here; readBox and check decide later whether the value fits
            // Num_Byte_Max.
            info.Pos[byte - 1] = *position;
        }
    }
}

Loaded loadConfiguration(Map map, const QString &framesPath, const QString &mapPath,
                         const QString &parGenFile)
{
    const MapDescription &d = description(map);
    Loaded loaded;
    // value(0, fallback) yields the map's own fallback when resolveLimits returns no value.
    loaded.Num_Byte_Max = TableFamily::resolveLimits({d.limit}, parGenFile).value(0, d.limit.fallback);
    // A file that fails to read does not stop the loading: loadFrames gets null and yields no
    // frames, and the map is then laid over an empty list.
    const std::optional<QByteArray> frames = readConfigurationFile(framesPath, d.framesFile, loaded.problem);
    loaded.frames = loadFrames(frames ? &*frames : nullptr, map, &loaded.problem);
    if (const std::optional<QByteArray> bytes = readConfigurationFile(mapPath, d.file, loaded.problem))
        loadMap(*bytes, map, loaded.frames, &loaded.problem);
    return loaded;
}

QByteArray documentBytes(Map map, const QList<Frame> &frames)
{
    const QByteArray root = description(map).root.toString().toUtf8();
    // The XML is built by hand on one line; e.g. the receive map with no frames gives
    // <TF_Rec_Info/> followed by CR LF.
    QByteArray out = '<' + root;
    if (frames.isEmpty())
        return out + "/>\r\n";
    out += '>';
    for (const Frame &frame : frames) {
        out += "<row";
        // All eight positions are written whatever the Dimension, -1 included, so every row
        // carries B1 .. B8.
        for (int byte = 1; byte <= BytesPerFrame; ++byte)
            out +=
                " B" + QByteArray::number(byte) + "=\"" + QByteArray::number(frame.info.Pos[byte - 1]) + '"';
        out += "/>";
    }
    return out + "</" + root + ">\r\n";
}

std::optional<qint32> readBox(const QString &text, int byte, qint32 Num_Byte_Max, Map map,
                              const TextTable &texts, QString *message)
{
    const QString trimmed = text.trimmed();
    // E.g. "", "  ", "none" and "NONE" all mean no position (-1).
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return NoPosition;
    const std::optional<qint32> value = toInteger(trimmed, NumberForm::DecimalOrHex);
    // E.g. with Num_Byte_Max 1440, 0 and 1439 pass while 1440 and -1 fail; hex text passes as well
    // when its value is in range.
    if (value && *value >= 0 && *value < Num_Byte_Max)
        return value;
    if (message) {
        const MapDescription &d = description(map);
        *message =
            texts[byteErrorText(d, byte)] + QString::number(qint64(Num_Byte_Max) - 1) + texts[orNoneText(d)];
    }
    return std::nullopt;
}

QString boxText(qint32 position)
{
    return position == NoPosition ? QStringLiteral("none") : QString::number(position);
}

std::optional<Failure> check(Map map, const QList<Frame> &frames, qint32 Num_Byte_Max, const TextTable &texts)
{
    // This whole range pass runs before the duplicate pass, so a position out of range is reported
    // before any duplicate.
    for (int f = 0; f < frames.size(); ++f)
        for (int byte = 1; byte <= BytesPerFrame; ++byte) {
            const qint32 position = frames[f].info.Pos[byte - 1];
            QString message;
            // Each stored position is turned back into text and run through readBox, so the boxes
            // and the final check share one rule and one message.
            if (position != NoPosition &&
                !readBox(QString::number(position), byte, Num_Byte_Max, map, texts, &message))
                return Failure{f, byte, message};
        }
    if (map == Map::Send)
        return std::nullopt; // one PROFINET byte may feed several CAN bytes

    struct Source {
        int frame;
        int byte;
    };
    // Holds, for each PROFINET position, the first frame and byte that claimed it, in frame then
    // byte order.
    QHash<qint32, Source> taken;
    for (int f = 0; f < frames.size(); ++f)
        for (int byte = 1; byte <= BytesPerFrame; ++byte) {
            const qint32 position = frames[f].info.Pos[byte - 1];
            if (position == NoPosition)
                continue;
            const auto first = taken.constFind(position);
            if (first == taken.constEnd()) {
                taken.insert(position, {f, byte});
                continue;
            }
            // The message names both claimants, e.g. frame 4 byte 3 against frame 1 byte 2 when
            // both point at position 10.
            const QString message = texts[362] + QString::number(position) + texts[363] + frames[f].cobId +
                                    texts[364] + QString::number(byte) + texts[365] +
                                    frames[first->frame].cobId + texts[366] + QString::number(first->byte);
            return Failure{f, byte, message};
        }
    return std::nullopt;
}

} // namespace CanByteMaps
