/*
 * Tests the ParGen configuration file code and its dialog, TFParGen. The free functions for
 * writing (documentBytes, saveParGen), reading (readParGen, readParGenBytes) and number parsing
 * (toInteger) are driven directly with in-memory texts and TestWorld files. The dialog tests build
 * a DialogWorld, whose open() shows the dialog and so triggers its load; the tests then press OK,
 * Cancel or Escape, and check the saved file and the messages. Every message goes through the fake
 * in TestWorld: tests read its shown list and preset its answers queue before a question comes up.
 * The four readers differ only in the values they fall back to when an element or the whole file
 * is missing.
 */
#include "params/ParGen.h"
#include "params/ui/UParGen.h"
#include "support/TestDoubles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/qtestspontaneevent.h>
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

// Gives the readable reader part of data-driven row names, such as "image PROFINET_NAME_STA".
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
    // Reached only for a value outside the four named readers.
    return {};
}

// The key each edit field of the dialog writes.
Key keyOfField(const QString &field)
{
    // Built once, on the first call, and shared by every later call.
    static const QHash<QString, Key> keys{
        {"E_IP1", Key::PROFINET_IP1},
        {"E_IP2", Key::PROFINET_IP2},
        {"E_IP3", Key::PROFINET_IP3},
        {"E_IP4", Key::PROFINET_IP4},
        {"E_SM1", Key::PROFINET_SM1},
        {"E_SM2", Key::PROFINET_SM2},
        {"E_SM3", Key::PROFINET_SM3},
        {"E_SM4", Key::PROFINET_SM4},
        {"E_GAT1", Key::PROFINET_GAT1},
        {"E_GAT2", Key::PROFINET_GAT2},
        {"E_GAT3", Key::PROFINET_GAT3},
        {"E_GAT4", Key::PROFINET_GAT4},
        {"E_Profinet_Name_Station", Key::PROFINET_NAME_STA},
        {"E_NB_IN_PROFINET", Key::MODBUS_SLAVE_NB_IN},
        {"E_NB_OUT_PROFINET", Key::MODBUS_SLAVE_NB_OUT},
        {"E_ID_Modbus_Slave", Key::MODBUS_SLAVE_IDDEVICE},
    };
    // An unknown field name yields a default-constructed Key, so a field missing from the table
    // would be compared against the wrong key rather than failing here.
    return keys.value(field);
}

// A configuration Plant4 with the English texts, and the dialog of step 2 made for it.
struct DialogWorld {
    // The state is filled in before TFParGen is built from world.context, so the dialog sees the
    // project from the start.
    DialogWorld()
    {
        Build_English_Texts(world.state.texts);
        world.state.SoftwareCode = QStringLiteral("GS318-Q552");
        world.state.ProjectName = QStringLiteral("Plant4");
        world.state.ProjectDir = world.state.ProjectsDir + QStringLiteral("/Plant4");
        // This must name the same file that writeParGen and parGen reach through the path relative
        // to the world, PROJECTS/Plant4/ParGen.xml.
        world.state.ParGenFile = world.state.ProjectDir + QStringLiteral("/ParGen.xml");
        // Only folders are made; no ParGen.xml exists until a test writes one, so a fresh world
        // shows the dialog's values for a new configuration.
        QDir().mkpath(world.state.ProjectDir + QStringLiteral("/bin"));
        dialog = std::make_unique<TFParGen>(world.context);
    }
    void writeParGen(const QByteArray &bytes)
    {
        world.writeFile(QStringLiteral("PROJECTS/Plant4/ParGen.xml"), bytes);
    }
    QByteArray parGen() const { return world.readFile(QStringLiteral("PROJECTS/Plant4/ParGen.xml")); }
    bool parGenExists() const { return QFileInfo::exists(world.state.ParGenFile); }

    // findChild matches on object name and type and returns null when nothing matches; the tests
    // use the result without checking it.
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(QLatin1String(name)); }
    QComboBox *list(const char *name) const { return dialog->findChild<QComboBox *>(QLatin1String(name)); }
    QCheckBox *check(const char *name) const { return dialog->findChild<QCheckBox *>(QLatin1String(name)); }
    void click(const char *button) const
    {
        // The click is delivered synchronously, so the button's slot has finished, including any
        // save or message, when this returns.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    // Shows the dialog as the main window does; its load runs on every showing.
    void open() const
    {
        dialog->show();
        // A failing QVERIFY here returns from open() only, not from the calling test, which then
        // goes on with an unexposed dialog.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Declared before dialog so that members are destroyed in reverse order: the dialog, built
    // from world.context, goes first.
    TestWorld world;
    std::unique_ptr<TFParGen> dialog;
};

} // namespace

// Required for these enums to be used as QTest data columns and read back with QFETCH.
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

    void newConfigurationShowsAndSavesItsValues();
    void dialogRoundTripKeepsEveryKeyAsTyped();
    void dialogFallsBackForWhatItCannotRead();
    void checks_data();
    void checks();
    void dotMovesAlongTheAddressChain();
    void nameOfStationIsLowerCaseAndShort();
    void cancelAsksOnlyAfterChanges();
    void titleBarCloseNeverAsks();
    void minimiseAndRestoreKeepTheEdits();
    void damagedFileIsReportedAndKept();
    void saveFailureKeepsTheDialogOpen();
    void layoutAndTexts();
};

void TestParams::writerFormIsExact()
{
    // Byte-for-byte: element order, no declaration, no blanks between elements and the CRLF-framed
    // comment line at the end all count.
    QCOMPARE(documentBytes(newConfigurationTexts()), NewConfigurationFile);
}

