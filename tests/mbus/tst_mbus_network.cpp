// The M-Bus network file: its reading rules (with the export's attribute names), its exact bytes, the two
// byte counts and the address map.

#include "mbus/MBusNetwork.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace MBusNetwork;

// Registers TNodi with Qt's meta-type system so byteCounts_data can hold a whole node list in one
// QTest data column.
Q_DECLARE_METATYPE(TNodi)

namespace {

// Wraps node markup in the network root, so each data row shows only the Nodo it tests.
QByteArray wrap(const QByteArray &nodes)
{
    return "<M-Bus_Network>" + nodes + "</M-Bus_Network>";
}

// Every other field keeps TVariabile's defaults; savesByteExact shows them saved as Enable="1",
// Type="0" and Position="1", so a variable built here counts as enabled even though a loaded one
// without Enable is off.
TVariabile variable(qint32 dimension, bool scale = false)
{
    TVariabile v;
    v.Description = QStringLiteral("V");
    v.Dimension = dimension;
    v.Scale = scale;
    return v;
}

// Primary address 5 and description "Heat" are what the map lines and the command-line output
// expect. A nodeState or identNum of 1 adds the state and identification bytes to the counts, 1
// and 4 in addressMapLines.
TNodo node(QList<TVariabile> variables, quint8 nodeState = 0, quint8 identNum = 0)
{
    TNodo n;
    n.Node_ID_Primary = 5;
    n.Description = QStringLiteral("Heat");
    n.Node_State = nodeState;
    n.Ident_Num = identNum;
    n.Var_List = std::move(variables);
    return n;
}

} // namespace

class TestMBusNetwork : public QObject {
    Q_OBJECT

private slots:
    void readsNodeAttributesByTheirRules_data();
    void readsNodeAttributesByTheirRules();
    void readsVariableDefaultsAndValues();
    void refusesVariableWithoutTypeFunctionOrDimension_data();
    void refusesVariableWithoutTypeFunctionOrDimension();
    void readsAnyTagUnderRootAndNode();
    void readsTheExportsAttributes();
    void savesByteExact();
    void savesEmptyNetworkAsEmptyRoot();
    void roundTripsValuesBeyondTheLists();
    void saveReplacesFileAndReportsFailure();
    void missingAndMalformedFiles();
    void byteCounts_data();
    void byteCounts();
    void addressMapLines();
    void addressMapFileAndName();
    void commandLineTool();
};

