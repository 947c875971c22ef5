/*
 * Tests the table family's shared machinery through two members built here and through the real
 * member list. It covers number parsing, row limits read from ParGen.xml, loading, checking and
 * saving grids, and the mapping of configuration files to paths. Each grid test builds a GridModel
 * from a member's columns and sizes it with TableFamily::reset under resolved limits. It then
 * drives load, usedRows, checkForSave and documentBytes on that grid, so the grid is the state
 * carried between calls. Both members are function-local statics shared by every test, and each
 * test builds its own English text table.
 */
#include "support/TestDoubles.h"
#include "tables/ConfigurationFiles.h"
#include "tables/FamilyMembers.h"
#include "tables/TableFamily.h"

#include <QtTest>

#include <set>

using TableFamily::CheckFailure;
using TableFamily::CheckInput;
using TableFamily::NumberForm;
using Editor = GridColumn::Editor;
using L = QLatin1StringView;

namespace {

// A member shaped like the J1939 transmit frames: rows directly under the root, PGN the key in column 2
// (a Priority may stand in a row without one), hexadecimal numbers, as many rows as ParGen.xml's
// PROFINET_NB_IN says (62 without it), and a running byte total that fails without a row number.
std::optional<CheckFailure> checkFrames(const CheckInput &input)
{
    // A 64-bit total keeps the running sum of per-row byte counts from wrapping before it is
    // compared with the limit.
    qint64 total = 0;
    // Only rows below usedRows are checked, so a row under the first blank PGN never reaches this
    // check.
    for (int r = 0; r < input.usedRows; ++r) {
        const TableFamily::RowCells row = input.row(r);
        // The PGN must parse and lie in 0..0x1FFFF. The test puts 0x20000 in row 0 and expects
        // "Error in row 1" followed by text 625, so the zero-based row given here is shown
        // one-based.
        if (!TableFamily::within(row.number(2), 0, 0x1FFFF))
            return CheckFailure{r, 625};
        // Column 4 is added row by row against the second limit, 512 in this member. Three rows of
        // 200 fail at the third row (600 > 512), while 200 + 200 + 0x70 reaches exactly 512 and
        // passes, because the comparison is strictly greater.
        total += row.number(4, 0);
        // NoRow leaves out the row prefix, so the message is the text followed by the limit, e.g.
        // texts[628] + "512".
        if (total > input.limits.value(1))
            return CheckFailure{TableFamily::NoRow, 628, QString::number(input.limits.value(1))};
    }
    return std::nullopt;
}

// The member is built on the first call and returned by reference, so every test reads the same
// tables[0] and its columns.
const TableFamily::Member &frames()
{
    // The first limit comes from PROFINET_NB_IN in ParGen.xml: the tests expect 16 when the key
    // says 16 and 62 otherwise, 100000 included. The second limit has no key and stays 512. Column
    // 2 (PGN) is the key and has no default. Priority defaults to empty, On_Timer to N and
    // TP_NByte to 0, and these defaults fill attributes that a loaded row lacks.
    static const TableFamily::Member member{
        .className = L("TFTestFrames"),
        .objectName = L("FTestFrames"),
        .file = ConfigFile::J1939Tra,
        .root = L("Receive_J1939"),
        .texts = {.caption = 606, .subtitle = 607, .ok = 608, .cancel = 609, .errorRow = 622},
        .limits = {{L("PROFINET_NB_IN"), 62, 1, 100}, {{}, 512}},
        .tables = {{.rowsLimit = 0,
                    .keyColumn = 2,
                    .gridName = L("sga"),
                    .columns = {{.editor = Editor::RowNumber},
                                {.editor = Editor::Text,
                                 .attribute = L("Priority"),
                                 .missing = WhenMissing::value(QString())},
                                {.editor = Editor::Text, .attribute = L("PGN")},
                                {.editor = Editor::CheckBox,
                                 .attribute = L("On_Timer"),
                                 .missing = WhenMissing::value(QStringLiteral("N"))},
                                {.editor = Editor::Text,
                                 .attribute = L("TP_NByte"),
                                 .missing = WhenMissing::value(QStringLiteral("0"))}},
                    .check = checkFrames}},
    };
    return member;
}

// A member shaped like the DMX defaults: every row used and saved as "Row", a value "0" after reset.
const TableFamily::Member &channels()
{
    // rowElement names every saved row Row, whatever the loaded element was called. NoKey means no
    // blank cell ends the used rows, so every row is checked and saved. resetText puts 0 in
    // Default_Value on reset, and rowInUse treats a row holding only that text as unused.
    static const TableFamily::Member member{
        .className = L("TFTestChannels"),
        .objectName = L("FTestChannels"),
        .file = ConfigFile::DmxDefVal,
        .root = L("DMX_Default_Values"),
        .texts = {.caption = 941, .errorRow = 948},
        .limits = {{L("PROFINET_NB_IN"), 512, 1, 512}},
        .tables = {{.rowElement = L("Row"),
                    .rowsLimit = 0,
                    .keyColumn = TableFamily::NoKey,
                    .columns = {{.editor = Editor::RowNumber},
                                {.editor = Editor::Text,
                                 .attribute = L("Default_Value"),
                                 .missing = WhenMissing::value(QStringLiteral("0")),
                                 .resetText = QStringLiteral("0")},
                                {.editor = Editor::Text,
                                 .attribute = L("Mnemonic"),
                                 .missing = WhenMissing::value(QString())}},
                    .check = [](const CheckInput &input) -> std::optional<CheckFailure> {
                        // Column 1 must parse and lie in 0..255. With three rows and 256 in the
                        // last, the test expects texts[948] + "3" + texts[949], the row shown
                        // one-based.
                        for (int r = 0; r < input.usedRows; ++r)
                            if (!TableFamily::within(input.row(r).number(1), 0, 255))
                                return CheckFailure{r, 949};
                        return std::nullopt;
                    }}},
    };
    return member;
}

// Builds a fresh English table so that message comparisons use the same text indices the checks
// report.
TextTable english()
{
    TextTable texts;
    Build_English_Texts(texts);
    return texts;
}

} // namespace

