#pragma once

#include "platform/Seams.h"

#include <QProcess>

#include <memory>
#include <vector>

// Runs a program with QProcess. The wait spins a local event loop that excludes user input, so windows
// repaint while the user cannot act. A program still running at the time-out is left running, also after
// this launcher and the whole configurator have ended: an updater must never be cut off mid-transfer.
class ProcessLauncher final : public Launcher {
public:
    ~ProcessLauncher() override;
    LaunchOutcome run(const QString &program, const QString &parameters, bool hidden, int timeoutMs) override;

private:
    std::vector<std::unique_ptr<QProcess>> stillRunning_;
};
