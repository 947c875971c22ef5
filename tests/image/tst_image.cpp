/*
 * Tests how a 2048-byte bank image is built from a configuration's ParGen.xml, how it is saved to
 * bin/bank.bin, the fabrion-cli bank command, and the main window's update button. Expected images
 * are assembled from zero bytes plus spans at fixed offsets. Checksums are recounted here by
 * summing bytes 0..2043, so a wrong sum in the builder cannot confirm itself. Library tests write
 * ParGen.xml into a TestWorld folder and call Build_Bank_Image. CLI tests run the built executable
 * as a separate process and check its exit code, stdout, stderr and files. Window tests build
 * TFFabrioneFirmWare over a world whose settings restore Plant4, and record what bank.bin holds at
 * the moment the update dialog opens.
 */
#include "image/USaveBincc.h"
#include "params/ParGen.h"
#include "params/ui/UParGen.h"
#include "shell/Settings.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// A run of expected bytes placed at a byte offset in an otherwise zero image.
struct Span {
    int offset;
    QByteArray bytes;
};

// A 2048-byte image that is zero but for the given spans.
QByteArray imageOf(const QList<Span> &spans)
{
    // Each replace overwrites exactly the span's length, so the size stays BankLength while every
    // span lies inside it; where two spans overlap, the later one wins.
    QByteArray image(BankLength, '\0');
    for (const Span &span : spans)
        image.replace(span.offset, span.bytes.size(), span.bytes);
    return image;
}

// Expected bytes are written as hex in file order, so multi-byte values read low byte first:
// D8030000 is 984, that is 0x03D8.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Sum of bytes 0..2043, counted here rather than trusted to the code under test.
quint32 byteSum(const QByteArray &image)
{
    quint32 sum = 0;
    // The quint8 cast makes bytes above 0x7F count as 128..255 instead of going negative through
    // char.
    for (int i = 0; i < BankChecksumOffset; ++i)
        sum += quint8(image[i]);
    return sum;
}

QByteArray parGen(const ParGen::Texts &texts)
{
    return ParGen::documentBytes(texts);
}

// Each change replaces the text at its key's index in a fresh new-configuration set, so a row
// differs from the new-configuration image only where it says; a key given twice keeps its last
// text.
ParGen::Texts newConfiguration(std::initializer_list<std::pair<ParGen::Key, const char *>> changes = {})
{
    ParGen::Texts texts = ParGen::newConfigurationTexts();
    for (const auto &[key, text] : changes)
        texts[ParGen::index(key)] = QString::fromUtf8(text);
    return texts;
}

// The image of a configuration without ParGen.xml: the family's defaults and this variant's fixed values.
const QList<Span> DefaultSpans{
    {0, hex("48E80100")}, {12, hex("80250000")}, {16, hex("0800")}, {52, hex("8813")}, {54, hex("1127")},
    {56, hex("1127")},    {60, hex("80250000")}, {64, hex("0800")}, {96, hex("0240")},
};

// Overwrites ParGen.xml at the world's root on every call, so a later build in the same world
// reads only the newest file.
BankImage build(TestWorld &world, const QByteArray &file)
{
    world.writeFile(QStringLiteral("ParGen.xml"), file);
    return Build_Bank_Image(world.path(QStringLiteral("ParGen.xml")));
}

