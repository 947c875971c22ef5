/*
 * Exercises the Modbus access editor: its row checks, its XML file format, its dialog and
 * main-window wiring, and the command-line checker. Free helpers at the top drive TableFamily
 * directly with one GridModel per table, Read first and Write second, so most tests need no
 * window. The dialog tests build a TestWorld, open TFSetAccess through withModal and act inside
 * the modal loop, with the answers to any questions queued in world.messages beforehand.
 * SampleFile is the shared fixture: loading and saving it must reproduce it byte for byte, and
 * several tests edit a copy of it to get bad or changed files.
 */
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/FabrionCli.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"
#include "tables/SetAccess.h"
#include "tables/TableFamily.h"
#include "tables/ui/USetAccess.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using SetAccess::Table;
namespace ReadCol = SetAccess::ReadCol;
namespace WriteCol = SetAccess::WriteCol;

namespace {

// One row as the user fills it: Slave ID, Type, Address, NPoint, Poll Time, Max Error, Position, Start Bit.
struct Poll {
    // All fields are kept as text so that tests can feed blanks, signs and non-numbers to the
    // checks.
    QString slave, type, address, npoint, poll, maxError, position, bit;
};

// Writes the eight user-filled fields into one grid row. The Read and Write column enums are
// looked up separately because the Write table has an OnChange column the Read table lacks, so the
// same field need not sit at the same index in both. Columns not named here, such as the check
// boxes and Mnemonic, keep whatever they held.
void setRow(GridModel &grid, Table table, int row, const Poll &p)
{
    const bool read = table == Table::Read;
    grid.setCell(row, read ? ReadCol::Slave_ID : WriteCol::Slave_ID, p.slave);
    grid.setCell(row, read ? ReadCol::Type : WriteCol::Type, p.type);
    grid.setCell(row, read ? ReadCol::Address : WriteCol::Address, p.address);
    grid.setCell(row, read ? ReadCol::NPoint : WriteCol::NPoint, p.npoint);
    grid.setCell(row, read ? ReadCol::PollTime : WriteCol::PollTime, p.poll);
    grid.setCell(row, read ? ReadCol::MaxError : WriteCol::MaxError, p.maxError);
    grid.setCell(row, read ? ReadCol::Position : WriteCol::Position, p.position);
    grid.setCell(row, read ? ReadCol::Bit : WriteCol::Bit, p.bit);
}

// The family member describing this pair of tables; every helper below hands it to TableFamily
// together with the grids in the order Read, Write.
const TableFamily::Member &member()
{
    return SetAccess::description();
}

// What OK runs before it saves, for the two tables with data areas of `nbyteIn` and `nbyteOut` bytes.
TableFamily::Verdict check(const GridModel &read, const GridModel &write, int nbyteIn, int nbyteOut,
                           const TextTable &texts)
{
    // Grids and byte sizes are paired by position: the first size limits the Read table and the
    // second the Write table, as readTableIsCheckedBeforeWriteTable shows by raising only the
    // first.
    return TableFamily::checkForSave(member(), {&read, &write}, {nbyteIn, nbyteOut}, texts);
}

QByteArray documentBytes(const GridModel &read, const GridModel &write)
{
    // Serializes both grids into one XML document, Read section first; the tests compare the
    // result byte for byte with literal files.
    return TableFamily::documentBytes(member(), {&read, &write});
}

// Loads by position; false with the reason when the file could not be read completely.
bool load(const QByteArray &bytes, GridModel &read, GridModel &write, QString *error)
{
    // A partial load still fills the grids up to the failing row, so callers can inspect what was
    // read even when this returns false.
    const TableFamily::LoadOutcome outcome = TableFamily::load(member(), bytes, {&read, &write});
    *error = outcome.reason;
    // The reason is assigned on every call, so error must point to a string even when the load
    // succeeds.
    return !outcome.incomplete();
}

GridModel readGrid()
{
    return GridModel(SetAccess::columns(Table::Read), SetAccess::Rows);
}
GridModel writeGrid()
{
    return GridModel(SetAccess::columns(Table::Write), SetAccess::Rows);
}

// The expected messages below are built from the numbered entries of this table rather than
// written out, so they follow whatever those entries hold.
TextTable english()
{
    TextTable texts;
    Build_English_Texts(texts);
    return texts;
}

// A row that passes every check in either table; checks puts it in row 1 so that the row under
// test is always row 2.
const Poll GoodRead{"1", "Holding Register", "0", "1", "1000", "0", "0", "0"};
const Poll GoodWrite{"1", "Holding Register", "0", "1", "1000", "0", "0", "0"};

// A file with a filled row in each table and an empty third column of text.
const QByteArray SampleFile =
    "<EtherNetIP_to_Modbus><Modbus_Read>"
    "<row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"100\" NPoint=\"2\" PollTime=\"1000\" "
    "MaxError=\"3\" Position=\"0\" Bit=\"0\" Swap=\"Y\" Swap_Word=\"N\" Mnemonic=\"T1\"/>"
    "<row Slave_ID=\"2\" Type=\"Coil Status\" Address=\"7\" NPoint=\"10\" PollTime=\"500\" "
    "MaxError=\"0\" Position=\"4\" Bit=\"3\" Swap=\"\" Swap_Word=\"Y\" Mnemonic=\"\"/>"
    "</Modbus_Read><Modbus_Write>"
    "<row Slave_ID=\"0\" Type=\"Coil Status\" Address=\"1\" NPoint=\"1\" PollTime=\"0\" OnChange=\"Y\" "
    "MaxError=\"0\" Position=\"1023\" Bit=\"7\" Swap=\"N\" Swap_Word=\"N\" Mnemonic=\"Pump &amp; "
    "&lt;valve&gt; &quot;A&quot;\"/>"
    "</Modbus_Write></EtherNetIP_to_Modbus>\r\n";

} // namespace

