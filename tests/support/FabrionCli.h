#pragma once

// Runs the built fabrion-cli for the tests that try the command line (FABRION_BIN_DIR is set per test).

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliRun {
    int exitCode = -1; // -1 when it crashed or did not end within 30 s
    QString out;
    QString err;
};

inline CliRun runFabrionCli(const QString &command, const QStringList &args)
{
    QProcess cli;
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), QStringList{command} + args);
    if (!cli.waitForFinished(30000) || cli.exitStatus() != QProcess::NormalExit)
        return {};
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}
