/*
 * Exercises the M-Bus scan state machine against a simulated gateway, first step by step and then
 * for real. The step-by-step tests drive a ScanHarness whose machine talks to an in-memory
 * transport and gateway model, and they check the exact bytes sent, the events reported and the
 * final result. The later tests run TMBusScanDecode on its own thread over UDP against an
 * MBusFace, and collect its signals through Reports. The last two start the fabrion-cli and
 * gateway-sim programs as child processes and check their output and exit status. Wired and
 * wireless telegrams come from the files under FABRION_TEST_DATA, so test indexes such as t[2]
 * refer to positions in those files.
 */
#include "MBusFace.h"
#include "ScanHarness.h"
#include "mbus/UMBusScanDecode.h"
#include "texts/ULanguage.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace MBusScan;

namespace {

// Turns a spaced hex string such as "10 7B 05 80 16" into raw bytes; the spaces are removed first
// so fromHex sees one unbroken digit run.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QList<QByteArray> wiredTelegrams()
{
    // Reads the recorded wired answers; the tests index the list by position, so reordering the
    // file changes which meter gets which telegram.
    return MBusGatewayModel::readTelegramFile(QStringLiteral(FABRION_TEST_DATA "/mbus/wired.txt"));
}

QList<QByteArray> wirelessTelegrams()
{
    return MBusGatewayModel::readTelegramFile(QStringLiteral(FABRION_TEST_DATA "/mbus/wireless.txt"));
}

WiredScanSettings wired(TScanType type, int cutAfter = 1)
{
    WiredScanSettings s;
    s.ScanT = type;
    s.IP_COM = QStringLiteral("127.0.0.1");
    s.Baud = 2400;
    s.CutAfter = cutAfter;
    return s;
}

WirelessScanSettings radio(int mode)
{
    // Builds a wireless scan on port 10000 and channel 2; wirelessSetUp checks that port as both
    // the local and the gateway port.
    WirelessScanSettings s;
    s.IP_COM = QStringLiteral("127.0.0.1");
    s.Port = 10000;
    s.wMBus_Mode = mode;
    s.wMBus_Radio_Channel = 2;
    return s;
}

QList<ScanEvent> eventsOf(const QList<ScanEvent> &events, int event)
{
    // Keeps only the events with the given Event code, in their original order, so a test can
    // count or compare one kind of report.
    QList<ScanEvent> out;
    for (const ScanEvent &e : events)
        if (e.Event == event)
            out.append(e);
    return out;
}

} // namespace

class TestMBusScan : public QObject {
    Q_OBJECT
private slots:
    void telegrams_data();
    void telegrams();
    void timeOutsFollowTheBaudRate();

    void primaryScanFindsMetersAtTheirAddresses_data();
    void primaryScanFindsMetersAtTheirAddresses();
    void primaryScanSendsResetAndSndNkeWhenAsked();
    void secondaryScanRefinesCollisions();
    void gatewayRefusingItsModeFailsTheScan_data();
    void gatewayRefusingItsModeFailsTheScan();
    void stopEndsAfterTheCurrentAddressWithTheEndEvent();
    void abortLeavesTheModeWithoutTheEndEvent();
    void secondaryStopEndsWithoutTheEndEvent();
    void transportThatDoesNotOpenEndsTheScanAtOnce();
    void oversizedAnswerIsDropped();
    void startIsRefusedWhileScanning();

    void wirelessSetUp_data();
    void wirelessSetUp();
    void wirelessRadioModuleRefusingACommandFails();
    void wirelessKeyLoading();
    void wirelessKeyOutsideListeningIsRefused();
    void wirelessFramesOfTheWrongLengthAreDropped();
    void radioCraftsIsRecognisedAndIdle();

    void progressLines_data();
    void progressLines();

    void scannerThreadOverUdp();
    void pauseMidScanLeavesTheGatewayModeFirst();
    void destroyingTheScannerMidScanLeavesTheGatewayMode();
    void wirelessScanOverUdpWithAKey();
    void privilegedWirelessPortGivesAClearMessage();
    void commandLineScan();
    void simulatorProgramChecksItsMeters();
};

void TestMBusScan::telegrams_data()
{
    // Each row pairs a builder's output with the frame it must equal byte for byte.
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    // The checksum of a short frame is the sum of the control and address bytes modulo 256: 0x7B +
    // 0x05 = 0x80.
    QTest::newRow("REQ_UD2 to 5") << Build_REQ_UD2(5, 0) << hex("10 7B 05 80 16");
    // The second telegram to the same meter flips the control byte from 7B to 5B, so the checksum
    // becomes 0x5B + 0x05 = 0x60; the third row shows it flipping back.
    QTest::newRow("REQ_UD2 to 5, second telegram") << Build_REQ_UD2(5, 1) << hex("10 5B 05 60 16");
    QTest::newRow("REQ_UD2 to 5, third telegram") << Build_REQ_UD2(5, 2) << hex("10 7B 05 80 16");
    // 0x40 + 0xFF = 0x13F, so only the low byte 3F is kept as the checksum.
    QTest::newRow("SND_NKE to 255") << Build_SND_NKE(255) << hex("10 40 FF 3F 16");
    // Long frame: 0x73 + 0x01 + 0x50 = 0xC4 is the checksum over the control, address and the one
    // data byte.
    QTest::newRow("application reset to 1") << Build_App_Reset(1) << hex("68 03 03 68 73 01 50 C4 16");
    // A -1 digit becomes an F nibble. The first digit is the most significant, so it lands in the
    // fourth identification byte as 3F and all other nibbles stay F. The checksum 0xFA is the low
    // byte of the sum of 73, FD, 52, seven FF bytes and 3F.
    QTest::newRow("selection A = 3") << Build_Select_Secondary({3, -1, -1, -1, -1, -1, -1, -1})
                                     << hex("68 0B 0B 68 73 FD 52 FF FF FF 3F FF FF FF FF FA 16");
    // Digits 1..8 are packed two to a byte with the lowest byte first, giving 78 56 34 12.
    QTest::newRow("selection 12345678") << Build_Select_Secondary({1, 2, 3, 4, 5, 6, 7, 8})
                                        << hex("68 0B 0B 68 73 FD 52 78 56 34 12 FF FF FF FF D2 16");
}

