#include "params/ParGen.h"
#include "support/TestDoubles.h"

#include <QtTest>

using namespace ParGen;

namespace {

// What the dialog writes for a new configuration, to the byte.
const QByteArray NewConfigurationFile =
    "<Par_Gen><PROFINET_IP1>192</PROFINET_IP1><PROFINET_IP2>168</PROFINET_IP2><PROFINET_IP3>0</PROFINET_IP3>"
    "<PROFINET_IP4>5</PROFINET_IP4><PROFINET_SM1>255</PROFINET_SM1><PROFINET_SM2>255</PROFINET_SM2>"
    "<PROFINET_SM3>255</PROFINET_SM3><PROFINET_SM4>0</PROFINET_SM4><PROFINET_GAT1>192</PROFINET_GAT1>"
    "<PROFINET_GAT2>168</PROFINET_GAT2><PROFINET_GAT3>0</PROFINET_GAT3><PROFINET_GAT4>1</PROFINET_GAT4>"
    "<PROFINET_EN_GAT>0</PROFINET_EN_GAT><PROFINET_PORT>34964</PROFINET_PORT>"
    "<PROFINET_NAME_STA>devicename1</PROFINET_NAME_STA><MODBUS_SLAVE_NB_IN>512</MODBUS_SLAVE_NB_IN>"
    "<MODBUS_SLAVE_NB_OUT>512</MODBUS_SLAVE_NB_OUT><MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL>"
    "<MODBUS_SLAVE_BAUDRATE>7</MODBUS_SLAVE_BAUDRATE><MODBUS_SLAVE_PARITY>0</MODBUS_SLAVE_PARITY>"
    "<MODBUS_SLAVE_IDDEVICE>10</MODBUS_SLAVE_IDDEVICE><MODBUS_SLAVE_READ_INPUT_REG>1"
    "</MODBUS_SLAVE_READ_INPUT_REG></Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n";

// The keys each reader asks for, with what it gets from a file without any of them, and with no file.
struct Expected {
    Key key;
    const char *element;
    const char *noFile;
};

QString describe(Reader reader)
{
    switch (reader) {
    case Reader::Dialog:
        return QStringLiteral("dialog");
    case Reader::Image:
        return QStringLiteral("image");
    case Reader::Gsdml:
        return QStringLiteral("gsdml");
    case Reader::Advanced:
        return QStringLiteral("advanced");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(ParGen::Reader)
Q_DECLARE_METATYPE(ParGen::Key)

class TestParams : public QObject {
    Q_OBJECT

private slots:
    void writerFormIsExact();
    void roundTripKeepsEveryTextAsTyped();
    void saveFailureKeepsOldFile();

    void readingRule_data();
    void readingRule();
    void readersFallBackEachTheirOwnWay_data();
    void readersFallBackEachTheirOwnWay();
    void damagedFilesAreReportedNotRead_data();
    void damagedFilesAreReportedNotRead();

    void integers_data();
    void integers();
    void numberFallsBackPerReader();
};

void TestParams::writerFormIsExact()
{
    QCOMPARE(documentBytes(newConfigurationTexts()), NewConfigurationFile);
}

void TestParams::roundTripKeepsEveryTextAsTyped()
{
    TestWorld world;
    Texts typed = newConfigurationTexts();
    typed[index(Key::PROFINET_IP3)] = QStringLiteral("007");
    typed[index(Key::PROFINET_IP4)] = QString();
    typed[index(Key::PROFINET_GAT1)] = QStringLiteral("abc");
    typed[index(Key::PROFINET_NAME_STA)] = QStringLiteral("a&b<c>\"d' \u00e9");
    typed[index(Key::MODBUS_SLAVE_NB_IN)] = QStringLiteral(" 12 ");
    typed[index(Key::MODBUS_SLAVE_IDDEVICE)] = QStringLiteral("-0");
    const QString path = world.path(QStringLiteral("ParGen.xml"));
    QString error;
    QVERIFY2(saveParGen(path, typed, &error), qPrintable(error));
    const ReadResult read = readParGen(path, Reader::Dialog);
    QCOMPARE(read.status, ReadResult::Status::Read);
    for (int i = 0; i < KeyCount; ++i)
        QCOMPARE(read.texts[i], typed[i]);
}

void TestParams::saveFailureKeepsOldFile()
{
    TestWorld world;
    // A file where the configuration folder must be.
    const QString blocked = world.path(QStringLiteral("blocked"));
    world.writeFile(QStringLiteral("blocked"), "not a folder");
    QString error;
    QVERIFY(!saveParGen(blocked + QStringLiteral("/ParGen.xml"), newConfigurationTexts(), &error));
    QVERIFY(error.contains(QStringLiteral("ParGen.xml")));
    QCOMPARE(world.readFile(QStringLiteral("blocked")), QByteArray("not a folder"));
}

void TestParams::readingRule_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("ip1");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("baud");

    QTest::newRow("as written") << NewConfigurationFile << "192"
                                << "devicename1"
                                << "7";
    QTest::newRow("root of another name")
        << QByteArray("<Other><PROFINET_IP1>10</PROFINET_IP1><PROFINET_NAME_STA>plc</PROFINET_NAME_STA>"
                      "<MODBUS_SLAVE_BAUDRATE>2</MODBUS_SLAVE_BAUDRATE></Other>")
        << "10"
        << "plc"
        << "2";
    QTest::newRow("comment before the root")
        << "<!-- hand-made -->" + NewConfigurationFile.left(NewConfigurationFile.indexOf('\r')) << "192"
        << "devicename1"
        << "7";
    QTest::newRow("declaration before the root")
        << QByteArray("<?xml version=\"1.0\"?><Par_Gen><PROFINET_IP1>10</PROFINET_IP1></Par_Gen>") << "192"
        << "devicename1"
        << "7";
    QTest::newRow("first of two elements counts")
        << QByteArray("<Par_Gen><PROFINET_IP1>11</PROFINET_IP1><PROFINET_IP1>12</PROFINET_IP1></Par_Gen>")
        << "11"
        << "devicename1"
        << "7";
    QTest::newRow("only direct children count")
        << QByteArray("<Par_Gen><X><PROFINET_IP1>11</PROFINET_IP1></X></Par_Gen>") << "192"
        << "devicename1"
        << "7";
    QTest::newRow("names are case-sensitive")
        << QByteArray("<Par_Gen><profinet_ip1>11</profinet_ip1></Par_Gen>") << "192"
        << "devicename1"
        << "7";
    QTest::newRow("empty element is read as empty")
        << QByteArray("<Par_Gen><PROFINET_IP1/><PROFINET_NAME_STA></PROFINET_NAME_STA></Par_Gen>") << ""
        << ""
        << "7";
    QTest::newRow("root without children") << QByteArray("<Par_Gen/>") << "192"
                                           << "devicename1"
                                           << "7";
    QTest::newRow("text kept with its blanks")
        << QByteArray("<Par_Gen><PROFINET_NAME_STA> a b </PROFINET_NAME_STA></Par_Gen>") << "192"
        << " a b "
        << "7";
}

void TestParams::readingRule()
{
    QFETCH(QByteArray, file);
    const ReadResult read = readParGenBytes(file, Reader::Dialog);
    QCOMPARE(read.status, ReadResult::Status::Read);
    QFETCH(QString, ip1);
    QFETCH(QString, name);
    QFETCH(QString, baud);
    QCOMPARE(read.text(Key::PROFINET_IP1), ip1);
    QCOMPARE(read.text(Key::PROFINET_NAME_STA), name);
    QCOMPARE(read.text(Key::MODBUS_SLAVE_BAUDRATE), baud);
}

void TestParams::readersFallBackEachTheirOwnWay_data()
{
    QTest::addColumn<ParGen::Reader>("reader");
    QTest::addColumn<ParGen::Key>("key");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("noFile");
    const auto row = [](Reader reader, Key key, const char *element, const char *noFile) {
        QTest::addRow("%s %s", qPrintable(describe(reader)), keyName(key).data())
            << reader << key << QString::fromLatin1(element) << QString::fromLatin1(noFile);
    };
    row(Reader::Dialog, Key::PROFINET_IP1, "192", "192");
    row(Reader::Dialog, Key::PROFINET_SM4, "0", "0");
    row(Reader::Dialog, Key::PROFINET_GAT4, "1", "1");
    row(Reader::Dialog, Key::PROFINET_PORT, "34964", "34964");
    row(Reader::Dialog, Key::MODBUS_SLAVE_IDDEVICE, "10", "10");
    row(Reader::Dialog, Key::MODBUS_SLAVE_READ_INPUT_REG, "0", "1");
    row(Reader::Image, Key::PROFINET_IP1, "192", "0");
    row(Reader::Image, Key::PROFINET_NAME_STA, "devicename1", "");
    row(Reader::Image, Key::MODBUS_SLAVE_NB_IN, "512", "0");
    row(Reader::Image, Key::MODBUS_SLAVE_BAUDRATE, "7", "3");
    row(Reader::Image, Key::MODBUS_SLAVE_IDDEVICE, "1", "0");
    row(Reader::Gsdml, Key::PROFINET_NAME_STA, "", "gx31803");
    row(Reader::Gsdml, Key::MODBUS_SLAVE_NB_OUT, "512", "512");
    row(Reader::Gsdml, Key::PROFINET_IP1, "", "");
    row(Reader::Advanced, Key::PROFINET_IP2, "168", "168");
    row(Reader::Advanced, Key::PROFINET_IP4, "5", "5");
    row(Reader::Advanced, Key::MODBUS_SLAVE_NB_IN, "", "");
}

void TestParams::readersFallBackEachTheirOwnWay()
{
    QFETCH(ParGen::Reader, reader);
    QFETCH(ParGen::Key, key);
    QFETCH(QString, element);
    QFETCH(QString, noFile);
    TestWorld world;
    world.writeFile(QStringLiteral("ParGen.xml"), "<Par_Gen><UNRELATED>1</UNRELATED></Par_Gen>");
    const ReadResult partial = readParGen(world.path(QStringLiteral("ParGen.xml")), reader);
    QCOMPARE(partial.status, ReadResult::Status::Read);
    QCOMPARE(partial.text(key), element);
    const ReadResult missing = readParGen(world.path(QStringLiteral("none/ParGen.xml")), reader);
    QCOMPARE(missing.status, ReadResult::Status::Missing);
    QCOMPARE(missing.text(key), noFile);
    QVERIFY(missing.error.isEmpty());
}

void TestParams::damagedFilesAreReportedNotRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("unclosed element") << QByteArray("<Par_Gen><PROFINET_IP1>10</Par_Gen>");
    QTest::newRow("cut short") << NewConfigurationFile.left(200);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("two roots") << QByteArray("<Par_Gen/><Par_Gen/>");
    QTest::newRow("binary") << QByteArray("\x00\xFF\xFE<", 4);
}

void TestParams::damagedFilesAreReportedNotRead()
{
    QFETCH(QByteArray, file);
    TestWorld world;
    world.writeFile(QStringLiteral("ParGen.xml"), file);
    for (Reader reader : {Reader::Dialog, Reader::Image, Reader::Gsdml, Reader::Advanced}) {
        const ReadResult read = readParGen(world.path(QStringLiteral("ParGen.xml")), reader);
        QCOMPARE(read.status, ReadResult::Status::Malformed);
        QVERIFY(read.failed());
        QVERIFY2(read.error.contains(QStringLiteral("ParGen.xml")) &&
                     read.error.contains(QStringLiteral("line")),
                 qPrintable(read.error));
        for (const QString &text : read.texts)
            QVERIFY(text.isEmpty());
    }
}

void TestParams::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "255" << true << 255;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("plus") << "+3" << true << 3;
    QTest::newRow("minus") << "-1" << true << -1;
    QTest::newRow("lowest") << "-2147483648" << true << int(std::numeric_limits<qint32>::min());
    QTest::newRow("highest") << "2147483647" << true << int(std::numeric_limits<qint32>::max());
    QTest::newRow("one past highest") << "2147483648" << false << 0;
    QTest::newRow("far too long") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    QTest::newRow("leading blank") << " 12" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("word") << "abc" << false << 0;
    QTest::newRow("arabic digits") << QStringLiteral("\u0661\u0662") << false << 0;
}

void TestParams::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, value);
    const std::optional<qint32> read = toInteger(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, value);
}

void TestParams::numberFallsBackPerReader()
{
    const QByteArray file =
        "<Par_Gen><MODBUS_SLAVE_IDDEVICE>x</MODBUS_SLAVE_IDDEVICE><MODBUS_SLAVE_NB_IN>0300"
        "</MODBUS_SLAVE_NB_IN><MODBUS_SLAVE_BAUDRATE>abc</MODBUS_SLAVE_BAUDRATE></Par_Gen>";
    const ReadResult dialog = readParGenBytes(file, Reader::Dialog);
    const ReadResult image = readParGenBytes(file, Reader::Image);
    QCOMPARE(dialog.text(Key::MODBUS_SLAVE_IDDEVICE), QStringLiteral("x"));
    QCOMPARE(dialog.integer(Key::MODBUS_SLAVE_IDDEVICE), 10);
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_IDDEVICE), 1);
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_NB_IN), 300);
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_BAUDRATE), 7);
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_NB_OUT), 512);
}

QTEST_MAIN(TestParams)
#include "tst_params.moc"