// Each row gives one Nodo tag and the fields it must load as. Absent or unreadable addresses fall
// back to 1, and Enable_Node turns the node off only for "0". A numeric ID takes the primary
// address under primary addressing, where ID_Primary and ID_Secondary are then ignored and the
// secondary stays 1. Under Node_ID_Type 1 with no ID_Secondary, ID becomes the secondary address.
void TestMBusNetwork::readsNodeAttributesByTheirRules_data()
{
    QTest::addColumn<QByteArray>("nodo");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("primary");
    QTest::addColumn<int>("secondary");
    QTest::addColumn<int>("idType");
    QTest::addColumn<int>("cutAfter");

    QTest::newRow("no attributes") << QByteArray("<Nodo/>") << true << 1 << 1 << 0 << 0;
    QTest::newRow("enable 0") << QByteArray("<Nodo Enable_Node=\"0\"/>") << false << 1 << 1 << 0 << 0;
    QTest::newRow("enable other") << QByteArray("<Nodo Enable_Node=\"no\"/>") << true << 1 << 1 << 0 << 0;
    QTest::newRow("both addresses") << QByteArray("<Nodo ID_Primary=\"12\" ID_Secondary=\"12345678\"/>")
                                    << true << 12 << 12345678 << 0 << 0;
    QTest::newRow("ID, secondary type")
        << QByteArray("<Nodo ID=\"7\" Node_ID_Type=\"1\"/>") << true << 1 << 7 << 1 << 0;
    QTest::newRow("ID, primary type")
        << QByteArray("<Nodo ID=\"7\" ID_Primary=\"3\" ID_Secondary=\"44\"/>") << true << 7 << 1 << 0 << 0;
    QTest::newRow("ID not a number") << QByteArray("<Nodo ID=\"x\" ID_Primary=\"3\" ID_Secondary=\"44\"/>")
                                     << true << 3 << 44 << 0 << 0;
    // The export writes ID as the primary address even for secondary addressing; ID_Secondary holds the
    // address then.
    QTest::newRow("ID beside ID_Secondary, secondary type")
        << QByteArray("<Nodo ID=\"5\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Node_ID_Type=\"1\"/>")
        << true << 5 << 12345678 << 1 << 0;
    // An ID_Secondary that is not decimal is tried as hexadecimal, so "1A2B3C4D" loads as
    // 0x1A2B3C4D; "12G" fits neither and keeps the default 1.
    QTest::newRow("hexadecimal identification")
        << QByteArray("<Nodo ID_Secondary=\"1A2B3C4D\" Node_ID_Type=\"1\"/>") << true << 1 << 0x1A2B3C4D << 1
        << 0;
    QTest::newRow("secondary neither decimal nor hex")
        << QByteArray("<Nodo ID_Secondary=\"12G\"/>") << true << 1 << 1 << 0 << 0;
    // 257 keeps 1 and 300 keeps 300 − 256 = 44, so a Node_ID_Type of 257 reads as secondary
    // addressing.
    QTest::newRow("byte fields keep low eight bits")
        << QByteArray("<Nodo Node_ID_Type=\"257\" Cut_After=\"300\"/>") << true << 1 << 1 << 1 << 44;
    // The number must be the whole attribute: the leading space makes " 5" unreadable, so the
    // default 1 stays.
    QTest::newRow("primary not a number")
        << QByteArray("<Nodo ID_Primary=\" 5\"/>") << true << 1 << 1 << 0 << 0;
}

// Every row must load cleanly into exactly one node; the fields are widened to int to match the
// int columns.
void TestMBusNetwork::readsNodeAttributesByTheirRules()
{
    QFETCH(QByteArray, nodo);
    const Loaded loaded = loadNetworkBytes(wrap(nodo));
    QCOMPARE(loaded.status, Loaded::Status::Loaded);
    QCOMPARE(loaded.nodes.size(), 1);
    const TNodo &n = loaded.nodes[0];
    QTEST(n.Enable, "enable");
    QTEST(int(n.Node_ID_Primary), "primary");
    QTEST(int(n.Node_ID_Secondary), "secondary");
    QTEST(int(n.Node_ID_Type), "idType");
    QTEST(int(n.Cut_After), "cutAfter");
}

