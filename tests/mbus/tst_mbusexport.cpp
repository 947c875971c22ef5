/*
 * Tests the export that turns scanned wired meters (TSlave_MBus) and wireless ones (TSlave_wMBus),
 * each holding TVariable_MBus records, into a network file under the options of a TSaveConfXML. It
 * also tests the scan result files written by Save_XML_File_DLL and Save_Wireless_XML_File_DLL.
 * The helpers build records and meters and pull start tags, attribute names and attribute values
 * out of the written bytes with regular expressions, so the checks see attribute order and exact
 * text. Every export goes to a file in one QTemporaryDir that lives as long as the test object.
 * The last test loads an export with MBusNetwork::Load_Network to tie the two formats together.
 */
#include "mbus/MBusExport.h"
#include "mbus/MBusNetwork.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// dataField is the raw data field code, stored in dimension and mapped by exportDimension, so
// record(4) writes Dim="2" and record(2) writes Dim="1". The export appends unit, storage and
// tariff to the description, "(U0S0T0)" for a default record.
TVariable_MBus record(int dataField, int functionField = 0, int nbyte = 0)
{
    TVariable_MBus v;
    v.dimension = quint8(dataField);
    v.function_fild = quint16(functionField);
    v.nbyte = nbyte;
    v.type_data = 0;
    v.Desc_Type_Data = QStringLiteral("Energy (Wh)");
    v.ValueStr = QStringLiteral("12345");
    return v;
}

// descManufacture becomes the node's Descrizione; Manufacture shows in decimal in the result file,
// as "ZTQ (27281)".
TSlave_MBus meter(int primary, const QString &secondary, QList<TVariable_MBus> records = {})
{
    TSlave_MBus m;
    m.Primary_Addresss = quint16(primary);
    m.Secondary_Addresss = secondary;
    m.descManufacture = QStringLiteral("ZTQ");
    m.Manufacture = 0x6A91;
    m.List_Var = std::move(records);
    return m;
}

// The start tags named `name`, in file order.
QStringList tags(const QByteArray &xml, const QString &name)
{
    QStringList out;
    // The name must follow '<' directly and hold only letters, '_' and '-', so end tags ("</") and
    // comments ("<!") never match. Both "<Nodo ...>" and "<Nodo .../>" match, as whole tags.
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z_-]+)( [^>]*)?/?>"));
    for (const QRegularExpressionMatch &m : tag.globalMatch(QString::fromUtf8(xml)))
        if (m.captured(1) == name)
            out.append(m.captured(0));
    return out;
}

QStringList attributeNames(const QString &tag)
{
    QStringList names;
    // Names come in file order, which the tests use to check attribute order.
    static const QRegularExpression attribute(QStringLiteral(" ([A-Za-z_0-9-]+)=\""));
    for (const QRegularExpressionMatch &m : attribute.globalMatch(tag))
        names.append(m.captured(1));
    return names;
}

