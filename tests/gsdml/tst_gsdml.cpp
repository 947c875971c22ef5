/*
 * Tests the generation of a PROFINET GSDML description from a configuration's ParGen.xml. It
 * covers the document bytes, the escaping and refusal of station names, the composed file name,
 * the file-name dialog, the save flow with its overwrite question, the main window's step and the
 * `gsdml` command of the command-line tool. Nearly every check compares written bytes with the
 * reference document from `golden()`. `goldenWith` changes only the station name and the two
 * lengths, so a stray byte anywhere else fails the test. `ConfigWorld` and `ScriptedChooser`
 * replace the active configuration and the save dialog, so the GUI paths run without a person at
 * the screen.
 */
#include "common/Product.h"
#include "gsdml/UProfinetXML.h"
#include "gsdml/ui/UProfinetFileName.h"
#include "params/ParGen.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QDomDocument>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Fixed leading part of every composed name. The tests expect `_` plus the user part when that
// part is not blank, then `-`, the date as eight digits and `.xml`.
const QString Prefix = QStringLiteral("GSDML-V2.31-Zentiq-GX318Q552");

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a null array, so a missing reference file makes the
    // comparisons fail rather than abort.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document for a configuration that has just been created: ParGen.xml as the Set Communication
// dialog first saves it, station name "devicename1", 512 bytes each way.
QByteArray golden()
{
    return readBytes(QStringLiteral(FABRION_TEST_DATA "/gsdml/new-configuration.xml"));
}

// The golden document with other values in the three places that take them; everything else must stay.
QByteArray goldenWith(const QByteArray &stationAttribute, int input, int output)
{
    QByteArray expected = golden();
    // These three patterns are the only parts of the reference document that generated output may
    // change: the station name in both attributes and the input and output lengths.
    const QByteArray dap = "ImplementationType=\"devicename1\" DNS_CompatibleName=\"devicename1\"";
    const QByteArray in = "Length=\"512\" TextId=\"IDT_Input_1\"";
    const QByteArray out = "Length=\"512\" TextId=\"IDT_Output_1\"";
    // Each pattern must occur exactly once, or `replace` would change several places or none
    // without notice. Otherwise a marker text comes back that no generated document can equal, so
    // the comparison fails and shows why.
    if (expected.count(dap) != 1 || expected.count(in) != 1 || expected.count(out) != 1)
        return "golden document lacks a value slot";
    // The caller passes the attribute already in its escaped, encoded byte form. For example,
    // `goldenWith("a&amp;b", 20, 100)` puts `a&amp;b` into both attributes.
    expected.replace(dap, "ImplementationType=\"" + stationAttribute + "\" DNS_CompatibleName=\"" +
                              stationAttribute + '"');
    expected.replace(in, "Length=\"" + QByteArray::number(input) + "\" TextId=\"IDT_Input_1\"");
    expected.replace(out, "Length=\"" + QByteArray::number(output) + "\" TextId=\"IDT_Output_1\"");
    return expected;
}

QByteArray parGenWith(std::initializer_list<std::pair<ParGen::Key, const char *>> values)
{
    // Starts from the texts of a new configuration and overrides only the listed keys, so an empty
    // list gives the document of a fresh configuration.
    ParGen::Texts texts = ParGen::newConfigurationTexts();
    for (const auto &[key, text] : values)
        texts[ParGen::index(key)] = QString::fromUtf8(text);
    return ParGen::documentBytes(texts);
}

// A world with the English texts and an active configuration "Plant4".
struct ConfigWorld : TestWorld {
    ConfigWorld()
    {
        Build_English_Texts(state.texts);
        state.SoftwareCode = Product::SoftwareCode;
        state.ProjectName = QStringLiteral("Plant4");
        state.ProjectDir = state.ProjectsDir + QStringLiteral("/Plant4");
        state.ParGenFile = state.ProjectDir + QStringLiteral("/ParGen.xml");
        // `mkpath` creates the project folder together with its `bin` folder. ParGen.xml is only
        // named here; tests that need it write it themselves.
        QDir().mkpath(state.ProjectDir + QStringLiteral("/bin"));
    }
};

// Stands in for the save dialog: remembers what it was asked and answers with `answer`.
struct ScriptedChooser {
    explicit ScriptedChooser(const QString &answer) : answer(answer) {}

    QString answer;
    // Grows by two entries per call, so two entries mean the chooser was asked once.
    QStringList asked; // directory and file name of each call

    SaveFileChooser chooser()
    {
        // The function captures `this`, so the `ScriptedChooser` must outlive every use of the
        // chooser it returns. An empty `answer` acts as a cancelled dialog.
        return [this](QWidget *, const QString &directory, const QString &fileName) {
            asked << directory << fileName;
            return answer;
        };
    }
};

} // namespace