// Node attributes land in differently named fields: Send_SND_NKE in Send_SNK, Swap_IN in
// Swap_Ident, and Descrizione in Description with its entity decoded. The three variables give
// only the required Type, Fun_Field and Dim, then every attribute at once, then values the reader
// does not accept.
void TestMBusNetwork::readsVariableDefaultsAndValues()
{
    const Loaded loaded =
        loadNetworkBytes(wrap("<Nodo Descrizione=\"Heat &amp; cold\" Send_SND_NKE=\"1\" "
                              "Reset_App=\"1\" Node_State=\"1\" Ident_Num=\"1\" BCDtoINT_IN=\"1\" "
                              "Swap_IN=\"1\" Var_List_Type=\"1\" Cut_After=\"249\">"
                              "<Variabile Type=\"2\" Fun_Field=\"0\" Dim=\"2\"/>"
                              "<Variabile Enable=\"1\" Desc=\"Vol\" Type=\"21\" Fun_Field=\"3\" "
                              "Dim=\"7\" Unit=\"4\" Scale=\"1\" StoNumber=\"4294967295\" "
                              "Tariff=\"1048575\" VIFE=\"125\" BCDtoINT=\"1\" SWAP=\"1\" "
                              "VIF_ASCII=\"kWh\" Length=\"191\" TP_Mod_Regs=\"1\" "
                              "ForceInteger32=\"1\" Position=\"100\"/>"
                              "<Variabile Enable=\"true\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\" "
                              "StoNumber=\"4294967296\" Scale=\"yes\"/>"
                              "</Nodo>"));
    QCOMPARE(loaded.status, Loaded::Status::Loaded);
    const TNodo &n = loaded.nodes.at(0);
    QCOMPARE(n.Description, QStringLiteral("Heat & cold"));
    QCOMPARE(n.Send_SNK, 1);
    QCOMPARE(n.Reset_App, 1);
    QCOMPARE(n.Node_State, 1);
    QCOMPARE(n.Ident_Num, 1);
    QCOMPARE(n.BCDtoINT_IN, 1);
    QCOMPARE(n.Swap_Ident, 1);
    QCOMPARE(n.Var_List_Type, 1);
    QCOMPARE(n.Cut_After, 249);
    QCOMPARE(n.Var_List.size(), 3);

    const TVariabile &bare = n.Var_List[0];
    QCOMPARE(bare.Enable, false); // a variable without Enable loads disabled
    // Without Position or StoNumber, the defaults 1 and 0 apply.
    QCOMPARE(bare.Position, 1);
    QCOMPARE(bare.Type_Of_Data, 2);
    QCOMPARE(bare.Dimension, 2);
    QCOMPARE(bare.Storage_Number, 0u);

    TVariabile full;
    full.Enable = true;
    full.Description = QStringLiteral("Vol");
    full.Type_Of_Data = 21;
    full.Function_Field = 3;
    full.Dimension = 7;
    full.Unita = 4;
    full.Scale = true;
    // 4294967295 is the largest 32-bit unsigned value and still loads; the third variable's
    // 4294967296 does not.
    full.Storage_Number = 4294967295u;
    full.Tariff = 1048575;
    full.VIFE = 125;
    full.BCDtoINT = true;
    full.SWAP = 1;
    full.VIF_ASCII = QStringLiteral("kWh");
    full.Length = 191;
    full.TP_Mod_Regs = true;
    full.ForceInteger32 = true;
    full.Position = 100;
    // The whole struct is compared, so an attribute read into the wrong field, or not read at all,
    // fails here.
    QVERIFY(n.Var_List[1] == full);

    const TVariabile &odd = n.Var_List[2];
    QCOMPARE(odd.Enable, false);      // only "1" is on
    QCOMPARE(odd.Scale, false);       // only "1" is on
    QCOMPARE(odd.Storage_Number, 0u); // beyond 32 bits: the default
}

// Each row drops or spoils one of the three attributes a variable must have; "named" is the text
// the error has to contain.
void TestMBusNetwork::refusesVariableWithoutTypeFunctionOrDimension_data()
{
    QTest::addColumn<QByteArray>("variabile");
    QTest::addColumn<QString>("named");
    QTest::newRow("no Type") << QByteArray("<Variabile Fun_Field=\"0\" Dim=\"0\"/>")
                             << QStringLiteral("\"Type\"");
    QTest::newRow("no Fun_Field") << QByteArray("<Variabile Type=\"0\" Dim=\"0\"/>")
                                  << QStringLiteral("\"Fun_Field\"");
    QTest::newRow("no Dim") << QByteArray("<Variabile Type=\"0\" Fun_Field=\"0\"/>")
                            << QStringLiteral("\"Dim\"");
    QTest::newRow("Dim not a number") << QByteArray("<Variabile Type=\"0\" Fun_Field=\"0\" Dim=\"2b\"/>")
                                      << QStringLiteral("\"Dim\" \"2b\" is not a number");
}

