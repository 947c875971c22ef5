/*
 * Validates a dotted device address and builds the XML job document that the external updater
 * reads. It also guards the job file beside the program so that only one update runs from a folder
 * at a time. compile() writes the job through DomWriter, and save() hands the finished bytes to
 * writeFileAtomically. lockJob() combines a QLockFile with a search for updater processes still
 * running from the folder. updaterCommand() picks which updater to start. In the update dialog,
 * the lock is taken before the job is saved and the updater started.
 */
#include "update/UpdateJob.h"

#include "common/AppFolder.h"
#include "common/AtomicFile.h"
#include "common/DomXml.h"
#include "platform/FileSystem.h"
#include "texts/ULanguage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <limits>
#include <optional>

namespace {

// A part as a number: decimal with an optional sign, within 32 bits; 1000 (out of range) for anything else.
int partValue(const QString &part)
{
    // Valid_IP refuses any value outside 0 to 255, so this sentinel only has to lie outside that
    // range.
    constexpr int NotANumber = 1000;
    qsizetype i = 0;
    bool negative = false;
    // Example: "-5" sets negative and parses 5, giving -5, which Valid_IP refuses. "+7" gives 7. A
    // bare "+" or an empty part reaches the size check and gives NotANumber.
    if (i < part.size() && (part[i] == QLatin1Char('+') || part[i] == QLatin1Char('-')))
        negative = part[i++] == QLatin1Char('-');
    if (i == part.size())
        return NotANumber;
    qint64 value = 0;
    for (; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return NotANumber;
        value = value * 10 + (c.unicode() - '0');
        // Stops once the magnitude passes 2^31, so a long run of digits cannot overflow. 2^31
        // itself is kept, so its negative, the lowest 32-bit int, is still returned, while the
        // positive value is refused below.
        if (value > qint64(1) << 31)
            return NotANumber;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<qint32>::max())
        return NotANumber;
    return int(value);
}

// Splits off the part before the first "."; nullopt when there is none.
std::optional<QString> takePart(QString &rest)
{
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString part = trimControls(rest.left(dot));
    rest = trimControls(rest.mid(dot + 1));
    return part;
}

} // namespace

bool Valid_IP(const QString &IP, QString &ip1, QString &ip2, QString &ip3, QString &ip4)
{
    ip1.clear();
    ip2.clear();
    ip3.clear();
    ip4.clear();
    // The first three parts must each end at a dot, and the fourth is the whole remainder. So
    // "1.2.3.4.5" leaves "4.5" as ip4, which partValue rejects. "1.2.3" fails at the third part
    // with ip1 and ip2 already filled.
    QString rest = trimControls(IP);
    for (QString *part : {&ip1, &ip2, &ip3}) {
        const std::optional<QString> taken = takePart(rest);
        if (!taken)
            return false;
        *part = *taken;
    }
    ip4 = rest;
    for (const QString *part : {&ip1, &ip2, &ip3, &ip4}) {
        const int value = partValue(*part);
        if (value < 0 || value > 255)
            return false;
    }
    return true;
}