// Each slot is one Qt Test case; a slot with a _data partner runs once per row added there and
// fetches its columns by name.
class TestSetAccess : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void checksStopAtTheFirstBlankSlaveId();
    void readTableIsCheckedBeforeWriteTable();

    void fileRoundTripIsByteExact();
    void emptyTableSavesAnEmptySection();
    void olderFilesWithoutSwapColumnsLoadAsN();
    void loadFailures_data();
    void loadFailures();
    void incompleteFileAsksBeforeItIsReplaced();
    void unwritableCharacterIsRefused();

    void showingLoadsTheFileAndOkSavesIt();
    void failedCheckKeepsTheDialogOpen();
    void cancelWritesNothing();
    void okWithoutAFileNameIsReported();
    void insertAndDeleteRows();
    void mainWindowOpensTheEditor();
    void commandLineChecksAsOkDoes_data();
    void commandLineChecksAsOkDoes();
    void commandLineListsTheFiles();
};

// Each row gives the table under test, the row to put in row 2, the English text entry the error
// message must use and the suffix after it. Neighbouring rows show the limits: 2000 coils pass but
// 2001 input statuses fail with suffix 2000, registers fail at 2000 and at 0 with suffix 125, and
// in the Write table 1968 coils pass while 124 registers fail with suffix 123.
void TestSetAccess::checks_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<Poll>("poll");
    QTest::addColumn<int>("text");       // 0 when the row passes
    QTest::addColumn<QString>("suffix"); // what follows the text

    QTest::newRow("read passes") << false << GoodRead << 0 << "";
    QTest::newRow("write passes") << true << GoodWrite << 0 << "";
    // Slave IDs 0 and 248 fail in the Read table, while a Write row with Slave ID 0 passes.
    QTest::newRow("read slave 0") << false << Poll{"0", "Holding Register", "0", "1", "1", "0", "0", "0"}
                                  << 277 << "";
    QTest::newRow("read slave 248") << false << Poll{"248", "Holding Register", "0", "1", "1", "0", "0", "0"}
                                    << 277 << "";
    QTest::newRow("write slave 0") << true << Poll{"0", "Holding Register", "0", "1", "0", "0", "0", "0"} << 0
                                   << "";
    QTest::newRow("read slave not a number")
        << false << Poll{"1x", "Holding Register", "0", "1", "1", "0", "0", "0"} << 277 << "";
    QTest::newRow("read type empty") << false << Poll{"1", "", "0", "1", "1", "0", "0", "0"} << 278 << "";
    QTest::newRow("write type empty") << true << Poll{"1", "", "0", "1", "1", "0", "0", "0"} << 287 << "";
    QTest::newRow("read address 65536")
        << false << Poll{"1", "Input Register", "65536", "1", "1", "0", "0", "0"} << 279 << "";
    QTest::newRow("write address -1")
        << true << Poll{"1", "Holding Register", "-1", "1", "1", "0", "0", "0"} << 288 << "";
    QTest::newRow("read coils 2000") << false << Poll{"1", "Coil Status", "0", "2000", "1", "0", "0", "0"}
                                     << 0 << "";
    QTest::newRow("read inputs 2001")
        << false << Poll{"1", "Input Status", "0", "2001", "1", "0", "0", "0"} << 280 << "2000";
    QTest::newRow("read registers 2000")
        << false << Poll{"1", "Holding Register", "0", "2000", "1", "0", "0", "0"} << 280 << "125";
    QTest::newRow("read npoint 0") << false << Poll{"1", "Input Register", "0", "0", "1", "0", "0", "0"}
                                   << 280 << "125";
    // Type is matched after trimming and regardless of case: " coil status " with 2000 points
    // passes as a bit row, where a register row would fail at 2000.
    QTest::newRow("bit row by trimmed upper case")
        << false << Poll{"1", " coil status ", "0", "2000", "1", "0", "0", "0"} << 0 << "";
    QTest::newRow("write coils 1968")
        << true << Poll{"1", "Coil Status", "0", "1968", "1", "0", "0", "0"} << 0 << "";
    QTest::newRow("write registers 124")
        << true << Poll{"1", "Holding Register", "0", "124", "1", "0", "0", "0"} << 289 << "123";
    // Input Status makes a bit row only when reading.
    QTest::newRow("write input status 124")
        << true << Poll{"1", "Input Status", "0", "124", "1", "0", "0", "0"} << 289 << "123";
    // Poll time 0 fails in the Read table but passes in the Write table, where an empty poll time
    // fails instead.
    QTest::newRow("read poll 0") << false << Poll{"1", "Input Register", "0", "1", "0", "0", "0", "0"} << 281
                                 << "";
    QTest::newRow("read poll 100000001")
        << false << Poll{"1", "Input Register", "0", "1", "100000001", "0", "0", "0"} << 281 << "";
    QTest::newRow("write poll 0") << true << Poll{"1", "Holding Register", "0", "1", "0", "0", "0", "0"} << 0
                                  << "";
    QTest::newRow("write poll empty")
        << true << Poll{"1", "Holding Register", "0", "1", "", "0", "0", "0"} << 290 << "";
    QTest::newRow("read max error -1")
        << false << Poll{"1", "Input Register", "0", "1", "1", "-1", "0", "0"} << 282 << "";
    QTest::newRow("write max error big")
        << true << Poll{"1", "Holding Register", "0", "1", "1", "100000001", "0", "0"} << 291 << "";
    // Position errors carry the highest allowed byte as suffix, 1023 for the 1024-byte data areas
    // that checks passes.
    QTest::newRow("read position 1024")
        << false << Poll{"1", "Input Register", "0", "1", "1", "0", "1024", "0"} << 283 << "1023";
    QTest::newRow("write position empty")
        << true << Poll{"1", "Holding Register", "0", "1", "1", "0", "", "0"} << 292 << "1023";
    QTest::newRow("read bit row without start bit")
        << false << Poll{"1", "Input Status", "0", "1", "1", "0", "0", ""} << 284 << "";
    QTest::newRow("read register row without start bit")
        << false << Poll{"1", "Input Register", "0", "1", "1", "0", "0", ""} << 0 << "";
    QTest::newRow("write bit row without start bit")
        << true << Poll{"1", "Coil Status", "0", "1", "1", "0", "0", ""} << 293 << "";
    // The span rows trace the last byte used: a register takes two bytes, so position 1022 with
    // one register ends at 1023 and with two at 1025; bits count on from Bit, so position 1023
    // with start bit 7 fits one bit and spills past 1023 with two.
    QTest::newRow("read register ends at 1023")
        << false << Poll{"1", "Holding Register", "0", "1", "1", "0", "1022", "0"} << 0 << "";
    QTest::newRow("read register ends at 1025")
        << false << Poll{"1", "Holding Register", "0", "2", "1", "0", "1022", "0"} << 285 << "";
    QTest::newRow("read bits end at 1023")
        << false << Poll{"1", "Coil Status", "0", "1", "1", "0", "1023", "7"} << 0 << "";
    QTest::newRow("read bits end at 1024")
        << false << Poll{"1", "Coil Status", "0", "2", "1", "0", "1023", "7"} << 285 << "";
    // 192 bits are 24 bytes, filling 1000 through 1023 exactly; 193 bits need a 25th byte and 13
    // registers need 26 bytes, both ending past 1023.
    QTest::newRow("write bits fill 1000..1023")
        << true << Poll{"1", "Coil Status", "0", "192", "1", "0", "1000", "0"} << 0 << "";
    QTest::newRow("write bits one past")
        << true << Poll{"1", "Coil Status", "0", "193", "1", "0", "1000", "0"} << 294 << "";
    QTest::newRow("write registers past")
        << true << Poll{"1", "Holding Register", "0", "13", "1", "0", "1000", "0"} << 294 << "";
    // A start bit that is no number counts as 0 in the span.
    QTest::newRow("write bits start bit text")
        << true << Poll{"1", "Coil Status", "0", "8", "1", "0", "1023", "x"} << 0 << "";
}

