#include "mbus/MBusDecoder.h"
#include "mbus/ScanView.h"
#include "mbus/ui/ScanDialogs.h"
#include "mbus/ui/ScanModels.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"
#include "tables/GridModel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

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
    if (Wired_Frame(slaves, -1, mbusBytes(frame), last, context) != 0)
        return {};
    return slaves[0];
}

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

} // namespace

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
};

void TestScanDecode::treeTextsOfAKnownTelegram()
{
    const TSlave_MBus meter = waterMeter();
    QVERIFY(!meter.List_Var.isEmpty());
    QCOMPARE(
        ScanView::wiredMeterText(meter),
        QStringLiteral("Primary Address = 17 - Secondary Address = 87654321 - Manufacturer = ZTQ(27281) - "
                       "Version = 2 - Type = 7"));
    const TVariable_MBus &volume = meter.List_Var[0];
    QCOMPARE(ScanView::recordText(volume), QStringLiteral("Value = 12345.678 - Type = Volume m3 (U0S0T0)"));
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
    QCOMPARE(details[9], QStringLiteral("DIFE = "));
    QCOMPARE(details[11], QStringLiteral("DATA = $78563412"));
    // The second record carries tariff 1 in its DIFE: the (U S T) part says so.
    QVERIFY(ScanView::recordText(meter.List_Var[1]).endsWith(QLatin1String(" (U0S0T1)")));
}

void TestScanDecode::wirelessTexts()
{
    const TSlave_wMBus plain = wirelessMeter(0x12345678, false);
    QCOMPARE(ScanView::wirelessMeterText(plain),
             QStringLiteral("Manufacturer = ZTQ - Address = 12345678 - Version = 2 - Device Type = 7 - "));
    const TSlave_wMBus locked = wirelessMeter(0x9000ABCD, true);
    QCOMPARE(ScanView::wirelessMeterText(locked),
             QStringLiteral(
                 "Manufacturer = ZTQ - Address = 9000ABCD - Version = 2 - Device Type = 7 - CRIPTED!!"));
    const QLocale c = QLocale::c();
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
    QTest::addColumn<int>("problem"); // 0: a key
    const QString good = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    QTest::newRow("32 hex") << good << 0;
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
    QTest::newRow("all good") << QStringList{"1", "59999", "100"} << QString();
    QTest::newRow("empty second row")
        << QStringList{"1", "", "0"} << QStringLiteral("Error row 2!! Modbus Start Address cannot be empty");
    QTest::newRow("zero third row") << QStringList{"1", "2", "0"}
                                    << QStringLiteral(
                                           "Error row 3!! Modbus Start Address must be between 1 and 59999");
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
    QCOMPARE(ScanView::nodeStartAddressProblem(column, world.state.texts).value_or(QString()), message);
}

void TestScanDecode::wirelessPortMend_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("port"); // 0: refused with text 1238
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
    QVERIFY(!other[1]);
    QCOMPARE(ScanView::gatewayAddressElements(15)[3], QStringLiteral("Modbus_TCP_Slave_IP4"));
    QCOMPARE(ScanView::gatewayAddressElements(16)[0], QStringLiteral("Eth_IP1"));
    QCOMPARE(ScanView::gatewayAddressElements(6)[1], QStringLiteral("BACnet_IP2"));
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
    withModal([&] { result = dialog.exec(); },
              [&](QDialog *) {
                  QTest::keyClicks(key, QStringLiteral("00112233445566778899aabbccddeef")); // 31
                  QCOMPARE(key->text(), QStringLiteral("00112233445566778899AABBCCDDEEF"));
                  ok->click();
                  QCOMPARE(world.messages.last(), world.state.texts[1304]);
                  QVERIFY(dialog.isVisible());
                  QTest::keyClicks(key, QStringLiteral("G"));
                  ok->click();
                  QCOMPARE(world.messages.last(), world.state.texts[1303]);
                  QVERIFY(dialog.isVisible());
                  key->setText(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
                  ok->click();
              });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(world.messages.shown.size(), 2);
    QCOMPARE(dialog.keyBytes()[15], quint8(0xFF));
    // Typing more than 32 characters is not possible.
    key->clear();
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
                  for (const char *bad : {"0", "65536"}) {
                      field->setText(QLatin1String(bad));
                      ok->click();
                      QVERIFY(dialog.isVisible());
                  }
                  field->setText(QStringLiteral("300"));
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
    dialog.setNodes({QStringLiteral("5 - 12345678"), QStringLiteral("7 - 00000001")});
    GridModel *grid = dialog.grid();
    QAbstractItemModelTester tester(grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->cell(1, TFModbusStartAdd_SD::ColId), QStringLiteral("7 - 00000001"));
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Modbus Start Address"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"));
    int result = -1;
    withModal([&] { result = dialog.exec(); },
              [&](QDialog *) {
                  grid->setCell(1, TFModbusStartAdd_SD::ColStart, QString());
                  ok->click();
                  QCOMPARE(world.messages.last(),
                           QStringLiteral("Error row 2!! Modbus Start Address cannot be empty"));
                  QVERIFY(dialog.isVisible());
                  grid->setCell(0, TFModbusStartAdd_SD::ColStart, QStringLiteral("100"));
                  grid->setCell(1, TFModbusStartAdd_SD::ColStart, QStringLiteral("200"));
                  dialog.findChild<QCheckBox *>(QStringLiteral("CB_En_NodeState"))->setChecked(true);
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
    QCOMPARE(changes[0], (QVariantList{0, -1, false}));
    QCOMPARE(changes[1], (QVariantList{0, 1, false}));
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
    grid.setMeter(2, wirelessMeter(3, true));
    QCOMPARE(grid.rowCount(), 3);
    QVERIFY(!grid.meter(1));
    QCOMPARE(grid.index(2, 0).data().toString(), QStringLiteral("3"));
    QCOMPARE(grid.index(2, 4).data().toString(), QStringLiteral("00000003"));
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
    QCOMPARE(grid.meters().size(), 2);
    grid.clear();
    QCOMPARE(grid.rowCount(), 1);
}

void TestScanDecode::progressLinesBlueAndRed()
{
    QListWidget list;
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
    const QRect found = list.visualItemRect(list.item(0)).translated(list.viewport()->pos());
    const QRect missing = list.visualItemRect(list.item(1)).translated(list.viewport()->pos());
    QVERIFY(colourIn(found, QColor(Qt::blue)));
    QVERIFY(!colourIn(found, QColor(Qt::red)));
    QVERIFY(colourIn(missing, QColor(Qt::red)));
    QVERIFY(!colourIn(missing, QColor(Qt::blue)));
    // The mark stands after the first 70 pixels, the address before them.
    const QRect head(missing.left(), missing.top(), 70, missing.height());
    const QRect tail(missing.left() + 72, missing.top(), missing.width() - 72, missing.height());
    QVERIFY(colourIn(head, QColor(Qt::red)));
    QVERIFY(colourIn(tail, QColor(Qt::red)));
    QCOMPARE(ScanView::splitNotFoundLine(QStringLiteral("ID = 7\t[NOT FOUND]")).head,
             QStringLiteral("ID = 7"));
}

QTEST_MAIN(TestScanDecode)
#include "tst_scandecode.moc"