QString attribute(const QString &tag, const QString &name)
{
    // The leading space keeps a name from matching the end of a longer one, such as Enable inside
    // Node_Enable.
    const QRegularExpression re(QLatin1Char(' ') + name + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(tag);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a failed export fails on content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMBusExport : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function.
    void init() { QVERIFY(dir.isValid()); }

    void wiredNodeOfFamilyZero();
    void registersRunOnAcrossRecords();
    void startRegisterPerNode();
    void functionField_data();
    void functionField();
    void dimensionAndRegisterAdvance_data();
    void dimensionAndRegisterAdvance();
    void familyFourGroupsTheNodes();
    void familyTwelveWritesItsOwnAttributes();
    void appendingAddsNodesAfterThoseOfTheFile_data();
    void appendingAddsNodesAfterThoseOfTheFile();
    void appendingToAMissingFileFails();
    void emptyListWritesNothing();
    void wirelessExport();
    void resultFiles();
    void exportReadsBackAsANetwork();

private:
    QString file(const QString &name) const { return dir.filePath(name); }
    // A failed export is only logged. The test then fails on the content returned, which may be an
    // earlier test's file of the same name, since the directory is shared.
    QByteArray exportWired(const TSaveConfXML &in, const QList<TSlave_MBus> &meters)
    {
        QString error;
        if (!Save_XML_Conf_Wired(in, meters, &error))
            qWarning() << "export failed:" << error;
        return readAll(in.File_Name);
    }

    // One directory serves the whole object; tests reuse names such as net.xml and overwrite each
    // other's files.
    QTemporaryDir dir;
};

void TestMBusExport::wiredNodeOfFamilyZero()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    const QByteArray xml = exportWired(in, {meter(5, QStringLiteral("12345678"), {record(4)})});
    // Unlike networkDocument, the export writes no version comment after the root.
    QVERIFY(xml.startsWith("<M-Bus_Network><Nodo "));
    QVERIFY(xml.endsWith("</Nodo></M-Bus_Network>\r\n"));
    const QString nodo = tags(xml, QStringLiteral("Nodo")).value(0);
    // The node tag stops at Cut_After, which is "3" by default; Node_State and Ident_Num appear
    // only with start registers per node (see startRegisterPerNode). The first record gets ModReg
    // 1 and Position 1.
    QCOMPARE(nodo,
             QStringLiteral(
                 "<Nodo Node_Enable=\"1\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Node_ID_Type=\"0\" "
                 "Descrizione=\"ZTQ\" Send_SND_NKE=\"0\" Reset_App=\"0\" Cut_After=\"3\">"));
    const QString variable = tags(xml, QStringLiteral("Variabile")).value(0);
    QCOMPARE(
        variable,
        QStringLiteral("<Variabile Enable=\"1\" Position=\"1\" Desc=\"Energy (Wh) (U0S0T0)\" Type=\"0\" "
                       "VIF_ASCII=\"\" Fun_Field=\"0\" Length=\"0\" ModReg=\"1\" Dim=\"2\" Unit=\"0\" "
                       "StoNumber=\"0\" Tariff=\"0\" VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\"/>"));

    // The window's unchecked boxes, the scan's options.
    TSlave_MBus off = meter(6, QStringLiteral("1"), {record(4)});
    off.Enable = false;
    off.List_Var[0].Enable = false;
    // SND_NKE, Reset_App, Node_ID_Type and Cut_After are copied from the options into the node as
    // given.
    in.SND_NKE = 1;
    in.Reset_App = 1;
    in.Node_ID_Type = 1;
    in.Cut_After = 7;
    const QByteArray second = exportWired(in, {off});
    const QString node = tags(second, QStringLiteral("Nodo")).value(0);
    QCOMPARE(attribute(node, QStringLiteral("Node_Enable")), QStringLiteral("0"));
    QCOMPARE(attribute(node, QStringLiteral("Send_SND_NKE")), QStringLiteral("1"));
    QCOMPARE(attribute(node, QStringLiteral("Reset_App")), QStringLiteral("1"));
    QCOMPARE(attribute(node, QStringLiteral("Node_ID_Type")), QStringLiteral("1"));
    QCOMPARE(attribute(node, QStringLiteral("Cut_After")), QStringLiteral("7"));
    QCOMPARE(attribute(tags(second, QStringLiteral("Variabile")).value(0), QStringLiteral("Enable")),
             QStringLiteral("0"));
}

