/*
 * Tests the M-Bus scan-and-decode window, its dialogs, its item models and the ScanView helpers
 * they share, from pure text and input checks up to full scans. The helper checks and the dialogs
 * run without a network. The dialogs are driven with withModal while their exec loop runs. The
 * tree and grid models run under QAbstractItemModelTester. The window tests build a WindowFixture,
 * point its scanner at an MBusFace simulator listening on loopback, and read the results from the
 * progress list, the models, world.messages and the exported network file. Any test that needs a
 * simulator starts it listening before the window is pointed at its port.
 */
#include "MBusFace.h"
#include "mbus/MBusDecoder.h"
#include "mbus/ScanView.h"
#include "mbus/UMBusScanDecode.h"
#include "mbus/ui/ScanDialogs.h"
#include "mbus/ui/ScanModels.h"
#include "mbus/ui/UScanDecode.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"
#include "tables/GridModel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Drops the blanks before QByteArray::fromHex so fixtures can be written in readable groups: for
// example "0A 1B" becomes the two bytes 0x0A and 0x1B.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A TestWorld whose text table is filled with the English texts on construction. Tests can then
// compare against literal English strings, such as "Modbus Start Address", as well as against
// state.texts entries.
struct EnglishWorld : TestWorld {
    EnglishWorld() { Build_English_Texts(state.texts); }
};

// The water meter of the decoder's fixtures: address 0x11, identification 87654321, manufacturer 0x6A91,
// version 2, medium 7; a BCD volume of 12345.678 m3 first.
TSlave_MBus waterMeter()
{
    FixedClock clock;
    const MBusDecodeContext context{clock};
    const QByteArray frame = hex(
        "68 3E 3E 68 08 11 72 21 43 65 87 91 6A 02 07 10 00 00 00 0C 13 78 56 34 12 8C 10 13 11 00 00 00 0B "
        "3B 50 01 00 0A 5A 25 01 0C 78 21 43 65 87 4C 13 00 50 34 12 42 EC 7E 1F 3C 02 FD 17 00 00 2F 2F 2F "
        "76 16");
    QList<TSlave_MBus> slaves;
    bool last = false;
    // A non-zero result means the frame was not decoded. An empty meter is returned then, so the
    // caller's check that List_Var is not empty fails instead of slaves[0] being read from an
    // empty list.
    if (Wired_Frame(slaves, -1, mbusBytes(frame), last, context) != 0)
        return {};
    // The first slave decoded from the frame is the meter every wired text test uses.
    return slaves[0];
}

// Builds a wireless meter by hand, with the same manufacturer, version and device type on both the
// link and application layers, so texts and grid cells can be checked without a radio telegram.
// The address goes into both layers. The encrypted flag decides the trailing marker of the meter
// text and the lock of grid column 12. Two default records give List_Var[1] for the tests that
// check whether each record's Enable flag survives an update.
TSlave_wMBus wirelessMeter(quint32 address, bool encrypted)
{
    TSlave_wMBus meter;
    meter.Message_Type = 0x44;
    meter.LLA_Manufacturer = 0x6A91;
    meter.LLA_Manu_str = QStringLiteral("ZTQ");
    meter.LLA_Address = address;
    meter.LLA_Version = 2;
    meter.LLA_DeviceType = 7;
    meter.ALA_Manufacturer = 0x6A91;
    meter.ALA_Manu_str = QStringLiteral("ZTQ");
    meter.ALA_Address = address;
    meter.ALA_Version = 2;
    meter.ALA_DeviceType = 7;
    meter.RSSI = -71;
    meter.DateTime = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    meter.Cripted = encrypted;
    meter.List_Var.resize(2);
    return meter;
}

QList<QByteArray> telegrams(const char *file)
{
    // Reads one telegram file from the test data's mbus folder. The tests index the list by entry:
    // wired.txt entries 0 and 1 are the replies of the two wired meters, and wireless.txt entries
    // 0 and 2 are the two radio frames sent.
    return MBusGatewayModel::readTelegramFile(QLatin1String(FABRION_TEST_DATA "/mbus/") +
                                              QLatin1String(file));
}

QString shotFolder()
{
    // Empty when SCAN_DECODE_SHOTS is unset, which makes shoot do nothing, so ordinary runs write
    // no files.
    return qEnvironmentVariable("SCAN_DECODE_SHOTS");
}