// exitCode stays -1 when the process does not finish within the wait or does not exit normally; no
// test expects -1, so a hang or a crash fails the comparison.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QStringList &args)
{
    QProcess process;
    // Every run starts with the bank command, followed by the test's own arguments.
    process.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), QStringList{QStringLiteral("bank")} + args);
    CliRun run;
    // Waits up to 20000 ms; on timeout the outputs stay empty.
    if (!process.waitForFinished(20000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The main window with configuration Plant4 active, as after a start that restored it.
struct MainWorld {
    MainWorld()
    {
        // The bin folder exists from the start, so tests that need it gone must remove it
        // themselves.
        QDir().mkpath(world.state.ProjectsDir + QStringLiteral("/Plant4/bin"));
        // Written before the window is built, so that construction finds Plant4 as the last
        // project, as after a restart.
        world.writeFile(SettingsFileName,
                        "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj>"
                        "</Conf_Settings>");
        window = std::make_unique<TFFabrioneFirmWare>(world.context);
        // Replaces the real update dialog. Reading bank.bin here records the image as it is when
        // the dialog opens, which shows whether it was written first. Each opening appends one
        // entry.
        window->showUpdateDialog = [this] {
            // What the updater will find when the dialog opens.
            imagesSeenByTheDialog.append(world.readFile(BankPath));
        };
    }
    // Finds the button by object name anywhere under the window and clicks it; the click runs its
    // handler before returning.
    void press(const char *name) const { window->findChild<QPushButton *>(QLatin1String(name))->click(); }

    // Paths inside the Plant4 configuration, relative to the world root, as world.readFile and
    // writeFile take them.
    static inline const QString BankPath = QStringLiteral("PROJECTS/Plant4/bin/bank.bin");
    static inline const QString ParGenPath = QStringLiteral("PROJECTS/Plant4/ParGen.xml");
    TestWorld world;
    std::unique_ptr<TFFabrioneFirmWare> window;
    QList<QByteArray> imagesSeenByTheDialog;
};

} // namespace

using ParGen::Key;

// QtTest runs the private slots in declaration order. Each test that touches files makes its own
// world, so no test relies on another's leftovers.
class TestImage : public QObject {
    Q_OBJECT

private slots:
    void withoutParGenOnlyDefaults();
    void newConfigurationImage();
    void edgeCases_data();
    void edgeCases();
    void longNameIsCutAndLeavesTheRestAlone();
    void damagedParGenGivesNoImage();
    void buildingIsRepeatable();
    void serialisesAtAnyPosition();

    void saveCreatesTheBinFolder();
    void saveFailuresAreReported_data();
    void saveFailuresAreReported();

    void cliBuildsAndPrintsChecksum();
    void cliWritesWhereTold();
    void cliRefusesDamagedParGen();
    void cliUsage_data();
    void cliUsage();

    void updateDeviceWritesTheImageBeforeTheDialog();
    void updateDeviceTakesParGenAsItIsNow();
    void updateDeviceStopsAtADamagedParGen();
    void updateDeviceStopsWhenTheImageCannotBeWritten();
    void updateDeviceNeedsAConfiguration();
    void setCommunicationStepShowsTheDialog();
};

void TestImage::withoutParGenOnlyDefaults()
{
    TestWorld world;
    // ParGen.xml is never written, so the builder reports Missing and the image holds only
    // DefaultSpans.
    const BankImage image = Build_Bank_Image(world.path(QStringLiteral("ParGen.xml")));
    QCOMPARE(image.source, ParGen::ReadResult::Status::Missing);
    QList<Span> spans = DefaultSpans;
    // 984 is the sum of the DefaultSpans bytes. The first span alone gives 0x48+0xE8+0x01 = 305.
    // The sum is stored low byte first as D8 03 00 00.
    spans.append({2044, hex("D8030000")});
    QCOMPARE(image.bytes.toHex(), imageOf(spans).toHex());
    QCOMPARE(image.checksum(), 984u);
}

void TestImage::newConfigurationImage()
{
    TestWorld world;
    const BankImage image = build(world, parGen(newConfiguration()));
    QCOMPARE(image.source, ParGen::ReadResult::Status::Read);
    // Every byte not listed here must be zero, so any extra write fails the whole-image
    // comparison; the name at 80 is given as raw text, not hex.
    const QList<Span> spans{
        {0, hex("48E80100")},   {12, hex("00C20100")},   {16, hex("0800")},     {24, hex("0A000000")},
        {40, hex("C0A80005")},  {44, hex("FFFFFF00")},   {48, hex("FFFFFFFF")}, {52, hex("8813")},
        {54, hex("1127")},      {56, hex("1127")},       {58, hex("0100")},     {60, hex("00C20100")},
        {64, hex("0800")},      {80, "devicename1"},     {96, hex("0241")},     {116, hex("00020000")},
        {120, hex("00020000")}, {2044, hex("CC100000")},
    };
    // Comparing hex text makes a failure print the differing bytes readably.
    QCOMPARE(image.bytes.toHex(), imageOf(spans).toHex());
    // 4300 = 0x10CC, matching CC100000 at 2044.
    QCOMPARE(image.checksum(), 4300u);
}

void TestImage::edgeCases_data()
{
    // Each row gives one ParGen.xml and the bytes expected at one offset; edgeCases also checks
    // the full length and the recounted checksum.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    const auto row = [](const char *name, const ParGen::Texts &texts, int offset, const char *bytes) {
        QTest::newRow(name) << parGen(texts) << offset << hex(bytes);
    };
    // Only the EN_GAT text "1" turns the gateway on, and GAT4 254 then lands as FE in the last
    // gateway byte; "0" and "true" both leave FFFFFFFF at 48 whatever the octets say.
    row("gateway enabled", newConfiguration({{Key::PROFINET_EN_GAT, "1"}, {Key::PROFINET_GAT4, "254"}}), 48,
        "C0A800FE");
    row("gateway disabled", newConfiguration({{Key::PROFINET_EN_GAT, "0"}, {Key::PROFINET_GAT4, "254"}}), 48,
        "FFFFFFFF");
    row("gateway flag true", newConfiguration({{Key::PROFINET_EN_GAT, "true"}}), 48, "FFFFFFFF");
    // An octet that is not a number does not disable the gateway: four gateway bytes are still
    // written.
    row("gateway octet not a number",
        newConfiguration({{Key::PROFINET_EN_GAT, "1"}, {Key::PROFINET_GAT2, "x"}}), 48, "C0A80001");
    // Offset 60 holds a second copy of the baud at 12. Positions 0 and 3 pick different values.
    // Position 8, beyond the list, and -1 give the same bytes as position 3, while text that is no
    // number leaves 00C20100, the new-configuration value.
    row("baud position 3", newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "3"}}), 12, "80250000");
    row("baud position 3, second copy", newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "3"}}), 60,
        "80250000");
    row("baud position 0", newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "0"}}), 12, "B0040000");
    row("baud beyond the list", newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "8"}}), 12, "80250000");
    row("baud negative", newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "-1"}}), 60, "80250000");
    row("baud not a number", newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "abc"}}), 12, "00C20100");
    // Serial "1" puts 40 at 97, and so does "01"; going by the row name, only the text exactly "0"
    // gives 41, so the choice depends on the text, not on its number.
    row("RS485", newConfiguration({{Key::MODBUS_SLAVE_SERIAL, "1"}}), 96, "024000");
    row("RS232 only for exactly 0", newConfiguration({{Key::MODBUS_SLAVE_SERIAL, "01"}}), 97, "40");
    // 300 is 0x12C, and only its low byte 0x2C is kept at 40.
    row("octet keeps low 8 bits", newConfiguration({{Key::PROFINET_IP1, "300"}}), 40, "2CA80005");
    row("mask octet negative", newConfiguration({{Key::PROFINET_SM4, "-1"}}), 44, "FFFFFFFF");
    // 65538 = 0x10002 keeps 0x0002, written 0200 at 18. The second copy sits 48 bytes after the
    // first, as 12→60 and 16→64, so parity also appears at 66.
    row("parity keeps low 16 bits", newConfiguration({{Key::MODBUS_SLAVE_PARITY, "65538"}}), 18, "0200");
    row("parity second copy", newConfiguration({{Key::MODBUS_SLAVE_PARITY, "2"}}), 66, "0200");
    // The address is a 32-bit little-endian field. -1 becomes FFFFFFFF, "007" reads as 7, and text
    // that is no number gives 1.
    row("address negative", newConfiguration({{Key::MODBUS_SLAVE_IDDEVICE, "-1"}}), 24, "FFFFFFFF");
    row("address not a number", newConfiguration({{Key::MODBUS_SLAVE_IDDEVICE, "ten"}}), 24, "01000000");
    row("address as typed", newConfiguration({{Key::MODBUS_SLAVE_IDDEVICE, "007"}}), 24, "07000000");
    // A new configuration has 0100 at 58; both "0" and "true" leave 0000.
    row("read input register off", newConfiguration({{Key::MODBUS_SLAVE_READ_INPUT_REG, "0"}}), 58, "0000");
    row("read input register true", newConfiguration({{Key::MODBUS_SLAVE_READ_INPUT_REG, "true"}}), 58,
        "0000");
    // 100 and 20 become 32-bit little-endian 0x64 and 0x14 at 116 and 120; -2 gives FEFFFFFF.
    row("bytes in", newConfiguration({{Key::MODBUS_SLAVE_NB_IN, "100"}, {Key::MODBUS_SLAVE_NB_OUT, "20"}}),
        116, "6400000014000000");
    row("bytes negative", newConfiguration({{Key::MODBUS_SLAVE_NB_OUT, "-2"}}), 120, "FEFFFFFF");
    // Fifteen letters leave one zero byte at 95, and the field at 96 keeps its new-configuration
    // value 0241.
    row("name of 15", newConfiguration({{Key::PROFINET_NAME_STA, "abcdefghijklmno"}}), 80,
        "6162636465666768696A6B6C6D6E6F000241");
    // The written byte is the low byte of each character's code: a is 61, U+0101 gives 01, U+00E9
    // gives E9, then a terminating zero.
    row("name with a letter beyond Latin-1",
        newConfiguration({{Key::PROFINET_NAME_STA, "a\xC4\x81\xC3\xA9"}}), 80, "6101E900");
    // An empty name zeroes all 16 name bytes, 80..95.
    row("empty name", newConfiguration({{Key::PROFINET_NAME_STA, ""}}), 80,
        "00000000000000000000000000000000");

    // Hand-made files: every missing key takes the image builder's own fallback.
    QTest::newRow("comment before the root: all fallbacks")
        << ("<!-- x -->" + parGen(newConfiguration()).left(parGen(newConfiguration()).indexOf('\r'))) << 0
        << hex("48E80100"
               "00000000"
               "00000000"
               "00C20100"
               "0800"
               "0000"
               "00000000"
               "01000000"
               "00000000"
               "00000000"
               "00000000"
               "C0A80005"
               "FFFFFF00"
               "FFFFFFFF"
               "8813"
               "1127"
               "1127"
               "0000"
               "00C20100"
               "0800"
               "0000"
               "000000000000000000000000"
               "6465766963656E616D653100000000000240");
    // Like the row above, a file that exists but lacks keys gets the builder's fallbacks. These
    // are not DefaultSpans: the row above expects 00C20100 at 12 and devicename1 at 80, where a
    // missing file gives 80250000 and no name.
    QTest::newRow("empty root: byte counts fall back")
        << QByteArray("<Par_Gen/>") << 116 << hex("0002000000020000");
}