// Builds two empty grids, fills only the table under test, and checks with 1024-byte areas for
// both tables. A failure must name row 2, and its message is English text 276, the row number, the
// text for the row's error and the suffix, in that order.
void TestSetAccess::checks()
{
    QFETCH(bool, write);
    QFETCH(Poll, poll);
    QFETCH(int, text);
    QFETCH(QString, suffix);
    GridModel read = readGrid();
    GridModel writes = writeGrid();
    // Row 1 of the table under test is good; the row under test is row 2.
    setRow(write ? writes : read, write ? Table::Write : Table::Read, 0, write ? GoodWrite : GoodRead);
    setRow(write ? writes : read, write ? Table::Write : Table::Read, 1, poll);
    const TextTable texts = english();
    const TableFamily::Verdict result = check(read, writes, 1024, 1024, texts);
    // A passing row must give an ok verdict and a failing one must not; nothing else is compared
    // on success.
    QCOMPARE(result.ok(), text == 0);
    if (text != 0) {
        // Verdict rows are 0-based while the message shows them 1-based.
        QCOMPARE(result.row + 1, 2);
        QCOMPARE(result.message, texts[276] + "2" + texts[text] + suffix);
    }
}

void TestSetAccess::checksStopAtTheFirstBlankSlaveId()
{
    GridModel read = readGrid();
    GridModel write = writeGrid();
    setRow(read, Table::Read, 0, GoodRead);
    // A Slave ID of only blanks counts as missing, so row 2 ends the used rows although its other
    // cells hold text; that text is neither checked nor refused.
    setRow(read, Table::Read, 1, Poll{"  ", "Holding Register", "x", "x", "x", "x", "x", "x"});
    setRow(read, Table::Read, 2, Poll{"0", "", "", "", "", "", "", ""});
    // usedRows counts rows from the top down to the first blank Slave ID, here only row 1.
    QCOMPARE(TableFamily::usedRows(member().tables[0], read), 1);
    // Row 2 ends the used rows and is not checked; row 3 below it would be lost, so OK refuses to save.
    const TableFamily::Verdict verdict = check(read, write, 1024, 1024, english());
    QCOMPARE(verdict.kind, TableFamily::Verdict::Kind::RowBelowBlankKey);
    QCOMPARE(verdict.message,
             QStringLiteral("Modbus Read: row 3 holds data below the first row without Slave ID; "
                            "it would not be saved."));
    // Check boxes alone do not make a row worth keeping (a cleared "N" is what an untouched box saves).
    setRow(read, Table::Read, 2, Poll{});
    read.setCell(2, ReadCol::Swap, QStringLiteral("Y"));
    read.setCell(4, ReadCol::Swap_Word, QStringLiteral("N"));
    QVERIFY(check(read, write, 1024, 1024, english()).ok());
    const QByteArray bytes = documentBytes(read, write);
    // Only row 1 reaches the file; row 2's leftover text and the boxes below it are dropped.
    QCOMPARE(bytes.count("<row "), 1);
    // In the Write table too, and after the Read table has passed.
    write.setCell(7, WriteCol::Mnemonic, QStringLiteral("left over"));
    QCOMPARE(check(read, write, 1024, 1024, english()).message,
             QStringLiteral("Modbus Write: row 8 holds data below the first row without Slave ID; "
                            "it would not be saved."));
}

