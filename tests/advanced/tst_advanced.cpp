#include "GatewaySimulator.h"
#include "Loopback.h"
#include "advanced/ServiceCommands.h"
#include "advanced/ServiceLink.h"
#include "advanced/ui/UAdvanceFunctions.h"
#include "params/ParGen.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"
#include "tables/GridModel.h"
#include "texts/ui/USoftOptions.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QUdpSocket>
#include <QtTest>

using Service::Answer;
using Service::Awaiting;

namespace {

// Turns a list of byte values into raw bytes, so tables can write 0xB0 and the like without casts;
// each value is narrowed to char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// The simulated gateway in this process, on an ephemeral port of 127.0.0.1. Tests of the dialog's reading
// of answers turn its own answers off and send the answers they need.
struct Gateway {
    // Listening on port 0 lets the system pick a free port; if listening fails, the test stops and
    // shows the simulator's error text.
    Gateway()
    {
        QString error;
        QVERIFY2(sim.servicePort().listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    }
    // The port actually bound, which the dialog fixture passes to the dialog as the gateway's
    // port.
    quint16 port() { return sim.servicePort().port(); }
    // The next datagram the gateway was sent; an empty array when none came.
    QByteArray next() { return sim.servicePort().nextRequest(); }
    // Waits a little and tells whether anything was sent meanwhile.
    bool sentNothing()
    {
        // The wait is bounded at 100 ms, so a true result only shows that nothing arrived within
        // that window.
        QTest::qWait(100);
        return !sim.servicePort().hasRequest();
    }
    void answer(const QByteArray &datagram, quint16 toPort)
    {
        sim.servicePort().sendTo(datagram, QHostAddress::LocalHost, toPort);
    }

    GatewaySimulator sim;
};

// Fills the text table with the English texts, so labels and list items can be compared with
// English strings.
struct EnglishWorld : TestWorld {
    EnglishWorld() { Build_English_Texts(state.texts); }
};

// The dialog shown on loopback: its socket on an ephemeral port of 127.0.0.1, the gateway's address read
// from the configuration's ParGen.xml, so nothing leaves this machine.
struct DialogFixture {
    // Order matters: the ParGen path and file must exist before show() reads the gateway address
    // from them, and the simulator's answering and the endpoints must be set before show() binds
    // the socket.
    DialogFixture()
    {
        world.state.ParGenFile = world.path(QStringLiteral("PROJECTS/Plant/ParGen.xml"));
        world.writeFile(QStringLiteral("PROJECTS/Plant/ParGen.xml"),
                        "<Par_Gen><PROFINET_IP1>127</PROFINET_IP1><PROFINET_IP2>0</PROFINET_IP2>"
                        "<PROFINET_IP3>0</PROFINET_IP3><PROFINET_IP4>1</PROFINET_IP4></Par_Gen>");
        gateway.sim.servicePort().setAnswering(false);
        dialog.setEndpoints({QHostAddress::LocalHost, 0, gateway.port()});
        dialog.show();
        // The grid models are kept so tests can set and read cells directly.
        acg = dialog.ACGModel();
        acg2 = dialog.ACG2Model();
    }
    template <typename T> T *child(const char *name) { return dialog.findChild<T *>(QLatin1String(name)); }
    void click(const char *name) { child<QPushButton>(name)->click(); }
    // The port the dialog's socket got when it bound; the gateway sends its answers there.
    quint16 dialogPort() const { return dialog.link()->localPort(); }
    // Lets a datagram the gateway sent reach the dialog.
    void settle() { QTest::qWait(50); }

    // Members are built in declaration order: the world comes first because the dialog takes its
    // texts when it is made, and the gateway is listening before show() needs its port.
    EnglishWorld world; // the dialog takes its texts when it is made
    Gateway gateway;
    TFAdvanceFunctions dialog{world.context};
    GridModel *acg = nullptr;
    GridModel *acg2 = nullptr;
};

} // namespace

class TestAdvanced : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void typedNumbers_data();
    void typedNumbers();
    void answers_data();
    void answers();
    void gatewayAddressFromParGen_data();
    void gatewayAddressFromParGen();
    void pollDescriptions();

    void showingBindsReadsAddressAndResetsWriteColumn();
    void readStatusShowsOnlyTheAnsweredRows();
    void writeStatusAndCopy();
    void readErrorsAndAnswersOutOfTurn();
    void transparentMode();
    void b5b6Checks_data();
    void b5b6Checks();
    void nameIsResolved();
    void portInUseIsReported();
    void optionsButtonOpensTheDialog();
    void answersOnlyFromTheAddressCommanded();
    void dialogAgainstTheSimulator();
    void simulatorServesLoopbackOnly_data();
    void simulatorServesLoopbackOnly();
    void simulatorProgramRefusesOtherAddresses();
};

