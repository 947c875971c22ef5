/*
 * Parses one DCP action and its options into Options and checks every argument before opening
 * anything, so a wrong argument sends no frame. It then opens a raw-frame transport on the
 * interface and runs a single request inside a local event loop. The transport's opened signal
 * starts the request. The failed, identifyFinished and setFinished handlers each set the exit
 * status and leave the loop. deviceFound prints each answer as it comes in. status stays 0 unless
 * a handler changes it.
 */
#include "Commands.h"

#include "dcp/DcpClient.h"
#include "dcp/HelperDcpTransport.h"
#include "platform/IcmpPacket.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>

// Finds PROFINET devices on one interface and gives them a station name and an address. Exit status: 0 done
// (an identify that finds nobody too), 1 the device refused, 2 wrong arguments (nothing sent), 3 the raw
// socket could not be opened, 4 the device did not answer in time.
namespace {

// These defaults apply only when --timeout-ms is not given; identify uses 1 s and the set and
// signal requests use 2 s.
constexpr int IdentifyTimeoutMs = 1000;
constexpr int SetTimeoutMs = 2000;

struct Options {
    QString action;
    QString interfaceName;
    QString mac;
    QStringList values;
    // -1 marks that --timeout-ms was not given, and the opened handler then picks a default by
    // action.
    int timeoutMs = -1;
    bool json = false;
    bool temporary = false;
};

// Four lower-case hexadecimal digits with leading zeros, e.g. 42 gives "0x002a".
QString hex16(quint16 value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

void printHeader(QTextStream &out)
{
    // The field widths match printDevice: 18 for the MAC and 24 for the station name. The width of
    // 16 holds for all three of address, mask and gateway, and 8 for both vendor and device. Role
    // is left unpadded. Qt::left stays in force for every column.
    out << qSetFieldWidth(18) << Qt::left << "MAC" << qSetFieldWidth(24) << "STATION NAME"
        << qSetFieldWidth(16) << "ADDRESS"
        << "MASK"
        << "GATEWAY" << qSetFieldWidth(8) << "VENDOR"
        << "DEVICE" << qSetFieldWidth(0) << "ROLE\n";
}

void printDevice(const Dcp::Device &d, bool json, QTextStream &out)
{
    // Parts the device did not report become empty texts, so table columns stay aligned and JSON
    // keeps every key with "" as its value.
    const QString ip = d.hasIp ? Dcp::ipv4Text(d.ip.address) : QString();
    const QString mask = d.hasIp ? Dcp::ipv4Text(d.ip.mask) : QString();
    const QString gateway = d.hasIp ? Dcp::ipv4Text(d.ip.gateway) : QString();
    const QString vendor = d.hasDeviceId ? hex16(d.vendorId) : QString();
    const QString device = d.hasDeviceId ? hex16(d.deviceId) : QString();
    if (json) {
        QJsonObject o{{"mac", Dcp::macText(d.mac)},
                      {"station_name", QString::fromLatin1(d.stationName)},
                      {"type_of_station", QString::fromLatin1(d.typeOfStation)},
                      {"ip", ip},
                      {"mask", mask},
                      {"gateway", gateway},
                      {"ip_conflict", d.ipConflict},
                      {"vendor_id", vendor},
                      {"device_id", device},
                      {"role", Dcp::roleText(d.role)}};
        // Compact output puts each device on its own line, one JSON object per line.
        out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
        return;
    }
    out << qSetFieldWidth(18) << Qt::left << Dcp::macText(d.mac) << qSetFieldWidth(24)
        << QString::fromLatin1(d.stationName) << qSetFieldWidth(16) << ip << mask << gateway
        << qSetFieldWidth(8) << vendor << device << qSetFieldWidth(0) << Dcp::roleText(d.role)
        << (d.ipConflict ? " (address conflict)" : "") << '\n';
}

} // namespace

int cmdDcp(const QStringList &args, CliStreams io)
{
    const auto usage = [&io] {
        io.err
            << "usage: fabrion-cli dcp identify --interface IF [--timeout-ms N] [--json]\n"
               "       fabrion-cli dcp set-name --interface IF --mac MAC NAME [--temporary]\n"
               "       fabrion-cli dcp set-ip --interface IF --mac MAC ADDRESS MASK GATEWAY [--temporary]\n"
               "       fabrion-cli dcp signal --interface IF --mac MAC\n";
        return 2;
    };
    Options o;
    // The first argument that does not start with '-' becomes the action, and later ones go to
    // values. An option that takes a value matches only when a value follows, so "--mac" as the
    // last argument falls to the usage branch.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (o.action.isEmpty() && !arg.startsWith(u'-')) {
            o.action = arg;
        } else if (arg == QLatin1String("--interface") && hasValue) {
            o.interfaceName = args[++i];
        } else if (arg == QLatin1String("--mac") && hasValue) {
            o.mac = args[++i];
        } else if (arg == QLatin1String("--timeout-ms") && hasValue) {
            bool ok = false;
            o.timeoutMs = args[++i].toInt(&ok);
            // toInt fails on non-numbers, and the range is 10 to 60000 ms inclusive.
            if (!ok || o.timeoutMs < 10 || o.timeoutMs > 60000) {
                io.err << "fabrion-cli: --timeout-ms takes 10 to 60000\n";
                return 2;
            }
        } else if (arg == QLatin1String("--json")) {
            o.json = true;
        } else if (arg == QLatin1String("--temporary")) {
            o.temporary = true;
        } else if (!arg.startsWith(u'-') || arg == QLatin1String("-")) {
            o.values.append(arg);
        } else {
            return usage();
        }
    }
    const bool identify = o.action == QLatin1String("identify");
    const bool setName = o.action == QLatin1String("set-name");
    const bool setIp = o.action == QLatin1String("set-ip");
    const bool signal = o.action == QLatin1String("signal");
    // set-name takes NAME, set-ip takes ADDRESS MASK GATEWAY, and identify and signal take no
    // values.
    const qsizetype valuesWanted = setName ? 1 : setIp ? 3 : 0;
    // identify != mac.isEmpty() demands that identify has no --mac and that every other action has
    // one. --json is only for identify, and --temporary only for the two set actions.
    if (!(identify || setName || setIp || signal) || o.interfaceName.isEmpty() ||
        o.values.size() != valuesWanted || (identify != o.mac.isEmpty()) || (o.json && !identify) ||
        (o.temporary && !(setName || setIp)))
        return usage();
    // Checking the interface here gives exit 2, before the transport is opened, instead of a
    // status 3 from the failed handler.
    if (!QNetworkInterface::interfaceFromName(o.interfaceName).isValid()) {
        io.err << "fabrion-cli: no interface named \"" << o.interfaceName << "\"\n";
        return 2;
    }
    // mac stays zero for identify; only the set and signal handlers print it.
    Dcp::Mac mac{};
    if (!identify) {
        const auto parsed = Dcp::parseMac(o.mac);
        if (!parsed) {
            io.err << "fabrion-cli: \"" << o.mac
                   << "\" is no MAC address (six hexadecimal pairs, \":\" or \"-\")\n";
            return 2;
        }
        mac = *parsed;
    }
    if (setName) {
        // A station name the DCP rules refuse is reported here, with the reason, and never sent.
        const QString problem = Dcp::stationNameProblem(o.values[0]);
        if (!problem.isEmpty()) {
            io.err << "fabrion-cli: \"" << o.values[0] << "\" is refused: " << problem << '\n';
            return 2;
        }
    }
    Dcp::Ipv4Suite suite;
    if (setIp) {
        // Parallel arrays let one loop parse all three values and name the one that failed.
        const char *names[] = {"address", "mask", "gateway"};
        quint32 *fields[] = {&suite.address, &suite.mask, &suite.gateway};
        for (int i = 0; i < 3; ++i) {
            const auto value = IcmpPacket::parseIpv4(o.values[i]);
            if (!value) {
                io.err << "fabrion-cli: \"" << o.values[i] << "\" is no " << names[i] << " (n.n.n.n)\n";
                return 2;
            }
            *fields[i] = *value;
        }
    }

    HelperDcpTransport transport;
    DcpClient client(transport);
    QEventLoop loop;
    int status = 0;
    // denied adds a hint about the helper's capability and group, because raw frames need rights
    // the user may lack.
    QObject::connect(&transport, &DcpTransport::failed, &loop, [&](const QString &message, bool denied) {
        io.err << "fabrion-cli: cannot use " << o.interfaceName << ": " << message << '\n';
        if (denied)
            io.err << "fabrion-cli: raw Ethernet frames go through " << HelperDcpTransport::helperPath()
                   << ", which needs the capability cap_net_raw and may be kept for the group fabrion-dcp"
                      " (sudo adduser $USER fabrion-dcp, then log in again)\n";
        status = 3;
        loop.exit();
    });
    // The header is printed only before the first device, so an identify that finds nobody prints
    // no table at all.
    bool first = true;
    QObject::connect(&client, &DcpClient::deviceFound, &loop, [&](const Dcp::Device &device) {
        if (first && !o.json)
            printHeader(io.out);
        first = false;
        printDevice(device, o.json, io.out);
        // Flushing after each device shows it as soon as it answers rather than when the loop
        // ends.
        io.out.flush();
    });
    QObject::connect(&client, &DcpClient::identifyFinished, &loop, [&](const QList<Dcp::Device> &devices) {
        // This goes to standard error, so standard output holds nothing but devices.
        if (devices.isEmpty())
            io.err << "fabrion-cli: no device answered on " << o.interfaceName << '\n';
        loop.exit();
    });
    QObject::connect(&client, &DcpClient::setFinished, &loop, [&](const DcpClient::Answer &answer) {
        // Accepted leaves status at 0, NoAnswer sets 4, and every other outcome sets 1.
        switch (answer.outcome) {
        case DcpClient::Outcome::Accepted:
            io.out << Dcp::macText(mac) << ": " << answer.text << '\n';
            break;
        case DcpClient::Outcome::NoAnswer:
            io.err << "fabrion-cli: " << Dcp::macText(mac) << ": " << answer.text << '\n';
            status = 4;
            break;
        default:
            io.err << "fabrion-cli: " << Dcp::macText(mac) << " refused: " << answer.text << '\n';
            status = 1;
        }
        loop.exit();
    });
    QObject::connect(&transport, &DcpTransport::opened, &loop, [&] {
        const Dcp::Storage storage = o.temporary ? Dcp::Storage::Temporary : Dcp::Storage::Permanent;
        // An explicit --timeout-ms always wins; otherwise, e.g., set-ip without it waits 2000 ms.
        const int timeout = o.timeoutMs > 0 ? o.timeoutMs : identify ? IdentifyTimeoutMs : SetTimeoutMs;
        if (identify)
            client.identify(timeout);
        else if (setName)
            client.setStationName(mac, o.values[0].toLatin1(), storage, timeout);
        else if (setIp)
            client.setIp(mac, suite, storage, timeout);
        else
            client.signal(mac, timeout);
    });
    transport.open(o.interfaceName);
    // Runs until one of the handlers calls loop.exit().
    loop.exec();
    io.out.flush();
    return status;
}
