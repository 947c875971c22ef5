// The windows of the family's members: the byte maps and offsets (not plain grids), the SNMP trap editor
// with its additions, and every member opened from the main window.

#include "shell/ui/UFabrioneFirmWare.h"
#include "support/FabrionCli.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"
#include "tables/CanFrames.h"
#include "tables/ConfigurationFiles.h"
#include "tables/FamilyMembers.h"
#include "tables/SnmpTrap.h"
#include "tables/ui/UDefOffset.h"
#include "tables/ui/USNMP_Trap_Access.h"
#include "tables/ui/UTableEditor.h"
#include "tables/ui/U_Rec_Info.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// A world with an active configuration "P" and the English texts.
struct ConfiguredWorld : TestWorld {
    // The texts, project name and directory are set first, and the directory is created, before
    // assignConfigurationFiles runs. Paths are assigned only once ProjectDir is known, so every
    // file the editors read or write lands in PROJECTS/P.
    ConfiguredWorld()
    {
        Build_English_Texts(state.texts);
        state.ProjectName = QStringLiteral("P");
        state.ProjectDir = path(QStringLiteral("PROJECTS/P"));
        QDir().mkpath(state.ProjectDir);
        assignConfigurationFiles(state);
    }
    // Gives a file's path relative to the world root; write, read and exists go through it, and
    // path() makes it absolute.
    QString file(ConfigFile f) const { return QStringLiteral("PROJECTS/P/") + configurationFile(f).fileName; }
    void write(ConfigFile f, const QByteArray &bytes) const { writeFile(file(f), bytes); }
    QByteArray read(ConfigFile f) const { return readFile(file(f)); }
    bool exists(ConfigFile f) const { return QFileInfo::exists(path(file(f))); }
};

// Sends a focus-out event, as when the user tabs away, so the line edit's leave handling checks
// and applies the typed text.
void leave(QLineEdit *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// Saves a PNG of the window only when the screenshot directory variable is set, so ordinary runs
// write no files.
void saveShot(QWidget *window, const QString &name)
{
    if (const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR"); !shots.isEmpty())
        window->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Two receive frames: 0x180 with eight bytes and 0x181 with two. The send test renames every
// Receive in it to Send.
const QByteArray ReceiveFrames =
    "<PROFINET_to_Receive_CAN><Receive_Frames>"
    "<row Cob_Id=\"0x180\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "</Receive_Frames></PROFINET_to_Receive_CAN>";

} // namespace

// Each slot opens one member window or the main window on a fresh test world and drives it through
// its widgets, found by object name.
class TestMemberEditors : public QObject {
    Q_OBJECT

private slots:
    void byteMapShowsFramesAndChecksBoxes();
    void receiveMapRefusesATargetUsedTwiceOnOk();
    void byteMapAsksBeforeReplacingAPartlyReadFile();
    void offsetsPerNodeAndTheOutputCheck();
    void snmpNumberingCopyPasteAndHints();
    void snmpEnterJumpAndTitleDoubleClick();
    void everyMemberWindowShowsAndSaves();
    void mainWindowOpensEachMemberFromItsHiddenButton();
    void commandLineChecksEveryMember();
};

void TestMemberEditors::byteMapShowsFramesAndChecksBoxes()
{
    ConfiguredWorld world;
    // PROFINET_NB_OUT 16 gives Num_Byte_Max 16, so byte targets 0..15 are accepted, as the later
    // error message states.
    world.writeFile(
        QStringLiteral("PROJECTS/P/ParGen.xml"),
        "<Par_Gen><PROFINET_NB_IN>8</PROFINET_NB_IN><PROFINET_NB_OUT>16</PROFINET_NB_OUT></Par_Gen>");
    world.write(ConfigFile::CanRecFrames, ReceiveFrames);
    // The second map row stores 9 in B3, although its frame has only two bytes.
    world.write(ConfigFile::CanRecInfo,
                "<Receive_Frames_Info>"
                "<row B1=\"1\" B2=\"2\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
                "<row B1=\"3\" B2=\"4\" B3=\"9\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
                "</Receive_Frames_Info>");
    TF_Rec_Info dialog(world.context);
    dialog.show();
    // No message box appears, so both files were read completely.
    QVERIFY(world.messages.shown.isEmpty());
    QCOMPARE(dialog.Num_Byte_Max, 16);
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ListBox1"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("0x181"));
    auto *edit1 = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *edit3 = dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"));
    QCOMPARE(edit1->text(), QStringLiteral("1"));
    // A stored -1 is shown as "none", and byte 3 of the eight-byte frame stays editable.
    QCOMPARE(edit3->text(), QStringLiteral("none"));
    QVERIFY(edit3->isEnabled());
    saveShot(&dialog, QStringLiteral("member-TF_Rec_Info"));

    // The two-byte frame: byte 3 is not in use, and its stored 9 is not read.
    list->setCurrentRow(1);
    // For the two-byte frame, byte 3's edit is disabled and its not-in-use label is shown. The
    // stored 9 is replaced by -1 in the frame's data, not merely hidden.
    QCOMPARE(edit1->text(), QStringLiteral("3"));
    QVERIFY(!edit3->isEnabled());
    QCOMPARE(edit3->text(), QStringLiteral("none"));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("L_NotInUse3"))->isVisibleTo(&dialog));
    QCOMPARE(dialog.frames[1].info.Pos[2], -1);

    // 16 is one past the top of 0..15: a message names the range and the stored value stays 3.
    edit1->setText(QStringLiteral("16"));
    leave(edit1);
    QCOMPARE(world.messages.last(),
             QStringLiteral("Error Byte 1!! Value have to be between 0 to 15 or none"));
    QCOMPARE(dialog.frames[1].info.Pos[0], 3);
    // $F is read as hexadecimal 15 and stored.
    edit1->setText(QStringLiteral("$F"));
    leave(edit1);
    QCOMPARE(dialog.frames[1].info.Pos[0], 15);

    // OK saves the map, and B3 of the second row is written as -1 because the unused byte was
    // reset on display.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(
        world.read(ConfigFile::CanRecInfo),
        QByteArray("<Receive_Frames_Info>"
                   "<row B1=\"1\" B2=\"2\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
                   "<row B1=\"15\" B2=\"4\" B3=\"-1\" B4=\"-1\" B5=\"-1\" B6=\"-1\" B7=\"-1\" B8=\"-1\"/>"
                   "</Receive_Frames_Info>\r\n"));
}

