/*
 * Tests the table grid model and the helpers around it: IP address decoding, the model's behaviour
 * under a real view, check-box cells, translated headers, row delete and insert, copy and paste
 * with their messages, the Enter-key jump, header double-click sizing and serial port listing.
 * Each test builds its own GridModel from sampleColumns(), so no grid state carries from one test
 * to the next. Views get the column layout through applyColumnLayout() before any check on widths
 * or hidden columns. Key and double-click behaviour is installed by installGridConveniences(),
 * which reads its options from the TestWorld state.
 */
#include "support/TestDoubles.h"
#include "tables/GridModel.h"
#include "tables/GridRows.h"
#include "tables/ui/GridHelpers.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSerialPort>
#include <QTableView>
#include <QtTest>

namespace {

using Editor = GridColumn::Editor;

// Row number, two text columns, a list, a check box, a hidden text column and a last text column.
QList<GridColumn> sampleColumns()
{
    // Each entry is editor, header text index, width, hidden flag and list items; the tests
    // confirm that 203 gives the "N°" header, that column 4 is 40 wide and that column 5 is
    // hidden.
    return {
        {Editor::RowNumber, 203, 30, false, {}},
        {Editor::Text, 204, 60, false, {}},
        {Editor::Text, 205, 60, false, {}},
        {Editor::List, 206, 60, false, {QStringLiteral("Int"), QStringLiteral("String")}},
        {Editor::CheckBox, 207, 40, false, {}},
        {Editor::Text, 208, 60, true, {}},
        {Editor::Text, 211, 60, false, {}},
    };
}

// Rows numbered 1..n in column 0 and "r<row>c<column>" in every data cell.
void fill(GridModel &grid)
{
    // Column 0 gets 1-based row numbers and every other cell names its own place, so row index 2,
    // column 3 holds "r3c3" and any moved cell is easy to spot.
    for (int r = 0; r < grid.rowCount(); ++r) {
        grid.setCell(r, 0, QString::number(r + 1));
        for (int c = 1; c < grid.columnCount(); ++c)
            grid.setCell(r, c, QStringLiteral("r%1c%2").arg(r + 1).arg(c));
    }
}

// Each row as "number|cells..." for short comparisons.
QStringList rows(const GridModel &grid)
{
    QStringList out;
    // dataCells() returns the cells after the row number, so a filled row 0 reads
    // "1|r1c1,r1c2,r1c3,r1c4,r1c5,r1c6".
    for (int r = 0; r < grid.rowCount(); ++r)
        out.append(grid.cell(r, 0) + QLatin1Char('|') + grid.dataCells(r).join(QLatin1Char(',')));
    return out;
}

// Builds the expected data cells of filled row number row; row 0 stands for a cleared row and
// gives six empty texts joined as ",,,,,", matching the six data columns of sampleColumns().
QString cells(int row)
{
    QStringList texts;
    for (int c = 1; c <= 6; ++c)
        texts.append(row == 0 ? QString() : QStringLiteral("r%1c%2").arg(row).arg(c));
    return texts.join(QLatin1Char(','));
}

} // namespace

// QtTest runs each private slot as a test, and a slot named X_data supplies the rows that X
// fetches.
class TestTables : public QObject {
    Q_OBJECT

private slots:
    void decodeIpAddress_data();
    void decodeIpAddress();

    void modelServesViewsCorrectly();
    void checkBoxCellsAreYAndN();
    void headersFollowTheLanguage();

    void deleteAndInsertRows_data();
    void deleteAndInsertRows();
    void copyAndPaste();

    void enterJump_data();
    void enterJump();
    void enterJumpFollowsTheOptionAtOnce();
    void titleDoubleClickAutoSizes();

    void heldSerialPortIsStillListed();
};