void TestParams::roundTripKeepsEveryTextAsTyped()
{
    TestWorld world;
    Texts typed = newConfigurationTexts();
    // Leading zeros must be kept as text, not turned into 7.
    typed[index(Key::PROFINET_IP3)] = QStringLiteral("007");
    // An empty text is written and must come back empty, not as the reader's default.
    typed[index(Key::PROFINET_IP4)] = QString();
    typed[index(Key::PROFINET_GAT1)] = QStringLiteral("abc");
    // Markup characters and a non-ASCII letter must be escaped on writing and restored on reading.
    typed[index(Key::PROFINET_NAME_STA)] = QStringLiteral("a&b<c>\"d' \u00e9");
    typed[index(Key::MODBUS_SLAVE_NB_IN)] = QStringLiteral(" 12 ");
    typed[index(Key::MODBUS_SLAVE_IDDEVICE)] = QStringLiteral("-0");
    const QString path = world.path(QStringLiteral("ParGen.xml"));
    QString error;
    QVERIFY2(saveParGen(path, typed, &error), qPrintable(error));
    const ReadResult read = readParGen(path, Reader::Dialog);
    QCOMPARE(read.status, ReadResult::Status::Read);
    // Every key is compared, including the ones left at their new-configuration texts.
    for (int i = 0; i < KeyCount; ++i)
        QCOMPARE(read.texts[i], typed[i]);
}

void TestParams::saveFailureKeepsOldFile()
{
    TestWorld world;
    // A file where the configuration folder must be.
    const QString blocked = world.path(QStringLiteral("blocked"));
    // The folder the save needs is a plain file, so it cannot be created.
    world.writeFile(QStringLiteral("blocked"), "not a folder");
    QString error;
    QVERIFY(!saveParGen(blocked + QStringLiteral("/ParGen.xml"), newConfigurationTexts(), &error));
    QVERIFY(error.contains(QStringLiteral("ParGen.xml")));
    // A failed save leaves whatever was in the way untouched.
    QCOMPARE(world.readFile(QStringLiteral("blocked")), QByteArray("not a folder"));
}

void TestParams::readingRule_data()
{
    // Each row gives a file and what the dialog reader must get for three keys; keys the file
    // lacks get the dialog's values of the new configuration, 192, devicename1 and 7.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("ip1");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("baud");

    QTest::newRow("as written") << NewConfigurationFile << "192"
                                << "devicename1"
                                << "7";
    // The root element's name is not checked; its children are read all the same.
    QTest::newRow("root of another name")
        << QByteArray("<Other><PROFINET_IP1>10</PROFINET_IP1><PROFINET_NAME_STA>plc</PROFINET_NAME_STA>"
                      "<MODBUS_SLAVE_BAUDRATE>2</MODBUS_SLAVE_BAUDRATE></Other>")
        << "10"
        << "plc"
        << "2";
    // left() up to the first carriage return drops the trailing comment line, so the only comment
    // is the one in front of the root.
    QTest::newRow("comment before the root")
        << "<!-- hand-made -->" + NewConfigurationFile.left(NewConfigurationFile.indexOf('\r')) << "192"
        << "devicename1"
        << "7";
    QTest::newRow("declaration before the root")
        << QByteArray("<?xml version=\"1.0\"?><Par_Gen><PROFINET_IP1>10</PROFINET_IP1></Par_Gen>") << "192"
        << "devicename1"
        << "7";
    // With two elements of one name, the first one's text, 11, is taken.
    QTest::newRow("first of two elements counts")
        << QByteArray("<Par_Gen><PROFINET_IP1>11</PROFINET_IP1><PROFINET_IP1>12</PROFINET_IP1></Par_Gen>")
        << "11"
        << "devicename1"
        << "7";
    // An element nested one level deeper is ignored, so IP1 falls back to 192.
    QTest::newRow("only direct children count")
        << QByteArray("<Par_Gen><X><PROFINET_IP1>11</PROFINET_IP1></X></Par_Gen>") << "192"
        << "devicename1"
        << "7";
    QTest::newRow("names are case-sensitive")
        << QByteArray("<Par_Gen><profinet_ip1>11</profinet_ip1></Par_Gen>") << "192"
        << "devicename1"
        << "7";
    // Both the self-closing form and an empty pair give an empty text, not the fallback; only the
    // absent baud rate falls back to 7.
    QTest::newRow("empty element is read as empty")
        << QByteArray("<Par_Gen><PROFINET_IP1/><PROFINET_NAME_STA></PROFINET_NAME_STA></Par_Gen>") << ""
        << ""
        << "7";
    QTest::newRow("root without children") << QByteArray("<Par_Gen/>") << "192"
                                           << "devicename1"
                                           << "7";
    // The text is not trimmed: the blanks at both ends stay.
    QTest::newRow("text kept with its blanks")
        << QByteArray("<Par_Gen><PROFINET_NAME_STA> a b </PROFINET_NAME_STA></Par_Gen>") << "192"
        << " a b "
        << "7";
}

