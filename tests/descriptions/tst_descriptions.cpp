#include "common/Product.h"
#include "descriptions/UEds.h"
#include "descriptions/UProfibus_GSD.h"
#include "descriptions/USNMP_MIB.h"
#include "descriptions/ui/DescriptionSteps.h"
#include "params/ParGen.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/FabrionCli.h"
#include "support/TestDoubles.h"
#include "tables/ConfigurationFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(EdsInput)

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file for 100 bytes to the master and 64 from it. The maker's host is set at build time; the golden
// file holds the default one.
QByteArray golden()
{
    QByteArray bytes = readBytes(QStringLiteral(FABRION_TEST_DATA "/descriptions/in100-out64.gsd"));
    QString host = Product::MakerHost;
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return bytes.replace("support@zentiq.example", "support@" + host.toLatin1());
}

// The lines from the first that starts with `from` up to the next blank line.
QList<QByteArray> block(const QByteArray &document, const QByteArray &from)
{
    const QList<QByteArray> lines = document.split('\n');
    QList<QByteArray> found;
    for (QByteArray line : lines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        if (!found.isEmpty() && line.isEmpty())
            break;
        if (!found.isEmpty() || line.startsWith(from))
            found << line;
    }
    return found;
}

QByteArray lineStarting(const QByteArray &document, const QByteArray &start)
{
    for (QByteArray line : document.split('\n'))
        if (line.startsWith(start))
            return line.trimmed();
    return {};
}

// A world with the English texts and an active configuration "Line7".
struct ConfigWorld : TestWorld {
    ConfigWorld()
    {
        Build_English_Texts(state.texts);
        state.SoftwareCode = Product::SoftwareCode;
        state.ProjectName = QStringLiteral("Line7");
        state.ProjectDir = state.ProjectsDir + QStringLiteral("/Line7");
        state.ParGenFile = state.ProjectDir + QStringLiteral("/ParGen.xml");
        QDir().mkpath(state.ProjectDir);
    }
    void writeParGen(const QByteArray &in, const QByteArray &out)
    {
        writeFile(QStringLiteral("PROJECTS/Line7/ParGen.xml"),
                  "<Par_Gen><PROFINET_NAME_STA>gw</PROFINET_NAME_STA><PROFIBUS_SLAVE_NB_IN>" + in +
                      "</PROFIBUS_SLAVE_NB_IN><PROFIBUS_SLAVE_NB_OUT>" + out +
                      "</PROFIBUS_SLAVE_NB_OUT></Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n");
    }
};

// Stands in for the save dialog: remembers the folders it was asked for and answers with `answer`.
struct ScriptedChooser {
    explicit ScriptedChooser(const QString &answer) : answer(answer) {}

    QString answer;
    QStringList asked;

    GsdFileChooser chooser()
    {
        return [this](QWidget *, const QString &directory) {
            asked << directory;
            return answer;
        };
    }
};

} // namespace

class TestDescriptions : public QObject {
    Q_OBJECT

private slots:
    void goldenDocument();
    void modulesFollowTheByteCounts_data();
    void modulesFollowTheByteCounts();
    void countsBeyondOneByteOfModulesAreRefused();
    void countsFromParGen_data();
    void countsFromParGen();
    void extensionRules_data();
    void extensionRules();
    void missingParGenAsksForNothing();
    void malformedParGenWritesNothing();
    void cancelWritesNothing();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void writeFailureKeepsTheOldFile();
    void saveDialog();
    void mainWindowHiddenStep();
    void cliWritesTheFile();
    void cliRefuses_data();
    void cliRefuses();

    void edsGolden_data();
    void edsGolden();
    void edsTimeOfDay_data();
    void edsTimeOfDay();
    void edsGrammarOfFullTables();
    void edsReadByAnIndependentReader();
    void edsPdoCells_data();
    void edsPdoCells();
    void edsSdoObjects();
    void edsRefusesSdoRows_data();
    void edsRefusesSdoRows();
    void edsStep();
    void edsStepRefusals_data();
    void edsStepRefusals();

    void mibGolden();
    void mibEntriesCollected();
    void mibRefusesNames_data();
    void mibRefusesNames();
    void mibStep();
    void mibStepRefusals_data();
    void mibStepRefusals();

    void descriptionSaveDialogs();
    void mainWindowEdsAndMibSteps();
    void cliEdsAndMib();
};

void TestDescriptions::goldenDocument()
{
    const QByteArray expected = golden();
    QVERIFY(!expected.isEmpty());
    const std::optional<QByteArray> document = profibusGsdDocument({100, 64});
    QVERIFY(document);
    QCOMPARE(*document, expected);
    // Plain ASCII, every line ended by CR LF, the last one too.
    for (const char c : *document)
        QVERIFY(uchar(c) < 0x80 && c != '\t');
    QCOMPARE(document->count("\r\n"), document->count('\n'));
    QCOMPARE(document->count('\r'), document->count('\n'));
    QVERIFY(document->endsWith("EndSlotDefinition\r\n"));
}

void TestDescriptions::modulesFollowTheByteCounts_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<QByteArrayList>("modules");
    QTest::addColumn<QByteArray>("lengths");

    QTest::newRow("none") << 0 << 0 << QByteArrayList() << QByteArray("0 0 0 0");
    QTest::newRow("one byte in") << 1 << 0 << QByteArrayList{"DI  (PORT1)    \" 0x42,0x00,0x00,0x01"}
                                 << QByteArray("1 1 0 1");
    QTest::newRow("exactly two modules out")
        << 0 << 128
        << QByteArrayList{"DO  (PORT1)    \" 0x82,0x3F,0x00,0x01", "DO  (PORT2)    \" 0x82,0x3F,0x00,0x02"}
        << QByteArray("2 0 128 128");
    QTest::newRow("one past a module")
        << 65 << 1
        << QByteArrayList{"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "DI  (PORT2)    \" 0x42,0x00,0x00,0x02",
                          "DO  (PORT3)    \" 0x82,0x00,0x00,0x03"}
        << QByteArray("3 65 1 66");
}

void TestDescriptions::modulesFollowTheByteCounts()
{
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(QByteArrayList, modules);
    QFETCH(QByteArray, lengths);

    const std::optional<QByteArray> document = profibusGsdDocument({input, output});
    QVERIFY(document);
    QByteArrayList expectedModules;
    QByteArrayList expectedSlots{"SlotDefinition"};
    for (qsizetype m = 1; m <= modules.size(); ++m) {
        expectedModules << "Module=\"" + modules[m - 1] << QByteArray::number(m) << "EndModule";
        expectedSlots << QStringLiteral("Slot(%1) = \"Slot %1\" %1 %1").arg(m).toLatin1();
    }
    expectedSlots << "EndSlotDefinition";
    // The banner's titled line is followed by its closing rule; modules start after it.
    QCOMPARE(block(*document, ";==== Module-Definition-List ").mid(2), expectedModules);
    QCOMPARE(block(*document, ";==== SlotDefinition ").mid(2), expectedSlots);

    const QByteArrayList want = lengths.split(' ');
    QCOMPARE(lineStarting(*document, "Max_Module="), "Max_Module=" + want[0]);
    QCOMPARE(lineStarting(*document, "Max_Input_Len="), "Max_Input_Len=" + want[1]);
    QCOMPARE(lineStarting(*document, "Max_Output_Len="), "Max_Output_Len=" + want[2]);
    QCOMPARE(lineStarting(*document, "Max_Data_Len="), "Max_Data_Len=" + want[3]);
}

void TestDescriptions::countsBeyondOneByteOfModulesAreRefused()
{
    // 255 modules fit: module numbers are one configuration byte each.
    const std::optional<QByteArray> largest = profibusGsdDocument({128 * 64, 127 * 64});
    QVERIFY(largest);
    QVERIFY(largest->contains("Module=\"DO  (PORT255)    \" 0x82,0x3F,0x00,0xFF\r\n255\r\nEndModule\r\n"));
    QVERIFY(largest->contains("Slot(255) = \"Slot 255\" 255 255\r\n"));

    QString error;
    QVERIFY(!profibusGsdDocument({128 * 64, 127 * 64 + 1}, &error));
    QVERIFY2(error.contains(QLatin1String("256 modules")), qPrintable(error));
    // The largest counts a file can hold must not build a document at all.
    QVERIFY(!profibusGsdDocument({std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}));

    TestWorld world;
    world.writeFile(QStringLiteral("cfg/old.gsd"), "old");
    QVERIFY(!Write_Profibus_GSD(world.path("cfg/old.gsd"), {0, 2147483647}, &error));
    QCOMPARE(world.readFile(QStringLiteral("cfg/old.gsd")), QByteArray("old"));
}

