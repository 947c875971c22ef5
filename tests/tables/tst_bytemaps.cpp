// The two editors of the family that are not plain grids: the CAN frame byte maps and the DeviceNet
// offsets, their files, the check on leaving a box and the uniqueness checks on OK.

#include "tables/CanByteMaps.h"
#include "tables/DefOffset.h"
#include "tables/MapEditors.h"
#include "texts/ULanguage.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace CanByteMaps;
using DefOffset::Side;
using DefOffset::TSlave_DN;

namespace {

// Builds a receive frames document with one row per (Cob_Id, Dimension) pair and a fixed Type,
// TimeOut and empty Mnemonic; the values are pasted in unescaped, so they must not contain quotes
// or markup.
QByteArray framesFile(const QList<QPair<const char *, const char *>> &frames)
{
    QByteArray out = "<PROFINET_to_Receive_CAN><Receive_Frames>";
    for (const auto &[cobId, dimension] : frames)
        out += QByteArray("<row Cob_Id=\"") + cobId + "\" Type=\"2.0A (11 bits)\" Dimension=\"" + dimension +
               "\" TimeOut=\"0\" Mnemonic=\"\"/>";
    return out + "</Receive_Frames></PROFINET_to_Receive_CAN>";
}

// Copies Pos into a QList so it can be compared against literal lists.
QList<qint32> positions(const Frame &frame)
{
    return QList<qint32>(frame.info.Pos.begin(), frame.info.Pos.end());
}

// Each row must hold four entries, in the order ID, NB_IN, NB_OUT, Mnemonic; a shorter row would
// index past its end.
QByteArray nodeFile(const QList<QList<const char *>> &rows)
{
    QByteArray out = "<DNET_Net>";
    for (const QList<const char *> &row : rows)
        out += QByteArray("<row ID=\"") + row[0] + "\" NB_IN=\"" + row[1] + "\" NB_OUT=\"" + row[2] +
               "\" Reset_DeviceNet=\"N\" Reset_PROFINET=\"N\" Mnemonic=\"" + row[3] + "\"/>";
    return out + "</DNET_Net>";
}

} // namespace

class TestByteMaps : public QObject {
    Q_OBJECT

private slots:
    // The English text table is built once, so every expected message below is the English
    // wording.
    void initTestCase() { Build_English_Texts(texts_); }

    void mapsAreReadByPositionWithinTheFrameSize();
    void mapRoundTripKeepsEveryPosition();
    void unreadableFilesAreReported_data();
    void unreadableFilesAreReported();
    void leavingABox_data();
    void leavingABox();
    void receiveMapRefusesATargetUsedTwice();
    void positionsFromAFileAreRangeCheckedFirst();

    void offsetsAreReadByPositionWithinTheByteCounts();
    void offsetRoundTripKeepsEveryCell();
    void offsetChecks_data();
    void offsetChecks();

    void configurationIsCheckedAsOkDoes();

private:
    TextTable texts_;
};