void TestImage::edgeCases()
{
    QFETCH(QByteArray, file);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    TestWorld world;
    const BankImage image = build(world, file);
    // Every row, however odd its input, must still produce a full BankLength image.
    QCOMPARE(image.bytes.size(), BankLength);
    QCOMPARE(image.bytes.mid(offset, expected.size()).toHex(), expected.toHex());
    // Recounting the sum catches a checksum computed before the last byte changed.
    QCOMPARE(image.checksum(), byteSum(image.bytes));
}

void TestImage::longNameIsCutAndLeavesTheRestAlone()
{
    TestWorld world;
    const BankImage image =
        build(world, parGen(newConfiguration({{Key::PROFINET_NAME_STA, "abcdefghijklmnopqrstuvwxyz"}})));
    const BankImage reference = build(world, parGen(newConfiguration({{Key::PROFINET_NAME_STA, ""}})));
    // Only the first 16 of the 26 letters are kept, with no terminating zero inside the field.
    QCOMPARE(image.bytes.mid(80, 16), QByteArray("abcdefghijklmnop"));
    // Everything from 96 up to the checksum matches a build with an empty name, so the cut name
    // spills into no later field. The comparison stops at BankChecksumOffset because the checksums
    // themselves differ.
    QCOMPARE(image.bytes.mid(96, BankChecksumOffset - 96).toHex(),
             reference.bytes.mid(96, BankChecksumOffset - 96).toHex());
    QCOMPARE(image.checksum(), byteSum(image.bytes));
}