void TestDescriptions::countsFromParGen_data()
{
    QTest::addColumn<QByteArray>("parGen");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");

    const auto file = [](const QByteArray &children) {
        return "<Par_Gen>" + children + "</Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n";
    };
    QTest::newRow("both") << file("<PROFIBUS_SLAVE_NB_IN>64</PROFIBUS_SLAVE_NB_IN>"
                                  "<PROFIBUS_SLAVE_NB_OUT>100</PROFIBUS_SLAVE_NB_OUT>")
                          << 100 << 64;
    // A file the Set Communication dialog wrote holds neither: the PROFINET counts do not count here.
    QTest::newRow("written by the dialog")
        << ParGen::documentBytes(ParGen::newConfigurationTexts()) << 0 << 0;
    QTest::newRow("not numbers") << file("<PROFIBUS_SLAVE_NB_IN>12a</PROFIBUS_SLAVE_NB_IN>"
                                         "<PROFIBUS_SLAVE_NB_OUT> 7</PROFIBUS_SLAVE_NB_OUT>")
                                 << 0 << 0;
    QTest::newRow("negative is no bytes") << file("<PROFIBUS_SLAVE_NB_IN>-5</PROFIBUS_SLAVE_NB_IN>"
                                                  "<PROFIBUS_SLAVE_NB_OUT>+9</PROFIBUS_SLAVE_NB_OUT>")
                                          << 9 << 0;
    QTest::newRow("first element counts") << file("<PROFIBUS_SLAVE_NB_OUT>3</PROFIBUS_SLAVE_NB_OUT>"
                                                  "<PROFIBUS_SLAVE_NB_OUT>4</PROFIBUS_SLAVE_NB_OUT>")
                                          << 3 << 0;
    QTest::newRow("root of any name") << QByteArray("<Other><PROFIBUS_SLAVE_NB_IN>1</PROFIBUS_SLAVE_NB_IN>"
                                                    "</Other>")
                                      << 0 << 1;
    QTest::newRow("a comment before the root")
        << QByteArray("<!--x--><Par_Gen><PROFIBUS_SLAVE_NB_IN>1</PROFIBUS_SLAVE_NB_IN></Par_Gen>") << 0 << 0;
}

void TestDescriptions::countsFromParGen()
{
    QFETCH(QByteArray, parGen);
    QFETCH(int, input);
    QFETCH(int, output);
    TestWorld world;
    world.writeFile(QStringLiteral("cfg/ParGen.xml"), parGen);
    const ProfibusParametersRead read = Read_Profibus_Parameters(world.path("cfg/ParGen.xml"));
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.parameters.inputBytes, input);
    QCOMPARE(read.parameters.outputBytes, output);
}

void TestDescriptions::extensionRules_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << QStringLiteral("station") << QStringLiteral("station.gsd");
    QTest::newRow("capitals kept") << QStringLiteral("STATION.GSD") << QStringLiteral("STATION.GSD");
    QTest::newRow("mixed case kept") << QStringLiteral("st.Gsd") << QStringLiteral("st.Gsd");
    QTest::newRow("other extension") << QStringLiteral("station.txt") << QStringLiteral("station.txt.gsd");
    QTest::newRow("dot inside a folder name")
        << QStringLiteral("v1.gsd/station") << QStringLiteral("v1.gsd/station.gsd");
}

void TestDescriptions::extensionRules()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    ConfigWorld world;
    world.writeParGen("1", "2");
    QDir().mkpath(world.state.ProjectDir + "/v1.gsd");
    ScriptedChooser chooser(world.state.ProjectDir + "/" + chosen);
    QVERIFY(Build_GSD_File(world.context, nullptr, chooser.chooser()));
    QCOMPARE(chooser.asked, QStringList{world.state.ProjectDir});
    const QByteArray file = world.readFile("PROJECTS/Line7/" + written);
    QCOMPARE(lineStarting(file, "Max_Data_Len="), QByteArray("Max_Data_Len=3"));
    QVERIFY(world.messages.shown.isEmpty());
}

void TestDescriptions::missingParGenAsksForNothing()
{
    ConfigWorld world;
    ScriptedChooser chooser(world.state.ProjectDir + "/station.gsd");
    QVERIFY(!Build_GSD_File(world.context, nullptr, chooser.chooser()));
    QVERIFY(chooser.asked.isEmpty());
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Error);
    QCOMPARE(
        world.messages.shown[0].text,
        QStringLiteral("Error! Please set the Set Communication Parameter before to create the GSD file"));
    QVERIFY(!QFileInfo::exists(world.state.ProjectDir + "/station.gsd"));
}

void TestDescriptions::malformedParGenWritesNothing()
{
    ConfigWorld world;
    world.writeFile(QStringLiteral("PROJECTS/Line7/ParGen.xml"),
                    "<Par_Gen><PROFIBUS_SLAVE_NB_IN>4</Par_Gen>");
    world.writeFile(QStringLiteral("PROJECTS/Line7/station.gsd"), "earlier file");
    ScriptedChooser chooser(world.state.ProjectDir + "/station.gsd");
    QVERIFY(!Build_GSD_File(world.context, nullptr, chooser.chooser()));
    QVERIFY(chooser.asked.isEmpty());
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Error);
    QVERIFY2(world.messages.last().contains(QLatin1String("ParGen.xml")) &&
                 world.messages.last().contains(QLatin1String("not well-formed")),
             qPrintable(world.messages.last()));
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/station.gsd")), QByteArray("earlier file"));

    // Counts the file cannot describe are reported the same way, before a file is asked for.
    world.writeParGen("16321", "0");
    QVERIFY(!Build_GSD_File(world.context, nullptr, chooser.chooser()));
    QVERIFY(chooser.asked.isEmpty());
    QCOMPARE(world.messages.shown.size(), 2);
    QVERIFY2(world.messages.last().contains(QLatin1String("256 modules")), qPrintable(world.messages.last()));
}

void TestDescriptions::cancelWritesNothing()
{
    ConfigWorld world;
    world.writeParGen("64", "100");
    ScriptedChooser chooser(QString{});
    QVERIFY(!Build_GSD_File(world.context, nullptr, chooser.chooser()));
    QCOMPARE(chooser.asked, QStringList{world.state.ProjectDir});
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(QDir(world.state.ProjectDir).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
}

void TestDescriptions::overwriteQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes replaces") << true;
    QTest::newRow("No keeps") << false;
}

void TestDescriptions::overwriteQuestion()
{
    QFETCH(bool, answer);
    ConfigWorld world;
    world.writeParGen("64", "100");
    // The question is about the name with its extension, not the name as typed.
    world.writeFile(QStringLiteral("PROJECTS/Line7/station.gsd"), "earlier file");
    world.messages.answers = {answer};
    ScriptedChooser chooser(world.state.ProjectDir + "/station");
    QCOMPARE(Build_GSD_File(world.context, nullptr, chooser.chooser()), answer);
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Question);
    QCOMPARE(world.messages.shown[0].icon, Messages::QuestionIcon::Confirmation);
    QCOMPARE(world.messages.shown[0].text,
             QStringLiteral("File already exists! Do you want to overwrite the file?"));
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/station.gsd")),
             answer ? golden() : QByteArray("earlier file"));
    QVERIFY(!QFileInfo::exists(world.state.ProjectDir + "/station"));
}

void TestDescriptions::writeFailureKeepsTheOldFile()
{
    ConfigWorld world;
    world.writeParGen("64", "100");
    // A folder where the file must go: asked about, then the failure is shown and the folder stays.
    QDir().mkpath(world.state.ProjectDir + "/taken.gsd");
    world.messages.answers = {true};
    ScriptedChooser taken(world.state.ProjectDir + "/taken.gsd");
    QVERIFY(!Build_GSD_File(world.context, nullptr, taken.chooser()));
    QCOMPARE(world.messages.shown.size(), 2);
    QCOMPARE(world.messages.shown[1].kind, FakeMessages::Kind::Error);
    QVERIFY2(world.messages.last().contains(QDir::toNativeSeparators(world.state.ProjectDir + "/taken.gsd")),
             qPrintable(world.messages.last()));
    QVERIFY(QFileInfo(world.state.ProjectDir + "/taken.gsd").isDir());

    // A file where the folder must be: reported, the file untouched.
    world.writeFile(QStringLiteral("PROJECTS/Line7/plain"), "a file");
    ScriptedChooser under(world.state.ProjectDir + "/plain/station.gsd");
    QVERIFY(!Build_GSD_File(world.context, nullptr, under.chooser()));
    QCOMPARE(world.messages.shown.size(), 3);
    QCOMPARE(world.messages.shown[2].kind, FakeMessages::Kind::Error);
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/plain")), QByteArray("a file"));
}

void TestDescriptions::saveDialog()
{
    TestWorld world;
    QDir().mkpath(world.path("cfg"));
    QWidget owner;
    const std::unique_ptr<QFileDialog> dialog(createGsdSaveDialog(&owner, world.path("cfg")));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The step asks its own question, once ".gsd" is in place.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Generic Station Description (*.gsd)")});
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(world.path("cfg")).canonicalPath());
    QVERIFY(dialog->defaultSuffix().isEmpty());
    if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty()) {
        dialog->show();
        dialog->grab().save(shots + "/gsd-save.png");
    }
}

