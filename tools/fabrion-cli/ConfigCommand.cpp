/*
 * Parses CONFIG_DIR [-o FILE] in one pass. -o takes the next word, the first word not starting
 * with '-' is the folder, and anything else is a usage error with exitCode 2. A CONFIG_DIR that is
 * not an existing folder sets exitCode 1 instead.
 */
#include "ConfigCommand.h"

#include <QDir>
#include <QFileInfo>

std::optional<ConfigCommand> parseConfigCommand(const char *name, const QStringList &args, CliStreams io,
                                                int &exitCode)
{
    const auto usage = [&] {
        io.err << "usage: fabrion-cli " << name << " CONFIG_DIR [-o FILE]\n";
        exitCode = 2;
        return std::nullopt;
    };
    ConfigCommand command;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-o")) {
            // -o as the last word has no file to take.
            if (i + 1 == args.size())
                return usage();
            command.file = args[++i];
        } else if (command.configDir.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            command.configDir = arg;
        } else {
            return usage();
        }
    }
    if (command.configDir.isEmpty())
        return usage();
    if (!QFileInfo(command.configDir).isDir()) {
        io.err << "fabrion-cli: " << QDir::toNativeSeparators(command.configDir) << " is not a folder\n";
        exitCode = 1;
        return std::nullopt;
    }
    return command;
}