// Each private slot is a test case, and a slot ending in _data supplies the rows for the slot of
// the same name.
class TestFamily : public QObject {
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void limitsFromParGen_data();
    void limitsFromParGen();
    void rowsUnderTheRootWithAKeyInColumnTwo();
    void runningTotalFailsWithoutARow();
    void everyRowSavedAsCapitalRow();
    void everyMemberHasItsOwnFile();
    void setFilesNamesEveryFileOrNone();
};

// Each row gives the text, whether hexadecimal forms are allowed, whether a number is expected,
// and the value; the value is ignored when no number is expected.
void TestFamily::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex"); // DecimalOrHex, else Decimal
    QTest::addColumn<bool>("number");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "1785" << false << true << 1785;
    QTest::newRow("signs") << "-12" << false << true << -12;
    QTest::newRow("plus") << "+12" << true << true << 12;
    QTest::newRow("largest") << "2147483647" << false << true << 2147483647;
    // Written as a long long literal and narrowed, because the literal 2147483648 does not fit an
    // int before it is negated.
    QTest::newRow("smallest") << "-2147483648" << false << true << int(-2147483648LL);
    // One past the int range is refused rather than wrapped, even in the form that allows hex.
    QTest::newRow("beyond") << "2147483648" << true << false << 0;
    QTest::newRow("far beyond") << "99999999999999999999" << false << false << 0;
    // The text is not trimmed, so a leading blank makes it no number at all.
    QTest::newRow("blank around") << " 1" << true << false << 0;
    QTest::newRow("empty") << "" << true << false << 0;
    QTest::newRow("sign only") << "-" << true << false << 0;
    QTest::newRow("0x") << "0x1FFFF" << true << true << 0x1FFFF;
    QTest::newRow("0X lower digits") << "0X7ff" << true << true << 0x7FF;
    // $ works as a hex prefix just as 0x does, so $FF gives 255.
    QTest::newRow("dollar") << "$FF" << true << true << 255;
    // The sign must come before the prefix; a sign after it is refused (see "sign after prefix").
    QTest::newRow("negative hex") << "-0x10" << true << true << -16;
    QTest::newRow("hex smallest") << "-0x80000000" << true << true << int(-2147483648LL);
    QTest::newRow("hex beyond") << "0x80000000" << true << false << 0;
    QTest::newRow("prefix only") << "0x" << true << false << 0;
    QTest::newRow("dollar only") << "$" << true << false << 0;
    // Hex digits without a prefix are refused, even where hex is allowed.
    QTest::newRow("hex digit without prefix") << "1F" << true << false << 0;
    QTest::newRow("sign after prefix") << "0x-1" << true << false << 0;
    QTest::newRow("decimal form refuses 0x") << "0x10" << false << false << 0;
    QTest::newRow("decimal form refuses $") << "$10" << false << false << 0;
    // Leading zeros are read as decimal, so 007 gives 7 rather than an octal value.
    QTest::newRow("leading zeros") << "007" << false << true << 7;
}