// Both tables fail at first, and the verdict must name the Read table. Once the Read area grows to
// 4096 bytes, position 2000 fits, and the Write table's failure, a row 1 with Slave ID 300 and
// nothing else, is reported instead.
void TestSetAccess::readTableIsCheckedBeforeWriteTable()
{
    GridModel read = readGrid();
    GridModel write = writeGrid();
    // The Write table is filled before the Read table, so the order of reporting cannot come from
    // the order of filling.
    setRow(write, Table::Write, 0, Poll{"300", "", "", "", "", "", "", ""});
    setRow(read, Table::Read, 0, GoodRead);
    setRow(read, Table::Read, 1, GoodRead);
    setRow(read, Table::Read, 2, Poll{"1", "Input Register", "0", "1", "1", "0", "2000", "0"});
    const TextTable texts = english();
    TableFamily::Verdict result = check(read, write, 1024, 1024, texts);
    QCOMPARE(result.table, int(Table::Read));
    QCOMPARE(result.message, QStringLiteral("Error row 3") + texts[283] + "1023");
    // The limit follows the data-area size.
    result = check(read, write, 4096, 1024, texts);
    QCOMPARE(result.table, int(Table::Write));
    QCOMPARE(result.message, QStringLiteral("Error row 1") + texts[286]);
}

// Loads SampleFile, spot-checks decoded cells, and saves it back: the bytes must equal the input,
// including attribute order, the empty Swap kept empty rather than turned into N, the escaped
// entities and the closing CRLF.
void TestSetAccess::fileRoundTripIsByteExact()
{
    GridModel read = readGrid();
    GridModel write = writeGrid();
    QString error;
    QVERIFY2(load(SampleFile, read, write, &error), qPrintable(error));
    QCOMPARE(read.cell(0, ReadCol::Type), QStringLiteral("Holding Register"));
    QCOMPARE(read.cell(1, ReadCol::Bit), QStringLiteral("3"));
    QCOMPARE(read.cell(1, ReadCol::Swap), QString());
    QCOMPARE(write.cell(0, WriteCol::OnChange), QStringLiteral("Y"));
    // The entities &amp;, &lt;, &gt; and &quot; are decoded on load and escaped again on save.
    QCOMPARE(write.cell(0, WriteCol::Mnemonic), QStringLiteral("Pump & <valve> \"A\""));
    // The file has two Read rows, so row 3 stays empty.
    QCOMPARE(read.cell(2, ReadCol::Slave_ID), QString());
    QCOMPARE(documentBytes(read, write), SampleFile);

    // Texts are kept exactly, blanks, tabs and line breaks included.
    const QString odd = QStringLiteral(" a\tb\nc\r ");
    read.setCell(0, ReadCol::Mnemonic, odd);
    // Blanks around a number survive too; nothing is trimmed on save or on load.
    read.setCell(0, ReadCol::Address, QStringLiteral(" 100 "));
    GridModel read2 = readGrid();
    GridModel write2 = writeGrid();
    QVERIFY(load(documentBytes(read, write), read2, write2, &error));
    QCOMPARE(read2.cell(0, ReadCol::Mnemonic), odd);
    QCOMPARE(read2.cell(0, ReadCol::Address), QStringLiteral(" 100 "));
}

// A table with no used rows is written as a self-closing element, and cells the row never set,
// OnChange and the boxes included, are saved as empty attributes.
void TestSetAccess::emptyTableSavesAnEmptySection()
{
    GridModel read = readGrid();
    GridModel write = writeGrid();
    setRow(write, Table::Write, 0, GoodWrite);
    QCOMPARE(documentBytes(read, write),
             QByteArray(
                 "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write>"
                 "<row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1000\" "
                 "OnChange=\"\" MaxError=\"0\" Position=\"0\" Bit=\"0\" Swap=\"\" Swap_Word=\"\" "
                 "Mnemonic=\"\"/></Modbus_Write></EtherNetIP_to_Modbus>\r\n"));
}

// A file without Swap and Swap_Word attributes still loads completely; the missing boxes come in
// as N in both tables while the other cells keep their file values.
void TestSetAccess::olderFilesWithoutSwapColumnsLoadAsN()
{
    GridModel read = readGrid();
    GridModel write = writeGrid();
    const QByteArray older =
        "<EtherNetIP_to_Modbus><Modbus_Read>"
        "<row Slave_ID=\"5\" Type=\"Input Register\" Address=\"1\" NPoint=\"1\" PollTime=\"1\" "
        "MaxError=\"0\" Position=\"0\" Bit=\"0\" Mnemonic=\"m\"/></Modbus_Read><Modbus_Write>"
        "<row Slave_ID=\"6\" Type=\"Coil Status\" Address=\"1\" NPoint=\"1\" PollTime=\"1\" "
        "OnChange=\"N\" MaxError=\"0\" Position=\"0\" Bit=\"0\" Mnemonic=\"w\"/></Modbus_Write>"
        "</EtherNetIP_to_Modbus>";
    QString error;
    QVERIFY2(load(older, read, write, &error), qPrintable(error));
    QCOMPARE(read.cell(0, ReadCol::Swap), QStringLiteral("N"));
    QCOMPARE(read.cell(0, ReadCol::Swap_Word), QStringLiteral("N"));
    QCOMPARE(read.cell(0, ReadCol::Mnemonic), QStringLiteral("m"));
    QCOMPARE(write.cell(0, WriteCol::Swap), QStringLiteral("N"));
    QCOMPARE(write.cell(0, WriteCol::Swap_Word), QStringLiteral("N"));
    QCOMPARE(write.cell(0, WriteCol::Mnemonic), QStringLiteral("w"));
}

