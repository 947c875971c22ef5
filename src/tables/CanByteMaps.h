#pragma once

// The CAN frame byte maps: for every frame of the CAN frames file, which PROFINET byte each of its (at
// most eight) data bytes goes to (receive map) or comes from (send map). The maps are matched to the
// frames by position: the i-th row of the map file belongs to the i-th frame of the frames file, so a
// frames file edited since changes which frame a stored row applies to.

#include "tables/ConfigurationFiles.h"
#include "tables/FileProblem.h"
#include "tables/TableFamily.h"
#include "texts/ULanguage.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace CanByteMaps {

enum class Map { Receive, Send };

inline constexpr int BytesPerFrame = 8;
inline constexpr qint32 NoPosition = -1;
// The most frames the frames file can hold (the rows of its editor's grid).
inline constexpr int MaxFrames = 500;

struct MapDescription {
    Map map;
    QLatin1StringView className;
    ConfigFile file;        // the map
    ConfigFile framesFile;  // the frames it maps
    QLatin1StringView root; // of the map file
    QLatin1StringView framesRoot;
    QLatin1StringView framesSection;
    TableFamily::Limit limit; // Num_Byte_Max
    int caption;              // the texts, in the order of the receive map's 337 ..
};
const MapDescription &description(Map map);

// Text indices of a map, from its caption (337 receive, 367 send).
inline int byteLabelText(const MapDescription &d, int byte) // byte 1..8: "Byte k of frame CAN go to byte"
{
    return d.caption + 5 + byte;
}
inline int ofProfinetText(const MapDescription &d)
{
    return d.caption + 14;
}
inline int notInUseText(const MapDescription &d)
{
    return d.caption + 15;
}
inline int byteErrorText(const MapDescription &d, int byte) // "Error Byte k!! Value have to be ..."
{
    return d.caption + 15 + byte;
}
inline int orNoneText(const MapDescription &d)
{
    return d.caption + 24;
}

struct TRecInfo {
    qint16 Dimension = 0; // the frame's data bytes, taken within 0 .. 8
    // Positions as read or typed, -1 for none. Wider than the gateway's 16 bits so that a value from a
    // hand-made file is range-checked as it stands instead of wrapping into range.
    std::array<qint32, BytesPerFrame> Pos{NoPosition, NoPosition, NoPosition, NoPosition,
                                          NoPosition, NoPosition, NoPosition, NoPosition};
};

struct Frame {
    QString cobId; // as the frames file has it
    TRecInfo info;
};

using Problem = FileProblem;

// The frames of the frames file, in file order, every position -1. A file that is missing gives none; one
// that cannot be read completely gives the frames read so far and says why in `problem`.
QList<Frame> loadFrames(const QByteArray *bytes, Map map, Problem *problem);
// The map file over the frames: its i-th row element for the i-th frame, B1 .. Bd for a frame of d bytes.
void loadMap(const QByteArray &bytes, Map map, QList<Frame> &frames, Problem *problem);

// A showing's reading: the frames of `framesPath` with the map of `mapPath` over them, and
// Num_Byte_Max from `parGenFile`. A file that is missing reads as empty.
struct Loaded {
    QList<Frame> frames;
    qint32 Num_Byte_Max = 0;
    Problem problem;
};
Loaded loadConfiguration(Map map, const QString &framesPath, const QString &mapPath,
                         const QString &parGenFile);

// The map file: one row per frame in order, B1 .. B8 each the position in decimal or -1.
QByteArray documentBytes(Map map, const QList<Frame> &frames);

// Leaving the box of byte `byte` (1..8): blank or "none" (any case) is -1, else a number in
// 0 .. Num_Byte_Max - 1. Otherwise nullopt, and `message` is the byte's error text.
std::optional<qint32> readBox(const QString &text, int byte, qint32 Num_Byte_Max, Map map,
                              const TextTable &texts, QString *message);
// A position as its box shows it.
QString boxText(qint32 position);

struct Failure {
    int frame = -1; // index in the frames
    int byte = 0;   // 1..8
    QString message;
};
// OK: every position in range (a hand-made file can hold anything), then, for the receive map only, no
// PROFINET byte the target of two CAN bytes. The first failure, or nullopt.
std::optional<Failure> check(Map map, const QList<Frame> &frames, qint32 Num_Byte_Max,
                             const TextTable &texts);

} // namespace CanByteMaps