void TestFamily::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, number);
    QFETCH(int, value);
    const std::optional<qint32> result =
        TableFamily::toInteger(text, hex ? NumberForm::DecimalOrHex : NumberForm::Decimal);
    QCOMPARE(result.has_value(), number);
    // The value is compared only when a number is expected, because dereferencing an empty
    // optional is undefined.
    if (number)
        QCOMPARE(*result, value);
}

void TestFamily::limitsFromParGen_data()
{
    // An empty array means no ParGen.xml is written at all, which is different from a file without
    // the key.
    QTest::addColumn<QByteArray>("parGen"); // empty: no file
    QTest::addColumn<int>("rows");

    QTest::newRow("no file") << QByteArray() << 62;
    QTest::newRow("key") << QByteArray("<Par_Gen><PROFINET_NB_IN>16</PROFINET_NB_IN></Par_Gen>") << 16;
    QTest::newRow("no key") << QByteArray("<Par_Gen><PROFINET_NB_OUT>16</PROFINET_NB_OUT></Par_Gen>") << 62;
    QTest::newRow("not a number") << QByteArray("<Par_Gen><PROFINET_NB_IN>x</PROFINET_NB_IN></Par_Gen>")
                                  << 62;
    // ParGen.xml holds decimal numbers only.
    QTest::newRow("hex") << QByteArray("<Par_Gen><PROFINET_NB_IN>0x10</PROFINET_NB_IN></Par_Gen>") << 62;
    QTest::newRow("beyond the range")
        << QByteArray("<Par_Gen><PROFINET_NB_IN>100000</PROFINET_NB_IN></Par_Gen>") << 62;
    // A truncated document does not stop the caller; the limit falls back to 62, as it does for a
    // missing key, a non-number, a hex value or 100000.
    QTest::newRow("not XML") << QByteArray("<Par_Gen><PROFINET_NB_IN>16") << 62;
}

void TestFamily::limitsFromParGen()
{
    QFETCH(QByteArray, parGen);
    QFETCH(int, rows);
    TestWorld world;
    if (!parGen.isEmpty())
        world.writeFile("ParGen.xml", parGen);
    // resolveLimits reads only the first limit's key from the path. The second limit has no key,
    // so it stays 512 in every row of this test.
    const TableFamily::Limits limits = TableFamily::resolveLimits(frames().limits, world.path("ParGen.xml"));
    QCOMPARE(limits, (TableFamily::Limits{rows, 512}));
    // The grid starts with 3 rows and reset resizes it to the first limit. Column 0 then holds
    // one-based numbers, e.g. "16" in row 15 when the limit is 16.
    GridModel grid(frames().tables[0].columns, 3);
    TableFamily::reset(frames().tables[0], grid, limits);
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.cell(rows - 1, 0), QString::number(rows));
}