void TestDescriptions::mainWindowHiddenStep()
{
    ConfigWorld world;
    TFFabrioneFirmWare window(world.context);
    auto *step = window.findChild<QPushButton *>(QStringLiteral("Btn_PROFIBUS_GSD"));
    QVERIFY(step);
    ScriptedChooser chooser(QString{});
    window.chooseGsdFile = chooser.chooser();

    // No configuration active: the shell's own refusal, nothing asked.
    step->click();
    QCOMPARE(world.messages.last(), QStringLiteral("Error! Project not Valid"));
    QVERIFY(chooser.asked.isEmpty());

    world.state.ProjectName = QStringLiteral("Line7");
    world.state.ProjectDir = world.state.ProjectsDir + QStringLiteral("/Line7");
    window.Set_Files();
    world.writeParGen("64", "100");
    world.messages.shown.clear();
    chooser.answer = world.state.ProjectDir + "/STATION.GSD";
    step->click();
    QCOMPARE(chooser.asked, QStringList{world.state.ProjectDir});
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/STATION.GSD")), golden());
    QVERIFY(step->isHidden());
}

namespace {

CliRun runCliCommand(const QStringList &args)
{
    return runFabrionCli(args.value(0), args.mid(1));
}

CliRun runCli(const QStringList &args)
{
    return runFabrionCli(QStringLiteral("gsd"), args);
}

} // namespace

void TestDescriptions::cliWritesTheFile()
{
    ConfigWorld world;
    world.writeParGen("64", "100");
    const CliRun inFolder = runCli({world.state.ProjectDir});
    QCOMPARE(inFolder.exitCode, 0);
    QCOMPARE(QFileInfo(inFolder.out.trimmed()).absoluteFilePath(),
             QFileInfo(world.state.ProjectDir + "/GX52810.gsd").absoluteFilePath());
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/GX52810.gsd")), golden());

    // Elsewhere, with the extension added, replacing a file without asking.
    world.writeFile(QStringLiteral("out/station.gsd"), "earlier file");
    const CliRun elsewhere =
        runCli({world.state.ProjectDir, QStringLiteral("-o"), world.path("out/station")});
    QCOMPARE(elsewhere.exitCode, 0);
    QCOMPARE(world.readFile(QStringLiteral("out/station.gsd")), golden());
    QVERIFY(!QFileInfo::exists(world.path("out/station")));
}

void TestDescriptions::cliRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder") << QStringList() << 2 << QStringLiteral("usage");
    QTest::newRow("option without value")
        << QStringList{QStringLiteral("@good"), QStringLiteral("-o")} << 2 << QStringLiteral("usage");
    QTest::newRow("no ParGen.xml") << QStringList{QStringLiteral("@empty")} << 1
                                   << QStringLiteral("set the communication parameters first");
    QTest::newRow("malformed ParGen.xml")
        << QStringList{QStringLiteral("@bad")} << 1 << QStringLiteral("not well-formed");
    QTest::newRow("a folder in the file's place")
        << QStringList{QStringLiteral("@good"), QStringLiteral("-o"), QStringLiteral("@good/taken.gsd")} << 1
        << QStringLiteral("taken.gsd");
}