class TestGsdml : public QObject {
    Q_OBJECT

private slots:
    // Tests of the document itself: bytes, values taken from ParGen.xml, station name handling and
    // write failures.
    void goldenDocumentOfNewConfiguration();
    void valuesFromParGen_data();
    void valuesFromParGen();
    void stationNameEscaped_data();
    void stationNameEscaped();
    void stationNameRefused_data();
    void stationNameRefused();
    void malformedParGenWritesNothing();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void fileNameRules_data();
    void fileNameRules();

    void fileNameDialog();
    void fileNameDialogShowsItsWholeTexts();
    void saveUsesOnlyTheChosenFolder();
    void saveCancelledWritesNothing();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void saveReportsWhatFails();
    void saveDialogListsOnlyTheComposedName();
    void mainWindowStep();

    // Tests of the command-line tool, run as a separate process.
    void cliWritesTheComposedFile();
    void cliRefuses_data();
    void cliRefuses();
};

void TestGsdml::goldenDocumentOfNewConfiguration()
{
    const QByteArray expected = golden();
    // What the golden file must be, whatever wrote it: the declaration first with no byte-order mark, CR LF
    // after every line including the last, and well-formed in the encoding it declares.
    QVERIFY(expected.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"));
    QVERIFY(expected.endsWith("</ISO15745Profile>\r\n"));
    // Equal counts of `\n` and `\r\n` mean there is no lone line feed, and the next line rules out
    // a lone carriage return.
    QCOMPARE(expected.count('\n'), expected.count("\r\n"));
    QCOMPARE(expected.count('\r'), expected.count("\r\n"));
    QDomDocument document;
    QVERIFY(document.setContent(expected));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("ISO15745Profile"));

    TestWorld world;
    // A ParGen.xml with exactly the texts of a new configuration must reproduce the reference
    // document byte for byte.
    world.writeFile(QStringLiteral("cfg/ParGen.xml"), ParGen::documentBytes(ParGen::newConfigurationTexts()));
    QString error;
    QVERIFY2(Write_Profinet_XML(world.path("cfg/out.xml"), world.path("cfg/ParGen.xml"), &error),
             qPrintable(error));
    const QByteArray written = world.readFile(QStringLiteral("cfg/out.xml"));
    // On a mismatch, comparing line by line reports the first differing line instead of two whole
    // documents.
    if (written != expected) {
        const QList<QByteArray> got = written.split('\n');
        const QList<QByteArray> want = expected.split('\n');
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QCOMPARE(got[i], want[i]);
        QCOMPARE(got.size(), want.size());
    }
    QCOMPARE(written, expected);
}

void TestGsdml::valuesFromParGen_data()
{
    using ParGen::Key;
    QTest::addColumn<QByteArray>("parGen"); // null: no file
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");

    // A null array means no ParGen.xml is written. The station name then falls back to `gx31803`
    // and both lengths to 512.
    QTest::newRow("no file") << QByteArray() << QByteArray("gx31803") << 512 << 512;
    // The lengths cross over: the slave's input count becomes the document's output length and its
    // output count becomes the input length. Here 100 and 20 give input 20 and output 100.
    QTest::newRow("lengths swapped") << parGenWith({{Key::MODBUS_SLAVE_NB_IN, "100"},
                                                    {Key::MODBUS_SLAVE_NB_OUT, "20"}})
                                     << QByteArray("devicename1") << 20 << 100;
    // An empty station name falls back to the default, just as a missing one does.
    QTest::newRow("empty station name")
        << parGenWith({{Key::PROFINET_NAME_STA, ""}}) << QByteArray("gx31803") << 512 << 512;
    QTest::newRow("elements missing") << QByteArray("<Par_Gen><PROFINET_IP1>1</PROFINET_IP1></Par_Gen>")
                                      << QByteArray("gx31803") << 512 << 512;
    // Each length falls back to 512 on its own when it is not a plain number, while the station
    // name from the file stays.
    QTest::newRow("not numbers") << parGenWith(
                                        {{Key::MODBUS_SLAVE_NB_IN, "12a"}, {Key::MODBUS_SLAVE_NB_OUT, ""}})
                                 << QByteArray("devicename1") << 512 << 512;
    // Leading zeros are accepted, so `007` gives 7.
    QTest::newRow("numbers as typed")
        << parGenWith({{Key::MODBUS_SLAVE_NB_IN, "007"}, {Key::MODBUS_SLAVE_NB_OUT, "1439"}})
        << QByteArray("devicename1") << 1439 << 7;
    // A comment before the root element makes every value fall back to its default, even though
    // the file sets a name and a length.
    QTest::newRow("comment before the root")
        << "<!--x-->" + parGenWith({{Key::PROFINET_NAME_STA, "gw"}, {Key::MODBUS_SLAVE_NB_IN, "9"}})
        << QByteArray("gx31803") << 512 << 512;
    // The root's tag name is not checked. Of two equal elements the first counts, and
    // `MODBUS_SLAVE_NB_OUT` 64 lands in the input length.
    QTest::newRow("root of another name, first element counts")
        << QByteArray(
               "<Other><PROFINET_NAME_STA>gw-a</PROFINET_NAME_STA><PROFINET_NAME_STA>gw-b</PROFINET_NAME_STA>"
               "<MODBUS_SLAVE_NB_OUT>64</MODBUS_SLAVE_NB_OUT></Other>")
        << QByteArray("gw-a") << 64 << 512;
    // Entities in the file are decoded on reading and escaped again on writing. The raw quote
    // therefore comes out as `&quot;`.
    QTest::newRow("reserved characters in the file")
        << QByteArray("<Par_Gen><PROFINET_NAME_STA>a&amp;b&lt;c\"d</PROFINET_NAME_STA></Par_Gen>")
        << QByteArray("a&amp;b&lt;c&quot;d") << 512 << 512;
}

