#pragma once

// Discovery and basic configuration of PROFINET devices on the local cable: the frames of Identify, Set and
// Signal, built and parsed as bytes. Everything that arrives is untrusted: every read is bounds-checked
// against the DCP data length the frame declares, never the frame's length (short frames are padded to 60
// bytes, so the frame always carries bytes that mean nothing).

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace Dcp {

using Mac = std::array<quint8, 6>;

inline constexpr quint16 EtherType = 0x8892;
inline constexpr quint16 VlanEtherType = 0x8100;
inline constexpr quint16 FrameIdHello = 0xFEFC;
inline constexpr quint16 FrameIdGetSet = 0xFEFD;
inline constexpr quint16 FrameIdIdentifyRequest = 0xFEFE;
inline constexpr quint16 FrameIdIdentifyResponse = 0xFEFF;
inline constexpr Mac IdentifyMulticast{0x01, 0x0E, 0xCF, 0x00, 0x00, 0x00};
inline constexpr int MinFrameLength = 60; // without the frame check sequence
inline constexpr int EthernetHeaderLength = 14;
inline constexpr int DcpHeaderLength = 12; // FrameID, service ID and type, Xid, response delay, data length
// Devices spread their Identify answers over 10 ms times this factor; 6400 is the largest the protocol
// allows.
inline constexpr quint16 MaxResponseDelayFactor = 6400;

enum class Service : quint8 { Get = 3, Set = 4, Identify = 5, Hello = 6 };
enum class ServiceType : quint8 { Request = 0, Success = 1, NotSupported = 5 };

// Options and suboptions of the blocks this program reads or sends.
namespace Option {
inline constexpr quint8 Ip = 1, Device = 2, Control = 5, All = 0xFF;
}
namespace Sub {
inline constexpr quint8 IpMac = 1, IpParameter = 2, IpFullSuite = 3;
inline constexpr quint8 DeviceTypeOfStation = 1, DeviceStationName = 2, DeviceId = 3, DeviceRole = 4;
inline constexpr quint8 ControlSignal = 3, ControlResponse = 4;
inline constexpr quint8 All = 0xFF;
} // namespace Sub

// Block qualifier of a Set: a temporary value is gone after the device's next power cycle.
enum class Storage : quint16 { Temporary = 0, Permanent = 1 };

// Role bits of the device role block.
namespace Role {
inline constexpr quint8 IoDevice = 0x01, IoController = 0x02, IoMultidevice = 0x04, IoSupervisor = 0x08;
}

struct Ipv4Suite {
    quint32 address = 0;
    quint32 mask = 0;
    quint32 gateway = 0;
};

struct Block {
    quint8 option = 0;
    quint8 suboption = 0;
    QByteArray body; // everything after the block length, without padding
};

// The fields of a DCP frame that this program looks at.
struct Frame {
    Mac destination{};
    Mac source{};
    quint16 frameId = 0;
    Service service = Service::Identify;
    quint8 serviceType = 0;
    quint32 xid = 0;
    quint16 responseDelay = 0;
    QList<Block> blocks;
};

// A device as its Identify answer describes it. Fields the answer left out keep their `has...` false.
struct Device {
    Mac mac{};
    bool hasIp = false;
    Ipv4Suite ip;
    bool ipConflict = false;   // the device reports its address as in use elsewhere
    QList<quint32> dnsServers; // from the full IP suite
    bool hasStationName = false;
    QByteArray stationName;
    bool hasTypeOfStation = false;
    QByteArray typeOfStation;
    bool hasDeviceId = false;
    quint16 vendorId = 0;
    quint16 deviceId = 0;
    bool hasRole = false;
    quint8 role = 0;
};

struct SetResult {
    quint8 option = 0;
    quint8 suboption = 0;
    quint8 error = 0; // 0 = accepted
};

struct SetResponse {
    bool serviceNotSupported = false; // the device does not offer the service at all
    QList<SetResult> results;
};

// A Set or Signal request as a device sees it.
struct SetRequest {
    struct Item {
        quint8 option = 0;
        quint8 suboption = 0;
        quint16 qualifier = 0;
        QByteArray value;
    };
    QList<Item> items;
};

// Frames a controller sends. Each is a complete Ethernet frame, padded to the minimum length.
QByteArray identifyAllRequest(const Mac &source, quint32 xid, quint16 responseDelayFactor);
QByteArray setStationNameRequest(const Mac &device, const Mac &source, quint32 xid, const QByteArray &name,
                                 Storage storage);
QByteArray setIpRequest(const Mac &device, const Mac &source, quint32 xid, const Ipv4Suite &ip,
                        Storage storage);
QByteArray signalRequest(const Mac &device, const Mac &source, quint32 xid);

// Frames a device sends (the simulator's, and the tests' stand-in devices').
QByteArray identifyResponse(const Device &device, const Mac &controller, quint32 xid);
QByteArray setResponse(const Mac &device, const Mac &controller, quint32 xid,
                       const QList<SetResult> &results);
QByteArray notSupportedResponse(const Mac &device, const Mac &controller, quint32 xid, Service service,
                                quint16 frameId);

// Any DCP frame, VLAN-tagged or not. Nullopt, with the reason in `why`, when it is not DCP or is malformed.
std::optional<Frame> parseFrame(const QByteArray &bytes, QString *why = nullptr);
// The device described by an Identify answer; nullopt when the frame is no Identify answer or a block that
// this program reads is malformed.
std::optional<Device> parseIdentifyResponse(const Frame &frame, QString *why = nullptr);
std::optional<SetResponse> parseSetResponse(const Frame &frame, QString *why = nullptr);
std::optional<SetRequest> parseSetRequest(const Frame &frame, QString *why = nullptr);

// The ResponseDelayFactor for an Identify that waits `timeoutMs`: every answer within a tenth of the wait,
// with a margin, at least 1 (no spread).
quint16 responseDelayFactorFor(int timeoutMs);

// A device's error code of a Set in words.
QString errorText(quint8 code);
// The role bits in words, "IO device, IO controller".
QString roleText(quint8 role);

// Empty when `name` may be sent as a station name, else the rule it breaks, fit for a message.
QString stationNameProblem(const QString &name);

// "00:0e:cf:12:34:56" or "00-0E-CF-12-34-56"; nullopt for anything else.
std::optional<Mac> parseMac(const QString &text);
QString macText(const Mac &mac);
QString ipv4Text(quint32 address);

} // namespace Dcp
