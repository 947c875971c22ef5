#pragma once

// The scanner's two state machines, wired and wireless, on one thread and without any I/O of their own:
// the transport sends and opens, the sink hears what happened, the tick source says what time it is.
// TMBusScanDecode runs one on its thread with a UDP socket; tests run one with a simulated gateway and a
// clock they advance themselves.

#include "mbus/MBusDecoder.h"
#include "mbus/MBusScanTypes.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace MBusScan {

// Telegrams the scanner sends (EN 13757-2); checksums are 8-bit sums.
QByteArray Build_SND_NKE(quint8 address);
// C = 7B for an even number of telegrams read so far, 5B for an odd one: the frame count bit toggles.
QByteArray Build_REQ_UD2(quint8 address, int framesRead);
QByteArray Build_App_Reset(quint8 address);
// digits[0] is A, the most significant; -1 is a wildcard (nibble F).
QByteArray Build_Select_Secondary(const std::array<int, 8> &digits);

// Answer time-outs in ms at an M-Bus baud rate (a rate of 0 or less counts as 2400).
int shortTimeOut(int baud);
int longTimeOut(int baud);
inline constexpr int CommandTimeOut = 1000;
inline constexpr int LeaveModeAttempts = 3;

// The gateway's text commands and their answers.
inline constexpr char EnableAnalyzer[] = "Zentiq_Enable_Analyzer_Mode";
inline constexpr char AnalyzerEnabled[] = "\n\rAnalyzer_Mode Enabled!\n\r";
inline constexpr char DisableAnalyzer[] = "Zentiq_Disable_Analyzer_Mode";
inline constexpr char AnalyzerDisabled[] = "\n\rAnalyzer_Mode Disabled!\n\r";
inline constexpr char EnableConfiguration[] = "Zentiq_Enable_Configuration_Mode";
inline constexpr char ConfigurationEnabled[] = "\n\rConfiguration_Mode Enabled!\n\r";
inline constexpr char TypeRadioModule[] = "Zentiq_Type_Radio_Module";
inline constexpr char Telit[] = "\n\rTELIT\n\r";
inline constexpr char RadioCrafts[] = "\n\rRADIOCRAFTS\n\r";
inline constexpr char DisableConfiguration[] = "Zentiq_Disable_Configuration_Mode";
inline constexpr char ConfigurationDisabled[] = "\n\rConfiguration_Mode Disabled!\n\r";
inline constexpr char AtOk[] = "OK\r";
inline constexpr char NoSlave[] = "NO_SLAVE\n\r";
inline constexpr quint8 SingleCharacterAck = 0xE5;
// The address of the meter selected by its secondary address, and the broadcast address.
inline constexpr quint8 SelectedAddress = 253;
inline constexpr quint8 BroadcastAddress = 255;

} // namespace MBusScan

class MBusScanTransport {
public:
    virtual ~MBusScanTransport() = default;
    // Ethernet: binds the socket to `localPort`; serial: opens `device`. False with `error` for the user.
    virtual bool open(TSelectHard hard, const QString &device, quint16 localPort, QString *error) = 0;
    virtual void close() = 0;
    // One datagram to `address`:`port` (serial: the bytes onto the line).
    virtual void send(const QString &address, quint16 port, const QByteArray &bytes) = 0;
};

// What the machines report; called on the machine's thread.
class MBusScanSink {
public:
    virtual ~MBusScanSink() = default;
    virtual void slaveList(const ScanEvent &event) = 0;
    virtual void wiredMeter(int index, const TSlave_MBus &meter) = 0;
    virtual void wirelessMeter(int index, const TSlave_wMBus &meter) = 0;
    virtual void modeConfirmed(TMBusType type) = 0;
    virtual void radioModule(TRadioModule module) = 0;
    virtual void listening() = 0;
    virtual void keyInserted(int index, bool accepted) = 0;
    virtual void error(const QString &message) = 0;
    virtual void started(TMBusType type) = 0;
    virtual void finished(TMBusType type, MBusScan::Result result, const QList<TSlave_MBus> &meters) = 0;
};

class MBusScanMachine {
public:
    // Milliseconds of a monotonic clock.
    using Ticks = std::function<qint64()>;

    MBusScanMachine(MBusScanTransport &transport, MBusScanSink &sink, Ticks ticks, MBusDecodeContext context);

    // The gateway's port for the wired scans that start after this (the wireless scan has its own in its
    // settings).
    void setGatewayPort(quint16 port) { nextGatewayPort_ = port; }
    void setLocalPort(quint16 port) { localPort_ = port; }
    void setSaveXMLFile(const QString &fileName) { SaveXMLFile = fileName; }