void TestMBusScan::telegrams()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Comparing the hex text rather than the raw bytes makes a failure print readable frames.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

void TestMBusScan::timeOutsFollowTheBaudRate()
{
    // Baud 0 gives the same long time-out as 2400, so a zero rate falls back to the 2400 value
    // instead of dividing by it.
    QCOMPARE(shortTimeOut(2400), 387);
    QCOMPARE(longTimeOut(2400), 1602);
    QCOMPARE(longTimeOut(9600), 588);
    QCOMPARE(longTimeOut(0), 1602);
}

void TestMBusScan::primaryScanFindsMetersAtTheirAddresses_data()
{
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<int>("electricityRequests");
    QTest::addColumn<int>("electricityRecords");
    // Decodes the two telegrams of the electricity meter once up front, so the expected record
    // counts follow the telegram file instead of being fixed numbers.
    const QList<QByteArray> t = wiredTelegrams();
    QList<TVariable_MBus> first, both;
    bool last = true;
    FixedClock clock;
    QList<TSlave_MBus> meters;
    // Index -1 makes Wired_Frame add a new meter; the second call, with index 0, appends that
    // meter's second telegram to the same record list.
    Wired_Frame(meters, -1, mbusBytes(t[2]), last, MBusDecodeContext(clock));
    const int firstRecords = int(meters[0].List_Var.size());
    Wired_Frame(meters, 0, mbusBytes(t[3]), last, MBusDecodeContext(clock));
    const int allRecords = int(meters[0].List_Var.size());
    // The second telegram must be the meter's last one, or the "reads on until the last" row would
    // expect more requests than the scan sends.
    QVERIFY(last);
    QTest::newRow("Cut_After 0 reads one telegram") << 0 << 1 << firstRecords;
    QTest::newRow("Cut_After 1 reads one telegram") << 1 << 1 << firstRecords;
    QTest::newRow("Cut_After 3 reads on until the last") << 3 << 2 << allRecords;
}

void TestMBusScan::primaryScanFindsMetersAtTheirAddresses()
{
    QFETCH(int, cutAfter);
    QFETCH(int, electricityRequests);
    QFETCH(int, electricityRecords);
    const QList<QByteArray> t = wiredTelegrams();
    ScanHarness h;
    // Meters sit at the lowest address, the highest address the scan tries (250) and one address
    // in between, so both ends of the range are covered.
    h.model.addWiredMeter(0, 0x11111111, {t[0]});
    h.model.addWiredMeter(7, 0x12345678, {t[2], t[3]});
    h.model.addWiredMeter(250, 0x99999999, {t[1]});
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress, cutAfter)));
    h.run();

    QCOMPARE(h.sink.result, Ok);
    QCOMPARE(h.sink.finishes, 1);
    QVERIFY(!h.transport.isOpen);
    const QList<ScanEvent> tried = eventsOf(h.sink.events, 2);
    // Addresses 0 to 250 inclusive make 251 tries, each reported once whether a meter answered or
    // not.
    QCOMPARE(tried.size(), 251);
    for (int a = 0; a <= 250; ++a)
        QCOMPARE(tried[a], (ScanEvent{2, quint32(a), (a == 0 || a == 7 || a == 250) ? 1 : 0, KindPrimary}));
    QCOMPARE(h.sink.events.first(), (ScanEvent{1, 0, 0, KindPrimary}));
    QCOMPARE(h.sink.events.last(), (ScanEvent{3, 0, 0, KindPrimary}));

    QCOMPARE(h.sink.finalMeters.size(), 3);
    QCOMPARE(h.sink.finalMeters[1].Primary_Addresss, 7);
    QCOMPARE(h.sink.finalMeters[1].Secondary_Addresss, QStringLiteral("12345678"));
    QCOMPARE(h.sink.finalMeters[1].List_Var.size(), electricityRecords);
    // The first request to 7 always goes out; follow-up requests use the flipped telegram and
    // appear only when cutAfter lets the scan read past the first answer.
    QCOMPARE(h.sentCount(Build_REQ_UD2(7, 0)), 1);
    QCOMPARE(h.sentCount(Build_REQ_UD2(7, 1)), electricityRequests - 1);
    // The copies handed out match the scanner's list.
    QCOMPARE(h.sink.wired[1].List_Var.size(), electricityRecords);
    // The mode was entered first and left last.
    QCOMPARE(h.transport.sent.first(), QByteArray(EnableAnalyzer));
    QCOMPARE(h.transport.sent.last(), QByteArray(DisableAnalyzer));
    QVERIFY(!h.model.analyzerMode());
    // One SND_NKE to 255 is sent even with SNDNKE off, while none goes to a meter's own address.
    QCOMPARE(h.sentCount(Build_SND_NKE(255)), 1);
    QCOMPARE(h.sentCount(Build_SND_NKE(7)), 0);
}

