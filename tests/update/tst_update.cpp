/*
 * Exercises the Ethernet update path from address text to a running updater: dotted-quad parsing,
 * ICMP echo framing and checksums, the echo check's request counting, the two-page update dialog,
 * the XML job file it writes under a lock, the Ethernet_Update program that checks a job, and the
 * fabrion-cli update command. Dialog tests build a DialogWorld whose TestWorld records messages
 * and launches and replays a scripted echo, so a check follows its script and ticks instead of the
 * network. The usual order is show, check the address, Next, then Update, followed by a look at
 * the launcher's calls or a comparison of the job file with a golden file. Tests that run real
 * processes copy the built programs into the scratch AppDir and start them with QT_QPA_PLATFORM
 * set to offscreen. Tests that send real echoes to loopback skip when the machine refuses an ICMP
 * socket.
 */
#include "JobCheck.h"
#include "common/Product.h"
#include "platform/IcmpEcho.h"
#include "platform/IcmpPacket.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/TestDoubles.h"
#include "update/EchoCheck.h"
#include "update/UpdateJob.h"
#include "update/ui/UBootTCP.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

using namespace EthernetUpdate;

namespace {

using Kind = EchoOutcome::Kind;
using Step = ScriptedEcho::Step;

// Milliseconds the dialog's launcher waits for the updater; jobFile and updateDeviceShowsTheDialog
// expect exactly 150000 in each recorded launch.
constexpr int WaitLimit = 150000;

// A world with the English texts, a configuration "Plant 7" and the update dialog on it. The echo check
// reads the scripted echo's ticks, so a check that would take 10 s takes a few hundred milliseconds.
struct DialogWorld {
    // State is filled before the dialog is built. Tests still change LastIpAddress after
    // construction and before show(), and the boxes take it at showing, as
    // prefillFromLastIpAddress shows.
    DialogWorld()
    {
        Build_English_Texts(world.state.texts);
        world.state.SoftwareCode = Product::SoftwareCode;
        world.state.ProjectName = QStringLiteral("Plant 7");
        world.state.ProjectDir = world.state.ProjectsDir + QStringLiteral("/Plant 7");
        // The project's bin folder and the master folder are created on disk, so paths the dialog
        // derives from state point at folders that exist.
        QDir().mkpath(world.state.ProjectDir + QStringLiteral("/bin"));
        QDir().mkpath(world.state.MasterDir);
        // Every check of these tests goes to the scripted echo; the address is loopback all the same.
        world.state.LastIpAddress = QStringLiteral("127.0.0.1");
        // The launcher lambda captures this, so a DialogWorld must stay where it was built; every
        // launch it forwards carries WaitLimit.
        dialog = std::make_unique<TFBootTCP>(
            world.context,
            [this](const QString &program, const QString &parameters, bool hidden) {
                return world.launcher.run(program, parameters, hidden, WaitLimit);
            },
            nullptr, world.echo.ticks());
    }