void TestDescriptions::cliRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    TestWorld world;
    QDir().mkpath(world.path("empty"));
    QDir().mkpath(world.path("good/taken.gsd"));
    world.writeFile(QStringLiteral("good/ParGen.xml"), "<Par_Gen/>");
    world.writeFile(QStringLiteral("bad/ParGen.xml"), "<Par_Gen>");
    for (QString &arg : args)
        if (arg.startsWith(QLatin1Char('@')))
            arg = world.path(arg.mid(1));
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(QDir(world.path("empty")).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(world.path("good")).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
    QCOMPARE(QDir(world.path("bad")).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
}

namespace {

// --- EDS -------------------------------------------------------------------------------------------------

FixedClock clockAt(int hour, int minute)
{
    FixedClock clock;
    clock.moment = QDateTime(QDate(2026, 3, 14), QTime(hour, minute, 53));
    return clock;
}

// The receive PDO and SDO server rows of the examples: receive PDO 0x201 of 2 bytes, transmit PDO 0x181 of
// 1 byte; object 0x2000 with sub-indexes 1 (read, 2 bytes) and 3 (write, 4 bytes); object 0x2001 with
// sub-index 0 (read, 1 byte) and 10 (write, 1 byte).
EdsInput exampleEdsInput()
{
    EdsInput input;
    input.receivePdo = {{QStringLiteral("513"), QStringLiteral("2")}};
    input.transmitPdo = {{QStringLiteral("385"), QStringLiteral("1")}};
    input.sdoRead = {{QStringLiteral("8192"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("a")},
                     {QStringLiteral("8193"), QStringLiteral("0"), QStringLiteral("1"), QString()}};
    input.sdoWrite = {{QStringLiteral("8192"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("b")},
                      {QStringLiteral("8193"), QStringLiteral("10"), QStringLiteral("1"), QString()}};
    return input;
}

// The lines of section [name] up to, not including, its closing empty line; empty when there is none.
QByteArrayList section(const QByteArray &document, const QByteArray &name)
{
    return block(document, "[" + name + "]").mid(1);
}

QByteArray sectionValue(const QByteArray &document, const QByteArray &name, const QByteArray &key)
{
    for (const QByteArray &line : section(document, name))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return {};
}

// The file checked against the grammar of an EDS (CiA 306) and the consistency of its object dictionary,
// without using the generator's own code. Empty when sound, else the first problem found.
QString edsProblem(const QByteArray &document)
{
    if (!document.endsWith("\r\n\r\n"))
        return QStringLiteral("the file does not end with a section's empty line");
    if (document.count('\n') != document.count("\r\n") || document.count('\r') != document.count('\n'))
        return QStringLiteral("a line is not ended by CR LF");
    for (const char c : document)
        if (uchar(c) >= 0x80 || (uchar(c) < 0x20 && c != '\r' && c != '\n'))
            return QStringLiteral("a character outside printable ASCII");
    static const QRegularExpression sectionLine(QStringLiteral("^\\[([0-9A-Za-z]+)\\]$"));
    static const QRegularExpression keyLine(QStringLiteral("^([A-Za-z0-9_]+)=(.+)$"));
    QMap<QString, QMap<QString, QString>> sections; // by upper-case name
    QString current;
    bool closed = true;
    QByteArrayList lines = document.split('\n');
    lines.removeLast();
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromLatin1(lines[n].chopped(1));
        const QString where = QStringLiteral("line %1 \"%2\": ").arg(n + 1).arg(line);
        if (line.isEmpty()) {
            if (closed)
                return where + QStringLiteral("an empty line that closes no section");
            closed = true;
        } else if (const auto match = sectionLine.match(line); match.hasMatch()) {
            if (!closed)
                return where + QStringLiteral("a section that starts before the last one was closed");
            current = match.captured(1).toUpper();
            if (sections.contains(current))
                return where + QStringLiteral("a section named twice");
            sections[current];
            closed = false;
        } else if (const auto pair = keyLine.match(line); pair.hasMatch() && !closed) {
            if (sections[current].contains(pair.captured(1)))
                return where + QStringLiteral("a key given twice in its section");
            sections[current].insert(pair.captured(1), pair.captured(2));
        } else {
            return where + QStringLiteral("neither a section, a key nor an empty line ending a section");
        }
    }
    const auto number = [](const QString &text) {
        bool ok = false;
        const qint64 value =
            text.startsWith(QLatin1String("0x")) ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
        return ok ? value : -1;
    };
    // Every object of the three lists has a section; every object section is listed once.
    QSet<QString> listed;
    QSet<QString> profileObjects; // of the communication and device profiles, not the manufacturer's
    for (const char *list : {"MANDATORYOBJECTS", "OPTIONALOBJECTS", "MANUFACTUREROBJECTS"}) {
        const QMap<QString, QString> &entries = sections.value(QLatin1String(list));
        const qint64 count = number(entries.value(QStringLiteral("SupportedObjects")));
        if (count < 0 || entries.size() != count + 1)
            return QStringLiteral("[%1]: SupportedObjects does not count its entries")
                .arg(QLatin1String(list));
        for (qint64 i = 1; i <= count; ++i) {
            const QString object = entries.value(QString::number(i)).mid(2).toUpper();
            if (object.size() != 4 || !sections.contains(object) || listed.contains(object))
                return QStringLiteral("[%1] entry %2: no such object, or listed twice")
                    .arg(QLatin1String(list))
                    .arg(i);
            listed << object;
            if (qstrcmp(list, "MANUFACTUREROBJECTS") != 0)
                profileObjects << object;
        }
    }
    static const QRegularExpression objectName(QStringLiteral("^[0-9A-F]{4}$"));
    static const QRegularExpression subName(QStringLiteral("^([0-9A-F]{4})SUB([0-9A-F]{1,2})$"));
    static const QSet<QString> accessTypes{"ro", "wo", "rw", "rwr", "rww", "const"};
    int receive = 0;
    int transmit = 0;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QString &name = it.key();
        const QMap<QString, QString> &keys = it.value();
        const bool isObject = objectName.match(name).hasMatch();
        const auto sub = subName.match(name);
        if (!isObject && !sub.hasMatch())
            continue;
        if (isObject && !listed.contains(name))
            return QStringLiteral("[%1] is in no object list").arg(name);
        const int index = int(number(QStringLiteral("0x") + (isObject ? name : sub.captured(1))));
        receive += isObject && index >= 0x1400 && index < 0x1600;
        transmit += isObject && index >= 0x1800 && index < 0x1A00;
        if (!keys.contains(QStringLiteral("ParameterName")) || !keys.contains(QStringLiteral("ObjectType")))
            return QStringLiteral("[%1] lacks ParameterName or ObjectType").arg(name);
        if (sub.hasMatch() && !sections.value(sub.captured(1)).contains(QStringLiteral("SubNumber")))
            return QStringLiteral("[%1] belongs to no object with sub-objects").arg(name);
        if (keys.contains(QStringLiteral("SubNumber"))) {
            // A record or array: SubNumber sub-objects, sub0 holding the highest sub-index.
            QList<int> subs;
            for (int s = 0; s <= 0xFF; ++s)
                if (sections.contains(name + QStringLiteral("SUB") + QString::number(s, 16).toUpper()))
                    subs << s;
            if (subs.size() != number(keys.value(QStringLiteral("SubNumber"))) || subs.value(0, -1) != 0)
                return QStringLiteral("[%1]: SubNumber does not count its sub-objects, or sub0 is missing")
                    .arg(name);
            // The profiles' sub0 holds the highest sub-index; a manufacturer object's sub0 may be a variable.
            const QString sub0 =
                sections.value(name + QStringLiteral("SUB0")).value(QStringLiteral("DefaultValue"));
            if (profileObjects.contains(name) && number(sub0) != subs.last())
                return QStringLiteral("[%1sub0] is not the highest sub-index").arg(name);
            const qint64 type = number(keys.value(QStringLiteral("ObjectType")));
            if (type != 8 && type != 9)
                return QStringLiteral("[%1] has sub-objects but is no array or record").arg(name);
            continue;
        }
        // A variable.
        if (number(keys.value(QStringLiteral("ObjectType"))) != 7 ||
            !accessTypes.contains(keys.value(QStringLiteral("AccessType"))) ||
            number(keys.value(QStringLiteral("DataType"))) < 1 ||
            number(keys.value(QStringLiteral("DataType"))) > 0x1B ||
            keys.value(QStringLiteral("DataType")).size() != 6)
            return QStringLiteral("[%1]: not a variable of a known type and access").arg(name);
        const qint64 mapping = number(keys.value(QStringLiteral("PDOMapping")));
        if (mapping != 0 && mapping != 1)
            return QStringLiteral("[%1]: PDOMapping is neither 0 nor 1").arg(name);
        if (keys.contains(QStringLiteral("LowLimit")) &&
            (number(keys.value(QStringLiteral("LowLimit"))) >
                 number(keys.value(QStringLiteral("DefaultValue"))) ||
             number(keys.value(QStringLiteral("HighLimit"))) <
                 number(keys.value(QStringLiteral("DefaultValue")))))
            return QStringLiteral("[%1]: the default value is outside its limits").arg(name);
        // A mapping entry names a mappable byte variable.
        if ((index >= 0x1600 && index < 0x1800) || (index >= 0x1A00 && index < 0x1C00)) {
            if (sub.captured(2) == QLatin1String("0"))
                continue;
            const QString entry = keys.value(QStringLiteral("DefaultValue")).mid(2);
            const QString target = entry.left(4) + QStringLiteral("SUB") +
                                   QString::number(entry.mid(4, 2).toInt(nullptr, 16), 16).toUpper();
            if (entry.size() != 8 || entry.right(2) != QLatin1String("08") ||
                sections.value(target).value(QStringLiteral("PDOMapping")) != QLatin1String("1") ||
                sections.value(target).value(QStringLiteral("DataType")) != QLatin1String("0x0005"))
                return QStringLiteral("[%1] maps nothing mappable of 8 bits").arg(name);
        }
    }
    const QMap<QString, QString> &device = sections.value(QStringLiteral("DEVICEINFO"));
    if (number(device.value(QStringLiteral("NrOfRXPDO"))) != receive ||
        number(device.value(QStringLiteral("NrOfTXPDO"))) != transmit)
        return QStringLiteral("NrOfRXPDO or NrOfTXPDO does not count the PDO communication objects");
    return {};
}

QByteArray goldenFile(const char *name)
{
    return readBytes(QStringLiteral(FABRION_TEST_DATA "/descriptions/") + QLatin1String(name));
}

// The EDS fixtures of a configuration: `pdo` and `sdo` are row elements of the two sections of each file.
void writeEdsTables(const TestWorld &world, const QString &folder, const QByteArray &receive,
                    const QByteArray &sdoRead, const QByteArray &sdoWrite = {})
{
    world.writeFile(folder + QLatin1Char('/') + configurationFile(ConfigFile::PdoAccess).fileName,
                    "<EtherNetIP_to_SDO_CANopen><Receive_PDO>" + receive +
                        "</Receive_PDO><Transmit_PDO></Transmit_PDO></EtherNetIP_to_SDO_CANopen>");
    world.writeFile(folder + QLatin1Char('/') + configurationFile(ConfigFile::SdoServer).fileName,
                    "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + sdoRead + "</SDO_Read><SDO_Write>" + sdoWrite +
                        "</SDO_Write></EtherNetIP_to_SDO_CANopen>");
}

QByteArray sdoRow(const QByteArray &index, const QByteArray &sub, const QByteArray &bytes)
{
    return "<row Index=\"" + index + "\" SubIndex=\"" + sub + "\" NByte=\"" + bytes +
           "\" Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>";
}

QByteArray pdoRow(const QByteArray &cobId, const QByteArray &dimension)
{
    return "<row COB-ID=\"" + cobId + "\" Dimension=\"" + dimension +
           "\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"\" Address_B4=\"\" Address_B5=\"\" "
           "Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" TimeOut=\"0\" Mnemonic=\"\"/>";
}

// --- MIB -------------------------------------------------------------------------------------------------

// The example: Read rows temp (Int, enabled), hum (String, disabled), an empty description (String, enabled
// in lower case); one enabled Write row setp (Int).
MibInput exampleMibInput()
{
    MibInput input;
    input.read = {{QStringLiteral("Y"), QStringLiteral("Int"), QStringLiteral("temp")},
                  {QStringLiteral("N"), QStringLiteral("String"), QStringLiteral("hum")},
                  {QStringLiteral("y"), QStringLiteral("String"), QString()}};
    input.write = {{QStringLiteral("Y"), QStringLiteral("Int"), QStringLiteral("setp")}};
    return input;
}

QByteArray mibGoldenBytes()
{
    return goldenFile("example.mib")
        .replace("www.zentiq.example", DescriptionText::makerWebSite().toLatin1())
        .replace("support@zentiq.example", DescriptionText::makerSupportMail().toLatin1());
}

QByteArray snmpTrapFile(const QByteArray &readRows, const QByteArray &writeRows)
{
    return "<SNMP_Trap><SNMP_Trap_Read>" + readRows + "</SNMP_Trap_Read><SNMP_Trap_Write>" + writeRows +
           "</SNMP_Trap_Write></SNMP_Trap>";
}

QByteArray trapRow(const QByteArray &enable, const QByteArray &type, const QByteArray &description)
{
    return "<row Enable=\"" + enable + "\" Community_Name=\"public\" Type=\"" + type +
           "\" On_Change=\"N\" On_Command=\"N\" On_Timer=\"N\" Time=\"\" Position=\"0\" Bit=\"0\" "
           "NumBits=\"8\" Description=\"" +
           description + "\" IP_Address=\"127.0.0.1\" Conversion=\"None\" Mnemonic=\"\"/>";
}

} // namespace

void TestDescriptions::edsGolden_data()
{
    QTest::addColumn<EdsInput>("input");
    QTest::addColumn<QByteArray>("golden");
    QTest::newRow("no files") << EdsInput() << goldenFile("none.eds");
    QTest::newRow("examples") << exampleEdsInput() << goldenFile("example.eds");
}

void TestDescriptions::edsGolden()
{
    QFETCH(EdsInput, input);
    QFETCH(QByteArray, golden);
    QVERIFY(!golden.isEmpty());
    const std::optional<QByteArray> document = canopenEdsDocument(input, clockAt(9, 26));
    QVERIFY(document);
    QCOMPARE(*document, golden);
    QCOMPARE(edsProblem(*document), QString());
}

void TestDescriptions::edsTimeOfDay_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("12:30") << 12 << 30 << QByteArray("00:30PM");
    QTest::newRow("15:05") << 15 << 5 << QByteArray("03:05PM");
    QTest::newRow("00:10") << 0 << 10 << QByteArray("00:10AM");
    QTest::newRow("12:00") << 12 << 0 << QByteArray("12:00AM");
    QTest::newRow("11:59") << 11 << 59 << QByteArray("11:59AM");
    QTest::newRow("13:00") << 13 << 0 << QByteArray("01:00PM");
    QTest::newRow("23:59") << 23 << 59 << QByteArray("11:59PM");
}

void TestDescriptions::edsTimeOfDay()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QByteArray, written);
    const std::optional<QByteArray> document = canopenEdsDocument({}, clockAt(hour, minute));
    QVERIFY(document);
    QCOMPARE(sectionValue(*document, "FileInfo", "CreationTime"), written);
    QCOMPARE(sectionValue(*document, "FileInfo", "ModificationTime"), written);
    QCOMPARE(sectionValue(*document, "FileInfo", "CreationDate"), QByteArray("03-14-2026"));
}