void TestMBusScan::primaryScanSendsResetAndSndNkeWhenAsked()
{
    ScanHarness h;
    h.model.addWiredMeter(3, 0x1, {wiredTelegrams()[0]});
    WiredScanSettings s = wired(saPrimaryAddress);
    s.AppReset = true;
    s.SNDNKE = true;
    QVERIFY(h.machine.Start_Scan(s));
    h.run();
    const QList<QByteArray> &sent = h.transport.sent;
    // Finds where the reset to the meter was sent; the next two frames must be the SND_NKE and the
    // first read, in that order.
    const qsizetype reset = sent.indexOf(Build_App_Reset(3));
    QVERIFY(reset > 0);
    QCOMPARE(sent[reset + 1], Build_SND_NKE(3));
    QCOMPARE(sent[reset + 2], Build_REQ_UD2(3, 0));
    // The reset also goes to address 250, where no meter is, so resets are sent to every address
    // tried, not only to those that answer.
    QCOMPARE(h.sentCount(Build_App_Reset(250)), 1);
    QCOMPARE(h.sink.finalMeters.size(), 1);
}

void TestMBusScan::secondaryScanRefinesCollisions()
{
    const QList<QByteArray> t = wiredTelegrams();
    ScanHarness h;
    // Two meters share the first seven digits, a third shares the first; identification numbers with the
    // top bit set are found too.
    h.model.addWiredMeter(1, 0x12345678, {t[0]});
    h.model.addWiredMeter(2, 0x12345679, {t[1]});
    h.model.addWiredMeter(3, 0x19999999, {t[2], t[3]});
    h.model.addWiredMeter(4, 0x90000001, {t[4]});
    QVERIFY(h.machine.Start_Scan(wired(saSecondaryAddress, 3)));
    h.run();

    QCOMPARE(h.sink.result, Ok);
    QCOMPARE(h.sink.events.first(), (ScanEvent{1, 0, 0, KindSecondary}));
    QCOMPARE(h.sink.events.last(), (ScanEvent{3, 0, 0, KindSecondary}));
    // Secondary finds are reported in ascending order of identification number, each with kind 2
    // and a found flag of 1.
    const QList<ScanEvent> found = eventsOf(h.sink.events, 2);
    QCOMPARE(
        found,
        (QList<ScanEvent>{
            {2, 0x12345678, 1, 2}, {2, 0x12345679, 1, 2}, {2, 0x19999999, 1, 2}, {2, 0x90000001, 1, 2}}));
    QCOMPARE(h.sink.finalMeters.size(), 4);
    QCOMPARE(h.sink.finalMeters[3].Secondary_Addresss, QStringLiteral("90000001"));
    // The third meter was read to its last telegram through address 253.
    QCOMPARE(h.sentCount(Build_REQ_UD2(253, 1)), 1);
    // The search narrowed the collision down digit by digit rather than trying every number.
    QVERIFY(h.transport.sent.size() < 400);
    QVERIFY(h.transport.sent.contains(Build_Select_Secondary({1, 2, 3, 4, 5, 6, 7, 8})));
    // The seven-digit wildcard select is where the two meters sharing 1234567 collide; the full
    // eight-digit select then tells them apart.
    QVERIFY(h.transport.sent.contains(Build_Select_Secondary({1, 2, 3, 4, 5, 6, 7, -1})));
}

void TestMBusScan::gatewayRefusingItsModeFailsTheScan_data()
{
    // how picks the failure: 0 the gateway refuses the mode, 1 it stays silent, 2 a reply one byte
    // longer than the expected one is fed in by hand.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("leaveAttempts");
    QTest::newRow("other answer") << 0 << 1;
    QTest::newRow("no answer") << 1 << 3;
    QTest::newRow("the right answer with one byte more") << 2 << 1;
}

void TestMBusScan::gatewayRefusingItsModeFailsTheScan()
{
    QFETCH(int, how);
    QFETCH(int, leaveAttempts);
    ScanHarness h;
    h.model.setRefuseModes(how == 0);
    h.model.setSilent(how == 1);
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress)));
    if (how == 2) {
        // One step sends the enable request; clearing pending drops the model's correct reply so
        // only the altered one is read.
        h.machine.step();
        h.transport.pending.clear();
        // UDP_Read accepts the datagram (it fits the buffer) even though its content does not
        // match, so the failure comes from the comparison, not from the size check.
        QVERIFY(h.machine.UDP_Read(QByteArray(AnalyzerEnabled) + 'x'));
    }
    h.run();
    QCOMPARE(h.sink.result, Failed);
    QCOMPARE(h.machine.result(), Failed);
    // The mode was never confirmed and no start event was reported, yet the scan still tries to
    // leave the mode before failing.
    QCOMPARE(h.sink.confirmations, 0);
    QVERIFY(eventsOf(h.sink.events, 1).isEmpty());
    // A silent gateway gets three leave attempts; a gateway that answers, however wrongly, gets
    // one.
    QCOMPARE(h.sentCount(DisableAnalyzer), leaveAttempts);
    QVERIFY(!h.transport.isOpen);
    if (how == 1) // three attempts of a second each, after the second of the start
        QVERIFY2(h.now > 4000 && h.now < 4600, qPrintable(QString::number(h.now)));
}

void TestMBusScan::stopEndsAfterTheCurrentAddressWithTheEndEvent()
{
    ScanHarness h;
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress)));
    // The callback runs each step; Stop_Scan is requested while the machine is in state 10 after
    // the start event and five tries.
    h.run(1000000, [&](int) {
        if (h.machine.state() == 10 && h.sink.events.size() == 6) // addresses 0 to 4 tried
            h.machine.Stop_Scan();
    });
    const QList<ScanEvent> tried = eventsOf(h.sink.events, 2);
    // Six tries, not five: the address in progress when Stop_Scan came is finished and reported
    // before the scan ends with the end event.
    QCOMPARE(tried.size(), 6);
    QCOMPARE(h.sink.events.last(), (ScanEvent{3, 0, 0, KindPrimary}));
    QCOMPARE(h.sink.result, Ok);
    QCOMPARE(h.transport.sent.last(), QByteArray(DisableAnalyzer));
}