// The faulty variable is the second of the second node, after a good first node, so "Variable 2 of
// node 2" shows counting from one. The refusal still drops every node, the good first one
// included.
void TestMBusNetwork::refusesVariableWithoutTypeFunctionOrDimension()
{
    QFETCH(QByteArray, variabile);
    QFETCH(QString, named);
    const QByteArray good("<Variabile Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/>");
    const Loaded loaded =
        loadNetworkBytes(wrap("<Nodo>" + good + "</Nodo><Nodo>" + good + variabile + "</Nodo>"));
    QCOMPARE(loaded.status, Loaded::Status::Refused);
    QVERIFY(!loaded.ok());
    QVERIFY(loaded.nodes.isEmpty());
    QVERIFY2(loaded.error.contains(QStringLiteral("Variable 2 of node 2")), qPrintable(loaded.error));
    QVERIFY2(loaded.error.contains(named), qPrintable(loaded.error));
}

void TestMBusNetwork::readsAnyTagUnderRootAndNode()
{
    // A leading comment is the first top-level node: the root is then not an element and nothing is read.
    QCOMPARE(loadNetworkBytes("<!--x--><M-Bus_Network><Nodo/></M-Bus_Network>").nodes.size(), 0);
    // Neither the root's tag name nor the children's is checked: A becomes a node, B its variable,
    // and the text inside A is skipped.
    const Loaded loaded = loadNetworkBytes(
        "<Other><A ID_Primary=\"9\"><B Type=\"1\" Fun_Field=\"2\" Dim=\"3\"/>text</A></Other>");
    QCOMPARE(loaded.nodes.size(), 1);
    QCOMPARE(loaded.nodes[0].Node_ID_Primary, 9);
    QCOMPARE(loaded.nodes[0].Var_List.size(), 1);
    QCOMPARE(loaded.nodes[0].Var_List[0].Function_Field, 2);
}

void TestMBusNetwork::readsTheExportsAttributes()
{
    // As the scan export writes a network: Node_Enable instead of Enable_Node, Cut_After as telegrams,
    // register numbers in Node_State and Ident_Num, values beyond the editor's lists.
    const QByteArray exported =
        "<M-Bus_Network>"
        "<Nodo Node_Enable=\"0\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Node_ID_Type=\"0\" "
        "Descrizione=\"ABB\" "
        "Send_SND_NKE=\"1\" Reset_App=\"0\" Cut_After=\"3\" Node_State=\"257\" Ident_Num=\"102\">"
        "<Variabile Enable=\"1\" Position=\"1\" Desc=\"x\" Type=\"65535\" VIF_ASCII=\"\" Fun_Field=\"2\" "
        "Length=\"0\" ModReg=\"1\" Dim=\"255\" Unit=\"12\" StoNumber=\"0\" Tariff=\"0\" VIFE=\"151\" "
        "ModScale=\"0\" "
        "BCDtoINT=\"0\" SWAP=\"0\"/></Nodo>"
        "<Nodo Node_Enable=\"1\" ID_Primary=\"1\" ID_Secondary=\"1\" Cut_After=\"1\" Node_State=\"1\"/>"
        "<Nodo Node_Enable=\"1\" Cut_After=\"0\"/>"
        "</M-Bus_Network>";
    const Loaded loaded = loadNetworkBytes(exported);
    QCOMPARE(loaded.status, Loaded::Status::Loaded);
    QCOMPARE(loaded.nodes.size(), 3);
    QCOMPARE(loaded.nodes[0].Enable, false);
    QCOMPARE(loaded.nodes[0].Cut_After, 2); // three telegrams: the list's "3"
    // In the export's layout the register numbers 257 and 102 load as 0, not as their low eight
    // bits the way the editor's own byte fields do; node 1's "1" stays 1.
    QCOMPARE(loaded.nodes[0].Node_State, 0);
    QCOMPARE(loaded.nodes[0].Ident_Num, 0);
    QCOMPARE(loaded.nodes[1].Enable, true);
    // Cut_After counted in telegrams loads as one less (3 to 2, 1 to 0), and 0 stays 0 rather than
    // going below.
    QCOMPARE(loaded.nodes[1].Cut_After, 0);
    QCOMPARE(loaded.nodes[1].Node_State, 1);
    QCOMPARE(loaded.nodes[2].Cut_After, 0);
    const TVariabile &v = loaded.nodes[0].Var_List.at(0);
    // Values outside the editor's lists are kept as read.
    QCOMPARE(v.Type_Of_Data, 65535);
    QCOMPARE(v.Dimension, 255);
    QCOMPARE(v.Unita, 12);
    QCOMPARE(v.VIFE, 151);

    // Saved, the file is the editor's own, and reads back the same.
    QCOMPARE(loadNetworkBytes(networkDocument(loaded.nodes)).nodes, loaded.nodes);
    // An Enable_Node wins over Node_Enable, and the file is then not the export's.
    const Loaded both = loadNetworkBytes(wrap("<Nodo Enable_Node=\"1\" Node_Enable=\"0\" Cut_After=\"3\"/>"));
    QCOMPARE(both.nodes[0].Enable, true);
    QCOMPARE(both.nodes[0].Cut_After, 3);
}