void TestAdvanced::requests_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");

    // Polls are one bit each in the bytes after the command byte: poll 1 is bit 0 of byte 1 and
    // poll 10 is bit 1 of byte 2, giving 01 02, and the other 127 bytes are zero.
    QList<bool> rows1and10(Service::PollCount, false);
    rows1and10[0] = rows1and10[9] = true;
    QByteArray b1 = bytes({0xB1, 0x01, 0x02});
    b1.append(127, '\0');
    QList<bool> last(Service::PollCount, false);
    last[Service::PollCount - 1] = true;
    // Poll 1024 is bit 7 of byte 128 (1 + 1023/8), hence 0x80 there; the request is 130 bytes long
    // and its last byte stays 0.
    QByteArray b1Last(130, '\0');
    b1Last[0] = char(0xB1);
    b1Last[128] = char(0x80);
    QByteArray b1None(130, '\0');
    b1None[0] = char(0xB1);

    QTest::newRow("B0") << Service::readStatus() << bytes({0xB0});
    QTest::newRow("B1 polls 1 and 10") << Service::writeStatus(rows1and10) << b1;
    QTest::newRow("B1 poll 1024, byte 129 stays 0") << Service::writeStatus(last) << b1Last;
    // A list longer than PollCount is cut off, so 2000 false entries give the same all-zero 130
    // bytes.
    QTest::newRow("B1 a list past 1024 sends no more")
        << Service::writeStatus(QList<bool>(2000, false)) << b1None;
    QTest::newRow("B2") << Service::readErrors() << bytes({0xB2});
    QTest::newRow("B3 enable") << Service::writeTransparentMode(true) << bytes({0xB3, 0x01});
    QTest::newRow("B3 disable") << Service::writeTransparentMode(false) << bytes({0xB3, 0x00});
    QTest::newRow("B4") << Service::readTransparentMode() << bytes({0xB4});
    // B5 and B6 send the number, then 00 for Enable or 01 for Disable; slave 247 is F7.
    QTest::newRow("B5 slave 1 enable")
        << Service::writeSlavePolls(1, Service::Choice::Enable) << bytes({0xB5, 0x01, 0x00});
    QTest::newRow("B5 slave 247 disable")
        << Service::writeSlavePolls(247, Service::Choice::Disable) << bytes({0xB5, 0xF7, 0x01});
    QTest::newRow("B6 poll 0 enable")
        << Service::writeSinglePoll(0, Service::Choice::Enable) << bytes({0xB6, 0x00, 0x00});
    QTest::newRow("B6 poll 255 disable")
        << Service::writeSinglePoll(255, Service::Choice::Disable) << bytes({0xB6, 0xFF, 0x01});
}

void TestAdvanced::requests()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Comparing hex text makes a failure print both byte strings in readable form.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

void TestAdvanced::typedNumbers_data()
{
    QTest::addColumn<bool>("slave");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value"); // -1: refused

    // Slave IDs are accepted only from 1 to 247 and poll numbers only from 0 to 255. Out-of-range
    // values are refused, not wrapped, so 257 does not become 1; letters, empty text, signs and
    // decimals are refused too.
    QTest::newRow("slave 0") << true << "0" << -1;
    QTest::newRow("slave 1") << true << "1" << 1;
    QTest::newRow("slave 247") << true << "247" << 247;
    QTest::newRow("slave 248") << true << "248" << -1;
    QTest::newRow("slave abc") << true << "abc" << -1;
    QTest::newRow("slave empty") << true << "" << -1;
    QTest::newRow("slave 257 is not 1") << true << "257" << -1;
    QTest::newRow("poll 0") << false << "0" << 0;
    QTest::newRow("poll 255") << false << "255" << 255;
    QTest::newRow("poll 256") << false << "256" << -1;
    QTest::newRow("poll -1") << false << "-1" << -1;
    QTest::newRow("poll 1.5") << false << "1.5" << -1;
}

void TestAdvanced::typedNumbers()
{
    QFETCH(bool, slave);
    QFETCH(QString, typed);
    QFETCH(int, value);
    const std::optional<quint8> read = slave ? Service::slaveId(typed) : Service::pollNumber(typed);
    // -1 stands for an empty optional, matching the value column.
    QCOMPARE(read.has_value() ? int(*read) : -1, value);
}