void TestFamily::rowsUnderTheRootWithAKeyInColumnTwo()
{
    const TableFamily::Table &table = frames().tables[0];
    GridModel grid(table.columns, 0);
    const TableFamily::Limits limits{4, 512};
    TableFamily::reset(table, grid, limits);
    // Two children with different element names. The second lacks Priority, On_Timer and TP_NByte,
    // and its PGN uses the $ prefix.
    const QByteArray file =
        "<Receive_J1939><row Priority=\"3\" PGN=\"0xFEF1\" On_Timer=\"Y\" TP_NByte=\"8\"/>"
        "<other PGN=\"$10\"/></Receive_J1939>";
    // load fills grid rows in the order of the root's children.
    const TableFamily::LoadOutcome outcome = TableFamily::load(frames(), file, {&grid});
    QVERIFY2(!outcome.incomplete(), qPrintable(outcome.reason));
    // By position, whatever the element's name; missing attributes take the column's text.
    QCOMPARE(grid.dataCells(1), (QStringList{"", "$10", "N", "0"}));

    // A Priority without a PGN ends the used rows and is neither checked nor saved.
    grid.setCell(2, 1, QStringLiteral("7"));
    // Row 2 has a Priority but no PGN, so usedRows stops there and gives 2.
    QCOMPARE(TableFamily::usedRows(table, grid), 2);
    const TextTable texts = english();
    // Passes because row 2, holding only a Priority, lies outside the used rows and is not
    // checked.
    QVERIFY(TableFamily::checkForSave(frames(), {&grid}, limits, texts).ok());
    // Every saved element is named row, defaults are written out in full, and the document ends
    // with CRLF.
    QCOMPARE(
        TableFamily::documentBytes(frames(), {&grid}),
        QByteArray("<Receive_J1939><row Priority=\"3\" PGN=\"0xFEF1\" On_Timer=\"Y\" TP_NByte=\"8\"/>"
                   "<row Priority=\"\" PGN=\"$10\" On_Timer=\"N\" TP_NByte=\"0\"/></Receive_J1939>\r\n"));
    // Below it, a row with text is refused; a ticked box alone is not worth keeping.
    grid.setCell(3, 3, QStringLiteral("Y"));
    QVERIFY(TableFamily::checkForSave(frames(), {&grid}, limits, texts).ok());
    // Text in column 4 of row 3, below the blank key in row 2, gives the verdict RowBelowBlankKey
    // at row 3.
    grid.setCell(3, 4, QStringLiteral("8"));
    const TableFamily::Verdict verdict = TableFamily::checkForSave(frames(), {&grid}, limits, texts);
    QCOMPARE(verdict.kind, TableFamily::Verdict::Kind::RowBelowBlankKey);
    QCOMPARE(verdict.row, 3);
    // The hexadecimal PGN is checked as a number: 0x20000 is out of range.
    grid.setCell(3, 4, QString());
    // 0x20000 is 131072, one above 0x1FFFF, so checkFrames fails on row 0.
    grid.setCell(0, 2, QStringLiteral("0x20000"));
    QCOMPARE(TableFamily::checkForSave(frames(), {&grid}, limits, texts).message,
             "Error in row 1" + texts[625]);

    // More rows than the grid holds: the rows that fit are shown, the rest is reported.
    TableFamily::reset(table, grid, {1, 512});
    const TableFamily::LoadOutcome longer = TableFamily::load(frames(), file, {&grid});
    // The first row is still loaded, and the outcome is incomplete with a reason naming the root
    // and the row limit.
    QVERIFY(longer.incomplete());
    QCOMPARE(longer.reason, QStringLiteral("Receive_J1939 holds more than 1 rows"));
    QCOMPARE(grid.cell(0, 2), QStringLiteral("0xFEF1"));
}

void TestFamily::runningTotalFailsWithoutARow()
{
    const TableFamily::Table &table = frames().tables[0];
    GridModel grid(table.columns, 0);
    const TableFamily::Limits limits{62, 512};
    TableFamily::reset(table, grid, limits);
    // Three rows with PGNs 0, 1 and 2 and 200 bytes each; all lie inside the key range, so only
    // the total can fail.
    for (int r = 0; r < 3; ++r) {
        grid.setCell(r, 2, QString::number(r));
        grid.setCell(r, 4, QStringLiteral("200"));
    }
    const TextTable texts = english();
    // 200 + 200 + 200 = 600 exceeds 512 at the third row, and the failure carries NoRow.
    const TableFamily::Verdict verdict = TableFamily::checkForSave(frames(), {&grid}, limits, texts);
    QCOMPARE(verdict.kind, TableFamily::Verdict::Kind::CheckFailed);
    QCOMPARE(verdict.row, TableFamily::NoRow);
    QCOMPARE(verdict.message, texts[628] + "512");
    // The hex byte count is parsed as a number, which gives a total of 512, equal to the limit and
    // accepted.
    grid.setCell(2, 4, QStringLiteral("0x70")); // 200 + 200 + 112
    QVERIFY(TableFamily::checkForSave(frames(), {&grid}, limits, texts).ok());
}

