#pragma once

// The files of a configuration and the shell's path variable of each, named once here. Set_Files makes
// every path the configuration folder + "/" + its file name while a configuration is active, and empties
// every one while none is: no editor, generator or reader ever reads or writes at the file system's root.
// The command-line tool takes the same names, so a configuration folder reads the same in both.

#include <QLatin1StringView>
#include <QString>

#include <span>

struct Comon;

enum class ConfigFile {
    ParGen,
    SnmpTrap,
    ModbusAccess,
    CanRecFrames,
    CanSendFrames,
    CanRecInfo,
    CanSenInfo,
    DNet,
    DefOffset,
    J1939Rec,
    J1939Tra,
    NmeaRec,
    NmeaTra,
    SdoServer,
    SdoClient,
    PdoAccess,
    ModbusTcpMaster,
    DmxDefVal,
    MBusNetwork,
};

struct ConfigFileEntry {
    ConfigFile file;
    QLatin1StringView variable; // the shell's path variable
    QLatin1StringView fileName; // in the configuration folder
    QString Comon::*path;
};

// Every file, in the order of the enumeration.
std::span<const ConfigFileEntry> configurationFiles();
const ConfigFileEntry &configurationFile(ConfigFile file);

// The path of `file` in the configuration folder `projectDir`; empty when `projectDir` is empty.
QString configurationFilePath(const QString &projectDir, ConfigFile file);

// Set_Files: every path variable of `state` from its ProjectDir.
void assignConfigurationFiles(Comon &state);