void TestDescriptions::edsGrammarOfFullTables()
{
    // Every name prefix in use, every sub-index of one object, both tables full of repeated indexes.
    EdsInput input;
    for (int i = 0; i < CanopenEds::MaxPdos; ++i) {
        input.receivePdo.append({QString::number(0x200 + i), QString::number(i % 8 + 1)});
        input.transmitPdo.append({QString::number(0x180 + i), QString::number(8 - i % 8)});
    }
    for (int sub = 255; sub >= 1; --sub)
        (sub % 2 ? input.sdoRead : input.sdoWrite)
            .append({QStringLiteral("32767"), QString::number(sub), QString::number(sub % 3 + 1), QString()});
    input.sdoWrite.append({QStringLiteral("8192"), QStringLiteral("0"), QStringLiteral("4"), QString()});
    const std::optional<QByteArray> document = canopenEdsDocument(input, clockAt(18, 45));
    QVERIFY(document);
    QCOMPARE(edsProblem(*document), QString());
    QCOMPARE(sectionValue(*document, "OptionalObjects", "SupportedObjects"), QByteArray("188"));
    QCOMPARE(sectionValue(*document, "OptionalObjects", "188"), QByteArray("0x706D"));
    QCOMPARE(sectionValue(*document, "7000sub1", "ParameterName"), QByteArray("b1"));
    QCOMPARE(sectionValue(*document, "7009sub1", "ParameterName"), QByteArray("i1"));
    QCOMPARE(sectionValue(*document, "7007sub1", "ParameterName"), QByteArray("j1"));
    QCOMPARE(sectionValue(*document, "701Dsub1", "ParameterName"), QByteArray("av1"));
    QCOMPARE(sectionValue(*document, "706Dsub1", "ParameterName"), QByteArray("cv1"));
    QCOMPARE(sectionValue(*document, "7FFF", "SubNumber"), QByteArray("256"));
    QCOMPARE(sectionValue(*document, "7FFFsub0", "DefaultValue"), QByteArray("0xFF"));
    QCOMPARE(sectionValue(*document, "7FFFsubFF", "AccessType"), QByteArray("ro"));
    QCOMPARE(sectionValue(*document, "7FFFsubFE", "AccessType"), QByteArray("rw"));
    QCOMPARE(sectionValue(*document, "2000", "SubNumber"), QByteArray("1"));
    // The checker itself finds what it is there for.
    QByteArray broken = *document;
    broken.replace("[1601sub2]\r\n", "[1601sub9]\r\n");
    QVERIFY(!edsProblem(broken).isEmpty());
    broken = *document;
    broken.replace("SupportedObjects=188", "SupportedObjects=187");
    QVERIFY(!edsProblem(broken).isEmpty());
    broken = *document;
    broken.replace("DefaultValue=0x70000108", "DefaultValue=0x70000908");
    QVERIFY(!edsProblem(broken).isEmpty());
}

void TestDescriptions::edsReadByAnIndependentReader()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString reader = QStringLiteral(FABRION_TEST_DATA "/../descriptions/eds-reader");
    if (node.isEmpty() || !QFileInfo::exists(reader + QStringLiteral("/node_modules/canopen/package.json")))
        QSKIP("the EDS reader is not installed (scripts/install-deps.sh installs it with npm)");
    const auto read = [&](const QByteArray &document) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("device.eds")));
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
            return QJsonObject();
        file.close();
        QProcess run;
        run.start(node, {reader + QStringLiteral("/read-eds.js"), file.fileName()});
        run.waitForFinished(30000);
        if (run.exitCode() != 0)
            qWarning("%s", run.readAllStandardError().constData());
        return QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    };
    const auto pdos = [](const QJsonValue &list) {
        QStringList found;
        for (const QJsonValue pdo : list.toArray()) {
            QStringList mapped;
            for (const QJsonValue name : pdo[QLatin1String("mapped")].toArray())
                mapped << name.toString();
            found << QStringLiteral("%1:%2").arg(pdo[QLatin1String("cobId")].toInt()).arg(mapped.join(u','));
        }
        return found;
    };

    const QJsonObject example = read(goldenFile("example.eds"));
    QVERIFY(!example.isEmpty());
    const QJsonObject objects = example[QLatin1String("objects")].toObject();
    QCOMPARE(objects.keys(),
             (QStringList{"1000", "1001", "1005", "1006", "1008", "1014", "1016", "1017", "1018", "1029",
                          "1280", "1400", "1600", "1800", "1A00", "2000", "2001", "7000", "7050"}));
    QCOMPARE(pdos(example[QLatin1String("receivePdos")]), QStringList{QStringLiteral("513:b1,b2")});
    QCOMPARE(pdos(example[QLatin1String("transmitPdos")]), QStringList{QStringLiteral("385:l1")});
    const QJsonObject object2000 = objects[QLatin1String("2000")][QLatin1String("subs")].toObject();
    QCOMPARE(object2000.keys(), (QStringList{"0", "1", "3"}));
    QCOMPARE(object2000[QLatin1String("0")][QLatin1String("value")].toInt(), 3);
    QCOMPARE(object2000[QLatin1String("1")][QLatin1String("dataType")].toInt(), 6); // UNSIGNED16
    QCOMPARE(object2000[QLatin1String("1")][QLatin1String("accessType")].toString(), QStringLiteral("ro"));
    QCOMPARE(object2000[QLatin1String("3")][QLatin1String("dataType")].toInt(), 7); // UNSIGNED32
    QCOMPARE(object2000[QLatin1String("3")][QLatin1String("accessType")].toString(), QStringLiteral("rw"));
    QCOMPARE(objects[QLatin1String("2001")][QLatin1String("subs")].toObject().keys(),
             (QStringList{"0", "10"}));

    // Full tables: 30 PDOs each way, each mapping as many bytes as its Dimension.
    EdsInput input;
    QStringList receive;
    QStringList transmit;
    for (int i = 0; i < CanopenEds::MaxPdos; ++i) {
        input.receivePdo.append({QString::number(0x200 + i), QString::number(i % 8 + 1)});
        input.transmitPdo.append({QString::number(0x180 + i), QString::number(8 - i % 8)});
    }
    const std::optional<QByteArray> document = canopenEdsDocument(input, clockAt(18, 45));
    QVERIFY(document);
    const QJsonObject full = read(*document);
    QCOMPARE(full[QLatin1String("nrOfRXPDO")].toInt(), 30);
    QCOMPARE(full[QLatin1String("nrOfTXPDO")].toInt(), 30);
    QStringList receivePdos = pdos(full[QLatin1String("receivePdos")]);
    QStringList transmitPdos = pdos(full[QLatin1String("transmitPdos")]);
    // The reader lists PDOs in its own order of object keys, not by index.
    const auto byCobId = [](const QString &a, const QString &b) {
        return a.section(u':', 0, 0).toInt() < b.section(u':', 0, 0).toInt();
    };
    std::sort(receivePdos.begin(), receivePdos.end(), byCobId);
    std::sort(transmitPdos.begin(), transmitPdos.end(), byCobId);
    QCOMPARE(receivePdos.size(), 30);
    QCOMPARE(transmitPdos.size(), 30);
    for (int i = 0; i < CanopenEds::MaxPdos; ++i) {
        QCOMPARE(receivePdos[i].section(u':', 0, 0).toInt(), 0x200 + i);
        QCOMPARE(receivePdos[i].section(u':', 1).split(u',').size(), i % 8 + 1);
        QCOMPARE(transmitPdos[i].section(u':', 0, 0).toInt(), 0x180 + i);
        QCOMPARE(transmitPdos[i].section(u':', 1).split(u',').size(), 8 - i % 8);
    }
}

void TestDescriptions::edsPdoCells_data()
{
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<QByteArray>("cobIdValue");
    QTest::addColumn<int>("bytes");
    QTest::newRow("decimal") << QStringLiteral("385") << QStringLiteral("3") << QByteArray("0x00000181") << 3;
    QTest::newRow("hexadecimal") << QStringLiteral("0x201") << QStringLiteral("0X2")
                                 << QByteArray("0x00000201") << 2;
    QTest::newRow("dollar hexadecimal")
        << QStringLiteral("$7ff") << QStringLiteral("$8") << QByteArray("0x000007FF") << 8;
    QTest::newRow("beyond 32 bits") << QStringLiteral("0x100000000") << QStringLiteral("4294967297")
                                    << QByteArray("0x00000000") << 8;
    QTest::newRow("not numbers") << QStringLiteral("x1") << QStringLiteral("two") << QByteArray("0x00000000")
                                 << 8;
    QTest::newRow("no bytes is 8") << QStringLiteral("1") << QStringLiteral("0") << QByteArray("0x00000001")
                                   << 8;
    QTest::newRow("nine bytes is 8") << QStringLiteral("1") << QStringLiteral("9") << QByteArray("0x00000001")
                                     << 8;
    QTest::newRow("negative bytes is 8")
        << QStringLiteral("1") << QStringLiteral("-1") << QByteArray("0x00000001") << 8;
}