void TestGsdml::valuesFromParGen()
{
    QFETCH(QByteArray, parGen);
    QFETCH(QByteArray, station);
    QFETCH(int, input);
    QFETCH(int, output);
    TestWorld world;
    QDir().mkpath(world.path("cfg"));
    // `isNull` and not `isEmpty`, so that only the row's `QByteArray()` stands for a missing file.
    if (!parGen.isNull())
        world.writeFile(QStringLiteral("cfg/ParGen.xml"), parGen);
    QString error;
    QVERIFY2(Write_Profinet_XML(world.path("cfg/out.xml"), world.path("cfg/ParGen.xml"), &error),
             qPrintable(error));
    QCOMPARE(world.readFile(QStringLiteral("cfg/out.xml")), goldenWith(station, input, output));
}

void TestGsdml::stationNameEscaped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("attribute");
    QTest::newRow("plain") << QStringLiteral("gw-1.line2") << QByteArray("gw-1.line2");
    // Only `&`, `<` and `"` are escaped. `>` and `'` may stand as they are inside a double-quoted
    // attribute.
    QTest::newRow("reserved") << QStringLiteral("a&b<c\"d>e'f") << QByteArray("a&amp;b&lt;c&quot;d>e'f");
    // These three become character references, because XML attribute-value normalization would
    // otherwise turn them into spaces when the file is read back.
    QTest::newRow("tab, line feed, return")
        << QStringLiteral("a\tb\nc\rd") << QByteArray("a&#9;b&#10;c&#13;d");
    // The document declares ISO-8859-1, so these characters are written as one byte each.
    QTest::newRow("ISO-8859-1 as bytes")
        << QString::fromUtf8("é ü\u00A0\u0085") << QByteArray("\xE9 \xFC\xA0\x85");
    // Characters outside ISO-8859-1 become decimal character references.
    QTest::newRow("beyond ISO-8859-1") << QString::fromUtf8("Ω€") << QByteArray("&#937;&#8364;");
    // A character outside the basic plane becomes one reference to its full code point, not two
    // surrogate halves.
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("x\U0001F600") << QByteArray("x&#128512;");
    // The name is copied as text, with no substitution run over it.
    QTest::newRow("looks like a placeholder")
        << QStringLiteral("{INPUT}{STATION}") << QByteArray("{INPUT}{STATION}");
}

void TestGsdml::stationNameEscaped()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, attribute);
    QString error;
    // The values go in directly as name, input length and output length. No file is involved.
    const std::optional<QByteArray> document = profinetXmlDocument({name, 512, 512}, &error);
    QVERIFY2(document, qPrintable(error));
    QCOMPARE(*document, goldenWith(attribute, 512, 512));

    // Nothing is lost: a parser gives back the very name.
    QDomDocument parsed;
    QVERIFY(parsed.setContent(*document));
    const QDomElement dap =
        parsed.elementsByTagName(QStringLiteral("DeviceAccessPointItem")).at(0).toElement();
    QCOMPARE(dap.attribute(QStringLiteral("ImplementationType")), name);
    QCOMPARE(dap.attribute(QStringLiteral("DNS_CompatibleName")), name);
}