void TestMBusScan::abortLeavesTheModeWithoutTheEndEvent()
{
    ScanHarness h;
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress)));
    h.run(1000000, [&](int) {
        // Abort_Scan is requested after the start event and two tries.
        if (h.machine.state() == 10 && h.sink.events.size() == 3)
            h.machine.Abort_Scan();
    });
    // Unlike Stop_Scan, Abort_Scan reports no further try and no end event, yet the finish is
    // still reported once and the mode is still left.
    QCOMPARE(eventsOf(h.sink.events, 2).size(), 2);
    QVERIFY(eventsOf(h.sink.events, 3).isEmpty());
    QCOMPARE(h.sink.finishes, 1);
    QCOMPARE(h.transport.sent.last(), QByteArray(DisableAnalyzer));
    QVERIFY(!h.model.analyzerMode());
}

void TestMBusScan::secondaryStopEndsWithoutTheEndEvent()
{
    ScanHarness h;
    h.model.addWiredMeter(1, 0x12345678, {wiredTelegrams()[0]});
    QVERIFY(h.machine.Start_Scan(wired(saSecondaryAddress)));
    h.run(1000000, [&](int) {
        // Stop is requested once the secondary search is under way, inside states 108 to 123, and
        // only after at least three frames have been sent.
        if (h.machine.state() >= 108 && h.machine.state() < 124 && h.transport.sent.size() >= 3)
            h.machine.Stop_Scan();
    });
    // A stopped secondary scan reports only its start event: no find and no end event, with result
    // Ok.
    QCOMPARE(h.sink.events, (QList<ScanEvent>{{1, 0, 0, KindSecondary}}));
    QCOMPARE(h.sink.result, Ok);
    QCOMPARE(h.transport.sent.last(), QByteArray(DisableAnalyzer));
}

void TestMBusScan::transportThatDoesNotOpenEndsTheScanAtOnce()
{
    ScanHarness h;
    h.transport.refuseOpen = true;
    // Start_Scan still returns true when the transport cannot open; the scan ends at once with
    // TransportFailed, the transport's error text, and nothing sent.
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress)));
    QVERIFY(!h.machine.inScan());
    QCOMPARE(h.sink.result, TransportFailed);
    QCOMPARE(h.sink.errors, QStringList{QStringLiteral("cannot open")});
    QVERIFY(h.transport.sent.isEmpty());
    // Serial scans are refused the same way, with their own message.
    ScanHarness serial;
    WiredScanSettings s = wired(saPrimaryAddress);
    s.SelHard = shSerial;
    QVERIFY(serial.machine.Start_Scan(s));
    QCOMPARE(serial.sink.result, TransportFailed);
}

void TestMBusScan::oversizedAnswerIsDropped()
{
    ScanHarness h;
    h.model.setSilent(true);
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress)));
    h.machine.step();
    // An answer one byte over AnswerBufferSize is rejected outright; the machine stays waiting, so
    // the correct reply that follows is still taken.
    QVERIFY(!h.machine.UDP_Read(QByteArray(AnswerBufferSize + 1, 'x')));
    QVERIFY(h.machine.UDP_Read(QByteArray(AnalyzerEnabled)));
    h.machine.step();
    QCOMPARE(h.machine.state(), 2);
}

void TestMBusScan::startIsRefusedWhileScanning()
{
    ScanHarness h;
    h.model.addWiredMeter(1, 0x1, {wiredTelegrams()[0]});
    QVERIFY(h.machine.Start_Scan(wired(saPrimaryAddress)));
    // A run bounded at 200 steps leaves the scan in progress after it has found the one meter, so
    // the second starts below meet a running scan.
    h.run(200);
    QVERIFY(h.machine.inScan());
    QCOMPARE(h.machine.wiredSlaves().size(), 1);
    QVERIFY(!h.machine.Start_Scan(wired(saSecondaryAddress)));
    QVERIFY(!h.machine.Start_Scan_Wireless(radio(1)));
    // The refused start left the running scan and its meters alone.
    QCOMPARE(h.machine.wiredSlaves().size(), 1);
    QCOMPARE(h.machine.type(), mtWired);
}

void TestMBusScan::wirelessSetUp_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("registers");
    // Modes 1 and 5 write fourteen registers; modes 15 and 17 write the same sequence without 421,
    // 442 and 454. The test checks the exact order, not just the set.
    QTest::newRow("S") << 1
                       << QList<int>{400, 401, 402, 420, 421, 422, 430, 431, 440, 441, 442, 452, 453, 454};
    QTest::newRow("T") << 5
                       << QList<int>{400, 401, 402, 420, 421, 422, 430, 431, 440, 441, 442, 452, 453, 454};
    QTest::newRow("N1") << 15 << QList<int>{400, 401, 402, 420, 422, 430, 431, 440, 441, 452, 453};
    QTest::newRow("N2") << 17 << QList<int>{400, 401, 402, 420, 422, 430, 431, 440, 441, 452, 453};
}