    // False, doing nothing, while a scan runs. An accepted start empties the list of its kind, so that a
    // refused one leaves the running scan's meters alone. A transport that does not open ends the scan at
    // once with TransportFailed.
    bool Start_Scan(const WiredScanSettings &settings);
    bool Start_Scan_Wireless(const WirelessScanSettings &settings);
    void Stop_Scan() { FStopScan = true; }
    void Abort_Scan() { FAbortScan = true; }
    bool Insert_Wireless_Key(int index, const WirelessKey &key);
    void Clear_Wired_List() { WiredSlaveList.clear(); }
    void Clear_Wireless_List() { WirelessSlaveList.clear(); }

    // A datagram from the gateway (UDP_Read). Returns true when the machine should take a step at once
    // because an answer it may be waiting for has arrived.
    bool UDP_Read(const QByteArray &datagram);
    // One step of the running machine; nothing when no scan runs.
    void step();
    // Leaves the gateway's mode without waiting for its answer and closes the transport: for a scanner
    // going away while a scan runs.
    void shutdown();

    bool inScan() const { return FInScan; }
    MBusScan::Result result() const { return MBusScan::Result(FResult); }
    int state() const { return Step_Scan; }
    TMBusType type() const { return MBusType; }
    const QList<TSlave_MBus> &wiredSlaves() const { return WiredSlaveList; }
    const QList<TSlave_wMBus> &wirelessSlaves() const { return WirelessSlaveList; }

private:
    void Scan_Decode();
    void Scan_Decode_Wireless();
    void Send_Command(const QByteArray &bytes, quint16 port);
    void setTimeOut(int ms) { TimeOut_Calc = ms; }
    bool Time_Out() const;
    bool answerIs(const char *text) const;
    bool answerIsE5() const;
    bool answerIsLongFrame() const;
    void notify(int event, quint32 address, int found, int kind);
    // Reads the answer in the buffer as a telegram of the meter being read; true when the meter is
    // complete (its last telegram, or Cut_After of them).
    bool readTelegram();
    void wirelessCommand(const QByteArray &command, int nextState);
    void wirelessWait(int nextState);
    void endScan();
    bool openTransport(TSelectHard hard, const QString &device, quint16 localPort);

    MBusScanTransport &transport_;
    MBusScanSink &sink_;
    Ticks ticks_;
    MBusDecodeContext context_;
    quint16 gatewayPort_ = MBusScan::GatewayPort;
    quint16 nextGatewayPort_ = MBusScan::GatewayPort;
    quint16 localPort_ = MBusScan::GatewayPort;

    bool FInScan = false;
    int FResult = MBusScan::NotRun;
    bool FStopScan = false;
    bool FAbortScan = false;
    TRadioModule RadioModule = rmTelit;
    TScanType ScanType = saPrimaryAddress;
    TSelectHard Select_Hardware = shEthernet;
    QString IP_Address;
    QString ComPort;
    int Baudrate = 2400;
    int Parity = 1;
    bool App_Reset = false;
    bool SND_NKE = false;
    int Cut_After = 0;
    int wMBusMode = 1;
    int wMBusRadioChannel = 0;
    int Step_Scan = 0;
    bool Answer_Arrived = false;
    QByteArray Ans_Array; // never longer than AnswerBufferSize
    int TimeOut_Calc = 0;
    qint64 Start_Send = 0;
    int ID_Dev_Primary = -1;
    bool ID_Dev_Found = false;
    int Num_Frame_Read = 0;
    std::array<int, 8> Index_Digits{-1, -1, -1, -1, -1, -1, -1, -1}; // Index_A .. Index_H
    int Index_Device = -1;
    int Sec_Add_Next_Step = 0;
    int Phase_Scan_Sec_Add = 0;
    int Count_Disable_Analyzer = 0;
    quint16 Port_Wireless = MBusScan::GatewayPort;
    bool Wireless_Receive_Message = false;
    WirelessKey Wireless_Key{};
    int Wireless_Key_Index = -1;
    int Index_Key_Send = 0;
    bool Enable_Send_In_Last_Step = false;
    int Type_To_Send_In_Last_Step = 0;
    TMBusType MBusType = mtWired;
    QString SaveXMLFile;
    bool New_Frame_Wireless = false;
    QList<TSlave_MBus> WiredSlaveList;
    QList<TSlave_wMBus> WirelessSlaveList;
};
