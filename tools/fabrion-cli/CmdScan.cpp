/*
 * Turns the scan arguments into wired or wireless settings and checks them. It then drives a
 * TMBusScanDecode from a local event loop. The scanner's signals print progress lines and collect
 * meters, and Scan_Finished ends the loop. A single-shot timer stops a wireless listen, and a
 * termination signal aborts the scan. After the loop, the result picks the exit status, and the
 * collected meters go to the summary and the optional export. The status is 2 for bad arguments, 1
 * for a failed scan or export, 130 after an abort where nothing failed, and 0 otherwise.
 */
#include "Commands.h"

#include "mbus/MBusExport.h"
#include "mbus/UMBusScanDecode.h"
#include "platform/TerminationSignals.h"
#include "texts/ULanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <optional>

// Scans an M-Bus network through a gateway from a script: the wired scan prints the progress lines of the
// Scan & Decode window and can write the export and the result file; the wireless scan listens for a
// number of seconds and prints one line per radio frame. Ctrl+C aborts, leaving the gateway's mode first.
namespace {

// Printed after every argument error; the two forms match the wired and the wireless option sets
// that cmdScan accepts.
constexpr const char *Usage =
    "usage: fabrion-cli scan --ip ADDRESS [--gateway-port N] [--local-port N] [--bind ADDRESS] "
    "[--secondary]\n"
    "                        [--baud N] [--reset] [--snd-nke] [--cut-after N] [--export FILE] [--results "
    "FILE]\n"
    "       fabrion-cli scan --wireless --ip ADDRESS --port N --mode S|T|N1|N2|C --channel N --seconds S\n"
    "                        [--bind ADDRESS] [--export FILE] [--results FILE]\n";

// Register 400's value for each mode the window offers.
std::optional<int> radioMode(const QString &name)
{
    // Names are matched case-insensitively, so "n1" selects the same value as "N1". A name not in
    // the table gives nullopt, which cmdScan reports as a usage error.
    static const std::pair<const char *, int> Modes[] = {
        {"S", 1}, {"T", 5}, {"N1", 15}, {"N2", 17}, {"C", 11}};
    for (const auto &[mode, value] : Modes)
        if (name.compare(QLatin1String(mode), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QString hex(quint32 value, int digits)
{
    // Gives upper-case hexadecimal, left-padded with zeros to `digits`: hex(0x1A, 4) gives "001A".
    // A longer value is not cut, so hex(0x12345, 4) gives "12345".
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

QString wirelessLine(int index, const TSlave_wMBus &m)
{
    // The three-string arg call fills %4, %5 and %6 at once. So a frame shows the manufacturer
    // text with its code in parentheses, then the address, then "version(type)". The first column
    // counts from 1, and an encrypted frame shows Cripted in place of a record count.
    return QStringLiteral("%1\t%2\t0x%3\t%4(%5)\t%6\t%7(%8)\tRSSI %9\t%10")
        .arg(index + 1)
        .arg(m.DateTime.toString(Qt::ISODate))
        .arg(hex(m.Message_Type, 2))
        .arg(m.ALA_Manu_str, hex(m.ALA_Manufacturer, 4), hex(m.ALA_Address, 8))
        .arg(m.ALA_Version)
        .arg(hex(m.ALA_DeviceType, 2))
        .arg(m.RSSI)
        .arg(m.Cripted ? QStringLiteral("Cripted") : QStringLiteral("%1 records").arg(m.List_Var.size()));
}

QString wiredLine(const TSlave_MBus &m)
{
    // The two-string arg call fills %2 and %3 together, so descManufacture lands before the
    // parentheses and Manufacture inside them. The remaining calls fill %5 to %7 in order.
    return QStringLiteral(
               "Primary Address = %1 - Secondary Address = %2 - Manufacturer = %3(%4) - Version = %5 - "
               "Type = %6 - %7 records")
        .arg(m.Primary_Addresss)
        .arg(m.Secondary_Addresss, m.descManufacture)
        .arg(m.Manufacture)
        .arg(m.Version)
        .arg(m.Medium)
        .arg(m.List_Var.size());
}

std::optional<int> number(const QString &text, int min, int max)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Parses the whole string as an integer and bounds it on both ends: with min 0 and max 65535,
    // "70000", "-1" and "12ab" all give nullopt.
    return ok && n >= min && n <= max ? std::optional<int>(n) : std::nullopt;
}

} // namespace

int cmdScan(const QStringList &args, CliStreams io)
{
    // Every argument error ends here with exit status 2; `why`, when given, is printed before the
    // usage text.
    const auto usage = [&io](const QString &why = {}) {
        if (!why.isEmpty())
            io.err << "fabrion-cli scan: " << why << '\n';
        io.err << Usage;
        return 2;
    };
    MBusScan::Endpoints endpoints;
    WiredScanSettings wired;
    // Cut-after stays 3 unless --cut-after gives a value from 0 to 250.
    wired.CutAfter = 3;
    WirelessScanSettings radio;
    bool wireless = false;
    // -1 means --seconds was not given; the wireless check after the loop rejects it, and accepted
    // values are 1 to 86400.
    int seconds = -1;
    bool modeGiven = false, portGiven = false;
    QString exportFile, resultsFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Consumes the next word as the option's value whatever it looks like, so "--export --ip"
        // takes "--ip" as the file name. At the end of the list it gives nullopt and leaves `i`
        // unchanged.
        const auto value = [&]() -> std::optional<QString> {
            return i + 1 < args.size() ? std::optional<QString>(args[++i]) : std::nullopt;
        };
        const auto port = [&]() -> std::optional<quint16> {
            const auto v = value();
            const auto n = v ? number(*v, 0, 65535) : std::nullopt;
            return n ? std::optional<quint16>(quint16(*n)) : std::nullopt;
        };
        if (arg == QLatin1String("--ip")) {
            const auto v = value();
            if (!v)
                return usage();
            // Both settings get the address, so the checks after the loop can read wired.IP_COM in
            // either mode.
            wired.IP_COM = radio.IP_COM = *v;
        } else if (arg == QLatin1String("--gateway-port")) {
            const auto p = port();
            if (!p)
                return usage(QStringLiteral("--gateway-port needs a port number"));
            endpoints.gatewayPort = *p;
        } else if (arg == QLatin1String("--local-port")) {
            const auto p = port();
            if (!p)
                return usage(QStringLiteral("--local-port needs a port number"));
            endpoints.localPort = *p;
        } else if (arg == QLatin1String("--bind")) {
            const auto v = value();
            // A missing value builds a QHostAddress from an empty string, which is null, so it
            // fails the same check as a malformed address.
            endpoints.localAddress = QHostAddress(v.value_or(QString()));
            if (endpoints.localAddress.isNull())
                return usage(QStringLiteral("--bind needs an IP address"));
        } else if (arg == QLatin1String("--secondary")) {
            wired.ScanT = saSecondaryAddress;
        } else if (arg == QLatin1String("--baud")) {
            const auto v = value();
            const auto n = v ? number(*v, 1, 1000000) : std::nullopt;
            if (!n)
                return usage(QStringLiteral("--baud needs a baud rate"));
            wired.Baud = *n;
        } else if (arg == QLatin1String("--reset")) {
            wired.AppReset = true;
        } else if (arg == QLatin1String("--snd-nke")) {
            wired.SNDNKE = true;
        } else if (arg == QLatin1String("--cut-after")) {
            const auto v = value();
            const auto n = v ? number(*v, 0, 250) : std::nullopt;
            if (!n)
                return usage(QStringLiteral("--cut-after needs a number of telegrams, 0 to 250"));
            wired.CutAfter = *n;
        } else if (arg == QLatin1String("--export")) {
            // With no following word the name stays empty, and the export is treated as not asked
            // for; --results below behaves the same.
            exportFile = value().value_or(QString());
        } else if (arg == QLatin1String("--results")) {
            resultsFile = value().value_or(QString());
        } else if (arg == QLatin1String("--wireless")) {
            wireless = true;
        } else if (arg == QLatin1String("--port")) {
            const auto p = port();
            if (!p)
                return usage(QStringLiteral("--port needs a port number"));
            radio.Port = *p;
            portGiven = true;
        } else if (arg == QLatin1String("--mode")) {
            const auto mode = radioMode(value().value_or(QString()));
            if (!mode)
                return usage(QStringLiteral("--mode is one of S, T, N1, N2, C"));
            radio.wMBus_Mode = *mode;
            modeGiven = true;
        } else if (arg == QLatin1String("--channel")) {
            const auto v = value();
            const auto n = v ? number(*v, 0, 8) : std::nullopt;
            if (!n)
                return usage(QStringLiteral("--channel is 0 to 8"));
            radio.wMBus_Radio_Channel = *n;
        } else if (arg == QLatin1String("--seconds")) {
            const auto v = value();
            const auto n = v ? number(*v, 1, 86400) : std::nullopt;
            if (!n)
                return usage(QStringLiteral("--seconds needs a number of seconds"));
            seconds = *n;
        } else {
            return usage(QStringLiteral("unknown argument '%1'").arg(arg));
        }
    }
    // A repeated option overwrites the earlier one, so these checks see only the final values.
    if (wired.IP_COM.isEmpty())
        return usage(QStringLiteral("--ip is required"));
    // Only a literal IP address passes; a host name gives a null QHostAddress.
    if (QHostAddress(wired.IP_COM).isNull())
        return usage(QStringLiteral("'%1' is not an IP address").arg(wired.IP_COM));
    if (wireless && (!portGiven || !modeGiven || seconds < 0))
        return usage(QStringLiteral("a wireless scan needs --port, --mode and --seconds"));
    // A path that does not exist yet passes; only an existing folder is refused.
    if ((!exportFile.isEmpty() && QFileInfo(exportFile).isDir()) ||
        (!resultsFile.isEmpty() && QFileInfo(resultsFile).isDir()))
        return usage(QStringLiteral("--export and --results name files, not folders"));

    TextTable texts;
    // The English table supplies the progress lines, the failure message and the summary label
    // used below.
    Build_English_Texts(texts);
    TMBusScanDecode scanner(endpoints);
    // Resolved against the current directory now, so the scanner receives an absolute path.
    if (!resultsFile.isEmpty())
        scanner.Set_Save_XML_File(QFileInfo(resultsFile).absoluteFilePath());
    QEventLoop loop;
    MBusScan::Result result = MBusScan::NotRun;
    QList<TSlave_MBus> wiredMeters;
    QList<TSlave_wMBus> radioMeters;
    bool aborted = false;

    // Slave_List_Line may yield nothing for an event, and only the lines it gives are printed.
    // Qt::endl flushes each one, so progress shows while the loop runs.
    QObject::connect(&scanner, &TMBusScanDecode::Slave_List, &loop, [&](const ScanEvent &event) {
        if (const auto line = Slave_List_Line(event, texts))
            io.out << line->text << Qt::endl;
    });
    QObject::connect(&scanner, &TMBusScanDecode::Wireless_Meter, &loop,
                     [&](int index, const TSlave_wMBus &meter) {
                         // Frames may arrive with any index. The list is padded with default
                         // meters up to that index (index 3 on an empty list appends four), and a
                         // repeated index replaces the earlier meter.
                         while (radioMeters.size() <= index)
                             radioMeters.append(TSlave_wMBus());
                         radioMeters[index] = meter;
                         io.out << wirelessLine(index, meter) << Qt::endl;
                     });
    QObject::connect(&scanner, &TMBusScanDecode::Scan_Error, &loop,
                     [&](const QString &message) { io.err << "fabrion-cli scan: " << message << Qt::endl; });
    // This is the only handler that quits the loop, so an abort or the listen timeout ends the run
    // only once the scanner reports Scan_Finished.
    QObject::connect(&scanner, &TMBusScanDecode::Scan_Finished, &loop,
                     [&](TMBusType, MBusScan::Result r, const QList<TSlave_MBus> &meters) {
                         result = r;
                         wiredMeters = meters;
                         loop.quit();
                     });
    TerminationSignals termination;
    // Sets `aborted` before asking the scanner to abort. A later Listening signal then no longer
    // starts the timer, and the exit status becomes 130.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &loop, [&] {
        aborted = true;
        scanner.Abort_Scan();
    });
    QTimer listen;
    listen.setSingleShot(true);
    QObject::connect(&listen, &QTimer::timeout, &loop, [&] { scanner.Stop_Scan(); });
    // The listen time counts from the scanner's Listening signal, not from the start call, and
    // further Listening signals do not restart a running timer. Since seconds is at most 86400,
    // seconds * 1000 fits in an int.
    QObject::connect(&scanner, &TMBusScanDecode::Listening, &loop, [&] {
        if (!listen.isActive() && !aborted)
            listen.start(seconds * 1000);
    });