void TestMemberEditors::receiveMapRefusesATargetUsedTwiceOnOk()
{
    // The same steps run once for the receive map and once for the send map, each on a fresh
    // world.
    for (const bool receive : {true, false}) {
        ConfiguredWorld world;
        QByteArray frames = ReceiveFrames;
        // replace changes every occurrence, element names included, so the frames file fits the
        // send member's root.
        if (!receive)
            frames.replace("Receive", "Send");
        world.write(receive ? ConfigFile::CanRecFrames : ConfigFile::CanSendFrames, frames);
        std::unique_ptr<TFCanByteMap> dialog;
        if (receive)
            dialog = std::make_unique<TF_Rec_Info>(world.context);
        else
            dialog = std::make_unique<TF_Sen_Info>(world.context);
        dialog->show();
        // With no ParGen.xml in this world, the maximum byte is 1439 for both maps.
        QCOMPARE(dialog->Num_Byte_Max, 1439);
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"));
        auto *edit2 = dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        // Frame 0x180's byte 2 gets 10, and frame 0x181's byte 1 gets 0x0A, the same target
        // written in hex.
        edit2->setText(QStringLiteral("10"));
        leave(edit2);
        list->setCurrentRow(1);
        auto *edit1 = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        edit1->setText(QStringLiteral("0x0A"));
        leave(edit1);
        // Frame 0 is selected again before OK, so the check runs on data stored from both frames,
        // not on the current edit.
        list->setCurrentRow(0);
        dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
        const ConfigFile map = receive ? ConfigFile::CanRecInfo : ConfigFile::CanSenInfo;
        // Only the receive map refuses a target used twice. Its message names 0x181 first, the
        // selection moves to that frame, no map file is written and the dialog stays open.
        if (receive) {
            QCOMPARE(
                world.messages.last(),
                QStringLiteral(
                    "Error!! The Byte 10 is used in COB ID 0x181 in Byte 1 and in COB ID 0x180 in Byte 2"));
            QCOMPARE(list->currentRow(), 1); // the second use is shown
            QVERIFY(!world.exists(map));
            QVERIFY(dialog->isVisible());
        } else {
            QVERIFY(world.messages.shown.isEmpty());
            // The send map saves without a message, and the two-byte frame's row holds 10 in B1
            // and -1 in B2.
            QVERIFY(world.read(map).contains("<row B1=\"10\" B2=\"-1\""));
        }
    }
}

