// dcp-sim: plays one or more PROFINET devices on one interface, for trying the discovery window and
// `fabrion-cli dcp` inside network namespaces joined by a veth pair. It only ever answers: Identify after
// the requested response delay, Set of station name and address (permanent values survive a simulated
// power cycle, temporary ones are gone after it), and Signal. It needs a raw socket (root in its namespace).
//
//   dcp-sim --interface IF --device MAC[,name=NAME][,ip=ADDR/MASK/GATEWAY][,vendor=N][,id=N][,role=N]
//           [,type=TEXT][,refuse=CODE] [--device ...]
//
// Standard input takes one command a line: "restart" (every device goes through a power cycle) and
// "quit". Standard output says "ready" once the socket is open, then one line per request it answered.

#include "dcp/DcpCodec.h"
#include "platform/IcmpPacket.h"
#include "platform/RawEthernet.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// One simulated device: `current` is what Identify reports and Set changes, while storedName and
// storedIp are what restart() copies back into it, so they hold the values the device keeps across
// a power cycle.
struct SimDevice {
    Dcp::Device current;
    QByteArray storedName; // what a power cycle brings back
    Dcp::Ipv4Suite storedIp;
    int refuse = 0; // the error code every Set gets, 0 = accept
};

// Shared by Simulator and main for the one-line-per-event log on standard output; each line ends
// with Qt::endl, which flushes it so a process reading the pipe sees it at once.
QTextStream out(stdout);

// Parses an unsigned number for the device settings: hexadecimal after a lowercase "0x" prefix,
// decimal otherwise, so "0x2A" and "42" both give 42; anything QString::toUInt rejects, an empty
// value included, gives nullopt.
std::optional<quint32> number(const QString &text)
{
    bool ok = false;
    const uint value =
        text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

std::optional<SimDevice> parseDevice(const QString &text, QString &error)
{
    // The first comma-separated field is the MAC; every later field is one KEY=VALUE setting,
    // applied left to right, so a key given twice keeps its last value.
    const QStringList parts = text.split(u',');
    const auto mac = Dcp::parseMac(parts.first());
    if (!mac) {
        error = QStringLiteral("bad MAC \"%1\"").arg(parts.first());
        return std::nullopt;
    }
    // Defaults every device starts from before its settings are applied: it reports an address, a
    // station name, a type of station, a device ID and the IO device role, even when the command
    // line sets none of them.
    SimDevice d;
    d.current.mac = *mac;
    d.current.hasIp = true;
    d.current.hasStationName = true;
    d.current.hasTypeOfStation = true;
    d.current.typeOfStation = "dcp-sim";
    d.current.hasDeviceId = true;
    d.current.hasRole = true;
    d.current.role = Dcp::Role::IoDevice;
    for (const QString &part : parts.mid(1)) {
        // Everything after the first '=' is the value, so "name=a=b" names the station "a=b"; a
        // field without '=' is taken whole as the key, with an empty value.
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == QLatin1String("name")) {
            d.current.stationName = value.toLatin1();
        } else if (key == QLatin1String("type")) {
            d.current.typeOfStation = value.toLatin1();
        } else if (key == QLatin1String("ip")) {
            // The value must split into exactly three slash-separated parts that
            // IcmpPacket::parseIpv4 accepts; any other count leaves all three empty, so the check
            // below fails.
            const QStringList a = value.split(u'/');
            const auto address = a.size() == 3 ? IcmpPacket::parseIpv4(a[0]) : std::nullopt;
            const auto mask = a.size() == 3 ? IcmpPacket::parseIpv4(a[1]) : std::nullopt;
            const auto gateway = a.size() == 3 ? IcmpPacket::parseIpv4(a[2]) : std::nullopt;
            if (!address || !mask || !gateway) {
                error = QStringLiteral("bad ip \"%1\" (ADDRESS/MASK/GATEWAY)").arg(value);
                return std::nullopt;
            }
            d.current.ip = {*address, *mask, *gateway};
        } else if (key == QLatin1String("vendor") || key == QLatin1String("id") ||
                   key == QLatin1String("role") || key == QLatin1String("refuse")) {
            // The four numeric settings share one parse; the casts below then cut the number to
            // the field's width, so vendor=0x12345 keeps 0x2345.
            const auto n = number(value);
            if (!n) {
                error = QStringLiteral("bad number in \"%1\"").arg(part);
                return std::nullopt;
            }
            if (key == QLatin1String("vendor"))
                d.current.vendorId = quint16(*n);
            else if (key == QLatin1String("id"))
                d.current.deviceId = quint16(*n);
            else if (key == QLatin1String("role"))
                d.current.role = quint8(*n);
            else
                d.refuse = int(*n);
        } else {
            error = QStringLiteral("unknown device setting \"%1\"").arg(key);
            return std::nullopt;
        }
    }
    // Taken after all settings are applied, so a restart brings back the command-line name and
    // address rather than the built-in defaults.
    d.storedName = d.current.stationName;
    d.storedIp = d.current.ip;
    return d;
}