void TestAdvanced::answers_data()
{
    QTest::addColumn<int>("awaiting");
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<bool>>("disabled");
    QTest::addColumn<QList<quint32>>("errors");
    QTest::addColumn<bool>("transparent");

    // The enums are turned into ints because the table columns hold ints.
    const int none = int(Answer::Kind::None), status = int(Answer::Kind::Status),
              errors = int(Answer::Kind::Errors), mode = int(Answer::Kind::TransparentMode);
    const int waitStatus = int(Awaiting::Status), waitErrors = int(Awaiting::Errors),
              waitMode = int(Awaiting::TransparentMode);

    // 05 has bits 0 and 2 set, so polls 1 and 3 read as disabled; one status byte gives eight
    // entries.
    QTest::newRow("B0 05: polls 1 and 3 disabled")
        << waitStatus << bytes({0xB0, 0x05}) << status
        << QList<bool>{true, false, true, false, false, false, false, false} << QList<quint32>{} << false;
    QTest::newRow("B0 alone is too short")
        << waitStatus << bytes({0xB0}) << none << QList<bool>{} << QList<quint32>{} << false;
    // 200 bytes of FF would cover 1600 polls, but decoding stops at PollCount, with all of them
    // disabled.
    QByteArray longStatus(1 + 200, char(0xFF));
    longStatus[0] = char(0xB0);
    QTest::newRow("B0 past poll 1024 stops there")
        << waitStatus << longStatus << status << QList<bool>(Service::PollCount, true) << QList<quint32>{}
        << false;
    // The answer's command byte must match the command awaited; a B2 that arrives while a B0 is
    // awaited decodes to nothing.
    QTest::newRow("B2 while waiting for B0")
        << waitStatus << bytes({0xB2, 1, 0, 0, 0}) << none << QList<bool>{} << QList<quint32>{} << false;
    // Counters are four bytes, little-endian: 10 00 00 00 is 16 and FF FF FF FF is 4294967295. The
    // trailing 07 is too short to be a counter and is dropped.
    QTest::newRow("B2 two counters and a rest")
        << waitErrors << bytes({0xB2, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}) << errors
        << QList<bool>{} << QList<quint32>{16, 4294967295u} << false;
    QTest::newRow("B2 little-endian") << waitErrors << bytes({0xB2, 0x01, 0x02, 0x03, 0x04}) << errors
                                      << QList<bool>{} << QList<quint32>{0x04030201u} << false;
    QTest::newRow("B2 with only a rest")
        << waitErrors << bytes({0xB2, 0x01, 0x02}) << errors << QList<bool>{} << QList<quint32>{} << false;
    // 1100 zero counters are cut to PollCount.
    QByteArray longErrors(1 + 4 * 1100, '\0');
    longErrors[0] = char(0xB2);
    QTest::newRow("B2 past poll 1024 stops there") << waitErrors << longErrors << errors << QList<bool>{}
                                                   << QList<quint32>(Service::PollCount, 0) << false;
    // A value of 01 reads as enabled; 02 here, and 00 in the dialog test, read as disabled.
    QTest::newRow("B4 1: enabled") << waitMode << bytes({0xB4, 0x01}) << mode << QList<bool>{}
                                   << QList<quint32>{} << true;
    QTest::newRow("B4 2: disabled") << waitMode << bytes({0xB4, 0x02}) << mode << QList<bool>{}
                                    << QList<quint32>{} << false;
    QTest::newRow("B4 alone is too short")
        << waitMode << bytes({0xB4}) << none << QList<bool>{} << QList<quint32>{} << false;
    QTest::newRow("empty datagram") << waitMode << QByteArray() << none << QList<bool>{} << QList<quint32>{}
                                    << false;
    // When no read is awaited, or a B5 is awaited, nothing is decoded; 3, a value no read command
    // waits with, also decodes to nothing.
    QTest::newRow("waiting for nothing")
        << int(Awaiting::None) << bytes({0xB0, 0x05}) << none << QList<bool>{} << QList<quint32>{} << false;
    QTest::newRow("B5 answers are not read") << int(Awaiting::SlavePolls) << bytes({0xB5, 0x01}) << none
                                             << QList<bool>{} << QList<quint32>{} << false;
    QTest::newRow("unknown waiting value")
        << 3 << bytes({0xB0, 0x05}) << none << QList<bool>{} << QList<quint32>{} << false;
}

void TestAdvanced::answers()
{
    QFETCH(int, awaiting);
    QFETCH(QByteArray, datagram);
    QFETCH(int, kind);
    QFETCH(QList<bool>, disabled);
    QFETCH(QList<quint32>, errors);
    QFETCH(bool, transparent);
    // The awaited command comes from the table, so decoding is checked without a socket.
    const Answer answer = Service::decodeAnswer(Awaiting(awaiting), datagram);
    QCOMPARE(int(answer.kind), kind);
    QCOMPARE(answer.disabled, disabled);
    QCOMPARE(answer.errors, errors);
    QCOMPARE(answer.transparentEnabled, transparent);
}

void TestAdvanced::gatewayAddressFromParGen_data()
{
    // An empty file column means the file is never written, so the path does not exist.
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("error");

    QTest::newRow("no file") << QByteArray() << "192.168.0.5" << false;
    QTest::newRow("all four") << QByteArray(
                                     "<Par_Gen><PROFINET_IP1>10</PROFINET_IP1><PROFINET_IP2>1</PROFINET_IP2>"
                                     "<PROFINET_IP3>2</PROFINET_IP3><PROFINET_IP4>3</PROFINET_IP4></Par_Gen>")
                              << "10.1.2.3" << false;
    QTest::newRow("missing parts take the default's")
        << QByteArray("<Other><PROFINET_IP3>7</PROFINET_IP3></Other>") << "192.168.7.5" << false;
    // A comment before the root element makes every part fall back to the default, without
    // reporting an error.
    QTest::newRow("comment first: every part defaults")
        << QByteArray("<!-- x --><Par_Gen><PROFINET_IP1>10</PROFINET_IP1></Par_Gen>") << "192.168.0.5"
        << false;
    // Parts are not checked as numbers: gw is kept as written.
    QTest::newRow("text kept as written")
        << QByteArray("<Par_Gen><PROFINET_IP1>gw</PROFINET_IP1></Par_Gen>") << "gw.168.0.5" << false;
    // Only malformed XML reports an error, and the default address is still returned.
    QTest::newRow("malformed") << QByteArray("<Par_Gen><PROFINET_IP1>") << "192.168.0.5" << true;
}

void TestAdvanced::gatewayAddressFromParGen()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, address);
    QFETCH(bool, error);
    TestWorld world;
    const QString path = world.path(QStringLiteral("ParGen.xml"));
    if (!file.isEmpty())
        world.writeFile(QStringLiteral("ParGen.xml"), file);
    QString why;
    // why is filled only on error, so whether it is empty is compared with the table's flag.
    QCOMPARE(Service::gatewayAddress(path, &why), address);
    QCOMPARE(!why.isEmpty(), error);
}