void TestByteMaps::mapsAreReadByPositionWithinTheFrameSize()
{
    // A hand-made frame of 12 bytes is a frame of 8; one of no number has none.
    const QByteArray frames = framesFile({{"0x180", "2"}, {"385", "12"}, {"0x200", "abc"}, {"0x300", "$3"}});
    Problem problem;
    QList<Frame> list = loadFrames(&frames, Map::Receive, &problem);
    QVERIFY(!problem.incomplete);
    QCOMPARE(list.size(), 4);
    QCOMPARE(list[0].cobId, QStringLiteral("0x180"));
    // A Dimension of 12 is capped to 8.
    QCOMPARE(list[1].info.Dimension, 8);
    QCOMPARE(list[2].info.Dimension, 0);
    // The "$3" dimension is read as a hexadecimal number, giving 3.
    QCOMPARE(list[3].info.Dimension, 3);

    // Row 1 names more bytes than its frame has; row 2 names a ninth byte; the third row's frame has no
    // bytes; the fourth frame has no row.
    const QByteArray map =
        "<Receive_Frames_Info>"
        "<row B1=\"10\" B2=\"0x0B\" B3=\"12\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
        "<row B1=\"20\" B2=\"21\" B3=\"22\" B4=\"23\" B5=\"24\" B6=\"25\" B7=\"26\" B8=\"27\" "
        "B9=\"28\"/>"
        "<row B1=\"30\"/>"
        "</Receive_Frames_Info>";
    // Map rows are matched to frames by their order, not by COB ID.
    loadMap(map, Map::Receive, list, &problem);
    QVERIFY2(!problem.incomplete, qPrintable(problem.reason));
    // The first frame has 2 bytes, so only B1 and B2 are kept ("0x0B" read as 11); the bytes
    // beyond the frame stay -1 and no problem is raised.
    QCOMPARE(positions(list[0]), (QList<qint32>{10, 11, -1, -1, -1, -1, -1, -1}));
    // B9 lies beyond the 8 bytes a frame can have and is dropped without a problem.
    QCOMPARE(positions(list[1]), (QList<qint32>{20, 21, 22, 23, 24, 25, 26, 27}));
    // The third frame has no bytes, so its B1 is dropped and every position stays -1.
    QCOMPARE(positions(list[2]), (QList<qint32>(8, -1)));
    // A frame with no map row keeps all eight positions unassigned.
    QCOMPARE(positions(list[3]), (QList<qint32>(8, -1)));

    // No frames file: no frames, and no problem either.
    QVERIFY(loadFrames(nullptr, Map::Send, &problem).isEmpty());
    QVERIFY(!problem.incomplete);
}

void TestByteMaps::mapRoundTripKeepsEveryPosition()
{
    const QByteArray framesBytes = framesFile({{"1", "8"}, {"2", "3"}});
    QList<Frame> frames = loadFrames(&framesBytes, Map::Send, nullptr);
    // The section name decides what is read: Send looks for Send_Frames, so a receive file gives
    // no frames, and a null problem pointer is accepted.
    QCOMPARE(frames.size(), 0); // a receive frames file has no Send_Frames section

    QByteArray sendFrames = framesBytes;
    // The pattern matches both the opening and the closing tag, turning the file into a send
    // frames file.
    sendFrames.replace("Receive_Frames>", "Send_Frames>");
    frames = loadFrames(&sendFrames, Map::Send, nullptr);
    QCOMPARE(frames.size(), 2);
    // documentBytes writes positions exactly as stored: 1438, the repeated 7 and the -1 entries
    // are saved without any range or duplicate check.
    frames[0].info.Pos = {0, 1, 2, 3, 1438, -1, 7, 7};
    frames[1].info.Pos = {5, -1, 5, -1, -1, -1, -1, -1};
    const QByteArray saved = documentBytes(Map::Send, frames);
    QCOMPARE(saved,
             QByteArray("<Send_Frames_Info>"
                        "<row B1=\"0\" B2=\"1\" B3=\"2\" B4=\"3\" B5=\"1438\" B6=\"-1\" B7=\"7\" B8=\"7\"/>"
                        "<row B1=\"5\" B2=\"-1\" B3=\"5\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
                        "</Send_Frames_Info>\r\n"));
    // The frames are loaded again and then filled from the saved map, so the round trip goes
    // through the same loader a real file would.
    QList<Frame> again = loadFrames(&sendFrames, Map::Send, nullptr);
    Problem problem;
    loadMap(saved, Map::Send, again, &problem);
    QVERIFY(!problem.incomplete);
    QCOMPARE(positions(again[0]), positions(frames[0]));
    QCOMPARE(positions(again[1]), positions(frames[1]));
    // An empty frame list saves as a self-closing root followed by CRLF.
    QCOMPARE(documentBytes(Map::Send, {}), QByteArray("<Send_Frames_Info/>\r\n"));
}