namespace UpdateJob {

namespace {

// The values of one write operation; the file name, the read-back flag and the return to the application
// depend on the user's choices and are filled in by compile().
struct OperationValues {
    const char *startAddress;
    const char *bankType;
    const char *writeCss;
    const char *addressCss;
};

// The fixed sets for the firmware and configuration operations; their texts go into the job
// unchanged.
constexpr OperationValues FirmwareOperation{"0x8000", "1", "1", "0x78100"};
constexpr OperationValues ConfigurationOperation{"0x68000", "2", "0", "0x50100"};

void writeOperation(DomWriter &xml, const OperationValues &values, const QString &fileName, bool readBack,
                    bool goToAppAfter)
{
    // Both operations carry the same list of leaves. Only the four values and the three arguments
    // differ between them.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    xml.begin(QStringLiteral("Operation"));
    xml.leaf(QStringLiteral("Ope_Protection_Enabled"), QString());
    xml.leaf(QStringLiteral("Ope_GoToBoot_Before"), QStringLiteral("0"));
    xml.leaf(QStringLiteral("Ope_GoToApp_Before"), QStringLiteral("0"));
    xml.leaf(QStringLiteral("Ope_IP_Address"), QString());
    xml.leaf(QStringLiteral("Ope_Port"), QStringLiteral("2008"));
    xml.leaf(QStringLiteral("Ope_Port_Sec"), QStringLiteral("2007"));
    xml.leaf(QStringLiteral("Ope_Erase_Memory"), QStringLiteral("0"));
    xml.leaf(QStringLiteral("Ope_FileName"), fileName);
    xml.leaf(QStringLiteral("Ope_Start_Address"), QLatin1String(values.startAddress));
    xml.leaf(QStringLiteral("Ope_Memory_Type"), QStringLiteral("0"));
    xml.leaf(QStringLiteral("Ope_Bank_Type"), QLatin1String(values.bankType));
    xml.leaf(QStringLiteral("Ope_Read_Back"), flag(readBack));
    xml.leaf(QStringLiteral("Ope_Write_CSS"), QLatin1String(values.writeCss));
    xml.leaf(QStringLiteral("Ope_Address_CSS"), QLatin1String(values.addressCss));
    xml.leaf(QStringLiteral("Ope_Command_CSS"), QStringLiteral("0x0B"));
    xml.leaf(QStringLiteral("Ope_Write_Internal_Data"), QStringLiteral("0"));
    xml.leaf(QStringLiteral("Ope_WID_Address"), QStringLiteral("0x78300"));
    xml.leaf(QStringLiteral("Ope_WID_Command"), QStringLiteral("0x0B"));
    xml.leaf(QStringLiteral("Ope_WID_Data"), QString());
    xml.leaf(QStringLiteral("Ope_GoToApp_After"), flag(goToAppAfter));
    xml.end();
}

} // namespace

namespace {

// A lock file whose owner cannot be read (empty, garbage, unreadable) is left over from a crash: a
// process that takes the lock writes its owner at once, so one that has stayed unreadable for longer
// than this holds nobody.
constexpr qint64 UnreadableLockAgeSeconds = 5;

// Decides whether a lock held by someone else may be removed. If the owner info is unreadable or
// the pid is not positive, the file's age decides: the lock counts as stale when its time is
// invalid or older than UnreadableLockAgeSeconds. A readable owner counts as gone only when it is
// on this host and its process no longer exists. A lock written on another host is never treated
// as gone.
bool ownerGone(const QLockFile &file, const QString &path)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file.getLockInfo(&pid, &host, &application) || pid <= 0) {
        const QDateTime written = QFileInfo(path).lastModified();
        return !written.isValid() || written.secsTo(QDateTime::currentDateTime()) > UnreadableLockAgeSeconds;
    }
    return host == QSysInfo::machineHostName() && !FileSystem::processExists(pid);
}

// Joins pids for the message, e.g. 4120 and 5388 give "4120, 5388".
QString processList(const QList<qint64> &pids)
{
    QStringList texts;
    for (const qint64 pid : pids)
        texts.append(QString::number(pid));
    return texts.join(QLatin1String(", "));
}

} // namespace

JobLock lockJob(const QString &appDir)
{
    JobLock lock;
    const QString path = jobFilePath(appDir) + QLatin1String(".lock");
    auto file = std::make_unique<QLockFile>(path);
    file->setStaleLockTime(0); // only a lock whose process has ended is stale
    // There is a single retry, made only when the lock is held by someone, ownerGone agrees and
    // the stale file was removed. If another process takes the lock in between, the second tryLock
    // fails and the busy message follows.
    bool locked = file->tryLock(0);
    if (!locked && file->error() == QLockFile::LockFailedError && ownerGone(*file, path) &&
        file->removeStaleLockFile())
        locked = file->tryLock(0);
    const QString folder = QDir::toNativeSeparators(appDir);
    if (!locked) {
        if (file->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, application;
            // Rereads the owner for the message. If the info cannot be read, pid stays 0 and host
            // stays empty, which is shown as this computer.
            file->getLockInfo(&pid, &host, &application);
            lock.busy = true;
            lock.error =
                QStringLiteral("Another update is running from %1 (process %2 on %3); try again when "
                               "it has ended. If none is running, delete %4.")
                    .arg(folder)
                    .arg(pid)
                    .arg(host.isEmpty() ? QStringLiteral("this computer") : host,
                         QDir::toNativeSeparators(path));
        } else {
            lock.error = QStringLiteral("Cannot lock the update job in %1.").arg(folder);
        }
        return lock;
    }
    // An updater outlives whoever started it (a time-out, a killed command-line tool, a closed window):
    // while one from this folder runs, the job file is its, whoever holds the lock file.
    if (const QList<qint64> updaters = FileSystem::processesRunning(updaterPath(appDir));
        !updaters.isEmpty()) {
        lock.busy = true;
        lock.error = QStringLiteral("Another update is running from %1: the updater %2 is still running "
                                    "(process %3); try again when it has ended.")
                         .arg(folder, QDir::toNativeSeparators(updaterPath(appDir)), processList(updaters));
        // Returning without moving file into lock destroys the QLockFile, which releases the lock
        // just taken. A busy result therefore never leaves the lock held.
        return lock;
    }
    // The lock stays held as long as the caller keeps the returned JobLock.
    lock.file = std::move(file);
    return lock;
}

