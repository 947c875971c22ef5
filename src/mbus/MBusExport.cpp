/*
 * Turns decoded meters into XML files: a result file of every wired or wireless meter and record,
 * and a configuration export that turns meters and records into the Nodo and Variabile elements of
 * an M-Bus network file. For the export, Save_XML_Conf_Wired and Save_XML_Conf_Wireless give
 * saveConf a lambda that fills NodeFacts for each meter. saveConf builds each node with
 * nodeAttributes and each record with variableAttributes. Both take the running Modbus register R
 * by reference, so every register is handed out in document order. writeExport then either writes
 * a new file or splices the new elements into the existing one. The family code XML_Code_Dev
 * decides which attributes appear.
 */
#include "mbus/MBusExport.h"

#include "common/AtomicFile.h"
#include "common/DomXml.h"

#include <QFile>
#include <QXmlStreamReader>

#include <functional>

namespace {

QString number(qint64 n)
{
    return QString::number(n);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Two upper-case hexadecimal digits, padded with zero: 10 gives "0A", 171 gives "AB".
QString hexByte(quint8 b)
{
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

// "(U" subunit "S" storage "T" tariff ")", as the tree and the files name a record.
QString ust(const TVariable_MBus &v)
{
    // Example: device 0, storage 1, tariff 2 give "(U0S1T2)".
    return QLatin1String("(U") + number(v.device) + u'S' + number(v.storage_number) + u'T' + number(v.tarif) +
           u')';
}

// Type and Value are written twice, as attributes of Variable and again as child leaves. VIF is
// written as '$' and two hex digits (0x13 gives "$13"), and DATA is the raw data text with a '$'
// in front.
void writeResultVariables(DomWriter &xml, const QList<TVariable_MBus> &variables)
{
    for (const TVariable_MBus &v : variables) {
        xml.begin(QStringLiteral("Variable"), {{QStringLiteral("Value"), v.ValueStr},
                                               {QStringLiteral("Type"), v.Desc_Type_Data},
                                               {QStringLiteral("UST"), ust(v)}});
        xml.leaf(QStringLiteral("Storage_Number"), number(v.storage_number));
        xml.leaf(QStringLiteral("Tariff"), number(v.tarif));
        xml.leaf(QStringLiteral("Unit"), number(v.device));
        xml.leaf(QStringLiteral("Data_Field"), v.DataFieldStr);
        xml.leaf(QStringLiteral("Function_Field"), v.FunctionFieldStr);
        xml.leaf(QStringLiteral("Type"), v.Desc_Type_Data);
        xml.leaf(QStringLiteral("Value"), v.ValueStr);
        xml.leaf(QStringLiteral("DIF"), v.DIF);
        xml.leaf(QStringLiteral("VIF"), u'$' + hexByte(v.VIF));
        xml.leaf(QStringLiteral("DIFE"), v.DIFE);
        xml.leaf(QStringLiteral("VIFE"), v.VIFE);
        xml.leaf(QStringLiteral("DATA"), u'$' + v.totdati);
        xml.end();
    }
}

// A meter with no records becomes a self-closing Node; otherwise its Variable elements go between
// the start and end tags.
void writeResultNode(DomWriter &xml, const DomWriter::Attributes &attributes,
                     const QList<TVariable_MBus> &variables)
{
    if (variables.isEmpty()) {
        xml.empty(QStringLiteral("Node"), attributes);
        return;
    }
    xml.begin(QStringLiteral("Node"), attributes);
    writeResultVariables(xml, variables);
    xml.end();
}

bool codeIn(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The variables of one node, with the Modbus register R running on.
DomWriter::Attributes variableAttributes(const TSaveConfXML &in, const TVariable_MBus &v, int position,
                                         int &R)
{
    // ModReg is written from R before R advances, so it names the record's first register and R
    // comes back pointing past it. Example: R = 1 and data field 3 write ModReg 1 and return R =
    // 3.
    const int code = in.XML_Code_Dev;
    DomWriter::Attributes a;
    a.append({QStringLiteral("Enable"), flag(v.Enable)});
    a.append({QStringLiteral("Position"), number(position)});
    a.append({QStringLiteral("Desc"), v.Desc_Type_Data + u' ' + ust(v)});
    a.append({QStringLiteral("Type"), number(v.type_data)});
    // The ASCII VIF text is kept only for type code 21; any other type writes the attribute empty.
    a.append({QStringLiteral("VIF_ASCII"), v.type_data == 21 ? v.VIF_ASCII : QString()});
    // The network file lists minimum before maximum; the telegram's function field has them the other way.
    const int functionField = v.function_fild == 1 ? 2 : v.function_fild == 2 ? 1 : v.function_fild;
    // Example: a function field of 1 is written as 2, 2 is written as 1, and 0 or 3 pass
    // unchanged.
    a.append({QStringLiteral("Fun_Field"), number(functionField)});
    // Only data field 13 carries a byte count here; every other data field writes 0.
    a.append({QStringLiteral("Length"), number(v.dimension == 13 ? v.nbyte : 0)});
    // Family 12 writes no ModReg, but R still advances below, so the families that do write it get
    // the same numbering.
    if (code != 12)
        a.append({QStringLiteral("ModReg"), number(R)});
    a.append({QStringLiteral("Dim"), number(exportDimension(v.dimension))});
    // A disabled record of a node with its own start register takes no register.
    if (in.StartModnode != 1 || v.Enable)
        R += exportRegisterAdvance(v.dimension, v.nbyte);
    a.append({QStringLiteral("Unit"), number(v.device)});
    a.append({QStringLiteral("StoNumber"), number(v.storage_number)});
    a.append({QStringLiteral("Tariff"), number(v.tarif)});
    a.append({QStringLiteral("VIFE"), number(v.Type_Data_Vife)});
    if (code == 12) {
        a.append({QStringLiteral("BACnet_EngUnits"), QStringLiteral("0")});
        a.append({QStringLiteral("BACnet_DataType"), QStringLiteral("0")});
        a.append({QStringLiteral("Post_Operation"), QStringLiteral("0")});
    } else {
        a.append({QStringLiteral("ModScale"), QStringLiteral("0")});
    }
    a.append({QStringLiteral("BCDtoINT"), QStringLiteral("0")});
    a.append({QStringLiteral("SWAP"), QStringLiteral("0")});
    return a;
}

// What a wired and a wireless node write differently.
struct NodeFacts {
    bool enabled = true;
    QString primary, secondary, nodeIdType, description, sndNke, resetApp, cutAfter;
    bool wireless = false;
    // Set only by the wireless lambda, and only together with wireless = true. It points at the
    // meter in the caller's list and is read only while that node's attributes are built.
    const TSlave_wMBus *radio = nullptr;
};

// Node_State and Ident_Num take their registers from R before any variable does, so they come
// first in the node's register block. Example with StartModnode 1, R = 100 and both enabled:
// Node_State 100, Ident_Num 102, and the first variable starts at 103.
DomWriter::Attributes nodeAttributes(const TSaveConfXML &in, const NodeFacts &n, int &R)
{
    const int code = in.XML_Code_Dev;
    DomWriter::Attributes a;
    a.append({QStringLiteral("Node_Enable"), flag(n.enabled)});
    // ID repeats the primary address, but only for families 2, 4, 5, 7, 8 and 10.
    if (codeIn(code, {2, 4, 5, 7, 8, 10}))
        a.append({QStringLiteral("ID"), n.primary});
    if (codeIn(code, {4, 7}))
        a.append({QStringLiteral("Secondary_address"), n.secondary});
    a.append({QStringLiteral("ID_Primary"), n.primary});
    a.append({QStringLiteral("ID_Secondary"), n.secondary});
    a.append({QStringLiteral("Node_ID_Type"), n.nodeIdType});
    a.append({QStringLiteral("Descrizione"), n.description});
    a.append({QStringLiteral("Send_SND_NKE"), n.sndNke});
    a.append({QStringLiteral("Reset_App"), n.resetApp});
    a.append({QStringLiteral("Cut_After"), n.cutAfter});
    // Wired nodes of families 12 to 14 get MBus_Type 1. Wireless nodes get MBus_Type 0 below, so a
    // node never carries the attribute twice.
    if (!n.wireless && codeIn(code, {12, 13, 14}))
        a.append({QStringLiteral("MBus_Type"), QStringLiteral("1")});
    // Family 12 writes these as constant zeros. It is not in the list of the next test, so
    // Node_State and Ident_Num are not written a second time.
    if (code == 12)
        for (const char *name : {"Node_State", "Ident_Num", "BCDtoINT_IN", "Swap_IN", "Var_List_Type",
                                 "NS_VarType", "IN_VarType"})
            a.append({QLatin1String(name), QStringLiteral("0")});
    if (codeIn(code, {0, 1, 9, 13, 14}) && in.StartModnode == 1) {
        a.append({QStringLiteral("Node_State"), in.En_NodeState ? number(R) : QStringLiteral("0")});
        if (in.En_NodeState)
            R += 2;
        a.append({QStringLiteral("Ident_Num"), in.En_IdeNum ? number(R) : QStringLiteral("0")});
        if (in.En_IdeNum)
            R += 1;
    }
    if (n.wireless) {
        const TSlave_wMBus &m = *n.radio;
        a.append({QStringLiteral("MBus_Type"), QStringLiteral("0")});
        a.append({QStringLiteral("wMBus_ManID"), number(m.ALA_Manufacturer)});
        // The cast to qint32 writes an address above 0x7FFFFFFF as a negative number: 0x80000000
        // gives -2147483648.
        a.append({QStringLiteral("wMBus_Add"), number(qint32(m.ALA_Address))});
        a.append({QStringLiteral("wMBus_Ver"), number(m.ALA_Version)});
        a.append({QStringLiteral("wMBus_DevType"), number(m.ALA_DeviceType)});
        a.append({QStringLiteral("wMBus_En_Key"), flag(m.Enable_Key)});
        // Sixteen attributes, wMBus_Key_1 to wMBus_Key_16, taken from Key[0] to Key[15].
        for (int k = 1; k <= 16; ++k)
            a.append({QStringLiteral("wMBus_Key_") + number(k), number(m.Key[k - 1])});
    }
    return a;
}

// Adds `nodes` (the Nodo elements, in a "Group" for the families that have one) to the root of the
// existing file, keeping every byte the file had; or makes a new file of them.
bool writeExport(const TSaveConfXML &in, const std::function<void(DomWriter &)> &nodes, QString *error)
{
    // Only families 4 and 7 wrap their nodes in a Group element that carries the baud rate and
    // parity indices.
    const bool grouped = in.XML_Code_Dev == 4 || in.XML_Code_Dev == 7;
    const auto content = [&](DomWriter &xml) {
        if (grouped)
            xml.begin(QStringLiteral("Group"), {{QStringLiteral("Baudrate"), number(in.Index_Baud)},
                                                {QStringLiteral("Parity"), number(in.Index_Par)}});
        nodes(xml);
        if (grouped)
            xml.end();
    };
    const QString root = QStringLiteral("M-Bus_Network");
    // Any Append value other than 1 replaces the file with a new document.
    if (in.Append != 1) {
        DomWriter xml;
        xml.begin(root);
        content(xml);
        xml.end();
        return writeFileAtomically(in.File_Name, xml.bytes(), error);
    }

    // The file is parsed once as a whole to check that it loads, that it has a root element, and
    // to learn the root's tag name. The splice itself works on the raw text, so everything outside
    // the inserted part is left untouched.
    const DomXml::Loaded loaded = DomXml::loadFile(in.File_Name);
    const QDomElement existingRoot = DomXml::root(loaded.document);
    if (!loaded.ok() || existingRoot.isNull()) {
        if (error)
            *error = loaded.status == DomXml::Loaded::Status::Missing
                         ? QStringLiteral("%1 does not exist").arg(in.File_Name)
                     : !loaded.ok() ? loaded.error
                                    : QStringLiteral("%1 does not begin with an element").arg(in.File_Name);
        return false;
    }
    QFile file(in.File_Name);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());

    // Where the root element ends.
    QXmlStreamReader reader(text);
    qint64 startEnd = -1, end = -1;
    int depth = 0;
    // characterOffset after the depth-1 start element is the position just past the root's start
    // tag. After the matching end element it is the position just past the root's end. Both
    // offsets count QChars of `text`, so they can be used as indices into it.
    while (!reader.atEnd() && end < 0) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth == 1)
            startEnd = reader.characterOffset();
        else if (token == QXmlStreamReader::EndElement && --depth == 0)
            end = reader.characterOffset();
    }
    if (end < 0) {
        if (error)
            *error = QStringLiteral("%1: the root element has no end").arg(in.File_Name);
        return false;
    }
    DomWriter fragment;
    fragment.begin(root);
    content(fragment);
    fragment.end();
    QString added = QString::fromUtf8(fragment.bytes());
    // Cuts the fragment's root start tag off the front, and its end tag plus two more characters
    // off the back. With the 13-character root this is mid(15, size - 33).
    added = added.mid(root.size() + 2, added.size() - 2 * root.size() - 5 - 2);

    QString result;
    // The stream reader reports the start and the end of a self-closing root at the same offset.
    // Its "/>" is turned into ">", the new content, and an end tag using the file's own root name.
    if (startEnd == end) { // <M-Bus_Network/>
        const qsizetype slash = text.lastIndexOf(u"/>", end - 1);
        result = text.left(slash) + u'>' + added + QLatin1String("</") + existingRoot.tagName() + u'>' +
                 text.mid(end);
    } else {
        // The last "</" before the root's end is the start of the root's end tag, so the new nodes
        // go just after the existing last child.
        const qsizetype endTag = text.lastIndexOf(u"</", end - 1);
        result = text.left(endTag) + added + text.mid(endTag);
    }
    return writeFileAtomically(in.File_Name, result.toUtf8(), error);
}

} // namespace