// An empty `firstFrame` means no frame is expected at all; otherwise it holds the positions
// expected in the first frame after a partial read.
void TestByteMaps::unreadableFilesAreReported_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<qint32>>("firstFrame");

    const QByteArray good = framesFile({{"1", "2"}});
    // A frames file cut off mid-tag is reported against the receive frames file and gives no
    // frames.
    QTest::newRow("frames not XML") << QByteArray("<PROFINET_to_Receive_CAN><Receive") << QByteArray()
                                    << QString(configurationFile(ConfigFile::CanRecFrames).fileName)
                                    << QList<qint32>();
    // A well-formed frames file that lacks the Receive_Frames section is still reported as
    // incomplete.
    QTest::newRow("frames without section")
        << QByteArray("<PROFINET_to_Receive_CAN/>") << QByteArray()
        << QString(configurationFile(ConfigFile::CanRecFrames).fileName) << QList<qint32>();
    // A row without B2 is reported, yet the B1 before it is kept.
    QTest::newRow("map row without B2")
        << good << QByteArray("<Receive_Frames_Info><row B1=\"4\"/></Receive_Frames_Info>")
        << QString(configurationFile(ConfigFile::CanRecInfo).fileName)
        << QList<qint32>{4, -1, -1, -1, -1, -1, -1, -1};
    // An unreadable B1 becomes -1 while B2 is still read.
    QTest::newRow("map position not a number")
        << good << QByteArray("<Receive_Frames_Info><row B1=\"x\" B2=\"9\"/></Receive_Frames_Info>")
        << QString(configurationFile(ConfigFile::CanRecInfo).fileName)
        << QList<qint32>{-1, 9, -1, -1, -1, -1, -1, -1};
    // An XML declaration in front of the map root makes the map unreadable and leaves all eight
    // positions unassigned.
    QTest::newRow("map behind a declaration")
        << good
        << QByteArray(
               "<?xml version=\"1.0\"?><Receive_Frames_Info><row B1=\"4\" B2=\"5\"/></Receive_Frames_Info>")
        << QString(configurationFile(ConfigFile::CanRecInfo).fileName) << QList<qint32>(8, -1);
}

void TestByteMaps::unreadableFilesAreReported()
{
    QFETCH(QByteArray, frames);
    QFETCH(QByteArray, map);
    QFETCH(QString, file);
    QFETCH(QList<qint32>, firstFrame);

    Problem problem;
    QList<Frame> list = loadFrames(&frames, Map::Receive, &problem);
    // With no map bytes, only the frames file is read.
    if (!map.isEmpty())
        loadMap(map, Map::Receive, list, &problem);
    QVERIFY(problem.incomplete);
    QCOMPARE(problem.fileName, file);
    QVERIFY(!problem.reason.isEmpty());
    if (firstFrame.isEmpty())
        QVERIFY(list.isEmpty());
    else
        QCOMPARE(positions(list.value(0)), firstFrame);
}

void TestByteMaps::leavingABox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte");
    QTest::addColumn<qint32>("max");
    // -2 stands for readBox returning no value, since -1 is itself a valid stored result.
    QTest::addColumn<qint32>("stored"); // -2: refused
    QTest::addColumn<QString>("message");

    // An empty box, or "none" in any case and with surrounding spaces, stores -1 (unassigned) and
    // shows no message.
    QTest::newRow("empty") << QString() << 1 << 1439 << -1 << QString();
    QTest::newRow("none any case") << QStringLiteral(" NoNe ") << 2 << 1439 << -1 << QString();
    QTest::newRow("decimal") << QStringLiteral("1438") << 3 << 1439 << 1438 << QString();
    // Both the "0x" and "$" prefixes read as hexadecimal: "0x10" gives 16 and "$ff" gives 255.
    QTest::newRow("hex 0x") << QStringLiteral("0x10") << 4 << 1439 << 16 << QString();
    QTest::newRow("hex $") << QStringLiteral("$ff") << 5 << 1439 << 255 << QString();
    // `max` is exclusive: with 1439 the valid range is 0 to 1438, so 1439 is refused and the
    // message names the byte number passed in.
    QTest::newRow("one past the end")
        << QStringLiteral("1439") << 3 << 1439 << -2
        << QStringLiteral("Error Byte 3!! Value have to be between 0 to 1438 or none");
    // A typed -1 is refused even though -1 is what an empty box stores.
    QTest::newRow("minus one is not typed")
        << QStringLiteral("-1") << 8 << 16 << -2
        << QStringLiteral("Error Byte 8!! Value have to be between 0 to 15 or none");
    QTest::newRow("not a number") << QStringLiteral("12a") << 1 << 16 << -2
                                  << QStringLiteral(
                                         "Error Byte 1!! Value have to be between 0 to 15 or none");
    // With a max of 0 no value fits, and the message reads "0 to -1".
    QTest::newRow("no room at all") << QStringLiteral("0") << 1 << 0 << -2
                                    << QStringLiteral(
                                           "Error Byte 1!! Value have to be between 0 to -1 or none");
}