    // Searches the whole child tree by object name. qFatal aborts the run, so a renamed control
    // stops every later test rather than failing one check.
    template <typename T> T *find(const char *name) const
    {
        T *child = dialog->findChild<T *>(QLatin1String(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    // The index is 1-based: box(1) is E_IP1 and box(4) is E_IP4.
    QLineEdit *box(int i) const
    {
        return find<QLineEdit>(QStringLiteral("E_IP%1").arg(i).toLatin1().constData());
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QCheckBox *option(const char *name) const { return find<QCheckBox>(name); }
    QLabel *label(const char *name) const { return find<QLabel>(name); }

    // Uses setText, not key events, so no dot handling takes place; parts needs at least four
    // entries, and a part may carry blanks that reach the dialog as typed.
    void typeAddress(const QStringList &parts) const
    {
        for (int i = 0; i < 4; ++i)
            box(i + 1)->setText(parts[i]);
    }
    // isVisible() is false for any child of a hidden dialog, so this only tells the pages apart
    // while the dialog is shown; the address page has box 1 visible and the options page does not.
    bool onOptionsPage() const { return option("CB_Firmware")->isVisible() && !box(1)->isVisible(); }

    // Runs the check with the scripted echo and waits for its end.
    void ping() const
    {
        button("Btn_Ping")->click();
        // Allows up to 5 s, well above the scripted check's few hundred milliseconds.
        QTRY_VERIFY_WITH_TIMEOUT(button("Btn_Ping")->isEnabled(), 5000);
    }

    // world is declared before dialog, so members are destroyed in reverse order and the dialog
    // goes first while the launcher and echo it uses still exist.
    TestWorld world;
    std::unique_ptr<TFBootTCP> dialog;
};

// Loads an expected job file from the test data folder; a missing file aborts the run rather than
// failing one row.
QByteArray golden(const QString &name, const QString &appDir)
{
    QFile file(QStringLiteral(FABRION_TEST_DATA "/update/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    // The golden files name paths the Windows way; this machine's separator and the scratch folder replace
    // them.
    QByteArray bytes = file.readAll();
    // Backslashes become the native separator first; the scratch AppDir is put in afterwards, so
    // its own characters are not touched. On Linux "@APPDIR@\MASTER" becomes the scratch path
    // followed by "/MASTER".
    bytes.replace('\\', QDir::separator().toLatin1());
    bytes.replace("@APPDIR@", QDir::toNativeSeparators(appDir).toUtf8());
    return bytes;
}

// A configuration image with the given bytes at the start and the checksum the gateway expects.
QByteArray bankImage(const QByteArray &start = QByteArray::fromHex("48E80100"))
{
    // The image is BankSize bytes, all zero except the given start; the job check reports it as
    // 2048 bytes.
    QByteArray image(BankSize, '\0');
    image.replace(0, start.size(), start);
    // The checksum is the plain byte sum of every byte but the last four, wrapping in quint32.
    // With the default start it is 0x48 + 0xE8 + 0x01 + 0x00 = 72 + 232 + 1 = 305 = 0x131, the
    // value standInChecksJobs expects.
    quint32 sum = 0;
    for (int i = 0; i < BankSize - 4; ++i)
        sum += quint8(image[i]);
    // The sum is stored little-endian in the last four bytes, here 31 01 00 00; standInChecksJobs
    // decrements byte 2044 to spoil it.
    for (int i = 0; i < 4; ++i)
        image[BankSize - 4 + i] = char(sum >> (8 * i));
    return image;
}

// An IPv4 header of `words` 32-bit words (options zeroed) in front of an ICMP message.
QByteArray withIpHeader(const QByteArray &icmp, int words = 5)
{
    // Byte 0 carries version 4 in the high nibble and the header length in words in the low
    // nibble, so words = 7 gives 0x47 and a 28-byte header with 8 option bytes; byte 9 is the
    // protocol field.
    QByteArray header(words * 4, '\0');
    header[0] = char(0x40 | words);
    header[9] = 1; // ICMP
    return header + icmp;
}

// Built from a request so identifier, sequence and size are laid out exactly as in a request; only
// the type byte is changed to a reply.
QByteArray echoReply(quint16 identifier, quint16 sequence, int size)
{
    QByteArray packet = IcmpPacket::echoRequest(identifier, sequence, size);
    packet[0] = char(IcmpPacket::EchoReplyType);
    return packet;
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TestUpdate : public QObject {
    Q_OBJECT

private slots:
    void findDeviceFillsTheAddress();
    void validIp_data();
    void validIp();

    // Packet and address tests run without sockets.
    void echoPackets_data();
    void echoPackets();
    void echoRequestChecksum();
    void dottedQuadOnly_data();
    void dottedQuadOnly();

    // Echo-check tests drive EchoCheck with ScriptedEcho, except realEchoFindsLoopback.
    void checkCounting_data();
    void checkCounting();
    void checkStoppedGivesNoResult();
    void realEchoFindsLoopback();

    // Dialog tests, each built on a fresh DialogWorld.
    void prefillFromLastIpAddress_data();
    void prefillFromLastIpAddress();
    void dotMovesToNextBox();
    void nextNeedsAFoundDevice_data();
    void nextNeedsAFoundDevice();
    void foundDeviceOpensOptionsPage();
    void checkKeepsWindowUsableAndEndsWithIt();
    void secondShowingStartsOnAddressPage();
    void minimiseAndRestoreKeepPageAndCheck();
    void pagesFitTheirTexts();

    // Job-file tests go from the options page to the launcher.
    void jobFile_data();
    void jobFile();
    void executeTwiceWritesOneCleanFile();
    void updateRefusedWhileAnotherRuns();
    void jobThatCannotBeWrittenStartsNothing();
    void updaterThatCannotStartIsReported();

    // Tests of the job checker and of how the updater's command line is built.
    void standInChecksJobs_data();
    void standInChecksJobs();
    void standInProgram();
    void updaterCommand_data();
    void updaterCommand();

    // Command-line update and job-lock tests start real processes.
    void cliUpdate_data();
    void cliUpdate();
    void leftOverLocks_data();
    void leftOverLocks();
    void runningUpdaterKeepsFolderLocked();

    void updateDeviceShowsTheDialog();
};

// The Find button exists only when a finder is set before showing. The finder here is called
// synchronously and its chosen address lands in the boxes at once.
void TestUpdate::findDeviceFillsTheAddress()
{
    DialogWorld w;
    w.dialog->show();
    // Without a finder there is no button to press.
    QVERIFY(!w.dialog->findChild<QPushButton *>(QStringLiteral("Btn_FindDevice")));
    w.dialog->hide();
    int opened = 0;
    // QCOMPARE inside the lambda returns from the lambda only, but a mismatch is still recorded as
    // a failure of this test.
    w.dialog->setDeviceFinder([&](QWidget *parent, std::function<void(const QString &)> chosen) {
        QCOMPARE(parent, w.dialog.get());
        ++opened;
        chosen(QStringLiteral("10.20.30.40"));
    });
    w.dialog->show();
    QVERIFY(w.button("Btn_FindDevice")->isVisible());
    w.button("Btn_FindDevice")->click();
    QCOMPARE(opened, 1);
    QCOMPARE(w.dialog->addressText(), QStringLiteral("10.20.30.40"));
}

// The rows show that Valid_IP trims blanks and control characters around each part, keeps leading
// zeros in the part text, and splits at most four ways. "1.2.3.4.5" leaves "4.5" in the fourth
// part, while input without any dot fills no part.
void TestUpdate::validIp_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("default address") << "192.168.2.205" << true << QStringList{"192", "168", "2", "205"};
    QTest::newRow("blanks around every part")
        << "  192 . 168 .2.  205 " << true << QStringList{"192", "168", "2", "205"};
    QTest::newRow("control characters are blanks") << "\t10.0.0.7\r\n"
                                                   << true << QStringList{"10", "0", "0", "7"};
    QTest::newRow("limits") << "0.0.0.255" << true << QStringList{"0", "0", "0", "255"};
    QTest::newRow("leading zeros are decimal")
        << "010.001.2.3" << true << QStringList{"010", "001", "2", "3"};
    QTest::newRow("three parts") << "192.168.2" << false << QStringList{"192", "168", "", ""};
    QTest::newRow("five parts") << "1.2.3.4.5" << false << QStringList{"1", "2", "3", "4.5"};
    QTest::newRow("part above 255") << "192.168.2.256" << false << QStringList{"192", "168", "2", "256"};
    QTest::newRow("negative part") << "192.-1.2.3" << false << QStringList{"192", "-1", "2", "3"};
    QTest::newRow("not a number") << "192.168.x.205" << false << QStringList{"192", "168", "x", "205"};
    QTest::newRow("empty part") << "192..2.205" << false << QStringList{"192", "", "2", "205"};
    QTest::newRow("blank inside a part")
        << "192.16 8.2.205" << false << QStringList{"192", "16 8", "2", "205"};
    QTest::newRow("hexadecimal") << "0x10.1.1.1" << false << QStringList{"0x10", "1", "1", "1"};
    QTest::newRow("empty") << "" << false << QStringList{"", "", "", ""};
    QTest::newRow("no dot") << "localhost" << false << QStringList{"", "", "", ""};
}

void TestUpdate::validIp()
{
    QFETCH(QString, ip);
    QFETCH(bool, valid);
    QFETCH(QStringList, parts);
    // Each part starts as "old", so every row also proves that Valid_IP overwrites all four
    // outputs, on failure too.
    QString ip1 = "old", ip2 = "old", ip3 = "old", ip4 = "old";
    QCOMPARE(Valid_IP(ip, ip1, ip2, ip3, ip4), valid);
    QCOMPARE((QStringList{ip1, ip2, ip3, ip4}), parts);
}

// match is the size the matcher reports for a reply, or -1 where the datagram must be refused;
// every row uses identifier 0x4A21 and sequence 0, as echoPackets asks for.
void TestUpdate::echoPackets_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("withIpHeader");
    QTest::addColumn<int>("match"); // the reply's size, or -1 for no match
    const quint16 id = 0x4A21;
    QTest::newRow("reply on a datagram socket") << echoReply(id, 0, 1024) << false << 1024;
    // A raw socket delivers the IP header in front of the reply, so the matcher has to skip it by
    // its length field.
    QTest::newRow("reply on a raw socket") << withIpHeader(echoReply(id, 0, 1024)) << true << 1024;
    // Seven header words put the ICMP message at offset 28 rather than 20.
    QTest::newRow("reply behind IP options") << withIpHeader(echoReply(id, 0, 64), 7) << true << 64;
    // On loopback a raw socket also sees the outgoing request; the type byte alone tells it from
    // the reply.
    QTest::newRow("our own request seen on loopback")
        << withIpHeader(IcmpPacket::echoRequest(id, 0, 1024)) << true << -1;
    QTest::newRow("reply to another program") << withIpHeader(echoReply(id + 1, 0, 1024)) << true << -1;
    QTest::newRow("reply to another sequence") << withIpHeader(echoReply(id, 1, 1024)) << true << -1;
    QByteArray unreachable = withIpHeader(echoReply(id, 0, 64));
    // Byte 20 is the ICMP type after the 20-byte header; type 3 is destination unreachable.
    unreachable[20] = 3;
    QTest::newRow("destination unreachable") << unreachable << true << -1;
    QByteArray odd = echoReply(id, 0, 64);
    // Byte 1 is the ICMP code; a reply with a non-zero code must not match.
    odd[1] = 1;
    QTest::newRow("type 0 with a code") << odd << false << -1;
    // Framing says a header comes first, but none is there: read as an IP header, the reply's
    // first byte gives a length of zero words.
    QTest::newRow("raw datagram read without its header") << echoReply(id, 0, 1024) << true << -1;
    QTest::newRow("truncated after the IP header")
        << withIpHeader(echoReply(id, 0, 64)).left(24) << true << -1;
    QByteArray badLength = withIpHeader(echoReply(id, 0, 64));
    // 0x4F claims fifteen words, a 60-byte header, while the datagram is cut to 40 bytes.
    badLength[0] = char(0x4F); // a header longer than the datagram
    QTest::newRow("header length beyond the datagram") << badLength.left(40) << true << -1;
    QTest::newRow("empty") << QByteArray() << false << -1;
}

void TestUpdate::echoPackets()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, withIpHeader);
    QFETCH(int, match);
    // Identifier and sequence are the ones the rows were built with; the row's framing picks
    // WithIpHeader or IcmpOnly.
    const std::optional<int> got = IcmpPacket::matchEchoReply(
        datagram, withIpHeader ? IcmpPacket::Framing::WithIpHeader : IcmpPacket::Framing::IcmpOnly, 0x4A21,
        0);
    QCOMPARE(got.value_or(-1), match);
}

void TestUpdate::echoRequestChecksum()
{
    // A request built at the real packet size must come back that size, with the request type and
    // a valid checksum.
    const QByteArray packet = IcmpPacket::echoRequest(0xBEEF, 0, IcmpEcho::PacketSize);
    QCOMPARE(packet.size(), IcmpEcho::PacketSize);
    QCOMPARE(quint8(packet[0]), IcmpPacket::EchoRequestType);
    // A message with a correct checksum sums to zero.
    QCOMPARE(IcmpPacket::checksum(packet), quint16(0));
    // The checksum is the one's complement of the 16-bit big-endian word sum: 0x0800 + 0x0000 +
    // 0x1234 + 0x0000 = 0x1A34, and its complement is 0xE5CB.
    QCOMPARE(IcmpPacket::checksum(QByteArray::fromHex("0800000012340000")), quint16(0xE5CB));
    // An odd trailing byte is padded with zero on the low side, giving words 0xFFFF and 0x0100.
    // Their sum 0x100FF folds to 0x00FF + 1 = 0x0100, and the complement is 0xFEFF.
    QCOMPARE(IcmpPacket::checksum(QByteArray::fromHex("FFFF01")), quint16(0xFEFF));
}

// parseIpv4 takes strictly four decimal parts with no blanks: leading zeros stay decimal ("010" is
// 0x0A), while the short form, a trailing dot and names are refused. The address comes back with
// the first part in the high byte.
void TestUpdate::dottedQuadOnly_data()
{
    QTest::addColumn<QString>("text");
    // qint64 leaves room for -1 as "refused" beside the full quint32 range.
    QTest::addColumn<qint64>("address");
    QTest::newRow("loopback") << "127.0.0.1" << qint64(0x7F000001);
    QTest::newRow("leading zeros") << "127.000.000.010" << qint64(0x7F00000A);
    QTest::newRow("blank") << " 127.0.0.1" << qint64(-1);
    QTest::newRow("short form") << "127.1" << qint64(-1);
    QTest::newRow("too large") << "127.0.0.256" << qint64(-1);
    QTest::newRow("trailing dot") << "127.0.0.1." << qint64(-1);
    QTest::newRow("name") << "gw.example" << qint64(-1);
}

void TestUpdate::dottedQuadOnly()
{
    QFETCH(QString, text);
    QFETCH(qint64, address);
    const std::optional<quint32> got = IcmpPacket::parseIpv4(text);
    QCOMPARE(got ? qint64(*got) : qint64(-1), address);
}

// Every request times out at 400 ms. A reply costs 3 ms, or 395 ms for code 4, and an unanswered
// request costs advanceMs of ticks. Requests go on while elapsed time is at most 10000 ms: at 410
// ms, 24 requests make 9840 ms and the 25th reaches 10250, while at 400 ms the 25th lands on
// exactly 10000 so a 26th is sent. Two replies in all end the check as Found early; at the limit
// the last request's outcome decides, so 24 silences and one 395 ms reply give Found with one
// reply, while one early reply then silence gives NotFound.
void TestUpdate::checkCounting_data()
{
    // Per request: 1 a reply at once, 4 a reply just within the time-out, 2 none, 3 error; then no reply.
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("advanceMs"); // what each unanswered request costs
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("replies");
    const int found = int(EchoCheck::Result::Found), notFound = int(EchoCheck::Result::NotFound),
              error = int(EchoCheck::Result::Error);
    // Two immediate replies stop the check after 6 ms of ticks.
    QTest::newRow("device answers") << QList<int>{1, 1} << 410 << found << 2 << 2;
    // The replies need not be consecutive: the 2nd and 4th requests answer, so the check ends
    // after 4.
    QTest::newRow("every other request answered") << QList<int>{2, 1, 2, 1} << 410 << found << 4 << 2;
    QTest::newRow("no device: about 10 s of requests") << QList<int>{} << 410 << notFound << 25 << 0;
    QTest::newRow("the limit is more than 10000 ms") << QList<int>{} << 400 << notFound << 26 << 0;
    QTest::newRow("one reply, then silence") << QList<int>{1} << 410 << notFound << 26 << 1;
    QList<int> lastAnswered(24, 2);
    lastAnswered << 4;
    QTest::newRow("the last outcome decides") << lastAnswered << 410 << found << 25 << 1;
    // An error ends the check at once, even after an earlier reply.
    QTest::newRow("exception at once") << QList<int>{3} << 410 << error << 1 << 0;
    QTest::newRow("exception after a reply") << QList<int>{1, 3} << 410 << error << 2 << 1;
}

void TestUpdate::checkCounting()
{
    QFETCH(QList<int>, script);
    QFETCH(int, advanceMs);
    QFETCH(int, result);
    QFETCH(int, requests);
    QFETCH(int, replies);
    ScriptedEcho echo;
    // Codes 1 and 4 become replies costing 3 and 395 ms, code 2 an unanswered request and any
    // other code an error; those last two cost advanceMs.
    for (int step : script)
        echo.script.push_back(Step{step == 1 || step == 4 ? Kind::Reply
                                   : step == 2            ? Kind::NoReply
                                                          : Kind::Error,
                                   step == 1   ? 3
                                   : step == 4 ? 395
                                               : advanceMs});
    // Once the script is used up, every further request goes unanswered at the same cost.
    echo.whenScriptEnds = Step{Kind::NoReply, advanceMs};
    EchoCheck check(echo, echo.ticks());
    QSignalSpy finished(&check, &EchoCheck::finished);
    check.start(QStringLiteral("127.0.0.9"));
    // The check is running right after start(); finished arrives later from the event loop, which
    // is why QTRY waits for it.
    QVERIFY(check.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(int(finished.first().first().value<EchoCheck::Result>()), result);
    QCOMPARE(check.requestsSent(), requests);
    QCOMPARE(check.replies(), replies);
    // Every request goes to the started host with the same 400 ms time-out.
    QCOMPARE(echo.hosts, QStringList(requests, QStringLiteral("127.0.0.9")));
    QCOMPARE(echo.timeouts, QList<int>(requests, 400));
    QVERIFY(!check.isRunning());
    // The extra wait proves finished is emitted only once and no request follows the end.
    QTest::qWait(30);
    QCOMPARE(finished.count(), 1);
}

// With hold set, the first request stays out until release(). stop() must cancel it, and the late
// reply must produce neither a result nor a second request.
void TestUpdate::checkStoppedGivesNoResult()
{
    ScriptedEcho echo;
    echo.hold = true;
    echo.script.push_back(Step{Kind::Reply, 3});
    EchoCheck check(echo, echo.ticks());
    QSignalSpy finished(&check, &EchoCheck::finished);
    check.start(QStringLiteral("127.0.0.9"));
    QTest::qWait(20);
    check.stop();
    QVERIFY(echo.cancels > 0);
    echo.release();
    QTest::qWait(20);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(check.requestsSent(), 1);
}

// The only real echo of the suite goes to 127.0.0.1.
void TestUpdate::realEchoFindsLoopback()
{
    // Sends a real echo through IcmpEcho; the callback is expected only from the event loop, never
    // from inside request().
    IcmpEcho echo;
    std::optional<EchoOutcome> outcome;
    echo.request(QStringLiteral("127.0.0.1"), 400, [&](const EchoOutcome &o) { outcome = o; });
    QVERIFY(!outcome); // never reported from inside request()
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 2000);
    // An error with no socket kind means the machine opened no ICMP socket at all, so the test
    // skips rather than fails.
    if (outcome->kind == Kind::Error && echo.lastSocketKind() == IcmpEcho::SocketKind::None)
        QSKIP(qPrintable("this machine allows no ICMP socket: " + outcome->error));
    QCOMPARE(int(outcome->kind), int(Kind::Reply));
    QCOMPARE(outcome->bytes, IcmpEcho::PacketSize);

    // Without a tick source the check runs on real time, and two loopback replies end it as Found
    // after two requests.
    EchoCheck check(echo);
    QSignalSpy finished(&check, &EchoCheck::finished);
    check.start(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(finished.first().first().value<EchoCheck::Result>(), EchoCheck::Result::Found);
    QCOMPARE(check.requestsSent(), 2);
}

// "untouched" is what typeAddress puts in the boxes before showing: an invalid LastIpAddress
// leaves the boxes as they were, while a valid one replaces them with its trimmed parts.
void TestUpdate::prefillFromLastIpAddress_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("boxes");
    const QStringList untouched{"10", "1", "2", "3"};
    QTest::newRow("default") << "192.168.2.205" << QStringList{"192", "168", "2", "205"};
    QTest::newRow("blanks") << " 127 .0. 0 .1 " << QStringList{"127", "0", "0", "1"};
    QTest::newRow("three parts") << "192.168.2" << untouched;
    QTest::newRow("above 255") << "192.168.2.300" << untouched;
    QTest::newRow("not a number") << "192.168.b.1" << untouched;
    QTest::newRow("empty") << "" << untouched;
}

void TestUpdate::prefillFromLastIpAddress()
{
    QFETCH(QString, last);
    QFETCH(QStringList, boxes);
    DialogWorld w;
    w.typeAddress({"10", "1", "2", "3"});
    w.world.state.LastIpAddress = last;
    w.dialog->show();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.box(i + 1)->text(), boxes[i]);
    QCOMPARE(w.label("L_IP_Address")->text(), QStringLiteral("Insert the IP Address of GX318-Q552"));
}

// The window must be active for key clicks sent to the focus widget to arrive. A dot in boxes 1 to
// 3 moves focus to the next box and is not inserted; box 4 keeps it, so "127.0.0.1.5" ends with
// "1.5" in box 4.
void TestUpdate::dotMovesToNextBox()
{
    DialogWorld w;
    w.dialog->show();
    w.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    for (int i = 1; i <= 4; ++i)
        w.box(i)->clear();
    w.box(1)->setFocus();
    // Each key goes to whatever has focus after the previous key, so the dot handling decides
    // which box receives the next digit.
    for (const QChar c : QStringLiteral("127.0.0.1.5")) {
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QCOMPARE(w.box(1)->text(), QStringLiteral("127"));
    QCOMPARE(w.box(2)->text(), QStringLiteral("0"));
    QCOMPARE(w.box(3)->text(), QStringLiteral("0"));
    QCOMPARE(w.box(4)->text(), QStringLiteral("1.5"));
    QCOMPARE(w.dialog->addressText(), QStringLiteral("127.0.0.1.5"));
}

// The script column holds one code, 2 for no reply or 3 for an error; an empty list means Next is
// pressed without any check. A red colour is expected after a failed check, and an empty text with
// no colour before any check.
void TestUpdate::nextNeedsAFoundDevice_data()
{
    QTest::addColumn<QList<int>>("script"); // empty: no check at all
    QTest::addColumn<QString>("lPing");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("no check") << QList<int>{} << "" << QColor();
    QTest::newRow("no device") << QList<int>{2} << "Device Not Found!" << QColor(255, 0, 0);
    QTest::newRow("exception") << QList<int>{3} << "Error!!! Check the Ip Address" << QColor(255, 0, 0);
}

void TestUpdate::nextNeedsAFoundDevice()
{
    QFETCH(QList<int>, script);
    QFETCH(QString, lPing);
    QFETCH(QColor, colour);
    DialogWorld w;
    w.world.state.LastIpAddress = QStringLiteral("127.0.0.9");
    w.dialog->show();
    if (!script.isEmpty()) {
        // One step costing 410 ms is enough; once it is used up the default steps of ScriptedEcho
        // take over until the check ends.
        w.world.echo.script.push_back(Step{script.first() == 2 ? Kind::NoReply : Kind::Error, 410});
        w.ping();
        QCOMPARE(w.label("LPing")->palette().color(QPalette::WindowText), colour);
    }
    QCOMPARE(w.label("LPing")->text(), lPing);
    w.button("Btn_Next")->click();
    // Whether no check ran or a check failed, Next gives the same error, stays on the address page
    // and leaves LastIpAddress unchanged.
    QCOMPARE(w.world.messages.texts(), QStringList{"Device not found in network"});
    QCOMPARE(w.world.messages.shown.first().kind, FakeMessages::Kind::Error);
    QVERIFY(!w.onOptionsPage());
    QVERIFY(w.box(1)->isVisible());
    QCOMPARE(w.world.state.LastIpAddress, QStringLiteral("127.0.0.9"));
}

// A found device turns LPing green and both requests go to the typed address. The result stays
// valid after editing, and Next stores the joined box texts without trimming, so box 4 set to " 9"
// gives "127.0.0. 9".
void TestUpdate::foundDeviceOpensOptionsPage()
{
    DialogWorld w;
    w.dialog->show();
    w.typeAddress({"127", "0", "0", "1"});
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.ping();
    QCOMPARE(w.label("LPing")->text(), QStringLiteral("Device Found!"));
    QCOMPARE(w.label("LPing")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QCOMPARE(w.world.echo.hosts, (QStringList{"127.0.0.1", "127.0.0.1"}));

    // Editing after a successful check does not clear it: Next takes the edited address.
    w.box(4)->setText(QStringLiteral(" 9"));
    w.button("Btn_Next")->click();
    QVERIFY(w.world.messages.shown.isEmpty());
    QVERIFY(w.onOptionsPage());
    QCOMPARE(w.world.state.LastIpAddress, QStringLiteral("127.0.0. 9"));
    // On the options page every address-page control is hidden; the pixel positions pin the layout
    // of the options and the Update button.
    for (const char *hidden : {"L_IP_Address", "Label2", "Label3", "Label4", "L_Ping", "LPing"})
        QVERIFY2(!w.label(hidden)->isVisible(), hidden);
    for (const char *hidden : {"Btn_Ping", "Btn_Cancel", "Btn_Next"})
        QVERIFY2(!w.button(hidden)->isVisible(), hidden);
    QCOMPARE(w.label("L_Options")->pos(), QPoint(16, 75));
    QCOMPARE(w.option("CB_Firmware")->pos(), QPoint(36, 96));
    QCOMPARE(w.option("CB_Read_Firm")->pos(), QPoint(56, 119));
    QCOMPARE(w.option("CB_Conf")->pos(), QPoint(36, 142));
    QCOMPARE(w.option("CB_Read_Conf")->pos(), QPoint(56, 165));
    QVERIFY(w.button("Btn_Update")->isVisible());
    QCOMPARE(w.button("Btn_Update")->x(), 16);
}

// While a held request is out, Btn_Ping is disabled but the boxes still take text. Next is refused
// because the found flag is cleared when a check starts, not when it ends.
void TestUpdate::checkKeepsWindowUsableAndEndsWithIt()
{
    DialogWorld w;
    w.dialog->show();
    w.typeAddress({"127", "0", "0", "1"});
    w.world.echo.hold = true;
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.button("Btn_Ping")->click();
    QVERIFY(!w.button("Btn_Ping")->isEnabled());

    // While the request is out, the window takes input and Next finds the flag cleared.
    QTest::qWait(30);
    w.box(1)->setText(QStringLiteral("128"));
    QCOMPARE(w.box(1)->text(), QStringLiteral("128"));
    w.button("Btn_Next")->click();
    QCOMPARE(w.world.messages.texts(), QStringList{"Device not found in network"});
    QVERIFY(!w.onOptionsPage());

    // Cancel must reject the dialog and cancel the outstanding request; after release, no second
    // request is sent, LPing stays empty and Esegui_Ping stays false.
    const int cancelsBefore = w.world.echo.cancels;
    w.button("Btn_Cancel")->click();
    QVERIFY(!w.dialog->isVisible());
    QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
    QVERIFY(w.world.echo.cancels > cancelsBefore);
    w.world.echo.release();
    QTest::qWait(30);
    QCOMPARE(w.world.echo.hosts.size(), 1);
    QVERIFY(w.label("LPing")->text().isEmpty());
    QVERIFY(!w.dialog->Esegui_Ping);

    // The close box ends a check the same way.
    w.dialog->show();
    w.button("Btn_Ping")->click();
    QCOMPARE(w.world.echo.hosts.size(), 2);
    w.dialog->close();
    w.world.echo.release();
    QTest::qWait(30);
    QCOMPARE(w.world.echo.hosts.size(), 2);
    QVERIFY(w.button("Btn_Ping")->isEnabled());
}

// A new showing resets the page, the check text and Esegui_Ping, but keeps the check box states:
// CB_Read_Firm stays unchecked and CB_Firmware stays checked. The positions and the 350 by 233
// size pin the address page's layout.
void TestUpdate::secondShowingStartsOnAddressPage()
{
    DialogWorld w;
    w.dialog->show();
    w.typeAddress({"127", "0", "0", "1"});
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.ping();
    w.button("Btn_Next")->click();
    QVERIFY(w.onOptionsPage());
    w.option("CB_Read_Firm")->setChecked(false);
    w.dialog->close();

    w.dialog->show();
    QVERIFY(!w.onOptionsPage());
    QVERIFY(w.label("LPing")->text().isEmpty());
    QVERIFY(!w.dialog->Esegui_Ping);
    QVERIFY(!w.option("CB_Read_Firm")->isChecked());
    QVERIFY(w.option("CB_Firmware")->isChecked());
    const QList<QPoint> boxes{{35, 97}, {91, 97}, {147, 97}, {203, 97}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.box(i + 1)->pos(), boxes[i]);
    QCOMPARE(w.label("Label2")->pos(), QPoint(83, 105));
    QCOMPARE(w.label("Label4")->pos(), QPoint(195, 105));
    QCOMPARE(w.label("L_Ping")->pos(), QPoint(16, 136));
    QCOMPARE(w.button("Btn_Ping")->pos(), QPoint(35, 155));
    QCOMPARE(w.label("LPing")->pos(), QPoint(151, 163));
    QCOMPARE(w.dialog->size(), QSize(350, 233));
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Update Firmware from Etherner (UDP)"));
    QCOMPARE(w.label("L_SW_Code")->text(), QStringLiteral("GS318-Q552"));
}

// The window system hides and shows the dialog when the program is minimised and restored: that is not a
// new showing, so the page, the check result and a running check all survive it.
void TestUpdate::minimiseAndRestoreKeepPageAndCheck()
{
    // Hide and show events are built by hand and marked spontaneous, as the window system's would
    // be, so the dialog can tell them from hide() and show().
    const auto windowSystem = [](QWidget *widget, QEvent::Type type) {
        std::unique_ptr<QEvent> event;
        if (type == QEvent::Hide)
            event = std::make_unique<QHideEvent>();
        else
            event = std::make_unique<QShowEvent>();
        // sendEvent() would clear the mark that the window system sent it.
        QSpontaneKeyEvent::setSpontaneous(event.get());
        // notify() is called directly because sendEvent() would clear the spontaneous mark.
        QCoreApplication::instance()->notify(widget, event.get());
    };
    DialogWorld w;
    w.dialog->show();
    w.typeAddress({"127", "0", "0", "1"});
    w.world.echo.hold = true;
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.button("Btn_Ping")->click();
    windowSystem(w.dialog.get(), QEvent::Hide);
    windowSystem(w.dialog.get(), QEvent::Show);
    // hold is cleared before release, so the second request is answered at once and the check
    // reaches Found after the hide and show.
    w.world.echo.hold = false;
    w.world.echo.release();
    QTRY_VERIFY_WITH_TIMEOUT(w.button("Btn_Ping")->isEnabled(), 5000);
    QCOMPARE(w.label("LPing")->text(), QStringLiteral("Device Found!"));
    QVERIFY(w.dialog->Esegui_Ping);

    w.button("Btn_Next")->click();
    QVERIFY(w.onOptionsPage());
    // A spontaneous hide and show on the options page must keep the page and the found flag.
    windowSystem(w.dialog.get(), QEvent::Hide);
    windowSystem(w.dialog.get(), QEvent::Show);
    QVERIFY(w.onOptionsPage());
    QVERIFY(w.dialog->Esegui_Ping);
}

// Every visible label, check box and button shows its whole text inside the window, on both pages. With
// FABRION_SCREENSHOT_DIR set, the pages are saved as pictures for a person to look at.
void TestUpdate::pagesFitTheirTexts()
{
    DialogWorld w;
    w.world.state.LastIpAddress = QStringLiteral("127.0.0.1");
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR");
    // Panels whose names start with "P_" and widgets other than labels and buttons are skipped.
    // Each remaining visible control must lie inside the dialog's rectangle, and its size hint may
    // be at most one pixel wider than the control.
    const auto check = [&](const QString &name) {
        for (QWidget *child : w.dialog->findChildren<QWidget *>()) {
            if (!child->isVisible() || child->objectName().startsWith(QLatin1String("P_")) ||
                !(qobject_cast<QLabel *>(child) || qobject_cast<QAbstractButton *>(child)))
                continue;
            // The control's rectangle is mapped into dialog coordinates, since its own pos() is
            // relative to its parent.
            const QRect inForm(child->mapTo(w.dialog.get(), QPoint(0, 0)), child->size());
            QVERIFY2(w.dialog->rect().contains(inForm), qPrintable(name + ": " + child->objectName()));
            QVERIFY2(child->sizeHint().width() <= child->width() + 1,
                     qPrintable(name + ": " + child->objectName()));
        }
        if (!shots.isEmpty())
            w.dialog->grab().save(shots + "/update-" + name + ".png");
    };
    w.dialog->show();
    // Waiting for exposure makes the sizes and positions real before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    w.ping();
    check(QStringLiteral("address"));
    w.button("Btn_Next")->click();
    check(QStringLiteral("options"));
}

void TestUpdate::jobFile_data()
{
    // The four flags set CB_Firmware, CB_Read_Firm, CB_Conf and CB_Read_Conf in that order. The
    // golden file follows which write boxes are on, and the last row shows blanks in the boxes
    // reaching the job as typed.
    QTest::addColumn<QList<bool>>("boxes"); // CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf
    QTest::addColumn<QStringList>("address");
    QTest::addColumn<QString>("golden");
    const QStringList address{"192", "168", "2", "205"};
    QTest::newRow("all four (as at start)")
        << QList<bool>{true, true, true, true} << address << "job_all.xml";
    QTest::newRow("firmware only") << QList<bool>{true, false, false, true} << address << "job_firmware.xml";
    QTest::newRow("configuration only")
        << QList<bool>{false, true, true, true} << address << "job_configuration.xml";
    QTest::newRow("neither, blanks kept")
        << QList<bool>{false, true, false, true} << QStringList{"192", " 168", "2 ", "205"} << "job_none.xml";
}

void TestUpdate::jobFile()
{
    QFETCH(QList<bool>, boxes);
    QFETCH(QStringList, address);
    QFETCH(QString, golden);
    DialogWorld w;
    w.dialog->show();
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.ping();
    w.button("Btn_Next")->click();
    // The address is typed after Next while the boxes are hidden, so the job takes the box texts
    // at Update time, not the checked address.
    w.typeAddress(address);
    const char *names[4] = {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"};
    for (int i = 0; i < 4; ++i)
        w.option(names[i])->setChecked(boxes[i]);
    QByteArray jobWhenStarted;
    // onRun reads the job at the moment the updater is launched, so the comparison proves the file
    // is complete before the program starts.
    w.world.launcher.onRun = [&](const FakeLauncher::Call &) {
        jobWhenStarted = w.world.readFile("Ethernet_Update.xml");
    };
    w.button("Btn_Update")->click();

    QCOMPARE(jobWhenStarted, ::golden(golden, w.world.state.AppDir));
    QCOMPARE(w.world.launcher.calls.size(), 1);
    const FakeLauncher::Call call = w.world.launcher.calls.first();
    // The updater is started from AppDir with no parameters, visible, and with the 150 s limit.
    QCOMPARE(call.program, w.world.state.AppDir + QStringLiteral("/Ethernet_Update"));
    QCOMPARE(call.parameters, QString());
    QCOMPARE(call.hidden, false);
    QCOMPARE(call.timeoutMs, 150000);
    QVERIFY(w.world.messages.shown.isEmpty());
    QVERIFY(w.onOptionsPage());
}

// A second Update with fewer boxes replaces the whole job with the new choices.
void TestUpdate::executeTwiceWritesOneCleanFile()
{
    DialogWorld w;
    w.dialog->show();
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.typeAddress({"192", "168", "2", "205"});
    w.ping();
    w.button("Btn_Next")->click();
    w.button("Btn_Update")->click();
    QCOMPARE(w.world.readFile("Ethernet_Update.xml"), golden("job_all.xml", w.world.state.AppDir));
    w.option("CB_Conf")->setChecked(false);
    w.option("CB_Read_Firm")->setChecked(false);
    w.button("Btn_Update")->click();
    QCOMPARE(w.world.readFile("Ethernet_Update.xml"), golden("job_firmware.xml", w.world.state.AppDir));
    QCOMPARE(w.world.launcher.calls.size(), 2);
    // Nothing but the job is left beside the program: no temporary file of a replaced job.
    QCOMPARE(QDir(w.world.state.AppDir).entryList(QDir::Files), QStringList{"Ethernet_Update.xml"});
}

// A folder at the job's path makes the write fail even for a user allowed to write anywhere. The
// error must name the job file and no updater may start.
void TestUpdate::jobThatCannotBeWrittenStartsNothing()
{
    DialogWorld w;
    w.dialog->show();
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.ping();
    w.button("Btn_Next")->click();
    // A folder where the job file belongs makes the write fail, also for root.
    QVERIFY(QDir().mkpath(w.world.path("Ethernet_Update.xml")));
    w.button("Btn_Update")->click();
    QCOMPARE(w.world.messages.shown.size(), 1);
    QCOMPARE(w.world.messages.shown.first().kind, FakeMessages::Kind::Error);
    QVERIFY2(w.world.messages.last().contains("Ethernet_Update.xml"), qPrintable(w.world.messages.last()));
    QVERIFY(w.world.launcher.calls.isEmpty());
}

void TestUpdate::updateRefusedWhileAnotherRuns()
{
    DialogWorld w;
    w.dialog->show();
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.ping();
    w.button("Btn_Next")->click();
    // A command-line update from the same program folder holds the job file.
    QLockFile held(w.world.path("Ethernet_Update.xml.lock"));
    QVERIFY(held.tryLock(0));
    w.button("Btn_Update")->click();
    QCOMPARE(w.world.messages.shown.size(), 1);
    QVERIFY2(w.world.messages.last().contains("Another update is running"),
             qPrintable(w.world.messages.last()));
    QVERIFY(w.world.launcher.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(w.world.path("Ethernet_Update.xml")));

    held.unlock();
    w.button("Btn_Update")->click();
    QCOMPARE(w.world.launcher.calls.size(), 1);
}

void TestUpdate::updaterThatCannotStartIsReported()
{
    DialogWorld w;
    w.dialog->show();
    w.world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    w.ping();
    w.button("Btn_Next")->click();
    // The launcher reports the program as never started with its own error text; the message must
    // carry both the program name and that text, and the options page stays open.
    w.world.launcher.outcome =
        LaunchOutcome{LaunchOutcome::Kind::NotStarted, -1, QStringLiteral("No such file")};
    w.button("Btn_Update")->click();
    QCOMPARE(w.world.messages.shown.size(), 1);
    QVERIFY(w.world.messages.last().contains("Ethernet_Update"));
    QVERIFY(w.world.messages.last().contains("No such file"));
    QVERIFY(w.onOptionsPage());
}

// change says what is done to a sound job with firmware and configuration: "a|b" replaces the
// first "a" in the job with "b", an empty "b" deletes it, and the other values are keywords
// handled in standInChecksJobs. problem is a substring expected among the reported problems.
void TestUpdate::standInChecksJobs_data()
{
    QTest::addColumn<QString>("change");  // what is done to a sound job with both operations
    QTest::addColumn<QString>("problem"); // a part of the expected problem; empty for a sound job
    QTest::newRow("sound") << ""
                           << "";
    QTest::newRow("no operation") << "no operations"
                                  << "";
    QTest::newRow("firmware image missing") << "remove firmware"
                                            << "MASTER/Sim318-Q552.sim does not exist";
    QTest::newRow("bank image missing") << "remove bank"
                                        << "bank.bin does not exist";
    QTest::newRow("bank image too short") << "short bank"
                                          << "holds 2047 bytes, not 2048";
    // Lowering byte 2044 by one makes the stored checksum 0x130 while the bytes still sum to
    // 0x131.
    QTest::newRow("bank checksum wrong") << "bad checksum"
                                         << "carries checksum 0x00000130, its bytes sum to 0x00000131";
    QTest::newRow("header value") << "<Boot_Port>2008|<Boot_Port>2009"
                                  << "Boot_Port is \"2009\", expected \"2008\"";
    QTest::newRow("address with blanks") << "<IP_Address_Dev>192|<IP_Address_Dev> 192"
                                         << "IP_Address_Dev \" 192.168.2.205\" is not an IPv4 address";
    QTest::newRow("element missing") << "<Boot_Port_Sec>2007</Boot_Port_Sec>|"
                                     << "element 6 is <Address_Protection> where <Boot_Port_Sec> belongs";
    QTest::newRow("operation element value")
        << "<Ope_Start_Address>0x68000|<Ope_Start_Address>0x60000"
        << "operation 2: Ope_Start_Address is \"0x60000\", expected \"0x68000\"";
    QTest::newRow("operation element missing") << "<Ope_WID_Data></Ope_WID_Data>|"
                                               << "operation 1: element 19 is <Ope_GoToApp_After>";
    QTest::newRow("back to the application too early") << "<Ope_GoToApp_After>0|<Ope_GoToApp_After>1"
                                                       << "operation 1: Ope_GoToApp_After is \"1\"";
    QTest::newRow("unknown bank") << "<Ope_Bank_Type>2|<Ope_Bank_Type>3"
                                  << "Ope_Bank_Type \"3\"";
    QTest::newRow("not well-formed") << "</Ethernet_Update>|"
                                     << "not well-formed";
    QTest::newRow("no job") << "no job"
                            << "There is no job file";
}

// The job is compiled while both image files are sound and only then spoiled, so checkJob sees
// files that differ from what the compiler saw.
void TestUpdate::standInChecksJobs()
{
    QFETCH(QString, change);
    QFETCH(QString, problem);
    TestWorld world;
    const QString projectDir = world.state.ProjectsDir + QStringLiteral("/Plant 7");
    world.writeFile(QStringLiteral("MASTER/Sim318-Q552.sim"), QByteArray(5000, 'F'));
    world.writeFile(QStringLiteral("PROJECTS/Plant 7/bin/bank.bin"), bankImage());
    UpdateJob::Choices choices;
    choices.ipAddress = QStringLiteral("192.168.2.205");
    // With readFirmware off, the firmware step ends with a command and the configuration step with
    // a read-back comparison, as the sound row checks.
    choices.readFirmware = false;
    if (change == QLatin1String("no operations"))
        choices.firmware = choices.configuration = false;
    QByteArray job = UpdateJob::compile(choices, {world.state.MasterDir, projectDir});
    if (change == QLatin1String("remove firmware"))
        QFile::remove(world.path(QStringLiteral("MASTER/Sim318-Q552.sim")));
    if (change == QLatin1String("remove bank"))
        QFile::remove(world.path(QStringLiteral("PROJECTS/Plant 7/bin/bank.bin")));
    if (change == QLatin1String("short bank"))
        world.writeFile(QStringLiteral("PROJECTS/Plant 7/bin/bank.bin"), bankImage().left(2047));
    if (change == QLatin1String("bad checksum")) {
        QByteArray image = bankImage();
        image[2044] = char(quint8(image[2044]) - 1);
        world.writeFile(QStringLiteral("PROJECTS/Plant 7/bin/bank.bin"), image);
    }
    if (change.contains(QLatin1Char('|'))) {
        const QStringList pair = change.split(QLatin1Char('|'));
        // indexOf finds only the first occurrence, which decides the operation named in the
        // expected problem.
        const qsizetype at = job.indexOf(pair[0].toUtf8());
        QVERIFY(at >= 0);
        job.replace(at, pair[0].toUtf8().size(), pair[1].toUtf8());
    }
    // The "no job" row writes nothing, so checkJob finds no file at all.
    if (change != QLatin1String("no job"))
        world.writeFile(QStringLiteral("Ethernet_Update.xml"), job);

    const JobReport report = checkJob(world.path(QStringLiteral("Ethernet_Update.xml")));
    // An empty problem means a sound report: three steps for the full job, none and "Nothing to
    // transfer" when no operation was chosen.
    if (problem.isEmpty()) {
        QVERIFY2(report.sound(), qPrintable(report.text()));
        if (change.isEmpty()) {
            QCOMPARE(report.steps.size(), 3);
            QVERIFY(
                report.steps[0].startsWith("Firmware " + QDir::toNativeSeparators(world.state.MasterDir)));
            QVERIFY(report.steps[0].contains("(5000 bytes): write at 0x8000 into bank 1, then send command"));
            QVERIFY(
                report.steps[1].contains("bank.bin (2048 bytes, checksum 0x00000131): write at 0x68000 into "
                                         "bank 2, then read it back and compare"));
            QCOMPARE(report.steps[2], QStringLiteral("Restart the device into its application"));
        } else {
            QVERIFY(report.steps.isEmpty());
            QVERIFY(report.text().contains("Nothing to transfer"));
        }
        return;
    }
    QVERIFY(!report.sound());
    const QString all = report.problems.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(problem), qPrintable(all));
}

// The program itself, copied beside a job as the configurator would find it: it reads the job beside
// itself, not in the current folder, and answers with its exit status.
void TestUpdate::standInProgram()
{
    TestWorld world;
    const QString source = QStringLiteral(FABRION_BIN_DIR) + QStringLiteral("/Ethernet_Update");
    // The built program is copied to the path the updater is looked for in AppDir, and the job is
    // saved beside it.
    const QString program = UpdateJob::updaterPath(world.state.AppDir);
    QVERIFY(QFile::copy(source, program));
    world.writeFile(QStringLiteral("PROJECTS/Plant 7/bin/bank.bin"), bankImage());
    QVERIFY(UpdateJob::save(
        world.state.AppDir, UpdateJob::Choices{QStringLiteral("127.0.0.1"), true, true, true, true},
        {world.state.MasterDir, world.state.ProjectsDir + QStringLiteral("/Plant 7")}, nullptr));
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        // The working folder is the temp folder, so a job found there would be the wrong one; the
        // program has to look beside its own file.
        process.setWorkingDirectory(QDir::tempPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(20000))
            qFatal("the updater stand-in did not end");
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    };

    // Without a display it reports on the console, as with --console.
    const auto [missingCode, missingReport] = run({});
    QCOMPARE(missingCode, 1);
    QVERIFY2(missingReport.contains(QDir::toNativeSeparators("MASTER/Sim318-Q552.sim") + " does not exist"),
             qPrintable(missingReport));
    QVERIFY(missingReport.contains("The job cannot be carried out"));

    // With a firmware image in place, --console gives exit 0 and the three steps in order.
    world.writeFile(QStringLiteral("MASTER/Sim318-Q552.sim"), QByteArray(300, 'F'));
    const auto [soundCode, soundReport] = run({QStringLiteral("--console")});
    QCOMPARE(soundCode, 0);
    QVERIFY2(soundReport.contains("The job is sound."), qPrintable(soundReport));
    QVERIFY(soundReport.contains("Device 127.0.0.1: application port 5000"));
    const qsizetype firmware = soundReport.indexOf("1. Firmware");
    const qsizetype configuration = soundReport.indexOf("2. Configuration");
    const qsizetype restart = soundReport.indexOf("3. Restart the device into its application");
    QVERIFY(firmware > 0 && configuration > firmware && restart > configuration);
}

// "@" in the rows stands for the scratch AppDir and is replaced in updaterCommand. An updater file
// in AppDir, or no shipped folder at all, keeps the program in AppDir with only the extra
// argument. Otherwise the shipped program is used and gets --app-dir before it. The last row
// checks that blanks and quotes survive splitCommand.
void TestUpdate::updaterCommand_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<bool>("ownUpdater"); // an updater stands in appDir
    QTest::addColumn<QString>("shippedDir");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // as the launcher splits them
    const QString shipped = QStringLiteral("/usr/lib/fabrion");
    QTest::newRow("portable") << "" << false << ""
                              << "@/Ethernet_Update" << QStringList{"--console"};
    QTest::newRow("maker's updater in the per-user folder")
        << "" << true << shipped << "@/Ethernet_Update" << QStringList{"--console"};
    QTest::newRow("installed stand-in") << "" << false << shipped << shipped + "/Ethernet_Update"
                                        << QStringList{"--app-dir", "@", "--console"};
    QTest::newRow("folder with blanks and quotes")
        << "/home/o'neil/Plant \"7\" data" << false << shipped << shipped + "/Ethernet_Update"
        << QStringList{"--app-dir", "/home/o'neil/Plant \"7\" data", "--console"};
}

void TestUpdate::updaterCommand()
{
    QFETCH(QString, appDir);
    QFETCH(bool, ownUpdater);
    QFETCH(QString, shippedDir);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    TestWorld world;
    if (appDir.isEmpty())
        appDir = world.state.AppDir;
    // Any file named Ethernet_Update in AppDir counts as an updater there; its content does not
    // matter.
    if (ownUpdater)
        world.writeFile(QStringLiteral("Ethernet_Update"), "#!/bin/sh\n");
    program.replace(QLatin1Char('@'), appDir);
    arguments.replaceInStrings(QStringLiteral("@"), appDir);
    const UpdateJob::UpdaterCommand command =
        UpdateJob::updaterCommand(appDir, shippedDir, QStringLiteral("--console"));
    QCOMPARE(command.program, program);
    // parameters is one string, so it is split as the launcher would split it before comparing.
    QCOMPARE(QProcess::splitCommand(command.parameters), arguments);
}

void TestUpdate::cliUpdate_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("setup"); // what differs from a sound set-up
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // a part of what the tool or the updater prints
    QTest::newRow("device on loopback") << QStringList{"--ip", "127.0.0.1"} << "" << 0 << "Device Found!";
    QTest::newRow("options, address trimmed")
        << QStringList{"--ip", " 127.0.0.1 ", "--no-firmware", "--no-read-back", "--skip-ping"} << "" << 0
        << "The job is sound.";
    QTest::newRow("firmware image missing") << QStringList{"--ip", "127.0.0.1", "--skip-ping"}
                                            << "no firmware" << 7 << "Sim318-Q552.sim does not exist";
    QTest::newRow("ParGen.xml not well-formed")
        << QStringList{"--ip", "127.0.0.1"} << "malformed" << 3 << "ParGen.xml";
    QTest::newRow("no updater") << QStringList{"--ip", "127.0.0.1", "--skip-ping"} << "no updater" << 5
                                << "could not be started";
    QTest::newRow("another update running")
        << QStringList{"--ip", "127.0.0.1", "--skip-ping"} << "locked" << 9 << "Another update is running";
    QTest::newRow("job file not writable")
        << QStringList{"--ip", "127.0.0.1", "--skip-ping"} << "job folder" << 8 << "Ethernet_Update.xml";
    QTest::newRow("not an address") << QStringList{"--ip", "127.0.0"} << "" << 2 << "not an IPv4 address";
    QTest::newRow("no address") << QStringList{} << "" << 2 << "usage:";
}

// The command-line update, copied with the stand-in into a scratch folder that is its AppDir.
void TestUpdate::cliUpdate()
{
    QFETCH(QStringList, options);
    QFETCH(QString, setup);
    QFETCH(int, status);
    QFETCH(QString, said);
    TestWorld world;
    const QString appDir = world.state.AppDir;
    // fabrion-cli and the updater are copied into AppDir, so the copied tool works on the scratch
    // folders.
    QVERIFY(QFile::copy(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), appDir + "/fabrion-cli"));
    if (setup != QLatin1String("no updater"))
        QVERIFY(
            QFile::copy(QStringLiteral(FABRION_BIN_DIR "/Ethernet_Update"), UpdateJob::updaterPath(appDir)));
    if (setup != QLatin1String("no firmware"))
        world.writeFile(QStringLiteral("MASTER/Sim318-Q552.sim"), QByteArray(300, 'F'));
    QDir().mkpath(appDir + "/PROJECTS/Plant 7/bin");
    if (setup == QLatin1String("malformed"))
        world.writeFile(QStringLiteral("PROJECTS/Plant 7/ParGen.xml"), "<Par_Gen><PROFINET_IP1>1</Par_Gen>");
    if (setup == QLatin1String("job folder"))
        QDir().mkpath(appDir + "/Ethernet_Update.xml");
    // The lock object exists in every row but is only taken for "locked"; it is released when it
    // goes out of scope.
    QLockFile held(appDir + "/Ethernet_Update.xml.lock");
    if (setup == QLatin1String("locked"))
        QVERIFY(held.tryLock(0));

