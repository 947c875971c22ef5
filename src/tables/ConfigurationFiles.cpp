/*
 * A fixed table gives each ConfigFile its shell variable name, its file name in the configuration
 * folder and a pointer to the Comon member that holds its path. Lookups index the array by the
 * enumerator's value, which the compile-time check below makes sound by tying entry i to
 * enumerator i. Path building joins the folder and the file name. assignConfigurationFiles walks
 * the whole table and writes each path through the entry's member pointer, so a file joins by
 * adding its enumerator, its Comon member and one entry here.
 */
#include "tables/ConfigurationFiles.h"

#include "texts/UComon.h"

#include <array>

namespace {

using L = QLatin1StringView;

// ParGen.xml and SNMP_Trap.xml are the names every configuration already has; the others are free, and are
// chosen so that a folder listing tells which editor keeps which file.
constexpr std::array<ConfigFileEntry, 19> Files{{
    {ConfigFile::ParGen, L("ParGenFile"), L("ParGen.xml"), &Comon::ParGenFile},
    {ConfigFile::SnmpTrap, L("SnmpTrapFile"), L("SNMP_Trap.xml"), &Comon::SnmpTrapFile},
    {ConfigFile::ModbusAccess, L("ModbusAccessFile"), L("Modbus_Access.xml"), &Comon::ModbusAccessFile},
    {ConfigFile::CanRecFrames, L("CanRecFramesFile"), L("CAN_Receive_Frames.xml"), &Comon::CanRecFramesFile},
    {ConfigFile::CanSendFrames, L("CanSendFramesFile"), L("CAN_Send_Frames.xml"), &Comon::CanSendFramesFile},
    {ConfigFile::CanRecInfo, L("CanRecInfoFile"), L("CAN_Receive_Info.xml"), &Comon::CanRecInfoFile},
    {ConfigFile::CanSenInfo, L("CanSenInfoFile"), L("CAN_Send_Info.xml"), &Comon::CanSenInfoFile},
    {ConfigFile::DNet, L("DNetFile"), L("DeviceNet_Network.xml"), &Comon::DNetFile},
    {ConfigFile::DefOffset, L("DefOffsetFile"), L("DeviceNet_Offset.xml"), &Comon::DefOffsetFile},
    {ConfigFile::J1939Rec, L("J1939RecFile"), L("J1939_Receive.xml"), &Comon::J1939RecFile},
    {ConfigFile::J1939Tra, L("J1939TraFile"), L("J1939_Transmit.xml"), &Comon::J1939TraFile},
    {ConfigFile::NmeaRec, L("NmeaRecFile"), L("NMEA2000_Receive.xml"), &Comon::NmeaRecFile},
    {ConfigFile::NmeaTra, L("NmeaTraFile"), L("NMEA2000_Transmit.xml"), &Comon::NmeaTraFile},
    {ConfigFile::SdoServer, L("SdoServerFile"), L("SDO_Server_Access.xml"), &Comon::SdoServerFile},
    {ConfigFile::SdoClient, L("SdoClientFile"), L("SDO_Client_Access.xml"), &Comon::SdoClientFile},
    {ConfigFile::PdoAccess, L("PdoAccessFile"), L("PDO_Access.xml"), &Comon::PdoAccessFile},
    {ConfigFile::ModbusTcpMaster, L("ModbusTcpMasterFile"), L("Modbus_TCP_Master_Access.xml"),
     &Comon::ModbusTcpMasterFile},
    {ConfigFile::DmxDefVal, L("DmxDefValFile"), L("DMX_Default_Values.xml"), &Comon::DmxDefValFile},
    {ConfigFile::MBusNetwork, L("MBusNetworkFile"), L("MBus_Network.xml"), &Comon::MBusNetworkFile},
}};

// Entry i must carry enumerator i, so that configurationFile(file) lands on the entry of `file`;
// for example Files[13].file must be SdoServer.
constexpr bool inEnumerationOrder()
{
    for (std::size_t i = 0; i < Files.size(); ++i)
        if (static_cast<std::size_t>(Files[i].file) != i)
            return false;
    return true;
}
// Together the two conditions make every index match its enumerator and make the table run through
// MBusNetwork, so each enumerator up to it has its own entry.
static_assert(inEnumerationOrder() && Files.back().file == ConfigFile::MBusNetwork);

} // namespace

std::span<const ConfigFileEntry> configurationFiles()
{
    return Files;
}

const ConfigFileEntry &configurationFile(ConfigFile file)
{
    // The cast is the array index; the static_assert above is what makes that index the right
    // entry.
    return Files[static_cast<std::size_t>(file)];
}

QString configurationFilePath(const QString &projectDir, ConfigFile file)
{
    // An empty folder gives an empty path rather than "/" + name.
    if (projectDir.isEmpty())
        return {};
    // For example "C:/cfg" with SdoServer gives "C:/cfg/SDO_Server_Access.xml".
    return projectDir + QLatin1Char('/') + configurationFile(file).fileName;
}

void assignConfigurationFiles(Comon &state)
{
    // Each entry's path member is written through its member pointer; when ProjectDir is empty,
    // every path becomes empty.
    for (const ConfigFileEntry &entry : Files)
        state.*entry.path = configurationFilePath(state.ProjectDir, entry.file);
}
