#include "ConfigCommand.h"

#include "descriptions/UEds.h"
#include "descriptions/USNMP_MIB.h"
#include "platform/SystemClock.h"
#include "tables/ConfigurationFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Where the file goes: FILE with the extension added when it has none, else `defaultName` in CONFIG_DIR.
QString target(const ConfigCommand &command, const QString &defaultName, QLatin1StringView extension)
{
    if (command.file.isEmpty())
        return QDir(command.configDir).absoluteFilePath(defaultName);
    return DescriptionText::withDefaultExtension(QFileInfo(command.file).absoluteFilePath(), extension);
}

template <class Input>
int written(const DescriptionText::InputRead<Input> &read, const QString &path,
            const std::function<bool(const Input &, QString *)> &write, CliStreams io)
{
    if (!read.ok()) {
        io.err << read.error << '\n';
        return 1;
    }
    QString error;
    if (!write(read.input, &error)) {
        io.err << error << '\n';
        return 1;
    }
    io.out << QDir::toNativeSeparators(path) << '\n';
    return 0;
}

} // namespace

// Writes the EDS file of the CANopen variant from the PDO and SDO server tables of CONFIG_DIR, as the
// configurator's hidden step would; like it, replaces an existing file without asking.
int cmdEds(const QStringList &args, CliStreams io)
{
    int exitCode = 0;
    const std::optional<ConfigCommand> command = parseConfigCommand("eds", args, io, exitCode);
    if (!command)
        return exitCode;
    const QString path = target(*command, CanopenEds::FileName, CanopenEds::Extension);
    const SystemClock clock;
    return written<EdsInput>(
        Read_EDS_Input(configurationFilePath(command->configDir, ConfigFile::PdoAccess),
                       configurationFilePath(command->configDir, ConfigFile::SdoServer)),
        path, [&](const EdsInput &input, QString *error) { return Write_EDS(path, input, clock, error); },
        io);
}

// Writes the MIB module of the SNMP variant from the SNMP trap table of CONFIG_DIR, replacing an existing
// file without asking: scripts rebuild these files.
int cmdMib(const QStringList &args, CliStreams io)
{
    int exitCode = 0;
    const std::optional<ConfigCommand> command = parseConfigCommand("mib", args, io, exitCode);
    if (!command)
        return exitCode;
    const QString path = target(*command, QStringLiteral("GATEWAY.mib"), SnmpMib::Extension);
    return written<MibInput>(
        Read_MIB_Input(configurationFilePath(command->configDir, ConfigFile::SnmpTrap)), path,
        [&](const MibInput &input, QString *error) { return Write_SNMP_MIB(path, input, error); }, io);
}