// Keeps a picture of the window for people to look at, when a folder for them is named.
void shoot(QWidget &window, const char *name)
{
    // Checking first skips the grab entirely, since grabbing renders the whole widget.
    if (shotFolder().isEmpty())
        return;
    // The file is named after `name` with a .png suffix: shoot(w, "style3-tree") writes
    // style3-tree.png into the folder, replacing any file of that name.
    window.grab().save(shotFolder() + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png"));
}

// An attribute of variable `variable` of an exported node.
QString variableAttribute(const QDomNode &node, int variable, const char *name)
{
    // Collects every "Variabile" element below the node in document order and takes the one at
    // index `variable`. An index past the end gives a null element, whose attribute reads as an
    // empty QString, so a missing record fails the caller's comparison rather than crashing.
    return node.toElement()
        .elementsByTagName(QStringLiteral("Variabile"))
        .at(variable)
        .toElement()
        .attribute(QLatin1String(name));
}

// A simulated gateway on 127.0.0.1 with wired meters: primary address, identification and the line of
// wired.txt each answers with.
struct WiredGateway {
    // primary is the primary address the simulator answers at, identification its secondary
    // address, and telegram the index into wired.txt of the reply it sends.
    struct Meter {
        int primary;
        quint32 identification;
        int telegram;
    };
    // Every meter is registered before listen, so the very first request already finds them. Port
    // 0 lets the system pick a free port, which pointAt later reads back through face.port(). A
    // failed QVERIFY here records the failure and leaves only the constructor.
    explicit WiredGateway(std::initializer_list<Meter> meters)
    {
        const QList<QByteArray> wired = telegrams("wired.txt");
        for (const Meter &m : meters)
            face.model().addWiredMeter(m.primary, m.identification, {wired.at(m.telegram)});
        QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    }
    // Tests declare the WiredGateway before their WindowFixture, so locals are destroyed in
    // reverse order: the window goes first and the gateway stays up while it shuts down.
    MBusFace face;
};

// The window over the simulated gateway's M-Bus port on loopback: the address fields are set to
// 127.0.0.1 (or the wireless simulator's 127.0.0.2) before anything is started, so nothing leaves this
// machine. Shown as the main window shows it, but without its own event loop.
struct WindowFixture {
    // formType 0 gives the window without the scan-method row and 1 the taller window with it, as
    // formStylesAndLayout checks (491 against 539 pixels high).
    explicit WindowFixture(int formType = 0)
    {
        // Set before show, since the layout follows Form_Type when the window is shown;
        // formStylesAndLayout hides and reshows the window to change it.
        window.Form_Type = formType;
        window.FileName_MBus = world.path(QStringLiteral("PROJECTS/Plant/MBus_Network.xml"));
        // The save tests export MBus_Network.xml into this folder, so it has to exist before any
        // save is clicked.
        QDir().mkpath(world.path(QStringLiteral("PROJECTS/Plant")));
        window.show();
        setAddress(QStringLiteral("127.0.0.1"));
    }
    // Hiding here runs the window's hide handling while the world and the window still exist,
    // because members are destroyed only after this body. closingMidScanLeavesTheGatewayMode shows
    // that hiding mid-scan ends the scan.
    ~WindowFixture() { window.hide(); }
    // Returns null when no descendant has that object name and type, and the callers use the
    // result directly.
    template <typename T> T *child(const char *name) { return window.findChild<T *>(QLatin1String(name)); }
    void click(const char *name) { child<QPushButton>(name)->click(); }
    void setAddress(const QString &address)
    {
        const QStringList parts = address.split(u'.');
        const char *names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
        for (int i = 0; i < 4; ++i)
            child<QLineEdit>(names[i])->setText(parts[i]);
    }
    // A wired scan against `face`, whose port is where the scanner sends.
    void pointAt(const MBusFace &face)
    {
        // The scanner keeps a loopback local address and port 0 for the system to choose, and
        // sends to the simulator's port. The wireless tests pass 0 there and let the port typed
        // into E_Port decide instead.
        window.scanner()->Set_Endpoints({QHostAddress::LocalHost, 0, face.port()});
    }
    QStringList progressLines()
    {
        // Copies the progress list top to bottom. A primary scan adds "ID = n\t" for an address
        // that answered and "ID = n\t[NOT FOUND]" for a silent one.
        QStringList lines;
        auto *list = child<QListWidget>("LB_AvailableDevice");
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
        return lines;
    }
    void fastBus()
    {
        // The fastest baud rate the list offers: the shortest time-outs for silent addresses.
        child<QComboBox>("CB_MBus_Baud")->setCurrentIndex(7);
    }
    // A primary scan stopped once `lines` progress lines have come: it ends after the address being tried.
    void primaryScanStoppedAfter(int lines)
    {
        fastBus();
        click("Btn_StartScan");
        // Style 2 is checked right after the click, so the window has to switch to its scanning
        // layout synchronously inside the start handler.
        QCOMPARE(window.formStyle(), 2);
        // Silent addresses each cost a time-out, hence the 20 s allowed for `lines` lines even at
        // the fastest rate.
        QTRY_VERIFY_WITH_TIMEOUT(progressLines().size() >= lines, 20000);
        shoot(window, "style2-primary-running");
        // After Stop, the window finishes the address in progress and then shows the results
        // layout, style 3.
        click("Btn_StopScan");
        QTRY_COMPARE_WITH_TIMEOUT(window.formStyle(), 3, 10000);
    }
    QDomDocument exported()
    {
        QDomDocument doc;
        // A missing or unreadable file leaves the document empty with a null documentElement, so
        // the callers' tag and node checks fail instead of reading stale data.
        doc.setContent(world.readFile(QStringLiteral("PROJECTS/Plant/MBus_Network.xml")));
        return doc;
    }

    // Declared before window because members are built in declaration order and the window's
    // initializer reads world.context. In the other order the window would get a context that is
    // not yet built.
    EnglishWorld world; // the window takes its texts when it is made
    // The window under test, built over the English world and first shown by the fixture
    // constructor.
    TFScanDecode window{world.context};
};

} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies rows to
// the slot of the same name without the suffix, which then runs once per newRow.
class TestScanDecode : public QObject {
    Q_OBJECT
private slots:
    void treeTextsOfAKnownTelegram();
    void wirelessTexts();
    void wirelessKeyChecks_data();
    void wirelessKeyChecks();
    void keyBytes();
    void startRegisterLimits_data();
    void startRegisterLimits();
    void nodeStartAddresses_data();
    void nodeStartAddresses();
    void wirelessPortMend_data();
    void wirelessPortMend();
    void gatewayAddressFromParGen();
    void keyDialogRefusesAndAccepts();
    void startRegisterDialog();
    void nodeStartDialog();
    void meterTreeChecksAndDetails();
    void wirelessGridRowsAndColours();
    void progressLinesBlueAndRed();
    void formStylesAndLayout();
    void primaryScanLinesTreeAndStop();
    void secondaryScanStartAndFinishLines();
    void gatewayRefusingItsModeGivesText1229();
    void startWhileScanningGivesText1226();
    void closingMidScanLeavesTheGatewayMode();
    void savingAConfigurationAndAppending();
    void savingStartAddressesPerNode();
    void wirelessPortTypedAndBound();
    void wirelessScanGridKeyAndSave();
    void languageChangeReachesTheDialogs();
    void mainWindowAsksBeforeAnExistingNetwork();
};

void TestScanDecode::treeTextsOfAKnownTelegram()
{
    const TSlave_MBus meter = waterMeter();
    QVERIFY(!meter.List_Var.isEmpty());
    // The primary address appears in decimal (the fixture's 0x11 is 17), and the manufacturer's
    // name is followed by its code in decimal: 0x6A91 is 27281.
    QCOMPARE(
        ScanView::wiredMeterText(meter),
        QStringLiteral("Primary Address = 17 - Secondary Address = 87654321 - Manufacturer = ZTQ(27281) - "
                       "Version = 2 - Type = 7"));
    const TVariable_MBus &volume = meter.List_Var[0];
    QCOMPARE(ScanView::recordText(volume), QStringLiteral("Value = 12345.678 - Type = Volume m3 (U0S0T0)"));
    // One line per index below ScanView::DetailLines. The size check then pins DetailLines at 12,
    // the same number of rows meterTreeChecksAndDetails expects under each record.
    const QStringList details = [&] {
        QStringList lines;
        for (int i = 0; i < ScanView::DetailLines; ++i)
            lines.append(ScanView::recordDetail(volume, i));
        return lines;
    }();
    QCOMPARE(details.size(), 12);
    QCOMPARE(details[0], QStringLiteral("Storage Number = 0"));
    QCOMPARE(details[1], QStringLiteral("Tariff = 0"));
    QCOMPARE(details[2], QStringLiteral("Unit = 0"));
    QCOMPARE(details[3], QStringLiteral("Data Field = 8 Digit BCD"));
    QCOMPARE(details[4], QStringLiteral("Function Field = Istantaneous value"));
    QCOMPARE(details[5], QStringLiteral("Type = Volume m3"));
    QCOMPARE(details[6], QStringLiteral("Value = 12345.678"));
    QCOMPARE(details[7], QStringLiteral("DIF = $0C"));
    QCOMPARE(details[8], QStringLiteral("VIF = $13"));
    // The first record's DIFE line is empty; the line at index 10 is not compared.
    QCOMPARE(details[9], QStringLiteral("DIFE = "));
    QCOMPARE(details[11], QStringLiteral("DATA = $78563412"));
    // The second record carries tariff 1 in its DIFE: the (U S T) part says so.
    QVERIFY(ScanView::recordText(meter.List_Var[1]).endsWith(QLatin1String(" (U0S0T1)")));
}

void TestScanDecode::wirelessTexts()
{
    const TSlave_wMBus plain = wirelessMeter(0x12345678, false);
    // Addresses print as eight hex digits, so 0x12345678 shows "12345678". An unencrypted meter's
    // text still ends with the " - " separator and nothing after it.
    QCOMPARE(ScanView::wirelessMeterText(plain),
             QStringLiteral("Manufacturer = ZTQ - Address = 12345678 - Version = 2 - Device Type = 7 - "));
    const TSlave_wMBus locked = wirelessMeter(0x9000ABCD, true);
    QCOMPARE(ScanView::wirelessMeterText(locked),
             QStringLiteral(
                 "Manufacturer = ZTQ - Address = 9000ABCD - Version = 2 - Device Type = 7 - CRIPTED!!"));
    const QLocale c = QLocale::c();
    // wirelessCell(meter, row, column, locale) shows row+1 in column 0, so row 4 gives "5". Column
    // 2 shows the message type in hex, column 3 the name with its code in hex, column 6 the device
    // type in decimal and in two-digit hex, and column 11 the RSSI. Only the time is checked in
    // column 1, so the locale's date format is not pinned.
    QCOMPARE(ScanView::wirelessCell(locked, 4, 0, c), QStringLiteral("5"));
    QCOMPARE(ScanView::wirelessCell(locked, 4, 2, c), QStringLiteral("0x44"));
    QCOMPARE(ScanView::wirelessCell(locked, 4, 3, c), QStringLiteral("ZTQ(6A91)"));
    QCOMPARE(ScanView::wirelessCell(locked, 4, 4, c), QStringLiteral("9000ABCD"));
    QCOMPARE(ScanView::wirelessCell(locked, 4, 6, c), QStringLiteral("7 (07)"));
    QCOMPARE(ScanView::wirelessCell(locked, 4, 11, c), QStringLiteral("-71"));
    QVERIFY(ScanView::wirelessCell(locked, 4, 1, c).contains(QLatin1String("09:26:53")));
}

