/*
 * Carries out the update in a fixed order, and each failing step returns its own UpdateExit
 * status. The steps are: take the job lock in AppDir, build and write bank.bin for the
 * configuration folder, and check the device unless --skip-ping is given. It then saves the job
 * file and runs the updater with --console for at most UpdaterWaitLimit. checkDevice runs the echo
 * check on its own event loop and maps the outcome to Updated, which the caller reads as "go on",
 * or to DeviceNotFound.
 */
#include "Commands.h"

#include "image/USaveBincc.h"
#include "platform/IcmpEcho.h"
#include "platform/ProcessLauncher.h"
#include "update/EchoCheck.h"
#include "update/UpdateJob.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>

// Step 4 without the window, for updating many gateways from a script: builds bank.bin, checks that the
// device answers, writes the job into the program's folder (AppDir) and runs the updater, waiting for it. The
// exit status tells how it ended (see UpdateExit).
namespace {

// These numbers are the exit statuses printed by usage() and by main's help table, so they must
// stay in step with both texts.
enum UpdateExit {
    Updated = 0,
    Usage = 2,
    ParGenNotReadable = 3,
    DeviceNotFound = 4,
    UpdaterNotStarted = 5,
    UpdaterStillRunning = 6,
    UpdaterFailed = 7,
    NotWritten = 8,
    AnotherUpdateRunning = 9,
};

// In milliseconds; 150000 is the 150 s that the usage text and the still-running message report.
constexpr int UpdaterWaitLimit = 150000;

int usage(QTextStream &err)
{
    err << "usage: fabrion-cli update CONFIG_DIR --ip ADDRESS [--no-firmware] [--no-config] [--no-read-back]"
           " [--skip-ping]\n"
           "exit status: 0 updated, 2 usage, 3 ParGen.xml not well-formed or unreadable, 4 device not "
           "found,\n"
           "  5 updater not started, 6 updater still running after 150 s, 7 updater failed,\n"
           "  8 bank.bin or the job file not written, 9 another update is running from this folder\n";
    return Usage;
}

// Runs the echo check on this thread's event loop; the check's own outcome texts are printed.
int checkDevice(const QString &address, CliStreams io)
{
    IcmpEcho echo;
    EchoCheck check(echo);
    QEventLoop loop;
    EchoCheck::Result result = EchoCheck::Result::Error;
    QString error;
    QObject::connect(&check, &EchoCheck::finished, &loop, [&](EchoCheck::Result r, const QString &e) {
        result = r;
        error = e;
        loop.quit();
    });
    io.out << "Checking " << address << " ..." << Qt::endl;
    check.start(address);
    loop.exec();
    // Found returns Updated. NotFound and Error both end in DeviceNotFound, and Error also prints
    // the check's own message.
    switch (result) {
    case EchoCheck::Result::Found:
        io.out << "Device Found! (" << check.replies() << " replies to " << check.requestsSent()
               << " requests)\n";
        return Updated;
    case EchoCheck::Result::NotFound:
        io.err << "fabrion-cli: Device Not Found! No echo reply from " << address << " within "
               << EchoCheck::CheckLimitMs / 1000 << " s (" << check.requestsSent() << " requests)\n";
        return DeviceNotFound;
    case EchoCheck::Result::Error:
        break;
    }
    io.err << "fabrion-cli: Error!!! Check the Ip Address: " << error << '\n';
    return DeviceNotFound;
}

} // namespace