void TestMBusExport::registersRunOnAcrossRecords()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    // Registers advance by exportRegisterAdvance. record(4) at 1 takes 2, so record(2) sits at 3
    // and takes 1, leaving 4 for the next node's data-field-13 record, which writes Dim 7 and
    // Length 5. Position restarts at 1 in each node; ModReg does not.
    const QByteArray xml = exportWired(in, {meter(1, QStringLiteral("1"), {record(4), record(2)}),
                                            meter(2, QStringLiteral("2"), {record(13, 0, 5)})});
    const QStringList v = tags(xml, QStringLiteral("Variabile"));
    QCOMPARE(v.size(), 3);
    QCOMPARE(attribute(v[0], QStringLiteral("ModReg")), QStringLiteral("1"));
    QCOMPARE(attribute(v[0], QStringLiteral("Dim")), QStringLiteral("2"));
    QCOMPARE(attribute(v[1], QStringLiteral("ModReg")), QStringLiteral("3"));
    QCOMPARE(attribute(v[1], QStringLiteral("Dim")), QStringLiteral("1"));
    // Without start registers per node, the next node goes on where the last one ended.
    QCOMPARE(attribute(v[2], QStringLiteral("ModReg")), QStringLiteral("4"));
    QCOMPARE(attribute(v[2], QStringLiteral("Dim")), QStringLiteral("7"));
    QCOMPARE(attribute(v[2], QStringLiteral("Length")), QStringLiteral("5"));
    QCOMPARE(attribute(v[1], QStringLiteral("Position")), QStringLiteral("2"));
    QCOMPARE(attribute(v[2], QStringLiteral("Position")), QStringLiteral("1"));
}

void TestMBusExport::startRegisterPerNode()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    // StartModnode with SMN_Array gives each node, in order, its own start register: 100 for the
    // first, 200 for the second.
    in.StartModnode = 1;
    in.En_NodeState = true;
    in.En_IdeNum = true;
    in.SMN_Array = {100, 200};
    TVariable_MBus disabled = record(4);
    disabled.Enable = false;
    const QByteArray xml = exportWired(in, {meter(1, QStringLiteral("1"), {record(4), disabled, record(2)}),
                                            meter(2, QStringLiteral("2"), {record(2)})});
    const QStringList nodes = tags(xml, QStringLiteral("Nodo"));
    // With both boxes on, Node_State holds the start 100, Ident_Num holds 102 and the first record
    // 103; record(4) takes 2, so 105 follows.
    QCOMPARE(attribute(nodes[0], QStringLiteral("Node_State")), QStringLiteral("100"));
    QCOMPARE(attribute(nodes[0], QStringLiteral("Ident_Num")), QStringLiteral("102"));
    // The three register attributes follow the seven fixed node attributes, in this order.
    QCOMPARE(attributeNames(nodes[0]).mid(7),
             (QStringList{QStringLiteral("Cut_After"), QStringLiteral("Node_State"),
                          QStringLiteral("Ident_Num")}));
    const QStringList v = tags(xml, QStringLiteral("Variabile"));
    QCOMPARE(attribute(v[0], QStringLiteral("ModReg")), QStringLiteral("103"));
    // A disabled record takes no register: the next one starts where it would have.
    QCOMPARE(attribute(v[1], QStringLiteral("ModReg")), QStringLiteral("105"));
    QCOMPARE(attribute(v[1], QStringLiteral("Dim")), QStringLiteral("2"));
    QCOMPARE(attribute(v[2], QStringLiteral("ModReg")), QStringLiteral("105"));
    QCOMPARE(attribute(nodes[1], QStringLiteral("Node_State")), QStringLiteral("200"));
    // The second node follows the same layout from 200, so its first record is at 203.
    QCOMPARE(attribute(v[3], QStringLiteral("ModReg")), QStringLiteral("203"));

    // Without the two check boxes both are "0" and the registers start at the node's own.
    in.En_NodeState = in.En_IdeNum = false;
    const QByteArray plain = exportWired(in, {meter(1, QStringLiteral("1"), {record(4)})});
    QCOMPARE(attribute(tags(plain, QStringLiteral("Nodo"))[0], QStringLiteral("Node_State")),
             QStringLiteral("0"));
    QCOMPARE(attribute(tags(plain, QStringLiteral("Nodo"))[0], QStringLiteral("Ident_Num")),
             QStringLiteral("0"));
    QCOMPARE(attribute(tags(plain, QStringLiteral("Variabile"))[0], QStringLiteral("ModReg")),
             QStringLiteral("100"));
}