// The decoder returns true when the text is invalid. The expected bytes record exactly what it
// leaves behind, including the parts it still writes on failure.
void TestTables::decodeIpAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("valid") << "192.168.1.5" << false << QList<int>{192, 168, 1, 5};
    QTest::newRow("zeros") << "0.0.0.0" << false << QList<int>{0, 0, 0, 0};
    // On failure, parts that parsed are still stored: here 192 and 168 are kept while the last two
    // bytes come out as 0 and 1.
    QTest::newRow("three parts") << "192.168.1" << true << QList<int>{192, 168, 0, 1};
    QTest::newRow("five parts") << "1.2.3.4.5" << true << QList<int>{1, 2, 3, 0};
    QTest::newRow("trailing point") << "1.2.3.4." << true << QList<int>{1, 2, 3, 0};
    QTest::newRow("empty part") << "10..0.1" << true << QList<int>{10, 0, 0, 1};
    QTest::newRow("above 255") << "256.1.1.1" << true << QList<int>{0, 1, 1, 1};
    QTest::newRow("negative") << "1.-2.3.4" << true << QList<int>{1, 0, 3, 4};
    QTest::newRow("overflow") << "1.2.99999999999.4" << true << QList<int>{1, 2, 0, 4};
    QTest::newRow("letters") << "a.b.c.d" << true << QList<int>{0, 0, 0, 0};
    QTest::newRow("hexadecimal") << "$A.1.1.1" << true << QList<int>{0, 1, 1, 1};
    // An empty text fails and leaves the bytes as they were.
    QTest::newRow("empty") << "" << true << QList<int>{7, 7, 7, 7};
}

void TestTables::decodeIpAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, invalid);
    QFETCH(QList<int>, bytes);
    // Preset to 7 so that a byte the decoder never writes shows as 7 rather than passing for a
    // decoded 0.
    quint8 b[4] = {7, 7, 7, 7};
    QCOMPARE(Decode_IP_Address(text, b[0], b[1], b[2], b[3]), invalid);
    QCOMPARE((QList<int>{b[0], b[1], b[2], b[3]}), bytes);
}

