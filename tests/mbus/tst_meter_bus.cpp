// The M-Bus network editor: the tree in step with the lists, the node and variable checks, copy and paste,
// delete, the save with its byte rules, cancel, import and the address map.

#include "mbus/MBusNetwork.h"
#include "mbus/ui/UMeter_Bus.h"
#include "mbus/ui/UNewIDNode.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace MBusNetwork;

namespace {

// Two nodes. Heat is addressed by primary 5 (Node_ID_Type 0), has Node_State and Ident_Num set and
// holds two variables. Water is addressed by secondary 12345678 (Node_ID_Type 1) with a "By
// Position" list of one variable. Heat also carries secondary 1 and Water primary 1, so the
// address checks below meet both kinds of clash.
const QByteArray SmallNetwork =
    "<M-Bus_Network>"
    "<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"1\" Descrizione=\"Heat\" Node_State=\"1\" "
    "Ident_Num=\"1\" Node_ID_Type=\"0\" Var_List_Type=\"0\" Cut_After=\"2\">"
    "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" Scale=\"1\" "
    "Position=\"1\"/>"
    "<Variabile Enable=\"1\" Desc=\"Volume\" Type=\"2\" Fun_Field=\"0\" Dim=\"1\" Position=\"2\"/>"
    "</Nodo>"
    "<Nodo Enable_Node=\"1\" ID_Primary=\"1\" ID_Secondary=\"12345678\" Descrizione=\"Water\" "
    "Node_ID_Type=\"1\" "
    "Var_List_Type=\"1\">"
    "<Variabile Enable=\"1\" Desc=\"Count\" Type=\"2\" Fun_Field=\"0\" Dim=\"3\" Position=\"1\"/>"
    "</Nodo>"
    "</M-Bus_Network>";
// Heat: 1 + 4 + 4 + 1 + 2; Water: 8.
constexpr int SmallNetworkBytes = 20;

// An editor over a configuration folder with a network file and a parameter file.
struct Editor {
    // An empty argument leaves that file unwritten, so the editor opens with no network or with no
    // parameter file.
    explicit Editor(const QByteArray &network = SmallNetwork, const QByteArray &parGen = {})
    {
        Build_English_Texts(world.state.texts);
        world.state.ProjectDir = world.path("PROJECTS/P");
        world.state.ParGenFile = world.path("PROJECTS/P/ParGen.xml");
        world.state.MBusNetworkFile = world.path("PROJECTS/P/MBus_Network.xml");
        QDir().mkpath(world.state.ProjectDir);
        if (!network.isEmpty())
            world.writeFile("PROJECTS/P/MBus_Network.xml", network);
        if (!parGen.isEmpty())
            world.writeFile("PROJECTS/P/ParGen.xml", parGen);
        // The files are written before show() because the dialog reads them when it is shown. The
        // hide/show in copyAndPasteVariables relies on this: it reloads from the file.
        dialog = std::make_unique<TFMeter_Bus>(world.context);
        dialog->show();
    }

    template <typename T> T *child(const char *name) const
    {
        // A missing control aborts the whole run with qFatal instead of returning null, so a
        // renamed widget fails at once.
        T *found = dialog->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QTreeWidget *tree() const { return child<QTreeWidget>("TW"); }
    // The tree has a single top-level item. Nodes are its children and variables its
    // grandchildren, so (i, j) below index Nodi_List[i].Var_List[j].
    QTreeWidgetItem *root() const { return tree()->topLevelItem(0); }
    void select(QTreeWidgetItem *item) const { tree()->setCurrentItem(item); }
    void selectNode(int i) const { select(root()->child(i)); }
    void selectVariable(int i, int j) const { select(root()->child(i)->child(j)); }
    void setText(const char *name, const QString &text) const { child<QLineEdit>(name)->setText(text); }
    void click(const char *name) const { child<QPushButton>(name)->click(); }
    void trigger(const char *name) const { child<QAction>(name)->trigger(); }
    QByteArray networkFile() const { return world.readFile("PROJECTS/P/MBus_Network.xml"); }
    // Every text the dialog shows through the fake message service is recorded here, questions
    // included. Tests therefore check counts and the last entry.
    QStringList messages() const { return world.messages.texts(); }

    // The tree and the lists hold the same nodes and variables in the same order.
    void verifyInStep() const
    {
        // The tree and the lists are compared by count and caption only. A node caption must end
        // in " - " plus its description, whatever address comes before it.
        QCOMPARE(root()->childCount(), dialog->Nodi_List.size());
        for (int i = 0; i < root()->childCount(); ++i) {
            const TNodo &node = dialog->Nodi_List[i];
            QVERIFY(root()->child(i)->text(0).endsWith(QLatin1String(" - ") + node.Description));
            QCOMPARE(root()->child(i)->childCount(), node.Var_List.size());
            for (int j = 0; j < node.Var_List.size(); ++j)
                QCOMPARE(root()->child(i)->child(j)->text(0),
                         QLatin1String("VAR - ") + node.Var_List[j].Description);
        }
    }

    // The dialog gets its state, files and fake messages through world.context. Each Editor is
    // therefore isolated from the others.
    TestWorld world;
    std::unique_ptr<TFMeter_Bus> dialog;
};

} // namespace

class TestMeterBus : public QObject {
    Q_OBJECT

private slots:
    void opensTheNetworkAsATree();
    void selectionFillsThePages();
    void refusedFileOpensEmptyAndIsNeverOverwritten();
    void valuesBeyondTheListsShowAsNumbersAndStay();
    void nodeChecks_data();
    void nodeChecks();
    void modifyNodeKeepsItsVariablesAndMayKeepItsAddress();
    void variableChecks_data();
    void variableChecks();
    void addAndModifyVariables();
    void deleteKeepsTreeAndListsInStep();
    void copyAndPasteVariables();
    void copyAndPasteNodes();
    void saveWithAutomaticCount_data();
    void saveWithAutomaticCount();
    void saveWarnsAboveTheSetBytes();
    void saveLeavesAMalformedParGenAlone();
    void cancelAsksOnlyAfterChanges();
    void importChecksThePickedFileFirst();
    void exportsTheAddressMap();
    void mainWindowOpensTheEditor();
};

void TestMeterBus::opensTheNetworkAsATree()
{
    // On opening, no node is selected (IND_NODO is -1) and both paste actions start disabled.
    Editor e;
    QCOMPARE(e.dialog->windowTitle(), QStringLiteral("M-Bus Network"));
    QCOMPARE(e.root()->text(0), QStringLiteral("M-Bus Network"));
    QVERIFY(e.root()->isExpanded());
    QCOMPARE(e.root()->child(0)->text(0), QStringLiteral("ID 5 - Heat"));
    QCOMPARE(e.root()->child(1)->text(0), QStringLiteral("ID 12345678 - Water"));
    e.verifyInStep();
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes));
    QCOMPARE(e.dialog->IND_NODO, -1);
    QVERIFY(!e.child<QAction>("PasteVariable1")->isEnabled());
    QVERIFY(!e.child<QAction>("PasteNode1")->isEnabled());

    // With no network file at all, the editor opens silently with an empty root. The byte label
    // reads 1, not 0.
    Editor empty(QByteArray{});
    QCOMPARE(empty.root()->childCount(), 0);
    QCOMPARE(empty.child<QLabel>("L_MBus_NumByte")->text(), QStringLiteral("Bytes Used : 1"));
    QVERIFY(empty.messages().isEmpty());
}