// Fun_Field swaps 1 and 2 and writes 0 and 3 unchanged; exportReadsBackAsANetwork relies on this
// when a record with 1 loads as 2.
void TestMBusExport::functionField_data()
{
    QTest::addColumn<int>("functionField");
    QTest::addColumn<QString>("written");
    QTest::newRow("instantaneous") << 0 << "0";
    QTest::newRow("maximum") << 1 << "2";
    QTest::newRow("minimum") << 2 << "1";
    QTest::newRow("during error") << 3 << "3";
}

void TestMBusExport::functionField()
{
    QFETCH(int, functionField);
    QFETCH(QString, written);
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    const QByteArray xml = exportWired(in, {meter(1, QStringLiteral("1"), {record(4, functionField)})});
    QCOMPARE(attribute(tags(xml, QStringLiteral("Variabile"))[0], QStringLiteral("Fun_Field")), written);
}

// Each row holds the data field, nbyte, the expected Dim and the register advance. Codes 0, 8 and
// 15 get Dim 255 and take no register. In every other row of this table the advance equals (nbyte
// + 1) / 2, e.g. 6 bytes give 3. Variable length rounds the same way: 5 bytes take 3 registers, 0
// bytes none.
void TestMBusExport::dimensionAndRegisterAdvance_data()
{
    QTest::addColumn<int>("dataField");
    QTest::addColumn<int>("nbyte");
    QTest::addColumn<int>("dim");
    QTest::addColumn<int>("advance");
    const int rows[][4] = {{1, 1, 0, 1},  {2, 2, 1, 1},  {3, 3, 4, 2},   {4, 4, 2, 2},   {5, 4, 6, 2},
                           {6, 6, 5, 3},  {7, 8, 3, 4},  {9, 1, 0, 1},   {10, 2, 1, 1},  {11, 3, 4, 2},
                           {12, 4, 2, 2}, {14, 6, 5, 3}, {0, 0, 255, 0}, {8, 0, 255, 0}, {15, 0, 255, 0}};
    for (const auto &r : rows)
        QTest::addRow("data field %d", r[0]) << r[0] << r[1] << r[2] << r[3];
    // Variable length: the registers its bytes fill, two bytes to a register.
    for (int n = 0; n <= 7; ++n)
        QTest::addRow("variable length, %d bytes", n) << 13 << n << 7 << (n + 1) / 2;
}

void TestMBusExport::dimensionAndRegisterAdvance()
{
    QFETCH(int, dataField);
    QFETCH(int, nbyte);
    QFETCH(int, dim);
    QFETCH(int, advance);
    QCOMPARE(exportDimension(dataField), dim);
    QCOMPARE(exportRegisterAdvance(dataField, nbyte), advance);
    // And as the file shows it: the next record's register.
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    // Mod_Start sets the first register, so the second record lands at 10 + advance; with an
    // advance of 0 both records share register 10.
    in.Mod_Start = 10;
    const QByteArray xml =
        exportWired(in, {meter(1, QStringLiteral("1"), {record(dataField, 0, nbyte), record(2)})});
    const QStringList v = tags(xml, QStringLiteral("Variabile"));
    QCOMPARE(attribute(v[0], QStringLiteral("Dim")), QString::number(dim));
    QCOMPARE(attribute(v[1], QStringLiteral("ModReg")), QString::number(10 + advance));
}

void TestMBusExport::familyFourGroupsTheNodes()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    // Family 4 wraps all nodes in one Group element, which carries Index_Baud and Index_Par as
    // Baudrate and Parity.
    in.XML_Code_Dev = 4;
    in.Index_Baud = 2;
    in.Index_Par = 1;
    const QByteArray xml =
        exportWired(in, {meter(5, QStringLiteral("12345678"), {record(4)}), meter(6, QStringLiteral("6"))});
    QVERIFY2(xml.startsWith("<M-Bus_Network><Group Baudrate=\"2\" Parity=\"1\"><Nodo "), xml.constData());
    QVERIFY(xml.endsWith("/></Group></M-Bus_Network>\r\n"));
    const QStringList nodes = tags(xml, QStringLiteral("Nodo"));
    QCOMPARE(nodes.size(), 2);
    // These node tags start with ID (the primary address, 5) and Secondary_address, ahead of
    // ID_Primary and ID_Secondary.
    QCOMPARE(
        attributeNames(nodes[0]).mid(0, 5),
        (QStringList{QStringLiteral("Node_Enable"), QStringLiteral("ID"), QStringLiteral("Secondary_address"),
                     QStringLiteral("ID_Primary"), QStringLiteral("ID_Secondary")}));
    QCOMPARE(attribute(nodes[0], QStringLiteral("ID")), QStringLiteral("5"));
    QCOMPARE(attribute(nodes[0], QStringLiteral("Secondary_address")), QStringLiteral("12345678"));
    // A meter without records is an empty element.
    QVERIFY(nodes[1].endsWith(QStringLiteral("/>")));
}