QString jobFilePath(const QString &appDir)
{
    // appDir is joined with '/' as given; native separators are applied only where a path is shown
    // to the user or written into the job.
    return appDir + QLatin1Char('/') + JobFileName;
}

QString updaterPath(const QString &appDir)
{
#ifdef Q_OS_WIN
    return appDir + QLatin1Char('/') + UpdaterName + QLatin1String(".exe");
#else
    return appDir + QLatin1Char('/') + UpdaterName;
#endif
}

UpdaterCommand updaterCommand(const QString &appDir, const QString &shippedDir, const QString &parameters)
{
    const QString own = updaterPath(appDir);
    // With an updater in appDir, or no shippedDir, the parameters pass unchanged. Otherwise, an
    // appDir of C:\A"B gives the line AppFolder::Option "C:\A"""B" followed by the parameters.
    if (shippedDir.isEmpty() || QFileInfo::exists(own))
        return {own, parameters};
    // The launcher splits the text as a shell would: the folder goes in quotes, a quote in it tripled.
    QString folder = QDir::toNativeSeparators(appDir);
    folder.replace(QLatin1Char('"'), QLatin1String("\"\"\""));
    QString line = QLatin1String(AppFolder::Option) + QLatin1String(" \"") + folder + QLatin1Char('"');
    if (!parameters.isEmpty())
        line += QLatin1Char(' ') + parameters;
    return {updaterPath(shippedDir), line};
}

QString firmwareImagePath(const QString &masterDir)
{
    return masterDir + QLatin1Char('/') + FirmwareImageName;
}

QString bankImagePath(const QString &projectDir)
{
    return projectDir + QLatin1String("/bin/bank.bin");
}

QByteArray compile(const Choices &choices, const Folders &folders)
{
    DomWriter xml;
    xml.begin(QStringLiteral("Ethernet_Update"));
    // The header leaves are fixed, apart from the device address, which goes in as the caller
    // gives it.
    xml.leaf(QStringLiteral("Version"), QStringLiteral("1000"));
    xml.leaf(QStringLiteral("Title"), QStringLiteral("Zentiq - GS318-Q552 Ethernet Update"));
    xml.leaf(QStringLiteral("IP_Address_Dev"), choices.ipAddress);
    xml.leaf(QStringLiteral("Application_Port"), QStringLiteral("5000"));
    xml.leaf(QStringLiteral("Boot_Port"), QStringLiteral("2008"));
    xml.leaf(QStringLiteral("Boot_Port_Sec"), QStringLiteral("2007"));
    xml.leaf(QStringLiteral("Address_Protection"), QStringLiteral("0x42254"));
    xml.begin(QStringLiteral("Protections"));
    xml.leaf(QStringLiteral("Protection"), QStringLiteral("0x5ZN"));
    xml.end();
    xml.begin(QStringLiteral("Operations"));
    // The device goes back to its application only after the last operation of the job.
    if (choices.firmware)
        writeOperation(xml, FirmwareOperation, QDir::toNativeSeparators(firmwareImagePath(folders.masterDir)),
                       choices.readFirmware, !choices.configuration);
    // Firmware always comes before configuration. With both chosen, the firmware operation gets
    // Ope_GoToApp_After 0 and the configuration one gets 1. With only one chosen, that one gets 1.
    // With neither, Operations stays empty.
    if (choices.configuration)
        writeOperation(xml, ConfigurationOperation,
                       QDir::toNativeSeparators(bankImagePath(folders.projectDir)), choices.readConfiguration,
                       true);
    xml.end();
    xml.end();
    return xml.bytes();
}

bool save(const QString &appDir, const Choices &choices, const Folders &folders, QString *error)
{
    // The whole document is built in memory before writeFileAtomically is called, and its failure
    // text reaches the caller through error.
    return writeFileAtomically(jobFilePath(appDir), compile(choices, folders), error);
}

} // namespace UpdateJob