void TestMeterBus::selectionFillsThePages()
{
    // Tab index 1 is the variable page and 0 the node page. Selecting a variable fills both, so
    // the node button stays "ADD NODE" while the variable button turns to "MODIFY VARIABLE".
    Editor e;
    auto *pages = e.child<QTabWidget>("AdvPageControl1");
    e.selectVariable(0, 1);
    QCOMPARE(e.dialog->IND_NODO, 0);
    QCOMPARE(e.dialog->IND_VAR, 1);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(e.child<QPushButton>("btn_Add_Node")->text(), QStringLiteral("ADD NODE"));
    QCOMPARE(e.child<QPushButton>("btn_Add_Var")->text(), QStringLiteral("MODIFY VARIABLE"));
    QCOMPARE(e.child<QLineEdit>("E_New_Var_Desc")->text(), QStringLiteral("Volume"));
    // Volume is stored with Dim 1, which the dimension combo shows as "16". Heat's Cut_After of 2
    // shows as "3", so combo text is not the stored number.
    QCOMPARE(e.child<QComboBox>("CB_Var_ToD")->currentText(), QStringLiteral("Volume (m³)"));
    QCOMPARE(e.child<QComboBox>("CB_Var_Dim")->currentText(), QStringLiteral("16"));
    QCOMPARE(e.child<QComboBox>("CB_Cut_After")->currentText(), QStringLiteral("3"));
    QVERIFY(e.child<QCheckBox>("CB_Node_State")->isChecked());
    // For Heat's list type 0 the fields of a "By Position" list are hidden and the type-of-data
    // combo is shown. Length stays disabled for a 16-bit dimension.
    QVERIFY(!e.child<QLineEdit>("E_Length")->isEnabled());
    QVERIFY(!e.child<QComboBox>("CB_Var_ToD")->isHidden());
    QVERIFY(e.child<QLineEdit>("E_Position")->isHidden());

    // A node of a "By Position" list: the page of a new variable, laid out by position.
    e.selectNode(1);
    QCOMPARE(e.dialog->IND_VAR, -1);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(e.child<QPushButton>("btn_Add_Node")->text(), QStringLiteral("MODIFY NODE"));
    QCOMPARE(e.child<QPushButton>("btn_Add_Var")->text(), QStringLiteral("ADD VARIABLE"));
    QVERIFY(e.child<QRadioButton>("RB_ID_Secondary")->isChecked());
    QCOMPARE(e.child<QLineEdit>("E_New_Node_ID_Sec")->text(), QStringLiteral("12345678"));
    QCOMPARE(e.child<QLineEdit>("E_New_Var_Desc")->text(), QString());
    // A new variable in Water's list is proposed at position 1.
    QCOMPARE(e.child<QLineEdit>("E_Position")->text(), QStringLiteral("1"));
    QVERIFY(!e.child<QLineEdit>("E_Position")->isHidden());
    for (const char *hidden : {"CB_Var_ToD", "CB_Var_FF", "CB_Var_Unit", "CB_VIFE"})
        QVERIFY2(e.child<QComboBox>(hidden)->isHidden(), hidden);
    QVERIFY(e.child<QLineEdit>("E_Sto_Num")->isHidden());

    // The root: adding again, with the flags of a new node.
    e.select(e.root());
    QCOMPARE(e.dialog->IND_NODO, -1);
    QCOMPARE(e.child<QPushButton>("btn_Add_Node")->text(), QStringLiteral("ADD NODE"));
    // A new node starts enabled with Node_State unchecked, not with the flags of the node shown
    // last.
    QVERIFY(!e.child<QCheckBox>("CB_Node_State")->isChecked());
    QVERIFY(e.child<QCheckBox>("CB_Enable_Node")->isChecked());
}