void TestMBusScan::wirelessSetUp()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, registers);
    ScanHarness h;
    const QList<QByteArray> frames = wirelessTelegrams();
    for (const QByteArray &f : frames)
        h.model.addWirelessFrame(f);
    QVERIFY(h.machine.Start_Scan_Wireless(radio(mode)));
    // The local socket is bound to the settings' Port, the same number the gateway is sent to.
    QCOMPARE(h.transport.lastLocalPort, quint16(10000));
    // Listening never ends on its own, so the run is bounded; afterwards the machine must sit in
    // state 134 with one listening reported.
    h.run(200);
    QVERIFY(h.machine.inScan());
    QCOMPARE(h.machine.state(), 134);
    QCOMPARE(h.sink.radio, rmTelit);
    QCOMPARE(h.sink.listenings, 1);
    QCOMPARE(h.model.registerOrder(), registers);
    QCOMPARE(h.model.registers().value(400), mode);
    QCOMPARE(h.model.registers().value(420), 2);
    // Register 402 is compared with a fixed value that the mode does not change.
    QCOMPARE(h.model.registers().value(402), 191);
    QCOMPARE(h.transport.sent.first(), QByteArray(EnableConfiguration));
    QCOMPARE(h.transport.lastPort, quint16(10000));
    // Every frame heard became a meter report.
    QCOMPARE(h.sink.wirelessReports, frames.size());
    QCOMPARE(h.machine.wirelessSlaves().size(), h.sink.wireless.size());
    QVERIFY(h.machine.wirelessSlaves().size() >= 3);

    h.machine.Stop_Scan();
    h.run();
    QCOMPARE(h.sink.result, Ok);
    QCOMPARE(h.transport.sent.last(), QByteArray(DisableConfiguration));
    QVERIFY(!h.model.configurationMode());
    // A wireless scan reports no progress events; only a wired scan does.
    QVERIFY(h.sink.events.isEmpty());
}

void TestMBusScan::wirelessRadioModuleRefusingACommandFails()
{
    ScanHarness h;
    // The model refuses the write to 422. The recorded order ends at 421, so a refused register is
    // not recorded and no later register is written.
    h.model.setRefusedRegister(422);
    QVERIFY(h.machine.Start_Scan_Wireless(radio(1)));
    h.run();
    QCOMPARE(h.sink.result, Failed);
    QCOMPARE(h.model.registerOrder().last(), 421);
    // After the refusal the machine leaves configuration mode once and never reaches listening.
    QCOMPARE(h.sentCount(DisableConfiguration), 1);
    QCOMPARE(h.sink.listenings, 0);
}

void TestMBusScan::wirelessKeyLoading()
{
    ScanHarness h;
    const QList<QByteArray> frames = wirelessTelegrams();
    // The third wireless telegram is the one the meter list marks as encrypted.
    const QByteArray encrypted = frames[2];
    h.model.addWirelessFrame(encrypted);
    QVERIFY(h.machine.Start_Scan_Wireless(radio(1)));
    h.run(200);
    QCOMPARE(h.machine.wirelessSlaves().size(), 1);
    const TSlave_wMBus meter = h.machine.wirelessSlaves()[0];
    QVERIFY(meter.Cripted);

    WirelessKey key;
    for (int i = 0; i < 16; ++i)
        key[i] = quint8(0xA0 + i);
    // Inserting the key is accepted only while listening; it reports (0, true) at once, updates
    // the meter copy with the key, and moves the machine to state 200 to load it.
    QVERIFY(h.machine.Insert_Wireless_Key(0, key));
    QCOMPARE(h.sink.keys, (QList<std::pair<int, bool>>{{0, true}}));
    QVERIFY(h.sink.wireless[0].Enable_Key);
    QCOMPARE(h.sink.wireless[0].Key[15], quint8(0xAF));
    QCOMPARE(h.machine.state(), 200);
    h.run(200);
    // After loading, the machine returns to listening, so the listening signal has fired twice.
    QCOMPARE(h.machine.state(), 134);
    QCOMPARE(h.sink.listenings, 2);
    const QMap<int, int> &r = h.model.registers();
    // The manufacturer is written low byte first into 461 and 462.
    QCOMPARE(r.value(461), meter.LLA_Manufacturer & 0xFF);
    QCOMPARE(r.value(462), meter.LLA_Manufacturer >> 8);
    // The 32-bit address goes into 463 to 466, least significant byte first; for address
    // 0x12345678 that is 78, 56, 34, 12.
    for (int b = 0; b < 4; ++b)
        QCOMPARE(r.value(463 + b), int((meter.LLA_Address >> (8 * b)) & 0xFF));
    QCOMPARE(r.value(467), int(meter.LLA_Version));
    QCOMPARE(r.value(468), int(meter.LLA_DeviceType));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(r.value(470 + i), 0xA0 + i);
    // Register 460 is written last of all, with 5, after the meter data and the key.
    QCOMPARE(h.model.registerOrder().last(), 460);
    QCOMPARE(r.value(460), 5);
    // "ATO\r" is sent once for each time listening starts, so two listenings give two.
    QCOMPARE(h.sentCount("ATO\r"), 2);
}

void TestMBusScan::wirelessKeyOutsideListeningIsRefused()
{
    ScanHarness h;
    h.model.addWirelessFrame(wirelessTelegrams()[2]);
    WirelessKey key{};
    key.fill(0x11);
    // Each refused insert still reports (index, false); the three refusals below add three entries
    // to keys.
    QVERIFY(!h.machine.Insert_Wireless_Key(0, key)); // no scan
    QVERIFY(h.machine.Start_Scan_Wireless(radio(1)));
    // After three steps the machine is still setting up the radio, so a key is refused there too.
    h.run(3);
    QVERIFY(!h.machine.Insert_Wireless_Key(0, key)); // setting up
    h.run(200);
    // Index 5 is past the one meter heard, so it is refused, and meter 0 keeps a disabled all-zero
    // key.
    QVERIFY(!h.machine.Insert_Wireless_Key(5, key)); // no such meter
    QVERIFY(!h.machine.wirelessSlaves()[0].Enable_Key);
    QCOMPARE(h.machine.wirelessSlaves()[0].Key[0], quint8(0));
    QCOMPARE(h.sink.keys, (QList<std::pair<int, bool>>{{0, false}, {0, false}, {5, false}}));
}