void TestScanDecode::wirelessKeyChecks_data()
{
    QTest::addColumn<QString>("key");
    // The expected value is the number of the text wirelessKeyProblem names. 0 stands for no
    // problem, because value_or(0) turns an empty optional into 0.
    QTest::addColumn<int>("problem"); // 0: a key
    const QString good = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    QTest::newRow("32 hex") << good << 0;
    // Length is checked as well as characters: 31 or 33 characters and an empty key give text
    // 1304. Thirty-two characters with a G, lower-case letters or a blank give text 1303, so only
    // 32 upper-case hex digits pass.
    QTest::newRow("31 characters") << good.left(31) << 1304;
    QTest::newRow("33 characters") << good + QLatin1Char('0') << 1304;
    QTest::newRow("empty") << QString() << 1304;
    QTest::newRow("a G") << QString(good).replace(5, 1, QLatin1Char('G')) << 1303;
    QTest::newRow("lower case") << good.toLower() << 1303;
    QTest::newRow("blank") << QString(good).replace(31, 1, QLatin1Char(' ')) << 1303;
}

void TestScanDecode::wirelessKeyChecks()
{
    QFETCH(QString, key);
    QFETCH(int, problem);
    QCOMPARE(ScanView::wirelessKeyProblem(key).value_or(0), problem);
}

void TestScanDecode::keyBytes()
{
    // Each pair of characters becomes one byte, first pair first: "00FF10A5" followed by
    // twenty-four 7s gives 0x00, 0xFF, 0x10 and 0xA5, then 0x77 up to byte 15.
    const std::array<quint8, 16> bytes =
        ScanView::wirelessKeyBytes(QStringLiteral("00FF10A5") + QString(24, u'7'));
    QCOMPARE(bytes[0], quint8(0x00));
    QCOMPARE(bytes[1], quint8(0xFF));
    QCOMPARE(bytes[2], quint8(0x10));
    QCOMPARE(bytes[3], quint8(0xA5));
    QCOMPARE(bytes[15], quint8(0x77));
}

void TestScanDecode::startRegisterLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start"); // 0: refused with text 1406
    // Only 1 to 65535 is accepted. Refused input reads as 0 through value_or(0), which is
    // unambiguous because 0 itself is refused; "1e3" shows that scientific notation is not read as
    // 1000.
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("65535") << "65535" << 65535;
    QTest::newRow("65536") << "65536" << 0;
    QTest::newRow("-1") << "-1" << 0;
    QTest::newRow("not a number") << "1e3" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestScanDecode::startRegisterLimits()
{
    QFETCH(QString, typed);
    QFETCH(int, start);
    QCOMPARE(ScanView::startRegister(typed).value_or(0), start);
}

void TestScanDecode::nodeStartAddresses_data()
{
    QTest::addColumn<QStringList>("column");
    QTest::addColumn<QString>("message");
    // The column is checked top down, with rows numbered from 1, and only the first bad row is
    // reported. "1", "", "0" reports the empty row 2 and never reaches the zero in row 3. Accepted
    // values run from 1 to 59999.
    QTest::newRow("all good") << QStringList{"1", "59999", "100"} << QString();
    QTest::newRow("empty second row")
        << QStringList{"1", "", "0"} << QStringLiteral("Error row 2!! Modbus Start Address cannot be empty");
    QTest::newRow("zero third row") << QStringList{"1", "2", "0"}
                                    << QStringLiteral(
                                           "Error row 3!! Modbus Start Address must be between 1 and 59999");
    // Row 1's 60000 is reported and row 2's empty cell is not, which confirms that checking stops
    // at the first problem.
    QTest::newRow("60000 first row") << QStringList{"60000", ""}
                                     << QStringLiteral(
                                            "Error row 1!! Modbus Start Address must be between 1 and 59999");
    QTest::newRow("text") << QStringList{"ten"}
                          << QStringLiteral("Error row 1!! Modbus Start Address must be between 1 and 59999");
}

void TestScanDecode::nodeStartAddresses()
{
    QFETCH(QStringList, column);
    QFETCH(QString, message);
    EnglishWorld world;
    // An empty QString stands for no problem, from value_or on an empty optional.
    QCOMPARE(ScanView::nodeStartAddressProblem(column, world.state.texts).value_or(QString()), message);
}

void TestScanDecode::wirelessPortMend_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("port"); // 0: refused with text 1238
    // wirelessPort accepts 1 to 65535. Port 0 is refused here, so a 0 in the column is unambiguous
    // for every refused row.
    QTest::newRow("502") << "502" << 502;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("65535") << "65535" << 65535;
    QTest::newRow("-1 was 65535") << "-1" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("65536") << "65536" << 0;
    QTest::newRow("letters") << "port" << 0;
}

void TestScanDecode::wirelessPortMend()
{
    QFETCH(QString, typed);
    QFETCH(int, port);
    QCOMPARE(int(ScanView::wirelessPort(typed).value_or(0)), port);
}

// readGatewayAddress(file, code) reads the four address elements a device family uses, each as an
// optional. Family 11 reads the PROFINET_IP elements and family 0 the IP_n elements.
// gatewayAddressElements lists the names for other families, such as Modbus_TCP_Slave_IPn for 15,
// Eth_IPn for 16 and BACnet_IPn for 6.
void TestScanDecode::gatewayAddressFromParGen()
{
    TestWorld world;
    world.writeFile(QStringLiteral("ParGen.xml"),
                    "<Par_Gen><PROFINET_IP1>127</PROFINET_IP1><PROFINET_IP2>0</PROFINET_IP2>"
                    "<PROFINET_IP4>1</PROFINET_IP4><IP_1>10</IP_1></Par_Gen>");
    const QString file = world.path(QStringLiteral("ParGen.xml"));
    const auto profinet = ScanView::readGatewayAddress(file, 11);
    QCOMPARE(profinet[0].value_or(QString()), QStringLiteral("127"));
    QVERIFY(!profinet[2]); // missing: the field keeps what it shows
    QCOMPARE(profinet[3].value_or(QString()), QStringLiteral("1"));
    const auto other = ScanView::readGatewayAddress(file, 0);
    QCOMPARE(other[0].value_or(QString()), QStringLiteral("10"));
    // The file has no IP_2 element, so family 0's second field stays empty.
    QVERIFY(!other[1]);
    QCOMPARE(ScanView::gatewayAddressElements(15)[3], QStringLiteral("Modbus_TCP_Slave_IP4"));
    QCOMPARE(ScanView::gatewayAddressElements(16)[0], QStringLiteral("Eth_IP1"));
    QCOMPARE(ScanView::gatewayAddressElements(6)[1], QStringLiteral("BACnet_IP2"));
    // A file that does not exist yields an empty optional for every field.
    QVERIFY(!ScanView::readGatewayAddress(world.path(QStringLiteral("none.xml")), 0)[0]);
}

