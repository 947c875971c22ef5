// Feeds arbitrary bytes to every reader of the files a user or a translator may hand the configurator: a
// language file, the settings file and ParGen.xml as each of its four readers takes it, then on to the
// configuration image and the GSDML document built from what was read. None may crash or read outside its
// input; what the image builder makes is always exactly one image with a matching checksum, and a GSDML
// document, when one is made, is well-formed XML. The same bytes go to every table editor's reader as its
// file: what was read, checked and saved reads back as the same cells.

#include "FuzzChecks.h"
#include "common/DomXml.h"
#include "gsdml/UProfinetXML.h"
#include "image/USaveBincc.h"
#include "params/ParGen.h"
#include "shell/Settings.h"
#include "tables/CanByteMaps.h"
#include "tables/DefOffset.h"
#include "tables/FamilyMembers.h"
#include "texts/ULanguage.h"

#include <QDomDocument>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

const TextTable &englishTexts()
{
    static const TextTable english = [] {
        TextTable table;
        Build_English_Texts(table);
        return table;
    }();
    return english;
}

// A member's grids as a showing leaves them.
std::vector<std::unique_ptr<GridModel>> showingGrids(const TableFamily::Member &member,
                                                     const TableFamily::Limits &limits)
{
    std::vector<std::unique_ptr<GridModel>> grids;
    for (const TableFamily::Table &table : member.tables) {
        grids.push_back(std::make_unique<GridModel>(table.columns, TableFamily::rowCount(table, limits)));
        TableFamily::reset(table, *grids.back(), limits);
    }
    return grids;
}

template <typename T> QList<T *> pointers(const std::vector<std::unique_ptr<GridModel>> &grids)
{
    QList<T *> list;
    for (const auto &grid : grids)
        list.append(grid.get());
    return list;
}

// Load, check, save and load again: the used rows come back cell for cell, unless the check refused a
// character the file cannot carry (which OK would not save).
void memberRoundTrip(const TableFamily::Member &member, const QByteArray &bytes)
{
    const TableFamily::Limits limits = TableFamily::resolveLimits(member.limits, QString());
    const auto grids = showingGrids(member, limits);
    (void)TableFamily::load(member, bytes, pointers<GridModel>(grids));
    const TableFamily::Verdict verdict =
        TableFamily::checkForSave(member, pointers<const GridModel>(grids), limits, englishTexts());
    if (verdict.kind == TableFamily::Verdict::Kind::UnwritableCharacter)
        return;
    const QByteArray saved = TableFamily::documentBytes(member, pointers<const GridModel>(grids));
    const auto again = showingGrids(member, limits);
    require(!TableFamily::load(member, saved, pointers<GridModel>(again)).incomplete());
    for (qsizetype t = 0; t < member.tables.size(); ++t) {
        const TableFamily::Table &table = member.tables[t];
        const int used = TableFamily::usedRows(table, *grids[t]);
        require(TableFamily::usedRows(table, *again[t]) == used);
        for (int r = 0; r < used; ++r)
            for (int c = 1; c < table.columns.size(); ++c)
                if (!table.columns[c].attribute.isEmpty())
                    require(again[t]->cell(r, c) == grids[t]->cell(r, c));
    }
}

void byteMapRoundTrip(CanByteMaps::Map map, const QByteArray &bytes)
{
    // The bytes as the frames file and as the map file over its frames.
    QList<CanByteMaps::Frame> frames = CanByteMaps::loadFrames(&bytes, map, nullptr);
    require(frames.size() <= CanByteMaps::MaxFrames);
    const QList<CanByteMaps::Frame> fresh = frames;
    CanByteMaps::loadMap(bytes, map, frames, nullptr);
    for (const CanByteMaps::Frame &frame : frames) {
        require(frame.info.Dimension >= 0 && frame.info.Dimension <= CanByteMaps::BytesPerFrame);
        for (int k = frame.info.Dimension; k < CanByteMaps::BytesPerFrame; ++k)
            require(frame.info.Pos[k] == CanByteMaps::NoPosition);
    }
    (void)CanByteMaps::check(map, frames, 1439, englishTexts());
    QList<CanByteMaps::Frame> again = fresh;
    CanByteMaps::Problem problem;
    CanByteMaps::loadMap(CanByteMaps::documentBytes(map, frames), map, again, &problem);
    require(!problem.incomplete);
    for (qsizetype f = 0; f < frames.size(); ++f)
        require(again[f].info.Pos == frames[f].info.Pos);
}