void TestMBusExport::familyTwelveWritesItsOwnAttributes()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    in.XML_Code_Dev = 12;
    in.StartModnode = 1;
    in.En_NodeState = true;
    const QByteArray xml = exportWired(in, {meter(5, QStringLiteral("5"), {record(4)})});
    const QString node = tags(xml, QStringLiteral("Nodo"))[0];
    // From the ninth attribute on, family 12 writes MBus_Type, the two register attributes and
    // BCD, swap and variable-type attributes; Node_State stays "0" although En_NodeState is on.
    QCOMPARE(attributeNames(node).mid(8),
             (QStringList{QStringLiteral("MBus_Type"), QStringLiteral("Node_State"),
                          QStringLiteral("Ident_Num"), QStringLiteral("BCDtoINT_IN"),
                          QStringLiteral("Swap_IN"), QStringLiteral("Var_List_Type"),
                          QStringLiteral("NS_VarType"), QStringLiteral("IN_VarType")}));
    QCOMPARE(attribute(node, QStringLiteral("Node_State")), QStringLiteral("0"));
    const QStringList names = attributeNames(tags(xml, QStringLiteral("Variabile"))[0]);
    // Family 12 records drop ModReg and ModScale and carry BACnet attributes from the thirteenth
    // attribute on.
    QVERIFY(!names.contains(QStringLiteral("ModReg")));
    QVERIFY(!names.contains(QStringLiteral("ModScale")));
    QCOMPARE(names.mid(12), (QStringList{QStringLiteral("BACnet_EngUnits"), QStringLiteral("BACnet_DataType"),
                                         QStringLiteral("Post_Operation"), QStringLiteral("BCDtoINT"),
                                         QStringLiteral("SWAP")}));
    // Codes 13 and 14 mark a wired node too, and take node registers.
    in.XML_Code_Dev = 13;
    const QString thirteen =
        tags(exportWired(in, {meter(5, QStringLiteral("5"), {record(4)})}), QStringLiteral("Nodo"))[0];
    // With code 13, the attributes from the ninth on stop at Ident_Num.
    QCOMPARE(attributeNames(thirteen).mid(8),
             (QStringList{QStringLiteral("MBus_Type"), QStringLiteral("Node_State"),
                          QStringLiteral("Ident_Num")}));
}

void TestMBusExport::appendingAddsNodesAfterThoseOfTheFile_data()
{
    // Each row gives an existing file and the start the result must have: new nodes follow the
    // existing ones, and a self-closed root is opened to take them.
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("expectedStart");
    QTest::newRow("two nodes") << QByteArray("<M-Bus_Network><Nodo ID_Primary=\"1\"><Variabile "
                                             "Enable=\"1\"/></Nodo><Nodo ID_Primary=\"2\"/>"
                                             "</M-Bus_Network>\r\n<!--SW_VERSION = 1.301-->\r\n")
                               << QByteArray("<M-Bus_Network><Nodo ID_Primary=\"1\"><Variabile "
                                             "Enable=\"1\"/></Nodo><Nodo ID_Primary=\"2\"/>"
                                             "<Nodo Node_Enable=\"1\" ID_Primary=\"9\"");
    QTest::newRow("empty root") << QByteArray("<M-Bus_Network/>\r\n")
                                << QByteArray("<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"9\"");
}