void TestMeterBus::refusedFileOpensEmptyAndIsNeverOverwritten()
{
    // Dropping Dim from Water's only variable makes the reader refuse the whole file. The message
    // names the variable and its node, counted from 1.
    QByteArray broken = SmallNetwork;
    broken.replace("Fun_Field=\"0\" Dim=\"3\"", "Fun_Field=\"0\"");
    Editor e(broken);
    QCOMPARE(e.messages().size(), 1);
    QVERIFY2(e.messages()[0].contains(QStringLiteral("Variable 1 of node 2")), qPrintable(e.messages()[0]));
    QCOMPARE(e.root()->childCount(), 0);
    QVERIFY(e.dialog->Nodi_List.isEmpty());

    // Even after an edit, OK re-raises the same refusal, keeps the dialog open and leaves the
    // refused file byte for byte as it was.
    e.click("btn_Add_Node");
    e.click("Btn_OK");
    QCOMPARE(e.messages().size(), 2);
    QCOMPARE(e.messages()[1], e.messages()[0]);
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.networkFile(), broken);
}

void TestMeterBus::valuesBeyondTheListsShowAsNumbersAndStay()
{
    // The node uses the attribute name Node_Enable, and every variable field lies outside its
    // combo's list. The combo shows such a value as a plain number instead of losing it.
    const QByteArray exported =
        "<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"3\" Cut_After=\"3\" Swap_IN=\"4\">"
        "<Variabile Enable=\"1\" Position=\"150\" Desc=\"x\" Type=\"65535\" Fun_Field=\"2\" "
        "Dim=\"255\" Unit=\"12\" VIFE=\"151\"/></Nodo></M-Bus_Network>";
    Editor e(exported);
    e.selectVariable(0, 0);
    QCOMPARE(e.child<QComboBox>("CB_Var_ToD")->currentText(), QStringLiteral("65535"));
    QCOMPARE(e.child<QComboBox>("CB_Var_Dim")->currentText(), QStringLiteral("255"));
    QCOMPARE(e.child<QComboBox>("CB_Var_Unit")->currentText(), QStringLiteral("12"));
    QCOMPARE(e.child<QComboBox>("CB_VIFE")->currentText(), QStringLiteral("151"));
    QCOMPARE(e.child<QComboBox>("CB_Swap_IN")->currentText(), QStringLiteral("4"));
    QCOMPARE(e.child<QComboBox>("CB_Cut_After")->currentText(), QStringLiteral("3"));
    QCOMPARE(e.child<QLineEdit>("E_Position")->text(), QStringLiteral("150"));
    // Another variable's page drops the extra entry.
    e.selectNode(0);
    QCOMPARE(e.child<QComboBox>("CB_Var_ToD")->count(), 26);

    // Modifying the node re-reads every choice from its list; then the save keeps every value.
    e.click("btn_Add_Node");
    QVERIFY(e.messages().isEmpty());
    e.click("Btn_OK");
    QVERIFY(!e.dialog->isVisible());
    const Loaded saved = loadNetworkBytes(e.networkFile());
    const TNodo &node = saved.nodes.at(0);
    QCOMPARE(node.Swap_Ident, 4);
    QCOMPARE(node.Cut_After, 2);
    const TVariabile &v = node.Var_List.at(0);
    QCOMPARE(v.Type_Of_Data, 65535);
    QCOMPARE(v.Dimension, 255);
    QCOMPARE(v.Unita, 12);
    QCOMPARE(v.VIFE, 151);
    QCOMPARE(v.Position, 150);
    QVERIFY(e.networkFile().contains("Enable_Node=\"1\""));
}

void TestMeterBus::nodeChecks_data()
{
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<bool>("secondaryChosen");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    // All three texts end in a space, and the comparisons are exact.
    const QString e787 = QStringLiteral("Error!! Primary ID Node M-Bus must be between 0 and 255 ");
    const QString e788 = QStringLiteral("Error!! Secondary ID Node M-Bus must be between 0 and 99999999 ");
    const QString e789 = QStringLiteral("Error!! ID Node is already used ");
    // Both ranges are inclusive: 0 to 255 for primary and 0 to 99999999 for secondary. A value one
    // past either end is refused.
    QTest::newRow("primary 255") << "255"
                                 << "1" << false << QString() << "ID 255 - New";
    // The caption repeats the text as typed, "007", while the stored primary is its number 7.
    QTest::newRow("primary 007 kept as typed") << "007"
                                               << "1" << false << QString() << "ID 007 - New";
    QTest::newRow("primary 256") << "256"
                                 << "1" << false << e787 << QString();
    QTest::newRow("primary -1") << "-1"
                                << "1" << false << e787 << QString();
    QTest::newRow("secondary 99999999") << "1"
                                        << "99999999" << true << QString() << "ID 99999999 - New";
    QTest::newRow("secondary 100000000") << "1"
                                         << "100000000" << true << e788 << QString();
    // The field of the other kind is stored too: it must hold a number.
    QTest::newRow("primary chosen, secondary not a number") << "9"
                                                            << "abc" << false << e788 << QString();
    // An empty primary counts as out of range even when the secondary address is the chosen one.
    QTest::newRow("secondary chosen, primary empty") << ""
                                                     << "77" << true << e787 << QString();
    // Primary 5 is Heat's address, so this row is refused even though the chosen kind is primary.
    QTest::newRow("primary equal to a secondary address") << "5"
                                                          << "1" << false << e789 << QString();
    QTest::newRow("secondary equal to a primary address") << "1"
                                                          << "5" << true << e789 << QString();
    // Reusing Water's secondary address exactly is refused.
    QTest::newRow("secondary 12345678 again") << "1"
                                              << "12345678" << true << e789 << QString();
}