// Each row is a file that fails to load, the Slave IDs that must still be in each grid afterwards,
// and the start of the reason. The lists show that rows are kept up to and including the failing
// one: the row without Mnemonic, Slave ID 4, is in the grid, and the row after it is not.
void TestSetAccess::loadFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readSlaves"); // Slave IDs of the Read rows loaded before the failure
    QTest::addColumn<QString>("writeSlaves");
    QTest::addColumn<QString>("reason"); // its start

    // Template row with a %1 placeholder for the Slave ID; it has no OnChange, so it is complete
    // only in the Read table.
    const QByteArray row = "<row Slave_ID=\"%1\" Type=\"T\" Address=\"1\" NPoint=\"1\" PollTime=\"1\" "
                           "MaxError=\"0\" Position=\"0\" Bit=\"0\" Mnemonic=\"m\"/>";
    const auto readRow = [&](int slave) { return QByteArray(row).replace("%1", QByteArray::number(slave)); };
    QTest::newRow("not xml") << QByteArray("<EtherNetIP_to_Modbus><Modbus_Read>") << ""
                             << ""
                             << "it is not well-formed XML: ";
    QTest::newRow("no read section") << QByteArray(
                                            "<EtherNetIP_to_Modbus><Modbus_Write/></EtherNetIP_to_Modbus>")
                                     << ""
                                     << ""
                                     << "the element Modbus_Read is missing";
    QTest::newRow("no write section") << QByteArray("<EtherNetIP_to_Modbus><Modbus_Read>" + readRow(3) +
                                                    "</Modbus_Read></EtherNetIP_to_Modbus>")
                                      << "3"
                                      << ""
                                      << "the element Modbus_Write is missing";
    QTest::newRow("row without mnemonic")
        << QByteArray("<EtherNetIP_to_Modbus><Modbus_Read>" + readRow(3) +
                      readRow(4).replace(" Mnemonic=\"m\"", "") + readRow(5) +
                      "</Modbus_Read><Modbus_Write/></EtherNetIP_to_Modbus>")
        << "3,4"
        << ""
        << "row 2 of Modbus_Read has no attribute Mnemonic";
    // A write row lacks OnChange, which only Write rows have.
    QTest::newRow("write row without on change")
        << QByteArray("<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write>" + readRow(8) +
                      "</Modbus_Write></EtherNetIP_to_Modbus>")
        << ""
        << "8"
        << "row 1 of Modbus_Write has no attribute OnChange";
    // An XML declaration before the root element is refused, not skipped.
    QTest::newRow("declaration first")
        << QByteArray("<?xml version=\"1.0\"?><EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write/>"
                      "</EtherNetIP_to_Modbus>")
        << ""
        << ""
        << "its first node is not the element EtherNetIP_to_Modbus";
    // Builds SetAccess::Rows + 1 Read rows; only the first SetAccess::Rows are expected in the
    // grid, so the expected list numbers them 1 upward and stops one short.
    QByteArray many = "<EtherNetIP_to_Modbus><Modbus_Read>";
    QStringList all;
    for (int r = 1; r <= SetAccess::Rows + 1; ++r) {
        many += readRow(r);
        if (r <= SetAccess::Rows)
            all.append(QString::number(r));
    }
    QTest::newRow("more rows than the grid")
        << QByteArray(many + "</Modbus_Read><Modbus_Write/></EtherNetIP_to_Modbus>")
        << all.join(QLatin1Char(',')) << ""
        << "Modbus_Read holds more than 512 rows";
}

void TestSetAccess::loadFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readSlaves);
    QFETCH(QString, writeSlaves);
    QFETCH(QString, reason);
    GridModel read = readGrid();
    GridModel write = writeGrid();
    QString error;
    // load must fail, and its reason need only start with the expected text, so parser details
    // after "not well-formed XML: " are not compared.
    QVERIFY(!load(bytes, read, write, &error));
    QVERIFY2(error.startsWith(reason), qPrintable(error));
    // Collects column 1 from the top until its first empty cell, giving the Slave IDs in the form
    // the data rows list them.
    const auto slaves = [](const GridModel &grid) {
        QStringList ids;
        for (int r = 0; r < grid.rowCount() && !grid.cell(r, 1).isEmpty(); ++r)
            ids.append(grid.cell(r, 1));
        return ids.join(QLatin1Char(','));
    };
    QCOMPARE(slaves(read), readSlaves);
    QCOMPARE(slaves(write), writeSlaves);
}

void TestSetAccess::incompleteFileAsksBeforeItIsReplaced()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    world.state.ModbusAccessFile = world.path("Modbus_Access.xml");
    QByteArray damaged = SampleFile;
    damaged.replace(" Mnemonic=\"T1\"", "");
    // The first Read row of this copy lacks Mnemonic, so the dialog's load stops at row 1.
    world.writeFile("Modbus_Access.xml", damaged);
    TFSetAccess dialog(world.context);
    withModal(
        [&] { QCOMPARE(dialog.exec(), int(QDialog::Rejected)); },
        [&](QDialog *) {
            // Reported on showing, with the rows read up to the gap on screen.
            QCOMPARE(world.messages.texts(),
                     QStringList{"Modbus_Access.xml could not be read completely: row 1 of Modbus_Read has "
                                 "no attribute Mnemonic. The rows read so far are shown."});
            QCOMPARE(dialog.readModel->cell(0, ReadCol::Slave_ID), QStringLiteral("1"));
            QCOMPARE(dialog.readModel->cell(1, ReadCol::Slave_ID), QString());
            // No keeps the file and the dialog.
            world.messages.shown.clear();
            // The question about replacing appears only because the showing's load was incomplete;
            // after a complete load OK saves without asking, as the last showing in this test
            // expects.
            dialog.findChild<QPushButton *>("Btn_OK")->click();
            QCOMPARE(world.messages.texts(),
                     QStringList{"Modbus_Access.xml could not be read completely; replace it with the rows "
                                 "shown?"});
            QCOMPARE(world.messages.shown.first().icon, Messages::QuestionIcon::Warning);
            QVERIFY(dialog.isVisible());
        });
    // The damaged file is still on disk after the dialog was rejected.
    QCOMPARE(world.readFile("Modbus_Access.xml"), damaged);

    // Yes replaces it; the next showing reads it whole and asks nothing.
    world.messages.shown.clear();
    // One Yes is queued for the replace question; the showing reports the incomplete file again
    // first, so two messages are shown in all.
    world.messages.answers = {true};
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Accepted)); },
              [&](QDialog *) { dialog.findChild<QPushButton *>("Btn_OK")->click(); });
    QCOMPARE(world.messages.shown.size(), 2);
    const QByteArray replaced = world.readFile("Modbus_Access.xml");
    // Only the one row read before the gap is written.
    QCOMPARE(replaced.count("<row "), 1);
    world.messages.shown.clear();
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Accepted)); },
              [&](QDialog *) { dialog.findChild<QPushButton *>("Btn_OK")->click(); });
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(world.readFile("Modbus_Access.xml"), replaced);
}