void TestImage::damagedParGenGivesNoImage()
{
    TestWorld world;
    // The end tag does not match PROFINET_IP1, so the document is not well-formed.
    const BankImage image = build(world, "<Par_Gen><PROFINET_IP1>10</Par_Gen>");
    QCOMPARE(image.source, ParGen::ReadResult::Status::Malformed);
    // A Malformed source yields no bytes at all rather than a default image, and the error names
    // the file.
    QVERIFY(!image.ok());
    QVERIFY(image.bytes.isEmpty());
    QVERIFY2(image.error.contains(QStringLiteral("ParGen.xml")), qPrintable(image.error));
}

void TestImage::buildingIsRepeatable()
{
    TestWorld world;
    const QByteArray file = parGen(newConfiguration({{Key::PROFINET_NAME_STA, "abcdefghijklmnopqrst"}}));
    const BankImage first = build(world, file);
    // Another configuration built in between leaves nothing behind.
    build(world, parGen(newConfiguration({{Key::PROFINET_EN_GAT, "1"}, {Key::MODBUS_SLAVE_NB_IN, "7"}})));
    const BankImage again = build(world, file);
    // Equal bytes show that neither the gateway nor the byte count of the build in between
    // survives into the repeat.
    QCOMPARE(again.bytes, first.bytes);
}