    QProcess process;
    // The tool runs with PROJECTS as its working folder while the project is passed as "Plant 7".
    process.setWorkingDirectory(appDir + "/PROJECTS");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("update")};
    // Without options the tool gets only "update", which must print usage and exit 2.
    if (!options.isEmpty())
        arguments << QStringLiteral("Plant 7") << options;
    process.start(appDir + "/fabrion-cli", arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString output =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Exit 4 with "not allowed" means the machine refused an ICMP socket for a row that checks the
    // device, so the row skips.
    if (status == 0 && process.exitCode() == 4 && output.contains("not allowed"))
        QSKIP(qPrintable("this machine allows no ICMP socket: " + output));
    QVERIFY2(output.contains(said), qPrintable(output));
    QCOMPARE(process.exitCode(), status);
    if (status != 0)
        return;

    // The written job must match a fresh compile with the options applied and the address trimmed,
    // a 2048-byte bank image must have been written, and the lock must be gone.
    UpdateJob::Choices choices{QStringLiteral("127.0.0.1"), true, true, true, true};
    if (options.contains("--no-firmware"))
        choices.firmware = false;
    if (options.contains("--no-read-back"))
        choices.readFirmware = choices.readConfiguration = false;
    QCOMPARE(world.readFile("Ethernet_Update.xml"),
             UpdateJob::compile(choices, {appDir + "/MASTER", appDir + "/PROJECTS/Plant 7"}));
    QCOMPARE(world.readFile("PROJECTS/Plant 7/bin/bank.bin").size(), 2048);
    QVERIFY(!QFileInfo::exists(appDir + "/Ethernet_Update.xml.lock"));
}

void TestUpdate::leftOverLocks_data()
{
    // "PID" and "HOST" are replaced in leftOverLocks with a real process id and this machine's
    // name. ageSeconds sets the lock file's modification time back; an empty file is only taken
    // once it is old, because a new lock is empty until its owner writes into it.
    QTest::addColumn<QByteArray>("content"); // "PID" stands for a process of this machine
    QTest::addColumn<bool>("alive");         // that process still runs
    QTest::addColumn<int>("ageSeconds");     // how long ago the lock file was written
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << QByteArray() << false << 60 << true;
    QTest::newRow("garbage") << QByteArray("\x01\xFFnot a lock\n") << false << 60 << true;
    QTest::newRow("process 0") << QByteArray("0\nfabrion-cli\nHOST\n") << false << 60 << true;
    QTest::newRow("ended process") << QByteArray("PID\nfabrion-cli\nHOST\n") << false << 0 << true;
    QTest::newRow("running process") << QByteArray("PID\nsleep\nHOST\n") << true << 60 << false;
    // A lock being taken this very moment is empty until its owner has written itself into it.
    QTest::newRow("empty, just written") << QByteArray() << false << 0 << false;
}

// A lock file left by a crash, empty, garbage, or naming a process that has ended, no longer blocks every
// update; a lock that is kept names its file, so a user knows what to delete.
void TestUpdate::leftOverLocks()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, alive);
    QFETCH(int, ageSeconds);
    QFETCH(bool, taken);
    TestWorld world;
    QProcess owner;
    // sleep 30 keeps the named process alive; for a dead owner, sleep 0 is awaited to its end so
    // the id names a process that has ended.
    owner.start(QStringLiteral("sleep"), {alive ? QStringLiteral("30") : QStringLiteral("0")});
    QVERIFY(owner.waitForStarted());
    const qint64 pid = owner.processId();
    if (!alive)
        QVERIFY(owner.waitForFinished());
    content.replace("PID", QByteArray::number(pid)).replace("HOST", QSysInfo::machineHostName().toUtf8());
    const QString lockPath = world.path(QStringLiteral("Ethernet_Update.xml.lock"));
    world.writeFile(QStringLiteral("Ethernet_Update.xml.lock"), content);
    QFile lockFile(lockPath);
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    // The modification time is set after writing, since writing would reset it to now.
    QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    lockFile.close();

    const UpdateJob::JobLock lock = UpdateJob::lockJob(world.state.AppDir);
    QCOMPARE(lock.ok(), taken);
    if (!taken) {
        QVERIFY(lock.busy);
        // A kept lock reports busy and names its file in native form, so a user knows which file
        // to delete.
        QVERIFY2(lock.error.contains(QDir::toNativeSeparators(lockPath)), qPrintable(lock.error));
    }
    // The owner is killed even when it is still running, so no sleep outlives the test.
    owner.kill();
    owner.waitForFinished();
}