void TestDescriptions::edsPdoCells()
{
    QFETCH(QString, cobId);
    QFETCH(QString, dimension);
    QFETCH(QByteArray, cobIdValue);
    QFETCH(int, bytes);
    EdsInput input;
    // 31 rows: there are names for 30 PDOs per direction.
    for (int i = 0; i < CanopenEds::MaxPdos + 1; ++i)
        input.transmitPdo.append({cobId, dimension});
    const std::optional<QByteArray> document = canopenEdsDocument(input, clockAt(8, 0));
    QVERIFY(document);
    QCOMPARE(edsProblem(*document), QString());
    QCOMPARE(sectionValue(*document, "DeviceInfo", "NrOfTXPDO"), QByteArray("30"));
    QVERIFY(section(*document, "181D").size() > 0);
    QVERIFY(section(*document, "181E").isEmpty());
    QCOMPARE(sectionValue(*document, "1800sub1", "DefaultValue"), cobIdValue);
    QCOMPARE(sectionValue(*document, "1A00", "SubNumber"), QByteArray::number(bytes + 1));
    QCOMPARE(sectionValue(*document, "1A00", "ParameterName"),
             QByteArray("Transmit PDO Mapping Parameter 1"));
    QCOMPARE(sectionValue(*document, "7050sub0", "DefaultValue"), "0x0" + QByteArray::number(bytes));
    QCOMPARE(sectionValue(*document, "7050sub0", "AccessType"), QByteArray("rw"));
    QCOMPARE(sectionValue(*document, "7050sub" + QByteArray::number(bytes), "ParameterName"),
             "l" + QByteArray::number(bytes));
    QCOMPARE(sectionValue(*document, "7050sub1", "AccessType"), QByteArray("rwr"));
}

void TestDescriptions::edsSdoObjects()
{
    // Indexes in the order they first appear, read rows before write rows; sub-entries sorted, a repeated
    // sub-index in another object allowed.
    EdsInput input;
    input.sdoWrite = {{QStringLiteral("0x3000"), QStringLiteral("2"), QStringLiteral("1"), QString()},
                      {QStringLiteral("$2000"), QStringLiteral("0X5"), QStringLiteral("1"), QString()}};
    input.sdoRead = {{QStringLiteral("8192"), QStringLiteral("7"), QStringLiteral("2"), QString()},
                     {QStringLiteral("12288"), QStringLiteral("1"), QStringLiteral("4"), QString()},
                     {QStringLiteral("8192"), QStringLiteral("5 "), QStringLiteral("4"), QString()}};
    QString error;
    const std::optional<QList<SDO_Index>> objects = sdoObjectList(input, &error);
    QVERIFY2(!objects, "sub-index 5 of 0x2000 is entered twice");
    input.sdoRead.removeLast();
    const std::optional<QList<SDO_Index>> listed = sdoObjectList(input, &error);
    QVERIFY2(listed, qPrintable(error));
    QCOMPARE(listed->size(), 2);
    QCOMPARE((*listed)[0].Index, quint16(0x2000));
    QCOMPARE((*listed)[0].subs.size(), 2);
    QCOMPARE((*listed)[0].subs[0].Sub, quint8(5));
    QVERIFY(!(*listed)[0].subs[0].Readonly);
    QCOMPARE((*listed)[0].subs[1].Sub, quint8(7));
    QVERIFY((*listed)[0].subs[1].Readonly);
    QCOMPARE((*listed)[1].Index, quint16(0x3000));
    const std::optional<QByteArray> document = canopenEdsDocument(input, clockAt(8, 0));
    QVERIFY(document);
    QCOMPARE(section(*document, "ManufacturerObjects"),
             (QByteArrayList{"SupportedObjects=2", "1=0x2000", "2=0x3000"}));
    QCOMPARE(sectionValue(*document, "2000sub0", "DefaultValue"), QByteArray("0x07"));
    QCOMPARE(sectionValue(*document, "2000sub5", "DataType"), QByteArray("0x0005"));
    QCOMPARE(sectionValue(*document, "3000sub1", "DataType"), QByteArray("0x0007"));
    QCOMPARE(edsProblem(*document), QString());
}

void TestDescriptions::edsRefusesSdoRows_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("message");
    QTest::newRow("sub-index twice") << QStringLiteral("8192") << QStringLiteral("1")
                                     << QStringLiteral(
                                            "Sub-index 0x01 of object 0x2000 is entered twice (SDO server "
                                            "table \"SDO in Read\", row 1, and table \"SDO in Write\", "
                                            "row 2)");
    QTest::newRow("index no number") << QStringLiteral("2000h") << QStringLiteral("1")
                                     << QStringLiteral("\"SDO in Write\", row 2: Index \"2000h\"");
    QTest::newRow("index beyond 16 bits") << QStringLiteral("65536") << QStringLiteral("1")
                                          << QStringLiteral("\"SDO in Write\", row 2: Index \"65536\"");
    QTest::newRow("sub-index beyond 8 bits") << QStringLiteral("8192") << QStringLiteral("256")
                                             << QStringLiteral("\"SDO in Write\", row 2: SubIndex \"256\"");
    QTest::newRow("a fixed object") << QStringLiteral("4120") << QStringLiteral("5")
                                    << QStringLiteral(
                                           "Object 0x1018 of the SDO server table is one of the device's");
    // With one transmit PDO in the input, 0x7050 is its application object.
    QTest::newRow("a PDO's application object") << QStringLiteral("28752") << QStringLiteral("1")
                                                << QStringLiteral("Object 0x7050 of the SDO server table");
    QTest::newRow("sub-index negative") << QStringLiteral("8192") << QStringLiteral("-1")
                                        << QStringLiteral("\"SDO in Write\", row 2: SubIndex \"-1\"");
}

