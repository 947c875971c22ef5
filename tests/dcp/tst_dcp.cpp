/*
 * Checks the DCP codec and client against exact bytes. Requests are built and compared byte for
 * byte with frames written out in hex, and hand-made device answers are parsed field by field.
 * Frames built by the device-side encoders (identifyResponse, setResponse, notSupportedResponse)
 * are fed back through parseFrame and the answer parsers, so each side is checked against the
 * other. The client tests drive DcpClient through FakeDcpTransport, whose deliver emits a frame at
 * once, so signals caused by an answer can be counted right after the call, while timeouts are
 * awaited with QSignalSpy::wait. Station name, MAC and error-text rules are checked through
 * table-driven rows.
 */
#include "FakeDcpTransport.h"
#include "dcp/DcpClient.h"
#include "dcp/DcpCodec.h"

#include <QtTest>

using namespace Dcp;

namespace {

// Turns spaced hex text into bytes; the blanks only group the fields for the reader, so "88 92"
// gives the two bytes 0x88 0x92.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Zero-fills a frame up to MinFrameLength, as a short Ethernet frame is padded on the wire; frames
// already that long are returned unchanged. The identify request below comes out at 60 bytes after
// this.
QByteArray padded(QByteArray bytes)
{
    if (bytes.size() < MinFrameLength)
        bytes.append(QByteArray(MinFrameLength - bytes.size(), '\0'));
    return bytes;
}

// Answers built with this destination are addressed to the fake transport's own MAC, so they are
// the ones the client must accept.
constexpr Mac controller = FakeDcpTransport::Controller;
constexpr Mac gateway{0x00, 0x0e, 0xcf, 0x12, 0x34, 0x56};

// An Identify answer of a gateway written out by hand, block by block, as a device sends it: type of
// station (odd length, so padded), station name, device ID, role, and the IP parameter last.
QByteArray handMadeIdentifyAnswer(bool vlan = false)
{
    // Each block is option, suboption, a two-byte length, then the two-byte block info and the
    // value; the length counts the block info and the value but not the pad. Worked: the type of
    // station is 2 + 7 = 9 bytes, odd, so one zero byte follows and the block takes 4 + 9 + 1 = 14
    // bytes.
    QByteArray blocks = hex("02 01 00 09 00 00") + "GS318-Q" + QByteArray(1, '\0') // 9 = info + 7 chars, pad
                        + hex("02 02 00 0c 00 00") + "gateway-01"                  // 12 = info + 10
                        + hex("02 03 00 06 00 00 0a 5c 01 ac") // vendor 0x0A5C, device 0x01AC
                        + hex("02 04 00 04 00 00 01 00")       // IO device
                        + hex("01 02 00 0e 00 01 c0 a8 00 05 ff ff ff 00 c0 a8 00 01");
    // Destination (the controller), source (the gateway), an optional 4-byte VLAN tag that pushes
    // every later field along, then the EtherType, frame ID, service and service type bytes, Xid
    // 0x2a, two reserved bytes and the two-byte data length taken from the block bytes, 66 here.
    const QByteArray header =
        hex("02 00 00 00 00 01 00 0e cf 12 34 56") + (vlan ? hex("81 00 00 05") : QByteArray()) +
        hex("88 92 fe ff 05 01 00 00 00 2a 00 00") + char(blocks.size() >> 8) + char(blocks.size() & 0xFF);
    return padded(header + blocks);
}

// Builds a device that carries only a MAC and a station name, enough for the client to report it
// and tell it apart by MAC.
Device namedDevice(const Mac &mac, const QByteArray &name)
{
    Device d;
    d.mac = mac;
    d.hasStationName = true;
    d.stationName = name;
    return d;
}

} // namespace