void TestGsdml::stationNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("named");
    // XML 1.0 cannot carry control characters other than tab, line feed and return, not even as
    // references, so such names are refused. Positions count from 1.
    QTest::newRow("start of heading") << QStringLiteral("\x01gw") << QStringLiteral("U+0001 at position 1");
    QTest::newRow("unit separator") << QStringLiteral("gw\x1F") << QStringLiteral("U+001F at position 3");
    // The explicit length keeps the NUL inside the string.
    QTest::newRow("nul") << QStringView(u"g\0w", 3).toString() << QStringLiteral("U+0000 at position 2");
    // Positions count code points: the astral character counts as one, so the escape character is
    // at position 2.
    QTest::newRow("escape after an astral character")
        << QString::fromUtf8("\U0001F600\x1B") << QStringLiteral("U+001B at position 2");
    // Unpaired surrogates and non-characters are only expected to be named by their code, without
    // a position.
    QTest::newRow("unpaired high surrogate") << QString(QChar(0xD83D)) + "x" << QStringLiteral("U+D83D");
    QTest::newRow("unpaired low surrogate") << "x" + QString(QChar(0xDE00)) << QStringLiteral("U+DE00");
    QTest::newRow("non-character") << QString(QChar(0xFFFE)) << QStringLiteral("U+FFFE");
}

void TestGsdml::stationNameRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, named);
    QString error;
    // The refusal must name both the character and the station name in the message.
    QVERIFY(!profinetXmlDocument({name, 512, 512}, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("station name")), qPrintable(error));
}

void TestGsdml::malformedParGenWritesNothing()
{
    TestWorld world;
    // The closing tag of `PROFINET_NAME_STA` is missing, so the file is not well-formed.
    world.writeFile(QStringLiteral("cfg/ParGen.xml"), "<Par_Gen><PROFINET_NAME_STA>gw</Par_Gen>");
    world.writeFile(QStringLiteral("cfg/earlier.xml"), "earlier file");
    // Both an existing target and an absent one are tried. The first must keep its content; the
    // second must not appear.
    for (const QString &name : {QStringLiteral("earlier.xml"), QStringLiteral("new.xml")}) {
        QString error;
        QVERIFY(!Write_Profinet_XML(world.path("cfg/" + name), world.path("cfg/ParGen.xml"), &error));
        QVERIFY2(error.contains(QLatin1String("ParGen.xml")) &&
                     error.contains(QLatin1String("not well-formed")),
                 qPrintable(error));
    }
    QCOMPARE(world.readFile(QStringLiteral("cfg/earlier.xml")), QByteArray("earlier file"));
    QVERIFY(!QFileInfo::exists(world.path("cfg/new.xml")));
}

void TestGsdml::unwritableTargetIsReported_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("a folder stands at the path") << QStringLiteral("cfg/taken.xml");
    QTest::newRow("the folder is a file") << QStringLiteral("cfg/plain/out.xml");
}

void TestGsdml::unwritableTargetIsReported()
{
    QFETCH(QString, target);
    TestWorld world;
    // A folder at `taken.xml` and a plain file at `plain` block the two targets. No ParGen.xml
    // exists, so defaults are used and only the target can fail.
    QDir().mkpath(world.path("cfg/taken.xml"));
    world.writeFile(QStringLiteral("cfg/plain"), "a file");
    QString error;
    QVERIFY(!Write_Profinet_XML(world.path(target), world.path("cfg/ParGen.xml"), &error));
    // The message must hold the target path with native separators, as a user would type it.
    QVERIFY2(error.contains(QDir::toNativeSeparators(world.path(target))), qPrintable(error));
    QVERIFY(QFileInfo(world.path("cfg/taken.xml")).isDir());
    QCOMPARE(world.readFile(QStringLiteral("cfg/plain")), QByteArray("a file"));
}

void TestGsdml::fileNameRules_data()
{
    QTest::addColumn<QString>("userPart");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    const QDate march5(2024, 3, 5);
    // Empty and blank-only user parts add no `_` segment, so only the date follows the prefix.
    QTest::newRow("empty") << QString() << march5 << Prefix + "-20240305.xml";
    QTest::newRow("three blanks") << QStringLiteral("   ") << march5 << Prefix + "-20240305.xml";
    QTest::newRow("blanks and a tab") << QStringLiteral(" \t ") << march5 << Prefix + "-20240305.xml";
    QTest::newRow("plain") << QStringLiteral("line2") << march5 << Prefix + "_line2-20240305.xml";
    QTest::newRow("A") << QStringLiteral("A") << march5 << Prefix + "_A-20240305.xml";
    // One leading underscore in the user part is not doubled.
    QTest::newRow("_A, no second underscore") << QStringLiteral("_A") << march5 << Prefix + "_A-20240305.xml";
    QTest::newRow("blanks around stay")
        << QStringLiteral(" line 2 ") << march5 << Prefix + "_ line 2 -20240305.xml";
    // This holds only when the underscore comes first. After a blank, `_` is added, and blanks
    // inside the part are kept verbatim.
    QTest::newRow("blank before underscore")
        << QStringLiteral(" _A") << march5 << Prefix + "_ _A-20240305.xml";
    // Month and day always take two digits each.
    QTest::newRow("day and month padded") << QString() << QDate(2031, 11, 9) << Prefix + "-20311109.xml";
}