// An updater outlives the update that started it (a killed command-line tool, the 150 s time-out): while
// it runs, no second update may rewrite its job or start another one from the same folder.
void TestUpdate::runningUpdaterKeepsFolderLocked()
{
    TestWorld world;
    const QString appDir = world.state.AppDir;
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    // A copy of sleep at the updater's path gives a running process under that name. No lock file
    // is written, yet lockJob must refuse and name the process id.
    QVERIFY(QFile::copy(sleep, UpdateJob::updaterPath(appDir)));
    QVERIFY(QFile::copy(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), appDir + "/fabrion-cli"));
    QDir().mkpath(appDir + "/PROJECTS/Plant 7/bin");
    world.writeFile(QStringLiteral("Ethernet_Update.xml"),
                    "<Ethernet_Update>the running job</Ethernet_Update>");
    QProcess updater; // left running by an update that has ended
    updater.start(UpdateJob::updaterPath(appDir), {QStringLiteral("30")});
    QVERIFY(updater.waitForStarted());

    const UpdateJob::JobLock lock = UpdateJob::lockJob(appDir);
    QVERIFY(!lock.ok());
    QVERIFY(lock.busy);
    QVERIFY2(lock.error.contains(QString::number(updater.processId())), qPrintable(lock.error));
    QProcess cli;
    // The tool must exit 9 saying the updater is still running, and must leave the running job's
    // file untouched.
    cli.start(appDir + "/fabrion-cli",
              {QStringLiteral("update"), appDir + "/PROJECTS/Plant 7", QStringLiteral("--ip"),
               QStringLiteral("127.0.0.1"), QStringLiteral("--skip-ping")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 9);
    QVERIFY(cli.readAllStandardError().contains("still running"));
    QCOMPARE(world.readFile("Ethernet_Update.xml"),
             QByteArray("<Ethernet_Update>the running job</Ethernet_Update>"));

    // Once the process has ended, the same folder can be locked again.
    updater.kill();
    QVERIFY(updater.waitForFinished());
    QVERIFY(UpdateJob::lockJob(appDir).ok());
}