void TestMeterBus::nodeChecks()
{
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(bool, secondaryChosen);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    // One node addressed by primary 5 and one by secondary 12345678 are there already.
    Editor e;
    e.select(e.root());
    e.setText("E_New_Node_Desc", QStringLiteral("New"));
    e.setText("E_New_Node_ID_Pri", primary);
    e.setText("E_New_Node_ID_Sec", secondary);
    // The radio button sets Node_ID_Type: 0 for primary and 1 for secondary, as the comparison of
    // added.Node_ID_Type shows.
    e.child<QRadioButton>(secondaryChosen ? "RB_ID_Secondary" : "RB_ID_Primary")->setChecked(true);
    e.click("btn_Add_Node");
    e.verifyInStep();
    if (!message.isEmpty()) {
        QCOMPARE(e.messages(), QStringList{message});
        QCOMPARE(e.dialog->Nodi_List.size(), 2);
        QVERIFY(!e.dialog->Is_Change);
        QCOMPARE(e.child<QLineEdit>("E_New_Node_ID_Pri")->text(), primary); // the fields keep what was typed
        return;
    }
    QVERIFY(e.messages().isEmpty());
    QVERIFY(e.dialog->Is_Change);
    QCOMPARE(e.root()->child(2)->text(0), caption);
    const TNodo &added = e.dialog->Nodi_List.at(2);
    QCOMPARE(added.Node_ID_Type, secondaryChosen ? 1 : 0);
    QCOMPARE(added.Node_ID_Primary, primary.toInt());
    QCOMPARE(added.Node_ID_Secondary, secondary.toInt());
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes));
}

// Unchecking Ident_Num removes its 4 bytes, 20 - 4 = 16. The variables survive the modify, and
// moving Heat to list type 1 switches the page to the "By Position" layout.
void TestMeterBus::modifyNodeKeepsItsVariablesAndMayKeepItsAddress()
{
    Editor e;
    e.selectNode(0);
    e.setText("E_New_Node_Desc", QStringLiteral("Heat 2"));
    e.child<QCheckBox>("CB_Ident_Num")->setChecked(false);
    e.child<QComboBox>("CB_Var_Type")->setCurrentIndex(1);
    // Heat keeps primary 5 here without the "already used" error, because a node being modified
    // does not clash with its own address.
    e.click("btn_Add_Node"); // address 5 is its own
    QVERIFY(e.messages().isEmpty());
    QCOMPARE(e.root()->child(0)->text(0), QStringLiteral("ID 5 - Heat 2"));
    QCOMPARE(e.dialog->Nodi_List[0].Var_List.size(), 2);
    QCOMPARE(e.dialog->Nodi_List[0].Ident_Num, 0);
    QCOMPARE(e.dialog->Nodi_List[0].Var_List_Type, 1);
    QVERIFY(e.child<QComboBox>("CB_Var_ToD")->isHidden()); // the page follows the new list type
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes - 4));
    e.verifyInStep();

    // With a variable selected the button adds a node, and the variable's node is no exception.
    e.selectVariable(0, 0);
    e.setText("E_New_Node_ID_Pri", QStringLiteral("5"));
    e.click("btn_Add_Node");
    QCOMPARE(e.messages(), QStringList{QStringLiteral("Error!! ID Node is already used ")});
    QCOMPARE(e.dialog->Nodi_List.size(), 2);
}

void TestMeterBus::variableChecks_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("tariff");
    QTest::addColumn<int>("dimension");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("messageText");

    // Storage goes up to 4294967295, tariff to 1048575, length to 191 and position from 1 to 100.
    // Dimension index 7 is the variable-length choice.
    QTest::newRow("all at their limits") << "4294967295"
                                         << "1048575" << 7 << "191"
                                         << "100" << 0;
    // messageText is an index into the text table, and 0 means the variable is accepted. The row
    // names pair each index with the field it rejects.
    QTest::newRow("storage 4294967296") << "4294967296"
                                        << "0" << 0 << "0"
                                        << "1" << 783;
    QTest::newRow("storage -1") << "-1"
                                << "0" << 0 << "0"
                                << "1" << 783;
    QTest::newRow("tariff 1048576") << "0"
                                    << "1048576" << 0 << "0"
                                    << "1" << 784;
    QTest::newRow("length 192, variable length") << "0"
                                                 << "0" << 7 << "192"
                                                 << "1" << 785;
    // With dimension index 2 (32 bits) the length field is not checked, so 192 and even a
    // non-number pass. The non-number is stored as 0.
    QTest::newRow("length 192, 32 bits") << "0"
                                         << "0" << 2 << "192"
                                         << "1" << 0;
    QTest::newRow("length not a number, 32 bits") << "0"
                                                  << "0" << 2 << "x"
                                                  << "1" << 0;
    QTest::newRow("position 0") << "0"
                                << "0" << 0 << "0"
                                << "0" << 786;
    QTest::newRow("position 101") << "0"
                                  << "0" << 0 << "0"
                                  << "101" << 786;
    // The storage field is checked before the position field: with both invalid, only the storage
    // message appears.
    QTest::newRow("storage checked before position") << "x"
                                                     << "0" << 0 << "0"
                                                     << "0" << 783;
}