int cmdUpdate(const QStringList &args, CliStreams io)
{
    QString configDir;
    QString address;
    UpdateJob::Choices choices;
    bool skipPing = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // --ip is taken only once and needs a following word. A second --ip, or one given as the
        // last word, falls through to the usage branch because it starts with '-'.
        if (arg == QLatin1String("--ip") && i + 1 < args.size() && address.isEmpty()) {
            address = args[++i];
        } else if (arg == QLatin1String("--no-firmware")) {
            choices.firmware = false;
        } else if (arg == QLatin1String("--no-config")) {
            choices.configuration = false;
        } else if (arg == QLatin1String("--no-read-back")) {
            // --no-read-back turns off reading back both the firmware and the configuration.
            choices.readFirmware = choices.readConfiguration = false;
        } else if (arg == QLatin1String("--skip-ping")) {
            skipPing = true;
        } else if (configDir.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            configDir = arg;
        } else {
            return usage(io.err);
        }
    }
    if (configDir.isEmpty() || address.isEmpty())
        return usage(io.err);
    QString ip1, ip2, ip3, ip4;
    // Valid_IP splits the address into its four parts, which are rejoined below.
    if (!Valid_IP(address, ip1, ip2, ip3, ip4)) {
        io.err << "fabrion-cli: " << address << " is not an IPv4 address\n";
        return usage(io.err);
    }
    // Scripts get a clean address in the job, whatever blanks the argument carried.
    choices.ipAddress = QStringList{ip1, ip2, ip3, ip4}.join(QLatin1Char('.'));
    if (!QFileInfo(configDir).isDir()) {
        io.err << "fabrion-cli: " << QDir::toNativeSeparators(configDir)
               << " is not a configuration folder\n";
        return Usage;
    }
    // Absolute and cleaned, so the bank file and the job name the folder by one path, whatever the
    // current directory is.
    const QString projectDir = QDir::cleanPath(QFileInfo(configDir).absoluteFilePath());
    const QString &appDir = io.folder.appDir;
    // An installed program's per-user folder may not exist yet when a script runs before the first start.
    QDir().mkpath(appDir);

    // Taken before anything is written and kept in `lock` until the function returns. A second run
    // from the same AppDir therefore stops with status 9 without touching bank.bin or the job; a
    // lock failing for another reason gives 8.
    const UpdateJob::JobLock lock = UpdateJob::lockJob(appDir);
    if (!lock.ok()) {
        io.err << "fabrion-cli: " << lock.error << '\n';
        return lock.busy ? AnotherUpdateRunning : NotWritten;
    }

    // Built from ParGen.xml in the configuration folder; any failure here gives status 3.
    const BankImage image = Build_Bank_Image(projectDir + QLatin1Char('/') + ParGen::FileName);
    if (!image.ok()) {
        io.err << "fabrion-cli: " << image.error << '\n';
        return ParGenNotReadable;
    }
    QString error;
    if (!Save_Bank_File(UpdateJob::bankImagePath(projectDir), image.bytes, &error)) {
        io.err << "fabrion-cli: " << error << '\n';
        return NotWritten;
    }
    io.out << "Wrote " << QDir::toNativeSeparators(UpdateJob::bankImagePath(projectDir)) << " (checksum "
           << image.checksum() << ")\n";

    // The echo check uses the rejoined address; with --skip-ping the run goes straight to saving
    // the job.
    if (!skipPing) {
        if (const int status = checkDevice(choices.ipAddress, io); status != Updated)
            return status;
    }

    // The job names the MASTER folder under AppDir together with the project folder.
    if (!UpdateJob::save(appDir, choices, {appDir + QLatin1String("/MASTER"), projectDir}, &error)) {
        io.err << "fabrion-cli: " << error << '\n';
        return NotWritten;
    }
    io.out << "Wrote " << QDir::toNativeSeparators(UpdateJob::jobFilePath(appDir)) << '\n';

    const UpdateJob::UpdaterCommand command =
        UpdateJob::updaterCommand(appDir, io.folder.shippedUpdaterDir, QStringLiteral("--console"));
    const QString &updater = command.program;
    io.out << "Running " << QDir::toNativeSeparators(updater) << Qt::endl;
    // The Qt error stream and all C streams are flushed before the updater starts, so everything
    // printed so far appears ahead of the updater's console output.
    io.err.flush();
    std::fflush(nullptr);
    ProcessLauncher launcher;
    // Waits at most UpdaterWaitLimit; an updater still running after that is left alone and
    // reported as status 6.
    const LaunchOutcome outcome = launcher.run(updater, command.parameters, true, UpdaterWaitLimit);
    switch (outcome.kind) {
    case LaunchOutcome::Kind::NotStarted:
        io.err << "fabrion-cli: the updater " << QDir::toNativeSeparators(updater)
               << " could not be started: " << outcome.error << '\n';
        return UpdaterNotStarted;
    case LaunchOutcome::Kind::StillRunning:
        io.err << "fabrion-cli: the updater is still running after " << UpdaterWaitLimit / 1000
               << " s; it is left to finish on its own\n";
        return UpdaterStillRunning;
    case LaunchOutcome::Kind::Finished:
        break;
    }
    // A finished updater with any nonzero exit status gives status 7.
    if (outcome.exitCode != 0) {
        io.err << "fabrion-cli: the updater failed (exit status " << outcome.exitCode << ")\n";
        return UpdaterFailed;
    }
    io.out << "Updated\n";
    return Updated;
}
