// Feeds arbitrary bytes to the reader of M-Bus network files, which come from other plants and from the
// scan export: it may refuse a file but never crash or read outside its input. A network it loads is saved
// and loaded again into the same lists and the same bytes; both byte counts and the address map are made
// from it; and the writer that keeps a parameter file's nodes gives back a document that parses.

#include "FuzzChecks.h"
#include "common/DomXml.h"
#include "mbus/MBusNetwork.h"

#include <QDomDocument>

#include <cstdint>

namespace {
bool textsLegal(const TNodi &nodes)
{
    for (const TNodo &node : nodes) {
        if (!xmlLegal(node.Description))
            return false;
        for (const TVariabile &v : node.Var_List)
            if (!xmlLegal(v.Description) || !xmlLegal(v.VIF_ASCII))
                return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const MBusNetwork::Loaded loaded = MBusNetwork::loadNetworkBytes(bytes);
    const std::optional<int> autoCount = MBusNetwork::autoCalcBytesOf(bytes);
    require(autoCount.has_value() == (loaded.status != MBusNetwork::Loaded::Status::Malformed));
    if (loaded.ok()) {
        (void)MBusNetwork::Calcola_Byte_Usati(loaded.nodes);
        (void)MBusNetwork::addressMapBytes(loaded.nodes);
        const QByteArray saved = MBusNetwork::networkDocument(loaded.nodes);
        const MBusNetwork::Loaded again = MBusNetwork::loadNetworkBytes(saved);
        require(again.status == MBusNetwork::Loaded::Status::Loaded);
        if (textsLegal(loaded.nodes))
            require(again.nodes == loaded.nodes);
        // What the program wrote once, it writes again to the byte.
        require(MBusNetwork::networkDocument(again.nodes) == saved);
    } else {
        require(loaded.nodes.isEmpty() && !loaded.error.isEmpty());
    }

    const DomXml::Loaded document = DomXml::parse(bytes);
    if (document.ok()) {
        DomWriter writer;
        for (QDomNode node = document.document.firstChild(); !node.isNull(); node = node.nextSibling())
            writer.node(node);
        require(DomXml::parse(writer.bytes()).ok());
    }
    return 0;
}
