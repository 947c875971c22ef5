#pragma once

#include "Commands.h"

#include <optional>

// The arguments of a command that writes one file from a configuration folder: CONFIG_DIR [-o FILE].
struct ConfigCommand {
    QString configDir;
    QString file; // empty when -o is not given
};

// Reads `args` for command `name`. On a usage error or a CONFIG_DIR that is not a folder it reports on
// io.err and gives nullopt with `exitCode` set.
std::optional<ConfigCommand> parseConfigCommand(const char *name, const QStringList &args, CliStreams io,
                                                int &exitCode);