void TestByteMaps::leavingABox()
{
    QFETCH(QString, text);
    QFETCH(int, byte);
    QFETCH(qint32, max);
    QFETCH(qint32, stored);
    QFETCH(QString, message);

    // The Receive and Send maps are expected to read a box the same way.
    for (const Map map : {Map::Receive, Map::Send}) {
        QString shown;
        // `shown` receives the message only when the text is refused; it stays empty otherwise.
        const std::optional<qint32> value = readBox(text, byte, max, map, texts_, &shown);
        QCOMPARE(value.value_or(-2), stored);
        QCOMPARE(shown, message);
    }
}

void TestByteMaps::receiveMapRefusesATargetUsedTwice()
{
    QList<Frame> frames(3);
    frames[0].cobId = QStringLiteral("0x180");
    frames[1].cobId = QStringLiteral("0x181");
    frames[2].cobId = QStringLiteral("0x182");
    for (Frame &frame : frames)
        frame.info.Dimension = 8;
    frames[0].info.Pos[0] = 10;
    frames[0].info.Pos[1] = 11;
    frames[1].info.Pos[2] = 12;
    frames[2].info.Pos[0] = 13;
    // Distinct targets across all frames pass the check.
    QVERIFY(!check(Map::Receive, frames, 1439, texts_));

    // Pos is indexed from 0 while the messages count bytes from 1, so index 4 is byte 5.
    frames[2].info.Pos[4] = 11; // byte 5 of the third frame onto byte 2 of the first
    const std::optional<Failure> failure = check(Map::Receive, frames, 1439, texts_);
    QVERIFY(failure);
    // The failure's frame is a 0-based list index (2 is the third frame), while its byte is
    // 1-based.
    QCOMPARE(failure->frame, 2);
    QCOMPARE(failure->byte, 5);
    // The message names the frame where the duplicate was found first, then the earlier frame that
    // already uses the byte.
    QCOMPARE(failure->message,
             QStringLiteral(
                 "Error!! The Byte 11 is used in COB ID 0x182 in Byte 5 and in COB ID 0x180 in Byte 2"));

    // The same PROFINET byte may feed several CAN bytes.
    QVERIFY(!check(Map::Send, frames, 1439, texts_));
}

void TestByteMaps::positionsFromAFileAreRangeCheckedFirst()
{
    const QByteArray frames = framesFile({{"0x180", "8"}, {"0x181", "8"}});
    QList<Frame> list = loadFrames(&frames, Map::Receive, nullptr);
    // Both rows share byte 3; the second also names a byte far beyond the data area.
    loadMap("<Receive_Frames_Info>"
            "<row B1=\"3\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
            "<row B1=\"3\" B2=\"-1\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"70000\" B8=\"-1\"/>"
            "</Receive_Frames_Info>",
            Map::Receive, list, nullptr);
    for (const Map map : {Map::Receive, Map::Send}) {
        // A limit of 64 allows 0 to 63; the 70000 at Pos[6] of the second frame fails as byte 7
        // before the shared byte 3 is looked at, in both maps.
        const std::optional<Failure> failure = check(map, list, 64, texts_);
        QVERIFY(failure);
        QCOMPARE(failure->frame, 1);
        QCOMPARE(failure->byte, 7);
        QCOMPARE(failure->message, QStringLiteral("Error Byte 7!! Value have to be between 0 to 63 or none"));
    }
    // Any negative value other than -1 is also out of range; only -1 means unassigned.
    list[1].info.Pos[6] = -5;
    QCOMPARE(check(Map::Send, list, 64, texts_)->byte, 7);
    list[1].info.Pos[6] = -1;
    // Once every value is in range, Send passes despite the shared byte 3.
    QVERIFY(!check(Map::Send, list, 64, texts_));
    // Receive then reports the duplicate, with both uses at byte 1.
    QCOMPARE(
        check(Map::Receive, list, 64, texts_)->message,
        QStringLiteral("Error!! The Byte 3 is used in COB ID 0x181 in Byte 1 and in COB ID 0x180 in Byte 1"));
}

