/*
 * Loads an M-Bus network file with Load_Network and runs autoCalcBytes on the same path. Only when
 * both succeed does it print every node and its variables, then bytes-used from Calcola_Byte_Usati
 * and auto-count. With --map it then writes addressMapBytes through writeFileAtomically. Exit 2
 * means wrong arguments. Exit 1 means the file is missing, loading or counting failed, or the map
 * could not be written.
 */
#include "Commands.h"

#include "common/AtomicFile.h"
#include "mbus/MBusNetwork.h"

#include <QDir>
#include <QFileInfo>

using namespace MBusNetwork;

namespace {

const char *const Usage =
    "usage: fabrion-cli mbus-network FILE [--map OUT.csv]\n"
    "  Loads an M-Bus network file as the editor does (files of the scan export too), prints its nodes and\n"
    "  variables, then 'bytes-used N' (the editor's count) and 'auto-count N' (the count of the "
    "communication\n"
    "  dialog's automatic calculation). --map writes the CSV address map to OUT.csv.\n"
    "  Exit status 1 when the file cannot be loaded or the map cannot be written.\n";

// Codes outside the caption table, e.g. -1 or N, print as their bare number, so a file with an
// unknown code still lists.
template <std::size_t N> QString caption(const std::array<Text, N> &captions, qint32 value)
{
    if (value >= 0 && value < qint32(N))
        return mbus::staticText(captions[std::size_t(value)]);
    return QString::number(value);
}

// The same range check as caption, for the Dimensions table, whose entries keep their caption in a
// member.
QString dimensionCaption(qint32 dimension)
{
    if (dimension >= 0 && dimension < qint32(Dimensions.size()))
        return mbus::staticText(Dimensions[std::size_t(dimension)].caption);
    return QString::number(dimension);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

void printNode(QTextStream &out, int number, const TNodo &node)
{
    // Node_ID_Type 1 prints as secondary and every other value as primary. Cut_After is shown plus
    // one, so a stored 0 reads "cut after 1 frames".
    out << "node " << number << ": ID " << node.address() << " - " << node.Description << '\n'
        << "  enabled " << onOff(node.Enable) << "; addressed by "
        << (node.Node_ID_Type == 1 ? "secondary" : "primary") << "; primary " << node.Node_ID_Primary
        << "; secondary " << node.Node_ID_Secondary << "; node state " << node.Node_State
        << "; identification number " << node.Ident_Num << "; swap "
        << caption(SwapIdentCaptions, node.Swap_Ident) << "; BCD to integer " << node.BCDtoINT_IN
        << "; SND_NKE " << node.Send_SNK << "; reset app. " << node.Reset_App << "; list "
        << caption(VarListTypeCaptions, node.Var_List_Type) << "; cut after " << node.Cut_After + 1
        << " frames\n";
    // Variables are numbered from 1 within each node.
    int v = 0;
    for (const TVariabile &variable : node.Var_List) {
        out << "  variable " << ++v << ": " << variable.Description << '\n'
            << "    enabled " << onOff(variable.Enable) << "; type "
            << caption(TypeOfDataCaptions, variable.Type_Of_Data) << "; function "
            << caption(FunctionFieldCaptions, variable.Function_Field) << "; dimension "
            << dimensionCaption(variable.Dimension) << "; length " << variable.Length << "; unit "
            << variable.Unita << "; scale " << onOff(variable.Scale) << "; storage number "
            << variable.Storage_Number << "; tariff " << variable.Tariff << "; VIFE "
            << caption(VifeCaptions, variable.VIFE) << "; VIF ASCII " << variable.VIF_ASCII
            << "; BCD to integer " << onOff(variable.BCDtoINT) << "; swap " << variable.SWAP
            << "; six-byte time point " << onOff(variable.TP_Mod_Regs) << "; force integer 32 "
            << onOff(variable.ForceInteger32) << "; position " << variable.Position << '\n';
    }
}

} // namespace

int cmdMbusNetwork(const QStringList &args, CliStreams io)
{
    QString path;
    QString map;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // --map with nothing after it, an unknown option or a second FILE all end in the usage
        // text with exit 2.
        if (arg == QLatin1String("--map") && i + 1 < args.size()) {
            map = args[++i];
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            io.out << Usage;
            return 0;
        } else if (path.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            path = arg;
        } else {
            io.err << Usage;
            return 2;
        }
    }
    if (path.isEmpty()) {
        io.err << Usage;
        return 2;
    }
    // This is checked first, so a missing file gets its own message rather than a load error.
    if (!QFileInfo::exists(path)) {
        io.err << "fabrion-cli mbus-network: there is no file " << QDir::toNativeSeparators(path) << '\n';
        return 1;
    }
    const Loaded loaded = Load_Network(path);
    QString error;
    // autoCalcBytes runs only after a good load, and the message shown is the one of whichever
    // step failed.
    const std::optional<int> autoCount = loaded.ok() ? autoCalcBytes(path, &error) : std::nullopt;
    if (!loaded.ok() || !autoCount) {
        io.err << "fabrion-cli mbus-network: " << (loaded.ok() ? error : loaded.error) << '\n';
        return 1;
    }
    int n = 0;
    for (const TNodo &node : loaded.nodes)
        printNode(io.out, ++n, node);
    io.out << "bytes-used " << Calcola_Byte_Usati(loaded.nodes) << '\n'
           << "auto-count " << *autoCount << '\n';
    // The map is written after the listing, so the listing is printed even when the map fails.
    if (!map.isEmpty() && !writeFileAtomically(map, addressMapBytes(loaded.nodes), &error)) {
        // Flushing first puts the listing already written ahead of the error message when both
        // reach one terminal.
        io.out.flush();
        io.err << "fabrion-cli mbus-network: " << error << '\n';
        return 1;
    }
    return 0;
}
