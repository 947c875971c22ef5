/*
 * Tests the PROFIBUS GSD step at three levels: profibusGsdDocument turns input and output byte
 * counts into the document text, Read_Profibus_Parameters takes those counts from a
 * configuration's ParGen.xml, and Build_GSD_File ties them together with a file chooser and the
 * message box. The same step is run from the main window and from the command-line tool. A golden
 * file pins the whole text for counts {100, 64}. Each refusal is checked both for its message and
 * for leaving the files on disk as they were.
 */
#include "common/Product.h"
#include "descriptions/UProfibus_GSD.h"
#include "descriptions/ui/ProfibusGsdStep.h"
#include "params/ParGen.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/FabrionCli.h"
#include "support/TestDoubles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // Returns an empty array for a missing file as for an empty one; goldenDocument treats empty
    // as a failure.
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
    // Trailing carriage returns are dropped, so CR LF documents compare as plain lines. Collection
    // starts at the first line beginning with `from` and ends before the next empty line; an empty
    // list means no line began with it.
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
    // trimmed() removes the CR ending each line, so the result compares with bare text such as
    // "Max_Module=2"; an empty array means no line matched.
    for (QByteArray line : document.split('\n'))
        if (line.startsWith(start))
            return line.trimmed();
    return {};
}

// A world with the English texts and an active configuration "Line7".
struct ConfigWorld : TestWorld {
    // ProjectDir is created but ParGen.xml is not, so a test starts with a configuration lacking
    // communication parameters until it calls writeParGen.
    ConfigWorld()
    {
        Build_English_Texts(state.texts);
        state.SoftwareCode = Product::SoftwareCode;
        state.ProjectName = QStringLiteral("Line7");
        state.ProjectDir = state.ProjectsDir + QStringLiteral("/Line7");
        state.ParGenFile = state.ProjectDir + QStringLiteral("/ParGen.xml");
        QDir().mkpath(state.ProjectDir);
    }
    // Both values go in as text, so a test can write counts that are not numbers or too large. The
    // IN element becomes the output count and OUT the input count, so writeParGen("64", "100")
    // gives the golden {100, 64}.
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

    // The chooser captures `this` and reads `answer` on each call, so the ScriptedChooser must
    // outlive it and a later change of `answer` applies; an empty answer acts as a cancel.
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
};

void TestDescriptions::goldenDocument()
{
    // The document for {100, 64} must equal the golden file byte for byte. The loop and counts
    // below then require bytes below 0x80, no tabs, and equal counts of CR, LF and CR LF pairs, so
    // no bare CR or LF appears.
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

// Modules hold up to 64 bytes; inputs fill DI modules first, then outputs fill DO modules, with
// PORT numbers running on from DI into DO. Worked: 65 in and 1 out give a full DI module, a
// one-byte DI module and a one-byte DO module, so Max_Module 3 and Max_Data_Len 65 + 1 = 66. The
// rows pair 0x3F with a full module and 0x00 with one byte, and the last value is the module
// number.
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
    // Each module is expected as three lines, the Module line, its number and EndModule; each slot
    // line repeats the module number four times.
    for (qsizetype m = 1; m <= modules.size(); ++m) {
        expectedModules << "Module=\"" + modules[m - 1] << QByteArray::number(m) << "EndModule";
        expectedSlots << QStringLiteral("Slot(%1) = \"Slot %1\" %1 %1").arg(m).toLatin1();
    }
    expectedSlots << "EndSlotDefinition";
    // The banner's titled line is followed by its closing rule; modules start after it.
    QCOMPARE(block(*document, ";==== Module-Definition-List ").mid(2), expectedModules);
    QCOMPARE(block(*document, ";==== SlotDefinition ").mid(2), expectedSlots);

    // lengths holds Max_Module, Max_Input_Len, Max_Output_Len and Max_Data_Len in that order.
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

    // Write_Profibus_GSD refuses the same kind of counts and the old file keeps its content.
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

    // Wraps children in a Par_Gen root with the trailing version comment the files carry.
    const auto file = [](const QByteArray &children) {
        return "<Par_Gen>" + children + "</Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n";
    };
    // OUT 100 gives input 100 and IN 64 gives output 64.
    QTest::newRow("both") << file("<PROFIBUS_SLAVE_NB_IN>64</PROFIBUS_SLAVE_NB_IN>"
                                  "<PROFIBUS_SLAVE_NB_OUT>100</PROFIBUS_SLAVE_NB_OUT>")
                          << 100 << 64;
    // A file the Set Communication dialog wrote holds neither: the PROFINET counts do not count here.
    QTest::newRow("written by the dialog")
        << ParGen::documentBytes(ParGen::newConfigurationTexts()) << 0 << 0;
    // Values must be plain digits: "12a" and " 7" both read as 0 without failing the read.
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
    // A comment ahead of the root still reads as ok, but the count inside comes back 0.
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
    // read.ok() is required in every row, so none of these contents is an error, only a count of 0
    // where a value is not usable.
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.parameters.inputBytes, input);
    QCOMPARE(read.parameters.outputBytes, output);
}