void TestMemberEditors::byteMapAsksBeforeReplacingAPartlyReadFile()
{
    ConfiguredWorld world;
    // One send frame with a single byte.
    world.write(ConfigFile::CanSendFrames,
                "<PROFINET_to_Send_CAN><Send_Frames>"
                "<row Cob_Id=\"1\" Dimension=\"1\"/></Send_Frames></PROFINET_to_Send_CAN>");
    // The map row has B2 but no B1, the one byte the frame needs, so reading stops partway.
    world.write(ConfigFile::CanSenInfo, "<Send_Frames_Info><row B2=\"3\"/></Send_Frames_Info>");
    TF_Sen_Info dialog(world.context);
    dialog.show();
    // Exactly one message is shown when the dialog opens, telling the user that the rows read so
    // far are shown.
    QCOMPARE(world.messages.shown.size(), 1);
    // The frame has one byte, and the map's row lacks B1.
    QCOMPARE(world.messages.last(),
             QString(configurationFile(ConfigFile::CanSenInfo).fileName) +
                 QStringLiteral(" could not be read completely: row 1 of Send_Frames_Info has no "
                                "attribute B1. The rows read so far are shown."));
    // answers queues the replies to question boxes. No keeps the file untouched and the dialog
    // open.
    world.messages.answers = {false};
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    QVERIFY(world.messages.last().endsWith(
        QStringLiteral("could not be read completely; replace it with the rows shown?")));
    QCOMPARE(world.read(ConfigFile::CanSenInfo),
             QByteArray("<Send_Frames_Info><row B2=\"3\"/></Send_Frames_Info>"));
    QVERIFY(dialog.isVisible());
    // Yes replaces the file with the rows shown, in which the missing B1 is saved as -1.
    world.messages.answers = {true};
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(world.read(ConfigFile::CanSenInfo).startsWith("<Send_Frames_Info><row B1=\"-1\""));
}

