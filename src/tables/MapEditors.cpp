/*
 * Lists the editors that are not plain grids, each paired with a function giving the first failure
 * OK would report. Each function loads the editor's files from a configuration folder, together
 * with ParGen, and runs the editor's own check on what was loaded. It returns an empty string when
 * nothing fails.
 */
#include "tables/MapEditors.h"

#include "tables/CanByteMaps.h"
#include "tables/DefOffset.h"

namespace {

// Each map gets its own instance, so it fits the plain function pointer in MapEditor. It reads the
// map's frames file, the map file and ParGen.
template <CanByteMaps::Map map> QString byteMapFailure(const QString &configDir, const TextTable &texts)
{
    const CanByteMaps::MapDescription &d = CanByteMaps::description(map);
    const CanByteMaps::Loaded loaded = CanByteMaps::loadConfiguration(
        map, configurationFilePath(configDir, d.framesFile), configurationFilePath(configDir, d.file),
        configurationFilePath(configDir, ConfigFile::ParGen));
    // An incomplete load is reported before any check runs, so the checks only ever see fully read
    // files.
    if (loaded.problem.incomplete)
        return TableFamily::loadIncompleteMessage(loaded.problem.fileName, loaded.problem.reason);
    const std::optional<CanByteMaps::Failure> failure =
        CanByteMaps::check(map, loaded.frames, loaded.Num_Byte_Max, texts);
    return failure ? failure->message : QString();
}

// Reads the DeviceNet file, the offset file and ParGen, then checks the nodes against the input
// and output limits.
QString offsetFailure(const QString &configDir, const TextTable &texts)
{
    const DefOffset::Loaded loaded =
        DefOffset::loadConfiguration(configurationFilePath(configDir, ConfigFile::DNet),
                                     configurationFilePath(configDir, ConfigFile::DefOffset),
                                     configurationFilePath(configDir, ConfigFile::ParGen));
    if (loaded.problem.incomplete)
        return TableFamily::loadIncompleteMessage(loaded.problem.fileName, loaded.problem.reason);
    const std::optional<DefOffset::Failure> failure =
        DefOffset::check(loaded.nodes, loaded.limitIn, loaded.limitOut, texts);
    return failure ? failure->message : QString();
}

} // namespace

const QList<MapEditor> &mapEditors()
{
    using CanByteMaps::Map;
    // The list is built on the first call and shared afterwards.
    static const QList<MapEditor> list = {
        {CanByteMaps::description(Map::Receive).className, ConfigFile::CanRecInfo,
         byteMapFailure<Map::Receive>},
        {CanByteMaps::description(Map::Send).className, ConfigFile::CanSenInfo, byteMapFailure<Map::Send>},
        {DefOffset::ClassName, ConfigFile::DefOffset, offsetFailure},
    };
    return list;
}