void TestMBusScan::wirelessFramesOfTheWrongLengthAreDropped()
{
    ScanHarness h;
    QVERIFY(h.machine.Start_Scan_Wireless(radio(1)));
    h.run(200);
    QCOMPARE(h.machine.state(), 134);
    QByteArray frame = wirelessTelegrams()[0];
    // A frame one byte longer or shorter than the decoded length is dropped; UDP_Read returns
    // false and no report is made.
    QVERIFY(!h.machine.UDP_Read(frame + '\0'));
    QVERIFY(!h.machine.UDP_Read(frame.left(frame.size() - 1)));
    QCOMPARE(h.sink.wirelessReports, 0);
    // The unaltered frame is accepted and yields exactly one report.
    h.machine.UDP_Read(frame);
    QCOMPARE(h.sink.wirelessReports, 1);
}

void TestMBusScan::radioCraftsIsRecognisedAndIdle()
{
    ScanHarness h;
    h.model.setRadio(MBusGatewayModel::Radio::RadioCrafts);
    QVERIFY(h.machine.Start_Scan_Wireless(radio(1)));
    h.run(50);
    // Detecting a RadioCrafts module takes the machine to state 300. No register is written and it
    // waits there until aborted, which still ends with Ok and leaves configuration mode.
    QCOMPARE(h.machine.state(), 300);
    QCOMPARE(h.sink.radio, rmRadioCrafts);
    QVERIFY(h.model.registerOrder().isEmpty());
    h.machine.Abort_Scan();
    h.run();
    QCOMPARE(h.sink.result, Ok);
    QCOMPARE(h.transport.sent.last(), QByteArray(DisableConfiguration));
}

void TestMBusScan::progressLines_data()
{
    QTest::addColumn<ScanEvent>("event");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notFound");
    // A silent primary address prints "[NOT FOUND]" after a tab and sets notFound; a found one
    // prints the same prefix and tab alone.
    QTest::newRow("silent primary address") << ScanEvent{2, 7, 0, 1} << "ID = 7\t[NOT FOUND]" << true;
    QTest::newRow("found primary address") << ScanEvent{2, 8, 1, 1} << "ID = 8\t" << false;
    QTest::newRow("secondary") << ScanEvent{2, 0x12345678, 1, 2} << "ID = 12345678" << false;
    // Secondary identifiers print as eight hex digits, so 0x99999999 reads 99999999 and 0x42 is
    // zero-padded to 00000042.
    QTest::newRow("secondary, top bit set") << ScanEvent{2, 0x99999999, 1, 2} << "ID = 99999999" << false;
    QTest::newRow("secondary, leading zeros") << ScanEvent{2, 0x42, 1, 2} << "ID = 00000042" << false;
    QTest::newRow("secondary start") << ScanEvent{1, 0, 0, 2} << "Start Scan By Secondary Address" << false;
    QTest::newRow("secondary end") << ScanEvent{3, 0, 0, 2} << "Finish Scan By Secondary Address" << false;
}

void TestMBusScan::progressLines()
{
    QFETCH(ScanEvent, event);
    QFETCH(QString, text);
    QFETCH(bool, notFound);
    TextTable texts;
    Build_English_Texts(texts);
    const auto line = Slave_List_Line(event, texts);
    QVERIFY(line);
    QCOMPARE(line->text, text);
    QCOMPARE(line->notFound, notFound);
    // Start and end events of a primary scan (kind 1) give no line at all; only the secondary kind
    // prints them.
    QVERIFY(!Slave_List_Line({1, 0, 0, 1}, texts));
    QVERIFY(!Slave_List_Line({3, 0, 0, 1}, texts));
}

// What the scanner reported, received on the test's thread as the window receives it: queued. (A signal
// spy would record on the scanner's thread.)
struct Reports : QObject {
    // Each connect names this as receiver, so the slot runs on the receiver's thread; the lists
    // below are written only there.
    explicit Reports(TMBusScanDecode &scanner)
    {
        connect(&scanner, &TMBusScanDecode::Slave_List, this,
                [this](const ScanEvent &e) { lines.append(e); });
        connect(&scanner, &TMBusScanDecode::Wired_Meter, this, [this](int i, const TSlave_MBus &m) {
            wired.append({i, m});
        });
        connect(&scanner, &TMBusScanDecode::Wireless_Meter, this, [this](int i, const TSlave_wMBus &m) {
            wireless.append({i, m});
        });
        connect(&scanner, &TMBusScanDecode::Key_Inserted, this, [this](int i, bool ok) {
            keys.append({i, ok});
        });
        connect(&scanner, &TMBusScanDecode::Listening, this, [this] { ++listenings; });
        connect(&scanner, &TMBusScanDecode::Mode_Confirmed, this, [this] { ++confirmations; });
        connect(&scanner, &TMBusScanDecode::Scan_Error, this, [this](const QString &e) { errors.append(e); });
        connect(&scanner, &TMBusScanDecode::Scan_Finished, this,
                [this](TMBusType type, Result result, const QList<TSlave_MBus> &meters) {
                    // Keeps the meter list passed with Scan_Finished, a value the test's thread
                    // holds on its own.
                    finished.append({type, result, meters});
                });
    }
    // One entry per Scan_Finished; tests count entries to tell how many scans ended.
    struct Finish {
        TMBusType type;
        Result result;
        QList<TSlave_MBus> meters;
    };
    QList<ScanEvent> lines;
    QList<std::pair<int, TSlave_MBus>> wired;
    QList<std::pair<int, TSlave_wMBus>> wireless;
    QList<std::pair<int, bool>> keys;
    int listenings = 0;
    int confirmations = 0;
    QStringList errors;
    QList<Finish> finished;
};