void offsetRoundTrip(const QByteArray &bytes)
{
    QList<DefOffset::TSlave_DN> nodes = DefOffset::loadNodes(bytes, nullptr);
    require(nodes.size() <= DefOffset::MaxNodes);
    const QList<DefOffset::TSlave_DN> fresh = nodes;
    DefOffset::loadOffsets(bytes, nodes, nullptr);
    const std::optional<DefOffset::Failure> failure = DefOffset::check(nodes, 1439, 1439, englishTexts());
    if (failure && failure->message.contains(QLatin1String("cannot be saved")))
        return;
    QList<DefOffset::TSlave_DN> again = fresh;
    DefOffset::Problem problem;
    DefOffset::loadOffsets(DefOffset::documentBytes(nodes), again, &problem);
    if (!failure) // offsets that pass read back too; others may hold what the file cannot carry
        require(!problem.incomplete);
    for (qsizetype n = 0; n < nodes.size() && !failure; ++n)
        for (const DefOffset::Side side : {DefOffset::Side::In, DefOffset::Side::Out}) {
            require(again[n].offsets(side) == nodes[n].offsets(side));
            require(again[n].mnemonics(side) == nodes[n].mnemonics(side));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // A language file over the English base; the table printed as a language file reads back the same.
    const TextTable &english = englishTexts();
    TextTable table = english;
    applyLanguageText(decodeLanguageText(bytes), table);
    require(table.size() == TextTable::TextCount);
    if (!(table == english)) {
        TextTable readBack = english;
        applyLanguageText(languageFileText(table), readBack);
        require(readBack == table);
    }

    // What the settings file held comes back unchanged from the file the program writes at close.
    const Settings settings = parseSettings(bytes);
    if (xmlLegal(settings.projectName) && xmlLegal(settings.lastIpAddress) && xmlLegal(settings.languageName))
        require(parseSettings(serializeSettings(settings)) == settings);

    for (const auto reader :
         {ParGen::Reader::Dialog, ParGen::Reader::Image, ParGen::Reader::Gsdml, ParGen::Reader::Advanced})
        (void)ParGen::readParGenBytes(bytes, reader);

    const ParGen::ReadResult forImage = ParGen::readParGenBytes(bytes, ParGen::Reader::Image);
    if (!forImage.failed()) {
        BankParameters bank;
        Set_Bank_Defaults(bank);
        Read_Bank_Parameters(bank, forImage);
        QByteArray image;
        require(Serialize_Bank(bank, 0, image) == BankLength);
        require(image.size() >= BankLength);
        image.truncate(BankLength);
        const auto stored = quint32(quint8(image[2044])) | quint32(quint8(image[2045])) << 8 |
                            quint32(quint8(image[2046])) << 16 | quint32(quint8(image[2047])) << 24;
        require(stored == bankChecksum(image));
    }

    const ParGen::ReadResult forGsdml = ParGen::readParGenBytes(bytes, ParGen::Reader::Gsdml);
    if (!forGsdml.failed()) {
        ProfinetParameters parameters;
        parameters.stationName = forGsdml.text(ParGen::Key::PROFINET_NAME_STA);
        if (const std::optional<QByteArray> document = profinetXmlDocument(parameters)) {
            QDomDocument parsed;
            require(bool(parsed.setContent(*document)));
        }
    }
    // Each table reader takes the bytes that name its root, so that the other readers' time goes to inputs
    // they can make something of (the seeds hold one file of each).
    const DomXml::Loaded loaded = DomXml::parse(bytes);
    const QString root = loaded.ok() ? DomXml::root(loaded.document).tagName() : QString();
    for (const TableFamily::Member *member : familyMembers())
        if (root == member->root)
            memberRoundTrip(*member, bytes);
    for (const CanByteMaps::Map map : {CanByteMaps::Map::Receive, CanByteMaps::Map::Send})
        if (root == CanByteMaps::description(map).root || root == CanByteMaps::description(map).framesRoot)
            byteMapRoundTrip(map, bytes);
    if (root == QLatin1String("DNET_Net") || root == QLatin1String("Define_Offset"))
        offsetRoundTrip(bytes);
    return 0;
}
