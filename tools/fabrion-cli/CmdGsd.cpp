/*
 * Reads the PROFIBUS parameters from ParGen.xml in CONFIG_DIR and writes the GSD file, then prints
 * its absolute path. Without FILE the name is GX52810 in CONFIG_DIR, and either name goes through
 * ProfibusGsd::withExtension. Argument errors return the exit code parseConfigCommand set. Every
 * read or write failure gives 1.
 */
#include "ConfigCommand.h"

#include "descriptions/UProfibus_GSD.h"
#include "params/ParGen.h"

#include <QDir>
#include <QFileInfo>

// Writes the GSD file of the PROFIBUS slave variant from CONFIG_DIR/ParGen.xml, as the configurator's
// hidden step would, but without asking: build scripts rebuild these files.
int cmdGsd(const QStringList &args, CliStreams io)
{
    int exitCode = 0;
    const std::optional<ConfigCommand> command = parseConfigCommand("gsd", args, io, exitCode);
    if (!command)
        return exitCode;
    const QString &configDir = command->configDir;
    const QString &file = command->file;
    const QString parGen = QDir(configDir).filePath(ParGen::FileName);
    const ProfibusParametersRead read = Read_Profibus_Parameters(parGen);
    // Missing is tested before ok(), so a missing ParGen.xml gets its own hint instead of
    // read.error.
    if (read.status == ProfibusParametersRead::Status::Missing) {
        io.err << "fabrion-cli: " << QDir::toNativeSeparators(parGen)
               << " does not exist; set the communication parameters first\n";
        return 1;
    }
    if (!read.ok()) {
        io.err << read.error << '\n';
        return 1;
    }
    const QString path = ProfibusGsd::withExtension(
        file.isEmpty() ? QDir(configDir).absoluteFilePath(QStringLiteral("GX52810"))
                       : QFileInfo(file).absoluteFilePath());
    QString error;
    if (!Write_Profibus_GSD(path, read.parameters, &error)) {
        io.err << error << '\n';
        return 1;
    }
    io.out << QDir::toNativeSeparators(path) << '\n';
    return 0;
}