// The real thing: the scanner on its thread, its socket on 127.0.0.1, the simulated gateway's UDP face on
// another port.
void TestMBusScan::scannerThreadOverUdp()
{
    MBusFace face;
    face.model().addWiredMeter(1, 0x12345678, {wiredTelegrams()[0]});
    face.model().addWiredMeter(2, 0x87654321, {wiredTelegrams()[1]});
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    // Endpoints are the local address, local port 0 (any free port) and the port the simulated
    // gateway listens on.
    TMBusScanDecode scanner({QHostAddress::LocalHost, 0, face.port()});
    Reports r(scanner);

    QVERIFY(scanner.Start_Scan(wired(saSecondaryAddress)));
    QVERIFY(scanner.In_Scan());
    // The second start comes while the first scan runs, so it is refused without disturbing it.
    QVERIFY(!scanner.Start_Scan(wired(saSecondaryAddress)));
    // Reports arrive queued, so the test must wait for them; a secondary scan over UDP can take
    // many seconds.
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 30000);
    QVERIFY(!scanner.In_Scan());
    QCOMPARE(scanner.Result(), Ok);
    QCOMPARE(r.finished[0].result, Ok);
    QCOMPARE(r.confirmations, 1);
    QCOMPARE(r.wired.size(), 2);
    const QList<TSlave_MBus> all = r.finished[0].meters;
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].Secondary_Addresss, QStringLiteral("87654321"));
    QCOMPARE(r.lines.last(), (ScanEvent{3, 0, 0, 2}));
    QVERIFY(!face.model().analyzerMode());

    // The copies the window holds are its own: the next scan's clearing does not touch them.
    QVERIFY(scanner.Start_Scan(wired(saSecondaryAddress)));
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 2, 30000);
    // all was copied before the second scan cleared the scanner's list; its record count must
    // still equal the first Wired_Meter copy and not be empty.
    QCOMPARE(all[0].List_Var.size(), r.wired.first().second.List_Var.size());
    QVERIFY(!all[0].List_Var.isEmpty());
}

void TestMBusScan::pauseMidScanLeavesTheGatewayModeFirst()
{
    MBusFace face;
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    TMBusScanDecode scanner({QHostAddress::LocalHost, 0, face.port()});
    Reports r(scanner);
    WiredScanSettings s = wired(saPrimaryAddress);
    s.Baud = 300000; // short time-outs: 260 ms an address
    QVERIFY(scanner.Start_Scan(s));
    // Waits for at least the start event and one try, so the gateway is surely in analyzer mode
    // when the pause comes.
    QTRY_VERIFY_WITH_TIMEOUT(r.lines.size() >= 2, 10000);
    QVERIFY(face.model().analyzerMode());
    // Pausing mid-scan ends the scan with Ok after the mode is left, so DisableAnalyzer is the
    // gateway's last request.
    scanner.Pause();
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 10000);
    QCOMPARE(r.finished[0].result, Ok);
    QVERIFY(!face.model().analyzerMode());
    QCOMPARE(face.model().requests().last(), QByteArray(DisableAnalyzer));
    // Paused: a new scan is accepted but takes no step until resumed.
    QVERIFY(scanner.Start_Scan(s));
    // While paused, the new scan sends nothing for 300 ms; Resume lets it enter the mode again.
    QTest::qWait(300);
    QCOMPARE(face.model().requests().last(), QByteArray(DisableAnalyzer));
    scanner.Resume();
    QTRY_VERIFY_WITH_TIMEOUT(face.model().analyzerMode(), 5000);
    scanner.Abort_Scan();
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 2, 10000);
}

void TestMBusScan::destroyingTheScannerMidScanLeavesTheGatewayMode()
{
    MBusFace face;
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    {
        TMBusScanDecode scanner({QHostAddress::LocalHost, 0, face.port()});
        Reports r(scanner);
        QVERIFY(scanner.Start_Scan(wired(saPrimaryAddress)));
        QTRY_VERIFY_WITH_TIMEOUT(r.lines.size() >= 1, 10000);
        // A changed gateway port applies to the next scan, not to this one.
        scanner.Set_Endpoints({QHostAddress::LocalHost, 0, quint16(face.port() + 1)});
        QTest::qWait(100);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!face.model().analyzerMode(), 5000);
    QCOMPARE(face.model().requests().last(), QByteArray(DisableAnalyzer));
}

void TestMBusScan::wirelessScanOverUdpWithAKey()
{
    // Both ends use the same port number, as the gateway does: the simulator on 127.0.0.2.
    MBusFace face;
    face.model().addWirelessFrame(wirelessTelegrams()[2]);
    face.setFrameInterval(100);
    const QHostAddress simAddress(QStringLiteral("127.0.0.2"));
    if (!face.listen(simAddress, 0))
        QSKIP("127.0.0.2 cannot be bound here");
    // Gateway port 0 here; the wireless settings below carry the address and port the scan
    // actually uses.
    TMBusScanDecode scanner({QHostAddress::LocalHost, 0, 0});
    Reports r(scanner);
    WirelessScanSettings s = radio(15);
    s.IP_COM = simAddress.toString();
    s.Port = face.port();
    QVERIFY(scanner.Start_Scan_Wireless(s));
    QTRY_VERIFY_WITH_TIMEOUT(!r.wireless.isEmpty(), 10000);
    QVERIFY(r.wireless.first().second.Cripted);
    WirelessKey key;
    key.fill(0x5A);
    scanner.Insert_Wireless_Key(0, key);
    QTRY_COMPARE_WITH_TIMEOUT(r.keys.size(), 1, 5000);
    QCOMPARE(r.keys.first(), (std::pair<int, bool>{0, true}));
    QTRY_COMPARE_WITH_TIMEOUT(r.listenings, 2, 10000);
    // Register 485 is the last of the sixteen key bytes (470 + 15), all set to 0x5A.
    QCOMPARE(face.model().registers().value(485), 0x5A);
    // The fresh copy after the key carries it, for the export.
    bool withKey = false;
    // Looks through every wireless report, since the report sent after the key is not guaranteed
    // to be the last one.
    for (const auto &[index, meter] : std::as_const(r.wireless))
        withKey = withKey || meter.Enable_Key;
    QVERIFY(withKey);
    scanner.Stop_Scan();
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 5000);
    QCOMPARE(r.finished[0].type, mtWireless);
    QVERIFY(!face.model().configurationMode());
}