void TestParams::readingRule()
{
    QFETCH(QByteArray, file);
    // Reads from bytes, so no file or path is involved and the status must still be Read.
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
    // For each reader and key: element is what a file that exists but lacks the element gives,
    // noFile what a missing file gives.
    QTest::addColumn<ParGen::Reader>("reader");
    QTest::addColumn<ParGen::Key>("key");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("noFile");
    // Row names combine reader and key, for example "dialog PROFINET_IP1".
    const auto row = [](Reader reader, Key key, const char *element, const char *noFile) {
        QTest::addRow("%s %s", qPrintable(describe(reader)), keyName(key).data())
            << reader << key << QString::fromLatin1(element) << QString::fromLatin1(noFile);
    };
    row(Reader::Dialog, Key::PROFINET_IP1, "192", "192");
    row(Reader::Dialog, Key::PROFINET_SM4, "0", "0");
    row(Reader::Dialog, Key::PROFINET_GAT4, "1", "1");
    row(Reader::Dialog, Key::PROFINET_PORT, "34964", "34964");
    row(Reader::Dialog, Key::MODBUS_SLAVE_IDDEVICE, "10", "10");
    // The one dialog key whose two fallbacks differ: an existing file without it reads as 0, a
    // missing file as 1.
    row(Reader::Dialog, Key::MODBUS_SLAVE_READ_INPUT_REG, "0", "1");
    // The image reader falls back to zeros and empty texts when there is no file at all, but to
    // the configuration values when the file exists.
    row(Reader::Image, Key::PROFINET_IP1, "192", "0");
    row(Reader::Image, Key::PROFINET_NAME_STA, "devicename1", "");
    row(Reader::Image, Key::MODBUS_SLAVE_NB_IN, "512", "0");
    row(Reader::Image, Key::MODBUS_SLAVE_BAUDRATE, "7", "3");
    // With a file present, the image reader's device ID falls back to 1, not the dialog's 10.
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
    // The only element matches no key, so every key takes its fallback for an existing file.
    world.writeFile(QStringLiteral("ParGen.xml"), "<Par_Gen><UNRELATED>1</UNRELATED></Par_Gen>");
    const ReadResult partial = readParGen(world.path(QStringLiteral("ParGen.xml")), reader);
    QCOMPARE(partial.status, ReadResult::Status::Read);
    QCOMPARE(partial.text(key), element);
    // The folder does not exist, which counts as a missing file, not a failure.
    const ReadResult missing = readParGen(world.path(QStringLiteral("none/ParGen.xml")), reader);
    QCOMPARE(missing.status, ReadResult::Status::Missing);
    QCOMPARE(missing.text(key), noFile);
    // A missing file is not an error: the error text stays empty.
    QVERIFY(missing.error.isEmpty());
}

void TestParams::damagedFilesAreReportedNotRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("unclosed element") << QByteArray("<Par_Gen><PROFINET_IP1>10</Par_Gen>");
    // Two hundred bytes stop inside the element list, leaving elements open.
    QTest::newRow("cut short") << NewConfigurationFile.left(200);
    // An empty but existing file is Malformed, not Missing.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("two roots") << QByteArray("<Par_Gen/><Par_Gen/>");
    // The length is given explicitly because the literal starts with a NUL byte, which would
    // otherwise end it at zero bytes.
    QTest::newRow("binary") << QByteArray("\x00\xFF\xFE<", 4);
}

void TestParams::damagedFilesAreReportedNotRead()
{
    QFETCH(QByteArray, file);
    TestWorld world;
    world.writeFile(QStringLiteral("ParGen.xml"), file);
    // Each of the four readers must reject the same file the same way.
    for (Reader reader : {Reader::Dialog, Reader::Image, Reader::Gsdml, Reader::Advanced}) {
        const ReadResult read = readParGen(world.path(QStringLiteral("ParGen.xml")), reader);
        QCOMPARE(read.status, ReadResult::Status::Malformed);
        QVERIFY(read.failed());
        // The error must name the file and a line, so the user can find the damage.
        QVERIFY2(read.error.contains(QStringLiteral("ParGen.xml")) &&
                     read.error.contains(QStringLiteral("line")),
                 qPrintable(read.error));
        // Unlike a missing file, a damaged one gets no fallbacks: every text is empty.
        for (const QString &text : read.texts)
            QVERIFY(text.isEmpty());
    }
}

void TestParams::integers_data()
{
    // Accepted form: an optional sign, then ASCII digits only, with a value that fits in a qint32;
    // anything else gives no value.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "255" << true << 255;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("plus") << "+3" << true << 3;
    QTest::newRow("minus") << "-1" << true << -1;
    QTest::newRow("lowest") << "-2147483648" << true << int(std::numeric_limits<qint32>::min());
    QTest::newRow("highest") << "2147483647" << true << int(std::numeric_limits<qint32>::max());
    // One past the highest qint32 is rejected, not wrapped round to a negative value.
    QTest::newRow("one past highest") << "2147483648" << false << 0;
    QTest::newRow("far too long") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    // Blanks are not trimmed, so " 12" is not a number even though the reader keeps such texts.
    QTest::newRow("leading blank") << " 12" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("word") << "abc" << false << 0;
    // Arabic-Indic digits are rejected although Unicode counts them as decimal digits.
    QTest::newRow("arabic digits") << QStringLiteral("\u0661\u0662") << false << 0;
}

void TestParams::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, value);
    const std::optional<qint32> read = toInteger(text);
    QCOMPARE(read.has_value(), isNumber);
    // Rejected rows carry 0 only to fill the column; it is never compared.
    if (isNumber)
        QCOMPARE(*read, value);
}

void TestParams::numberFallsBackPerReader()
{
    // IDDEVICE is not a number, NB_IN has a leading zero, BAUDRATE is a word and NB_OUT is absent.
    const QByteArray file =
        "<Par_Gen><MODBUS_SLAVE_IDDEVICE>x</MODBUS_SLAVE_IDDEVICE><MODBUS_SLAVE_NB_IN>0300"
        "</MODBUS_SLAVE_NB_IN><MODBUS_SLAVE_BAUDRATE>abc</MODBUS_SLAVE_BAUDRATE></Par_Gen>";
    const ReadResult dialog = readParGenBytes(file, Reader::Dialog);
    const ReadResult image = readParGenBytes(file, Reader::Image);
    // text() keeps the raw "x"; only integer() substitutes a number.
    QCOMPARE(dialog.text(Key::MODBUS_SLAVE_IDDEVICE), QStringLiteral("x"));
    // integer() uses the reader's fallback for an unreadable number: 10 for the dialog, 1 for the
    // image reader, the same values the element column above gives.
    QCOMPARE(dialog.integer(Key::MODBUS_SLAVE_IDDEVICE), 10);
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_IDDEVICE), 1);
    // "0300" parses through toInteger to 300.
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_NB_IN), 300);
    // The unreadable baud rate becomes 7, the fallback for an existing file, not the 3 the image
    // reader uses when there is no file.
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_BAUDRATE), 7);
    QCOMPARE(image.integer(Key::MODBUS_SLAVE_NB_OUT), 512);
}