void TestImage::serialisesAtAnyPosition()
{
    BankParameters bank;
    // Fills a BankParameters with defaults directly, without reading any file.
    Set_Bank_Defaults(bank);
    QByteArray atStart(BankBufferSize, '\0');
    // Returns the offset just past the written image, here 0 + BankLength.
    QCOMPARE(Serialize_Bank(bank, 0, atStart), qsizetype(BankLength));

    // The 0x5A fill exposes any byte written outside the range from 100 to 100 + BankLength.
    QByteArray buffer(BankBufferSize, '\x5A');
    QCOMPARE(Serialize_Bank(bank, 100, buffer), qsizetype(100 + BankLength));
    QCOMPARE(buffer.mid(100, BankLength), atStart.left(BankLength));
    QCOMPARE(buffer.left(100), QByteArray(100, '\x5A'));
    QCOMPARE(buffer.mid(100 + BankLength, 10), QByteArray(10, '\x5A'));

    // A buffer shorter than offset + BankLength is grown to exactly that size: 10 bytes with
    // offset 4 become 4 + 2048 = 2052, with the image starting at 4.
    QByteArray tooShort(10, '\0');
    QCOMPARE(Serialize_Bank(bank, 4, tooShort), qsizetype(4 + BankLength));
    QCOMPARE(tooShort.size(), 4 + BankLength);
    QCOMPARE(tooShort.mid(4), atStart.left(BankLength));
}

void TestImage::saveCreatesTheBinFolder()
{
    TestWorld world;
    // Plant4 exists but bin does not, so saving must create bin.
    QDir().mkpath(world.path(QStringLiteral("PROJECTS/Plant4")));
    const QString path = world.path(QStringLiteral("PROJECTS/Plant4/bin/bank.bin"));
    // ParGen.xml is absent, so the default image is what gets saved.
    const BankImage image = Build_Bank_Image(world.path(QStringLiteral("PROJECTS/Plant4/ParGen.xml")));
    QString error;
    QVERIFY2(Save_Bank_File(path, image.bytes, &error), qPrintable(error));
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Plant4/bin/bank.bin")), image.bytes);
}

void TestImage::saveFailuresAreReported_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<bool>("blockerIsFolder");
    QTest::addColumn<QString>("target");
    // Each row puts something in the way: a file named bin, a folder named bank.bin, or a PROJECTS
    // folder without Plant4, where saving would have to create the configuration folder itself.
    QTest::newRow("file where bin must be")
        << "PROJECTS/Plant4/bin" << false << "PROJECTS/Plant4/bin/bank.bin";
    QTest::newRow("folder where the image must be")
        << "PROJECTS/Plant4/bin/bank.bin" << true << "PROJECTS/Plant4/bin/bank.bin";
    QTest::newRow("configuration folder gone") << "PROJECTS" << true << "PROJECTS/Plant4/bin/bank.bin";
}