// The expected bytes pin the attribute order and the escapes (&quot; &lt; &amp; &gt;, a tab as
// &#9;, a newline as &#10;). They also pin a node without variables as an empty element, and the
// CRLF lines that close the root and add the version comment. A default TNodo saves with both
// addresses at 1.
void TestMBusNetwork::savesByteExact()
{
    TNodo n = node({variable(2, true)}, 1, 1);
    n.Description = QStringLiteral("A \"q\" <&>\tb");
    n.Node_ID_Secondary = 12345678;
    n.Cut_After = 249;
    n.Var_List[0].Storage_Number = 4294967295u;
    n.Var_List[0].VIF_ASCII = QStringLiteral("m\n3");
    TNodo empty;
    empty.Enable = false;
    empty.Node_ID_Type = 1;
    const QByteArray expected =
        "<M-Bus_Network>"
        "<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Descrizione=\"A &quot;q&quot; "
        "&lt;&amp;&gt;&#9;b\" Send_SND_NKE=\"0\" Reset_App=\"0\" Node_State=\"1\" Ident_Num=\"1\" "
        "BCDtoINT_IN=\"0\" "
        "Swap_IN=\"0\" Node_ID_Type=\"0\" Var_List_Type=\"0\" Cut_After=\"249\">"
        "<Variabile Enable=\"1\" Desc=\"V\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" Unit=\"0\" Scale=\"1\" "
        "StoNumber=\"4294967295\" Tariff=\"0\" VIFE=\"0\" BCDtoINT=\"0\" SWAP=\"0\" VIF_ASCII=\"m&#10;3\" "
        "Length=\"0\" TP_Mod_Regs=\"0\" ForceInteger32=\"0\" Position=\"1\"/>"
        "</Nodo>"
        "<Nodo Enable_Node=\"0\" ID_Primary=\"1\" ID_Secondary=\"1\" Descrizione=\"\" Send_SND_NKE=\"0\" "
        "Reset_App=\"0\" Node_State=\"0\" Ident_Num=\"0\" BCDtoINT_IN=\"0\" Swap_IN=\"0\" Node_ID_Type=\"1\" "
        "Var_List_Type=\"0\" Cut_After=\"0\"/>"
        "</M-Bus_Network>\r\n"
        "<!--SW_VERSION = 1.301-->\r\n";
    const QByteArray written = networkDocument({n, empty});
    QCOMPARE(written, expected);
    // Loading the written bytes must give back equal nodes, so every escape is decoded on load.
    QCOMPARE(loadNetworkBytes(written).nodes, (TNodi{n, empty}));
}

void TestMBusNetwork::savesEmptyNetworkAsEmptyRoot()
{
    // An empty network saves as a self-closed root, and both byte counts give 1 for it, as they do
    // in byteCounts rows whose only enabled variable has dimension 0.
    QCOMPARE(networkDocument({}), QByteArray("<M-Bus_Network/>\r\n<!--SW_VERSION = 1.301-->\r\n"));
    QCOMPARE(Calcola_Byte_Usati({}), 1);
    QCOMPARE(autoCalcBytesOf(networkDocument({})), 1);
}

