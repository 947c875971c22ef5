#pragma once

// The update job: the device address check of the update dialog, and the job file Ethernet_Update.xml that
// tells the external updater what to write into the gateway, in which order.

#include <QByteArray>
#include <QLatin1StringView>
#include <QLockFile>
#include <QString>

#include <memory>

// Splits an address text into its four parts (each trimmed of blanks) and accepts it when every part is a
// decimal number from 0 to 255. The parts are handed back as far as the splitting got, also on refusal.
bool Valid_IP(const QString &IP, QString &ip1, QString &ip2, QString &ip3, QString &ip4);

namespace UpdateJob {

inline constexpr QLatin1StringView JobFileName{"Ethernet_Update.xml"};
inline constexpr QLatin1StringView UpdaterName{"Ethernet_Update"};
inline constexpr QLatin1StringView FirmwareImageName{"Sim318-Q552.sim"};

// What the user chose: the address as typed and the four option boxes.
struct Choices {
    QString ipAddress;
    bool firmware = true;
    bool readFirmware = true;
    bool configuration = true;
    bool readConfiguration = true;
};

// Where the job's files are: the firmware image in MasterDir, the configuration image in ProjectDir/bin.
struct Folders {
    QString masterDir;
    QString projectDir;
};

QString jobFilePath(const QString &appDir);
// The updater beside the configurator, with the platform's executable suffix.
QString updaterPath(const QString &appDir);
// The updater to start and its command line. The one in AppDir wins: the maker's updater that the user put
// there, or the stand-in of a portable folder. Otherwise the stand-in installed with the program in
// `shippedDir` runs, told with --app-dir where the job lies, since it is not beside it.
struct UpdaterCommand {
    QString program;
    QString parameters;
};
UpdaterCommand updaterCommand(const QString &appDir, const QString &shippedDir, const QString &parameters);
QString firmwareImagePath(const QString &masterDir);
QString bankImagePath(const QString &projectDir);

// The whole job document: one line, the file paths with the platform's separators.
QByteArray compile(const Choices &choices, const Folders &folders);

// Writes the job file beside the program, replacing an earlier one as a whole. On failure `error` says why.
bool save(const QString &appDir, const Choices &choices, const Folders &folders, QString *error);

// The job file beside the program is shared by every update started from there, by the window and by the
// command-line tool alike: one update at a time. Holding the lock claims the job file until the updater has
// ended; without it, `error` says who holds it or why it could not be taken.
struct JobLock {
    std::unique_ptr<QLockFile> file;
    bool busy = false; // another update holds it
    QString error;
    bool ok() const { return file != nullptr; }
};
JobLock lockJob(const QString &appDir);

} // namespace UpdateJob