void TestImage::saveFailuresAreReported()
{
    QFETCH(QString, blocker);
    QFETCH(bool, blockerIsFolder);
    QFETCH(QString, target);
    TestWorld world;
    if (blockerIsFolder)
        QDir().mkpath(world.path(blocker));
    else
        world.writeFile(blocker, "in the way");
    // Recorded before saving, to check afterwards that Save_Bank_File created no configuration
    // folder that was absent.
    const bool configurationThere = QFileInfo::exists(world.path(QStringLiteral("PROJECTS/Plant4")));
    // none.xml is never written; only the image's bytes matter here.
    const BankImage image = Build_Bank_Image(world.path(QStringLiteral("none.xml")));
    QString error;
    // The save must return false, name bank.bin in its error and leave no file at the target.
    QVERIFY(!Save_Bank_File(world.path(target), image.bytes, &error));
    QVERIFY2(error.contains(QStringLiteral("bank.bin")), qPrintable(error));
    QVERIFY(!QFileInfo(world.path(target)).isFile());
    // A configuration folder that has gone is not brought back by an image.
    QCOMPARE(QFileInfo::exists(world.path(QStringLiteral("PROJECTS/Plant4"))), configurationThere);
}

void TestImage::cliBuildsAndPrintsChecksum()
{
    TestWorld world;
    const QString config = world.path(QStringLiteral("PROJECTS/Plant4"));
    QDir().mkpath(config);
    // Without ParGen.xml the CLI builds the defaults, prints the sum in decimal and as the four
    // stored bytes, and writes bin/bank.bin, creating bin.
    const CliRun missing = runCli({config});
    QCOMPARE(missing.exitCode, 0);
    QCOMPARE(missing.out, QByteArray("checksum 984 (D8 03 00 00)\n"));
    QCOMPARE(bankChecksum(world.readFile(QStringLiteral("PROJECTS/Plant4/bin/bank.bin"))), 984u);

    world.writeFile(QStringLiteral("PROJECTS/Plant4/ParGen.xml"), parGen(newConfiguration()));
    const CliRun written = runCli({config});
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, QByteArray("checksum 4300 (CC 10 00 00)\n"));
    QVERIFY(written.err.isEmpty());
    // The CLI's file equals what Build_Bank_Image gives for the same folder, byte for byte.
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Plant4/bin/bank.bin")),
             Build_Bank_Image(config + QStringLiteral("/ParGen.xml")).bytes);
}

void TestImage::cliWritesWhereTold()
{
    TestWorld world;
    world.writeFile(QStringLiteral("Plant4/ParGen.xml"),
                    parGen(newConfiguration({{Key::MODBUS_SLAVE_BAUDRATE, "3"}})));
    // -o sends the image to out.bin instead of the configuration's bin folder.
    const CliRun run = runCli(
        {world.path(QStringLiteral("Plant4")), QStringLiteral("-o"), world.path(QStringLiteral("out.bin"))});
    QCOMPARE(run.exitCode, 0);
    const QByteArray image = world.readFile(QStringLiteral("out.bin"));
    QCOMPARE(image.size(), BankLength);
    QCOMPARE(image.mid(12, 4), hex("80250000"));
    // The expected line is rebuilt from the file: the decimal sum, then the bytes at 2044 as
    // upper-case hex separated by spaces.
    QCOMPARE(run.out, QStringLiteral("checksum %1 (%2)\n")
                          .arg(byteSum(image))
                          .arg(QString::fromLatin1(image.mid(2044).toHex(' ').toUpper()))
                          .toUtf8());
    // No bin folder is made when -o is given.
    QVERIFY(!QFileInfo::exists(world.path(QStringLiteral("Plant4/bin"))));
}