// U+0001 is a control character that XML 1.0 does not allow, so OK refuses it with a message
// naming the table, the 1-based row and the column, keeps the dialog open and leaves the file as
// it was.
void TestSetAccess::unwritableCharacterIsRefused()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    world.state.ModbusAccessFile = world.path("Modbus_Access.xml");
    world.writeFile("Modbus_Access.xml", SampleFile);
    TFSetAccess dialog(world.context);
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Rejected)); },
              [&](QDialog *) {
                  world.messages.shown.clear();
                  dialog.writeModel->setCell(0, WriteCol::Mnemonic, QStringLiteral("Pump\u0001"));
                  dialog.findChild<QPushButton *>("Btn_OK")->click();
                  QVERIFY(dialog.isVisible());
              });
    QCOMPARE(world.messages.texts(),
             QStringList{
                 "Modbus Write: row 1, column Mnemonic holds a character that cannot be saved in the file."});
    QCOMPARE(world.readFile("Modbus_Access.xml"), SampleFile);
}

void TestSetAccess::showingLoadsTheFileAndOkSavesIt()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    world.state.ModbusAccessFile = world.path("PROJECTS/P/ModbusAccess.xml");
    world.writeFile("PROJECTS/P/ModbusAccess.xml", SampleFile);
    TFSetAccess dialog(world.context);
    // QAbstractItemModelTester checks each model's signals and indexes while the dialog loads,
    // edits and saves, failing the test through QtTest on any inconsistency.
    QAbstractItemModelTester readTester(dialog.readModel,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester writeTester(dialog.writeModel,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto *pages = dialog.findChild<QTabWidget *>("PageControl1");
    auto *readView = dialog.findChild<QTableView *>("ACG_Modbus_Read");
    // The Format column exists in both models but is hidden in both views.
    QVERIFY(readView->isColumnHidden(ReadCol::Format));
    QVERIFY(dialog.findChild<QTableView *>("ACG_Modbus_Write")->isColumnHidden(WriteCol::Format));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Modbus Access"));
    QCOMPARE(dialog.readModel->headerData(ReadCol::Swap_Word, Qt::Horizontal), QVariant("Swap Word"));

    // Leftovers of an earlier showing are gone at the next one.
    dialog.writeModel->setCell(5, WriteCol::Slave_ID, QStringLiteral("99"));
    // Page 1 is selected before showing so that the check inside can see each showing return to
    // page 0.
    pages->setCurrentIndex(1);
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Accepted)); },
              [&](QDialog *) {
                  QCOMPARE(pages->currentIndex(), 0);
                  QCOMPARE(dialog.NByte_IN, 1024);
                  // The Position column's list ends at 1023, one less than NByte_IN.
                  QCOMPARE(dialog.readModel->column(ReadCol::Position).items.last(), QStringLiteral("1023"));
                  // Column 0 numbers the rows, so row index 511 shows 512.
                  QCOMPARE(dialog.readModel->cell(511, 0), QStringLiteral("512"));
                  QCOMPARE(dialog.writeModel->cell(5, WriteCol::Slave_ID), QString());
                  QCOMPARE(dialog.readModel->cell(1, ReadCol::Type), QStringLiteral("Coil Status"));
                  // A list cell offers only its items.
                  readView->setCurrentIndex(dialog.readModel->index(0, ReadCol::Type));
                  readView->edit(readView->currentIndex());
                  auto *list = readView->findChild<QComboBox *>();
                  QVERIFY(list);
                  QVERIFY(!list->isEditable());
                  // Item index 3 of the four is Input Register, as the expected file below shows.
                  QCOMPARE(list->count(), 4);
                  QCOMPARE(list->currentText(), QStringLiteral("Holding Register"));
                  list->setCurrentIndex(3);
                  readView->setCurrentIndex(dialog.readModel->index(0, ReadCol::Address)); // commits the edit
                  // Checking the box through CheckStateRole stores Y in the cell, which is what
                  // the saved Swap_Word attribute then holds.
                  dialog.readModel->setData(dialog.readModel->index(0, ReadCol::Swap_Word), Qt::Checked,
                                            Qt::CheckStateRole);
                  dialog.findChild<QPushButton *>("Btn_OK")->click();
              });
    QVERIFY(world.messages.shown.isEmpty());
    // The saved file must differ from SampleFile only in these two edits; every other byte, row 2
    // and the Write row included, is written back unchanged.
    QByteArray expected = SampleFile;
    expected.replace("Type=\"Holding Register\" Address=\"100\"", "Type=\"Input Register\" Address=\"100\"");
    expected.replace("Swap=\"Y\" Swap_Word=\"N\"", "Swap=\"Y\" Swap_Word=\"Y\"");
    QCOMPARE(world.readFile("PROJECTS/P/ModbusAccess.xml"), expected);
}

void TestSetAccess::failedCheckKeepsTheDialogOpen()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    world.state.ModbusAccessFile = world.path("ModbusAccess.xml");
    TFSetAccess dialog(world.context);
    withModal(
        [&] { QCOMPARE(dialog.exec(), int(QDialog::Rejected)); },
        [&](QDialog *) {
            // No file exists at the start, so the dialog opens empty; this Read row with Slave ID
            // 0 fails on OK.
            setRow(*dialog.readModel, Table::Read, 0, Poll{"0", "Coil Status", "0", "1", "1", "0", "0", "0"});
            dialog.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
            dialog.findChild<QPushButton *>("Btn_OK")->click();
            QVERIFY(dialog.isVisible());
            // The dialog stays on the page the user is on.
            QCOMPARE(dialog.findChild<QTabWidget *>("PageControl1")->currentIndex(), 1);
        });
    // Exactly one message: row 1 and the same error text the checks test expects for Slave ID 0.
    QCOMPARE(world.messages.texts(), QStringList{"Error row 1" + world.state.texts[277]});
    // A failed check writes nothing, not even an empty file.
    QVERIFY(!QFileInfo::exists(world.state.ModbusAccessFile));
}