void TestMBusScan::privilegedWirelessPortGivesAClearMessage()
{
    TMBusScanDecode scanner({QHostAddress::LocalHost, 0, 0});
    Reports r(scanner);
    // A port another socket holds cannot be bound by anyone, root included.
    QUdpSocket holder;
    // Port 0 makes the OS pick a free port; holding it makes the scanner's bind on the same port
    // fail for any user.
    QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
    WirelessScanSettings s = radio(1);
    s.Port = holder.localPort();
    QVERIFY(scanner.Start_Scan_Wireless(s));
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 5000);
    QCOMPARE(r.finished[0].result, TransportFailed);
    QCOMPARE(r.errors.size(), 1);
    // The error text names the port that could not be bound.
    QVERIFY(r.errors.first().contains(QString::number(s.Port)));
    QVERIFY(!scanner.In_Scan());

    s.Port = 1000;
    QUdpSocket probe;
    // If this user can bind port 1000, the failure under test cannot happen, so the rest is
    // skipped.
    if (probe.bind(QHostAddress::LocalHost, s.Port))
        QSKIP("this user may bind ports below 1024");
    QVERIFY(scanner.Start_Scan_Wireless(s));
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 2, 5000);
    // For a port below 1024 the message mentions the 1024 limit instead.
    QVERIFY(r.errors.last().contains(QStringLiteral("1024")));
}

void TestMBusScan::commandLineScan()
{
    MBusFace face;
    face.model().addWiredMeter(3, 0x12345678, {wiredTelegrams()[0]});
    face.model().addWiredMeter(4, 0x12345679, {wiredTelegrams()[1]});
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("net.xml"));
    const QString results = dir.filePath(QStringLiteral("scan.xml"));
    QProcess cli;
    // A secondary scan with SND_NKE, exporting the network file and writing the results file,
    // against the simulated gateway on a free port.
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
              {QStringLiteral("scan"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
               QStringLiteral("--gateway-port"), QString::number(face.port()), QStringLiteral("--local-port"),
               QStringLiteral("0"), QStringLiteral("--secondary"), QStringLiteral("--snd-nke"),
               QStringLiteral("--export"), exported, QStringLiteral("--results"), results});
    // The simulated gateway answers from this thread's event loop while the tool runs.
    QSignalSpy done(&cli, &QProcess::finished);
    // QSignalSpy::wait returns on the next finished signal, so the same spy serves the second run
    // below.
    QVERIFY(done.wait(60000));
    QCOMPARE(cli.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Only the first five lines are compared; anything the tool prints after the slave count is
    // not checked.
    QCOMPARE(lines.mid(0, 5),
             (QStringList{QStringLiteral("Start Scan By Secondary Address"), QStringLiteral("ID = 12345678"),
                          QStringLiteral("ID = 12345679"), QStringLiteral("Finish Scan By Secondary Address"),
                          QStringLiteral("Number of Slaves: 2")}));
    // With --snd-nke the tool sends SND_NKE to SelectedAddress, the address a selected meter
    // answers on.
    QVERIFY(face.model().requests().contains(Build_SND_NKE(SelectedAddress)));
    QFile net(exported);
    QVERIFY(net.open(QIODevice::ReadOnly));
    const QByteArray xml = net.readAll();
    // The export starts with the node for the meter at primary address 3, flagged to send SND_NKE.
    QVERIFY(
        xml.startsWith("<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"3\" ID_Secondary=\"12345678\" "
                       "Node_ID_Type=\"1\" Descrizione=\"ZTQ\" Send_SND_NKE=\"1\""));
    QVERIFY(QFile::exists(results));

    // A gateway that does not answer: the window's message and a failing exit status.
    MBusFace silent;
    silent.model().setSilent(true);
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
              {QStringLiteral("scan"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
               QStringLiteral("--gateway-port"), QString::number(silent.port()),
               QStringLiteral("--local-port"), QStringLiteral("0")});
    QVERIFY(done.wait(60000));
    QCOMPARE(cli.exitCode(), 1);
    // A silent gateway gives exit status 1 and an error about the device not being found.
    QVERIFY(cli.readAllStandardError().contains("Error! Device Analyzer not found"));
}

void TestMBusScan::simulatorProgramChecksItsMeters()
{
    const QString telegramFile = QStringLiteral(FABRION_TEST_DATA "/mbus/wired.txt");
    // Each argument set is invalid in one way: address 251 (beyond the 250 the scan tries), a
    // missing telegram file, a non-digit in the identifier, or an unknown radio name.
    const QStringList bad[] = {
        {QStringLiteral("--meter"), QStringLiteral("251:12345678:") + telegramFile},
        {QStringLiteral("--meter"), QStringLiteral("1:12345678:/nonexistent/telegrams.txt")},
        {QStringLiteral("--meter"), QStringLiteral("1:1234567G:") + telegramFile},
        {QStringLiteral("--radio"), QStringLiteral("other")}};
    for (const QStringList &args : bad) {
        QProcess program;
        program.start(QStringLiteral(FABRION_BIN_DIR "/gateway-sim"), args);
        QVERIFY(program.waitForFinished(10000));
        // Every rejected argument set must end the program with status 2 and print an error.
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(!program.readAllStandardError().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestMBusScan)
#include "tst_mbusscan.moc"