void TestImage::cliRefusesDamagedParGen()
{
    TestWorld world;
    world.writeFile(QStringLiteral("Plant4/ParGen.xml"), "<Par_Gen><PROFINET_IP1>10</Par_Gen>");
    world.writeFile(QStringLiteral("Plant4/bin/bank.bin"), "earlier image");
    const CliRun run = runCli({world.path(QStringLiteral("Plant4"))});
    // A damaged file gives exit 1, nothing on stdout and exactly one newline-terminated line on
    // stderr, naming the file and well-formedness.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.endsWith('\n') && run.err.contains("ParGen.xml") && run.err.contains("well-formed"),
             run.err.constData());
    // The earlier image stays as it was after the failed build.
    QCOMPARE(world.readFile(QStringLiteral("Plant4/bin/bank.bin")), QByteArray("earlier image"));

    // Second case: ParGen.xml is valid, but a file named bin blocks the folder, so writing fails
    // with exit 1 and an error naming bank.bin.
    QVERIFY(QDir(world.path(QStringLiteral("Plant4/bin"))).removeRecursively());
    world.writeFile(QStringLiteral("Plant4/ParGen.xml"), parGen(newConfiguration()));
    world.writeFile(QStringLiteral("Plant4/bin"), "a file where the folder must be");
    const CliRun blocked = runCli({world.path(QStringLiteral("Plant4"))});
    QCOMPARE(blocked.exitCode, 1);
    QVERIFY(blocked.out.isEmpty());
    QVERIFY2(blocked.err.contains("bank.bin"), blocked.err.constData());
}

void TestImage::cliUsage_data()
{
    // Argument errors are expected to exit with 2, and a folder that is not there with 1; every
    // case must write only to stderr.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no folder") << QStringList{} << 2;
    QTest::newRow("-o without file") << QStringList{QStringLiteral("."), QStringLiteral("-o")} << 2;
    QTest::newRow("two folders") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral(".")} << 2;
    QTest::newRow("folder that is not there") << QStringList{QStringLiteral("/nonexistent/fabrion")} << 1;
}

void TestImage::cliUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

void TestImage::updateDeviceWritesTheImageBeforeTheDialog()
{
    MainWorld m;
    m.world.writeFile(MainWorld::ParGenPath, parGen(newConfiguration()));
    // This earlier content must be replaced before the dialog opens.
    m.world.writeFile(MainWorld::BankPath, "earlier image");
    m.press("Btn_CreateBin");
    // Success shows no message at all.
    QVERIFY(m.world.messages.shown.isEmpty());
    QCOMPARE(m.imagesSeenByTheDialog.size(), 1);
    QCOMPARE(m.imagesSeenByTheDialog.first().size(), BankLength);
    QCOMPARE(bankChecksum(m.imagesSeenByTheDialog.first()), 4300u);
    // The dialog saw the new-configuration image, 4300 stored as CC100000 at 2044, not the earlier
    // text.
    QCOMPARE(m.imagesSeenByTheDialog.first().mid(2044).toHex(), QByteArray("cc100000"));
}

void TestImage::updateDeviceTakesParGenAsItIsNow()
{
    MainWorld m;
    // No ParGen.xml yet, and a bin folder that has gone: the defaults, in a bin folder made again.
    QDir(m.world.path(QStringLiteral("PROJECTS/Plant4/bin"))).removeRecursively();
    m.press("Btn_CreateBin");
    QVERIFY(m.world.messages.shown.isEmpty());
    QCOMPARE(m.imagesSeenByTheDialog.size(), 1);
    QCOMPARE(bankChecksum(m.imagesSeenByTheDialog.last()), 984u);

    // Written after the window was built, so the next press must read ParGen.xml afresh.
    m.world.writeFile(MainWorld::ParGenPath, parGen(newConfiguration({{Key::PROFINET_IP4, "77"}})));
    m.press("Btn_CreateBin");
    QCOMPARE(m.imagesSeenByTheDialog.size(), 2);
    // The fourth IP octet is the last of the IP bytes at 40..43.
    QCOMPARE(quint8(m.imagesSeenByTheDialog.last()[43]), quint8(77));
    // The file left on disk is the image the dialog saw.
    QCOMPARE(m.world.readFile(MainWorld::BankPath), m.imagesSeenByTheDialog.last());
}