void TestMeterBus::variableChecks()
{
    QFETCH(QString, storage);
    QFETCH(QString, tariff);
    QFETCH(int, dimension);
    QFETCH(QString, length);
    QFETCH(QString, position);
    QFETCH(int, messageText);

    Editor e;
    e.selectNode(0);
    e.setText("E_New_Var_Desc", QStringLiteral("New"));
    e.setText("E_Sto_Num", storage);
    e.setText("E_Tariff", tariff);
    e.child<QComboBox>("CB_Var_Dim")->setCurrentIndex(dimension);
    e.setText("E_Length", length);
    e.setText("E_Position", position);
    e.click("btn_Add_Var");
    e.verifyInStep();
    if (messageText) {
        // A refused variable is not added. Heat still has its two variables, and the tree still
        // matches.
        QCOMPARE(e.messages(), QStringList{e.world.state.texts[messageText]});
        QCOMPARE(e.dialog->Nodi_List[0].Var_List.size(), 2);
        return;
    }
    QVERIFY(e.messages().isEmpty());
    const TVariabile &v = e.dialog->Nodi_List[0].Var_List.at(2);
    // Storage is compared as a 64-bit number because its upper limit does not fit a signed int.
    QCOMPARE(qint64(v.Storage_Number), storage.toLongLong());
    QCOMPARE(v.Tariff, tariff.toInt());
    QCOMPARE(v.Length, length.toInt()); // 0 for a text that is no number
    QCOMPARE(int(v.Position), position.toInt());
}

void TestMeterBus::addAndModifyVariables()
{
    Editor e;
    // Nothing but the root selected: adding a variable does nothing.
    e.select(e.root());
    e.click("btn_Add_Var");
    QCOMPARE(e.dialog->Nodi_List[0].Var_List.size(), 2);
    QVERIFY(!e.dialog->Is_Change);

    e.selectNode(1);
    e.setText("E_New_Var_Desc", QStringLiteral("Date"));
    // Adding a time-point variable to Water raises the total by 6, 20 + 6 = 26. The new VIFE index
    // 125 is stored as is.
    e.child<QComboBox>("CB_Var_ToD")->setCurrentIndex(TimePointType);
    e.child<QCheckBox>("CB_TP_MR")->setChecked(true);
    e.child<QComboBox>("CB_VIFE")->setCurrentIndex(125);
    e.click("btn_Add_Var");
    QCOMPARE(e.root()->child(1)->child(1)->text(0), QStringLiteral("VAR - Date"));
    QCOMPARE(e.dialog->Nodi_List[1].Var_List[1].VIFE, 125);
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes + 6));

    e.selectVariable(0, 0);
    e.setText("E_New_Var_Desc", QStringLiteral("Energy total"));
    // Modifying Energy keeps its place and the variable count. Clearing Scale drops its one byte,
    // so after the earlier +6 the total is 20 + 6 - 1 = 25.
    e.child<QCheckBox>("CB_Scale")->setChecked(false);
    e.click("btn_Add_Var");
    QCOMPARE(e.root()->child(0)->child(0)->text(0), QStringLiteral("VAR - Energy total"));
    QCOMPARE(e.dialog->Nodi_List[0].Var_List[0].Scale, false);
    QCOMPARE(e.dialog->Nodi_List[0].Var_List.size(), 2);
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes + 5));
    e.verifyInStep();
    QVERIFY(e.dialog->Is_Change);
}

void TestMeterBus::deleteKeepsTreeAndListsInStep()
{
    Editor e;
    e.selectVariable(0, 0);
    // Each confirmation takes the next answer from the answers list. A "no" leaves the variable,
    // the lists and Is_Change alone.
    e.world.messages.answers = {false};
    e.trigger("DeleteItems1");
    QCOMPARE(e.messages().last(), QStringLiteral("Are you sure to want to cancel this Variable?"));
    QCOMPARE(e.dialog->Nodi_List[0].Var_List.size(), 2);
    QVERIFY(!e.dialog->Is_Change);

    e.world.messages.answers = {true};
    e.trigger("DeleteItems1");
    // Removing Energy drops its 4 data bytes and its scale byte: 20 - 5 = 15.
    QCOMPARE(e.dialog->Nodi_List[0].Var_List.size(), 1);
    QCOMPARE(e.dialog->Nodi_List[0].Var_List[0].Description, QStringLiteral("Volume"));
    e.verifyInStep();
    QVERIFY(e.dialog->Is_Change);
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes - 5));

    e.selectNode(0);
    e.world.messages.answers = {true};
    e.trigger("DeleteItems1");
    QCOMPARE(e.messages().last(), QStringLiteral("Are you sure to want to cancel this Node?"));
    QCOMPARE(e.dialog->Nodi_List.size(), 1);
    QCOMPARE(e.dialog->Nodi_List[0].Description, QStringLiteral("Water"));
    e.verifyInStep();
    // The selection ran again over what is left.
    QCOMPARE(e.dialog->SELECT_NODE, e.tree()->currentItem() == e.root() ? nullptr : e.tree()->currentItem());

    e.select(e.root());
    e.world.messages.answers = {true};
    // Deleting at the root clears every node but keeps the root item, and the byte label goes back
    // to 1.
    e.trigger("DeleteItems1");
    QCOMPARE(e.messages().last(), QStringLiteral("Are you sure to want to cancel all Nodes?"));
    QCOMPARE(e.tree()->topLevelItemCount(), 1);
    QCOMPARE(e.root()->childCount(), 0);
    QVERIFY(e.dialog->Nodi_List.isEmpty());
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(), QStringLiteral("Bytes Used : 1"));

    // Deleting all of nothing is no change.
    Editor empty(QByteArray{});
    empty.world.messages.answers = {true};
    empty.trigger("DeleteItems1");
    QVERIFY(!empty.dialog->Is_Change);
}