void TestAdvanced::pollDescriptions()
{
    TextTable texts;
    Build_English_Texts(texts);
    // Read rows are listed before write rows, each as labelled fields ending in "; ", and a
    // missing attribute such as Mnemonic gives an empty value.
    const QByteArray file =
        "<EtherNetIP_to_Modbus>"
        "<Modbus_Write><row Slave_ID=\"2\" Type=\"Coil Status\" Address=\"7\" NPoint=\"1\" "
        "Mnemonic=\"W1\"/></Modbus_Write>"
        "<Modbus_Read><row Slave_ID=\"1\" Type=\"3\" Address=\"100\" NPoint=\"2\" Mnemonic=\"T1\"/>"
        "<row Slave_ID=\"5\" Type=\"4\" Address=\"0\" NPoint=\"9\"/></Modbus_Read>"
        "</EtherNetIP_to_Modbus>";
    QString error;
    QCOMPARE(
        Service::pollDescriptionsFromBytes(file, texts, &error),
        (QStringList{"Read; Slave ID = 1; Type = 3; Address = 100; NPoint = 2; Mnemonic = T1; ",
                     "Read; Slave ID = 5; Type = 4; Address = 0; NPoint = 9; Mnemonic = ; ",
                     "Write; Slave ID = 2; Type = Coil Status; Address = 7; NPoint = 1; Mnemonic = W1; "}));
    QVERIFY(error.isEmpty());

    // 1100 read rows plus one write row are cut to PollCount descriptions, so the write row is
    // lost.
    QByteArray many = "<T><Modbus_Read>";
    for (int i = 0; i < 1100; ++i)
        many += "<row Slave_ID=\"1\"/>";
    many += "</Modbus_Read><Modbus_Write><row Slave_ID=\"9\"/></Modbus_Write></T>";
    QCOMPARE(Service::pollDescriptionsFromBytes(many, texts).size(), Service::PollCount);

    // An empty path gives no descriptions; an unclosed element gives none and fills the error.
    QVERIFY(Service::pollDescriptions(QString(), texts).isEmpty());
    QVERIFY(Service::pollDescriptionsFromBytes("<T><Modbus_Read>", texts, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestAdvanced::showingBindsReadsAddressAndResetsWriteColumn()
{
    DialogFixture f;
    // The tester checks the grid model's consistency for the whole test and reports failures
    // through QtTest.
    QAbstractItemModelTester tester(f.acg, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(f.dialog.link()->isOpen());
    // -1 means no read is awaited right after showing.
    QCOMPARE(f.dialog.Last_CMD, -1);
    // The address field is filled from the fixture's ParGen.xml.
    QCOMPARE(f.child<QLineEdit>("E_IP_Address")->text(), QStringLiteral("127.0.0.1"));
    // The first column numbers polls from 1 to 1024, and every Write Status starts as Enable.
    QCOMPARE(f.acg->cell(0, 0), QStringLiteral("1"));
    QCOMPARE(f.acg->cell(1023, 0), QStringLiteral("1024"));
    QCOMPARE(f.acg->cell(0, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Enable"));
    QCOMPARE(f.acg->cell(1023, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Enable"));
    // Only the list column can be edited.
    QVERIFY(f.acg->flags(f.acg->index(0, TFAdvanceFunctions::ColWriteStatus)) & Qt::ItemIsEditable);
    QVERIFY(!(f.acg->flags(f.acg->index(0, TFAdvanceFunctions::ColReadStatus)) & Qt::ItemIsEditable));
    QVERIFY(!(f.acg2->flags(f.acg2->index(0, TFAdvanceFunctions::ColReadErrors)) & Qt::ItemIsEditable));
    QCOMPARE(f.child<QLabel>("L_Status_TransparenMode")->text(), QStringLiteral("--"));
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Advance Functions"));

    // Closing frees the port; the next showing resets Write Status and Description but keeps what was read.
    f.acg->setCell(4, TFAdvanceFunctions::ColReadStatus, QStringLiteral("Disable"));
    f.acg->setCell(4, TFAdvanceFunctions::ColWriteStatus, QStringLiteral("Disable"));
    f.acg->setCell(4, TFAdvanceFunctions::ColDescription, QStringLiteral("old"));
    f.acg2->setCell(4, TFAdvanceFunctions::ColReadErrors, QStringLiteral("12"));
    const quint16 port = f.dialogPort();
    f.click("Btn_Exit");
    // Exit accepts the dialog and closes the socket; binding its old port again proves the port
    // was freed.
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!f.dialog.link()->isOpen());
    QUdpSocket again;
    QVERIFY(again.bind(QHostAddress::LocalHost, port));
    again.close();
    f.dialog.show();
    QCOMPARE(f.acg->cell(4, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
    QCOMPARE(f.acg->cell(4, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Enable"));
    QCOMPARE(f.acg->cell(4, TFAdvanceFunctions::ColDescription), QString());
    QCOMPARE(f.acg2->cell(4, TFAdvanceFunctions::ColReadErrors), QStringLiteral("12"));
    // Nothing in this sequence should show a message.
    QVERIFY(f.world.messages.shown.isEmpty());
}

void TestAdvanced::readStatusShowsOnlyTheAnsweredRows()
{
    DialogFixture f;
    f.acg->setCell(8, TFAdvanceFunctions::ColReadStatus, QStringLiteral("Enable"));
    f.acg->setCell(9, TFAdvanceFunctions::ColReadStatus, QStringLiteral("Disable"));
    // Read Status sends a single B0 from the dialog's own bound port and sets Last_CMD to 0.
    f.click("Btn_Read_Status");
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b0"));
    QCOMPARE(f.gateway.sim.servicePort().lastSenderPort(), f.dialogPort());
    QCOMPARE(f.dialog.Last_CMD, 0);

    // One status byte covers polls 1 to 8, so rows 8 and 9 keep their values and row 10 stays
    // empty.
    f.gateway.answer(bytes({0xB0, 0x05}), f.dialogPort());
    const QStringList expected{"Disable", "Enable", "Disable", "Enable",
                               "Enable",  "Enable", "Enable",  "Enable"};
    // QTRY waits until the datagram has arrived and been applied before the loop reads the other
    // rows.
    QTRY_COMPARE(f.acg->cell(0, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
    for (int r = 0; r < 8; ++r)
        QCOMPARE(f.acg->cell(r, TFAdvanceFunctions::ColReadStatus), expected[r]);
    QCOMPARE(f.acg->cell(8, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Enable"));
    QCOMPARE(f.acg->cell(9, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
    QCOMPARE(f.acg->cell(10, TFAdvanceFunctions::ColReadStatus), QString());

    // The answer is not consumed: a second one of the same kind is applied again.
    f.gateway.answer(bytes({0xB0, 0x00}), f.dialogPort());
    QTRY_COMPARE(f.acg->cell(0, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Enable"));
    // Last_CMD stays at 0 after an answer, which is why the second B0 is applied too.
    QCOMPARE(f.dialog.Last_CMD, 0);
}

void TestAdvanced::writeStatusAndCopy()
{
    DialogFixture f;
    f.acg->setCell(0, TFAdvanceFunctions::ColWriteStatus, QStringLiteral("Disable"));
    f.acg->setCell(9, TFAdvanceFunctions::ColWriteStatus, QStringLiteral("Disable"));
    f.acg->setCell(11, TFAdvanceFunctions::ColWriteStatus,
                   QStringLiteral("disable")); // not exactly "Disable"
    // Rows 0 and 9 are polls 1 and 10, so the request matches the one built in requests(); row
    // 11's lowercase text counts as enabled.
    f.click("Btn_Write_Status");
    QByteArray expected = bytes({0xB1, 0x01, 0x02});
    expected.append(127, '\0');
    QCOMPARE(f.gateway.next().toHex(' '), expected.toHex(' '));
    QCOMPARE(f.dialog.Last_CMD, -1); // a write does not change what the dialog waits for

    // Copy takes the read state where there is one and leaves other rows alone.
    f.acg->setCell(2, TFAdvanceFunctions::ColReadStatus, QStringLiteral("Disable"));
    f.acg->setCell(9, TFAdvanceFunctions::ColReadStatus, QStringLiteral("Enable"));
    f.acg->setCell(3, TFAdvanceFunctions::ColReadStatus, QStringLiteral("??"));
    f.click("Btn_Copy");
    QCOMPARE(f.acg->cell(2, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Disable"));
    QCOMPARE(f.acg->cell(9, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Enable"));
    QCOMPARE(f.acg->cell(0, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Disable"));
    QCOMPARE(f.acg->cell(3, TFAdvanceFunctions::ColWriteStatus), QStringLiteral("Enable"));
    QVERIFY(f.gateway.sentNothing()); // Copy sends nothing
}

void TestAdvanced::readErrorsAndAnswersOutOfTurn()
{
    DialogFixture f;
    // A counter preset in row 2 shows later that an answer with two counters leaves the rows after
    // them untouched.
    f.acg2->setCell(2, TFAdvanceFunctions::ColReadErrors, QStringLiteral("3"));
    // Nothing asked yet: an answer is ignored.
    f.gateway.answer(bytes({0xB2, 0x09, 0, 0, 0}), f.dialogPort());
    f.settle();
    QCOMPARE(f.acg2->cell(0, TFAdvanceFunctions::ColReadErrors), QString());

    f.click("Btn_Read_Errors");
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b2"));
    // Last_CMD 2 is what lets the next B2 answer be applied.
    QCOMPARE(f.dialog.Last_CMD, 2);
    f.gateway.answer(bytes({0xB2, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}), f.dialogPort());
    QTRY_COMPARE(f.acg2->cell(0, TFAdvanceFunctions::ColReadErrors), QStringLiteral("16"));
    QCOMPARE(f.acg2->cell(1, TFAdvanceFunctions::ColReadErrors), QStringLiteral("4294967295"));
    QCOMPARE(f.acg2->cell(2, TFAdvanceFunctions::ColReadErrors), QStringLiteral("3"));

    // After Read Status, a late B2 answer is ignored; junk and empty datagrams change nothing.
    f.click("Btn_Read_Status");
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b0"));
    f.gateway.answer(bytes({0xB2, 0x01, 0, 0, 0}), f.dialogPort());
    f.gateway.answer(QByteArray(), f.dialogPort());
    f.gateway.answer(bytes({0x00}), f.dialogPort());
    f.settle();
    QCOMPARE(f.acg2->cell(0, TFAdvanceFunctions::ColReadErrors), QStringLiteral("16"));
    // The B0 sent here is never answered, so Read Status stays empty.
    QCOMPARE(f.acg->cell(0, TFAdvanceFunctions::ColReadStatus), QString());
}

void TestAdvanced::transparentMode()
{
    DialogFixture f;
    auto *status = f.child<QLabel>("L_Status_TransparenMode");
    // Each B4 answer is applied while Last_CMD is 4, so the label follows 01 and then 00.
    f.click("Btn_Read_Status_Transparent_Mode");
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b4"));
    QCOMPARE(f.dialog.Last_CMD, 4);
    f.gateway.answer(bytes({0xB4, 0x01}), f.dialogPort());
    QTRY_COMPARE(status->text(), QStringLiteral("Transparent Mode Enable"));
    f.gateway.answer(bytes({0xB4, 0x00}), f.dialogPort());
    QTRY_COMPARE(status->text(), QStringLiteral("Transparent Mode Disable"));

    // A new read clears the label first; a short answer leaves it so.
    f.click("Btn_Read_Status_Transparent_Mode");
    QCOMPARE(status->text(), QStringLiteral("--"));
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b4"));
    // A B4 without its value byte decodes to nothing, so the label keeps the -- set when the read
    // was sent.
    f.gateway.answer(bytes({0xB4}), f.dialogPort());
    f.settle();
    QCOMPARE(status->text(), QStringLiteral("--"));

    auto *list = f.child<QComboBox>("CB_WS_TransparentMode");
    // The first list item sends 01 and the second sends 00; neither write changes Last_CMD from 4.
    QCOMPARE(list->currentIndex(), 0);
    f.click("Btn_Write_Status_Transparent_Mode");
    QCOMPARE(f.gateway.next().toHex(' '), QByteArray("b3 01"));
    list->setCurrentIndex(1);
    f.click("Btn_Write_Status_Transparent_Mode");
    QCOMPARE(f.gateway.next().toHex(' '), QByteArray("b3 00"));
    QCOMPARE(f.dialog.Last_CMD, 4);

    // A language change puts every list back on its first item.
    f.dialog.Set_Lang();
    QCOMPARE(list->currentIndex(), 0);
    // The list still holds two items after the texts are applied again.
    QCOMPARE(list->count(), 2);
}

void TestAdvanced::b5b6Checks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("sent"); // empty: refused
    QTest::addColumn<int>("message");

    QTest::newRow("B5 slave 1 enable") << "Btn_B5_Write"
                                       << "1" << 0 << bytes({0xB5, 0x01, 0x00}) << -1;
    QTest::newRow("B5 slave 247 disable") << "Btn_B5_Write"
                                          << "247" << 1 << bytes({0xB5, 0xF7, 0x01}) << -1;
    // A refused input shows one message, the text at the row's index, sends nothing and leaves
    // Last_CMD at -1.
    QTest::newRow("B5 slave 0") << "Btn_B5_Write"
                                << "0" << 0 << QByteArray() << 853;
    QTest::newRow("B5 slave 248") << "Btn_B5_Write"
                                  << "248" << 0 << QByteArray() << 853;
    QTest::newRow("B5 slave abc") << "Btn_B5_Write"
                                  << "abc" << 0 << QByteArray() << 853;
    QTest::newRow("B6 poll 0") << "Btn_B6_Write"
                               << "0" << 0 << bytes({0xB6, 0x00, 0x00}) << -1;
    QTest::newRow("B6 poll 255 disable") << "Btn_B6_Write"
                                         << "255" << 1 << bytes({0xB6, 0xFF, 0x01}) << -1;
    QTest::newRow("B6 poll 256") << "Btn_B6_Write"
                                 << "256" << 0 << QByteArray() << 854;
}

void TestAdvanced::b5b6Checks()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(int, choice);
    QFETCH(QByteArray, sent);
    QFETCH(int, message);
    DialogFixture f;
    const bool b5 = button == QLatin1String("Btn_B5_Write");
    // Uses the field and list of the command being clicked; choice 0 sends 00 and choice 1 sends
    // 01.
    f.child<QLineEdit>(b5 ? "E_B5_IDSlave" : "E_B6_NumPoll")->setText(typed);
    f.child<QComboBox>(b5 ? "CB_B5_EnableDisable" : "CB_B6_EnableDisable")->setCurrentIndex(choice);
    f.click(button.toLatin1().constData());
    // An empty sent column marks a refused row.
    if (sent.isEmpty()) {
        QCOMPARE(f.world.messages.texts(), QStringList{f.world.state.texts[message]});
        QVERIFY(f.gateway.sentNothing());
        QCOMPARE(f.dialog.Last_CMD, -1);
    } else {
        QCOMPARE(f.gateway.next().toHex(' '), sent.toHex(' '));
        QVERIFY(f.world.messages.shown.isEmpty());
        QCOMPARE(f.dialog.Last_CMD, b5 ? 5 : 6);
    }
}

void TestAdvanced::nameIsResolved()
{
    DialogFixture f;
    // A host name in place of an address is looked up before anything is sent.
    f.child<QLineEdit>("E_IP_Address")->setText(QStringLiteral("localhost"));
    f.click("Btn_Read_Errors");
    QCOMPARE(f.dialog.Last_CMD, -1); // not sent before the name has been looked up
    // Once the gateway has received the B2, the lookup has finished and Last_CMD is 2.
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b2"));
    QCOMPARE(f.dialog.Last_CMD, 2);
}

void TestAdvanced::portInUseIsReported()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    // The test holds a port and gives it to the dialog as both the local and the remote port, so
    // binding on show() fails.
    QUdpSocket taken;
    QVERIFY(taken.bind(QHostAddress::LocalHost, 0));
    TFAdvanceFunctions dialog(world.context);
    dialog.setEndpoints({QHostAddress::LocalHost, taken.localPort(), taken.localPort()});
    dialog.show();
    QCOMPARE(world.messages.shown.size(), 1);
    // That one message names the port that could not be bound.
    QVERIFY(world.messages.last().contains(QString::number(taken.localPort())));
    QVERIFY(!dialog.link()->isOpen());
    // Without a bound port a command is not sent from some other port; the user is told again.
    dialog.findChild<QLineEdit *>(QStringLiteral("E_IP_Address"))->setText(QStringLiteral("127.0.0.1"));
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_Read_Status"))->click();
    QCOMPARE(world.messages.shown.size(), 2);
    // Nothing reaches the held port within 100 ms, and no read is awaited.
    QVERIFY(!taken.waitForReadyRead(100));
    QCOMPARE(dialog.Last_CMD, -1);
}

void TestAdvanced::optionsButtonOpensTheDialog()
{
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    // An editor of another variant: created when first asked for, not at start-up.
    QVERIFY(!window.FAdvanceFunctions);
    Gateway gateway;
    // advanceFunctions() makes the dialog, so the endpoints can be set before the options button
    // shows it.
    window.advanceFunctions()->setEndpoints({QHostAddress::LocalHost, 0, gateway.port()});
    auto *open = window.FSoftOptions->findChild<QPushButton *>(QStringLiteral("Btn_Advance_Functions"));
    QVERIFY(open);
    // withModal clicks the button, then checks the dialog while it is open: it is the window's
    // dialog and its socket is bound. Once it closes, the socket is closed.
    withModal([&] { open->click(); },
              [&](QDialog *dialog) {
                  QCOMPARE(dialog, window.FAdvanceFunctions);
                  QVERIFY(window.FAdvanceFunctions->link()->isOpen());
              });
    QVERIFY(!window.FAdvanceFunctions->link()->isOpen());

    // A language change reaches the dialog.
    world.state.texts.set(848, QStringLiteral("Esci"));
    window.Change_Language();
    QCOMPARE(window.FAdvanceFunctions->findChild<QPushButton *>(QStringLiteral("Btn_Exit"))->text(),
             QStringLiteral("Esci"));
}

void TestAdvanced::answersOnlyFromTheAddressCommanded()
{
    DialogFixture f;
    // Bound to every address, as the dialog is outside tests: IPv4 senders then arrive as IPv4-mapped.
    f.dialog.close();
    // The endpoints are changed while the dialog is closed; the next show() binds the socket to
    // every address.
    f.dialog.setEndpoints({QHostAddress::Any, 0, f.gateway.port()});
    f.dialog.show();
    QVERIFY(f.dialog.link()->isOpen());
    QUdpSocket foreign;
    QVERIFY(foreign.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));

    f.click("Btn_Read_Status");
    QCOMPARE(f.gateway.next().toHex(), QByteArray("b0"));
    // Another host of the network answers first, for more polls than the gateway will.
    const QByteArray forged = bytes({0xB0, 0xFF, 0xFF});
    QCOMPARE(foreign.writeDatagram(forged, QHostAddress::LocalHost, f.dialogPort()), forged.size());
    // FF FF would disable polls 1 to 16. Rows 8 to 15 stay empty, which shows that only the
    // gateway's 05 was applied.
    f.gateway.answer(bytes({0xB0, 0x05}), f.dialogPort());
    QTRY_COMPARE(f.acg->cell(0, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
    f.settle();
    QCOMPARE(f.acg->cell(1, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Enable"));
    for (int r = 8; r < 16; ++r)
        QCOMPARE(f.acg->cell(r, TFAdvanceFunctions::ColReadStatus), QString());

    // Once a command has gone to 127.0.0.2, only 127.0.0.2 answers.
    f.child<QLineEdit>("E_IP_Address")->setText(QStringLiteral("127.0.0.2"));
    f.click("Btn_Read_Status");
    f.gateway.answer(bytes({0xB0, 0xFF}), f.dialogPort());
    f.settle();
    QCOMPARE(f.acg->cell(1, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Enable"));
    QCOMPARE(foreign.writeDatagram(forged, QHostAddress::LocalHost, f.dialogPort()), forged.size());
    QTRY_COMPARE(f.acg->cell(15, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
}

void TestAdvanced::dialogAgainstTheSimulator()
{
    DialogFixture f;
    GatewaySimulator &sim = f.gateway.sim;
    // The simulator answers by itself here, so the dialog reads the simulator's actual state.
    sim.servicePort().setAnswering(true);
    QString error;
    QVERIFY(
        sim.state().loadPollTable("<EtherNetIP_to_Modbus><Modbus_Read><row Slave_ID=\"1\"/>"
                                  "<row Slave_ID=\"2\"/><row Slave_ID=\"1\"/></Modbus_Read>"
                                  "<Modbus_Write><row Slave_ID=\"2\"/></Modbus_Write></EtherNetIP_to_Modbus>",
                                  &error));
    // Read rows come before write rows in the simulator's poll list, which gives slaves 1, 2, 1,
    // 2.
    QCOMPARE(sim.state().pollSlaves(), (QList<int>{1, 2, 1, 2}));

    // B1 sets the gateway's poll states, B0 reads them back into every row.
    f.acg->setCell(0, TFAdvanceFunctions::ColWriteStatus, QStringLiteral("Disable"));
    f.acg->setCell(1023, TFAdvanceFunctions::ColWriteStatus, QStringLiteral("Disable"));
    f.click("Btn_Write_Status");
    // The B1 is 130 bytes long and leaves polls 1 and 1024 disabled in the simulator.
    QCOMPARE(f.gateway.next().size(), 130);
    QVERIFY(sim.state().disabled(1) && sim.state().disabled(1024) && !sim.state().disabled(2));
    f.click("Btn_Read_Status");
    QTRY_COMPARE(f.acg->cell(1023, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
    QCOMPARE(f.acg->cell(0, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Disable"));
    QCOMPARE(f.acg->cell(1, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Enable"));

    // B5 switches the polls of one slave, B6 one poll (numbered from 0).
    f.child<QLineEdit>("E_B5_IDSlave")->setText(QStringLiteral("2"));
    f.child<QComboBox>("CB_B5_EnableDisable")->setCurrentIndex(1);
    // B5 with slave 2 and Disable turns off polls 2 and 4; B6 with poll 0 and its list on Enable
    // turns poll 1 back on, so polls 1 to 5 read Enable, Disable, Enable, Disable, Enable.
    f.click("Btn_B5_Write");
    f.child<QLineEdit>("E_B6_NumPoll")->setText(QStringLiteral("0"));
    f.click("Btn_B6_Write");
    f.click("Btn_Read_Status");
    QTRY_COMPARE(f.acg->cell(0, TFAdvanceFunctions::ColReadStatus), QStringLiteral("Enable"));
    const QStringList states{"Enable", "Disable", "Enable", "Disable", "Enable"};
    for (int r = 0; r < states.size(); ++r)
        QCOMPARE(f.acg->cell(r, TFAdvanceFunctions::ColReadStatus), states[r]);

    // B2 reads every counter.
    sim.state().setErrors(3, 7);
    sim.state().setErrors(1024, 4000000000u);
    f.click("Btn_Read_Errors");
    QTRY_COMPARE(f.acg2->cell(2, TFAdvanceFunctions::ColReadErrors), QStringLiteral("7"));
    QCOMPARE(f.acg2->cell(1023, TFAdvanceFunctions::ColReadErrors), QStringLiteral("4000000000"));
    QCOMPARE(f.acg2->cell(0, TFAdvanceFunctions::ColReadErrors), QStringLiteral("0"));

    // B3 and B4: the transparent mode.
    auto *status = f.child<QLabel>("L_Status_TransparenMode");
    // The list is still on its first item, so this writes enable; QTRY waits until the simulator
    // has received it.
    f.click("Btn_Write_Status_Transparent_Mode");
    QTRY_VERIFY(sim.state().transparentMode());
    f.click("Btn_Read_Status_Transparent_Mode");
    QTRY_COMPARE(status->text(), QStringLiteral("Transparent Mode Enable"));
    QVERIFY(f.world.messages.shown.isEmpty());
}

void TestAdvanced::simulatorServesLoopbackOnly_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("served");
    QTest::newRow("127.0.0.2") << "127.0.0.2" << true;
    QTest::newRow("top of 127/8") << "127.255.255.254" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("mapped 127.0.0.1") << "::ffff:127.0.0.1" << true;
    QTest::newRow("gateway default") << "192.168.0.5" << false;
    QTest::newRow("private") << "10.0.0.1" << false;
    QTest::newRow("next to loopback") << "128.0.0.1" << false;
    QTest::newRow("any") << "0.0.0.0" << false;
    QTest::newRow("any v6") << "::" << false;
}

void TestAdvanced::simulatorServesLoopbackOnly()
{
    QFETCH(QString, address);
    QFETCH(bool, served);
    QCOMPARE(isLoopbackOnly(QHostAddress(address)), served);
    if (served)
        return;
    // Refused before any socket is made.
    GatewaySimulator sim;
    QString error;
    QVERIFY(!sim.servicePort().listen(QHostAddress(address), 0, &error));
    QVERIFY(error.contains(QStringLiteral("not a loopback address")));
    QCOMPARE(sim.servicePort().port(), quint16(0));
}

void TestAdvanced::simulatorProgramRefusesOtherAddresses()
{
    QProcess program;
    // Given an address that is not loopback, the simulator's program exits with code 2 and prints
    // the reason on standard error; the 10 s wait limits a hang.
    program.start(QStringLiteral(FABRION_BIN_DIR "/gateway-sim"),
                  {QStringLiteral("--address"), QStringLiteral("192.168.0.5")});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 2);
    QVERIFY(program.readAllStandardError().contains("not a loopback address"));
}

QTEST_MAIN(TestAdvanced)
#include "tst_advanced.moc"