// Fields beyond the editor's lists, negatives included, must survive a load and then save to the
// same bytes again, so neither side clamps them.
void TestMBusNetwork::roundTripsValuesBeyondTheLists()
{
    TNodo n = node({variable(255)});
    n.Swap_Ident = 7;
    n.Var_List_Type = 9;
    n.Cut_After = 255;
    TVariabile &v = n.Var_List[0];
    v.Type_Of_Data = 65535;
    v.Function_Field = -3;
    v.Unita = 40;
    v.VIFE = 151;
    v.Position = 200;
    v.Tariff = -1;
    v.Length = -5;
    const QByteArray once = networkDocument({n});
    const Loaded loaded = loadNetworkBytes(once);
    QCOMPARE(loaded.nodes, TNodi{n});
    QCOMPARE(networkDocument(loaded.nodes), once);
}

// The second save, of no nodes, must replace the first file completely rather than add to it.
void TestMBusNetwork::saveReplacesFileAndReportsFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MBus_Network.xml"));
    QVERIFY(Save_Network(path, {node({variable(1)})}));
    QVERIFY(Save_Network(path, {}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), networkDocument({}));

    // A folder where the file must be: the save fails, says so, and the folder stays.
    const QString blocked = dir.filePath(QStringLiteral("blocked.xml"));
    // Making a directory under the file's name puts a folder exactly where the file would go.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("blocked.xml")));
    QString error;
    QVERIFY(!Save_Network(blocked, {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(blocked).isDir());
}

// A missing file is not an error: status Missing, ok() true, no nodes, and autoCalcBytes gives 1.
// A malformed file (Nodo never closed) reports Malformed with the path in native separators, and
// autoCalcBytes returns nullopt and fills the error instead.
void TestMBusNetwork::missingAndMalformedFiles()
{
    QTemporaryDir dir;
    const Loaded missing = Load_Network(dir.filePath(QStringLiteral("none.xml")));
    QCOMPARE(missing.status, Loaded::Status::Missing);
    QVERIFY(missing.ok());
    QVERIFY(missing.nodes.isEmpty());
    QCOMPARE(autoCalcBytes(dir.filePath(QStringLiteral("none.xml"))), 1);

    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<M-Bus_Network><Nodo></M-Bus_Network>");
    file.close();
    const Loaded malformed = Load_Network(bad);
    QCOMPARE(malformed.status, Loaded::Status::Malformed);
    QVERIFY(malformed.error.contains(QDir::toNativeSeparators(bad)));
    QString error;
    QCOMPARE(autoCalcBytes(bad, &error), std::nullopt);
    QVERIFY(error.contains(QDir::toNativeSeparators(bad)));
}

// "editor" is Calcola_Byte_Usati on the nodes and "dialog" is autoCalcBytesOf on the saved bytes.
// They differ only in the rows with the time point box and with ForceInteger32. First row: state 1
// + identification 4 + 32-bit value 4 + scale 1 = 10, the lengths addressMapLines lists.
void TestMBusNetwork::byteCounts_data()
{
    QTest::addColumn<TNodi>("nodes");
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("dialog");

    QTest::newRow("state, identification, 32 bits with scale")
        << TNodi{node({variable(2, true)}, 1, 1)} << 10 << 10;
    TVariabile timePoint = variable(2);
    timePoint.Type_Of_Data = TimePointType;
    timePoint.TP_Mod_Regs = true;
    QTest::newRow("time point, six-byte box") << TNodi{node({timePoint})} << 6 << 5;
    TVariabile boxOnly = variable(0);
    boxOnly.TP_Mod_Regs = true;
    // The box counts only for TimePointType in a by-type node, but in a ByPosition node it counts
    // for any type: there a dimension-0 variable takes 6 and 5.
    QTest::newRow("box on, not a time point, by type") << TNodi{node({boxOnly})} << 1 << 1;
    TNodo byPosition = node({boxOnly});
    byPosition.Var_List_Type = ByPosition;
    QTest::newRow("box on, by position") << TNodi{byPosition} << 6 << 5;
    TVariabile forced = variable(3);
    forced.ForceInteger32 = true;
    QTest::newRow("force integer 32 on 64 bits") << TNodi{node({forced})} << 4 << 8;
    TVariabile variableLength = variable(VariableLengthDimension);
    variableLength.Length = 17;
    TVariabile unknown = variable(255);
    QTest::newRow("variable length and unknown dimension")
        << TNodi{node({variableLength, unknown})} << 19 << 19;
    TVariabile disabled = variable(3);
    disabled.Enable = false;
    TNodo off = node({variable(3)}, 1, 1);
    off.Enable = false;
    // A disabled node adds nothing, not even its state and identification bytes.
    QTest::newRow("disabled variable and node") << TNodi{node({disabled, variable(0)}), off} << 1 << 1;
    // Only the value 1 in Node_State and Ident_Num adds bytes; 2 adds none, leaving the 2 bytes of
    // the dimension-1 variable.
    QTest::newRow("state byte field 2 counts nothing") << TNodi{node({variable(1)}, 2, 2)} << 2 << 2;
    QList<TVariabile> many(720, variable(1));
    // 720 variables of dimension 1 at 2 bytes each.
    QTest::newRow("1440 bytes") << TNodi{node(many)} << 1440 << 1440;
}

void TestMBusNetwork::byteCounts()
{
    QFETCH(TNodi, nodes);
    QTEST(Calcola_Byte_Usati(nodes), "editor");
    // The dereference relies on the saved document loading, which the round trips above show for
    // such nodes.
    QTEST(*autoCalcBytesOf(networkDocument(nodes)), "dialog");
}

void TestMBusNetwork::addressMapLines()
{
    TVariabile timePoint = variable(2);
    timePoint.Description = QStringLiteral("Date");
    timePoint.Type_Of_Data = TimePointType;
    timePoint.TP_Mod_Regs = true;
    TVariabile forced = variable(3);
    forced.Description = QStringLiteral("Big");
    forced.ForceInteger32 = true;
    TVariabile disabled = variable(1);
    disabled.Enable = false;
    TNodo first = node({variable(2, true)}, 1, 1);
    TNodo second = node({timePoint, forced, disabled});
    second.Description = QStringLiteral("Water");
    second.Node_ID_Type = 1;
    second.Node_ID_Secondary = 12345678;
    TNodo off = node({variable(1)}, 1);
    off.Enable = false;

    // Positions run on across nodes, each one the previous position plus its length (0+1, 1+4,
    // 5+4, 9+1, 10+5). The disabled node and the disabled variable get no line. A
    // secondary-addressed node shows its secondary address under ID Node. Lengths follow the
    // dialog count: 5 for the time point, 8 for ForceInteger32 on dimension 3.
    const QStringList expected{
        QStringLiteral("ID Node; Node Description; Variable Description; Position; Length;"),
        QStringLiteral("5; Heat; Node State; 0; 1;"),
        QStringLiteral("5; Heat; Identification Number; 1; 4;"),
        QStringLiteral("5; Heat; V; 5; 4;"),
        QStringLiteral("5; Heat; Scale - V; 9; 1;"),
        QStringLiteral("12345678; Water; Date; 10; 5;"),
        QStringLiteral("12345678; Water; Big; 15; 8;"),
    };
    QCOMPARE(MBusNetwork::addressMapLines({first, off, second}), expected);
    // In a "By Position" node the map still looks only at the type.
    TNodo byPosition = node({variable(1)});
    byPosition.Var_List[0].TP_Mod_Regs = true;
    byPosition.Var_List_Type = ByPosition;
    QCOMPARE(MBusNetwork::addressMapLines({byPosition}).last(), QStringLiteral("5; Heat; V; 0; 2;"));
}

void TestMBusNetwork::addressMapFileAndName()
{
    TNodo n = node({variable(0)});
    n.Description = QStringLiteral("Zähler");
    const QByteArray bytes = addressMapBytes({n});
    // The bytes start with a UTF-8 byte-order mark, end lines with CRLF and keep non-ASCII text as
    // UTF-8.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "ID Node; Node Description; Variable Description; Position; Length;\r\n"));
    QVERIFY(bytes.endsWith(QStringLiteral("5; Zähler; V; 0; 1;\r\n").toUtf8()));
    // A name without a suffix gets ".csv"; names ending in ".Csv" or ".txt" are kept as they are.
    QCOMPARE(addressMapFileName(QStringLiteral("/p/map")), QStringLiteral("/p/map.csv"));
    QCOMPARE(addressMapFileName(QStringLiteral("/p/map.Csv")), QStringLiteral("/p/map.Csv"));
    QCOMPARE(addressMapFileName(QStringLiteral("/p/a.csv.txt")), QStringLiteral("/p/a.csv.txt"));
}

void TestMBusNetwork::commandLineTool()
{
    // Runs the built fabrion-cli from FABRION_BIN_DIR on a network saved here, with one node
    // holding a time point that has a scale.
    QTemporaryDir dir;
    TVariabile timePoint = variable(2, true);
    timePoint.Type_Of_Data = TimePointType;
    timePoint.TP_Mod_Regs = true;
    QVERIFY(Save_Network(dir.filePath(QStringLiteral("net.xml")), {node({timePoint}, 1, 1)}));
    // waitForFinished uses Qt's default 30-second limit; the lambda returns the exit code, stdout
    // and stderr, each decoded as UTF-8.
    const auto run = [](const QStringList &args) {
        QProcess cli;
        cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), args);
        cli.waitForFinished();
        return std::tuple{cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                          QString::fromUtf8(cli.readAllStandardError())};
    };

    const QString map = dir.filePath(QStringLiteral("out.csv"));
    const auto [code, out, err] =
        run({"mbus-network", dir.filePath(QStringLiteral("net.xml")), "--map", map});
    QCOMPARE(code, 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(out.startsWith(QStringLiteral("node 1: ID 5 - Heat\n")));
    // The listing names the type as Time Point. The counts checked next work out as 1 + 4 for
    // state and identification, 6 for the time point with its box and 1 for the scale, giving 12
    // in the editor; the dialog takes 5 for the time point, giving 11.
    QVERIFY(out.contains(QStringLiteral("type Time Point;")));
    // The time point with its six-byte box: 6 in the editor, 5 in the communication dialog.
    QVERIFY2(out.endsWith(QStringLiteral("bytes-used 12\nauto-count 11\n")), qPrintable(out));
    QFile written(map);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The --map file must match addressMapBytes for the same nodes byte for byte.
    QCOMPARE(written.readAll(), addressMapBytes({node({timePoint}, 1, 1)}));

    QFile refused(dir.filePath(QStringLiteral("refused.xml")));
    QVERIFY(refused.open(QIODevice::WriteOnly));
    // This variable has no Fun_Field, so the file is refused.
    refused.write(wrap("<Nodo><Variabile Type=\"1\" Dim=\"1\"/></Nodo>"));
    refused.close();
    // Both a refused file and a missing one end with exit code 1, nothing on stdout and a single
    // stderr line naming the path; a missing file fails here even though Load_Network counts it as
    // ok().
    for (const QString &bad : {refused.fileName(), dir.filePath(QStringLiteral("none.xml"))}) {
        const auto [badCode, badOut, badErr] = run({"mbus-network", bad});
        QCOMPARE(badCode, 1);
        QVERIFY(badOut.isEmpty());
        QCOMPARE(badErr.count(QLatin1Char('\n')), 1);
        QVERIFY(badErr.contains(QDir::toNativeSeparators(bad)));
    }
}

QTEST_GUILESS_MAIN(TestMBusNetwork)
#include "tst_mbus_network.moc"