void TestMeterBus::copyAndPasteVariables()
{
    Editor e;
    // Copying needs a variable to be selected. The root and a bare node get different messages,
    // and neither enables paste.
    e.trigger("CopyVariable1");
    QCOMPARE(e.messages().last(), QStringLiteral("Error! Select a Variable from a Node"));
    QVERIFY(!e.child<QAction>("PasteVariable1")->isEnabled()); // nothing to paste yet
    e.selectNode(0);
    e.trigger("CopyVariable1");
    QCOMPARE(e.messages().last(), QStringLiteral("Error! Select a Variable"));

    e.selectVariable(0, 0);
    e.trigger("CopyVariable1");
    QVERIFY(e.child<QAction>("PasteVariable1")->isEnabled());
    QVERIFY(!e.dialog->Is_Change); // copying changes nothing
    e.select(e.root());
    // Pasting needs a node or a variable to be selected. At the root it only reports an error.
    e.trigger("PasteVariable1");
    QCOMPARE(e.messages().last(), QStringLiteral("Error! Select a Node where copy the Variable"));

    // Onto a variable: the variable's node takes the copy.
    e.selectVariable(1, 0);
    e.trigger("PasteVariable1");
    QVERIFY(e.dialog->Is_Change);
    QCOMPARE(e.dialog->Nodi_List[1].Var_List.size(), 2);
    QVERIFY(e.dialog->Nodi_List[1].Var_List[1] == e.dialog->Nodi_List[0].Var_List[0]);
    e.verifyInStep();
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes + 5));

    // The clipboard lives on after the editor closes; the next showing starts from the file.
    e.dialog->hide();
    e.dialog->show();
    QCOMPARE(e.dialog->Nodi_List[1].Var_List.size(), 1);
    QVERIFY(e.child<QAction>("PasteVariable1")->isEnabled());
    e.selectNode(1);
    e.trigger("PasteVariable1");
    QCOMPARE(e.dialog->Nodi_List[1].Var_List.last().Description, QStringLiteral("Energy"));
}

void TestMeterBus::copyAndPasteNodes()
{
    Editor e;
    // A node is copied only when a node or one of its variables is selected. Selecting the
    // variable copies its node, Heat.
    e.trigger("CopyNode1");
    QCOMPARE(e.messages().last(), QStringLiteral("Error! Select a Node"));
    QVERIFY(!e.child<QAction>("PasteNode1")->isEnabled());
    e.selectVariable(0, 1); // a variable's node is copied
    e.trigger("CopyNode1");
    QVERIFY(e.child<QAction>("PasteNode1")->isEnabled());
    // The messages are cleared so that the checks inside the dialog see only what the paste dialog
    // itself raises.
    e.world.messages.shown.clear();

    // The dialog comes preset with the copied node's addresses; primary 5 is taken.
    withModal([&] { e.trigger("PasteNode1"); },
              [&](QDialog *dialog) {
                  auto *paste = qobject_cast<TFNewIDNode *>(dialog);
                  QVERIFY(paste);
                  QCOMPARE(paste->windowTitle(), QStringLiteral("New Node ID"));
                  QVERIFY(paste->RB_ID_Primary->isChecked());
                  // The paste dialog starts with the copied node's own addresses and kind. OK must
                  // therefore fail until an address is changed.
                  QCOMPARE(paste->E_New_Node_ID_Pri->text(), QStringLiteral("5"));
                  QCOMPARE(paste->E_New_Node_ID_Sec->text(), QStringLiteral("1"));
                  paste->findChild<QPushButton *>("Btn_OK")->click();
                  QCOMPARE(e.messages(), QStringList{QStringLiteral("Error!! ID Node is already used ")});
                  QVERIFY(paste->isVisible());
                  paste->E_New_Node_ID_Pri->setText(QStringLiteral("300"));
                  paste->findChild<QPushButton *>("Btn_OK")->click();
                  // Primary 300 is refused with the message at index 807, and the dialog stays
                  // open for another try.
                  QCOMPARE(e.messages().last(), e.world.state.texts[807]);
                  // Secondary 5 beside the primary-addressed 5: a different kind, accepted.
                  paste->RB_ID_Secondary->setChecked(true);
                  paste->E_New_Node_ID_Pri->setText(QStringLiteral("7"));
                  paste->E_New_Node_ID_Sec->setText(QStringLiteral("5"));
                  paste->findChild<QPushButton *>("Btn_OK")->click();
                  QVERIFY(!paste->isVisible());
              });
    // The pasted node is Heat under a new address, secondary 5 with primary 7 stored too. It is
    // appended third with a full copy of Heat's variables, adding Heat's 12 bytes: 20 + 12 = 32.
    QCOMPARE(e.dialog->Nodi_List.size(), 3);
    const TNodo &pasted = e.dialog->Nodi_List[2];
    QCOMPARE(pasted.Node_ID_Type, 1);
    QCOMPARE(pasted.Node_ID_Secondary, 5);
    QCOMPARE(pasted.Node_ID_Primary, 7);
    QCOMPARE(pasted.Description, QStringLiteral("Heat"));
    QCOMPARE(pasted.Var_List, e.dialog->Nodi_List[0].Var_List);
    QCOMPARE(e.root()->child(2)->text(0), QStringLiteral("ID 5 - Heat"));
    e.verifyInStep();
    QVERIFY(e.dialog->Is_Change);
    QCOMPARE(e.child<QLabel>("L_MBus_NumByte")->text(),
             QStringLiteral("Bytes Used : %1").arg(SmallNetworkBytes + 12));

    // Cancel pastes nothing.
    withModal([&] { e.trigger("PasteNode1"); }, [&](QDialog *dialog) { dialog->reject(); });
    QCOMPARE(e.dialog->Nodi_List.size(), 3);
}