void TestParams::newConfigurationShowsAndSavesItsValues()
{
    DialogWorld w;
    w.open();
    // With no file, the load fills in the new-configuration values, the same ones
    // NewConfigurationFile holds.
    QCOMPARE(w.edit("E_IP1")->text(), QStringLiteral("192"));
    QCOMPARE(w.edit("E_SM3")->text(), QStringLiteral("255"));
    QCOMPARE(w.edit("E_GAT4")->text(), QStringLiteral("1"));
    QCOMPARE(w.edit("E_PORT")->text(), QStringLiteral("34964"));
    QCOMPARE(w.edit("E_NB_IN_PROFINET")->text(), QStringLiteral("512"));
    QCOMPARE(w.edit("E_ID_Modbus_Slave")->text(), QStringLiteral("10"));
    // The stored baud rate 7 is shown as 115200.
    QCOMPARE(w.list("CB_Baud_Modbus_Slave")->currentText(), QStringLiteral("115200"));
    QVERIFY(w.check("CB_Read_IR")->isChecked());
    QVERIFY(!w.check("CB_EN_GAT")->isChecked());
    // Filling the fields during the load does not count as a change.
    QVERIFY(!w.dialog->Is_Change);
    w.click("Btn_OK");
    QVERIFY(!w.dialog->isVisible());
    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    // Saving untouched values must reproduce the writer's exact form.
    QCOMPARE(w.parGen(), NewConfigurationFile);
    QVERIFY(w.world.messages.shown.isEmpty());
}

void TestParams::dialogRoundTripKeepsEveryKeyAsTyped()
{
    DialogWorld w;
    Texts typed = newConfigurationTexts();
    // Each value is an unusual but acceptable text, such as leading zeros or a plus sign, which
    // must reach the widgets and be written back unchanged.
    const auto set = [&typed](Key key, const char *text) { typed[index(key)] = QString::fromUtf8(text); };
    set(Key::PROFINET_IP1, "010");
    set(Key::PROFINET_IP3, "007");
    set(Key::PROFINET_SM4, "+0");
    set(Key::PROFINET_GAT2, "abc"); // not checked while the gateway is off
    set(Key::PROFINET_NAME_STA, "plc-1.line&2");
    set(Key::MODBUS_SLAVE_NB_IN, "0100");
    set(Key::MODBUS_SLAVE_NB_OUT, "1439");
    set(Key::MODBUS_SLAVE_SERIAL, "1");
    set(Key::MODBUS_SLAVE_BAUDRATE, "5");
    set(Key::MODBUS_SLAVE_PARITY, "2");
    set(Key::MODBUS_SLAVE_IDDEVICE, "247");
    set(Key::MODBUS_SLAVE_READ_INPUT_REG, "0");
    // The file is written with the library's own writer, so any difference after saving comes from
    // the dialog.
    w.writeParGen(documentBytes(typed));
    w.open();
    // Stored numbers select list entries: baud 5 shows 38400, parity 2 EVEN and serial 1 RS485.
    QCOMPARE(w.list("CB_Baud_Modbus_Slave")->currentText(), QStringLiteral("38400"));
    QCOMPARE(w.list("CB_Par_Modbus_Slave")->currentText(), QStringLiteral("EVEN"));
    QCOMPARE(w.list("CB_Serial_Modbus_Slave")->currentText(), QStringLiteral("RS485"));
    w.click("Btn_OK");
    QVERIFY(w.world.messages.shown.isEmpty());
    // Every text, including "010", "+0" and "abc", comes back byte for byte, since each passes the
    // checks or is not checked.
    QCOMPARE(w.parGen(), documentBytes(typed));

    // What the dialog normalises: the fixed port and the letters of the station name.
    set(Key::PROFINET_PORT, "1234");
    set(Key::PROFINET_NAME_STA, "PLC-A");
    w.writeParGen(documentBytes(typed));
    w.open();
    // The port field always shows 34964, whatever the file says.
    QCOMPARE(w.edit("E_PORT")->text(), QStringLiteral("34964"));
    QCOMPARE(w.edit("E_Profinet_Name_Station")->text(), QStringLiteral("plc-a"));
    w.click("Btn_OK");
    set(Key::PROFINET_PORT, "34964");
    set(Key::PROFINET_NAME_STA, "plc-a");
    // typed now holds what the dialog writes, so the whole file must match it.
    QCOMPARE(w.parGen(), documentBytes(typed));
}

void TestParams::dialogFallsBackForWhatItCannotRead()
{
    DialogWorld w;
    // A file with one good address octet, an unreadable baud rate, an out-of-range parity, a word
    // for the gateway flag and a valid serial value.
    w.writeParGen(
        "<Par_Gen><PROFINET_IP1>10</PROFINET_IP1><MODBUS_SLAVE_BAUDRATE>fast</MODBUS_SLAVE_BAUDRATE>"
        "<MODBUS_SLAVE_PARITY>9</MODBUS_SLAVE_PARITY><PROFINET_EN_GAT>true</PROFINET_EN_GAT>"
        "<MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL></Par_Gen>");
    w.open();
    QCOMPARE(w.edit("E_IP1")->text(), QStringLiteral("10"));
    // The missing octet takes the new-configuration value, 168.
    QCOMPARE(w.edit("E_IP2")->text(), QStringLiteral("168"));
    QCOMPARE(w.edit("E_Profinet_Name_Station")->text(), QStringLiteral("devicename1"));
    QCOMPARE(w.edit("E_NB_OUT_PROFINET")->text(), QStringLiteral("512"));
    // "fast" is not a number, so the baud list falls back to 115200.
    QCOMPARE(w.list("CB_Baud_Modbus_Slave")->currentText(), QStringLiteral("115200"));
    // Parity 9 has no entry, so the list falls back to NONE.
    QCOMPARE(w.list("CB_Par_Modbus_Slave")->currentText(), QStringLiteral("NONE"));
    QCOMPARE(w.list("CB_Serial_Modbus_Slave")->currentText(), QStringLiteral("RS485"));
    // "true" is not read as on; the gateway stays off.
    QVERIFY(!w.check("CB_EN_GAT")->isChecked());
    // A file that exists but lacks the read mode reads it as off; only a missing file gives on.
    QVERIFY(!w.check("CB_Read_IR")->isChecked());
    QVERIFY(!w.dialog->Is_Change);
}