void TestSetAccess::cancelWritesNothing()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    world.state.ModbusAccessFile = world.path("ModbusAccess.xml");
    world.writeFile("ModbusAccess.xml", SampleFile);
    TFSetAccess dialog(world.context);
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Rejected)); },
              [&](QDialog *) {
                  dialog.readModel->setCell(0, ReadCol::Mnemonic, QStringLiteral("changed"));
                  // Cancel rejects the dialog, drops the edited Mnemonic and shows no message.
                  dialog.findChild<QPushButton *>("Btn_Cancel")->click();
              });
    QCOMPARE(world.readFile("ModbusAccess.xml"), SampleFile);
    QVERIFY(world.messages.shown.isEmpty());
}

void TestSetAccess::okWithoutAFileNameIsReported()
{
    // This variant never names the file: OK must not close as if the table had been saved.
    TestWorld world;
    Build_English_Texts(world.state.texts);
    TFSetAccess dialog(world.context);
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Rejected)); },
              [&](QDialog *) {
                  setRow(*dialog.readModel, Table::Read, 0, GoodRead);
                  dialog.findChild<QPushButton *>("Btn_OK")->click();
                  QVERIFY(dialog.isVisible());
              });
    // The missing file name is reported as a single error; the showing itself reported nothing.
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown.first().kind, FakeMessages::Kind::Error);

    // A folder where the file must go: it cannot be read, which the showing reports; OK asks before
    // replacing it, and on Yes the write fails, is reported, and the dialog stays open.
    world.messages.shown.clear();
    world.messages.answers = {true};
    world.state.ModbusAccessFile = world.path("blocked");
    QDir().mkpath(world.state.ModbusAccessFile);
    withModal([&] { QCOMPARE(dialog.exec(), int(QDialog::Rejected)); },
              [&](QDialog *) {
                  dialog.findChild<QPushButton *>("Btn_OK")->click();
                  QVERIFY(dialog.isVisible());
              });
    // Three messages in order: the load report, the replace question and the write error; the
    // directory is left in place.
    QCOMPARE(world.messages.shown.size(), 3);
    QCOMPARE(world.messages.shown[0].text,
             QStringLiteral("blocked could not be read completely: it cannot be "
                            "opened (not a file). The rows read so far are shown."));
    QCOMPARE(world.messages.shown[1].kind, FakeMessages::Kind::Question);
    QCOMPARE(world.messages.shown[2].kind, FakeMessages::Kind::Error);
    QVERIFY(QFileInfo(world.state.ModbusAccessFile).isDir());
}

void TestSetAccess::insertAndDeleteRows()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    TFSetAccess dialog(world.context);
    withModal([&] { dialog.exec(); },
              [&](QDialog *) {
                  GridModel &write = *dialog.writeModel;
                  // Each Write row's Mnemonic holds its own 1-based number, so every shift can be
                  // read off the cells; row 512 being filled is what makes Insert ask.
                  for (int r = 0; r < SetAccess::Rows; ++r)
                      write.setCell(r, WriteCol::Mnemonic, QString::number(r + 1));
                  auto *pages = dialog.findChild<QTabWidget *>("PageControl1");
                  auto *view = dialog.findChild<QTableView *>("ACG_Modbus_Write");
                  pages->setCurrentIndex(1);
                  view->setCurrentIndex(write.index(2, WriteCol::Type));

                  // Inserting while row 512 is filled would drop it: asked first, No changes nothing.
                  world.messages.answers = {false, true};
                  dialog.findChild<QPushButton *>("Btn_InsRow")->click();
                  QCOMPARE(
                      world.messages.last(),
                      QStringLiteral("Modbus Write: row 512 is filled and would be lost by inserting a row. "
                                     "Insert the row?"));
                  QCOMPARE(world.messages.shown.last().icon, Messages::QuestionIcon::Warning);
                  QCOMPARE(write.cell(2, WriteCol::Mnemonic), QStringLiteral("3"));
                  QCOMPARE(write.cell(511, WriteCol::Mnemonic), QStringLiteral("512"));
                  dialog.findChild<QPushButton *>("Btn_InsRow")->click();
                  QCOMPARE(write.cell(2, WriteCol::Mnemonic), QString());
                  QCOMPARE(write.cell(3, WriteCol::Mnemonic), QStringLiteral("3"));
                  // Inserting at row 3 pushes every row below it down one and drops the old row
                  // 512, so the last row now holds 511 while column 0 still numbers it 512.
                  QCOMPARE(write.cell(511, WriteCol::Mnemonic), QStringLiteral("511"));
                  QCOMPARE(write.cell(511, 0), QStringLiteral("512"));

                  // With the last row empty, Insert asks nothing.
                  write.setCell(511, WriteCol::Mnemonic, QString());
                  world.messages.shown.clear();
                  dialog.findChild<QPushButton *>("Btn_InsRow")->click();
                  QVERIFY(world.messages.shown.isEmpty());
                  QCOMPARE(write.cell(3, WriteCol::Mnemonic), QString());
                  QCOMPARE(write.cell(4, WriteCol::Mnemonic), QStringLiteral("3"));
                  world.messages.answers = {true};
                  // Delete removes the current row, still row 3, which is empty, so the 3 moves up
                  // from row 5 to row 4.
                  dialog.findChild<QPushButton *>("Btn_DelRow")->click();
                  QCOMPARE(write.cell(3, WriteCol::Mnemonic), QStringLiteral("3"));

                  // Delete asks first; No keeps the row.
                  world.messages.answers = {false, true};
                  dialog.findChild<QPushButton *>("Btn_DelRow")->click();
                  // The question ends with the 1-based number of the current row.
                  QCOMPARE(world.messages.last(), world.state.texts[295] + "3");
                  QCOMPARE(write.cell(2, WriteCol::Mnemonic), QString());
                  dialog.findChild<QPushButton *>("Btn_DelRow")->click();
                  QCOMPARE(write.cell(2, WriteCol::Mnemonic), QStringLiteral("3"));
                  // Deleting leaves an empty row at the end, still numbered 512 in column 0.
                  QCOMPARE(write.cell(511, WriteCol::Mnemonic), QString());
                  QCOMPARE(write.cell(511, 0), QStringLiteral("512"));
                  // The other table is untouched.
                  QCOMPARE(dialog.readModel->cell(2, ReadCol::Mnemonic), QString());
              });
}