void TestGsdml::fileNameRules()
{
    QFETCH(QString, userPart);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(Gsdml::composeFileName(userPart, date), expected);
}

void TestGsdml::fileNameDialog()
{
    ConfigWorld world;
    // One second before midnight, so any later reading of the clock falls on the next day.
    world.clock.moment = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    TFProfinetFileName dialog(world.context);
    // The date part is that of the program's start, not of the showing.
    world.clock.moment = QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("PROFINET XML File Name"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("L_XML_Fix1"))->text(), Prefix);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("L_XML_Fix2"))->text(),
             QStringLiteral("-20240305.xml"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("L_SW_Code"))->text(), world.state.SoftwareCode);
    auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("E_XML_User"));
    QCOMPARE(user->text(), QString());

    // `withModal` lets the second function act on the dialog while `exec` blocks in the first.
    int result = -1;
    withModal(
        [&] { result = dialog.exec(); },
        [](QDialog *shown) {
            shown->findChild<QLineEdit *>(QStringLiteral("E_XML_User"))->setText(QStringLiteral("line2"));
            shown->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
        });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.Name_File_XML, Prefix + "_line2-20240305.xml");

    // The user part is still there at the next showing; Cancel asks nothing and leaves the name alone.
    QString shownText;
    withModal(
        [&] { result = dialog.exec(); },
        [&](QDialog *shown) {
            shownText = shown->findChild<QLineEdit *>(QStringLiteral("E_XML_User"))->text();
            shown->findChild<QLineEdit *>(QStringLiteral("E_XML_User"))->setText(QStringLiteral("other"));
            shown->findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click();
        });
    QCOMPARE(shownText, QStringLiteral("line2"));
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dialog.Name_File_XML, Prefix + "_line2-20240305.xml");
    // Neither OK nor Cancel shows a message box.
    QVERIFY(world.messages.shown.isEmpty());
}

// Every label and button lies inside the window and shows its whole text, also with a long user part.
// With FABRION_SCREENSHOT_DIR set, the window is saved as a picture for a person to look at.
void TestGsdml::fileNameDialogShowsItsWholeTexts()
{
    ConfigWorld world;
    TFProfinetFileName dialog(world.context);
    // The dialog opens at its fixed client size.
    QCOMPARE(dialog.size(), QSize(TFProfinetFileName::ClientWidth, TFProfinetFileName::ClientHeight));
    dialog.findChild<QLineEdit *>(QStringLiteral("E_XML_User"))->setText(QStringLiteral("line 2"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        // Only visible labels and buttons are checked. Hidden widgets and other kinds are skipped.
        if (!child->isVisible() || !(qobject_cast<QLabel *>(child) || qobject_cast<QPushButton *>(child)))
            continue;
        // The child's origin is mapped into dialog coordinates, so children nested in other
        // widgets are checked against the window too.
        const QRect inForm(child->mapTo(&dialog, QPoint(0, 0)), child->size());
        QVERIFY2(dialog.rect().contains(inForm), qPrintable(child->objectName()));
        // One pixel is allowed for rounding between the size hint and the laid-out width.
        if (auto *label = qobject_cast<QLabel *>(child))
            QVERIFY2(label->sizeHint().width() <= label->width() + 1,
                     qPrintable(child->objectName() + QString::number(label->sizeHint().width())));
    }
    // The three parts read as one name: the first ends before the user part, the last starts after it.
    const QRect fix1 = dialog.findChild<QLabel *>(QStringLiteral("L_XML_Fix1"))->geometry();
    const QRect user = dialog.findChild<QLineEdit *>(QStringLiteral("E_XML_User"))->geometry();
    const QRect fix2 = dialog.findChild<QLabel *>(QStringLiteral("L_XML_Fix2"))->geometry();
    // Fixed pixel positions for the user field and the second label.
    QCOMPARE(user.left(), 189);
    QCOMPARE(fix2.left(), 457);
    QVERIFY(fix1.right() < user.left() && user.right() < fix2.left());
    // The screenshot is saved only when the variable is set and not empty.
    if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty())
        dialog.grab().save(shots + "/profinet-file-name.png");
}