// The chosen name gets ".gsd" appended unless it already ends with that extension in any case; a
// dot in a folder name does not count, and "station.txt" becomes "station.txt.gsd".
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
    // The v1.gsd folder must exist for the row that saves inside it.
    QDir().mkpath(world.state.ProjectDir + "/v1.gsd");
    ScriptedChooser chooser(world.state.ProjectDir + "/" + chosen);
    // Counts 1 and 2 give Max_Data_Len 3; the chooser is asked once, starting in the project
    // folder, and a success shows no message.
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
    // Without ParGen.xml the step refuses before asking for a file, with one error.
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
    // The IN element is never closed, so the XML is malformed; the error names the file, and the
    // step stops before the chooser, keeping station.gsd.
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
    // An empty answer is a cancel: no message, nothing written, only ParGen.xml left in the
    // folder.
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
    // The chooser answers "station"; the step adds ".gsd", finds station.gsd and asks. Yes writes
    // the golden text and returns true, No keeps the file and returns false; either way no file
    // named plain "station" appears.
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
    // The overwrite question is answered yes, then writing over the folder fails: two messages,
    // the second an error naming the path in native separators.
    QVERIFY(!Build_GSD_File(world.context, nullptr, taken.chooser()));
    QCOMPARE(world.messages.shown.size(), 2);
    QCOMPARE(world.messages.shown[1].kind, FakeMessages::Kind::Error);
    QVERIFY2(world.messages.last().contains(QDir::toNativeSeparators(world.state.ProjectDir + "/taken.gsd")),
             qPrintable(world.messages.last()));
    QVERIFY(QFileInfo(world.state.ProjectDir + "/taken.gsd").isDir());

    // A file where the folder must be: reported, the file untouched.
    world.writeFile(QStringLiteral("PROJECTS/Line7/plain"), "a file");
    ScriptedChooser under(world.state.ProjectDir + "/plain/station.gsd");
    // Only one message is added here, the error.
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
    // No default suffix: the step adds ".gsd" by its own rules.
    QVERIFY(dialog->defaultSuffix().isEmpty());
    // With FABRION_SCREENSHOT_DIR set, the dialog is shown and a picture of it saved there;
    // otherwise nothing is shown.
    if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty()) {
        dialog->show();
        dialog->grab().save(shots + "/gsd-save.png");
    }
}

void TestDescriptions::mainWindowHiddenStep()
{
    ConfigWorld world;
    TFFabrioneFirmWare window(world.context);
    // The step's button is hidden in the main window but clicked directly; it reaches the chooser
    // through window.chooseGsdFile.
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
    // The project is set straight on the state and Set_Files called before the second click; the
    // chooser's answer is changed after installing it, which works because the chooser reads it at
    // call time.
    window.Set_Files();
    world.writeParGen("64", "100");
    world.messages.shown.clear();
    chooser.answer = world.state.ProjectDir + "/STATION.GSD";
    step->click();
    QCOMPARE(chooser.asked, QStringList{world.state.ProjectDir});
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(world.readFile(QStringLiteral("PROJECTS/Line7/STATION.GSD")), golden());
    // The step stays hidden after a successful run.
    QVERIFY(step->isHidden());
}

namespace {

CliRun runCli(const QStringList &args)
{
    // Runs the tool's gsd command with args and returns its exit code, stdout and stderr.
    return runFabrionCli(QStringLiteral("gsd"), args);
}

} // namespace

void TestDescriptions::cliWritesTheFile()
{
    ConfigWorld world;
    world.writeParGen("64", "100");
    // With only a folder given, the file is written there as GX52810.gsd and its path printed on
    // stdout.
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
    // Exit code 2 marks wrong usage, 1 a refusal once the arguments are understood; an argument
    // starting with @ names a folder in the test world.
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
    // "<Par_Gen/>" is a well-formed file with no counts, so the good folder fails only through the
    // taken.gsd folder given with -o.
    world.writeFile(QStringLiteral("good/ParGen.xml"), "<Par_Gen/>");
    world.writeFile(QStringLiteral("bad/ParGen.xml"), "<Par_Gen>");
    for (QString &arg : args)
        if (arg.startsWith(QLatin1Char('@')))
            arg = world.path(arg.mid(1));
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, exitCode);
    // A refusal prints nothing on stdout, and no folder gains a file.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(QDir(world.path("empty")).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(world.path("good")).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
    QCOMPARE(QDir(world.path("bad")).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
}

// QTEST_MAIN creates a full application, which the main window and dialogs need.
QTEST_MAIN(TestDescriptions)
#include "tst_descriptions.moc"