void TestMemberEditors::offsetsPerNodeAndTheOutputCheck()
{
    ConfiguredWorld world;
    // Two DeviceNet nodes: ID 3 with 2 input and 2 output bytes, ID 5 with 1 input and 3 output
    // bytes.
    world.write(
        ConfigFile::DNet,
        "<DNET_Net>"
        "<row ID=\"3\" NB_IN=\"2\" NB_OUT=\"2\" Reset_DeviceNet=\"N\" Reset_PROFINET=\"N\" Mnemonic=\"a\"/>"
        "<row ID=\"5\" NB_IN=\"1\" NB_OUT=\"3\" Reset_DeviceNet=\"N\" Reset_PROFINET=\"N\" Mnemonic=\"b\"/>"
        "</DNET_Net>");
    // The offset file holds a Nodo_DNET only for the first node, so node 5 starts from defaults.
    world.write(ConfigFile::DefOffset,
                "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"0\" Mnemonic=\"i0\"/>"
                "<row Offset=\"None\" Mnemonic=\"\"/></ByteIN><ByteOUT><row Offset=\"10\" "
                "Mnemonic=\"o0\"/><row Offset=\"11\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET>"
                "</Define_Offset>");
    TFDefOffset dialog(world.context);
    // The model tester is attached before show, so it checks the output model's signals while the
    // dialog fills and refills it.
    QAbstractItemModelTester tester(dialog.byteOutModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog.show();
    QVERIFY(world.messages.shown.isEmpty());
    auto *nodes = dialog.findChild<QTableWidget *>(QStringLiteral("ACG_DN_Slaves"));
    QCOMPARE(nodes->rowCount(), 2);
    QCOMPARE(nodes->item(1, 0)->text(), QStringLiteral("5"));
    QCOMPARE(dialog.byteOutModel->rowCount(), 2);
    QCOMPARE(dialog.byteOutModel->cell(0, 1), QStringLiteral("10"));
    // The offset column offers 1440 choices in all, as the trailing comment lists them.
    QCOMPARE(dialog.byteOutModel->column(1).items.size(), 1440); // "None" and 0 .. 1438
    saveShot(&dialog, QStringLiteral("member-TFDefOffset"));

    // An edit of node 3 survives selecting node 5, whose input may repeat node 3's input offset and
    // whose output may not repeat its output offset.
    dialog.byteOutModel->setCell(1, 2, QStringLiteral("kept"));
    nodes->setCurrentCell(1, 0);
    // Node 5 shows its own three output rows, all None because the file has no entry for it.
    QCOMPARE(dialog.byteOutModel->rowCount(), 3);
    QCOMPARE(dialog.byteOutModel->cell(0, 1), QStringLiteral("None"));
    // Input offset 0 repeats node 3's input and is allowed. Output 11 repeats node 3's output byte
    // 1 and is refused on OK.
    dialog.byteInModel->setCell(0, 1, QStringLiteral("0"));
    dialog.byteOutModel->setCell(2, 1, QStringLiteral("11"));
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    // The message gives zero-based byte indices, and the dialog switches to the ByteOUT page so
    // the clash is visible.
    QCOMPARE(world.messages.last(),
             QStringLiteral("Error in ByteOUT! The same byte of EtherNet/IP is used in two bytes DeviceNet\n"
                            "(First ID = 3 Byte = 1, Second ID = 5 Byte = 2)"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 1);

    // 12 is unused, so OK saves both nodes. Node 5's rows are written with None where nothing was
    // set, and node 3's edited mnemonic is kept.
    dialog.byteOutModel->setCell(2, 1, QStringLiteral("12"));
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(
        world.read(ConfigFile::DefOffset),
        QByteArray(
            "<Define_Offset><Nodo_DNET><ByteIN><row Offset=\"0\" Mnemonic=\"i0\"/><row Offset=\"None\" "
            "Mnemonic=\"\"/></ByteIN><ByteOUT><row Offset=\"10\" Mnemonic=\"o0\"/><row Offset=\"11\" "
            "Mnemonic=\"kept\"/></ByteOUT></Nodo_DNET><Nodo_DNET><ByteIN><row Offset=\"0\" "
            "Mnemonic=\"\"/></ByteIN><ByteOUT><row Offset=\"None\" Mnemonic=\"\"/><row Offset=\"None\" "
            "Mnemonic=\"\"/><row Offset=\"12\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET></Define_Offset>\r\n"));
}

void TestMemberEditors::snmpNumberingCopyPasteAndHints()
{
    using namespace SnmpTrap;
    ConfiguredWorld world;
    // A row template whose %1 becomes 1, 2 and 3, giving three enabled rows with the distinct
    // descriptions d1 to d3.
    const QByteArray row =
        "<row Enable=\"Y\" Community_Name=\"Public\" Type=\"Int\" On_Change=\"N\" On_Command=\"N\" "
        "On_Timer=\"N\" Time=\"\" Position=\"0\" Bit=\"0\" NumBits=\"8\" Description=\"d%1\" "
        "IP_Address=\"10.0.0.1\" Conversion=\"None\" Mnemonic=\"\"/>";
    QByteArray rows;
    for (int i = 1; i <= 3; ++i)
        rows += QByteArray(row).replace("%1", QByteArray::number(i));
    // The write table starts empty, which matters for the paste check below.
    world.write(ConfigFile::SnmpTrap,
                "<SNMP_Trap><SNMP_Trap_Read>" + rows + "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
    TFSNMP_Trap_Access dialog(world.context);
    dialog.show();
    QVERIFY(world.messages.shown.isEmpty());
    GridModel &read = *dialog.model(ReadTable);
    GridModel &write = *dialog.model(WriteTable);
    // The dialog opens at a fixed size, which the screenshot relies on.
    QCOMPARE(dialog.size(), QSize(1256, 337));
    saveShot(&dialog, QStringLiteral("snmp-trap-editor-loaded"));

    // Unticking row 2 renumbers 1, empty, 2.
    QVERIFY(read.setData(read.index(1, ReadCol::Enable), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(read.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(read.cell(1, 0), QString());
    QCOMPARE(read.cell(2, 0), QStringLiteral("2"));
    QCOMPARE(read.cell(3, 0), QStringLiteral("3"));

    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    auto *readView = dialog.findChild<QTableView *>(QStringLiteral("ACG_SNMP_Read"));
    auto *writeView = dialog.findChild<QTableView *>(QStringLiteral("ACG_SNMP_Write"));
    auto *copy = dialog.findChild<QPushButton *>(QStringLiteral("Btn_CopyRow"));
    auto *paste = dialog.findChild<QPushButton *>(QStringLiteral("Btn_PasteRow"));
    QCOMPARE(copy->text(), QStringLiteral("Copy Row"));
    QCOMPARE(paste->toolTip(), QStringLiteral("Paste the Copied Fields in the Selected Row"));

    // A row copied from the Read tab cannot be pasted into the Write tab: a message is shown and
    // the write row is left unchanged.
    readView->setCurrentIndex(read.index(0, 2));
    copy->click();
    pages->setCurrentIndex(1);
    writeView->setCurrentIndex(write.index(0, 2));
    paste->click();
    QCOMPARE(world.messages.last(), QStringLiteral("Error!!! Copy a valid row before Paste it"));
    QCOMPARE(write.cell(0, WriteCol::Community_Name), QString());

    // Within the Read tab: into row 4, which is empty.
    pages->setCurrentIndex(0);
    // Pasting into empty row 4 copies row 1's fields, but row 4 keeps its own number.
    readView->setCurrentIndex(read.index(3, 2));
    paste->click();
    QCOMPARE(read.cell(3, ReadCol::Description), QStringLiteral("d1"));
    QCOMPARE(read.cell(3, 0), QStringLiteral("3")); // paste keeps the numbering
    // Into row 2, which is in use: only on Yes.
    readView->setCurrentIndex(read.index(1, 2));
    // Row 2 is in use, so paste asks first; No leaves its description as d2.
    world.messages.answers = {false};
    paste->click();
    QCOMPARE(world.messages.last(), QStringLiteral("Row Already used. Do you want to overwrite the values?"));
    QCOMPARE(read.cell(1, ReadCol::Description), QStringLiteral("d2"));

    // Hints of the visible columns; the hidden Conversion has none, Mnemonic takes the last entry.
    QCOMPARE(dialog.SGA_GridHint(ReadTable, 1),
             QStringLiteral("Enable/Disable the Row with the SNMP Trap Request"));
    QCOMPARE(dialog.SGA_GridHint(ReadTable, ReadCol::Conversion), QString());
    QCOMPARE(dialog.SGA_GridHint(ReadTable, ReadCol::Mnemonic),
             QStringLiteral("Insert a Description of SNMP Trap"));
    QCOMPARE(dialog.SGA_GridHint(WriteTable, WriteCol::Mnemonic),
             QStringLiteral("Insert a Description of SNMP Trap"));
    QCOMPARE(dialog.SGA_GridHint(WriteTable, 0), QString());

    // Two enabled rows share a description now (rows 1 and 4): OK refuses.
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    QCOMPARE(world.messages.last(), QStringLiteral("Error!! The Descriptions must be all differents"));
    read.setCell(3, ReadCol::Description, QStringLiteral("d4"));
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The saved file shows row 2 disabled with its other fields kept.
    QVERIFY(world.read(ConfigFile::SnmpTrap).contains("<row Enable=\"N\" Community_Name=\"Public\""));
}

void TestMemberEditors::snmpEnterJumpAndTitleDoubleClick()
{
    ConfiguredWorld world;
    // The jump option is set before the dialog is built, so the dialog starts with Return moving
    // between cells.
    world.state.JumpFieldTables = true;
    TFSNMP_Trap_Access dialog(world.context);
    dialog.show();
    auto *view = dialog.findChild<QTableView *>(QStringLiteral("ACG_SNMP_Read"));
    view->setCurrentIndex(view->model()->index(SnmpTrap::Rows - 1, SnmpTrap::ReadCol::Mnemonic));
    // Return on the last column of the last row wraps to row 0, column 1.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(view->currentIndex().column(), 1);

    // Auto-size on a header double-click is turned on, and an 80-character mnemonic makes the
    // column wider than before.
    world.state.DoubleClickAutoSize = true;
    dialog.model(SnmpTrap::ReadTable)->setCell(0, SnmpTrap::ReadCol::Mnemonic, QString(80, QLatin1Char('m')));
    const int before = view->columnWidth(SnmpTrap::ReadCol::Mnemonic);
    emit view->horizontalHeader()->sectionDoubleClicked(SnmpTrap::ReadCol::Mnemonic);
    QVERIFY(view->columnWidth(SnmpTrap::ReadCol::Mnemonic) > before);
}

void TestMemberEditors::everyMemberWindowShowsAndSaves()
{
    // Every grid member: shown on an empty configuration it offers its grids, and OK writes a file that
    // reads back complete. The screenshots are taken here.
    for (const TableFamily::Member *member : familyMembers()) {
        ConfiguredWorld world;
        TFTableEditor dialog(*member, world.context);
        dialog.show();
        // Any message on opening fails the test and is printed with it.
        QVERIFY2(world.messages.shown.isEmpty(), qPrintable(world.messages.last()));
        QCOMPARE(dialog.objectName(), QString(member->objectName));
        QCOMPARE(dialog.windowTitle(), world.state.texts[member->texts.caption]);
        for (const TableFamily::Table &table : member->tables)
            QVERIFY2(dialog.findChild<QTableView *>(table.gridName), table.gridName.data());
        saveShot(&dialog, QStringLiteral("member-") + QString(member->className));
        dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
        QVERIFY2(dialog.result() == QDialog::Accepted, qPrintable(world.messages.last()));
        // An empty ParGen path gives the default limits, which size the grids the file is read
        // back into.
        TableFamily::Limits limits = TableFamily::resolveLimits(member->limits, QString());
        QList<GridModel *> grids;
        // owned keeps the models alive while grids holds raw pointers to them for loadFile.
        std::vector<std::unique_ptr<GridModel>> owned;
        for (const TableFamily::Table &table : member->tables) {
            owned.push_back(std::make_unique<GridModel>(table.columns, TableFamily::rowCount(table, limits)));
            grids.append(owned.back().get());
        }
        QVERIFY(!TableFamily::loadFile(*member, world.path(world.file(member->file)), grids).incomplete());
    }
}

void TestMemberEditors::mainWindowOpensEachMemberFromItsHiddenButton()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    TFFabrioneFirmWare window(world.context);
    const auto button = [&](const char *name) {
        return window.findChild<QPushButton *>(QLatin1String(name));
    };
    // The SNMP button is hidden but can still be clicked; without a valid project it shows an
    // error.
    QVERIFY(button("Btn_SNMP_Trap")->isHidden());
    button("Btn_SNMP_Trap")->click();
    QCOMPARE(world.messages.last(), QStringLiteral("Error! Project not Valid"));

    // A project is made valid by creating its bin directory and setting its name and directory;
    // Set_Files then assigns paths such as PdoAccessFile.
    QDir().mkpath(world.state.ProjectsDir + QStringLiteral("/Plant4/bin"));
    world.state.ProjectName = QStringLiteral("Plant4");
    world.state.ProjectDir = world.state.ProjectsDir + QStringLiteral("/Plant4");
    window.Set_Files();
    QCOMPARE(world.state.PdoAccessFile, world.state.ProjectDir + QLatin1Char('/') +
                                            QString(configurationFile(ConfigFile::PdoAccess).fileName));
    // For each member button, the editor does not exist before the click. withModal runs the click
    // and checks the dialog that opens, whose object name is the class name without its leading T.
    for (const MemberButton &entry : MemberEditors::buttons()) {
        // Built when first opened, never before.
        QVERIFY2(!window.memberEditors.existing(entry.className), entry.button);
        QVERIFY2(button(entry.button)->isHidden(), entry.button);
        withModal([&] { button(entry.button)->click(); },
                  [&](QDialog *dialog) {
                      QCOMPARE(dialog, window.memberEditors.editor(entry.className));
                      QCOMPARE(QLatin1String("T") + dialog->objectName(), QString(entry.className));
                  });
    }
    // The family's accessor gives the same windows, the SNMP trap editor's own for its member.
    QVERIFY(qobject_cast<TFSNMP_Trap_Access *>(window.tableEditor(SnmpTrap::description())));
    QCOMPARE(static_cast<QDialog *>(window.tableEditor(CanFrames::receive())),
             window.memberEditors.editor(QLatin1StringView("TFCAN_Rec_Frames")));
    // Nothing opens the Modbus TCP master editor.
    QVERIFY(!window.memberEditors.existing(QLatin1StringView("TFModbus_TCP_Master_Set_Access")));

    // A language change reaches the editors built so far.
    world.state.texts.set(1000, QStringLiteral("Trap SNMP"));
    world.state.texts.set(941, QStringLiteral("Valori DMX"));
    world.state.texts.set(337, QStringLiteral("Mappa CAN"));
    window.Change_Language();
    QCOMPARE(window.memberEditors.editor(QLatin1StringView("TFSNMP_Trap_Access"))->windowTitle(),
             QStringLiteral("Trap SNMP"));
    QCOMPARE(window.memberEditors.editor(QLatin1StringView("TFDMXDefVal"))->windowTitle(),
             QStringLiteral("Valori DMX"));
    QCOMPARE(window.memberEditors.editor(QLatin1StringView("TF_Rec_Info"))->windowTitle(),
             QStringLiteral("Mappa CAN"));
}

void TestMemberEditors::commandLineChecksEveryMember()
{
    ConfiguredWorld world;
    // Each editor whose file is there, in the order of --list, with its message box's first text.
    world.write(ConfigFile::PdoAccess,
                "<EtherNetIP_to_SDO_CANopen><Receive_PDO/><Transmit_PDO><row COB-ID=\"0x181\" "
                "Dimension=\"2\" Address_B1=\"0\" Address_B2=\"$5A0\" Address_B3=\"\" "
                "Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" "
                "Address_B8=\"\" Send_Time=\"0\" On_Change=\"N\" Mnemonic=\"\"/>"
                "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>");
    // Two nodes, each with output bytes, for the offset file below.
    world.write(ConfigFile::DNet, "<DNET_Net><row ID=\"1\" NB_IN=\"0\" NB_OUT=\"2\" Mnemonic=\"\"/>"
                                  "<row ID=\"2\" NB_IN=\"0\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>");
    // Both nodes map an output byte to offset 4, the clash reported with zero-based bytes.
    world.write(ConfigFile::DefOffset,
                "<Define_Offset><Nodo_DNET><ByteIN/><ByteOUT><row Offset=\"4\" Mnemonic=\"\"/>"
                "<row Offset=\"None\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET><Nodo_DNET><ByteIN/>"
                "<ByteOUT><row Offset=\"4\" Mnemonic=\"\"/></ByteOUT></Nodo_DNET></Define_Offset>");
    // A truncated map file, reported as read incompletely.
    world.write(ConfigFile::CanSenInfo, "<Send_Frames_Info>");
    // The check command runs on the project directory and exits with 1 because errors are found.
    const CliRun run = runFabrionCli(QStringLiteral("check"), {world.state.ProjectDir});
    const QString &out = run.out;
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four lines: one each for the PDO and send-map errors, and two for the offset message, as its
    // box has.
    QCOMPARE(lines.size(), 4); // the offset message has two lines, as its box has
    QVERIFY(
        lines[0].startsWith(QStringLiteral("PDO_Access.xml: Error row 1!! [Transmit PDO] Address Byte2")));
    QVERIFY(lines[1].startsWith(
        QStringLiteral("CAN_Send_Info.xml: CAN_Send_Info.xml could not be read completely")));
    QCOMPARE(lines[2],
             QStringLiteral("DeviceNet_Offset.xml: Error in ByteOUT! The same byte of EtherNet/IP is used in "
                            "two bytes DeviceNet"));
    QCOMPARE(lines[3], QStringLiteral("(First ID = 1 Byte = 0, Second ID = 2 Byte = 0)"));

    // --list exits with 0 and prints one tab-separated line of class and file name per editor:
    // every family member and 3 more.
    const CliRun list = runFabrionCli(QStringLiteral("check"), {QStringLiteral("--list")});
    QCOMPARE(list.exitCode, 0);
    const QStringList listed = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(listed.size(), familyMembers().size() + 3);
    for (const char *line : {"TFSet_PDO_Access\tPDO_Access.xml", "TFSNMP_Trap_Access\tSNMP_Trap.xml",
                             "TF_Rec_Info\tCAN_Receive_Info.xml", "TFDefOffset\tDeviceNet_Offset.xml",
                             "TFModbus_TCP_Master_Set_Access\tModbus_TCP_Master_Access.xml"})
        QVERIFY2(listed.contains(QLatin1String(line)), line);
}

QTEST_MAIN(TestMemberEditors)
#include "tst_membereditors.moc"