void TestGsdml::saveUsesOnlyTheChosenFolder()
{
    ConfigWorld world;
    QDir().mkpath(world.path("elsewhere"));
    const QString name = Prefix + "_line 2-20260314.xml";
    // The chooser answers with a different name in another folder.
    ScriptedChooser chooser(world.path("elsewhere/other.xml"));
    // The save keeps the composed name and uses only the folder of the answer: the file appears as
    // `elsewhere/<name>`, `other.xml` is not written, and nothing lands in the project folder.
    QVERIFY(Save_Profinet_XML(world.context, nullptr, name, chooser.chooser()));
    QCOMPARE(chooser.asked, QStringList({world.state.ProjectDir, name}));
    QVERIFY(world.messages.shown.isEmpty());
    QVERIFY(!QFileInfo::exists(world.path("elsewhere/other.xml")));
    // No ParGen.xml in the configuration: the description's own values.
    QCOMPARE(world.readFile("elsewhere/" + name), goldenWith("gx31803", 512, 512));
    // The chooser was offered the project folder, yet nothing may be written there.
    QVERIFY(!QFileInfo::exists(world.state.ProjectDir + "/" + name));
}

void TestGsdml::saveCancelledWritesNothing()
{
    ConfigWorld world;
    world.writeFile(QStringLiteral("PROJECTS/Plant4/ParGen.xml"), "not even XML");
    // An empty answer stands for a cancelled save dialog.
    ScriptedChooser chooser{QString()};
    // ParGen.xml is not XML here, so the absence of any error message shows that cancelling ends
    // the save before a parse error is reported.
    QVERIFY(!Save_Profinet_XML(world.context, nullptr, Prefix + "-20260314.xml", chooser.chooser()));
    QCOMPARE(chooser.asked.size(), 2);
    // Only ParGen.xml is left in the project folder.
    QCOMPARE(QDir(world.state.ProjectDir).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
    QVERIFY(world.messages.shown.isEmpty());
}

void TestGsdml::overwriteQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes replaces") << true;
    QTest::newRow("No keeps") << false;
}

void TestGsdml::overwriteQuestion()
{
    QFETCH(bool, answer);
    ConfigWorld world;
    const QString name = Prefix + "-20260314.xml";
    world.writeFile("PROJECTS/Plant4/" + name, "earlier file");
    // One queued answer to the overwrite question.
    world.messages.answers = {answer};
    ScriptedChooser chooser(world.state.ProjectDir + "/" + name);
    // The save succeeds only on Yes. On No it returns false and the earlier file stays byte for
    // byte.
    QCOMPARE(Save_Profinet_XML(world.context, nullptr, name, chooser.chooser()), answer);
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Question);
    QCOMPARE(world.messages.shown[0].icon, Messages::QuestionIcon::Confirmation);
    QCOMPARE(world.messages.shown[0].text,
             QStringLiteral("File already exists! Do you want to overwrite the file?"));
    // On Yes the file holds the default document, because the configuration has no ParGen.xml.
    QCOMPARE(world.readFile("PROJECTS/Plant4/" + name),
             answer ? goldenWith("gx31803", 512, 512) : QByteArray("earlier file"));
}

void TestGsdml::saveReportsWhatFails()
{
    ConfigWorld world;
    const QString name = Prefix + "-20260314.xml";
    // The chooser points at `x.xml` in the project folder, but only the folder is used, so the
    // target is `<project>/<name>`.
    ScriptedChooser chooser(world.state.ProjectDir + "/x.xml");

    // The ParGen.xml is unterminated: the save shows one error and writes no file.
    world.writeFile(QStringLiteral("PROJECTS/Plant4/ParGen.xml"), "<Par_Gen><PROFINET_NAME_STA>");
    QVERIFY(!Save_Profinet_XML(world.context, nullptr, name, chooser.chooser()));
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Error);
    QVERIFY2(world.messages.last().contains(QLatin1String("not well-formed")),
             qPrintable(world.messages.last()));
    QVERIFY(!QFileInfo::exists(world.state.ProjectDir + "/" + name));

    // A folder in the file's place: the question comes first, then the failure is shown.
    world.writeFile(QStringLiteral("PROJECTS/Plant4/ParGen.xml"), parGenWith({}));
    // A folder at the target's path makes the write fail after the user agrees to overwrite.
    QDir().mkpath(world.state.ProjectDir + "/" + name);
    world.messages.answers = {true};
    QVERIFY(!Save_Profinet_XML(world.context, nullptr, name, chooser.chooser()));
    // The count of 3 includes the error from the first part at index 0, followed by the question
    // and then the new error.
    QCOMPARE(world.messages.shown.size(), 3);
    QCOMPARE(world.messages.shown[1].kind, FakeMessages::Kind::Question);
    QCOMPARE(world.messages.shown[2].kind, FakeMessages::Kind::Error);
    QVERIFY(QFileInfo(world.state.ProjectDir + "/" + name).isDir());
}