void TestDescriptions::edsRefusesSdoRows()
{
    QFETCH(QString, index);
    QFETCH(QString, sub);
    QFETCH(QString, message);
    EdsInput input;
    input.transmitPdo = {{QStringLiteral("385"), QStringLiteral("1")}};
    input.sdoRead = {{QStringLiteral("8192"), QStringLiteral("1"), QStringLiteral("2"), QString()}};
    input.sdoWrite = {{QStringLiteral("8193"), QStringLiteral("1"), QStringLiteral("2"), QString()},
                      {index, sub, QStringLiteral("1"), QString()}};
    QString error;
    QVERIFY(!canopenEdsDocument(input, clockAt(8, 0), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    TestWorld world;
    world.writeFile(QStringLiteral("cfg/x.eds"), "earlier file");
    QVERIFY(!Write_EDS(world.path("cfg/x.eds"), input, world.clock, &error));
    QCOMPARE(world.readFile(QStringLiteral("cfg/x.eds")), QByteArray("earlier file"));
}

void TestDescriptions::edsStep()
{
    ConfigWorld world;
    const QString folder = QStringLiteral("PROJECTS/Line7");
    writeEdsTables(world, folder, pdoRow("0x201", "2"), sdoRow("0x2000", "1", "2"),
                   sdoRow("0x2000", "3", "4"));
    const QString pdoFile = configurationFilePath(world.state.ProjectDir, ConfigFile::PdoAccess);
    const QString sdoFile = configurationFilePath(world.state.ProjectDir, ConfigFile::SdoServer);

    ScriptedChooser cancel(QString{});
    QVERIFY(!Build_EDS_File(world.context, nullptr, cancel.chooser(), pdoFile, sdoFile));
    QCOMPARE(cancel.asked, QStringList{world.state.ProjectDir});

    // A name without extension gets ".eds"; an existing file is replaced without a question.
    world.writeFile(folder + QStringLiteral("/station.eds"), "earlier file");
    ScriptedChooser chooser(world.state.ProjectDir + QStringLiteral("/station"));
    QVERIFY(Build_EDS_File(world.context, nullptr, chooser.chooser(), pdoFile, sdoFile));
    QVERIFY(world.messages.shown.isEmpty());
    const QByteArray written = world.readFile(folder + QStringLiteral("/station.eds"));
    QCOMPARE(sectionValue(written, "1400sub1", "DefaultValue"), QByteArray("0x00000201"));
    QCOMPARE(section(written, "1600").value(0), QByteArray("SubNumber=3"));
    QCOMPARE(section(written, "2000").value(0), QByteArray("SubNumber=3"));
    QCOMPARE(sectionValue(written, "2000sub3", "AccessType"), QByteArray("rw"));
    QCOMPARE(sectionValue(written, "FileInfo", "CreationTime"), QByteArray("09:26AM"));
    QVERIFY(!QFileInfo::exists(world.state.ProjectDir + QStringLiteral("/station")));

    // Other extensions are kept; missing tables describe a device without PDOs or manufacturer objects.
    QFile::remove(pdoFile);
    QFile::remove(sdoFile);
    ScriptedChooser other(world.state.ProjectDir + QStringLiteral("/station.txt"));
    QVERIFY(Build_EDS_File(world.context, nullptr, other.chooser(), pdoFile, sdoFile));
    const QByteArray bare = world.readFile(folder + QStringLiteral("/station.txt"));
    QCOMPARE(bare, *canopenEdsDocument({}, world.clock));
}

void TestDescriptions::edsStepRefusals_data()
{
    QTest::addColumn<QByteArray>("pdo");
    QTest::addColumn<QByteArray>("sdo");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message");
    const QByteArray goodSdo = "<r><SDO_Read>" + sdoRow("8192", "1", "2") + "</SDO_Read><SDO_Write/></r>";
    const QByteArray goodPdo = "<r><Receive_PDO>" + pdoRow("1", "1") + "</Receive_PDO><Transmit_PDO/></r>";
    QTest::newRow("PDO file not XML")
        << QByteArray("<r><Receive_PDO>") << goodSdo << false << QStringLiteral("not well-formed");
    QTest::newRow("SDO file without a section")
        << goodPdo << QByteArray("<r><SDO_Read/></r>") << false << QStringLiteral("SDO_Write");
    QTest::newRow("SDO row without NByte")
        << goodPdo
        << QByteArray("<r><SDO_Read><row Index=\"8192\" SubIndex=\"1\"/></SDO_Read><SDO_Write/></r>") << false
        << QStringLiteral("NByte");
    QTest::newRow("sub-index twice") << goodPdo
                                     << "<r><SDO_Read>" + sdoRow("8192", "1", "2") +
                                            "</SDO_Read><SDO_Write>" + sdoRow("8192", "1", "4") +
                                            "</SDO_Write></r>"
                                     << false << QStringLiteral("entered twice");
    // Asked for a file, then the write fails: a folder stands where the file must go.
    QTest::newRow("save error") << goodPdo << goodSdo << true << QStringLiteral("taken.eds");
}

void TestDescriptions::edsStepRefusals()
{
    QFETCH(QByteArray, pdo);
    QFETCH(QByteArray, sdo);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    ConfigWorld world;
    world.writeFile(QStringLiteral("PROJECTS/Line7/pdo.xml"), pdo);
    world.writeFile(QStringLiteral("PROJECTS/Line7/sdo.xml"), sdo);
    QDir().mkpath(world.state.ProjectDir + QStringLiteral("/taken.eds"));
    ScriptedChooser chooser(world.state.ProjectDir + QStringLiteral("/taken.eds"));
    QVERIFY(!Build_EDS_File(world.context, nullptr, chooser.chooser(), world.state.ProjectDir + "/pdo.xml",
                            world.state.ProjectDir + "/sdo.xml"));
    QCOMPARE(chooser.asked.size(), asked ? 1 : 0);
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Error);
    QVERIFY2(world.messages.last().contains(message), qPrintable(world.messages.last()));
    QVERIFY(QFileInfo(world.state.ProjectDir + QStringLiteral("/taken.eds")).isDir());
    QCOMPARE(QDir(world.state.ProjectDir).entryList(QDir::Files), (QStringList{"pdo.xml", "sdo.xml"}));
}

void TestDescriptions::mibGolden()
{
    const QByteArray golden = mibGoldenBytes();
    QVERIFY(!golden.isEmpty());
    const std::optional<QByteArray> document = snmpMibDocument(exampleMibInput());
    QVERIFY(document);
    QCOMPARE(*document, golden);
    QCOMPARE(document->count("\r\n"), document->count('\n'));
    QCOMPARE(document->count('\r'), document->count('\n'));
    // No trap file: the fixed tree alone.
    const std::optional<QByteArray> bare = snmpMibDocument({});
    QVERIFY(bare);
    QVERIFY(!bare->contains("trapval"));
    QVERIFY(
        bare->contains("bufferinval OBJECT IDENTIFIER ::= { bufferin 9 }\r\n\r\nbufferoutblk1 OBJECT-TYPE"));
    QVERIFY(bare->endsWith("trapsval OBJECT IDENTIFIER ::= { traps 1 }\r\n\r\nEND\r\n"));
}

void TestDescriptions::mibEntriesCollected()
{
    QList<SnmpTrapRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.append({i % 3 ? QStringLiteral("Y") : QStringLiteral(" Y"), QStringLiteral("int"),
                     QStringLiteral("v%1").arg(i)});
    const QList<MibEntry> entries = mibEntries(rows);
    QCOMPARE(entries.size(), SnmpMib::MaxEntries - 56);
    QCOMPARE(entries.first().description, QStringLiteral("v1"));
    QVERIFY(entries.first().numeric);
    rows.clear();
    for (int i = 0; i < 300; ++i)
        rows.append({QStringLiteral("Y"), QStringLiteral("String"), QString()});
    MibInput input;
    input.read = rows;
    const std::optional<QByteArray> document = snmpMibDocument(input);
    QVERIFY(document);
    QVERIFY(document->contains("bufferinval256 OBJECT-TYPE SYNTAX OCTET STRING"));
    QVERIFY(!document->contains("bufferinval257"));
    QVERIFY(document->contains("trapval256 OBJECT-TYPE"));
    QVERIFY(!document->contains("trapval257"));
}

void TestDescriptions::mibRefusesNames_data()
{
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<QString>("message");
    QTest::newRow("a fixed name") << QStringList{"data"} << QStringList()
                                  << QStringLiteral(
                                         "\"data\" would be given twice: to a fixed object of the MIB "
                                         "and to enabled SNMP Read entry 1");
    QTest::newRow("countin on the write side")
        << QStringList() << QStringList{"ok", "countin"}
        << QStringLiteral(
               "\"countin\" would be given twice: to a fixed object of the MIB and to enabled SNMP "
               "Write entry 2");
    QTest::newRow("a fallback name") << QStringList{"bufferinval2", ""} << QStringList()
                                     << QStringLiteral(
                                            "\"bufferinval2\" would be given twice: to enabled SNMP Read "
                                            "entry 1 and to enabled SNMP Read entry 2");
    QTest::newRow("a trap object's name")
        << QStringList{"temp"} << QStringList{"trapval1"}
        << QStringLiteral("\"trapval1\" would be given twice: to enabled SNMP "
                          "Write entry 1 and to the trap object of enabled SNMP "
                          "Read entry 1");
    QTest::newRow("one description twice")
        << QStringList{"temp"} << QStringList{"temp"} << QStringLiteral("\"temp\" would be given twice");
    QTest::newRow("the vendor node") << QStringList{SnmpMib::VendorNode} << QStringList()
                                     << QStringLiteral("would be given twice");
    QTest::newRow("capital first") << QStringList{"Temp"} << QStringList()
                                   << QStringLiteral(
                                          "\"Temp\" of enabled SNMP Read entry 1 is no object name");
    QTest::newRow("a hyphen") << QStringList() << QStringList{"te-mp"}
                              << QStringLiteral("\"te-mp\" of enabled SNMP Write entry 1 is no object name");
    QTest::newRow("a quote") << QStringList{"a\"b"} << QStringList() << QStringLiteral("is no object name");
    QTest::newRow("a letter beyond ASCII")
        << QStringList{QStringLiteral("caf\u00e9")} << QStringList() << QStringLiteral("is no object name");
    QTest::newRow("65 characters") << QStringList{"a" + QString(64, QLatin1Char('b'))} << QStringList()
                                   << QStringLiteral("is no object name");
}

void TestDescriptions::mibRefusesNames()
{
    QFETCH(QStringList, read);
    QFETCH(QStringList, write);
    QFETCH(QString, message);
    MibInput input;
    for (const QString &description : read)
        input.read.append({QStringLiteral("Y"), QStringLiteral("Int"), description});
    for (const QString &description : write)
        input.write.append({QStringLiteral("Y"), QStringLiteral("Int"), description});
    QString error;
    QVERIFY(!snmpMibDocument(input, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The same names on disabled rows describe nothing and refuse nothing.
    for (SnmpTrapRow &row : input.read)
        row.enable = QStringLiteral("N");
    for (SnmpTrapRow &row : input.write)
        row.enable = QStringLiteral("N");
    QVERIFY(snmpMibDocument(input));
}

void TestDescriptions::mibStep()
{
    ConfigWorld world;
    world.state.SnmpTrapFile = world.state.ProjectDir + QStringLiteral("/SNMP_Trap.xml");
    world.writeFile(
        QStringLiteral("PROJECTS/Line7/SNMP_Trap.xml"),
        snmpTrapFile(trapRow("Y", "Int", "temp") + trapRow("N", "String", "hum") + trapRow("y", "String", ""),
                     trapRow("Y", "Int", "setp")));
    ScriptedChooser chooser(world.state.ProjectDir + QStringLiteral("/gateway"));
    QVERIFY(Build_MIB_File(world.context, nullptr, chooser.chooser()));
    QCOMPARE(chooser.asked, QStringList{world.state.ProjectDir});
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/gateway.mib")), mibGoldenBytes());

    // Now the file exists: text 1103, No keeps it, Yes replaces it.
    world.writeFile(QStringLiteral("PROJECTS/Line7/gateway.mib"), "earlier file");
    for (const bool answer : {false, true}) {
        world.messages.shown.clear();
        world.messages.answers = {answer};
        QCOMPARE(Build_MIB_File(world.context, nullptr, chooser.chooser()), answer);
        QCOMPARE(world.messages.shown.size(), 1);
        QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Question);
        QCOMPARE(world.messages.shown[0].icon, Messages::QuestionIcon::Confirmation);
        QCOMPARE(world.messages.shown[0].text,
                 QStringLiteral("File already exists. Do you want to overwrite?"));
        QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/gateway.mib")),
                 answer ? mibGoldenBytes() : QByteArray("earlier file"));
    }

    // No trap file: the fixed tree only.
    QFile::remove(world.state.SnmpTrapFile);
    world.messages.shown.clear();
    ScriptedChooser bare(world.state.ProjectDir + QStringLiteral("/bare.mib"));
    QVERIFY(Build_MIB_File(world.context, nullptr, bare.chooser()));
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/bare.mib")), *snmpMibDocument({}));
}

void TestDescriptions::mibStepRefusals_data()
{
    QTest::addColumn<QByteArray>("trapFile");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message");
    QTest::newRow("not XML") << QByteArray("<SNMP_Trap>") << false << QStringLiteral("not well-formed");
    QTest::newRow("a section missing") << QByteArray("<SNMP_Trap><SNMP_Trap_Read/></SNMP_Trap>") << false
                                       << QStringLiteral("SNMP_Trap_Write");
    // The trap editor itself cannot load such a row; the MIB does not guess what it meant.
    QTest::newRow("a row without a Description")
        << snmpTrapFile(trapRow("Y", "Int", "temp").replace("Description=\"temp\" ", ""), {}) << false
        << QStringLiteral("cannot be read completely");
    QTest::newRow("a repeated name") << snmpTrapFile(trapRow("Y", "Int", "countin"), {}) << false
                                     << QStringLiteral("\"countin\"");
    QTest::newRow("save error") << snmpTrapFile({}, {}) << true << QStringLiteral("taken.mib");
}

void TestDescriptions::mibStepRefusals()
{
    QFETCH(QByteArray, trapFile);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    ConfigWorld world;
    world.state.SnmpTrapFile = world.state.ProjectDir + QStringLiteral("/SNMP_Trap.xml");
    world.writeFile(QStringLiteral("PROJECTS/Line7/SNMP_Trap.xml"), trapFile);
    QDir().mkpath(world.state.ProjectDir + QStringLiteral("/taken.mib"));
    world.messages.answers = {true};
    ScriptedChooser chooser(world.state.ProjectDir + QStringLiteral("/taken.mib"));
    QVERIFY(!Build_MIB_File(world.context, nullptr, chooser.chooser()));
    QCOMPARE(chooser.asked.size(), asked ? 1 : 0);
    // The save error comes after the overwrite question about the folder in the file's place.
    QCOMPARE(world.messages.shown.size(), asked ? 2 : 1);
    QCOMPARE(world.messages.shown.last().kind, FakeMessages::Kind::Error);
    QVERIFY2(world.messages.last().contains(message), qPrintable(world.messages.last()));
    QVERIFY(QFileInfo(world.state.ProjectDir + QStringLiteral("/taken.mib")).isDir());
    QCOMPARE(QDir(world.state.ProjectDir).entryList(QDir::Files),
             QStringList{QStringLiteral("SNMP_Trap.xml")});
}

void TestDescriptions::descriptionSaveDialogs()
{
    TestWorld world;
    QDir().mkpath(world.path("cfg"));
    QWidget owner;
    const struct {
        QFileDialog *dialog;
        const char *objectName;
        const char *filter;
        const char *suffix;
    } dialogs[] = {
        {createEdsSaveDialog(&owner, world.path("cfg")), "SaveEDS", "Electronic Data Sheet (*.eds)", "eds"},
        {createMibSaveDialog(&owner, world.path("cfg")), "SaveMIB", "Management Information Base (*.mib)",
         "mib"},
    };
    for (const auto &expected : dialogs) {
        const std::unique_ptr<QFileDialog> dialog(expected.dialog);
        QCOMPARE(dialog->objectName(), QLatin1String(expected.objectName));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Neither dialog asks: the EDS step replaces without asking, the MIB step asks text 1103 itself.
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog->nameFilters(), QStringList{QLatin1String(expected.filter)});
        QCOMPARE(dialog->defaultSuffix(), QLatin1String(expected.suffix));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(world.path("cfg")).canonicalPath());
        if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty()) {
            dialog->show();
            dialog->grab().save(shots + QLatin1Char('/') + QLatin1String(expected.objectName) + ".png");
        }
    }
}