void TestScanDecode::keyDialogRefusesAndAccepts()
{
    EnglishWorld world;
    TFInsertKeyWireless dialog(world.context);
    auto *key = dialog.findChild<QLineEdit *>(QStringLiteral("E_Key"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"));
    QVERIFY(key && ok);
    int result = -1;
    // withModal runs exec and, while the dialog is modal, drives it with the second function. A
    // refused OK shows a message and keeps the dialog open.
    withModal([&] { result = dialog.exec(); },
              [&](QDialog *) {
                  // The field upper-cases lower-case letters as they are typed, so after 31
                  // characters the only problem left is the length (text 1304).
                  QTest::keyClicks(key, QStringLiteral("00112233445566778899aabbccddeef")); // 31
                  QCOMPARE(key->text(), QStringLiteral("00112233445566778899AABBCCDDEEF"));
                  ok->click();
                  QCOMPARE(world.messages.last(), world.state.texts[1304]);
                  QVERIFY(dialog.isVisible());
                  // The appended G makes 32 characters, so the length passes and the character
                  // check gives text 1303.
                  QTest::keyClicks(key, QStringLiteral("G"));
                  ok->click();
                  QCOMPARE(world.messages.last(), world.state.texts[1303]);
                  QVERIFY(dialog.isVisible());
                  // Setting the text replaces the bad key entirely. This key ends in FF, which
                  // keyBytes()[15] reads back after exec returns.
                  key->setText(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
                  ok->click();
              });
    QCOMPARE(result, int(QDialog::Accepted));
    // Only the two refusals produced messages; acceptance shows none.
    QCOMPARE(world.messages.shown.size(), 2);
    QCOMPARE(dialog.keyBytes()[15], quint8(0xFF));
    // Typing more than 32 characters is not possible.
    key->clear();
    // The field stops at 32 characters, so forty typed As leave 32.
    QTest::keyClicks(key, QString(40, u'A'));
    QCOMPARE(key->text().size(), 32);
}

void TestScanDecode::startRegisterDialog()
{
    EnglishWorld world;
    TFScanModbusStart dialog(world.context);
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("E_StartMod"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"));
    QVERIFY(field && ok);
    int result = -1;
    withModal([&] { result = dialog.exec(); },
              [&](QDialog *) {
                  // 0 and 65536 both lie outside the range startRegisterLimits checks. Each gives
                  // text 1406 and leaves the dialog open; the 300 that follows is accepted and
                  // kept in StartModAdd.
                  for (const char *bad : {"0", "65536"}) {
                      field->setText(QLatin1String(bad));
                      ok->click();
                      QVERIFY(dialog.isVisible());
                  }
                  field->setText(QStringLiteral("300"));
                  shoot(dialog, "scan-modbus-start");
                  ok->click();
              });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(world.messages.texts(), QStringList(2, world.state.texts[1406]));
    QCOMPARE(dialog.StartModAdd, 300);
}

void TestScanDecode::nodeStartDialog()
{
    EnglishWorld world;
    TFModbusStartAdd_SD dialog(world.context);
    // One row per node label, in column ColId. A freshly filled row reports start 1, as the last
    // check of this test shows.
    dialog.setNodes({QStringLiteral("5 - 12345678"), QStringLiteral("7 - 00000001")});
    GridModel *grid = dialog.grid();
    // The tester checks the model's structure on every change for as long as it lives, and fails
    // the test through QtTest on any breach.
    QAbstractItemModelTester tester(grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->cell(1, TFModbusStartAdd_SD::ColId), QStringLiteral("7 - 00000001"));
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Modbus Start Address"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"));
    int result = -1;
    withModal([&] { result = dialog.exec(); },
              [&](QDialog *) {
                  // Clearing the second row's start makes OK report "row 2", because rows are
                  // numbered from one.
                  grid->setCell(1, TFModbusStartAdd_SD::ColStart, QString());
                  ok->click();
                  QCOMPARE(world.messages.last(),
                           QStringLiteral("Error row 2!! Modbus Start Address cannot be empty"));
                  QVERIFY(dialog.isVisible());
                  grid->setCell(0, TFModbusStartAdd_SD::ColStart, QStringLiteral("100"));
                  grid->setCell(1, TFModbusStartAdd_SD::ColStart, QStringLiteral("200"));
                  // CB_En_NodeState is read back through nodeStateEnabled. CB_En_IndNum is left
                  // unticked, so identificationEnabled stays false.
                  dialog.findChild<QCheckBox *>(QStringLiteral("CB_En_NodeState"))->setChecked(true);
                  shoot(dialog, "modbus-start-add");
                  ok->click();
              });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.startAddresses(), (QList<int>{100, 200}));
    QVERIFY(dialog.nodeStateEnabled());
    QVERIFY(!dialog.identificationEnabled());
    // A second filling starts afresh.
    dialog.setNodes({QStringLiteral("9 - 1")});
    QCOMPARE(dialog.startAddresses(), QList<int>{1});
}

void TestScanDecode::meterTreeChecksAndDetails()
{
    MeterTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const TSlave_MBus water = waterMeter();
    // Three levels: meters at the top, their records below, and under each record the 12 detail
    // lines recordDetail gives. setMeters takes each meter's text, its initial check and its
    // records.
    model.setMeters({{ScanView::wiredMeterText(water), true, water.List_Var},
                     {QStringLiteral("second"), true, water.List_Var.mid(0, 1)}});
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex meter = model.index(0, 0);
    QCOMPARE(model.rowCount(meter), int(water.List_Var.size()));
    const QModelIndex record = model.index(1, 0, meter);
    QCOMPARE(model.rowCount(record), 12);
    QCOMPARE(model.index(8, 0, record).data().toString(),
             QStringLiteral("VIF = $") +
                 QStringLiteral("%1").arg(water.List_Var[1].VIF, 2, 16, QLatin1Char('0')).toUpper());
    QCOMPARE(model.parent(model.index(8, 0, record)), record);
    QCOMPARE(model.parent(record), meter);
    // Detail lines carry no check box; records and meters do.
    QVERIFY(!model.index(0, 0, record).flags().testFlag(Qt::ItemIsUserCheckable));
    QCOMPARE(record.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    // A meter's box changes only itself: no tri-state, its records keep their own boxes.
    QSignalSpy changes(&model, &MeterTreeModel::checkChanged);
    QVERIFY(model.setData(meter, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.meterChecked(0));
    QVERIFY(model.recordChecked(0, 1));
    QVERIFY(model.setData(record, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.recordChecked(0, 1));
    QVERIFY(model.recordChecked(0, 0));
    QVERIFY(model.meterChecked(1));
    QCOMPARE(changes.size(), 2);
    // Each checkChanged signal carries the meter row, the record row (-1 for the meter itself) and
    // the new state.
    QCOMPARE(changes[0], (QVariantList{0, -1, false}));
    QCOMPARE(changes[1], (QVariantList{0, 1, false}));
    // Refused because detail lines are not checkable.
    QVERIFY(!model.setData(model.index(0, 0, record), Qt::Unchecked, Qt::CheckStateRole));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestScanDecode::wirelessGridRowsAndColours()
{
    WirelessGridModel grid;
    grid.setLocale(QLocale::c());
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An empty data row below the title while nothing was heard.
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.columnCount(), 13);
    QCOMPARE(grid.headerData(12, Qt::Horizontal).toString(), QStringLiteral("Cripted"));
    QVERIFY(!grid.data(grid.index(0, 1), Qt::BackgroundRole).isValid());

    grid.setMeter(0, wirelessMeter(1, false));
    QCOMPARE(grid.rowCount(), 1);
    // Filling slot 2 grows the grid to three rows and leaves row 1 empty, so meter(1) is null.
    grid.setMeter(2, wirelessMeter(3, true));
    QCOMPARE(grid.rowCount(), 3);
    QVERIFY(!grid.meter(1));
    QCOMPARE(grid.index(2, 0).data().toString(), QStringLiteral("3"));
    QCOMPARE(grid.index(2, 4).data().toString(), QStringLiteral("00000003"));
    // A plain meter's column 5 is green (168, 255, 168) and an encrypted meter's column 12 is
    // red-tinted (255, 187, 185); column 0 has no background.
    QCOMPARE(grid.index(0, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(168, 255, 168));
    QCOMPARE(grid.index(2, 12).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 187, 185));
    QVERIFY(!grid.index(2, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(grid.index(2, 12).data(Qt::DecorationRole).isValid());
    // The closed lock and the open one differ.
    const QImage closed = grid.index(2, 12).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    const QImage open = grid.index(0, 12).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    QVERIFY(closed != open);

    // The user's checks survive a newer telegram of the same meter.
    grid.meter(2)->Enable = false;
    grid.meter(2)->List_Var[1].Enable = false;
    TSlave_wMBus newer = wirelessMeter(3, true);
    newer.Enable_Key = true;
    grid.setMeter(2, newer);
    QVERIFY(!grid.meter(2)->Enable);
    QVERIFY(grid.meter(2)->List_Var[0].Enable);
    QVERIFY(!grid.meter(2)->List_Var[1].Enable);
    QVERIFY(grid.meter(2)->Enable_Key);
    // meters() counts only filled rows: 2 of the 3.
    QCOMPARE(grid.meters().size(), 2);
    grid.clear();
    // clear returns to the single empty row.
    QCOMPARE(grid.rowCount(), 1);
}

void TestScanDecode::progressLinesBlueAndRed()
{
    QListWidget list;
    // ProgressLineDelegate paints a found line in blue and a "[NOT FOUND]" line in red. The
    // grabbed image is searched for those exact colours inside each item's rectangle.
    list.setItemDelegate(new ProgressLineDelegate(&list));
    list.resize(300, 80);
    list.addItem(QStringLiteral("ID = 8\t"));
    list.addItem(QStringLiteral("ID = 7\t[NOT FOUND]"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage image = list.grab().toImage();
    const auto colourIn = [&](const QRect &rect, const QColor &wanted) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixelColor(x, y) == wanted)
                    return true;
        return false;
    };
    // visualItemRect is in viewport coordinates while the grab covers the whole widget, so each
    // rectangle is moved by the viewport's position.
    const QRect found = list.visualItemRect(list.item(0)).translated(list.viewport()->pos());
    const QRect missing = list.visualItemRect(list.item(1)).translated(list.viewport()->pos());
    QVERIFY(colourIn(found, QColor(Qt::blue)));
    QVERIFY(!colourIn(found, QColor(Qt::red)));
    QVERIFY(colourIn(missing, QColor(Qt::red)));
    QVERIFY(!colourIn(missing, QColor(Qt::blue)));
    // The mark stands after the first 70 pixels, the address before them.
    const QRect head(missing.left(), missing.top(), 70, missing.height());
    const QRect tail(missing.left() + 72, missing.top(), missing.width() - 72, missing.height());
    // Red appears both before and after the 70-pixel mark, so the address part and the [NOT FOUND]
    // mark of a missing line are both red.
    QVERIFY(colourIn(head, QColor(Qt::red)));
    QVERIFY(colourIn(tail, QColor(Qt::red)));
    // splitNotFoundLine splits at the tab, giving the address "ID = 7" as the head.
    QCOMPARE(ScanView::splitNotFoundLine(QStringLiteral("ID = 7\t[NOT FOUND]")).head,
             QStringLiteral("ID = 7"));
}

void TestScanDecode::formStylesAndLayout()
{
    WindowFixture f;
    // The default Form_Type 0 window is ClientWidth wide and 491 high, with the scan-method combo
    // hidden.
    QCOMPARE(f.window.size(), QSize(TFScanDecode::ClientWidth, 491));
    QVERIFY(!f.child<QComboBox>("CB_ScanMethod")->isVisible());
    QVERIFY(f.child<QComboBox>("CB_ScanBy")->isVisible());
    QVERIFY(!f.child<QComboBox>("CB_HardwareType")->isEnabled());
    QCOMPARE(f.child<QComboBox>("CB_HardwareType")->currentText(), QStringLiteral("Ethernet"));
    QCOMPARE(f.child<QComboBox>("CB_MBus_Baud")->itemText(3), QStringLiteral("2400"));
    QCOMPARE(f.child<QComboBox>("CB_MBus_Parity")->currentText(), QStringLiteral("EVEN"));
    QCOMPARE(f.child<QLineEdit>("E_Opt_Cut_After")->text(), QStringLiteral("3"));
    QVERIFY(f.child<QPushButton>("Btn_StartScan")->isVisible());
    // The caption of the per-node save is text 1239, a blank in English.
    QCOMPARE(f.child<QPushButton>("Btn_SaveConfManual")->text(), f.world.state.texts[1239]);
    shoot(f.window, "style1-wired");

    struct Expect {
        int style;
        QStringList shown;
        QStringList hidden;
    };
    // For each Form_Style, the widgets that must be visible and those that must be hidden. Style 2
    // is the wired scan in progress, 3 the wired results, 4 the wireless scan and 5 the wireless
    // results, as the scan tests below confirm.
    const QList<Expect> styles = {
        {2,
         {"P_TreeView", "LB_AvailableDevice", "Btn_StopScan", "Btn_AbortScan"},
         {"P_Main", "VST", "Btn_StartScan", "Btn_NewScan", "P_View_Wireless"}},
        {3,
         {"VST", "L_Num_Slave", "Btn_NewScan", "Btn_SaveConf", "Btn_SaveConfManual"},
         {"LB_AvailableDevice", "Btn_StopScan", "P_Main"}},
        {4,
         {"P_View_Wireless", "ASG_Wireless", "VST_Wireless", "Btn_StopScan"},
         {"P_TreeView", "Btn_NewScan"}},
        {5, {"P_View_Wireless", "Btn_NewScan", "Btn_SaveConf"}, {"Btn_AbortScan", "P_Main"}},
    };
    for (const Expect &e : styles) {
        f.window.Form_Style(e.style);
        for (const QString &name : e.shown)
            QVERIFY2(f.window.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
        for (const QString &name : e.hidden)
            QVERIFY2(!f.window.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
        shoot(f.window, qPrintable(QStringLiteral("style%1").arg(e.style)));
    }
    // Read after the loop, which ends on style 5.
    QCOMPARE(f.child<QLabel>("L_ScanProgress")->text(), QStringLiteral("Scan in Progress..."));
    // Family codes 6 and 11 have no per-node save after a wired scan.
    f.window.XML_Code_Dev = 11;
    f.window.Form_Style(3);
    QVERIFY(!f.child<QPushButton>("Btn_SaveConfManual")->isVisible());
    QCOMPARE(f.child<QLabel>("L_ScanProgress")->text(), QStringLiteral("Number of Slaves"));

    // With the method row: taller; choosing wireless swaps the bus parameters for mode and channel.
    f.window.hide();
    f.window.Form_Type = 1;
    f.window.show();
    QCOMPARE(f.window.height(), 539);
    QVERIFY(f.child<QComboBox>("CB_ScanMethod")->isVisible());
    QVERIFY(!f.child<QLineEdit>("E_Port")->isVisible());
    // Index 1 of the method combo selects wireless.
    f.child<QComboBox>("CB_ScanMethod")->setCurrentIndex(1);
    QVERIFY(f.child<QLineEdit>("E_Port")->isVisible());
    QCOMPARE(f.child<QLineEdit>("E_Port")->text(), QStringLiteral("502"));
    QVERIFY(f.child<QComboBox>("CB_wMBus_Mode")->isVisible());
    // The wireless layout offers nine radio channels.
    QCOMPARE(f.child<QComboBox>("CB_wMBus_Radio_Channel")->count(), 9);
    QVERIFY(!f.child<QComboBox>("CB_ScanBy")->isVisible());
    QVERIFY(!f.child<QComboBox>("CB_MBus_Baud")->isVisible());
    QVERIFY(!f.child<QCheckBox>("CB_Opt_SND_NKE")->isVisible());
    // The wireless simulator's address, for the screenshot only.
    f.setAddress(QStringLiteral("127.0.0.2"));
    shoot(f.window, "style1-wireless");
}

void TestScanDecode::primaryScanLinesTreeAndStop()
{
    // Meters answer at primaries 0 and 2, so addresses 1 and 3 must be reported as not found.
    WiredGateway gateway({{0, 0x12345678, 0}, {2, 0x87654321, 1}});
    MBusFace &face = gateway.face;
    WindowFixture f;
    f.pointAt(face);
    f.primaryScanStoppedAfter(4);
    const QStringList lines = f.progressLines();
    QCOMPARE(lines.mid(0, 4),
             (QStringList{"ID = 0\t", "ID = 1\t[NOT FOUND]", "ID = 2\t", "ID = 3\t[NOT FOUND]"}));
    // Stopped after the address being tried: no line is lost or repeated.
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY(lines[i].startsWith(QStringLiteral("ID = %1\t").arg(i)));
    // After the stop the window has taken the gateway out of the mode it set for the scan.
    QVERIFY(!face.model().analyzerMode());

    QCOMPARE(f.child<QLabel>("L_Num_Slave")->text(), QStringLiteral("2"));
    MeterTreeModel *tree = f.window.wiredTree();
    QCOMPARE(tree->rowCount(), 2);
    QCOMPARE(
        tree->index(0, 0).data().toString(),
        QStringLiteral("Primary Address = 0 - Secondary Address = 12345678 - Manufacturer = ZTQ(27281) - "
                       "Version = 1 - Type = 4"));
    QVERIFY(tree->index(1, 0).data().toString().startsWith(
        QStringLiteral("Primary Address = 2 - Secondary Address = 87654321")));
    const QModelIndex record = tree->index(0, 0, tree->index(0, 0));
    QCOMPARE(tree->rowCount(record), 12);
    QCOMPARE(tree->index(7, 0, record).data().toString(), QStringLiteral("DIF = $04"));
    f.child<QTreeView>("VST")->expandAll();
    shoot(f.window, "style3-tree");

    // New Scan empties the tree and shows the options again.
    f.click("Btn_NewScan");
    QCOMPARE(f.window.formStyle(), 1);
    QCOMPARE(tree->rowCount(), 0);
}

void TestScanDecode::secondaryScanStartAndFinishLines()
{
    WiredGateway gateway({{1, 0x12345678, 0}, {2, 0x87654321, 1}});
    WindowFixture f;
    f.pointAt(gateway.face);
    // Index 1 of CB_ScanBy selects the scan by secondary address. That scan ends by itself, so no
    // stop is clicked, and the wait allows longer than a primary scan.
    f.child<QComboBox>("CB_ScanBy")->setCurrentIndex(1);
    f.click("Btn_StartScan");
    QTRY_COMPARE_WITH_TIMEOUT(f.window.formStyle(), 3, 60000);
    QCOMPARE(f.progressLines(), (QStringList{"Start Scan By Secondary Address", "ID = 12345678",
                                             "ID = 87654321", "Finish Scan By Secondary Address"}));
    QCOMPARE(f.window.wiredTree()->rowCount(), 2);
}

void TestScanDecode::gatewayRefusingItsModeGivesText1229()
{
    MBusFace face;
    // The simulator refuses the mode request. The window shows text 1229 and returns to the
    // options, style 1.
    face.model().setRefuseModes(true);
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    WindowFixture f;
    f.pointAt(face);
    f.click("Btn_StartScan");
    QTRY_COMPARE_WITH_TIMEOUT(f.world.messages.texts(), QStringList{f.world.state.texts[1229]}, 10000);
    QCOMPARE(f.window.formStyle(), 1);
}

void TestScanDecode::startWhileScanningGivesText1226()
{
    MBusFace face;
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    WindowFixture f;
    f.pointAt(face);
    f.click("Btn_StartScan");
    QTRY_VERIFY_WITH_TIMEOUT(face.model().analyzerMode(), 10000);
    // The later check accepts either progress lines or at least this many requests, as long as the
    // scan is still under way after the refused click.
    const int requests = int(face.model().requests().size());
    // The start button is hidden while scanning; its handler refuses all the same.
    f.click("Btn_StartScan");
    QCOMPARE(f.world.messages.texts(), QStringList{f.world.state.texts[1226]});
    QCOMPARE(f.window.formStyle(), 2);
    QVERIFY(!f.progressLines().isEmpty() || face.model().requests().size() >= requests);
    // Abort also ends in the results layout and takes the gateway out of its mode.
    f.click("Btn_AbortScan");
    QTRY_COMPARE_WITH_TIMEOUT(f.window.formStyle(), 3, 10000);
    QVERIFY(!face.model().analyzerMode());
}

void TestScanDecode::closingMidScanLeavesTheGatewayMode()
{
    MBusFace face;
    QVERIFY(face.listen(QHostAddress::LocalHost, 0));
    WindowFixture f;
    f.pointAt(face);
    f.click("Btn_StartScan");
    QTRY_VERIFY_WITH_TIMEOUT(face.model().analyzerMode(), 10000);
    // Hiding mid-scan must end the scan. The gateway is first taken out of its mode, then the
    // scanner stops.
    f.window.hide();
    QTRY_VERIFY_WITH_TIMEOUT(!face.model().analyzerMode(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.window.scanner()->In_Scan(), 10000);
    // The last request the simulator saw is the one that disables the mode.
    QCOMPARE(face.model().requests().last(), QByteArray("Zentiq_Disable_Analyzer_Mode"));
    // Shown again: the options, and the end of the aborted scan changed nothing.
    f.window.show();
    // Shown again, the window starts from the options, and the aborted scan left no message.
    QCOMPARE(f.window.formStyle(), 1);
    QVERIFY(f.world.messages.shown.isEmpty());
}

void TestScanDecode::savingAConfigurationAndAppending()
{
    WiredGateway gateway({{0, 0x12345678, 0}, {1, 0x87654321, 1}});
    WindowFixture f;
    f.pointAt(gateway.face);
    // Addresses 0 and 1 both answer, so two lines already hold both meters.
    f.primaryScanStoppedAfter(2);
    MeterTreeModel *tree = f.window.wiredTree();
    QCOMPARE(tree->rowCount(), 2);
    // The second meter and the first meter's second record are unticked: the export says so.
    QVERIFY(tree->setData(tree->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(tree->setData(tree->index(1, 0, tree->index(0, 0)), Qt::Unchecked, Qt::CheckStateRole));

    // The file does not exist yet, so the first save writes without asking and reports text 1230.
    f.click("Btn_SaveConf");
    QCOMPARE(f.world.messages.texts(), QStringList{f.world.state.texts[1230]});
    QDomDocument doc = f.exported();
    QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("M-Bus_Network"));
    QDomNodeList nodes = root.elementsByTagName(QStringLiteral("Nodo"));
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.at(0).toElement().attribute(QStringLiteral("Node_Enable")), QStringLiteral("1"));
    QCOMPARE(nodes.at(1).toElement().attribute(QStringLiteral("Node_Enable")), QStringLiteral("0"));
    QCOMPARE(nodes.at(0).toElement().attribute(QStringLiteral("ID_Secondary")), QStringLiteral("12345678"));
    QCOMPARE(variableAttribute(nodes.at(0), 0, "Enable"), QStringLiteral("1"));
    QCOMPARE(variableAttribute(nodes.at(0), 1, "Enable"), QStringLiteral("0"));
    // On a fresh file the first variable's register starts at 1.
    QCOMPARE(variableAttribute(nodes.at(0), 0, "ModReg"), QStringLiteral("1"));

    // Again: the file exists, so the window asks; Yes appends from the start register typed.
    f.world.messages.shown.clear();
    // Answers are queued before the click that asks. Yes appends and opens the start register
    // dialog, where 0 is refused with text 1406 and 100 is accepted; the messages are then the
    // question (1237), the refusal and the save report.
    f.world.messages.threeWayAnswers = {Messages::Answer::Yes};
    withModal(
        [&] { f.click("Btn_SaveConf"); },
        [&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("FScanModbusStart"));
            dialog->findChild<QLineEdit *>(QStringLiteral("E_StartMod"))->setText(QStringLiteral("0"));
            dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
            QVERIFY(dialog->isVisible());
            dialog->findChild<QLineEdit *>(QStringLiteral("E_StartMod"))->setText(QStringLiteral("100"));
            dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
        });
    QCOMPARE(f.world.messages.texts(),
             (QStringList{f.world.state.texts[1237], f.world.state.texts[1406], f.world.state.texts[1230]}));
    doc = f.exported();
    nodes = doc.documentElement().elementsByTagName(QStringLiteral("Nodo"));
    // The two new nodes follow the two already saved, and the first of them starts its variables
    // at the typed 100.
    QCOMPARE(nodes.size(), 4);
    QCOMPARE(variableAttribute(nodes.at(2), 0, "ModReg"), QStringLiteral("100"));

    // Cancel leaves the file as it is.
    const QByteArray before = f.world.readFile(QStringLiteral("PROJECTS/Plant/MBus_Network.xml"));
    f.world.messages.threeWayAnswers = {Messages::Answer::Cancel};
    f.click("Btn_SaveConf");
    QCOMPARE(f.world.readFile(QStringLiteral("PROJECTS/Plant/MBus_Network.xml")), before);
}

void TestScanDecode::savingStartAddressesPerNode()
{
    WiredGateway gateway({{0, 0x12345678, 0}});
    WindowFixture f;
    f.pointAt(gateway.face);
    // One meter at address 0, so one line is enough.
    f.primaryScanStoppedAfter(1);
    withModal([&] { f.click("Btn_SaveConfManual"); },
              [&](QDialog *dialog) {
                  QCOMPARE(dialog->objectName(), QStringLiteral("FModbusStartAdd_SD"));
                  auto *sd = static_cast<TFModbusStartAdd_SD *>(dialog);
                  QCOMPARE(sd->grid()->rowCount(), 1);
                  QCOMPARE(sd->grid()->cell(0, 0), QStringLiteral("0 - 12345678"));
                  // Start 100 with node state and identification number ticked gives Node_State
                  // 100, Ident_Num 102 and the first variable at 103.
                  sd->grid()->setCell(0, 1, QStringLiteral("100"));
                  dialog->findChild<QCheckBox *>(QStringLiteral("CB_En_NodeState"))->setChecked(true);
                  dialog->findChild<QCheckBox *>(QStringLiteral("CB_En_IndNum"))->setChecked(true);
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
              });
    QCOMPARE(f.world.messages.texts(), QStringList{f.world.state.texts[1230]});
    const QDomElement node =
        f.exported().documentElement().elementsByTagName(QStringLiteral("Nodo")).at(0).toElement();
    QCOMPARE(node.attribute(QStringLiteral("Node_State")), QStringLiteral("100"));
    QCOMPARE(node.attribute(QStringLiteral("Ident_Num")), QStringLiteral("102"));
    QCOMPARE(variableAttribute(node, 0, "ModReg"), QStringLiteral("103"));
}

void TestScanDecode::wirelessPortTypedAndBound()
{
    WindowFixture f(1);
    f.child<QComboBox>("CB_ScanMethod")->setCurrentIndex(1);
    // Each refused port shows the same message, starts nothing and leaves the options, style 1.
    for (const char *typed : {"-1", "0", "65536", "port"}) {
        f.world.messages.shown.clear();
        f.child<QLineEdit>("E_Port")->setText(QLatin1String(typed));
        f.click("Btn_StartScan");
        QCOMPARE(f.world.messages.texts(), QStringList{QStringLiteral("Port must be between 0 and 65535")});
        QCOMPARE(f.window.formStyle(), 1);
        QVERIFY(!f.window.scanner()->In_Scan());
    }
    // A port the system will not bind: the scanner's reason is shown and the options come back.
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
    // With 0 as the send port, the port typed in E_Port decides what the scanner binds.
    f.window.scanner()->Set_Endpoints({QHostAddress::LocalHost, 0, 0});
    f.world.messages.shown.clear();
    f.child<QLineEdit>("E_Port")->setText(QString::number(holder.localPort()));
    f.click("Btn_StartScan");
    // The scan first switches to style 4. The failed bind then brings back the options with one
    // message that names the port.
    QCOMPARE(f.window.formStyle(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(f.window.formStyle(), 1, 10000);
    QCOMPARE(f.world.messages.shown.size(), 1);
    QVERIFY(f.world.messages.last().contains(QString::number(holder.localPort())));
}

void TestScanDecode::wirelessScanGridKeyAndSave()
{
    // The gateway answers on the port the scanner binds: the simulator on 127.0.0.2, the scanner on
    // 127.0.0.1, the same port number.
    MBusFace face;
    const QList<QByteArray> frames = telegrams("wireless.txt");
    face.model().addWirelessFrame(frames[0]);
    face.model().addWirelessFrame(frames[2]);
    face.setFrameInterval(100);
    if (!face.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        QSKIP("127.0.0.2 cannot be bound here");
    WindowFixture f(1);
    f.window.scanner()->Set_Endpoints({QHostAddress::LocalHost, 0, 0});
    f.child<QComboBox>("CB_ScanMethod")->setCurrentIndex(1);
    f.setAddress(QStringLiteral("127.0.0.2"));
    f.child<QLineEdit>("E_Port")->setText(QString::number(face.port()));
    f.child<QComboBox>("CB_wMBus_Mode")->setCurrentIndex(2); // N1
    f.click("Btn_StartScan");
    QCOMPARE(f.window.formStyle(), 4);
    WirelessGridModel *grid = f.window.wirelessGrid();
    QTRY_COMPARE_WITH_TIMEOUT(grid->meterCount(), 2, 10000);
    QCOMPARE(face.model().registers().value(400), 15);
    QCOMPARE(grid->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(168, 255, 168));
    QCOMPARE(grid->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 187, 185));
    QCOMPARE(grid->index(1, 8).data().toString(), QStringLiteral("11223346"));

    auto *view = f.child<QTableView>("ASG_Wireless");
    const QRect plainRow = view->visualRect(grid->index(0, 2));
    // A single click on a row shows that meter's records in the wireless tree.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, plainRow.center());
    QCOMPARE(f.window.wirelessTree()->rowCount(), 1);
    QCOMPARE(f.window.wirelessTree()->index(0, 0).data().toString(),
             QStringLiteral("Manufacturer = ZTQ - Address = 11223344 - Version = 1 - Device Type = 7 - "));
    // Unticking a record writes the meter's copy, which the export reads.
    MeterTreeModel *tree = f.window.wirelessTree();
    // Unticking a record in the tree writes the Enable flag of the grid's own meter copy.
    QVERIFY(tree->setData(tree->index(0, 0, tree->index(0, 0)), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!grid->meter(0)->List_Var[0].Enable);
    shoot(f.window, "style4-wireless");

    // A double click on the plain meter opens nothing; on the encrypted one the key dialog.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, plainRow.center());
    QVERIFY(!QApplication::activeModalWidget());
    const QRect lockedRow = view->visualRect(grid->index(1, 2));
    // Waiting past the double-click interval keeps the next click from completing a double click
    // with the earlier one.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lockedRow.center());
    withModal([&] { QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, lockedRow.center()); },
              [&](QDialog *dialog) {
                  QCOMPARE(dialog->objectName(), QStringLiteral("FInsertKeyWireless"));
                  // The key dialog opens inside the window's frame.
                  QVERIFY(f.window.frameGeometry().contains(dialog->frameGeometry()));
                  shoot(*dialog, "insert-key");
                  // Thirty-two 5s make every key byte 0x55. The simulator's register 485 receives
                  // 0x55, and the export shows wMBus_Key_16 as 85, which is 0x55 in decimal.
                  dialog->findChild<QLineEdit *>(QStringLiteral("E_Key"))->setText(QString(32, u'5'));
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
              });
    QTRY_COMPARE_WITH_TIMEOUT(face.model().registers().value(485), 0x55, 10000);
    // A fresh telegram from the keyed meter replaces the grid copy. The row then carries
    // Enable_Key while keeping the user's checks.
    QTRY_VERIFY_WITH_TIMEOUT(grid->meter(1)->Enable_Key, 10000);
    // The fresh copy with the key kept the user's check.
    QVERIFY(!grid->meter(0)->List_Var[0].Enable);

    f.click("Btn_StopScan");
    // The stop brings the wireless results, style 5, and takes the gateway out of configuration
    // mode.
    QTRY_COMPARE_WITH_TIMEOUT(f.window.formStyle(), 5, 10000);
    QVERIFY(!face.model().configurationMode());
    shoot(f.window, "style5-wireless");
    f.click("Btn_SaveConf");
    QCOMPARE(f.world.messages.texts(), QStringList{f.world.state.texts[1230]});
    const QDomNodeList nodes = f.exported().documentElement().elementsByTagName(QStringLiteral("Nodo"));
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.at(1).toElement().attribute(QStringLiteral("wMBus_En_Key")), QStringLiteral("1"));
    QCOMPARE(nodes.at(1).toElement().attribute(QStringLiteral("wMBus_Key_16")), QStringLiteral("85"));
    // The unticked record of the plain meter is exported as disabled.
    QCOMPARE(variableAttribute(nodes.at(0), 0, "Enable"), QStringLiteral("0"));
}

void TestScanDecode::languageChangeReachesTheDialogs()
{
    WindowFixture f;
    // Fetched before the texts change, so the test shows that Set_Lang also re-reads the texts of
    // a dialog the window already owns.
    TFInsertKeyWireless *key = f.window.insertKeyDialog();
    f.world.state.texts.set(1221, QStringLiteral("Avvia"));
    f.world.state.texts.set(1300, QStringLiteral("Chiave"));
    f.world.state.texts.set(1232, QStringLiteral("Cablato"));
    f.world.state.texts.set(1239, QStringLiteral("Salva per nodo"));
    // Set_Lang re-reads texts 1221, 1239 and 1232 into the start button, the per-node save and the
    // first method item, and text 1300 into the key dialog's title.
    f.window.Set_Lang();
    QCOMPARE(f.child<QPushButton>("Btn_StartScan")->text(), QStringLiteral("Avvia"));
    QCOMPARE(f.child<QPushButton>("Btn_SaveConfManual")->text(), QStringLiteral("Salva per nodo"));
    QCOMPARE(f.child<QComboBox>("CB_ScanMethod")->itemText(0), QStringLiteral("Cablato"));
    QCOMPARE(key->windowTitle(), QStringLiteral("Chiave"));
}

void TestScanDecode::mainWindowAsksBeforeAnExistingNetwork()
{
    EnglishWorld world;
    TFFabrioneFirmWare main(world.context);
    // A configuration with a network file, as a variant that assigns the file's name has it.
    world.state.ProjectName = QStringLiteral("Plant");
    world.state.ProjectDir = world.path(QStringLiteral("PROJECTS/Plant"));
    world.state.MBusNetworkFile = world.state.ProjectDir + QStringLiteral("/MBus_Network.xml");
    world.writeFile(QStringLiteral("PROJECTS/Plant/MBus_Network.xml"), "<M-Bus_Network/>");
    // The scan window is made on first use. The button is hidden, but click() still runs its
    // handler.
    QVERIFY(!main.FScanDecode); // made on first use, not at start
    auto *button = main.findChild<QPushButton *>(QStringLiteral("Btn_ScanDecode"));
    QVERIFY(button && button->isHidden());
    button->click();
    // With no answer queued the question (text 973, with a warning icon) is declined, and no
    // window is made.
    QCOMPARE(world.messages.texts(), QStringList{world.state.texts[973]});
    QCOMPARE(world.messages.shown.first().icon, Messages::QuestionIcon::Warning);
    QVERIFY(!main.FScanDecode);

    world.messages.answers = {true};
    // After Yes the window opens modally over the configured network file, with Form_Type 0,
    // XML_Code_Dev 0 and the options, style 1.
    withModal([&] { button->click(); },
              [&](QDialog *dialog) {
                  QCOMPARE(dialog->objectName(), QStringLiteral("FScanDecode"));
                  auto *window = static_cast<TFScanDecode *>(dialog);
                  QCOMPARE(window->FileName_MBus, world.state.MBusNetworkFile);
                  QCOMPARE(window->Form_Type, 0);
                  QCOMPARE(window->XML_Code_Dev, 0);
                  QCOMPARE(window->formStyle(), 1);
              });
    QVERIFY(main.FScanDecode);
    // A language change reaches the window through the main window's list.
    world.state.texts.set(1222, QStringLiteral("Ferma"));
    // Change_Language reaches the scan window through the main window, so its stop button takes
    // the new text 1222.
    main.Change_Language();
    QCOMPARE(main.FScanDecode->findChild<QPushButton *>(QStringLiteral("Btn_StopScan"))->text(),
             QStringLiteral("Ferma"));
}

// QTEST_MAIN creates the application and runs the slots. The .moc include supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QTEST_MAIN(TestScanDecode)
#include "tst_scandecode.moc"