void TestGsdml::saveDialogListsOnlyTheComposedName()
{
    TestWorld world;
    const QString name = Prefix + "_line [2]*-20260314.xml";
    // Apart from `name`, the other files would be listed only if the blank, brackets or star in
    // the name were read as filter syntax.
    for (const QString &file : {name, Prefix + "_line-20260314.xml", QStringLiteral("2]*-20260314.xml"),
                                Prefix + "_line [2]x-20260314.xml", QStringLiteral("other.xml")})
        world.writeFile("cfg/" + file, "x");
    QDir().mkpath(world.path("cfg/sub"));

    QWidget owner;
    // The dialog opens in the given folder with the composed name already in it.
    const std::unique_ptr<QFileDialog> dialog(createProfinetSaveDialog(&owner, world.path("cfg"), name));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The overwrite question comes from the save flow itself, so the dialog must not ask a second
    // time.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PROFINET XML (*.xml)")});
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(world.path("cfg")).canonicalPath());
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), name);

    dialog->show();
    // The file system model fills its rows asynchronously, so the row count is retried until all
    // five files and the sub-folder are there.
    auto *files = dialog->findChild<QFileSystemModel *>();
    QVERIFY(files);
    const QModelIndex folder = files->index(world.path("cfg"));
    QTRY_COMPARE(files->rowCount(folder), 6);
    // The proxy decides what the user sees. Only the exact composed name and the sub-folder may
    // pass it.
    QAbstractProxyModel *proxy = dialog->proxyModel();
    const QModelIndex shownFolder = proxy->mapFromSource(folder);
    QStringList shown;
    for (int row = 0; row < proxy->rowCount(shownFolder); ++row)
        shown << proxy->index(row, 0, shownFolder).data().toString();
    shown.sort();
    QCOMPARE(shown, QStringList({name, QStringLiteral("sub")}));
    if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty())
        dialog->grab().save(shots + "/profinet-save.png");
}

void TestGsdml::mainWindowStep()
{
    ConfigWorld world;
    TFFabrioneFirmWare window(world.context);
    world.state.ProjectName = QStringLiteral("Plant4");
    world.state.ProjectDir = world.state.ProjectsDir + QStringLiteral("/Plant4");
    // `Set_Files` runs after the project is set, so the window works on `Plant4`.
    window.Set_Files();
    world.writeFile(
        QStringLiteral("PROJECTS/Plant4/ParGen.xml"),
        parGenWith({{ParGen::Key::MODBUS_SLAVE_NB_IN, "100"}, {ParGen::Key::MODBUS_SLAVE_NB_OUT, "20"}}));
    ScriptedChooser chooser(world.state.ProjectDir + "/ignored.xml");
    // The scripted chooser replaces the dialog's save dialog, so the step runs without a window.
    window.FProfinetFileName->chooseFile = chooser.chooser();
    auto *step = window.findChild<QPushButton *>(QStringLiteral("Btn_PROFINET_XML"));

    // Cancel in the name dialog ends the step before the chooser is asked.
    withModal(
        [&] { step->click(); },
        [](QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click(); });
    QVERIFY(chooser.asked.isEmpty());

    // `_A` keeps its single underscore. ParGen's 100 and 20 come out as input 20 and output 100,
    // and the station name is the new configuration's `devicename1`.
    withModal([&] { step->click(); },
              [](QDialog *dialog) {
                  dialog->findChild<QLineEdit *>(QStringLiteral("E_XML_User"))->setText(QStringLiteral("_A"));
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
              });
    // The date part comes from the test clock.
    const QString name = Prefix + "_A-20260314.xml";
    QCOMPARE(chooser.asked, QStringList({world.state.ProjectDir, name}));
    QCOMPARE(world.readFile("PROJECTS/Plant4/" + name), goldenWith("devicename1", 20, 100));
    QVERIFY(world.messages.shown.isEmpty());

    // A new language reaches the dialog.
    world.state.texts.set(188, QStringLiteral("Nome del file XML"));
    world.state.texts.set(194, QStringLiteral("Conferma"));
    // Changing the texts and then calling `Change_Language` must reach the dialog that already
    // exists.
    window.Change_Language();
    QCOMPARE(window.FProfinetFileName->windowTitle(), QStringLiteral("Nome del file XML"));
    QCOMPARE(window.FProfinetFileName->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->text(),
             QStringLiteral("Conferma"));
}