void TestMBusExport::appendingAddsNodesAfterThoseOfTheFile()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expectedStart);
    const QString path = file(QStringLiteral("net.xml"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    TSaveConfXML in;
    in.File_Name = path;
    in.Append = 1;
    const QByteArray xml = exportWired(in, {meter(9, QStringLiteral("9"), {record(2)})});
    QVERIFY2(xml.startsWith(expectedStart), xml.constData());
    // Only one root start tag is written, so the new nodes join the existing root instead of
    // getting a second one.
    QCOMPARE(tags(xml, QStringLiteral("M-Bus_Network")).size(), 1);
    QVERIFY(xml.contains("</Nodo></M-Bus_Network>\r\n"));
    // What followed the root stays as it was.
    const qsizetype after = existing.indexOf("</M-Bus_Network>");
    if (after >= 0)
        QVERIFY(xml.endsWith(existing.mid(after)));
}

void TestMBusExport::appendingToAMissingFileFails()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("missing.xml"));
    in.Append = 1;
    QString error;
    // Appending needs an existing file: with none, the call fails with a message and creates
    // nothing.
    QVERIFY(!Save_XML_Conf_Wired(in, {meter(1, QStringLiteral("1"))}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(in.File_Name));
    // A file that is no XML is left as it was.
    in.File_Name = file(QStringLiteral("broken.xml"));
    {
        QFile f(in.File_Name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<M-Bus_Network><Nodo>");
    }
    QVERIFY(!Save_XML_Conf_Wired(in, {meter(1, QStringLiteral("1"))}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(in.File_Name), QByteArray("<M-Bus_Network><Nodo>"));
}

void TestMBusExport::emptyListWritesNothing()
{
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("empty.xml"));
    QString error = QStringLiteral("x");
    // An empty meter list returns false yet clears the error, so an empty message tells this case
    // apart from a failure. No file is created; the wireless call is checked only for its false
    // result.
    QVERIFY(!Save_XML_Conf_Wired(in, {}, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!Save_XML_Conf_Wireless(in, {}, &error));
    QVERIFY(!QFile::exists(in.File_Name));
}

void TestMBusExport::wirelessExport()
{
    TSlave_wMBus m;
    m.ALA_Manu_str = QStringLiteral("ZTQ");
    m.ALA_Manufacturer = 0x6A91;
    m.ALA_Address = 0x90000001;
    m.ALA_Version = 7;
    m.ALA_DeviceType = 3;
    m.Enable_Key = true;
    // The key bytes run from 240 to 255, so the sixteenth is written as "255".
    for (int i = 0; i < 16; ++i)
        m.Key[i] = quint8(240 + i);
    m.List_Var = {record(2)};
    m.List_Var[0].Enable = false;
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("net.xml"));
    // Only En_IdeNum is on: Ident_Num takes the start 50 and the first record 51, yet Node_State
    // is still among the attributes.
    in.StartModnode = 1;
    in.En_IdeNum = true;
    in.SMN_Array = {50};
    QString error;
    QVERIFY(Save_XML_Conf_Wireless(in, {m}, &error));
    const QByteArray xml = readAll(in.File_Name);
    const QString node = tags(xml, QStringLiteral("Nodo"))[0];
    QStringList expected{
        QStringLiteral("Node_Enable"),  QStringLiteral("ID_Primary"),  QStringLiteral("ID_Secondary"),
        QStringLiteral("Node_ID_Type"), QStringLiteral("Descrizione"), QStringLiteral("Send_SND_NKE"),
        QStringLiteral("Reset_App"),    QStringLiteral("Cut_After"),   QStringLiteral("Node_State"),
        QStringLiteral("Ident_Num"),    QStringLiteral("MBus_Type"),   QStringLiteral("wMBus_ManID"),
        QStringLiteral("wMBus_Add"),    QStringLiteral("wMBus_Ver"),   QStringLiteral("wMBus_DevType"),
        QStringLiteral("wMBus_En_Key")};
    for (int k = 1; k <= 16; ++k)
        expected.append(QStringLiteral("wMBus_Key_%1").arg(k));
    // The exact order is the common node attributes, then MBus_Type, the wireless identity, the
    // key flag and the 16 key bytes wMBus_Key_1 to wMBus_Key_16.
    QCOMPARE(attributeNames(node), expected);
    QCOMPARE(attribute(node, QStringLiteral("ID_Primary")), QStringLiteral("1"));
    QCOMPARE(attribute(node, QStringLiteral("Cut_After")), QStringLiteral("3"));
    QCOMPARE(attribute(node, QStringLiteral("Ident_Num")), QStringLiteral("50"));
    QCOMPARE(attribute(node, QStringLiteral("MBus_Type")), QStringLiteral("0"));
    // The address is written as a signed 32-bit number, so 0x90000001 appears as a negative
    // decimal.
    QCOMPARE(attribute(node, QStringLiteral("wMBus_Add")), QString::number(qint32(0x90000001)));
    QCOMPARE(attribute(node, QStringLiteral("wMBus_En_Key")), QStringLiteral("1"));
    QCOMPARE(attribute(node, QStringLiteral("wMBus_Key_16")), QStringLiteral("255"));
    const QString v = tags(xml, QStringLiteral("Variabile"))[0];
    // The disabled record is still written, with Enable "0".
    QCOMPARE(attribute(v, QStringLiteral("Enable")), QStringLiteral("0"));
    QCOMPARE(attribute(v, QStringLiteral("ModReg")), QStringLiteral("51"));
}

void TestMBusExport::resultFiles()
{
    TVariable_MBus v = record(4);
    v.device = 1;
    v.storage_number = 2;
    v.tarif = 3;
    v.DataFieldStr = QStringLiteral("32 Bit Integer");
    v.FunctionFieldStr = QStringLiteral("Istantaneous value");
    v.DIF = QStringLiteral("$84");
    v.DIFE = QStringLiteral("$10 ");
    v.VIF = 0x03;
    v.totdati = QStringLiteral("39300000");
    TSlave_MBus m = meter(5, QStringLiteral("12345678"), {v});
    m.Version = 1;
    m.Medium = 7;
    const QString wiredPath = file(QStringLiteral("wired.xml"));
    // Manufacturer is descManufacture with Manufacture in decimal, and UST is built from device,
    // storage_number and tarif as "(U1S2T3)". VIF is "$" plus two hex digits (0x03 gives "$03")
    // and DATA is "$" before totdati. DIF and DIFE are copied as given, trailing space included. A
    // meter without records becomes an empty Node.
    QVERIFY(Save_XML_File_DLL({m, meter(6, QStringLiteral("6"))}, wiredPath));
    QCOMPARE(
        readAll(wiredPath),
        QByteArray(
            "<SCAN_M-Bus_Wired><Node Primary_Address=\"5\" Secondary_Address=\"12345678\" Manufacturer=\"ZTQ "
            "(27281)\" Version=\"1\" Type=\"7\"><Variable Value=\"12345\" Type=\"Energy (Wh)\" "
            "UST=\"(U1S2T3)\"><Storage_Number>2</Storage_Number><Tariff>3</Tariff><Unit>1</Unit>"
            "<Data_Field>32 Bit Integer</Data_Field><Function_Field>Istantaneous value</Function_Field>"
            "<Type>Energy (Wh)</Type><Value>12345</Value><DIF>$84</DIF><VIF>$03</VIF><DIFE>$10 </DIFE>"
            "<VIFE></VIFE><DATA>$39300000</DATA></Variable></Node><Node Primary_Address=\"6\" "
            "Secondary_Address=\"6\" Manufacturer=\"ZTQ (27281)\" Version=\"0\" Type=\"0\"/>"
            "</SCAN_M-Bus_Wired>\r\n"));

    TSlave_wMBus w;
    w.ALA_Manu_str = QStringLiteral("ZTQ");
    w.ALA_Address = 0x00345678;
    w.ALA_Version = 2;
    w.ALA_DeviceType = 7;
    w.Cripted = true;
    const QString wirelessPath = file(QStringLiteral("wireless.xml"));
    QVERIFY(Save_Wireless_XML_File_DLL({w}, wirelessPath));
    // The wireless file writes Address as eight zero-padded hex digits (0x00345678 gives
    // "00345678") and Cripted as "True".
    QCOMPARE(readAll(wirelessPath),
             QByteArray("<SCAN_M-Bus_Wireless><Node Manufacturer=\"ZTQ\" Address=\"00345678\" "
                        "Version=\"2\" Device_Type=\"7\" Cripted=\"True\"/>"
                        "</SCAN_M-Bus_Wireless>\r\n"));
    // A folder where the file must be: reported, not thrown.
    QDir(dir.path()).mkdir(QStringLiteral("taken.xml"));
    QString error;
    QVERIFY(!Save_XML_File_DLL({m}, file(QStringLiteral("taken.xml")), &error));
    QVERIFY(!error.isEmpty());
}

// The network editor reads what the export writes, by the network file's reading rules.
void TestMBusExport::exportReadsBackAsANetwork()
{
    // A data-field-13 record with function 1 and 5 bytes loads back as Function_Field 2, Dim 7 and
    // Length 5; storage 4294967295 and Type_Data_Vife 41 come back as Storage_Number and VIFE.
    TVariable_MBus maximum = record(13, 1, 5);
    maximum.type_data = 21;
    maximum.VIF_ASCII = QStringLiteral("kWh");
    maximum.storage_number = 4294967295LL;
    maximum.tarif = 3;
    maximum.Type_Data_Vife = 41;
    TSlave_MBus off = meter(7, QStringLiteral("87654321"), {record(2)});
    off.Enable = false;
    TSaveConfXML in;
    in.File_Name = file(QStringLiteral("roundtrip.xml"));
    in.Node_ID_Type = 1;
    in.SND_NKE = 1;
    // Node_ID_Type 1 and SND_NKE go into each node and load as Node_ID_Type and Send_SNK.
    QVERIFY(Save_XML_Conf_Wired(in, {meter(5, QStringLiteral("12345678"), {record(4), maximum}), off}));
    const MBusNetwork::Loaded loaded = MBusNetwork::Load_Network(in.File_Name);
    QVERIFY2(loaded.status == MBusNetwork::Loaded::Status::Loaded, qPrintable(loaded.error));
    QCOMPARE(loaded.nodes.size(), 2);
    const TNodo &n = loaded.nodes[0];
    QCOMPARE(n.Node_ID_Primary, 5);
    QCOMPARE(n.Node_ID_Secondary, 12345678);
    QCOMPARE(n.Node_ID_Type, quint8(1));
    QCOMPARE(n.Send_SNK, quint8(1));
    // The export's Descrizione is the manufacturer text, which loads as the node description.
    QCOMPARE(n.Description, QStringLiteral("ZTQ"));
    // The window's unchecked meter stays off in the network.
    QVERIFY(n.Enable);
    QVERIFY(!loaded.nodes[1].Enable);
    QCOMPARE(n.Var_List.size(), 2);
    const TVariabile &v = n.Var_List[1];
    QCOMPARE(v.Type_Of_Data, 21);
    QCOMPARE(v.VIF_ASCII, QStringLiteral("kWh"));
    QCOMPARE(v.Function_Field, 2);
    QCOMPARE(v.Dimension, 7);
    QCOMPARE(v.Length, 5);
    QCOMPARE(v.Storage_Number, 4294967295u);
    QCOMPARE(v.Tariff, 3);
    QCOMPARE(v.VIFE, quint8(41));
    // Position counts records within the node from 1, so the second record is 2.
    QCOMPARE(v.Position, quint8(2));
    QCOMPARE(n.Var_List[0].Dimension, 2);
}

QTEST_GUILESS_MAIN(TestMBusExport)
#include "tst_mbusexport.moc"