void TestParams::checks_data()
{
    // changes is a flat list of field names and texts in pairs; gateway says whether to turn the
    // gateway on; message is the index into state.texts of the one error expected.
    QTest::addColumn<QStringList>("changes"); // pairs of field and text
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("message"); // -1: all checks pass
    QTest::newRow("IP 1 empty") << QStringList{"E_IP1", ""} << false << 152;
    // Octets take 0 to 255, so 256 fails.
    QTest::newRow("IP 4 too big") << QStringList{"E_IP4", "256"} << false << 155;
    QTest::newRow("mask 2 negative") << QStringList{"E_SM2", "-1"} << false << 157;
    // A leading blank makes the text no number, so it fails like a word would.
    QTest::newRow("mask 4 with a blank") << QStringList{"E_SM4", " 0"} << false << 159;
    QTest::newRow("gateway on, octet 3 not a number") << QStringList{"E_GAT3", "abc"} << true << 162;
    QTest::newRow("gateway on, octet 1 too big") << QStringList{"E_GAT1", "300"} << true << 160;
    // With the gateway off, its octets may hold anything, even an empty text.
    QTest::newRow("gateway off, octets not checked")
        << QStringList{"E_GAT1", "abc", "E_GAT4", ""} << false << -1;
    // The slave ID takes 1 to 247: 0 and 248 fail, 247 passes.
    QTest::newRow("ID 0") << QStringList{"E_ID_Modbus_Slave", "0"} << false << 177;
    QTest::newRow("ID 248") << QStringList{"E_ID_Modbus_Slave", "248"} << false << 177;
    QTest::newRow("ID 247") << QStringList{"E_ID_Modbus_Slave", "247"} << false << -1;
    // Leading zeros are accepted: "007" is 7.
    QTest::newRow("ID 007") << QStringList{"E_ID_Modbus_Slave", "007"} << false << -1;
    // Input bytes take at least 1; 1440 fails while 1439 is accepted elsewhere.
    QTest::newRow("bytes in 1440") << QStringList{"E_NB_IN_PROFINET", "1440"} << false << 166;
    QTest::newRow("bytes in 1") << QStringList{"E_NB_IN_PROFINET", "1"} << false << -1;
    QTest::newRow("bytes out 0") << QStringList{"E_NB_OUT_PROFINET", "0"} << false << 167;
    // 4294967297 is beyond qint32, so toInteger rejects it rather than wrapping it round to 1.
    QTest::newRow("bytes out beyond 32 bits")
        << QStringList{"E_NB_OUT_PROFINET", "4294967297"} << false << 167;
    // Only the first failing check is reported: the ID is checked before the byte counts.
    QTest::newRow("ID before the byte counts")
        << QStringList{"E_NB_IN_PROFINET", "0", "E_ID_Modbus_Slave", "0"} << false << 177;
    // With four fields wrong, the address error comes first; IP2 gives 153.
    QTest::newRow("address before everything")
        << QStringList{"E_ID_Modbus_Slave", "0", "E_GAT1", "x", "E_SM1", "x", "E_IP2", "x"} << true << 153;
    // The mask is checked before the gateway, so SM4 is reported, not GAT1.
    QTest::newRow("mask before gateway") << QStringList{"E_GAT1", "x", "E_SM4", "x"} << true << 159;
    // The station name has no check: even an empty one is saved.
    QTest::newRow("name of station not checked") << QStringList{"E_Profinet_Name_Station", ""} << false << -1;
}

void TestParams::checks()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, gateway);
    QFETCH(int, message);
    DialogWorld w;
    w.open();
    // Walks the pairs; a trailing name without a text would be skipped.
    for (qsizetype i = 0; i + 1 < changes.size(); i += 2)
        w.edit(changes[i].toLatin1().constData())->setText(changes[i + 1]);
    // The gateway starts off, so one click turns it on.
    if (gateway)
        w.check("CB_EN_GAT")->click();
    w.click("Btn_OK");
    if (message < 0) {
        QVERIFY(w.world.messages.shown.isEmpty());
        QVERIFY(!w.dialog->isVisible());
        // On success the dialog has closed and the file holds each changed field's text verbatim.
        const ReadResult saved = readParGen(w.world.state.ParGenFile, Reader::Dialog);
        for (qsizetype i = 0; i + 1 < changes.size(); i += 2)
            QCOMPARE(saved.text(keyOfField(changes[i])), changes[i + 1]);
        return;
    }
    // On failure exactly one message appears, with the text at the given index.
    QCOMPARE(w.world.messages.texts(), QStringList{w.world.state.texts[message]});
    QCOMPARE(w.world.messages.shown.first().kind, FakeMessages::Kind::Error);
    QVERIFY(w.dialog->isVisible());
    // A fresh world has no file, so its absence shows that nothing was saved.
    QVERIFY(!w.parGenExists());
    // The rejected text stays in its field; the check does not reset it.
    QCOMPARE(w.edit(changes[0].toLatin1().constData())->text(), changes[1]);
}

