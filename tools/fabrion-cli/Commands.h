#pragma once

#include "common/AppFolder.h"

#include <QStringList>
#include <QTextStream>

// One function per command; `args` are the words after the command's name. Each returns the exit status.
// `folder` is the program's folder, resolved as the configurator resolves it.
struct CliStreams {
    QTextStream &out;
    QTextStream &err;
    const AppFolder::Layout &folder;
};

int cmdTexts(const QStringList &args, CliStreams io);
int cmdBank(const QStringList &args, CliStreams io);
int cmdGsdml(const QStringList &args, CliStreams io);
int cmdGsd(const QStringList &args, CliStreams io);
int cmdEds(const QStringList &args, CliStreams io);
int cmdMib(const QStringList &args, CliStreams io);
int cmdMbusNetwork(const QStringList &args, CliStreams io);
int cmdMbusDecode(const QStringList &args, CliStreams io);
int cmdUpdate(const QStringList &args, CliStreams io);
int cmdScan(const QStringList &args, CliStreams io);
int cmdCheck(const QStringList &args, CliStreams io);
int cmdDcp(const QStringList &args, CliStreams io);