bool Save_XML_File_DLL(const QList<TSlave_MBus> &meters, const QString &fileName, QString *error)
{
    DomWriter xml;
    xml.begin(QStringLiteral("SCAN_M-Bus_Wired"));
    for (const TSlave_MBus &m : meters)
        writeResultNode(xml,
                        {{QStringLiteral("Primary_Address"), number(m.Primary_Addresss)},
                         {QStringLiteral("Secondary_Address"), m.Secondary_Addresss},
                         {QStringLiteral("Manufacturer"),
                          m.descManufacture + QLatin1String(" (") + number(m.Manufacture) + u')'},
                         {QStringLiteral("Version"), number(m.Version)},
                         {QStringLiteral("Type"), number(m.Medium)}},
                        m.List_Var);
    xml.end();
    return writeFileAtomically(fileName, xml.bytes(), error);
}

bool Save_Wireless_XML_File_DLL(const QList<TSlave_wMBus> &meters, const QString &fileName, QString *error)
{
    DomWriter xml;
    xml.begin(QStringLiteral("SCAN_M-Bus_Wireless"));
    // The address is written as eight upper-case hexadecimal digits: 0x1234 gives "00001234".
    for (const TSlave_wMBus &m : meters)
        writeResultNode(
            xml,
            {{QStringLiteral("Manufacturer"), m.ALA_Manu_str},
             {QStringLiteral("Address"),
              QString::number(m.ALA_Address, 16).toUpper().rightJustified(8, u'0')},
             {QStringLiteral("Version"), number(m.ALA_Version)},
             {QStringLiteral("Device_Type"), number(m.ALA_DeviceType)},
             {QStringLiteral("Cripted"), m.Cripted ? QStringLiteral("True") : QStringLiteral("False")}},
            m.List_Var);
    xml.end();
    return writeFileAtomically(fileName, xml.bytes(), error);
}