class Simulator : public QObject {
public:
    // The notifier watches the raw socket's descriptor and calls receive() each time a frame can
    // be read, so all simulator work runs inside the Qt event loop.
    Simulator(RawEthernet::Socket socket, QList<SimDevice> devices)
        : socket_(socket), devices_(std::move(devices)), notifier_(socket.fd, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, &Simulator::receive);
    }

    // A power cycle for every device at once: name and address fall back to their stored values,
    // which are empty for any device whose last Set of them was temporary.
    void restart()
    {
        for (SimDevice &d : devices_) {
            d.current.stationName = d.storedName;
            d.current.ip = d.storedIp;
        }
        out << "restarted" << Qt::endl;
    }

private:
    void transmit(const QByteArray &frame)
    {
        std::string error;
        if (!RawEthernet::send(socket_, reinterpret_cast<const std::uint8_t *>(frame.constData()),
                               std::size_t(frame.size()), error))
            std::fprintf(stderr, "dcp-sim: %s\n", error.c_str());
    }

    // Reads one frame per notifier wake-up; read errors, empty reads and non-discovery frames are
    // dropped silently, and only requests go on, to identify() or set() chosen by frame ID and
    // service together, so a mismatched pair is ignored.
    void receive()
    {
        std::uint8_t buffer[RawEthernet::MaxFrame];
        std::string error;
        const long length = RawEthernet::receive(socket_, buffer, sizeof buffer, error);
        if (length <= 0 || !RawEthernet::isDiscoveryFrame(buffer, std::size_t(length)))
            return;
        const auto frame = Dcp::parseFrame(QByteArray(reinterpret_cast<const char *>(buffer), int(length)));
        if (!frame || frame->serviceType != quint8(Dcp::ServiceType::Request))
            return;
        if (frame->frameId == Dcp::FrameIdIdentifyRequest && frame->service == Dcp::Service::Identify)
            identify(*frame);
        else if (frame->frameId == Dcp::FrameIdGetSet && frame->service == Dcp::Service::Set)
            set(*frame);
    }

    void identify(const Dcp::Frame &frame)
    {
        // An Identify is answered by every device when its first block asks for all, otherwise
        // only by devices whose current station name equals the first block's body byte for byte;
        // later blocks are never looked at.
        const bool all = !frame.blocks.isEmpty() && frame.blocks[0].option == Dcp::Option::All;
        for (const SimDevice &d : std::as_const(devices_)) {
            const bool named = !frame.blocks.isEmpty() && frame.blocks[0].option == Dcp::Option::Device &&
                               frame.blocks[0].suboption == Dcp::Sub::DeviceStationName &&
                               frame.blocks[0].body == d.current.stationName;
            if (!all && !named)
                continue;
            // Each answer waits a random delay below ten times the request's response delay (floor
            // of one) in milliseconds: a response delay of 3 gives 0 to 29 ms, a delay of 0 gives
            // 0 to 9 ms. The answer is built now, so a Set arriving during the wait does not
            // change what is sent.
            const int spread = 10 * qMax(1, int(frame.responseDelay));
            const QByteArray answer = Dcp::identifyResponse(d.current, frame.source, frame.xid);
            QTimer::singleShot(int(QRandomGenerator::global()->bounded(spread)), this,
                               [this, answer] { transmit(answer); });
            // Logged when the answer is scheduled, before it is actually sent.
            out << "identify " << Dcp::macText(d.current.mac) << Qt::endl;
        }
    }

    void set(const Dcp::Frame &frame)
    {
        // A Set is handled by each device whose MAC is the frame's destination; a request the
        // codec cannot parse ends handling with no response at all.
        for (SimDevice &d : devices_) {
            if (d.current.mac != frame.destination)
                continue;
            const auto request = Dcp::parseSetRequest(frame);
            if (!request)
                return;
            // One result per requested item, in request order, each with apply()'s code, all sent
            // back in a single response.
            QList<Dcp::SetResult> results;
            for (const auto &item : request->items)
                results.append({item.option, item.suboption, apply(d, item)});
            transmit(Dcp::setResponse(d.current.mac, frame.source, frame.xid, results));
        }
    }

    // Returns the code for one item, 0 meaning done. Signal is accepted even by a device with
    // refuse set; refuse then wins over every other item; a wrong IP length gets 4, and an unknown
    // suboption gets 2 under the Device or Ip option and 1 under any other.
    quint8 apply(SimDevice &d, const Dcp::SetRequest::Item &item)
    {
        if (item.option == Dcp::Option::Control && item.suboption == Dcp::Sub::ControlSignal) {
            out << "signal " << Dcp::macText(d.current.mac) << Qt::endl;
            return 0;
        }
        if (d.refuse)
            return quint8(d.refuse);
        // Bit 0 of the qualifier picks permanent or temporary; the current value changes either
        // way, and only the stored value differs.
        const bool permanent = item.qualifier & 1;
        if (item.option == Dcp::Option::Device && item.suboption == Dcp::Sub::DeviceStationName) {
            d.current.stationName = item.value;
            // A temporary name leaves the device with none after its next power cycle.
            d.storedName = permanent ? item.value : QByteArray();
            out << "name " << Dcp::macText(d.current.mac) << ' ' << item.value
                << (permanent ? " permanent" : " temporary") << Qt::endl;
            return 0;
        }
        if (item.option == Dcp::Option::Ip && item.suboption == Dcp::Sub::IpParameter) {
            // The IP parameter is three big-endian 32-bit words, address, mask and gateway, so any
            // length other than 12 is answered with 4 and nothing changes.
            if (item.value.size() != 12)
                return 4;
            const auto at = [&](int i) {
                return quint32(quint8(item.value[i])) << 24 | quint32(quint8(item.value[i + 1])) << 16 |
                       quint32(quint8(item.value[i + 2])) << 8 | quint32(quint8(item.value[i + 3]));
            };
            d.current.ip = {at(0), at(4), at(8)};
            // A temporary address leaves a default-constructed suite to come back after the next
            // restart.
            d.storedIp = permanent ? d.current.ip : Dcp::Ipv4Suite{};
            out << "ip " << Dcp::macText(d.current.mac) << ' ' << Dcp::ipv4Text(d.current.ip.address)
                << (permanent ? " permanent" : " temporary") << Qt::endl;
            return 0;
        }
        return item.option == Dcp::Option::Device || item.option == Dcp::Option::Ip ? 2 : 1;
    }

    RawEthernet::Socket socket_;
    QList<SimDevice> devices_;
    QSocketNotifier notifier_;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    QString interfaceName;
    QList<SimDevice> devices;
    // Arguments are read in pairs; a flag given last or any other word prints usage and exits with
    // 2. A repeated --interface keeps the last one; each --device adds one device, and the first
    // bad one stops the program.
    for (int i = 0; i < args.size(); ++i) {
        if ((args[i] == QLatin1String("--interface") || args[i] == QLatin1String("--device")) &&
            i + 1 < args.size()) {
            if (args[i] == QLatin1String("--interface")) {
                interfaceName = args[++i];
                continue;
            }
            QString error;
            const auto device = parseDevice(args[++i], error);
            if (!device) {
                err << "dcp-sim: " << error << Qt::endl;
                return 2;
            }
            devices.append(*device);
        } else {
            err << "usage: dcp-sim --interface IF --device "
                   "MAC[,name=..][,ip=A/M/G][,vendor=N][,id=N][,role=N]"
                   "[,type=TEXT][,refuse=CODE] ..."
                << Qt::endl;
            return 2;
        }
    }
    if (interfaceName.isEmpty() || devices.isEmpty()) {
        err << "dcp-sim: name an --interface and at least one --device" << Qt::endl;
        return 2;
    }
    // Exit status 2 means a command-line problem, 3 that the raw socket could not be opened.
    RawEthernet::Socket socket;
    std::string error;
    if (!RawEthernet::open(interfaceName.toStdString(), socket, error)) {
        err << "dcp-sim: " << QString::fromStdString(error) << Qt::endl;
        return 3;
    }
    Simulator simulator(socket, devices);
    // Standard input is watched like the socket; end of input counts as quit, and lines other than
    // "restart" and "quit" are ignored.
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        QString line;
        if (!in.readLineInto(&line) || line == QLatin1String("quit")) {
            app.quit();
            return;
        }
        if (line == QLatin1String("restart"))
            simulator.restart();
    });
    // Printed only once the socket is open and both notifiers are connected, so a script waiting
    // for it can start sending requests.
    out << "ready" << Qt::endl;
    return app.exec();
}