// Step 4 from the main window: the image is written, then the update dialog opens modally on the address
// that passed last time, and its Execute waits for the updater through the main window's Start_Program.
void TestUpdate::updateDeviceShowsTheDialog()
{
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    // The settings file gives the last project and the last address the dialog is to show.
    world.writeFile(
        QStringLiteral("Fabrion.xml"),
        "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj><lastipadd><ipaddress>"
        "127.0.0.1</ipaddress></lastipadd></Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    QVERIFY(window.FBootTCP);
    world.echo.script = {Step{Kind::Reply, 2}, Step{Kind::Reply, 2}};
    bool opened = false;
    // The click on Btn_CreateBin opens the dialog modally and blocks in its event loop; a zero
    // timer runs inside that loop, works the dialog and closes it so the click can return.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QCOMPARE(dialog, window.FBootTCP);
        opened = true;
        QCOMPARE(world.readFile("PROJECTS/Plant4/bin/bank.bin").size(), 2048);
        QCOMPARE(dialog->findChild<QLineEdit *>("E_IP4")->text(), QStringLiteral("1"));
        auto *ping = dialog->findChild<QPushButton *>("Btn_Ping");
        ping->click();
        QTRY_VERIFY_WITH_TIMEOUT(ping->isEnabled(), 5000);
        dialog->findChild<QPushButton *>("Btn_Next")->click();
        dialog->findChild<QPushButton *>("Btn_Update")->click();
        dialog->close();
    });
    window.findChild<QPushButton *>(QStringLiteral("Btn_CreateBin"))->click();
    // opened proves the timer ran while the modal dialog was up, not after the click returned.
    QVERIFY(opened);
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(world.echo.hosts, (QStringList{"127.0.0.1", "127.0.0.1"}));
    QCOMPARE(world.launcher.calls.size(), 1);
    QCOMPARE(world.launcher.calls.first().program, UpdateJob::updaterPath(world.state.AppDir));
    QCOMPARE(world.launcher.calls.first().timeoutMs, 150000);
    QCOMPARE(world.launcher.calls.first().hidden, false);

    // A language change reaches the dialog.
    world.state.texts.set(70, QStringLiteral("Aggiornamento"));
    window.Change_Language();
    QCOMPARE(window.FBootTCP->windowTitle(), QStringLiteral("Aggiornamento"));
}

// QTEST_MAIN builds the application object and runs every slot; the moc output is included below
// because TestUpdate's Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