void TestFamily::everyRowSavedAsCapitalRow()
{
    const TableFamily::Table &table = channels().tables[0];
    GridModel grid(table.columns, 0);
    TestWorld world;
    // A limit of 3 from ParGen.xml, inside the member's range, so the grid gets three rows.
    world.writeFile("ParGen.xml", "<Par_Gen><PROFINET_NB_IN>3</PROFINET_NB_IN></Par_Gen>");
    const TableFamily::Limits limits =
        TableFamily::resolveLimits(channels().limits, world.path("ParGen.xml"));
    TableFamily::reset(table, grid, limits);
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.cell(2, 1), QStringLiteral("0"));
    // Insert pushes nothing out while the last channel holds its reset value only.
    QVERIFY(!TableFamily::rowInUse(table, grid, 2));
    // The second Row has no attributes and takes the column defaults, and the third grid row keeps
    // its reset values.
    const TableFamily::LoadOutcome outcome =
        TableFamily::load(channels(),
                          "<DMX_Default_Values><Row Default_Value=\"7\" Mnemonic=\"a\"/><Row/>"
                          "</DMX_Default_Values>",
                          {&grid});
    QVERIFY(!outcome.incomplete());
    const TextTable texts = english();
    QVERIFY(TableFamily::checkForSave(channels(), {&grid}, limits, texts).ok());
    // All three rows are saved as Row, including the two holding only defaults.
    QCOMPARE(TableFamily::documentBytes(channels(), {&grid}),
             QByteArray("<DMX_Default_Values><Row Default_Value=\"7\" Mnemonic=\"a\"/>"
                        "<Row Default_Value=\"0\" Mnemonic=\"\"/><Row Default_Value=\"0\" Mnemonic=\"\"/>"
                        "</DMX_Default_Values>\r\n"));
    // Every row is checked, the last one too.
    grid.setCell(2, 1, QStringLiteral("256"));
    QCOMPARE(TableFamily::checkForSave(channels(), {&grid}, limits, texts).message,
             texts[948] + "3" + texts[949]);
}

void TestFamily::everyMemberHasItsOwnFile()
{
    // set::insert returns false in .second for a value already present, which catches a file or
    // class shared by two members.
    std::set<ConfigFile> files;
    std::set<QString> classes;
    for (const TableFamily::Member *member : familyMembers()) {
        QVERIFY(files.insert(member->file).second);
        QVERIFY(classes.insert(QString(member->className)).second);
        // ParGen and MBusNetwork must not belong to any member of the family.
        QVERIFY(member->file != ConfigFile::ParGen && member->file != ConfigFile::MBusNetwork);
    }
    QVERIFY(classes.count(QStringLiteral("TFSetAccess")));
}

void TestFamily::setFilesNamesEveryFileOrNone()
{
    // ParGenFile is preset so the test can see that assignment without a ProjectDir clears it as
    // well.
    Comon state;
    state.ParGenFile = QStringLiteral("/ParGen.xml");
    assignConfigurationFiles(state);
    std::set<QString> names;
    for (const ConfigFileEntry &entry : configurationFiles()) {
        // Each entry points at a QString member of the state. With no project directory, every
        // path the entries name is expected to be empty.
        QVERIFY2((state.*entry.path).isEmpty(), entry.variable.data());
        // Names are lowercased first, so two file names differing only in case count as
        // duplicates.
        QVERIFY(names.insert(QString(entry.fileName).toLower()).second);
    }
    QCOMPARE(names.size(), std::size_t(19));
    state.ProjectDir = QStringLiteral("/plant/PROJECTS/P");
    assignConfigurationFiles(state);
    for (const ConfigFileEntry &entry : configurationFiles())
        QCOMPARE(state.*entry.path, state.ProjectDir + "/" + entry.fileName);
    QCOMPARE(state.ParGenFile, QStringLiteral("/plant/PROJECTS/P/ParGen.xml"));
    QCOMPARE(state.SnmpTrapFile, QStringLiteral("/plant/PROJECTS/P/SNMP_Trap.xml"));
    QCOMPARE(state.MBusNetworkFile, QStringLiteral("/plant/PROJECTS/P/MBus_Network.xml"));
}

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFamily)
#include "tst_family.moc"
