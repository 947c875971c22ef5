#pragma once

// The DeviceNet offsets: for every node of the DeviceNet node file, where each of its input and output
// bytes sits in the PROFINET data areas ("None": the byte is not passed on). Offsets are matched to the
// nodes by position: the i-th Nodo_DNET of the offset file belongs to the i-th node of the node file.

#include "tables/ConfigurationFiles.h"
#include "tables/FileProblem.h"
#include "tables/TableFamily.h"
#include "texts/ULanguage.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace DefOffset {

inline constexpr QLatin1StringView ClassName{"TFDefOffset"};
inline constexpr QLatin1StringView None{"None"};
// The most nodes the node file can hold (the rows of its editor's grid).
inline constexpr int MaxNodes = 64;

enum class Side { In, Out };

// Limits of the Offset lists, read from ParGen.xml at every showing: ByteIN, then ByteOUT.
const QList<TableFamily::Limit> &limits();
// "None", "0", "1", ... up to limit - 1.
QStringList offsetItems(qint32 limit);

struct TSlave_DN {
    quint16 ID = 0;
    quint16 ByteIN = 0; // byte counts, taken within 0 .. 65535
    quint16 ByteOUT = 0;
    // One entry per byte: the offset ("None" or a number) and the mnemonic.
    QStringList SL_ByteIN, SL_ByteIN_M, SL_ByteOUT, SL_ByteOUT_M;
    // The node's row of the node file as the node list shows it: ID, Num Byte IN, Num Byte OUT, Mnemonic.
    QStringList shown;

    QStringList &offsets(Side side) { return side == Side::In ? SL_ByteIN : SL_ByteOUT; }
    const QStringList &offsets(Side side) const { return side == Side::In ? SL_ByteIN : SL_ByteOUT; }
    QStringList &mnemonics(Side side) { return side == Side::In ? SL_ByteIN_M : SL_ByteOUT_M; }
    const QStringList &mnemonics(Side side) const { return side == Side::In ? SL_ByteIN_M : SL_ByteOUT_M; }
};

using Problem = FileProblem;

// The nodes of the node file, every byte "None" with an empty mnemonic. A file that cannot be read
// completely gives the nodes read so far and says why in `problem`.
QList<TSlave_DN> loadNodes(const QByteArray &bytes, Problem *problem);
// The offset file over the nodes: its i-th Nodo_DNET fills the i-th node; elements beyond the nodes and
// rows beyond a node's byte counts are ignored.
void loadOffsets(const QByteArray &bytes, QList<TSlave_DN> &nodes, Problem *problem);

// A showing's reading: the nodes of `nodePath` with the offsets of `offsetPath` over them, and the two
// limits from `parGenFile`. A file that is missing reads as empty.
struct Loaded {
    QList<TSlave_DN> nodes;
    qint32 limitIn = 0;
    qint32 limitOut = 0;
    Problem problem;
};
Loaded loadConfiguration(const QString &nodePath, const QString &offsetPath, const QString &parGenFile);

// The offset file: one Nodo_DNET per node with its ByteIN and ByteOUT sections, one row per byte.
QByteArray documentBytes(const QList<TSlave_DN> &nodes);

struct Failure {
    int node = -1;
    Side side = Side::Out;
    int byte = -1; // from 0
    QString message;
};
// OK: every offset "None" or within its list and no text XML cannot carry (a hand-made file can hold
// anything), then no output offset used by two bytes. Input offsets may repeat.
std::optional<Failure> check(const QList<TSlave_DN> &nodes, qint32 limitIn, qint32 limitOut,
                             const TextTable &texts);

// The fixed English text for an offset outside its list; `fabrion-cli check` prints it too.
QString offsetOutOfListMessage(Side side, quint16 id, int byte, qint32 limit);

} // namespace DefOffset