int exportDimension(int dataField)
{
    // Data fields 9 to 12 and 14 share the codes of 1 to 4 and 6. Any data field not listed, such
    // as 0, 8 or 15, gives 255.
    switch (dataField) {
    case 1:
    case 9:
        return 0;
    case 2:
    case 10:
        return 1;
    case 3:
    case 11:
        return 4;
    case 4:
    case 12:
        return 2;
    case 5:
        return 6;
    case 6:
    case 14:
        return 5;
    case 7:
        return 3;
    case 13:
        return 7;
    default:
        return 255;
    }
}

int exportRegisterAdvance(int dataField, int nbyte)
{
    switch (dataField) {
    case 1:
    case 2:
    case 9:
    case 10:
        return 1;
    case 3:
    case 4:
    case 5:
    case 11:
    case 12:
        return 2;
    case 6:
    case 14:
        return 3;
    case 7:
        return 4;
    // The registers its bytes fill, two bytes to a register, as the fixed sizes count.
    case 13:
        // Example: 5 bytes take (5 + 1) / 2 = 3 registers. A negative byte count is treated as 0
        // and takes none.
        return (std::max(nbyte, 0) + 1) / 2;
    default:
        return 0;
    }
}

namespace {

template <typename Meter, typename Facts>
bool saveConf(const TSaveConfXML &in, const QList<Meter> &meters, QString *error, Facts facts)
{
    // The error is cleared first, so an empty meter list returns false with an empty error and
    // writes nothing.
    if (error)
        error->clear();
    if (meters.isEmpty())
        return false;
    return writeExport(
        in,
        [&](DomWriter &xml) {
            // R runs on across all nodes from Mod_Start. With StartModnode 1, node i restarts it
            // at SMN_Array[i], and nodes past the end of that array continue from where the
            // previous node stopped.
            int R = in.Mod_Start;
            for (qsizetype i = 0; i < meters.size(); ++i) {
                if (in.StartModnode == 1 && i < in.SMN_Array.size())
                    R = in.SMN_Array[i];
                const Meter &m = meters[i];
                const DomWriter::Attributes node = nodeAttributes(in, facts(m), R);
                if (m.List_Var.isEmpty()) {
                    xml.empty(QStringLiteral("Nodo"), node);
                    continue;
                }
                xml.begin(QStringLiteral("Nodo"), node);
                for (qsizetype j = 0; j < m.List_Var.size(); ++j)
                    xml.empty(QStringLiteral("Variabile"),
                              variableAttributes(in, m.List_Var[j], int(j + 1), R));
                xml.end();
            }
        },
        error);
}

} // namespace

