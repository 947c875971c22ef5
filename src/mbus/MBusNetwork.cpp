/*
 * Reads, writes and measures the M-Bus network file: a root whose child elements are nodes, each
 * holding variable elements. Reading accepts both this module's own files and files of the scan
 * export. An export file is recognised by a Node_Enable attribute without Enable_Node. Its
 * register numbers and telegram counts are then turned into the flags and frame counts of a node.
 * Loading is all or nothing: one unreadable variable refuses the whole file. The same file is also
 * counted in process-image bytes, from nodes in memory or from raw XML. That count can be stored
 * as PROFINET_NB_OUT in a settings file, and a CSV address map lists each value's byte position.
 */
#include "mbus/MBusNetwork.h"

#include "common/AtomicFile.h"
#include "common/DecimalText.h"
#include "common/DomXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <limits>

namespace MBusNetwork {

namespace {

using L = QLatin1StringView;

// The numberings are the decoder's: every type code its primary table gives must have a caption here.
constexpr bool typeCodesHaveCaptions()
{
    for (const mbus::UnitRow &row : mbus::PrimaryUnits)
        if (row.code >= qint16(TypeOfDataCaptions.size()))
            return false;
    return true;
}
static_assert(typeCodesHaveCaptions());

// Extension codes go beyond the captions (the decoder knows later editions of the standard), but all of
// them fit the byte the network file keeps.
template <std::size_t N> constexpr bool extensionCodesFitAByte(const std::array<mbus::UnitRow, N> &rows)
{
    for (const mbus::UnitRow &row : rows)
        if (row.code > std::numeric_limits<quint8>::max())
            return false;
    return true;
}
static_assert(extensionCodesFitAByte(mbus::ExtensionUnitsFD) &&
              extensionCodesFitAByte(mbus::ExtensionUnitsFB) &&
              extensionCodesFitAByte(mbus::CombinableExtensions));

// Reading and writing use the same names, so a saved file reads back field for field.
const L NodeEnable("Enable_Node");
const L ExportNodeEnable("Node_Enable"); // the scan export's name for the same flag
const L NodeId("ID");
const L IdPrimary("ID_Primary");
const L IdSecondary("ID_Secondary");
const L NodeDescription("Descrizione");
const L SendSndNke("Send_SND_NKE");
const L ResetApp("Reset_App");
const L NodeState("Node_State");
const L IdentNum("Ident_Num");
const L BcdToIntIn("BCDtoINT_IN");
const L SwapIn("Swap_IN");
const L NodeIdType("Node_ID_Type");
const L VarListType("Var_List_Type");
const L CutAfter("Cut_After");

const L VarEnable("Enable");
const L VarDescription("Desc");
const L VarType("Type");
const L FunField("Fun_Field");
const L Dim("Dim");
const L Unit("Unit");
const L Scale("Scale");
const L StoNumber("StoNumber");
const L Tariff("Tariff");
const L Vife("VIFE");
const L BcdToInt("BCDtoINT");
const L Swap("SWAP");
const L VifAscii("VIF_ASCII");
const L Length("Length");
const L TpModRegs("TP_Mod_Regs");
const L ForceInteger32("ForceInteger32");
const L Position("Position");

// Used only when writing; readNetwork takes every child element as a node or variable, whatever
// its tag.
const L NodeTag("Nodo");
const L VariableTag("Variabile");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isOn(const QDomElement &e, L name)
{
    // Only the exact text "1" is on; an absent attribute, "true" or "01" are off.
    return e.attribute(name) == QLatin1String("1");
}

std::optional<qint32> attributeInteger(const QDomElement &e, L name)
{
    // Absent, not a number as toNumberIn reads it, or outside qint32 all give nullopt.
    if (!e.hasAttribute(name))
        return std::nullopt;
    const std::optional<qint64> value =
        toNumberIn(e.attribute(name), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
}

qint32 integerOr(const QDomElement &e, L name, qint32 fallback)
{
    // The fallback also applies when the attribute is present but unreadable.
    return attributeInteger(e, name).value_or(fallback);
}

// A byte field keeps the low eight bits of the number read.
quint8 byteOr(const QDomElement &e, L name, qint32 fallback)
{
    // Example: 300 gives 44 and -1 gives 255.
    return quint8(integerOr(e, name, fallback) & 0xFF);
}

// The export writes a secondary address as the meter's identification in hexadecimal, which is decimal
// only while the identification is BCD: "1A2B3C4D" is read as the number it stands for.
std::optional<qint32> secondaryAddress(const QDomElement &e)
{
    // A secondary address made only of decimal digits is read as decimal: "12345678" stays
    // 12345678.
    if (const std::optional<qint32> decimal = attributeInteger(e, IdSecondary))
        return decimal;
    const QString text = e.attribute(IdSecondary);
    // More than eight hex digits cannot fit 32 bits.
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    // Example: "1A2B3C4D" gives 439041101, while "80000000" is beyond qint32 and is refused.
    if (value > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(value);
}

// A file of the scan export calls the node flag Node_Enable and knows no Enable_Node.
bool writtenByExport(const QDomElement &node)
{
    return !node.hasAttribute(NodeEnable) && node.hasAttribute(ExportNodeEnable);
}

bool nodeEnabled(const QDomElement &node)
{
    // Anything but "0", an absent attribute included, counts as enabled.
    return node.attribute(writtenByExport(node) ? ExportNodeEnable : NodeEnable) != QLatin1String("0");
}

TNodo readNode(const QDomElement &e)
{
    TNodo node;
    const bool fromExport = writtenByExport(e);
    node.Enable = nodeEnabled(e);
    node.Description = e.attribute(NodeDescription);
    // The addressing type is read first because it decides which address ID holds.
    node.Node_ID_Type = byteOr(e, NodeIdType, 0);
    const std::optional<qint32> id = attributeInteger(e, NodeId);
    // ID with primary addressing fills the primary address. ID with secondary addressing fills the
    // secondary address only when no ID_Secondary exists. The unused address is set to 1.
    if (id && node.Node_ID_Type != 1) {
        node.Node_ID_Primary = *id;
        node.Node_ID_Secondary = 1;
    } else if (id && !e.hasAttribute(IdSecondary)) {
        node.Node_ID_Secondary = *id;
        node.Node_ID_Primary = 1;
    } else {
        // The export puts the primary address into "ID" also for a secondary-addressed meter; its
        // secondary address is in "ID_Secondary".
        node.Node_ID_Primary = integerOr(e, IdPrimary, 1);
        node.Node_ID_Secondary = secondaryAddress(e).value_or(1);
    }
    node.Send_SNK = byteOr(e, SendSndNke, 0);
    node.Reset_App = byteOr(e, ResetApp, 0);
    if (fromExport) {
        // Register numbers there: a mapped state or identification only when exactly 1.
        node.Node_State = integerOr(e, NodeState, 0) == 1 ? 1 : 0;
        node.Ident_Num = integerOr(e, IdentNum, 0) == 1 ? 1 : 0;
    } else {
        node.Node_State = byteOr(e, NodeState, 0);
        node.Ident_Num = byteOr(e, IdentNum, 0);
    }
    node.BCDtoINT_IN = byteOr(e, BcdToIntIn, 0);
    node.Swap_Ident = integerOr(e, SwapIn, 0);
    node.Var_List_Type = byteOr(e, VarListType, 0);
    if (fromExport) {
        // The export's Cut_After counts telegrams; the list starts at one frame.
        node.Cut_After = quint8((std::max(integerOr(e, CutAfter, 1), 1) - 1) & 0xFF);
    } else {
        node.Cut_After = byteOr(e, CutAfter, 0);
    }
    return node;
}

// Empty when the variable was read; else which attribute it lacks.
QString readVariable(const QDomElement &e, TVariabile &v)
{
    // These three have no fallback; the first one missing or unreadable refuses the variable, and
    // the message tells which case it was.
    for (const L required : {VarType, FunField, Dim}) {
        if (!attributeInteger(e, required))
            return e.hasAttribute(required) ? QStringLiteral("its \"%1\" \"%2\" is not a number")
                                                  .arg(required, e.attribute(required))
                                            : QStringLiteral("it has no \"%1\"").arg(required);
    }
    v.Enable = isOn(e, VarEnable);
    v.Description = e.attribute(VarDescription);
    v.Type_Of_Data = *attributeInteger(e, VarType);
    v.Function_Field = *attributeInteger(e, FunField);
    v.Dimension = *attributeInteger(e, Dim);
    v.Unita = integerOr(e, Unit, 0);
    v.Scale = isOn(e, Scale);
    // A storage number out of range or unreadable becomes 0 without refusing the variable.
    v.Storage_Number = quint32(toNumberIn(e.attribute(StoNumber), 0, StorageNumberMax).value_or(0));
    v.Tariff = integerOr(e, Tariff, 0);
    v.VIFE = byteOr(e, Vife, 0);
    v.BCDtoINT = isOn(e, BcdToInt);
    v.SWAP = byteOr(e, Swap, 0);
    v.VIF_ASCII = e.attribute(VifAscii);
    v.Length = integerOr(e, Length, 0);
    v.TP_Mod_Regs = isOn(e, TpModRegs);
    v.ForceInteger32 = isOn(e, ForceInteger32);
    // Position falls back to 1 and keeps its low eight bits.
    v.Position = byteOr(e, Position, 1);
    return {};
}

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A count as the windows show it: an empty network still takes one byte.
int clampedCount(qint64 total)
{
    if (total == 0)
        return 1;
    // Totals beyond int are held at the int limits.
    return int(std::clamp<qint64>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Loaded readNetwork(const DomXml::Loaded &document)
{
    Loaded result;
    switch (document.status) {
    case DomXml::Loaded::Status::Missing:
        // A missing file gives a default Loaded with no nodes and no error.
        return result;
    case DomXml::Loaded::Status::Unreadable:
        result.status = Loaded::Status::Unreadable;
        result.error = QStringLiteral("It cannot be read: %1.").arg(document.error);
        return result;
    case DomXml::Loaded::Status::Malformed:
        result.status = Loaded::Status::Malformed;
        result.error = QStringLiteral("It is not well-formed XML: %1.").arg(document.error);
        return result;
    case DomXml::Loaded::Status::Ok:
        break;
    }
    result.status = Loaded::Status::Loaded;
    const QDomElement root = DomXml::root(document.document);
    int n = 0;
    // n and m count from 1 so the message names the node and variable as a person counts them.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        TNodo node = readNode(e);
        ++n;
        int m = 0;
        for (QDomElement ve = e.firstChildElement(); !ve.isNull(); ve = ve.nextSiblingElement()) {
            TVariabile variable;
            ++m;
            const QString problem = readVariable(ve, variable);
            if (!problem.isEmpty()) {
                result.status = Loaded::Status::Refused;
                result.error =
                    QStringLiteral("Variable %1 of node %2 cannot be loaded: %3.").arg(m).arg(n).arg(problem);
                // The nodes read so far are dropped, so a refused file never yields part of a
                // network.
                result.nodes.clear();
                return result;
            }
            node.Var_List.append(variable);
        }
        result.nodes.append(node);
    }
    return result;
}

} // namespace

std::optional<qint64> toNumberIn(QStringView text, qint64 min, qint64 max)
{
    const std::optional<qint64> value = decimalNumber(text);
    // Both bounds are inclusive.
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

NodeAddresses checkNodeAddresses(QStringView primary, QStringView secondary, bool secondaryChosen)
{
    NodeAddresses result;
    result.secondaryChosen = secondaryChosen;
    constexpr qint64 Min32 = std::numeric_limits<qint32>::min();
    constexpr qint64 Max32 = std::numeric_limits<qint32>::max();
    // The chosen kind must lie in its own range (primary 0 to PrimaryMax, or secondary 0 to
    // SecondaryMax); the other only has to fit qint32.
    const std::optional<qint64> p =
        toNumberIn(primary, secondaryChosen ? Min32 : 0, secondaryChosen ? Max32 : PrimaryMax);
    const std::optional<qint64> s =
        toNumberIn(secondary, secondaryChosen ? 0 : Min32, secondaryChosen ? SecondaryMax : Max32);
    // The chosen kind is named first when both fail.
    if (secondaryChosen && !s)
        result.failed = NodeAddresses::Failed::Secondary;
    else if (!p)
        result.failed = NodeAddresses::Failed::Primary;
    else if (!s)
        result.failed = NodeAddresses::Failed::Secondary;
    // An address that failed is returned as 0.
    result.primary = qint32(p.value_or(0));
    result.secondary = qint32(s.value_or(0));
    return result;
}

VariableFailure checkVariableFields(const VariableFields &fields)
{
    // The checks run in a fixed order and the first failing field is the one returned. Length is
    // checked only for the variable-length dimension.
    if (!toNumberIn(fields.storageNumber, 0, StorageNumberMax))
        return VariableFailure::StorageNumber;
    if (!toNumberIn(fields.tariff, 0, TariffMax))
        return VariableFailure::Tariff;
    if (fields.dimension == VariableLengthDimension && !toNumberIn(fields.length, 0, LengthMax))
        return VariableFailure::Length;
    if (!toNumberIn(fields.position, PositionMin, PositionMax))
        return VariableFailure::Position;
    return VariableFailure::None;
}

Loaded loadNetworkBytes(const QByteArray &bytes)
{
    return readNetwork(DomXml::parse(bytes));
}

Loaded Load_Network(const QString &path)
{
    Loaded result = readNetwork(DomXml::loadFile(path));
    // On failure the path, in native separators, is put in front of the reader's message.
    if (!result.ok())
        result.error = QStringLiteral("The M-Bus network file %1 cannot be loaded. %2")
                           .arg(displayPath(path), result.error);
    return result;
}

QByteArray networkDocument(const TNodi &nodes)
{
    DomWriter writer;
    // An empty network is a self-closing root, and the version comment follows it in both cases.
    if (nodes.isEmpty())
        writer.empty(RootName);
    else
        writer.begin(RootName);
    for (const TNodo &node : nodes) {
        // No ID attribute is written, so on reading the node falls through to ID_Primary and
        // ID_Secondary. Enable_Node is written, so the file is not taken for an export.
        const DomWriter::Attributes attributes{
            {NodeEnable, flag(node.Enable)},
            {IdPrimary, QString::number(node.Node_ID_Primary)},
            {IdSecondary, QString::number(node.Node_ID_Secondary)},
            {NodeDescription, node.Description},
            {SendSndNke, QString::number(node.Send_SNK)},
            {ResetApp, QString::number(node.Reset_App)},
            {NodeState, QString::number(node.Node_State)},
            {IdentNum, QString::number(node.Ident_Num)},
            {BcdToIntIn, QString::number(node.BCDtoINT_IN)},
            {SwapIn, QString::number(node.Swap_Ident)},
            {NodeIdType, QString::number(node.Node_ID_Type)},
            {VarListType, QString::number(node.Var_List_Type)},
            {CutAfter, QString::number(node.Cut_After)},
        };
        if (node.Var_List.isEmpty()) {
            writer.empty(NodeTag, attributes);
            continue;
        }
        writer.begin(NodeTag, attributes);
        for (const TVariabile &v : node.Var_List) {
            writer.empty(VariableTag, {
                                          {VarEnable, flag(v.Enable)},
                                          {VarDescription, v.Description},
                                          {VarType, QString::number(v.Type_Of_Data)},
                                          {FunField, QString::number(v.Function_Field)},
                                          {Dim, QString::number(v.Dimension)},
                                          {Unit, QString::number(v.Unita)},
                                          {Scale, flag(v.Scale)},
                                          {StoNumber, QString::number(v.Storage_Number)},
                                          {Tariff, QString::number(v.Tariff)},
                                          {Vife, QString::number(v.VIFE)},
                                          {BcdToInt, flag(v.BCDtoINT)},
                                          {Swap, QString::number(v.SWAP)},
                                          {VifAscii, v.VIF_ASCII},
                                          {Length, QString::number(v.Length)},
                                          {TpModRegs, flag(v.TP_Mod_Regs)},
                                          {ForceInteger32, flag(v.ForceInteger32)},
                                          {Position, QString::number(v.Position)},
                                      });
        }
        writer.end();
    }
    if (!nodes.isEmpty())
        writer.end();
    writer.comment(VersionComment);
    return writer.bytes();
}

bool Save_Network(const QString &path, const TNodi &nodes, QString *error)
{
    return writeFileAtomically(path, networkDocument(nodes), error);
}

int Calcola_Byte_Usati(const TNodi &nodes)
{
    qint64 total = 0;
    for (const TNodo &node : nodes) {
        // Disabled nodes and variables add nothing. Example: an enabled node with state and
        // identification flags and one enabled scaled variable of d bytes counts 1 + 4 + d + 1.
        if (!node.Enable)
            continue;
        if (node.Node_State == 1)
            total += 1;
        if (node.Ident_Num == 1)
            total += 4;
        for (const TVariabile &v : node.Var_List) {
            if (!v.Enable)
                continue;
            // A time point with TP_Mod_Regs counts 6 bytes when the list is by position or the
            // type is the time point type. Otherwise ForceInteger32 counts 4, and all others count
            // by their dimension.
            if (v.TP_Mod_Regs && (node.Var_List_Type != 0 || v.Type_Of_Data == TimePointType))
                total += 6;
            else if (v.ForceInteger32)
                total += 4;
            else
                total += dimensionBytes(v.Dimension, v.Length);
            if (v.Scale)
                total += 1;
        }
    }
    return clampedCount(total);
}

std::optional<int> autoCalcBytesOf(const QByteArray &bytes, QString *error)
{
    // Counts straight from the XML, so export files are counted too, through nodeEnabled, without
    // loading them as a network.
    const DomXml::Loaded document = DomXml::parse(bytes);
    if (!document.ok()) {
        if (error)
            *error = QStringLiteral("It is not well-formed XML: %1.").arg(document.error);
        return std::nullopt;
    }
    qint64 total = 0;
    const QDomElement root = DomXml::root(document.document);
    for (QDomElement node = root.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        if (!nodeEnabled(node))
            continue;
        // Node_State and Ident_Num add bytes only when the attribute reads exactly 1.
        if (integerOr(node, NodeState, 0) == 1)
            total += 1;
        if (integerOr(node, IdentNum, 0) == 1)
            total += 4;
        const bool byPosition = integerOr(node, VarListType, 0) != 0;
        for (QDomElement v = node.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
            if (!isOn(v, VarEnable))
                continue;
            // Here a time point counts 5 bytes. A missing Type or Dim reads as -1, and a missing
            // Length as 0.
            if (isOn(v, TpModRegs) && (byPosition || integerOr(v, VarType, -1) == TimePointType))
                total += 5;
            else
                total += dimensionBytes(integerOr(v, Dim, -1), integerOr(v, Length, 0));
            if (isOn(v, Scale))
                total += 1;
        }
    }
    return clampedCount(total);
}

std::optional<int> autoCalcBytes(const QString &path, QString *error)
{
    // A file that does not exist counts 1, as an empty network does.
    if (!QFileInfo::exists(path))
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the M-Bus network file %1: %2.")
                         .arg(displayPath(path), file.errorString());
        return std::nullopt;
    }
    QString problem;
    const std::optional<int> count = autoCalcBytesOf(file.readAll(), &problem);
    if (!count && error)
        *error =
            QStringLiteral("The M-Bus network file %1 cannot be counted. %2").arg(displayPath(path), problem);
    return count;
}

ByteSettings readByteSettings(const QString &parGenFile)
{
    ByteSettings settings;
    const DomXml::Loaded loaded = DomXml::loadFile(parGenFile);
    // A settings file that fails to load leaves every default of ByteSettings in place; so does
    // any single element that is absent or not a number.
    if (!loaded.ok())
        return settings;
    const QDomElement root = DomXml::root(loaded.document);
    const auto integer = [&](L name, qint32 fallback) {
        const std::optional<QString> text = DomXml::childText(root, name);
        if (!text)
            return fallback;
        const std::optional<qint64> value =
            toNumberIn(*text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        return value ? qint32(*value) : fallback;
    };
    // Automatic counting is on only when the element's text is exactly "1".
    settings.autoCalc = DomXml::childText(root, L("PROFINET_AUTO_CALC_BYTE")) == QLatin1String("1");
    settings.workingMode = integer(L("Working_mode"), settings.workingMode);
    settings.outBytes = integer(L("PROFINET_NB_OUT"), settings.outBytes);
    return settings;
}

bool setOutputBytes(const QString &parGenFile, int count, QString *error)
{
    DomXml::Loaded loaded = DomXml::loadFile(parGenFile);
    QDomElement root = DomXml::root(loaded.document);
    if (!loaded.ok() || root.isNull()) {
        if (error)
            *error =
                QStringLiteral("%1 was left as it is, without the bytes used: %2")
                    .arg(displayPath(parGenFile),
                         loaded.ok() ? QStringLiteral("its first node is not an element.") : loaded.error);
        return false;
    }
    const L name("PROFINET_NB_OUT");
    QDomElement element = root.firstChildElement(name);
    // A missing PROFINET_NB_OUT is created as the root's last child. All its children are then
    // replaced by the single number.
    if (element.isNull())
        element = root.appendChild(loaded.document.createElement(name)).toElement();
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(loaded.document.createTextNode(QString::number(count)));
    DomWriter writer;
    // Every top-level node of the document is written back, not only the root, so what lies
    // outside the root is kept.
    for (QDomNode node = loaded.document.firstChild(); !node.isNull(); node = node.nextSibling())
        writer.node(node);
    return writeFileAtomically(parGenFile, writer.bytes(), error);
}

QStringList addressMapLines(const TNodi &nodes)
{
    QStringList lines{QStringLiteral("ID Node; Node Description; Variable Description; Position; Length;")};
    // p is the running byte position over the whole map, starting at 0 and carried from node to
    // node. Example: a node's state is at 0 with length 1, its identification at 1 with length 4,
    // and its first variable at 5.
    qint64 p = 0;
    for (const TNodo &node : nodes) {
        if (!node.Enable)
            continue;
        const QString prefix =
            QString::number(node.address()) + QLatin1String("; ") + node.Description + QLatin1String("; ");
        const auto line = [&](const QString &what, qint64 length) {
            lines.append(prefix + what + QLatin1String("; ") + QString::number(p) + QLatin1String("; ") +
                         QString::number(length) + QLatin1Char(';'));
            p += length;
        };
        if (node.Node_State == 1)
            line(QStringLiteral("Node State"), 1);
        if (node.Ident_Num == 1)
            line(QStringLiteral("Identification Number"), 4);
        for (const TVariabile &v : node.Var_List) {
            if (!v.Enable)
                continue;
            // A time point with TP_Mod_Regs takes 5 bytes here; every other variable takes its
            // dimension's bytes.
            line(v.Description, v.Type_Of_Data == TimePointType && v.TP_Mod_Regs
                                    ? 5
                                    : dimensionBytes(v.Dimension, v.Length));
            // A scale byte gets its own line right after its variable.
            if (v.Scale)
                line(QLatin1String("Scale - ") + v.Description, 1);
        }
    }
    return lines;
}

QByteArray addressMapBytes(const TNodi &nodes)
{
    // Three fixed bytes lead the file, and each line ends with CR LF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : addressMapLines(nodes))
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QString addressMapFileName(const QString &chosen)
{
    // ".CSV" is looked for anywhere in the name and in any case, so "map.csv.bak" is kept as it
    // is, while "map" becomes "map.csv".
    if (chosen.toUpper().contains(QLatin1String(".CSV")))
        return chosen;
    return chosen + QLatin1String(".csv");
}

} // namespace MBusNetwork