void TestImage::updateDeviceStopsAtADamagedParGen()
{
    MainWorld m;
    m.world.writeFile(MainWorld::ParGenPath, "<Par_Gen><PROFINET_IP1>10</Par_Gen>");
    m.world.writeFile(MainWorld::BankPath, "earlier image");
    m.press("Btn_CreateBin");
    // Exactly one error, naming ParGen.xml; the dialog never opens and bank.bin keeps its earlier
    // content.
    QCOMPARE(m.world.messages.shown.size(), 1);
    QCOMPARE(m.world.messages.shown.first().kind, FakeMessages::Kind::Error);
    QVERIFY2(m.world.messages.last().contains(QStringLiteral("ParGen.xml")),
             qPrintable(m.world.messages.last()));
    QVERIFY(m.imagesSeenByTheDialog.isEmpty());
    QCOMPARE(m.world.readFile(MainWorld::BankPath), QByteArray("earlier image"));
}

void TestImage::updateDeviceStopsWhenTheImageCannotBeWritten()
{
    MainWorld m;
    m.world.writeFile(MainWorld::ParGenPath, parGen(newConfiguration()));
    // A folder where the image must be.
    QDir().mkpath(m.world.path(MainWorld::BankPath));
    m.press("Btn_CreateBin");
    // Exactly one error, naming bank.bin, and no dialog when the image cannot be written.
    QCOMPARE(m.world.messages.shown.size(), 1);
    QCOMPARE(m.world.messages.shown.first().kind, FakeMessages::Kind::Error);
    QVERIFY2(m.world.messages.last().contains(QStringLiteral("bank.bin")),
             qPrintable(m.world.messages.last()));
    QVERIFY(m.imagesSeenByTheDialog.isEmpty());
}

void TestImage::updateDeviceNeedsAConfiguration()
{
    // This world has no settings file, so the window starts without a configuration; MainWorld is
    // not used because it would restore Plant4.
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    int opened = 0;
    window.showUpdateDialog = [&opened] { ++opened; };
    window.findChild<QPushButton *>(QStringLiteral("Btn_CreateBin"))->click();
    // The only message is this text, and the dialog never opens.
    QCOMPARE(world.messages.texts(), QStringList{QStringLiteral("Error! Project not Valid")});
    QCOMPARE(opened, 0);
    // Nothing is created under ProjectsDir, not even a bin folder.
    QVERIFY(QDir(world.state.ProjectsDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestImage::setCommunicationStepShowsTheDialog()
{
    MainWorld m;
    // The ParGen dialog exists as soon as the window is built.
    QVERIFY(m.window->FParGen);
    // Written after construction, so the 42 seen in E_IP4 shows the dialog reads the file when it
    // opens.
    m.world.writeFile(MainWorld::ParGenPath, parGen(newConfiguration({{Key::PROFINET_IP4, "42"}})));
    withModal([&] { m.press("Btn_Prm_Gen"); },
              [&](QDialog *dialog) {
                  // The modal dialog that appears must be the window's own FParGen.
                  QCOMPARE(dialog, m.window->FParGen);
                  QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("E_IP4"))->text(),
                           QStringLiteral("42"));
                  // Changing E_IP4 and pressing OK must save ParGen.xml, since the next image then
                  // holds 43 at byte 43.
                  dialog->findChild<QLineEdit *>(QStringLiteral("E_IP4"))->setText(QStringLiteral("43"));
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
              });
    // What the dialog saved is what the next image holds.
    m.press("Btn_CreateBin");
    QCOMPARE(quint8(m.imagesSeenByTheDialog.last()[43]), quint8(43));

    // The dialog takes a new language with the other windows.
    m.world.state.texts.set(88, QStringLiteral(" PROFINET IO "));
    // Change_Language must also pass the new text to the group box title in FParGen.
    m.window->Change_Language();
    QCOMPARE(m.window->FParGen->findChild<QGroupBox *>(QStringLiteral("GB_PROFINET"))->title(),
             QStringLiteral(" PROFINET IO "));
}

// QTEST_MAIN creates the application object that the window tests need, then runs every private
// slot.
QTEST_MAIN(TestImage)
#include "tst_image.moc"