void TestByteMaps::offsetsAreReadByPositionWithinTheByteCounts()
{
    DefOffset::Problem problem;
    QList<TSlave_DN> nodes = DefOffset::loadNodes(
        nodeFile({{"3", "2", "1", "drive"}, {"0x3F", "0", "3", ""}, {"7", "-4", "x", "odd"}}), &problem);
    QVERIFY(!problem.incomplete);
    QCOMPARE(nodes.size(), 3);
    // "0x3F" is read as a hexadecimal ID, giving 63.
    QCOMPARE(nodes[1].ID, 63);
    // `shown` keeps the raw cells of the row as they were read.
    QCOMPARE(nodes[0].shown, (QStringList{"3", "2", "1", "drive"}));
    // Each input byte starts as "None", one per NB_IN byte, before any offsets file is read.
    QCOMPARE(nodes[0].SL_ByteIN, (QStringList{"None", "None"}));
    // The third node's negative and unreadable counts both give no bytes.
    QCOMPARE(nodes[2].ByteIN, 0); // a negative or unreadable count is no bytes
    QCOMPARE(nodes[2].ByteOUT, 0);

    // Node 1 has one row too many on each side; the third Nodo_DNET has its node; the fourth has none.
    DefOffset::loadOffsets(
        "<Define_Offset>"
        "<Nodo_DNET><ByteIN><row Offset=\"4\" Mnemonic=\"a\"/><row Offset=\"None\" Mnemonic=\"b\"/>"
        "<row Offset=\"9\" Mnemonic=\"c\"/></ByteIN>"
        "<ByteOUT><row Offset=\"0\" Mnemonic=\"o\"/><row Offset=\"1\" Mnemonic=\"p\"/></ByteOUT></Nodo_DNET>"
        "<Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"7\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET>"
        "<Nodo_DNET><ByteIN/><ByteOUT/></Nodo_DNET>"
        "<Nodo_DNET><ByteIN><row Offset=\"1\" Mnemonic=\"\"/></ByteIN><ByteOUT/></Nodo_DNET>"
        "</Define_Offset>",
        nodes, &problem);
    QVERIFY2(!problem.incomplete, qPrintable(problem.reason));
    // Node 1 has 2 input bytes, so the third input row is dropped; with 1 output byte, only the
    // first output row is kept.
    QCOMPARE(nodes[0].SL_ByteIN, (QStringList{"4", "None"}));
    QCOMPARE(nodes[0].SL_ByteIN_M, (QStringList{"a", "b"}));
    QCOMPARE(nodes[0].SL_ByteOUT, (QStringList{"0"}));
    // Node 2 has 3 output bytes and the file gives one, so the rest stay "None".
    QCOMPARE(nodes[1].SL_ByteOUT, (QStringList{"7", "None", "None"}));

    DefOffset::loadOffsets(
        "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"4\"/></ByteIN></Nodo_DNET></Define_Offset>", nodes,
        &problem);
    // A Nodo_DNET without a ByteOUT marks the offsets file incomplete.
    QVERIFY(problem.incomplete);
    QCOMPARE(problem.fileName, QString(configurationFile(ConfigFile::DefOffset).fileName));
    // The input offset read before the gap is kept.
    QCOMPARE(nodes[0].SL_ByteIN.first(), QStringLiteral("4"));

    DefOffset::Problem nodeProblem;
    // A row missing its byte counts still gives a node, but marks the node file incomplete.
    QCOMPARE(DefOffset::loadNodes("<DNET_Net><row ID=\"1\"/></DNET_Net>", &nodeProblem).size(), 1);
    QVERIFY(nodeProblem.incomplete);
    QCOMPARE(nodeProblem.fileName, QString(configurationFile(ConfigFile::DNet).fileName));
}