bool Save_XML_Conf_Wired(const TSaveConfXML &DataIn, const QList<TSlave_MBus> &meters, QString *error)
{
    // The addressing type, SND_NKE, Reset_App and Cut_After come from DataIn, so they are the same
    // for every wired node; SND_NKE and Reset_App are on only when exactly 1.
    return saveConf(DataIn, meters, error, [&](const TSlave_MBus &m) {
        NodeFacts n;
        n.enabled = m.Enable;
        n.primary = number(m.Primary_Addresss);
        n.secondary = m.Secondary_Addresss;
        n.nodeIdType = number(DataIn.Node_ID_Type);
        n.description = m.descManufacture;
        n.sndNke = flag(DataIn.SND_NKE == 1);
        n.resetApp = flag(DataIn.Reset_App == 1);
        n.cutAfter = number(DataIn.Cut_After);
        return n;
    });
}

bool Save_XML_Conf_Wireless(const TSaveConfXML &DataIn, const QList<TSlave_wMBus> &meters, QString *error)
{
    // Wireless nodes write fixed addressing fields (primary and secondary "1", the other flags
    // "0", Cut_After "3"); the radio identity goes out through `radio`.
    return saveConf(DataIn, meters, error, [](const TSlave_wMBus &m) {
        NodeFacts n;
        n.enabled = m.Enable;
        n.primary = n.secondary = QStringLiteral("1");
        n.nodeIdType = n.sndNke = n.resetApp = QStringLiteral("0");
        n.description = m.ALA_Manu_str;
        n.cutAfter = QStringLiteral("3");
        n.wireless = true;
        n.radio = &m;
        return n;
    });
}
