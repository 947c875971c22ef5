#pragma once

// What a scan is asked to do and what it reports: plain values, copied between the window's thread and
// the scanner's thread.

#include "mbus/MBusTypes.h"

#include <QHostAddress>
#include <QString>

#include <array>
#include <optional>

class TextTable;

enum TScanType { saPrimaryAddress, saSecondaryAddress };
enum TSelectHard { shEthernet, shSerial };
enum TMBusType { mtWired, mtWireless };

namespace MBusScan {

// The gateway's M-Bus port: analyzer and configuration modes.
inline constexpr quint16 GatewayPort = 10000;
inline constexpr int FirstPrimaryAddress = 0;
inline constexpr int LastPrimaryAddress = 250;
// Answers longer than this are dropped whole.
inline constexpr int AnswerBufferSize = 2051;
inline constexpr int StepMs = 40;

// FResult.
enum Result {
    NotRun = -1,
    Ok = 1,
    // The gateway did not confirm its mode, or the radio module refused a command or stayed silent.
    Failed = 2,
    // The socket or serial port could not be opened; the scan never talked to the gateway. The reason
    // comes with Scan_Error before the end of the scan.
    TransportFailed = 3,
};

// Kinds of the progress events (the Kind of Proc_Slave_List).
enum Kind { KindPrimary = 1, KindSecondary = 2 };

// Where the scanner's socket binds and where the gateway listens. Tests pass 127.0.0.1 and ephemeral
// ports; the product uses the defaults.
struct Endpoints {
    QHostAddress localAddress = QHostAddress::AnyIPv4;
    quint16 localPort = GatewayPort; // 0: any free port (tests)
    quint16 gatewayPort = GatewayPort;
};

} // namespace MBusScan

// Start_Scan's parameters.
struct WiredScanSettings {
    TScanType ScanT = saPrimaryAddress;
    TSelectHard SelHard = shEthernet;
    QString IP_COM; // dotted address, or the serial device's name
    int Baud = 2400;
    int Par = 1;
    bool AppReset = false;
    bool SNDNKE = false;
    int CutAfter = 0;
};

// Start_Scan_Wireless's parameters. The port is used for both ends: the scanner binds it and sends to it.
struct WirelessScanSettings {
    TSelectHard SelHard = shEthernet;
    QString IP_COM;
    quint16 Port = MBusScan::GatewayPort;
    int wMBus_Mode = 1;          // register 400: S 1, T 5, N1 15, N2 17, C 11
    int wMBus_Radio_Channel = 0; // register 420
};

using WirelessKey = std::array<quint8, 16>;

// One call of Proc_Slave_List: (1, 0, 0, Kind) scan started; (2, Address, Found, 1) a primary address
// tried; (2, Identification, 1, 2) a meter found by its secondary address; (3, 0, 0, Kind) scan finished.
struct ScanEvent {
    int Event = 0;
    quint32 Address = 0; // an identification number may use all 32 bits
    int Found = 0;
    int Kind = 0;
    bool operator==(const ScanEvent &) const = default;
};

// A line of the progress list as the Scan & Decode window draws it: blue when found, red with
// "[NOT FOUND]".
struct ScanProgressLine {
    QString text;
    bool notFound = false;
};

// The progress line of an event, or nothing for events that show none (start and end of a primary scan).
std::optional<ScanProgressLine> Slave_List_Line(const ScanEvent &event, const TextTable &texts);
