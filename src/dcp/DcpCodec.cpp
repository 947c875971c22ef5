/*
 * Builds and parses DCP frames byte by byte, with all multi-byte fields big-endian. Senders gather
 * blocks into a buffer with putBlock, and frame() wraps them in the Ethernet and DCP headers and
 * pads the result to 60 bytes. parseFrame is the only function that reads raw bytes. It checks
 * each length before reading and yields a Frame of blocks. The service parsers then check each
 * block body's size again before any fixed-offset read. The text helpers check station names,
 * parse and print MACs, and print IPv4 addresses.
 */
#include "dcp/DcpCodec.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

namespace Dcp {

namespace {

void putMac(QByteArray &out, const Mac &mac)
{
    out.append(reinterpret_cast<const char *>(mac.data()), int(mac.size()));
}

void put16(QByteArray &out, quint16 value)
{
    // The high byte goes first, so 0x8892 is written as 0x88, 0x92.
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value & 0xFFFF));
}

// get16, get32 and getMac don't check bounds; each caller makes sure the bytes at `at` exist
// first.
quint16 get16(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

quint32 get32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

Mac getMac(const QByteArray &bytes, qsizetype at)
{
    Mac mac{};
    for (int i = 0; i < 6; ++i)
        mac[i] = quint8(bytes[at + i]);
    return mac;
}

// One block: option, suboption, length, body, and a pad byte when the body's length is odd; the length
// counts the body only, the DCP data length counts the pad too.
void putBlock(QByteArray &out, quint8 option, quint8 suboption, const QByteArray &body)
{
    out.append(char(option));
    out.append(char(suboption));
    // For example, a station name "abc" with its 2-byte qualifier is a 5-byte body: length 5, then
    // one pad byte, so the block takes 4 + 5 + 1 = 10 bytes.
    put16(out, quint16(body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
}

QByteArray frame(const Mac &destination, const Mac &source, quint16 frameId, Service service,
                 ServiceType type, quint32 xid, quint16 responseDelay, const QByteArray &blocks)
{
    QByteArray out;
    out.reserve(MinFrameLength + blocks.size());
    putMac(out, destination);
    putMac(out, source);
    put16(out, EtherType);
    put16(out, frameId);
    out.append(char(service));
    out.append(char(type));
    put32(out, xid);
    put16(out, responseDelay);
    // The data length is the size of `blocks`, which already contains every pad byte.
    put16(out, quint16(blocks.size()));
    out.append(blocks);
    // An Identify All request is 14 + 12 + 4 = 30 bytes, so 30 zero bytes bring it to 60.
    if (out.size() < MinFrameLength)
        out.append(QByteArray(MinFrameLength - out.size(), '\0'));
    return out;
}

QByteArray qualified(Storage storage, const QByteArray &value)
{
    // The 2-byte BlockQualifier (the storage) comes before the value in every Set body.
    QByteArray body;
    put16(body, quint16(storage));
    body.append(value);
    return body;
}

QByteArray ipBytes(const Ipv4Suite &ip)
{
    QByteArray bytes;
    // Twelve bytes: address, mask, gateway, each as four big-endian bytes.
    put32(bytes, ip.address);
    put32(bytes, ip.mask);
    put32(bytes, ip.gateway);
    return bytes;
}

void fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// Blocks that a response carries start with a 16-bit BlockInfo; the body must hold it and `payload` more.
bool responseBody(const Block &block, int payload, QString *why)
{
    if (block.body.size() >= 2 + payload)
        return true;
    fail(why, QStringLiteral("block %1/%2 is %3 bytes long, too short")
                  .arg(block.option)
                  .arg(block.suboption)
                  .arg(block.body.size()));
    return false;
}

} // namespace

QByteArray identifyAllRequest(const Mac &source, quint32 xid, quint16 responseDelayFactor)
{
    QByteArray blocks;
    putBlock(blocks, Option::All, Sub::All, {});
    // The factor is clamped to 1..6400 here too, so even a 0 from the caller goes out as 1.
    return frame(IdentifyMulticast, source, FrameIdIdentifyRequest, Service::Identify, ServiceType::Request,
                 xid, qBound<quint16>(1, responseDelayFactor, MaxResponseDelayFactor), blocks);
}

QByteArray setStationNameRequest(const Mac &device, const Mac &source, quint32 xid, const QByteArray &name,
                                 Storage storage)
{
    QByteArray blocks;
    putBlock(blocks, Option::Device, Sub::DeviceStationName, qualified(storage, name));
    // The response delay is 0 because a Set is addressed to one device.
    return frame(device, source, FrameIdGetSet, Service::Set, ServiceType::Request, xid, 0, blocks);
}

QByteArray setIpRequest(const Mac &device, const Mac &source, quint32 xid, const Ipv4Suite &ip,
                        Storage storage)
{
    QByteArray blocks;
    putBlock(blocks, Option::Ip, Sub::IpParameter, qualified(storage, ipBytes(ip)));
    return frame(device, source, FrameIdGetSet, Service::Set, ServiceType::Request, xid, 0, blocks);
}

QByteArray signalRequest(const Mac &device, const Mac &source, quint32 xid)
{
    QByteArray value;
    put16(value, 0x0100); // flash once
    QByteArray blocks;
    // Signal always uses the temporary qualifier; `storage` is not a parameter here.
    putBlock(blocks, Option::Control, Sub::ControlSignal, qualified(Storage::Temporary, value));
    return frame(device, source, FrameIdGetSet, Service::Set, ServiceType::Request, xid, 0, blocks);
}

QByteArray identifyResponse(const Device &device, const Mac &controller, quint32 xid)
{
    // Every block of an answer starts with a 16-bit BlockInfo, which parseIdentifyResponse skips
    // by reading from offset 2.
    const auto info = [](quint16 blockInfo, const QByteArray &data) {
        QByteArray body;
        put16(body, blockInfo);
        body.append(data);
        return body;
    };
    QByteArray blocks;
    if (device.hasTypeOfStation)
        putBlock(blocks, Option::Device, Sub::DeviceTypeOfStation, info(0, device.typeOfStation));
    if (device.hasStationName)
        putBlock(blocks, Option::Device, Sub::DeviceStationName, info(0, device.stationName));
    if (device.hasDeviceId) {
        QByteArray ids;
        put16(ids, device.vendorId);
        put16(ids, device.deviceId);
        putBlock(blocks, Option::Device, Sub::DeviceId, info(0, ids));
    }
    if (device.hasRole)
        putBlock(blocks, Option::Device, Sub::DeviceRole, info(0, QByteArray(1, char(device.role)) + '\0'));
    if (device.hasIp) {
        const quint16 blockInfo = device.ipConflict ? 0x0080 : 0x0001; // address set by configuration
        // Without DNS servers the 12-byte IP parameter is sent. With any, the full suite is sent
        // with four DNS slots: missing ones are written as 0 and entries past the fourth are left
        // out.
        if (device.dnsServers.isEmpty()) {
            putBlock(blocks, Option::Ip, Sub::IpParameter, info(blockInfo, ipBytes(device.ip)));
        } else {
            QByteArray suite = ipBytes(device.ip);
            for (int i = 0; i < 4; ++i)
                put32(suite, i < device.dnsServers.size() ? device.dnsServers[i] : 0);
            putBlock(blocks, Option::Ip, Sub::IpFullSuite, info(blockInfo, suite));
        }
    }
    return frame(controller, device.mac, FrameIdIdentifyResponse, Service::Identify, ServiceType::Success,
                 xid, 0, blocks);
}

QByteArray setResponse(const Mac &device, const Mac &controller, quint32 xid, const QList<SetResult> &results)
{
    QByteArray blocks;
    for (const SetResult &result : results) {
        QByteArray body;
        body.append(char(result.option));
        body.append(char(result.suboption));
        body.append(char(result.error));
        // Each result is its own Control/Response block of three bytes (option, suboption, error),
        // so putBlock pads each one.
        putBlock(blocks, Option::Control, Sub::ControlResponse, body);
    }
    return frame(controller, device, FrameIdGetSet, Service::Set, ServiceType::Success, xid, 0, blocks);
}

QByteArray notSupportedResponse(const Mac &device, const Mac &controller, quint32 xid, Service service,
                                quint16 frameId)
{
    // A not-supported answer carries no blocks, so its data length is 0.
    return frame(controller, device, frameId, service, ServiceType::NotSupported, xid, 0, {});
}

std::optional<Frame> parseFrame(const QByteArray &bytes, QString *why)
{
    // Fourteen bytes cover both MACs and the EtherType read next.
    if (bytes.size() < EthernetHeaderLength) {
        fail(why, QStringLiteral("frame of %1 bytes is shorter than an Ethernet header").arg(bytes.size()));
        return std::nullopt;
    }
    Frame f;
    f.destination = getMac(bytes, 0);
    f.source = getMac(bytes, 6);
    qsizetype at = 12;
    quint16 type = get16(bytes, at);
    at += 2;
    // A VLAN tag adds 4 bytes; the real EtherType is in its last two, after the tag control field.
    if (type == VlanEtherType) {
        if (bytes.size() < at + 4) {
            fail(why, QStringLiteral("VLAN tag cut short"));
            return std::nullopt;
        }
        type = get16(bytes, at + 2);
        at += 4;
    }
    if (type != EtherType) {
        fail(why, QStringLiteral("EtherType 0x%1 is not PROFINET").arg(type, 4, 16, QLatin1Char('0')));
        return std::nullopt;
    }
    if (bytes.size() < at + DcpHeaderLength) {
        fail(why, QStringLiteral("DCP header cut short"));
        return std::nullopt;
    }
    f.frameId = get16(bytes, at);
    // Only frame IDs from 0xFEFC upward pass.
    if (f.frameId < FrameIdHello) {
        fail(why, QStringLiteral("frame ID 0x%1 is not DCP").arg(f.frameId, 4, 16, QLatin1Char('0')));
        return std::nullopt;
    }
    f.service = Service(quint8(bytes[at + 2]));
    f.serviceType = quint8(bytes[at + 3]);
    f.xid = get32(bytes, at + 4);
    f.responseDelay = get16(bytes, at + 8);
    const quint16 dataLength = get16(bytes, at + 10);
    at += DcpHeaderLength;
    // The check uses the declared data length, not the frame's size, so Ethernet padding after the
    // data is never read as blocks.
    if (bytes.size() - at < dataLength) {
        fail(why, QStringLiteral("DCP data length %1 runs past the frame's end").arg(dataLength));
        return std::nullopt;
    }
    const qsizetype end = at + dataLength;
    while (at < end) {
        if (end - at < 4) {
            fail(why, QStringLiteral("block header cut short at byte %1").arg(at));
            return std::nullopt;
        }
        Block block;
        block.option = quint8(bytes[at]);
        block.suboption = quint8(bytes[at + 1]);
        const quint16 length = get16(bytes, at + 2);
        at += 4;
        // A block may not run past the DCP data. If an odd last block's pad byte lies outside it,
        // `at` moves past `end` and the loop still stops.
        if (end - at < length) {
            fail(why, QStringLiteral("block %1/%2 of %3 bytes runs past the DCP data")
                          .arg(block.option)
                          .arg(block.suboption)
                          .arg(length));
            return std::nullopt;
        }
        // The body excludes the pad byte, which is skipped next.
        block.body = bytes.mid(at, length);
        at += length + (length % 2);
        f.blocks.append(block);
    }
    return f;
}

std::optional<Device> parseIdentifyResponse(const Frame &frame, QString *why)
{
    if (frame.frameId != FrameIdIdentifyResponse || frame.service != Service::Identify ||
        frame.serviceType != quint8(ServiceType::Success)) {
        fail(why, QStringLiteral("not an Identify answer"));
        return std::nullopt;
    }
    Device device;
    device.mac = frame.source;
    for (const Block &block : frame.blocks) {
        const QByteArray &b = block.body;
        if (block.option == Option::Ip &&
            (block.suboption == Sub::IpParameter || block.suboption == Sub::IpFullSuite)) {
            const bool full = block.suboption == Sub::IpFullSuite;
            // Body layout: BlockInfo at 0, address at 2, mask at 6, gateway at 10, then for the
            // full suite four DNS servers at 14 to 26. That needs 14 bytes for the parameter block
            // and 30 for the full suite.
            if (!responseBody(block, full ? 28 : 12, why))
                return std::nullopt;
            device.hasIp = true;
            device.ipConflict = (get16(b, 0) & 0x0080) != 0;
            device.ip = {get32(b, 2), get32(b, 6), get32(b, 10)};
            // When an answer carries several IP blocks, the last one wins and its DNS list is not
            // mixed with an earlier one.
            device.dnsServers.clear();
            if (full) {
                for (int i = 0; i < 4; ++i) {
                    const quint32 dns = get32(b, 14 + 4 * i);
                    // Zero entries are dropped, so an unset DNS slot doesn't show up as 0.0.0.0.
                    if (dns)
                        device.dnsServers.append(dns);
                }
            }
        } else if (block.option == Option::Device && block.suboption == Sub::DeviceTypeOfStation) {
            if (!responseBody(block, 0, why))
                return std::nullopt;
            device.hasTypeOfStation = true;
            device.typeOfStation = b.mid(2);
        } else if (block.option == Option::Device && block.suboption == Sub::DeviceStationName) {
            if (!responseBody(block, 0, why))
                return std::nullopt;
            device.hasStationName = true;
            device.stationName = b.mid(2);
        } else if (block.option == Option::Device && block.suboption == Sub::DeviceId) {
            // Vendor ID at offset 2 and device ID at 4, so the body needs 6 bytes.
            if (!responseBody(block, 4, why))
                return std::nullopt;
            device.hasDeviceId = true;
            device.vendorId = get16(b, 2);
            device.deviceId = get16(b, 4);
        } else if (block.option == Option::Device && block.suboption == Sub::DeviceRole) {
            if (!responseBody(block, 1, why))
                return std::nullopt;
            device.hasRole = true;
            device.role = quint8(b[2]);
        }
        // Other blocks (device options, alias, instance, MAC, DHCP) are not shown and so not read.
    }
    return device;
}

std::optional<SetResponse> parseSetResponse(const Frame &frame, QString *why)
{
    if (frame.frameId != FrameIdGetSet || frame.service != Service::Set) {
        fail(why, QStringLiteral("not an answer to a Set"));
        return std::nullopt;
    }
    SetResponse response;
    // A not-supported answer is returned without looking at its blocks.
    if (frame.serviceType == quint8(ServiceType::NotSupported)) {
        response.serviceNotSupported = true;
        return response;
    }
    if (frame.serviceType != quint8(ServiceType::Success)) {
        fail(why, QStringLiteral("service type %1 is no answer").arg(frame.serviceType));
        return std::nullopt;
    }
    for (const Block &block : frame.blocks) {
        // Blocks other than Control/Response are skipped, not rejected.
        if (block.option != Option::Control || block.suboption != Sub::ControlResponse)
            continue;
        if (block.body.size() < 3) {
            fail(why, QStringLiteral("answer block of %1 bytes is too short").arg(block.body.size()));
            return std::nullopt;
        }
        response.results.append({quint8(block.body[0]), quint8(block.body[1]), quint8(block.body[2])});
    }
    // A success answer with no result block is rejected, so a caller that checks every result
    // never approves an empty list.
    if (response.results.isEmpty()) {
        fail(why, QStringLiteral("the answer carries no result"));
        return std::nullopt;
    }
    return response;
}

std::optional<SetRequest> parseSetRequest(const Frame &frame, QString *why)
{
    if (frame.frameId != FrameIdGetSet || frame.service != Service::Set ||
        frame.serviceType != quint8(ServiceType::Request)) {
        fail(why, QStringLiteral("not a Set request"));
        return std::nullopt;
    }
    SetRequest request;
    for (const Block &block : frame.blocks) {
        // Every block of a Set request must hold its 2-byte qualifier; the value is whatever
        // follows, possibly empty.
        if (block.body.size() < 2) {
            fail(why,
                 QStringLiteral("Set block %1/%2 has no qualifier").arg(block.option).arg(block.suboption));
            return std::nullopt;
        }
        request.items.append({block.option, block.suboption, get16(block.body, 0), block.body.mid(2)});
    }
    return request;
}

quint16 responseDelayFactorFor(int timeoutMs)
{
    // Answers spread over 10 ms x F; F = timeout / 20 keeps them within half of the wait.
    return quint16(qBound(1, timeoutMs / 20, int(MaxResponseDelayFactor)));
}

QString errorText(quint8 code)
{
    // Codes 0 to 6 have names; any other code is shown by its number.
    switch (code) {
    case 0:
        return QStringLiteral("ok");
    case 1:
        return QStringLiteral("option not supported");
    case 2:
        return QStringLiteral("suboption not supported or no data set");
    case 3:
        return QStringLiteral("suboption not set");
    case 4:
        return QStringLiteral("resource error");
    case 5:
        return QStringLiteral("not possible for local reasons");
    case 6:
        return QStringLiteral("in operation");
    default:
        return QStringLiteral("error %1").arg(code);
    }
}

QString roleText(quint8 role)
{
    // Several bits set give a comma-separated list, bits outside these four are ignored, and 0
    // gives an empty string.
    static constexpr struct {
        quint8 bit;
        const char *name;
    } names[] = {{Role::IoDevice, "IO device"},
                 {Role::IoController, "IO controller"},
                 {Role::IoMultidevice, "IO multidevice"},
                 {Role::IoSupervisor, "IO supervisor"}};
    QStringList parts;
    for (const auto &n : names) {
        if (role & n.bit)
            parts.append(QLatin1String(n.name));
    }
    return parts.join(QStringLiteral(", "));
}

QString stationNameProblem(const QString &name)
{
    // Length is counted in UTF-16 units and checked before the characters, so an overlong name
    // gets the length message.
    if (name.isEmpty() || name.size() > 240)
        return QStringLiteral("a station name has 1 to 240 characters");
    for (const QChar c : name) {
        // Only lowercase ASCII letters count, so "Plc" is rejected at its "P".
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!allowed)
            return QStringLiteral(
                       "a station name holds only a to z, 0 to 9, \"-\" and \".\" (\"%1\" is not allowed)")
                .arg(c);
    }
    // A leading, trailing or doubled dot produces an empty part, which the next check rejects.
    const QStringList labels = name.split(u'.');
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63)
            return QStringLiteral("each part between dots has 1 to 63 characters");
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return QStringLiteral("a part between dots neither starts nor ends with \"-\"");
    }
    // Only the first part is tested: "port-001" and "port-001-00002" are rejected, while "port-1"
    // and "x.port-001" pass.
    static const QRegularExpression port(QStringLiteral("^port-[0-9]{3}(-[0-9]{5})?$"));
    if (port.match(labels.first()).hasMatch())
        return QStringLiteral("a station name does not start with \"port-nnn\" or \"port-nnn-nnnnn\"");
    static const QRegularExpression address(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    if (address.match(name).hasMatch())
        return QStringLiteral("a station name does not have the form of an address n.n.n.n");
    return {};
}

std::optional<Mac> parseMac(const QString &text)
{
    // The separator is captured as group 2 and reused by backreference, so a text that mixes ":"
    // and "-" is rejected. Groups 1 and 3 to 7 hold the six bytes.
    static const QRegularExpression form(
        QStringLiteral("^([0-9A-Fa-f]{2})([:-])([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                       "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Mac mac{};
    const int groups[6] = {1, 3, 4, 5, 6, 7};
    for (int i = 0; i < 6; ++i)
        mac[i] = quint8(m.captured(groups[i]).toUInt(nullptr, 16));
    return mac;
}

QString macText(const Mac &mac)
{
    QStringList parts;
    for (quint8 b : mac)
        parts.append(QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')));
    return parts.join(u':');
}

QString ipv4Text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

} // namespace Dcp