void TestParams::dotMovesAlongTheAddressChain()
{
    DialogWorld w;
    w.open();
    // The twelve address fields in the order a dot moves through them.
    const QStringList chain{"E_IP1", "E_IP2", "E_IP3",  "E_IP4",  "E_SM1",  "E_SM2",
                            "E_SM3", "E_SM4", "E_GAT1", "E_GAT2", "E_GAT3", "E_GAT4"};
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QLineEdit *field = w.edit(chain[i].toLatin1().constData());
        field->setFocus();
        const QString before = field->text();
        // The dot is swallowed: the field keeps its text and focus moves on.
        QTest::keyClick(field, '.');
        QCOMPARE(field->text(), before);
        // The last field in the chain keeps the focus.
        const QString expected = i + 1 < chain.size() ? chain[i + 1] : chain[i];
        QCOMPARE(w.dialog->focusWidget()->objectName(), expected);
    }
    // The gateway fields stay editable with the gateway off, so the chain runs through them.
    QVERIFY(!w.check("CB_EN_GAT")->isChecked());

    // Outside the address chain a dot is an ordinary character.
    for (const char *name : {"E_Profinet_Name_Station", "E_NB_IN_PROFINET", "E_ID_Modbus_Slave"}) {
        QLineEdit *field = w.edit(name);
        field->setFocus();
        // Moves the cursor to the end without selecting, so the dot is appended rather than
        // replacing a selection.
        field->end(false);
        QTest::keyClick(field, '.');
        QVERIFY2(field->text().endsWith(QLatin1Char('.')), name);
        QCOMPARE(w.dialog->focusWidget(), field);
    }
    // Every other key goes into an address field as typed; the checks judge it.
    QLineEdit *ip2 = w.edit("E_IP2");
    ip2->setFocus();
    ip2->end(false);
    // Only the dot is special; other characters go in unfiltered and are left to the checks.
    QTest::keyClicks(ip2, "x,");
    QCOMPARE(ip2->text(), QStringLiteral("168x,"));
    // Typing counts as a change.
    QVERIFY(w.dialog->Is_Change);
}

void TestParams::nameOfStationIsLowerCaseAndShort()
{
    DialogWorld w;
    w.open();
    QLineEdit *name = w.edit("E_Profinet_Name_Station");
    name->setFocus();
    name->selectAll();
    // Capitals are lowered as they are typed.
    QTest::keyClicks(name, "DEVICENAME1");
    QCOMPARE(name->text(), QStringLiteral("devicename1"));
    name->selectAll();
    // Fifteen characters fit: "Line-A.Station" is 14 and the É makes 15, lowered to é; XYZ is
    // dropped.
    QTest::keyClicks(name, "Line-A.Station\u00c9XYZ");
    QCOMPARE(name->text(), QStringLiteral("line-a.station\u00e9"));
    w.click("Btn_OK");
    QCOMPARE(readParGen(w.world.state.ParGenFile, Reader::Dialog).text(Key::PROFINET_NAME_STA),
             QStringLiteral("line-a.station\u00e9"));

    // The limit is on typing: a longer name from a hand-made file is shown whole and saved back whole when
    // the user confirms a change elsewhere.
    Texts handMade = newConfigurationTexts();
    // Twenty characters, five more than typing allows.
    handMade[index(Key::PROFINET_NAME_STA)] = QStringLiteral("plant4-gateway-north");
    w.writeParGen(documentBytes(handMade));
    w.open();
    // The same widget survives between showings; the load shows the longer name whole.
    QCOMPARE(name->text(), QStringLiteral("plant4-gateway-north"));
    // A change elsewhere, to baud index 3, so OK saves the file again.
    w.list("CB_Baud_Modbus_Slave")->setCurrentIndex(3);
    w.click("Btn_OK");
    QVERIFY(w.world.messages.shown.isEmpty());
    QCOMPARE(readParGen(w.world.state.ParGenFile, Reader::Dialog).text(Key::PROFINET_NAME_STA),
             QStringLiteral("plant4-gateway-north"));

    // The next showing of a short name limits typing to 15 again.
    w.writeParGen(NewConfigurationFile);
    w.open();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "abcdefghijklmnopqrst");
    // Twenty letters typed, only the first fifteen kept.
    QCOMPARE(name->text(), QStringLiteral("abcdefghijklmno"));
}

void TestParams::cancelAsksOnlyAfterChanges()
{
    DialogWorld w;
    w.writeParGen(NewConfigurationFile);
    w.open();
    // Nothing was changed, so Cancel closes without asking.
    w.click("Btn_Cancel");
    QVERIFY(w.world.messages.shown.isEmpty());
    QVERIFY(!w.dialog->isVisible());
    QCOMPARE(w.dialog->result(), int(QDialog::Rejected));

    // A list changed and changed back still counts as a change.
    w.open();
    QComboBox *baud = w.list("CB_Baud_Modbus_Slave");
    // Index 7 is the file's baud rate, so the list ends where it began, yet a change is still
    // recorded.
    baud->setCurrentIndex(2);
    baud->setCurrentIndex(7);
    // The queued answer false means "do not discard", so the dialog stays open.
    w.world.messages.answers = {false};
    w.click("Btn_Cancel");
    // One question, with the text at index 187.
    QCOMPARE(w.world.messages.texts(), QStringList{w.world.state.texts[187]});
    QCOMPARE(w.world.messages.shown.first().kind, FakeMessages::Kind::Question);
    QVERIFY(w.dialog->isVisible());

    w.edit("E_IP4")->setText(QStringLiteral("77"));
    // Answering true discards the edits and closes without saving.
    w.world.messages.answers = {true};
    w.click("Btn_Cancel");
    QVERIFY(!w.dialog->isVisible());
    QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
    // The file keeps its old bytes after a discarded edit.
    QCOMPARE(w.parGen(), NewConfigurationFile);

    // Cancelled edits are gone at the next showing, which loads the file again.
    w.open();
    // The reload on showing brings back the stored 5.
    QCOMPARE(w.edit("E_IP4")->text(), QStringLiteral("5"));
    QVERIFY(!w.dialog->Is_Change);

    // Escape is the keyboard's Cancel.
    w.check("CB_Read_IR")->click();
    // Clears the earlier question so the count below covers only the Escape press.
    w.world.messages.shown.clear();
    w.world.messages.answers = {false};
    // Escape takes the same path as Cancel: one question, and with the answer false the dialog
    // stays.
    QTest::keyClick(w.dialog.get(), Qt::Key_Escape);
    QCOMPARE(w.world.messages.shown.size(), 1);
    QVERIFY(w.dialog->isVisible());
}