void TestGsdml::cliWritesTheComposedFile()
{
    TestWorld world;
    world.writeFile(QStringLiteral("cfg/ParGen.xml"), parGenWith({{ParGen::Key::MODBUS_SLAVE_NB_IN, "100"},
                                                                  {ParGen::Key::MODBUS_SLAVE_NB_OUT, "20"}}));
    QDir().mkpath(world.path("out"));
    // Each run starts `fabrion-cli gsdml` with the given arguments. It waits up to 30 seconds and
    // returns the exit code and the standard output, which holds the written path.
    const auto run = [](const QStringList &args) {
        QProcess cli;
        cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
                  QStringList{QStringLiteral("gsdml")} + args);
        cli.waitForFinished(30000);
        return std::make_pair(cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()));
    };
    // The date may change while the tool runs, so a name for either the date before the run or the
    // current date is accepted.
    const auto todays = [](const QString &userPart, const QDate &before) {
        QStringList names{Gsdml::composeFileName(userPart, before)};
        names << Gsdml::composeFileName(userPart, QDate::currentDate());
        return names;
    };

    // Without `-o`, the file goes into the configuration folder itself.
    const QDate before = QDate::currentDate();
    const auto [code, out] = run({world.path("cfg")});
    QCOMPARE(code, 0);
    const QString path = out.trimmed();
    QVERIFY2(todays(QString(), before).contains(QFileInfo(path).fileName()), qPrintable(path));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(world.path("cfg")).absoluteFilePath());
    QCOMPARE(readBytes(path), goldenWith("devicename1", 20, 100));

    // Into another folder, replacing a file of the same name without asking.
    for (const QString &name : todays(QStringLiteral("line 2"), before))
        world.writeFile("out/" + name, "earlier file");
    // Files are placed under both possible names beforehand. Matching content afterwards shows
    // that `-o` replaces an existing file without asking.
    const auto [code2, out2] = run({world.path("cfg"), QStringLiteral("--user-part"),
                                    QStringLiteral("line 2"), QStringLiteral("-o"), world.path("out")});
    QCOMPARE(code2, 0);
    const QString path2 = out2.trimmed();
    QCOMPARE(QFileInfo(path2).absolutePath(), QFileInfo(world.path("out")).absoluteFilePath());
    QVERIFY2(todays(QStringLiteral("line 2"), before).contains(QFileInfo(path2).fileName()),
             qPrintable(path2));
    QCOMPARE(readBytes(path2), goldenWith("devicename1", 20, 100));
}

void TestGsdml::cliRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Usage errors exit with 2; failures while working exit with 1.
    QTest::newRow("no folder") << QStringList() << 2 << QStringLiteral("usage");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("@cfg"), QStringLiteral("-x")} << 2
                                    << QStringLiteral("usage");
    QTest::newRow("option without value")
        << QStringList{QStringLiteral("@cfg"), QStringLiteral("-o")} << 2 << QStringLiteral("usage");
    // `@` marks a path inside the test folder, resolved in `cliRefuses`, because the folder does
    // not exist yet when the data rows are built.
    QTest::newRow("not a folder") << QStringList{QStringLiteral("@none")} << 1
                                  << QStringLiteral("not a folder");
    QTest::newRow("malformed ParGen.xml")
        << QStringList{QStringLiteral("@bad")} << 1 << QStringLiteral("not well-formed");
}

void TestGsdml::cliRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    TestWorld world;
    QDir().mkpath(world.path("cfg"));
    world.writeFile(QStringLiteral("bad/ParGen.xml"), "<Par_Gen>");
    for (QString &arg : args)
        if (arg.startsWith(QLatin1Char('@')))
            arg = world.path(arg.mid(1));
    QProcess cli;
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), QStringList{QStringLiteral("gsdml")} + args);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), exitCode);
    // On refusal nothing goes to standard output; the reason goes to standard error.
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    // A refused run writes nothing: `cfg` stays without files and `bad` holds only its ParGen.xml.
    QCOMPARE(QDir(world.path("cfg")).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(world.path("bad")).entryList(QDir::Files), QStringList{QStringLiteral("ParGen.xml")});
}

// Creates the application object that the widget tests need. The `.moc` include below is needed
// because a `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(TestGsdml)
#include "tst_gsdml.moc"