void TestByteMaps::offsetRoundTripKeepsEveryCell()
{
    QList<TSlave_DN> nodes =
        DefOffset::loadNodes(nodeFile({{"3", "2", "1", "a"}, {"4", "0", "0", ""}}), nullptr);
    nodes[0].SL_ByteIN = {QStringLiteral("12"), QStringLiteral("None")};
    // The mnemonics carry markup characters, a tab, quotes and an ampersand, which must survive
    // escaping and come back unchanged.
    nodes[0].SL_ByteIN_M = {QStringLiteral(" <tab\there> "), QStringLiteral("\"q\" & 'a'")};
    nodes[0].SL_ByteOUT = {QStringLiteral("0")};
    const QByteArray saved = DefOffset::documentBytes(nodes);
    QVERIFY(saved.startsWith("<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"12\" Mnemonic=\""));
    // A node with no bytes is saved as an empty ByteIN and ByteOUT, so the node keeps its place in
    // the order.
    QVERIFY(saved.contains("<Nodo_DNET><ByteIN/><ByteOUT/></Nodo_DNET></Define_Offset>\r\n"));

    QList<TSlave_DN> again =
        DefOffset::loadNodes(nodeFile({{"3", "2", "1", "a"}, {"4", "0", "0", ""}}), nullptr);
    DefOffset::Problem problem;
    DefOffset::loadOffsets(saved, again, &problem);
    QVERIFY(!problem.incomplete);
    for (int n = 0; n < 2; ++n)
        for (const Side side : {Side::In, Side::Out}) {
            // Offsets and mnemonics must match on both sides of both nodes after the reload.
            QCOMPARE(again[n].offsets(side), nodes[n].offsets(side));
            QCOMPARE(again[n].mnemonics(side), nodes[n].mnemonics(side));
        }
    QCOMPARE(DefOffset::documentBytes({}), QByteArray("<Define_Offset/>\r\n"));
    // The choices for a list of 3 are "None" followed by 0 to 2.
    QCOMPARE(DefOffset::offsetItems(3), (QStringList{"None", "0", "1", "2"}));
}

void TestByteMaps::offsetChecks_data()
{
    QTest::addColumn<QStringList>("in5");  // offsets of node 5's two input bytes
    QTest::addColumn<QStringList>("out5"); // ... and of its three output bytes
    QTest::addColumn<QString>("message");  // empty: passes

    // Node 3 has input offsets 0 and 1 and output offsets 10 and 11 throughout.
    QTest::newRow("all distinct") << QStringList{"None", "None"} << QStringList{"12", "None", "0x0D"}
                                  << QString();
    // Inputs equal to node 3's pass: only output offsets must be unique.
    QTest::newRow("inputs may repeat")
        << QStringList{"0", "1"} << QStringList{"None", "None", "None"} << QString();
    // The duplicate message counts bytes from 0, unlike the CAN map messages, so node 5's third
    // output is Byte = 2.
    QTest::newRow("an output used twice")
        << QStringList{"None", "None"} << QStringList{"None", "None", "11"}
        << QStringLiteral("Error in ByteOUT! The same byte of EtherNet/IP is used in two bytes DeviceNet\n"
                          "(First ID = 3 Byte = 1, Second ID = 5 Byte = 2)");
    // "$A" is read as 10, the same byte as node 3's output 0.
    QTest::newRow("hex names the same byte")
        << QStringList{"None", "None"} << QStringList{"$A", "None", "None"}
        << QStringLiteral("Error in ByteOUT! The same byte of EtherNet/IP is used in two bytes DeviceNet\n"
                          "(First ID = 3 Byte = 0, Second ID = 5 Byte = 0)");
    // An input limit of 100 allows 0 to 99.
    QTest::newRow("input beyond its list")
        << QStringList{"None", "100"} << QStringList{"None", "None", "None"}
        << QStringLiteral("Error in ByteIN! The offset of ID 5 Byte 1 must be None or between 0 and 99");
    // The out-of-range 200 is reported even though the 10 before it repeats node 3's output 10, so
    // the range is checked before uniqueness.
    QTest::newRow("range before uniqueness")
        << QStringList{"None", "None"} << QStringList{"10", "None", "200"}
        << QStringLiteral("Error in ByteOUT! The offset of ID 5 Byte 2 must be None or between 0 and 199");
    // The control character set in offsetChecks is reported with a 1-based row number: index 1 is
    // row 2.
    QTest::newRow("mnemonic XML cannot carry")
        << QStringList{"None", "None"} << QStringList{"None", "None", "None"}
        << QStringLiteral("Byte OUT of ID 5: row 2, column Mnemonic holds a character that cannot be saved "
                          "in the file.");
    // Lowercase "none" is refused here, unlike readBox, which accepts "none" in any case.
    QTest::newRow("not a number")
        << QStringList{"none", "None"} << QStringList{"None", "None", "None"}
        << QStringLiteral("Error in ByteIN! The offset of ID 5 Byte 0 must be None or between 0 and 99");
}