// Drives every kind of change through one grid while QAbstractItemModelTester watches, so a wrong
// signal or index during delete, insert, paste, setData, applyTexts or clear fails the test.
void TestTables::modelServesViewsCorrectly()
{
    GridModel grid(sampleColumns(), 8);
    // The tester is attached before any change so that it sees every signal the grid emits.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&grid);
    // The layout hides column 5, sets the widths from sampleColumns() and hides the vertical
    // header, because column 0 already carries the row numbers.
    applyColumnLayout(&view, grid);
    QVERIFY(view.isColumnHidden(5));
    QCOMPARE(view.columnWidth(4), 40);
    QVERIFY(view.verticalHeader()->isHidden());

    fill(grid);
    Delete_Grid_Row(2, grid);
    Insert_Grid_Row(0, grid);
    QStringList clipboard;
    Copy_Grid_Row(grid, 3, clipboard);
    pasteRow(grid, 7, clipboard);
    QVERIFY(grid.setData(grid.index(1, 4), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(grid.setData(grid.index(1, 1), QStringLiteral("x")));
    grid.applyTexts(TextTable());
    // clear() empties the cells but keeps all 8 rows.
    grid.clear();
    QCOMPARE(grid.rowCount(), 8);
    QCOMPARE(grid.cell(1, 1), QString());
}

// Check-box cells store "Y" or "N" as text but show only a check state, and are toggled rather
// than edited.
void TestTables::checkBoxCellsAreYAndN()
{
    GridModel grid(sampleColumns(), 3);
    const QModelIndex box = grid.index(0, 4);
    // A cell that was never set reports Unchecked while its text stays empty, so an empty text is
    // not turned into "N".
    QCOMPARE(grid.data(box, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QCOMPARE(grid.cell(0, 4), QString()); // untouched stays empty
    QVERIFY(grid.flags(box) & Qt::ItemIsUserCheckable);
    QVERIFY(!(grid.flags(box) & Qt::ItemIsEditable));
    QVERIFY(grid.setData(box, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(grid.cell(0, 4), QStringLiteral("Y"));
    QVERIFY(grid.setData(box, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(grid.cell(0, 4), QStringLiteral("N"));
    // A check-box cell shows its mark, not its text; a text cell takes no check mark.
    QVERIFY(!grid.data(box, Qt::DisplayRole).isValid());
    QVERIFY(!grid.setData(grid.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    // The row numbers belong to the editor, not to the user.
    QVERIFY(!grid.setData(grid.index(0, 0), QStringLiteral("9")));
    QVERIFY(!(grid.flags(grid.index(0, 0)) & Qt::ItemIsEditable));
}

// Header titles come from the text table through each column's text index, and reapplying texts
// notifies the views.
void TestTables::headersFollowTheLanguage()
{
    GridModel grid(sampleColumns(), 2);
    TextTable texts;
    Build_English_Texts(texts);
    grid.applyTexts(texts);
    QCOMPARE(grid.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("N°"));
    QCOMPARE(grid.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Mnemonic"));
    // The spy is created after the first applyTexts(), so it counts only the second call.
    QSignalSpy changed(&grid, &QAbstractItemModel::headerDataChanged);
    applyLanguageText(QStringLiteral("STR211 = Mnemonico"), texts);
    grid.applyTexts(texts);
    // The whole header change arrives as a single headerDataChanged signal.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(grid.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Mnemonico"));
}

// The grid keeps a fixed count of 4 rows. A delete shifts the later rows up and clears the last
// one, an insert shifts them down and drops the last one, and column 0 stays numbered 1 to 4. Rows
// outside 0..3 change nothing.
void TestTables::deleteAndInsertRows_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // Six empty cells, ",,,,,", which is what a cleared row holds.
    const QString empty = cells(0);
    QTest::newRow("delete first") << false << 0
                                  << QStringList{"1|" + cells(2), "2|" + cells(3), "3|" + cells(4),
                                                 "4|" + empty};
    QTest::newRow("delete middle") << false << 2
                                   << QStringList{"1|" + cells(1), "2|" + cells(2), "3|" + cells(4),
                                                  "4|" + empty};
    QTest::newRow("delete last only clears it")
        << false << 3 << QStringList{"1|" + cells(1), "2|" + cells(2), "3|" + cells(3), "4|" + empty};
    QTest::newRow("insert first drops the last")
        << true << 0 << QStringList{"1|" + empty, "2|" + cells(1), "3|" + cells(2), "4|" + cells(3)};
    QTest::newRow("insert middle") << true << 1
                                   << QStringList{"1|" + cells(1), "2|" + empty, "3|" + cells(2),
                                                  "4|" + cells(3)};
    QTest::newRow("insert last only clears it")
        << true << 3 << QStringList{"1|" + cells(1), "2|" + cells(2), "3|" + cells(3), "4|" + empty};
    const QStringList untouched{"1|" + cells(1), "2|" + cells(2), "3|" + cells(3), "4|" + cells(4)};
    QTest::newRow("delete outside") << false << 4 << untouched;
    QTest::newRow("insert outside") << true << -1 << untouched;
}

void TestTables::deleteAndInsertRows()
{
    QFETCH(bool, insert);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    GridModel grid(sampleColumns(), 4);
    fill(grid);
    if (insert)
        Insert_Grid_Row(row, grid);
    else
        Delete_Grid_Row(row, grid);
    // Column 0 keeps its numbering whatever moves.
    QCOMPARE(rows(grid), expected);
}

// The clipboard holds only the six data cells of a row. The last argument of Paste_Grid_Row tells
// whether the copy came from this grid; a refusal or a question goes through world.messages.
void TestTables::copyAndPaste()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    const TextTable &texts = world.state.texts;
    GridModel read(sampleColumns(), 4);
    fill(read);
    QStringList &clipboard = world.state.RowClipboard;
    // Copying row index 1 yields fill's "r2c1".."r2c6", without the row number.
    Copy_Grid_Row(read, 1, clipboard);
    QCOMPARE(clipboard, cells(2).split(QLatin1Char(',')));

    // Copied in another grid of the editor: refused, whatever the clipboard holds.
    GridModel write(sampleColumns(), 4);
    QVERIFY(!Paste_Grid_Row(nullptr, world.messages, texts, write, 0, clipboard, false));
    QCOMPARE(world.messages.last(), QStringLiteral("Error!!! Copy a valid row before Paste it"));
    // QStringList(6) is six empty texts, so the refused paste left the row untouched.
    QCOMPARE(write.dataCells(0), QStringList(6));

    // A clipboard that does not match the grid's columns.
    const QStringList shortCopy = clipboard.mid(1);
    QVERIFY(!Paste_Grid_Row(nullptr, world.messages, texts, read, 3, shortCopy, true));
    QCOMPARE(world.messages.last(),
             QStringLiteral("Error in the Copy values!!! Copy a valid row before Paste it"));
    // Two errors so far: the wrong-grid refusal and the length mismatch.
    QCOMPARE(world.messages.shown.size(), 2);

    // Only check boxes and blanks in the row: overwritten without a question, check box included.
    read.setDataCells(
        3, {{QStringLiteral(" "), QString(), QString(), QStringLiteral("N"), QString(), QString()}});
    QVERIFY(Paste_Grid_Row(nullptr, world.messages, texts, read, 3, clipboard, true));
    // The message count is still 2, so no question was asked.
    QCOMPARE(world.messages.shown.size(), 2);
    QCOMPARE(read.dataCells(3), clipboard);
    // Pasting replaces the data cells only; the row number stays.
    QCOMPARE(read.cell(3, 0), QStringLiteral("4"));

    // A row in use: asked, and left alone on No.
    world.messages.answers = {false, true};
    QVERIFY(!Paste_Grid_Row(nullptr, world.messages, texts, read, 0, clipboard, true));
    QCOMPARE(world.messages.shown.size(), 3);
    QCOMPARE(world.messages.shown.last().kind, FakeMessages::Kind::Question);
    QCOMPARE(world.messages.last(), QStringLiteral("Row Already used. Do you want to overwrite the values?"));
    QCOMPARE(read.dataCells(0), cells(1).split(QLatin1Char(',')));
    QVERIFY(Paste_Grid_Row(nullptr, world.messages, texts, read, 0, clipboard, true));
    QCOMPARE(read.dataCells(0), clipboard);
    QCOMPARE(read.cell(0, 0), QStringLiteral("1"));
}

// Each point is (column, row). Return and keypad Enter move to the next visible data column, wrap
// to column 1 of the next row and from the last cell back to (1, 0). In column 0 the cursor stays
// but the key is still taken. With the option off, or for any other key, nothing moves and the key
// is passed on.
void TestTables::enterJump_data()
{
    QTest::addColumn<bool>("jump");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("from"); // (column, row)
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("swallowed");
    QTest::newRow("next column") << true << int(Qt::Key_Return) << QPoint(1, 0) << QPoint(2, 0) << true;
    QTest::newRow("keypad enter") << true << int(Qt::Key_Enter) << QPoint(2, 1) << QPoint(3, 1) << true;
    QTest::newRow("over the hidden column")
        << true << int(Qt::Key_Return) << QPoint(4, 1) << QPoint(6, 1) << true;
    QTest::newRow("last column to next row")
        << true << int(Qt::Key_Return) << QPoint(6, 0) << QPoint(1, 1) << true;
    QTest::newRow("last cell to the first")
        << true << int(Qt::Key_Return) << QPoint(6, 2) << QPoint(1, 0) << true;
    QTest::newRow("fixed column stays, key swallowed")
        << true << int(Qt::Key_Return) << QPoint(0, 1) << QPoint(0, 1) << true;
    QTest::newRow("option off") << false << int(Qt::Key_Return) << QPoint(1, 0) << QPoint(1, 0) << false;
    QTest::newRow("other key") << true << int(Qt::Key_Tab) << QPoint(1, 0) << QPoint(1, 0) << false;
}

void TestTables::enterJump()
{
    QFETCH(bool, jump);
    QFETCH(int, key);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, swallowed);
    GridModel grid(sampleColumns(), 3);
    QTableView view;
    view.setModel(&grid);
    applyColumnLayout(&view, grid);
    view.setCurrentIndex(grid.index(from.y(), from.x()));
    // Passed by reference; Grid_Enter_Key sets it to 0 when it handles the key, so the caller
    // drops it.
    int pressed = key;
    Grid_Enter_Key(&view, pressed, jump);
    QCOMPARE(view.currentIndex(), grid.index(to.y(), to.x()));
    QCOMPARE(pressed, swallowed ? 0 : key);
}

// The option is read at each key press, so changing world.state after installGridConveniences()
// takes effect without reinstalling anything.
void TestTables::enterJumpFollowsTheOptionAtOnce()
{
    TestWorld world;
    GridModel grid(sampleColumns(), 3);
    QTableView view;
    view.setModel(&grid);
    applyColumnLayout(&view, grid);
    installGridConveniences(&view, world.state);
    view.show();
    // Real key events need a shown, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(grid.index(2, 6));
    // activated fires only when the view itself handles Return, so its count shows whether the key
    // got through.
    QSignalSpy activated(&view, &QAbstractItemView::activated);

    // Off: Enter reaches the view as usual and the cursor stays.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(view.currentIndex(), grid.index(2, 6));
    QCOMPARE(activated.size(), 1);

    // On, without reopening anything: the cursor jumps and the view never sees the key.
    world.state.JumpFieldTables = true;
    QTest::keyClick(&view, Qt::Key_Return);
    // From the last cell (row 2, column 6) the jump wraps to row 0, column 1.
    QCOMPARE(view.currentIndex(), grid.index(0, 1));
    // The count stays at 1, so the view never received the second Return.
    QCOMPARE(activated.size(), 1);
}

void TestTables::titleDoubleClickAutoSizes()
{
    TestWorld world;
    GridModel grid(sampleColumns(), 3);
    QTableView view;
    view.setModel(&grid);
    applyColumnLayout(&view, grid);
    installGridConveniences(&view, world.state);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    grid.setCell(1, 2, QStringLiteral("a rather long text that needs a wide column"));
    const int needed = view.fontMetrics().horizontalAdvance(grid.cell(1, 2));

    // Emitting the header signal stands in for a real double-click on column 2's title.
    emit view.horizontalHeader()->sectionDoubleClicked(2);
    // With DoubleClickAutoSize off, the width set by the layout stays.
    QCOMPARE(view.columnWidth(2), 60);

    world.state.DoubleClickAutoSize = true;
    emit view.horizontalHeader()->sectionDoubleClicked(2);
    QVERIFY2(view.columnWidth(2) >= needed, qPrintable(QString::number(view.columnWidth(2))));
    // Only the double-clicked column is resized.
    QCOMPARE(view.columnWidth(1), 60);
}

// Skips when the machine has no serial port, or when its first port cannot be held open.
void TestTables::heldSerialPortIsStillListed()
{
    const QStringList ports = List_Serial_Ports();
    if (ports.isEmpty())
        QSKIP("this machine has no serial port");
    // Listing must not open the ports: one that another program holds stays in the list.
    QSerialPort held(ports.first());
    if (!held.open(QIODevice::ReadWrite))
        QSKIP(qPrintable(QStringLiteral("cannot hold %1: %2").arg(ports.first(), held.errorString())));
    // The same list is returned while this process holds the first port open.
    QCOMPARE(List_Serial_Ports(), ports);
    QVERIFY(held.isOpen());
}

// QTEST_MAIN creates a full application, which the views and windows in these tests need.
QTEST_MAIN(TestTables)
#include "tst_tables.moc"