void TestParams::titleBarCloseNeverAsks()
{
    DialogWorld w;
    w.open();
    w.edit("E_IP1")->setText(QStringLiteral("10"));
    QVERIFY(w.dialog->Is_Change);
    // close() reports success even with unsaved changes.
    QVERIFY(w.dialog->close());
    QVERIFY(w.world.messages.shown.isEmpty());
    QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
    // Closing saves nothing.
    QVERIFY(!w.parGenExists());
}

// Minimising and restoring the program makes the window system hide and show the open dialog; that is not a
// new showing, so what the user typed stays and the file is not read again.
void TestParams::minimiseAndRestoreKeepTheEdits()
{
    DialogWorld w;
    w.open();
    w.edit("E_IP4")->setText(QStringLiteral("77"));
    w.list("CB_Baud_Modbus_Slave")->setCurrentIndex(3);
    // Marking the events spontaneous makes them look like the window system's, not a new showing.
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    QCoreApplication::instance()->notify(w.dialog.get(), &hide); // sendEvent would clear the flag
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    QCoreApplication::instance()->notify(w.dialog.get(), &show);
    // The edit survives, which shows the file was not read again.
    QCOMPARE(w.edit("E_IP4")->text(), QStringLiteral("77"));
    QVERIFY(w.dialog->Is_Change);
    w.click("Btn_OK");
    QVERIFY(w.world.messages.shown.isEmpty());
    const ReadResult saved = readParGen(w.world.state.ParGenFile, Reader::Dialog);
    QCOMPARE(saved.text(Key::PROFINET_IP4), QStringLiteral("77"));
    // List index 3 is stored as the number 3.
    QCOMPARE(saved.text(Key::MODBUS_SLAVE_BAUDRATE), QStringLiteral("3"));
}

void TestParams::damagedFileIsReportedAndKept()
{
    DialogWorld w;
    // The IP2 element is never closed, so the file is malformed.
    const QByteArray damaged = "<Par_Gen><PROFINET_IP1>10</PROFINET_IP1><PROFINET_IP2>";
    w.writeParGen(damaged);
    // The first showing keeps the values the dialog was created with.
    w.open();
    // One error message, naming the file.
    QCOMPARE(w.world.messages.shown.size(), 1);
    QCOMPARE(w.world.messages.shown.first().kind, FakeMessages::Kind::Error);
    QVERIFY(w.world.messages.last().contains(QStringLiteral("ParGen.xml")));
    QVERIFY(w.dialog->isVisible());
    // These values are neither the file's nor the new-configuration ones: 0 for bytes in and ID
    // and an unchecked read mode differ from 512, 10 and on.
    QCOMPARE(w.edit("E_IP1")->text(), QStringLiteral("192"));
    QCOMPARE(w.edit("E_NB_IN_PROFINET")->text(), QStringLiteral("0"));
    QCOMPARE(w.edit("E_ID_Modbus_Slave")->text(), QStringLiteral("0"));
    QVERIFY(!w.check("CB_Read_IR")->isChecked());
    // Values that pass the checks, so OK gets as far as the file.
    w.edit("E_NB_IN_PROFINET")->setText(QStringLiteral("10"));
    w.edit("E_NB_OUT_PROFINET")->setText(QStringLiteral("10"));
    w.edit("E_ID_Modbus_Slave")->setText(QStringLiteral("1"));
    w.click("Btn_OK");
    // OK repeats the same damage report instead of writing, and the damaged bytes stay.
    QCOMPARE(w.world.messages.shown.size(), 2);
    QCOMPARE(w.world.messages.shown[1].text, w.world.messages.shown[0].text);
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.parGen(), damaged);
    w.dialog->close();

    // A later showing keeps the values of the one before.
    Texts good = newConfigurationTexts();
    good[index(Key::PROFINET_IP4)] = QStringLiteral("99");
    // A good file with IP4 99 gives the dialog known values before the damage returns.
    w.writeParGen(documentBytes(good));
    w.open();
    QCOMPARE(w.edit("E_IP4")->text(), QStringLiteral("99"));
    w.dialog->close();
    w.writeParGen(damaged);
    w.open();
    QCOMPARE(w.world.messages.shown.size(), 3);
    // After a damaged read the fields keep the previous showing's values: 99 and 512, not the
    // construction values.
    QCOMPARE(w.edit("E_IP4")->text(), QStringLiteral("99"));
    QCOMPARE(w.edit("E_NB_IN_PROFINET")->text(), QStringLiteral("512"));
}

