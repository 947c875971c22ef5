#include "platform/ProcessLauncher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

ProcessLauncher::~ProcessLauncher()
{
    // Destroying a QProcess kills its program. These are deliberately never destroyed; the operating
    // system reclaims them when this process ends, and the programs run on.
    for (auto &process : stillRunning_)
        if (process->state() != QProcess::NotRunning)
            (void)process.release();
}

LaunchOutcome ProcessLauncher::run(const QString &program, const QString &parameters, bool hidden,
                                   int timeoutMs)
{
    // A hidden window has no meaning for the processes started here; the flag only matters on systems
    // where the started program opens a console.
    Q_UNUSED(hidden);
    LaunchOutcome outcome;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(QProcess::splitCommand(parameters));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(5000)) {
        outcome.error = process->errorString();
        return outcome;
    }

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (process->state() == QProcess::NotRunning) {
        outcome.kind = LaunchOutcome::Kind::Finished;
        outcome.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    } else {
        outcome.kind = LaunchOutcome::Kind::StillRunning;
        stillRunning_.push_back(std::move(process));
    }
    return outcome;
}