class TestDcp : public QObject {
    Q_OBJECT

private slots:
    // Expected bytes: multicast destination, controller source, EtherType, frame ID, service and
    // type, Xid 0x01020304, response delay factor 10, data length 4, and one block ff ff of length
    // 0 that selects all devices. Offset 23 is the low byte of the delay factor, so a factor of 0
    // asked for comes out as 1.
    void identifyRequestBytes()
    {
        const QByteArray expected = padded(hex("01 0e cf 00 00 00  02 00 00 00 00 01  88 92  fe fe  05 00"
                                               "01 02 03 04  00 0a  00 04  ff ff 00 00"));
        QCOMPARE(identifyAllRequest(controller, 0x01020304, 10).toHex(' '), expected.toHex(' '));
        QCOMPARE(identifyAllRequest(controller, 0x01020304, 10).size(), 60);
        // The factor is kept within what the protocol allows.
        QCOMPARE(quint8(identifyAllRequest(controller, 1, 0)[23]), quint8(1));
    }

    // Each row gives a wait in milliseconds and the factor the codec must pick. Worked: 1000 ms
    // gives 50, so the slowest device answers after about 10 × 50 = 500 ms, half the wait. 6400 is
    // the largest factor kept, reached here by a wait of 1000000 ms, and 10 ms gives the smallest,
    // 1.
    void responseDelayFactor_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("factor");
        QTest::newRow("short wait: no spread") << 10 << 1;
        QTest::newRow("one second") << 1000 << 50;
        QTest::newRow("three seconds") << 3000 << 150;
        QTest::newRow("beyond the protocol's largest") << 1000000 << 6400;
    }
    // The bound is skipped for the two clamped ends, 1 and 6400, where the clamp and not the wait
    // fixes the value; for 3000 ms the factor is 150 and 1500 <= 1500 holds exactly.
    void responseDelayFactor()
    {
        QFETCH(int, timeoutMs);
        QFETCH(int, factor);
        QCOMPARE(int(responseDelayFactorFor(timeoutMs)), factor);
        // Every device answers within a tenth of the wait at the most (10 ms x F <= timeout / 10 x 10).
        QVERIFY(factor == 1 || factor == 6400 || 10 * factor <= timeoutMs / 2);
    }

    // The shared head is gateway destination, controller source, EtherType, frame ID, a set
    // request, Xid 0x10 and two reserved bytes; each row then adds the data length and one block.
    // For "gw-1" the block length is 2 + 4 = 6 and the data length 4 + 6 = 10; qualifier 1 stores
    // permanently and 0 temporarily.
    void setRequestBytes_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head =
            hex("00 0e cf 12 34 56  02 00 00 00 00 01  88 92  fe fd  04 00  00 00 00 10  00 00");
        QTest::newRow("name, permanent, even")
            << setStationNameRequest(gateway, controller, 0x10, "gw-1", Storage::Permanent)
            << padded(head + hex("00 0a  02 02 00 06 00 01") + "gw-1");
        // For "gw1" the block length is 2 + 3 = 5, but one zero byte keeps the block even, so the
        // data length is 4 + 5 + 1 = 10.
        QTest::newRow("name, temporary, odd: padded, the pad counted in the data length only")
            << setStationNameRequest(gateway, controller, 0x10, "gw1", Storage::Temporary)
            << padded(head + hex("00 0a  02 02 00 05 00 00") + "gw1" + QByteArray(1, '\0'));
        // Address, mask and gateway take four bytes each: block length 2 + 12 = 14 (0x0e), data
        // length 4 + 14 = 18 (0x12).
        QTest::newRow("address, permanent")
            << setIpRequest(gateway, controller, 0x10, {0xc0a80005, 0xffffff00, 0xc0a80001},
                            Storage::Permanent)
            << padded(head + hex("00 12  01 02 00 0e 00 01 c0 a8 00 05 ff ff ff 00 c0 a8 00 01"));
        // The signal block holds qualifier 0 and the two value bytes 01 00 expected for a flash;
        // block length 4, data length 8.
        QTest::newRow("signal: flash") << signalRequest(gateway, controller, 0x10)
                                       << padded(head + hex("00 08  05 03 00 04 00 00 01 00"));
    }
    void setRequestBytes()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    }

    // Run once plain and once with a VLAN tag, so the parser must find the EtherType after the tag
    // and read the same five blocks either way.
    void identifyAnswerWithEveryBlock_data()
    {
        QTest::addColumn<bool>("vlan");
        QTest::newRow("untagged") << false;
        QTest::newRow("VLAN-tagged") << true;
    }
    void identifyAnswerWithEveryBlock()
    {
        QFETCH(bool, vlan);
        // Filled by the parsers on refusal; QVERIFY2 prints it, so a failing row shows the
        // parser's own reason.
        QString why;
        const auto frame = parseFrame(handMadeIdentifyAnswer(vlan), &why);
        QVERIFY2(frame, qPrintable(why));
        QCOMPARE(frame->xid, 0x2aU);
        QCOMPARE(frame->blocks.size(), 5);
        const auto device = parseIdentifyResponse(*frame, &why);
        QVERIFY2(device, qPrintable(why));
        QCOMPARE(macText(device->mac), QStringLiteral("00:0e:cf:12:34:56"));
        QCOMPARE(device->typeOfStation, QByteArray("GS318-Q"));
        QCOMPARE(device->stationName, QByteArray("gateway-01"));
        QVERIFY(device->hasDeviceId);
        QCOMPARE(device->vendorId, quint16(0x0A5C));
        QCOMPARE(device->deviceId, quint16(0x01AC));
        QCOMPARE(device->role, quint8(Role::IoDevice));
        QCOMPARE(roleText(device->role), QStringLiteral("IO device"));
        QVERIFY(device->hasIp);
        QVERIFY(!device->ipConflict);
        QCOMPARE(ipv4Text(device->ip.address), QStringLiteral("192.168.0.5"));
        QCOMPARE(ipv4Text(device->ip.mask), QStringLiteral("255.255.255.0"));
        QCOMPARE(ipv4Text(device->ip.gateway), QStringLiteral("192.168.0.1"));
    }

    void fullIpSuiteAndConflict()
    {
        const QByteArray blocks = hex("01 03 00 1e 00 80  0a 00 00 07 ff 00 00 00 0a 00 00 01  0a 00 00 35 "
                                      "00 00 00 00 00 00 00 00 08 08 08 08");
        // The one-byte data length char(blocks.size()) is enough because the block is 4 + 30 = 34
        // bytes, well below 256; the high byte is written as 0.
        const QByteArray bytes =
            padded(hex("02 00 00 00 00 01 00 0e cf 12 34 56 88 92 fe ff 05 01 00 00 00 01 00 00") + char(0) +
                   char(blocks.size()) + blocks);
        const auto device = parseIdentifyResponse(*parseFrame(bytes));
        QVERIFY(device);
        QVERIFY(device->ipConflict);
        QCOMPARE(ipv4Text(device->ip.address), QStringLiteral("10.0.0.7"));
        QCOMPARE(device->dnsServers, (QList<quint32>{0x0a000035, 0x08080808}));
        QVERIFY(!device->hasStationName);
    }

    // Whatever identifyResponse writes for a device, parseIdentifyResponse must give back, and a
    // set request built here must parse as one item with qualifier 1 and the plain name.
    void roundTripThroughTheDeviceSide()
    {
        Device device;
        device.mac = gateway;
        device.hasStationName = true;
        device.stationName = "plc.line-2";
        device.hasIp = true;
        device.ip = {0x7f000002, 0xff000000, 0};
        device.hasRole = true;
        device.role = Role::IoDevice | Role::IoSupervisor;
        const auto parsed = parseIdentifyResponse(*parseFrame(identifyResponse(device, controller, 7)));
        QVERIFY(parsed);
        QCOMPARE(parsed->stationName, device.stationName);
        QCOMPARE(parsed->ip.address, device.ip.address);
        // Two role bits come back as one comma-separated text, in the order shown.
        QCOMPARE(roleText(parsed->role), QStringLiteral("IO device, IO supervisor"));

        const auto request = parseSetRequest(
            *parseFrame(setStationNameRequest(gateway, controller, 9, "abc", Storage::Permanent)));
        QVERIFY(request);
        QCOMPARE(request->items.size(), 1);
        QCOMPARE(request->items[0].qualifier, quint16(1));
        QCOMPARE(request->items[0].value, QByteArray("abc"));
    }

    // The head stops after the service byte, so each row supplies the service type: 01 in the two
    // answers, 05 in the not-supported one, which also carries data length 0. In the answers the
    // single block 05 04 of length 3 holds option 2, suboption 2 and the error byte, plus one pad
    // byte.
    void setAnswers_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("notSupported");
        QTest::addColumn<int>("error");
        const QByteArray head = hex("02 00 00 00 00 01 00 0e cf 12 34 56 88 92 fe fd 04");
        QTest::newRow("accepted") << padded(head + hex("01 00 00 00 10 00 00 00 08 05 04 00 03 02 02 00 00"))
                                  << false << 0;
        QTest::newRow("refused: suboption not set")
            << padded(head + hex("01 00 00 00 10 00 00 00 08 05 04 00 03 02 02 03 00")) << false << 3;
        QTest::newRow("service not supported")
            << padded(head + hex("05 00 00 00 10 00 00 00 00 00")) << true << -1;
    }
    void setAnswers()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, notSupported);
        QFETCH(int, error);
        QString why;
        const auto response = parseSetResponse(*parseFrame(frame), &why);
        QVERIFY2(response, qPrintable(why));
        QCOMPARE(response->serviceNotSupported, notSupported);
        // A not-supported answer carries no results, so the per-block checks apply only to the
        // other rows.
        if (!notSupported) {
            QCOMPARE(response->results.size(), 1);
            QCOMPARE(response->results[0].option, quint8(2));
            QCOMPARE(response->results[0].suboption, quint8(2));
            QCOMPARE(int(response->results[0].error), error);
        }
    }

    // Known codes map to fixed words; an unknown code such as 9 falls back to "error 9".
    void errorTexts()
    {
        QCOMPARE(errorText(0), QStringLiteral("ok"));
        QCOMPARE(errorText(3), QStringLiteral("suboption not set"));
        QCOMPARE(errorText(6), QStringLiteral("in operation"));
        QCOMPARE(errorText(9), QStringLiteral("error 9"));
    }

    // The fake's deliver emits at once, so deviceFound is counted right after the deliveries,
    // while identifyFinished comes only after the 200 ms wait and has to be awaited.
    void identifyCollectsOnlyAnswersToItsOwnRequest()
    {
        FakeDcpTransport transport;
        DcpClient client(transport);
        QVERIFY(!client.identify(100)); // nothing is sent before the interface is open
        transport.open(QStringLiteral("veth0"));
        QSignalSpy found(&client, &DcpClient::deviceFound);
        QSignalSpy finished(&client, &DcpClient::identifyFinished);
        QVERIFY(client.identify(200));
        QVERIFY(!client.identify(200)); // one request at a time
        QCOMPARE(transport.sent.size(), 1);
        // The Xid is read back from the sent request, since the client chooses it; the answers
        // below are built to match or miss it.
        const quint32 xid = parseFrame(transport.sent[0])->xid;
        constexpr Mac other{0x00, 0x0e, 0xcf, 0, 0, 2};
        // Only the first and last of these five answers count, so deviceFound fires twice: the
        // repeat is dropped by its MAC, and the answers to Xid + 1 or to another destination are
        // ignored.
        transport.deliver(identifyResponse(namedDevice(gateway, "gw"), controller, xid));
        transport.deliver(identifyResponse(namedDevice(gateway, "gw"), controller, xid));     // a repeat
        transport.deliver(identifyResponse(namedDevice(other, "late"), controller, xid + 1)); // another Xid
        transport.deliver(identifyResponse(namedDevice(other, "not-ours"), Mac{0x02, 0, 0, 0, 0, 9}, xid));
        transport.deliver(identifyResponse(namedDevice(other, "second"), controller, xid));
        QCOMPARE(found.size(), 2);
        QVERIFY(finished.wait(2000));
        // identifyFinished carries the devices in arrival order, so "gw" precedes "second".
        const auto devices = finished[0][0].value<QList<Device>>();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0].stationName, QByteArray("gw"));
        QCOMPARE(devices[1].stationName, QByteArray("second"));
    }

    // Each row makes the gateway answer with an error code, with not-supported, or not at all; the
    // outcome and the text for the user must follow from that one answer.
    void setAnswersAreMatchedToTheDevice_data()
    {
        QTest::addColumn<int>("answer"); // -1 silence, -2 not supported, else the error code
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        QTest::newRow("accepted") << 0 << int(DcpClient::Outcome::Accepted) << "ok";
        QTest::newRow("refused") << 6 << int(DcpClient::Outcome::Refused) << "in operation";
        QTest::newRow("not supported")
            << -2 << int(DcpClient::Outcome::NotSupported) << "the device does not support this service";
        QTest::newRow("silence") << -1 << int(DcpClient::Outcome::NoAnswer) << "the device did not answer";
    }
    void setAnswersAreMatchedToTheDevice()
    {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        FakeDcpTransport transport;
        // An empty interface name still opens the fake; only `denied` makes it fail.
        transport.open({});
        DcpClient client(transport);
        QSignalSpy finished(&client, &DcpClient::setFinished);
        QVERIFY(client.setStationName(gateway, "gw", Storage::Permanent, 150));
        const auto request = parseFrame(transport.sent.value(0));
        QVERIFY(request);
        QCOMPARE(request->destination, gateway);
        // An answer from another device, or to another Xid, is not the answer.
        constexpr Mac other{0x00, 0x0e, 0xcf, 0, 0, 2};
        transport.deliver(setResponse(other, controller, request->xid, {{2, 2, 0}}));
        transport.deliver(setResponse(gateway, controller, request->xid + 1, {{2, 2, 0}}));
        // Neither wrong answer ended the request, so no setFinished has come yet.
        QCOMPARE(finished.size(), 0);
        if (answer >= 0)
            transport.deliver(setResponse(gateway, controller, request->xid, {{2, 2, quint8(answer)}}));
        else if (answer == -2)
            transport.deliver(
                notSupportedResponse(gateway, controller, request->xid, Service::Set, FrameIdGetSet));
        // A matching answer finishes the request during deliver, so the spy may already hold the
        // signal; silence has to wait out the 150 ms given to setStationName before NoAnswer
        // comes.
        QVERIFY(finished.size() == 1 || finished.wait(2000));
        const auto result = finished[0][0].value<DcpClient::Answer>();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.text, text);
    }

    // Each row breaks one layer of a good Identify answer. Offsets are those of the untagged
    // frame: 12 is the EtherType, 14 the frame ID, 24 the data length (0x0100 = 256, beyond the
    // frame's end) and 28 the length of the first block.
    void malformedFramesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = handMadeIdentifyAnswer();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not PROFINET") << QByteArray(good).replace(12, 2, hex("08 00"));
        QTest::newRow("cyclic data, not DCP") << QByteArray(good).replace(14, 2, hex("80 00"));
        QTest::newRow("header cut short") << good.left(20);
        QTest::newRow("data length past the frame's end") << QByteArray(good).replace(24, 2, hex("01 00"));
        // The block of the type of station claims 0x40 bytes, more than the data holds.
        QTest::newRow("block past the data") << QByteArray(good).replace(28, 2, hex("00 40"));
        // The frame ends inside the VLAN tag, before the EtherType that follows a tag.
        QTest::newRow("VLAN tag cut short") << hex("01 0e cf 00 00 00 02 00 00 00 00 01 81 00 00");
    }
    // Each refusal must come with a reason in `why`.
    void malformedFramesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QString why;
        QVERIFY(!parseFrame(bytes, &why));
        QVERIFY(!why.isEmpty());
    }

    // The 6-byte IP block (qualifier plus one address) fits within the data length, so parseFrame
    // accepts the frame; parseIdentifyResponse refuses it because the block cannot hold address,
    // mask and gateway.
    void blocksTooShortForTheirKind()
    {
        // An IP parameter of 6 bytes: the frame is sound, the device's block is not.
        const QByteArray blocks = hex("01 02 00 06 00 01 c0 a8 00 05");
        const QByteArray bytes =
            padded(hex("02 00 00 00 00 01 00 0e cf 12 34 56 88 92 fe ff 05 01 00 00 00 01 00 00") + char(0) +
                   char(blocks.size()) + blocks);
        const auto frame = parseFrame(bytes);
        QVERIFY(frame);
        QString why;
        QVERIFY(!parseIdentifyResponse(*frame, &why));
        QVERIFY(why.contains(QStringLiteral("too short")));
    }

    void paddingBeyondTheDataLengthIsIgnored()
    {
        // The frame is padded to 60 bytes with bytes that look like a block; only the data length counts.
        QByteArray bytes = handMadeIdentifyAnswer();
        // The declared data length, read big-endian from offsets 24 and 25, is 66, and the
        // appended block lies after it, so the parser must still find only five blocks.
        const int declared = (quint8(bytes[24]) << 8) | quint8(bytes[25]);
        bytes.append(hex("02 02 00 04 00 00 41 42"));
        const auto frame = parseFrame(bytes);
        QVERIFY(frame);
        QCOMPARE(frame->blocks.size(), 5);
        QCOMPARE(declared, 14 + 16 + 10 + 8 + 18); // the five blocks with their padding
    }

    // Each row gives a station name and a word the refusal text must contain, empty for names that
    // pass. "longest name" is four copies of sixty a's and a dot, cut to 240 characters: three
    // labels of 60, three dots and a last label of 57, with no trailing dot. "port-1234" and
    // "1.2.3.4.5" pass because they only resemble the port-nnn and n.n.n.n forms.
    void stationNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem"); // a word of the rule broken, empty when accepted
        QTest::newRow("simple") << "gateway-01"
                                << "";
        QTest::newRow("dotted labels") << "line-2.cell-4.gw"
                                       << "";
        QTest::newRow("port-like but longer") << "port-1234"
                                              << "";
        QTest::newRow("address-like with five parts") << "1.2.3.4.5"
                                                      << "";
        QTest::newRow("longest label") << QString(63, u'a') << "";
        QTest::newRow("longest name") << (QString(60, u'a') + u'.').repeated(4).left(240) << "";
        QTest::newRow("empty") << ""
                               << "240";
        QTest::newRow("too long") << QString(241, u'a') << "240";
        QTest::newRow("upper case") << "Gateway"
                                    << "a to z";
        QTest::newRow("underscore") << "gate_way"
                                    << "a to z";
        QTest::newRow("blank") << "gate way"
                               << "a to z";
        QTest::newRow("label too long") << QString(64, u'a') << "63";
        QTest::newRow("empty label") << "a..b"
                                     << "63";
        QTest::newRow("trailing dot") << "gw."
                                      << "63";
        QTest::newRow("hyphen first") << "-gw"
                                      << "starts nor ends";
        QTest::newRow("hyphen last of a label") << "gw-.plant"
                                                << "starts nor ends";
        QTest::newRow("port name") << "port-001"
                                   << "port-nnn";
        QTest::newRow("port name with slot") << "port-001-00002.gw"
                                             << "port-nnn";
        QTest::newRow("address form") << "192.168.0.999"
                                      << "n.n.n.n";
    }
    // Only a substring of the message is compared, so the rest of its wording is not fixed by this
    // test.
    void stationNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        const QString found = stationNameProblem(name);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // Six pairs of two hex digits with one kind of separator, colon or hyphen, are accepted, and
    // parsed addresses come back as lower-case colon text; an empty expectation means parseMac
    // refuses the text.
    void macAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // empty: refused
        QTest::newRow("colons, lower") << "00:0e:cf:12:34:56"
                                       << "00:0e:cf:12:34:56";
        QTest::newRow("hyphens, upper") << "00-0E-CF-12-34-56"
                                        << "00:0e:cf:12:34:56";
        QTest::newRow("mixed separators") << "00:0e-cf:12:34:56"
                                          << "";
        QTest::newRow("five pairs") << "00:0e:cf:12:34"
                                    << "";
        QTest::newRow("not hexadecimal") << "00:0g:cf:12:34:56"
                                         << "";
        QTest::newRow("single digits") << "0:e:cf:12:34:56"
                                       << "";
        QTest::newRow("no separators") << "000ecf123456"
                                       << "";
    }
    void macAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        const auto mac = parseMac(text);
        QCOMPARE(mac ? macText(*mac) : QString(), parsed);
    }
};

// Runs without a GUI application, as nothing here needs widgets.
QTEST_GUILESS_MAIN(TestDcp)
#include "tst_dcp.moc"