void TestDescriptions::mainWindowEdsAndMibSteps()
{
    ConfigWorld world;
    world.state.ProjectName.clear();
    world.state.ProjectDir.clear();
    TFFabrioneFirmWare window(world.context);
    auto *eds = window.findChild<QPushButton *>(QStringLiteral("Btn_CANopen_EDS"));
    auto *mib = window.findChild<QPushButton *>(QStringLiteral("Btn_SNMP_MIB"));
    QVERIFY(eds && mib);
    QVERIFY(eds->isHidden() && mib->isHidden());
    ScriptedChooser edsChooser(QString{});
    ScriptedChooser mibChooser(QString{});
    window.chooseEdsFile = edsChooser.chooser();
    window.chooseMibFile = mibChooser.chooser();

    // No configuration active: the shell's own refusal, nothing asked.
    eds->click();
    mib->click();
    QCOMPARE(world.messages.texts(), QStringList(2, QStringLiteral("Error! Project not Valid")));
    QVERIFY(edsChooser.asked.isEmpty() && mibChooser.asked.isEmpty());

    world.state.ProjectName = QStringLiteral("Line7");
    world.state.ProjectDir = world.state.ProjectsDir + QStringLiteral("/Line7");
    window.Set_Files();
    writeEdsTables(world, QStringLiteral("PROJECTS/Line7"), pdoRow("0x201", "2"), sdoRow("8192", "1", "2"));
    world.writeFile(
        QStringLiteral("PROJECTS/Line7/SNMP_Trap.xml"),
        snmpTrapFile(trapRow("Y", "Int", "temp") + trapRow("N", "String", "hum") + trapRow("y", "String", ""),
                     trapRow("Y", "Int", "setp")));
    world.messages.shown.clear();
    edsChooser.answer = world.state.ProjectDir + QStringLiteral("/device");
    mibChooser.answer = world.state.ProjectDir + QStringLiteral("/gateway.mib");
    eds->click();
    mib->click();
    QCOMPARE(edsChooser.asked, QStringList{world.state.ProjectDir});
    QCOMPARE(mibChooser.asked, QStringList{world.state.ProjectDir});
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(
        sectionValue(world.readFile(QStringLiteral("PROJECTS/Line7/device.eds")), "1400sub1", "DefaultValue"),
        QByteArray("0x00000201"));
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/gateway.mib")), mibGoldenBytes());
}

void TestDescriptions::cliEdsAndMib()
{
    ConfigWorld world;
    writeEdsTables(world, QStringLiteral("PROJECTS/Line7"), pdoRow("513", "2"), sdoRow("8192", "1", "2"),
                   sdoRow("8192", "3", "4"));
    world.writeFile(
        QStringLiteral("PROJECTS/Line7/SNMP_Trap.xml"),
        snmpTrapFile(trapRow("Y", "Int", "temp") + trapRow("N", "String", "hum") + trapRow("y", "String", ""),
                     trapRow("Y", "Int", "setp")));

    const CliRun eds = runCliCommand({QStringLiteral("eds"), world.state.ProjectDir});
    QCOMPARE(eds.exitCode, 0);
    const QString edsPath = world.state.ProjectDir + QStringLiteral("/PROFINET_CANopen.eds");
    QCOMPARE(QFileInfo(eds.out.trimmed()).absoluteFilePath(), QFileInfo(edsPath).absoluteFilePath());
    const QByteArray edsFile = world.readFile(QStringLiteral("PROJECTS/Line7/PROFINET_CANopen.eds"));
    QCOMPARE(edsProblem(edsFile), QString());
    QCOMPARE(sectionValue(edsFile, "2000sub0", "DefaultValue"), QByteArray("0x03"));

    world.writeFile(QStringLiteral("out/gw.mib"), "earlier file");
    const CliRun mib = runCliCommand(
        {QStringLiteral("mib"), world.state.ProjectDir, QStringLiteral("-o"), world.path("out/gw")});
    QCOMPARE(mib.exitCode, 0);
    QCOMPARE(world.readFile(QStringLiteral("out/gw.mib")), mibGoldenBytes());

    // A refused input: one message, exit 1, nothing written.
    world.writeFile(QStringLiteral("PROJECTS/Line7/SNMP_Trap.xml"),
                    snmpTrapFile(trapRow("Y", "Int", "data"), {}));
    const CliRun refused = runCliCommand(
        {QStringLiteral("mib"), world.state.ProjectDir, QStringLiteral("-o"), world.path("out/refused.mib")});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(QLatin1String("\"data\"")), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(world.path("out/refused.mib")));
    const CliRun usage = runCliCommand({QStringLiteral("eds")});
    QCOMPARE(usage.exitCode, 2);
    QVERIFY2(usage.err.contains(QLatin1String("usage: fabrion-cli eds CONFIG_DIR [-o FILE]")),
             qPrintable(usage.err));
}

QTEST_MAIN(TestDescriptions)
#include "tst_descriptions.moc"