    if (wireless)
        scanner.Start_Scan_Wireless(radio);
    else
        scanner.Start_Scan(wired);
    // Blocks until Scan_Finished quits the loop.
    loop.exec();

    // A transport failure returns 1 with no text added here, while a plain failure prints the
    // table's message. Both return before the summary and the export.
    if (result == MBusScan::TransportFailed)
        return 1;
    if (result == MBusScan::Failed) {
        io.err << texts[1229] << Qt::endl;
        return 1;
    }
    // Wired scans print a count line and one line per meter; wireless frames were already printed
    // as they arrived.
    if (!wireless) {
        io.out << texts[1219] << ": " << wiredMeters.size() << Qt::endl;
        for (const TSlave_MBus &m : std::as_const(wiredMeters))
            io.out << wiredLine(m) << Qt::endl;
    }
    // Also reached after an abort, so whatever was collected before it is still exported.
    if (!exportFile.isEmpty()) {
        TSaveConfXML conf;
        conf.File_Name = QFileInfo(exportFile).absoluteFilePath();
        if (!wireless) {
            // The export records the wired scan options; for a wireless scan these fields keep the
            // values TSaveConfXML starts with.
            conf.Node_ID_Type = wired.ScanT == saSecondaryAddress ? 1 : 0;
            conf.SND_NKE = wired.SNDNKE ? 1 : 0;
            conf.Reset_App = wired.AppReset ? 1 : 0;
            conf.Cut_After = wired.CutAfter;
        }
        QString error;
        const bool saved = wireless ? Save_XML_Conf_Wireless(conf, radioMeters, &error)
                                    : Save_XML_Conf_Wired(conf, wiredMeters, &error);
        // A save that failed with a message is an error with status 1. A failure without a message
        // is reported as nothing to export and keeps status 0 or 130.
        if (!saved && !error.isEmpty()) {
            io.err << "fabrion-cli scan: " << error << Qt::endl;
            return 1;
        }
        if (saved)
            io.out << QDir::toNativeSeparators(conf.File_Name) << Qt::endl;
        else
            io.err << "fabrion-cli scan: no meters, nothing exported" << Qt::endl;
    }
    // 130 marks a run cut short by a termination signal.
    return aborted ? 130 : 0;
}