void TestMeterBus::saveWithAutomaticCount_data()
{
    QTest::addColumn<int>("variables");
    QTest::addColumn<bool>("saved");
    // Each 8-bit variable takes one byte.
    QTest::newRow("1439 bytes") << 1439 << true;
    QTest::newRow("1440 bytes") << 1440 << false;
}

void TestMeterBus::saveWithAutomaticCount()
{
    QFETCH(int, variables);
    QFETCH(bool, saved);
    TNodo node;
    node.Var_List = QList<TVariabile>(variables, TVariabile());
    const QByteArray network = networkDocument({node});
    // With PROFINET_AUTO_CALC_BYTE set, a save writes the used byte count into ParGen.xml as
    // PROFINET_NB_OUT.
    const QByteArray parGen = "<Par_Gen><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE>"
                              "<Working_mode>1</Working_mode></Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n";
    Editor e(network, parGen);
    QVERIFY(e.dialog->Auto_Calc_Byte_Used);
    QCOMPARE(e.dialog->Working_Mode, 1);
    e.selectNode(0);
    e.setText("E_New_Node_Desc", QStringLiteral("Changed"));
    e.click("btn_Add_Node");
    e.click("Btn_OK");
    // An oversized network blocks the save: the dialog stays open and neither file is touched.
    if (!saved) {
        QCOMPARE(e.messages(),
                 QStringList{QStringLiteral("Error!! Bytes Used for the configuration are more of 1440")});
        QVERIFY(e.dialog->isVisible());
        QCOMPARE(e.networkFile(), network);
        QCOMPARE(e.world.readFile("PROJECTS/P/ParGen.xml"), parGen);
        return;
    }
    QVERIFY(e.messages().isEmpty());
    QVERIFY(!e.dialog->isVisible());
    QCOMPARE(e.dialog->result(), int(QDialog::Accepted));
    QVERIFY(e.networkFile().contains("Descrizione=\"Changed\""));
    // The byte count is appended as a new PROFINET_NB_OUT element. The CRLF line breaks and the
    // trailing comment are kept exactly.
    QCOMPARE(e.world.readFile("PROJECTS/P/ParGen.xml"),
             QByteArray(
                 "<Par_Gen><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE><Working_mode>1</Working_mode>"
                 "<PROFINET_NB_OUT>1439</PROFINET_NB_OUT></Par_Gen>\r\n<!--SW_VERSION = 1.000-->\r\n"));
}

// PROFINET_NB_OUT below the used bytes only warns. The save still goes through and writes the
// network in the writer's own form.
void TestMeterBus::saveWarnsAboveTheSetBytes()
{
    const QByteArray parGen = "<Par_Gen><PROFINET_NB_OUT>19</PROFINET_NB_OUT></Par_Gen>";
    Editor e(SmallNetwork, parGen);
    QCOMPARE(e.dialog->Num_Byte_Par_Gen, 19);
    e.click("Btn_OK");
    QCOMPARE(e.world.messages.shown.size(), 1);
    QCOMPARE(e.world.messages.shown[0].kind, FakeMessages::Kind::Warning);
    QCOMPARE(e.messages()[0],
             QStringLiteral("Warning!! Bytes Used for the configuration are major of the Bytes set in "
                            "the Set Communication Section (19)"));
    QVERIFY(!e.dialog->isVisible());
    QCOMPARE(e.networkFile(), networkDocument(loadNetworkBytes(SmallNetwork).nodes));
    QCOMPARE(e.world.readFile("PROJECTS/P/ParGen.xml"), parGen); // the automatic count is off

    // Equal counts do not warn; only a total above the set bytes does.
    Editor atLimit(SmallNetwork, "<Par_Gen><PROFINET_NB_OUT>20</PROFINET_NB_OUT></Par_Gen>");
    atLimit.click("Btn_OK");
    QVERIFY(atLimit.messages().isEmpty());
}

void TestMeterBus::saveLeavesAMalformedParGenAlone()
{
    Editor e(SmallNetwork, "<Par_Gen><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE></Par_Gen>");
    QVERIFY(e.dialog->Auto_Calc_Byte_Used);
    // ParGen.xml is replaced with an unclosed element after the editor has read it, so the save
    // meets a file it cannot parse.
    e.world.writeFile("PROJECTS/P/ParGen.xml", "<Par_Gen><PROFINET_NB_OUT>1</Par_Gen>");
    e.selectNode(0);
    e.world.messages.answers = {true};
    e.trigger("DeleteItems1");
    e.click("Btn_OK");
    QCOMPARE(e.world.readFile("PROJECTS/P/ParGen.xml"), QByteArray("<Par_Gen><PROFINET_NB_OUT>1</Par_Gen>"));
    QVERIFY2(e.messages().last().contains(QStringLiteral("ParGen.xml was left as it is")),
             qPrintable(e.messages().last()));
    // The network was written first, and stays written.
    QCOMPARE(loadNetworkBytes(e.networkFile()).nodes.size(), 1);
}

// With nothing changed, Cancel closes without asking. After an edit it asks, a "no" keeps the
// dialog and the edit, and a "yes" closes with Rejected and leaves the file unsaved.
void TestMeterBus::cancelAsksOnlyAfterChanges()
{
    Editor e;
    e.click("Btn_Cancel");
    QVERIFY(e.messages().isEmpty());
    QVERIFY(!e.dialog->isVisible());

    e.dialog->show();
    e.selectNode(0);
    e.world.messages.answers = {true};
    e.trigger("DeleteItems1");
    e.world.messages.answers = {false};
    e.click("Btn_Cancel");
    QCOMPARE(e.messages().last(), QStringLiteral("Do you want to exit without saving changes?"));
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.dialog->Nodi_List.size(), 1); // the edit stays
    e.world.messages.answers = {true};
    e.click("Btn_Cancel");
    QVERIFY(!e.dialog->isVisible());
    QCOMPARE(e.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(e.networkFile(), SmallNetwork);
}