void TestByteMaps::offsetChecks()
{
    QFETCH(QStringList, in5);
    QFETCH(QStringList, out5);
    QFETCH(QString, message);

    QList<TSlave_DN> nodes =
        DefOffset::loadNodes(nodeFile({{"3", "2", "2", ""}, {"5", "2", "3", ""}}), nullptr);
    nodes[0].SL_ByteIN = {QStringLiteral("0"), QStringLiteral("1")};
    nodes[0].SL_ByteOUT = {QStringLiteral("10"), QStringLiteral("11")};
    nodes[1].SL_ByteIN = in5;
    nodes[1].SL_ByteOUT = out5;
    // Only this row puts an unsavable character into node 5's second output mnemonic.
    if (QTest::currentDataTag() == QLatin1String("mnemonic XML cannot carry"))
        nodes[1].SL_ByteOUT_M[1] = QStringLiteral("a\x01b");
    // 100 is the input limit and 200 the output limit, as the range messages show.
    const std::optional<DefOffset::Failure> failure = DefOffset::check(nodes, 100, 200, texts_);
    QCOMPARE(failure ? failure->message : QString(), message);
    if (failure)
        QCOMPARE(failure->node, 1);
}

void TestByteMaps::configurationIsCheckedAsOkDoes()
{
    QTemporaryDir dir;
    // Each write truncates, so a later write replaces the earlier file.
    const auto write = [&](ConfigFile file, const QByteArray &bytes) {
        QFile f(configurationFilePath(dir.path(), file));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // firstFailure returns an empty string when the editor's files pass.
    const auto failure = [&](int editor) { return mapEditors()[editor].firstFailure(dir.path(), texts_); };
    QCOMPARE(mapEditors().size(), 3);
    QCOMPARE(mapEditors()[0].className, QLatin1String("TF_Rec_Info"));

    write(ConfigFile::CanRecFrames, framesFile({{"0x180", "2"}, {"0x181", "1"}}));
    // Both frames map byte 7: the first frame's B2 and the second frame's B1.
    write(ConfigFile::CanRecInfo,
          "<Receive_Frames_Info><row B1=\"-1\" B2=\"7\"/><row B1=\"7\"/></Receive_Frames_Info>");
    // With no parameter set file, 7 passes the range check and the duplicate is reported.
    QCOMPARE(
        failure(0),
        QStringLiteral("Error!! The Byte 7 is used in COB ID 0x181 in Byte 1 and in COB ID 0x180 in Byte 2"));
    // The limit is the parameter set's output size.
    write(ConfigFile::ParGen, "<Par_Gen><PROFINET_NB_OUT>7</PROFINET_NB_OUT></Par_Gen>");
    // An output size of 7 allows 0 to 6, so the first frame's B2 now fails on range before the
    // duplicate is reached.
    QCOMPARE(failure(0), QStringLiteral("Error Byte 2!! Value have to be between 0 to 6 or none"));
    // The missing closing tag makes the map not well-formed, and the message starts with that
    // file's name.
    write(ConfigFile::CanRecInfo, "<Receive_Frames_Info><row B1=\"1\"/>");
    QVERIFY(
        failure(0).startsWith(QString(configurationFile(ConfigFile::CanRecInfo).fileName) +
                              QStringLiteral(" could not be read completely: it is not well-formed XML")));

    write(ConfigFile::DNet, nodeFile({{"3", "0", "2", ""}, {"4", "0", "1", ""}}));
    write(ConfigFile::DefOffset,
          "<Define_Offset><Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"1\" Mnemonic=\"\"/>"
          "<row Offset=\"2\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET><Nodo_DNET><ByteIN/>"
          "<ByteOUT><row Offset=\"3\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET></Define_Offset>");
    // The third editor reads the DeviceNet files; the distinct outputs 1, 2 and 3 pass.
    QCOMPARE(failure(2), QString());
}

QTEST_GUILESS_MAIN(TestByteMaps)
#include "tst_bytemaps.moc"