void TestSetAccess::mainWindowOpensTheEditor()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    // A project folder and a configuration naming it as the last project, from which the window
    // sets the path of the Modbus access file.
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    world.writeFile("Fabrion.xml", "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj>"
                                   "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    // An editor of another variant: created when first asked for, not at start-up.
    QVERIFY(!window.FSetAccess);
    auto *button = window.findChild<QPushButton *>("Btn_ModM_SetAccess");
    // The button is hidden in this setup, yet clicking it below still opens the editor.
    QVERIFY(button->isHidden());
    // Named in the configuration, so that OK has a file to write.
    QCOMPARE(world.state.ModbusAccessFile, world.state.ProjectsDir + "/Plant4/Modbus_Access.xml");
    // The dialog shown modally on the click must be the object the window now keeps in FSetAccess.
    withModal([&] { button->click(); },
              [&](QDialog *dialog) {
                  QVERIFY(window.FSetAccess);
                  QCOMPARE(dialog, static_cast<QDialog *>(window.FSetAccess));
              });

    // The family's accessor gives the same window for the Modbus member.
    QCOMPARE(window.tableEditor(SetAccess::description()), static_cast<TFTableEditor *>(window.FSetAccess));

    // Changing this text entry and calling Change_Language must retitle the first tab of the
    // editor already created.
    world.state.texts.set(253, QStringLiteral("Lesen"));
    window.Change_Language();
    QCOMPARE(window.FSetAccess->findChild<QTabWidget *>("PageControl1")->tabText(0), QStringLiteral("Lesen"));
}

namespace {

CliRun runCli(const QStringList &args)
{
    // Runs the command-line tool's check command with the given arguments and returns its exit
    // code, standard output and standard error.
    return runFabrionCli(QStringLiteral("check"), args);
}

} // namespace

// Each row is the file to place in the folder, the expected exit code and the expected standard
// output. A folder without the file and a passing file both give 0 and no output; each failure
// gives 1 and one line made of the file name, a colon and the message.
void TestSetAccess::commandLineChecksAsOkDoes_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");

    QTest::newRow("no file") << QByteArray() << 0 << "";
    QTest::newRow("passes") << SampleFile << 0 << "";
    QByteArray slave0 = SampleFile;
    // Setting the second Read row's Slave ID to 0 gives a file that loads completely but fails the
    // checks.
    slave0.replace("<row Slave_ID=\"2\"", "<row Slave_ID=\"0\"");
    QTest::newRow("read slave 0")
        << slave0 << 1
        << "Modbus_Access.xml: Error row 2!! [Modbus Read] Slave ID must be between 1 "
           "and 247\n";
    QByteArray gap = SampleFile;
    // Blanks the second Read row's Slave ID and appends a third Read row with Slave ID 4 and empty
    // cells, so that row is data below a blank key.
    gap.replace("<row Slave_ID=\"2\"", "<row Slave_ID=\"\"");
    gap.replace("</Modbus_Read>", "<row Slave_ID=\"4\" Type=\"\" Address=\"\" NPoint=\"\" PollTime=\"\" "
                                  "MaxError=\"\" Position=\"\" Bit=\"\" Mnemonic=\"\"/></Modbus_Read>");
    QTest::newRow("row below a blank key") << gap << 1
                                           << "Modbus_Access.xml: Modbus Read: row 3 holds data below the "
                                              "first row without Slave ID; it would not "
                                              "be saved.\n";
    // An incomplete file counts as a failure here, with the load report as its message.
    QTest::newRow("not read completely")
        << QByteArray("<EtherNetIP_to_Modbus><Modbus_Read/></EtherNetIP_to_Modbus>") << 1
        << "Modbus_Access.xml: Modbus_Access.xml could not be read completely: the element Modbus_Write is "
           "missing. The rows read so far are shown.\n";
}

void TestSetAccess::commandLineChecksAsOkDoes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    TestWorld world;
    QDir().mkpath(world.path("cfg"));
    if (!file.isEmpty())
        world.writeFile("cfg/Modbus_Access.xml", file);
    const CliRun run = runCli({world.path("cfg")});
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, exitCode);
    // Standard error must stay empty even when the check fails.
    QVERIFY(run.err.isEmpty());
}

void TestSetAccess::commandLineListsTheFiles()
{
    TestWorld world;
    // --list prints one tab-separated line per editor with its file name and exits with 0.
    const CliRun list = runCli({QStringLiteral("--list"), world.path(QString())});
    QCOMPARE(list.exitCode, 0);
    QVERIFY2(list.out.split(QLatin1Char('\n')).contains(QStringLiteral("TFSetAccess\tModbus_Access.xml")),
             qPrintable(list.out));
    // No arguments, a folder that does not exist, two folders and an unknown option must each end
    // with exit code 2.
    for (const QStringList &wrong : {QStringList{}, QStringList{world.path("missing")},
                                     QStringList{world.path(QString()), world.path(QString())},
                                     QStringList{QStringLiteral("--lost"), world.path(QString())}})
        QCOMPARE(runCli(wrong).exitCode, 2);
}

QTEST_MAIN(TestSetAccess)
#include "tst_setaccess.moc"