void TestMeterBus::importChecksThePickedFileFirst()
{
    Editor e;
    QString picked;
    // The file chooser is replaced by a function that returns whatever path is set in picked, so
    // the test chooses the file without a real dialog.
    e.dialog->chooseImportFile = [&](QWidget *, const QString &) { return picked; };

    // A file the reader refuses changes nothing and asks nothing.
    picked = e.world.path("refused.xml");
    e.world.writeFile("refused.xml", "<M-Bus_Network><Nodo><Variabile Type=\"1\"/></Nodo></M-Bus_Network>");
    e.click("Btn_ImportNet");
    QCOMPARE(e.messages().size(), 1);
    QVERIFY(e.messages()[0].contains(QStringLiteral("cannot be imported")));
    QCOMPARE(e.networkFile(), SmallNetwork);

    // The network file itself: nothing happens.
    picked = e.world.state.MBusNetworkFile;
    e.click("Btn_ImportNet");
    QCOMPARE(e.messages().size(), 1);
    QCOMPARE(e.networkFile(), SmallNetwork);

    const QByteArray other = "<M-Bus_Network><Nodo ID_Primary=\"9\" Descrizione=\"Gas\"/></M-Bus_Network>";
    e.world.writeFile("other.xml", other);
    picked = e.world.path("other.xml");
    // A readable file still needs confirmation to overwrite, and "no" keeps the current network.
    e.world.messages.answers = {false};
    e.click("Btn_ImportNet");
    QCOMPARE(e.messages().last(),
             QStringLiteral("Do you really want to overwrite the existing M-Bus Network?"));
    QCOMPARE(e.networkFile(), SmallNetwork);

    e.selectNode(0);
    // The first "yes" confirms the deletion and the second confirms the import.
    e.world.messages.answers = {true, true};
    e.trigger("DeleteItems1");
    QVERIFY(e.dialog->Is_Change);
    // The import copies the picked file's bytes over the network file, reloads the tree from it
    // and clears Is_Change, dropping the unsaved deletion.
    e.click("Btn_ImportNet");
    QCOMPARE(e.networkFile(), other);
    QCOMPARE(e.root()->childCount(), 1);
    QCOMPARE(e.root()->child(0)->text(0), QStringLiteral("ID 9 - Gas"));
    QVERIFY(!e.dialog->Is_Change);
}

void TestMeterBus::exportsTheAddressMap()
{
    Editor e;
    QString directory;
    // The chooser is given the project folder as its start, and returns a path without an
    // extension, to which the editor adds ".csv".
    e.dialog->chooseMapFile = [&](QWidget *, const QString &start) {
        directory = start;
        return e.world.path("PROJECTS/P/map");
    };
    e.click("Btn_Export_Map");
    QCOMPARE(directory, e.world.state.ProjectDir);
    // The file starts with a UTF-8 byte-order mark and uses "; " separators and CRLF line ends.
    // Positions add up the lengths before them: 0, 1, 5, 9, 10 and 12. Heat's node state,
    // identification number and scale byte get rows of their own.
    QCOMPARE(e.world.readFile("PROJECTS/P/map.csv"),
             "\xEF\xBB\xBF"
             "ID Node; Node Description; Variable Description; Position; Length;\r\n"
             "5; Heat; Node State; 0; 1;\r\n"
             "5; Heat; Identification Number; 1; 4;\r\n"
             "5; Heat; Energy; 5; 4;\r\n"
             "5; Heat; Scale - Energy; 9; 1;\r\n"
             "5; Heat; Volume; 10; 2;\r\n"
             "12345678; Water; Count; 12; 8;\r\n");
    QVERIFY(e.messages().isEmpty());

    // A folder where the file must go: reported.
    QVERIFY(QFile::remove(e.world.path("PROJECTS/P/map.csv")));
    // A folder where map.csv should go makes the write fail, and the failure is reported in one
    // message.
    QVERIFY(QDir().mkpath(e.world.path("PROJECTS/P/map.csv/x")));
    e.click("Btn_Export_Map");
    QCOMPARE(e.messages().size(), 1);
}

void TestMeterBus::mainWindowOpensTheEditor()
{
    TestWorld world;
    Build_English_Texts(world.state.texts);
    // A project named in the settings file, with its bin folder, lets the main window start on
    // that project.
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    world.writeFile("Fabrion.xml", "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj>"
                                   "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    QVERIFY(!window.FMeter_Bus); // created on first use, not at start-up
    auto *button = window.findChild<QPushButton *>("Btn_MBus");
    QVERIFY(button->isHidden());
    // The first click creates the editor and opens it as the modal dialog.
    withModal([&] { button->click(); },
              [&](QDialog *dialog) {
                  QVERIFY(window.FMeter_Bus);
                  QCOMPARE(dialog, static_cast<QDialog *>(window.FMeter_Bus));
              });
    // Change_Language passes the new texts on to an editor that already exists. Its first tab
    // takes text 748.
    world.state.texts.set(748, QStringLiteral("Knoten"));
    window.Change_Language();
    QCOMPARE(window.FMeter_Bus->findChild<QTabWidget *>("AdvPageControl1")->tabText(0),
             QStringLiteral("Knoten"));
}

QTEST_MAIN(TestMeterBus)
#include "tst_meter_bus.moc"