void TestParams::saveFailureKeepsTheDialogOpen()
{
    DialogWorld w;
    // A folder where the file must be.
    QDir().mkpath(w.world.state.ParGenFile);
    w.open();
    QCOMPARE(w.world.messages.shown.size(), 1); // it cannot be read either
    // Values that pass the checks, so the failure comes from the save itself.
    for (const char *field : {"E_NB_IN_PROFINET", "E_NB_OUT_PROFINET", "E_ID_Modbus_Slave"})
        w.edit(field)->setText(QStringLiteral("1"));
    w.click("Btn_OK");
    QCOMPARE(w.world.messages.shown.size(), 2);
    QVERIFY(w.world.messages.last().contains(QStringLiteral("ParGen.xml")));
    QVERIFY(w.dialog->isVisible());
    // The folder in the way is left as it was.
    QVERIFY(QFileInfo(w.world.state.ParGenFile).isDir());

    // A configuration folder that has gone: the save fails and says so.
    QDir(w.world.state.ParGenFile).removeRecursively();
    // With the project folder gone the file is simply missing, which is not reported on showing.
    QDir(w.world.state.ProjectDir).removeRecursively();
    w.dialog->close();
    w.world.messages.shown.clear();
    w.open();
    QVERIFY(w.world.messages.shown.isEmpty());
    // The save does not recreate the removed project folder: it fails and names the file.
    w.click("Btn_OK");
    QCOMPARE(w.world.messages.shown.size(), 1);
    QVERIFY(w.world.messages.last().contains(QStringLiteral("ParGen.xml")));
    QVERIFY(w.dialog->isVisible());
}

void TestParams::layoutAndTexts()
{
    DialogWorld w;
    w.open();
    TFParGen *d = w.dialog.get();
    // Captions come from the English texts built in DialogWorld.
    QCOMPARE(d->windowTitle(), QStringLiteral("Set Communication"));
    QCOMPARE(d->findChild<QLabel *>("L_SW_Code")->text(), QStringLiteral("GS318-Q552"));
    QCOMPARE(d->findChild<QLabel *>("L_SW_Desc")->text(), QStringLiteral("Set Communication Setting"));
    auto *profinet = d->findChild<QGroupBox *>("GB_PROFINET");
    auto *modbus = d->findChild<QGroupBox *>("GB_Modbus_Slave");
    QCOMPARE(profinet->title(), QStringLiteral(" PROFINET "));
    QCOMPARE(modbus->title(), QStringLiteral(" Modbus Slave "));
    QCOMPARE(w.check("CB_Read_IR")->text(), QStringLiteral("Read with Input Register / Status Function"));
    QCOMPARE(profinet->y(), 70);
    QCOMPARE(w.edit("E_NB_IN_PROFINET")->geometry().topLeft(), QPoint(147, 276));
    QCOMPARE(w.edit("E_NB_OUT_PROFINET")->geometry().topLeft(), QPoint(147, 310));
    QCOMPARE(d->findChild<QLabel *>("L_PROFINET_Byte_IN")->pos(), QPoint(16, 279));
    // Qt's bottom() is top plus height minus 1, hence the +1 in every gap: the PROFINET box ends
    // 15 pixels below the output-bytes field.
    QCOMPARE(profinet->geometry().bottom() + 1,
             profinet->y() + w.edit("E_NB_OUT_PROFINET")->geometry().bottom() + 1 + 15);
    // The port field is shown but disabled, which fits the port being fixed.
    QVERIFY(!w.edit("E_PORT")->isEnabled());
    QCOMPARE(w.edit("E_PORT")->x(), 82);
    QCOMPARE(w.edit("E_PORT")->width(), 192);
    // The Modbus box starts 6 pixels below the PROFINET box.
    QCOMPARE(modbus->y(), profinet->geometry().bottom() + 1 + 6);
    QCOMPARE(modbus->x(), 8);
    QCOMPARE(modbus->height(), w.check("CB_Read_IR")->geometry().bottom() + 1 + 15);
    QCOMPARE(d->findChild<QPushButton *>("Btn_OK")->y(), modbus->geometry().bottom() + 1 + 13);
    QCOMPARE(d->width(), 312);
    // The form's height derives from the Modbus box: 54 pixels below its bottom.
    QCOMPARE(d->height(), modbus->geometry().bottom() + 1 + 54);
    // After loading a short name the typing limit is 15.
    QCOMPARE(w.edit("E_Profinet_Name_Station")->maxLength(), 15);

    // Every caption fits its control and the form; a screenshot when asked for one.
    for (QWidget *child : d->findChildren<QWidget *>()) {
        // Hidden widgets are skipped, since their geometry is not on screen.
        if (!child->isVisible())
            continue;
        // Maps each widget's top-left to form coordinates so nested widgets are judged against the
        // form.
        const QRect inForm(child->mapTo(d, QPoint(0, 0)), child->size());
        QVERIFY2(d->rect().contains(inForm), qPrintable(child->objectName()));
        if (auto *label = qobject_cast<QLabel *>(child))
            QVERIFY2(label->sizeHint().width() <= label->width() + 1, qPrintable(label->objectName()));
        if (auto *box = qobject_cast<QCheckBox *>(child))
            QVERIFY2(box->sizeHint().width() <= box->width() + 1, qPrintable(box->objectName()));
    }
    // A screenshot is saved only when the environment variable is set and not empty.
    if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty())
        d->grab().save(shots + QStringLiteral("/set-communication.png"));

    // A new language reaches every caption.
    w.world.state.texts.set(88, QStringLiteral(" PROFINET-IO "));
    w.world.state.texts.set(149, QStringLiteral("Bene"));
    w.world.state.texts.set(86, QStringLiteral("Comunicazione"));
    d->Set_Lang();
    QCOMPARE(profinet->title(), QStringLiteral(" PROFINET-IO "));
    QCOMPARE(d->findChild<QPushButton *>("Btn_OK")->text(), QStringLiteral("Bene"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Comunicazione"));
}

// QTEST_MAIN makes the QApplication that widgets need; the moc include is needed because the test
// class is declared in this file.
QTEST_MAIN(TestParams)
#include "tst_params.moc"
