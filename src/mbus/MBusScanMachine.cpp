/*
 * Runs an M-Bus scan as a polled state machine: a wired scan walks the primary addresses or
 * narrows secondary addresses digit by digit, and a wireless scan sets up a radio module with AT
 * commands and then listens. Start_Scan or Start_Scan_Wireless opens the transport, and each later
 * step() runs one state of Scan_Decode or Scan_Decode_Wireless. A state sends through
 * Send_Command, and a later state checks Answer_Arrived (set by UDP_Read) against the timeout
 * counted from Start_Send. Every path leaves through the leave-mode states (200 to 203 wired, 500
 * to 503 wireless) into endScan, which closes the transport, may save the scan file and reports to
 * the sink. Meters reach the sink as detached copies.
 */
#include "mbus/MBusScanMachine.h"

#include "mbus/MBusExport.h"

using namespace MBusScan;

namespace {

// A copy for another thread that owns its list of records outright. A plain copy would share the list
// with the scanner's meter; whichever side then changed its copy in place (the window ticking a record,
// the scanner appending a further telegram) would rely on Qt's unsynchronised check of the share count.
// The records' texts stay shared: neither side changes a text in place.
template <typename Meter> Meter detachedCopy(const Meter &meter)
{
    Meter copy = meter;
    copy.List_Var.detach();
    return copy;
}

// Detaches every meter, so the outer list and each meter's record list both belong to the copy
// alone.
QList<TSlave_MBus> detachedCopy(const QList<TSlave_MBus> &meters)
{
    QList<TSlave_MBus> copy;
    copy.reserve(meters.size());
    for (const TSlave_MBus &meter : meters)
        copy.append(detachedCopy(meter));
    return copy;
}

} // namespace

namespace MBusScan {

namespace {

// Checksum of bytes[from..to], both ends inclusive, kept modulo 256 by the quint8 wrap; callers
// pass indices inside the frame.
quint8 sum(const QByteArray &bytes, int from, int to)
{
    quint8 s = 0;
    for (int i = from; i <= to; ++i)
        s += quint8(bytes[i]);
    return s;
}

// Five-byte short frame: start 0x10, control, address, control plus address modulo 256, stop 0x16.
// For control 0x40 and address 5 this gives 10 40 05 45 16.
QByteArray shortFrame(quint8 c, quint8 address)
{
    QByteArray frame(5, 0);
    frame[0] = char(0x10);
    frame[1] = char(c);
    frame[2] = char(address);
    frame[3] = char(quint8(c + address));
    frame[4] = char(0x16);
    return frame;
}

// A baud of zero or below counts as 2400, so the timeout divisions never divide by zero.
int effectiveBaud(int baud)
{
    return baud > 0 ? baud : 2400;
}

} // namespace

QByteArray Build_SND_NKE(quint8 address)
{
    return shortFrame(0x40, address);
}

// The control field alternates with the frames already read: 0 frames gives 0x7B, 1 gives 0x5B, 2
// gives 0x7B again. The two codes differ only in the 0x20 bit, the frame count bit, so each
// further request for the same meter reads as a new one.
QByteArray Build_REQ_UD2(quint8 address, int framesRead)
{
    return shortFrame(framesRead % 2 == 0 ? 0x7B : 0x5B, address);
}

// The template has the address and checksum as zero placeholders. The address goes into byte 5,
// and bytes 4 to 6 (control 0x73, address, 0x50) are summed into byte 7. For address 1 that sum is
// 0xC4.
QByteArray Build_App_Reset(quint8 address)
{
    QByteArray frame = QByteArray::fromHex("6803036873005000");
    frame[5] = char(address);
    frame[7] = char(sum(frame, 4, 6));
    frame.append(char(0x16));
    return frame;
}

// A negative digit means not yet chosen and becomes the wildcard nibble 0xF. Digit 0 ends up in
// the high nibble of the last identification byte. For digits {1, -1, ...} the four bytes are FF
// FF FF 1F. The checksum covers bytes 4 to 14, eleven bytes, which is the length 0x0B in the
// header.
QByteArray Build_Select_Secondary(const std::array<int, 8> &digits)
{
    const auto nibble = [&](int i) { return quint8(digits[i] < 0 ? 0x0F : digits[i] & 0x0F); };
    QByteArray frame = QByteArray::fromHex("680B0B6873FD52");
    // Identification digits H G, F E, D C, B A: the least significant pair first, each pair's lower
    // digit in the low nibble.
    for (int pair = 3; pair >= 0; --pair)
        frame.append(char(nibble(2 * pair + 1) | nibble(2 * pair) << 4));
    frame.append(QByteArray(4, char(0xFF))); // manufacturer, version, medium: any
    frame.append(char(sum(frame, 4, 14)));
    frame.append(char(0x16));
    return frame;
}

// The result is compared with differences of ticks_(). At 2400 baud the short timeout is 137 + 250
// = 387, and longTimeOut gives 1352 + 250 = 1602 (integer division).
int shortTimeOut(int baud)
{
    return 330000 / effectiveBaud(baud) + 200 + 50;
}

int longTimeOut(int baud)
{
    return 3245000 / effectiveBaud(baud) + 200 + 50;
}

} // namespace MBusScan

// Keeps references to the transport and sink, so both must outlive the machine.
MBusScanMachine::MBusScanMachine(MBusScanTransport &transport, MBusScanSink &sink, Ticks ticks,
                                 MBusDecodeContext context)
    : transport_(transport), sink_(sink), ticks_(std::move(ticks)), context_(std::move(context))
{
}

// On failure the sink first receives the error, then finished with TransportFailed and an empty
// list, and FInScan stays false.
bool MBusScanMachine::openTransport(TSelectHard hard, const QString &device, quint16 localPort)
{
    QString error;
    if (transport_.open(hard, device, localPort, &error))
        return true;
    FResult = TransportFailed;
    sink_.error(error);
    sink_.finished(MBusType, TransportFailed, {});
    return false;
}

// Returns false only while a scan is already running. A transport failure still returns true,
// because openTransport has already reported it to the sink.
bool MBusScanMachine::Start_Scan(const WiredScanSettings &settings)
{
    if (FInScan)
        return false;
    ScanType = settings.ScanT;
    Select_Hardware = settings.SelHard;
    Baudrate = settings.Baud;
    Parity = settings.Par;
    App_Reset = settings.AppReset;
    SND_NKE = settings.SNDNKE;
    Cut_After = settings.CutAfter;
    MBusType = mtWired;
    // The port is taken at start, so changing nextGatewayPort_ during a scan doesn't touch the
    // running one.
    gatewayPort_ = nextGatewayPort_;
    ComPort = settings.SelHard == shSerial ? settings.IP_COM : QString();
    IP_Address = settings.SelHard == shEthernet ? settings.IP_COM : QString();
    // Cleared before opening, so a failed start reports no meters from an earlier scan.
    WiredSlaveList.clear();
    if (!openTransport(Select_Hardware, ComPort, localPort_))
        return true;
    // The step state is reset only after the transport opened.
    Step_Scan = 0;
    FStopScan = false;
    FAbortScan = false;
    Answer_Arrived = false;
    FInScan = true;
    sink_.started(mtWired);
    return true;
}

bool MBusScanMachine::Start_Scan_Wireless(const WirelessScanSettings &settings)
{
    if (FInScan)
        return false;
    MBusType = mtWireless;
    Select_Hardware = settings.SelHard;
    IP_Address = settings.IP_COM;
    wMBusMode = settings.wMBus_Mode;
    wMBusRadioChannel = settings.wMBus_Radio_Channel;
    Port_Wireless = settings.Port;
    Wireless_Receive_Message = false;
    WirelessSlaveList.clear();
    // -1 means no meter has a key yet. Scan_Decode_Wireless's key states read only a meter at a
    // valid index.
    Wireless_Key_Index = -1;
    if (!openTransport(Select_Hardware, ComPort, Port_Wireless))
        return true;
    New_Frame_Wireless = false;
    Step_Scan = 0;
    FStopScan = false;
    FAbortScan = false;
    Answer_Arrived = false;
    FInScan = true;
    sink_.started(mtWireless);
    return true;
}

// Only accepted while a wireless scan rests at state 134 or 302 and the index names a listed
// meter; otherwise the sink hears a refusal. At 134 the machine goes on to state 200 to load the
// key into the module; at 302 the key is only stored.
bool MBusScanMachine::Insert_Wireless_Key(int index, const WirelessKey &key)
{
    const bool listening = FInScan && MBusType == mtWireless && (Step_Scan == 134 || Step_Scan == 302);
    if (!listening || index < 0 || index >= WirelessSlaveList.size()) {
        sink_.keyInserted(index, false);
        return false;
    }
    Wireless_Key = key;
    Wireless_Key_Index = index;
    TSlave_wMBus &meter = WirelessSlaveList[index];
    meter.Enable_Key = true;
    std::copy(key.begin(), key.end(), meter.Key.begin());
    if (Step_Scan == 134)
        Step_Scan = 200;
    sink_.keyInserted(index, true);
    sink_.wirelessMeter(index, detachedCopy(meter));
    return true;
}

// Returns true only for an answer left for the state machine. While listening, radio telegrams are
// decoded here and return false. A telegram is taken only when its first byte plus 3 equals its
// size, so a first byte of 44 needs 47 bytes.
bool MBusScanMachine::UDP_Read(const QByteArray &datagram)
{
    // Nothing longer than the answer buffer is taken, not even in part: a cut telegram would only fail
    // its checks later, or worse, pass them.
    if (!FInScan || datagram.size() > AnswerBufferSize)
        return false;
    Ans_Array = datagram;
    if (MBusType == mtWireless && Wireless_Receive_Message) {
        if (!datagram.isEmpty() && quint8(datagram[0]) + 3 == datagram.size()) {
            const int index = Wireless_Frame(WirelessSlaveList, mbusBytes(Ans_Array), RadioModule, context_);
            if (index >= 0) {
                New_Frame_Wireless = true;
                // A telegram Wireless_Frame can't place (index below 0) is dropped without a
                // report.
                sink_.wirelessMeter(index, detachedCopy(WirelessSlaveList[index]));
            }
        }
        return false;
    }
    Answer_Arrived = true;
    return true;
}

// Clearing Answer_Arrived before sending keeps an answer to an earlier command from being read as
// the answer to this one; Start_Send starts the timeout.
void MBusScanMachine::Send_Command(const QByteArray &bytes, quint16 port)
{
    Answer_Arrived = false;
    Start_Send = ticks_();
    transport_.send(IP_Address, port, bytes);
}

bool MBusScanMachine::Time_Out() const
{
    // A monotonic 64-bit clock: no wrap to allow for.
    return ticks_() - Start_Send > TimeOut_Calc;
}

bool MBusScanMachine::answerIs(const char *text) const
{
    // The whole answer must equal the text byte for byte; an answer with extra bytes doesn't
    // match.
    return Answer_Arrived && Ans_Array == QByteArrayView(text);
}

bool MBusScanMachine::answerIsE5() const
{
    return Answer_Arrived && Ans_Array.size() == 1 && quint8(Ans_Array[0]) == SingleCharacterAck;
}

bool MBusScanMachine::answerIsLongFrame() const
{
    return Answer_Arrived && isValidLongFrame(mbusBytes(Ans_Array));
}

void MBusScanMachine::notify(int event, quint32 address, int found, int kind)
{
    sink_.slaveList({event, address, found, kind});
}

// For a meter's first frame it passes -1, so Wired_Frame chooses the entry; later frames go to
// Index_Device. It returns true when the meter is done: a frame it couldn't place, the last frame,
// or Cut_After frames read. With Cut_After 2 the meter is done after its second frame; with 0 it
// is done after the first.
bool MBusScanMachine::readTelegram()
{
    bool last = true;
    const int index = Wired_Frame(WiredSlaveList, Num_Frame_Read == 0 ? -1 : Index_Device,
                                  mbusBytes(Ans_Array), last, context_);
    if (index < 0)
        return true;
    Index_Device = index;
    ++Num_Frame_Read;
    sink_.wiredMeter(index, detachedCopy(WiredSlaveList[index]));
    return last || Num_Frame_Read >= Cut_After;
}

// Runs exactly one state per call and does nothing outside a scan.
void MBusScanMachine::step()
{
    if (!FInScan)
        return;
    if (MBusType == mtWireless)
        Scan_Decode_Wireless();
    else
        Scan_Decode();
}

void MBusScanMachine::Scan_Decode()
{
    // An abort jumps only from scanning states, so leave mode already under way isn't restarted.
    // The state read next is used by both the switch and the secondary search below.
    if (FAbortScan && Step_Scan < 200)
        Step_Scan = 200;
    const int s = Step_Scan;
    const bool secondary = ScanType == saSecondaryAddress;
    switch (s) {
    case 0:
        Enable_Send_In_Last_Step = false;
        FResult = Ok;
        // Serial hardware has no analyzer mode to enter, so it goes straight to scanning.
        if (Select_Hardware == shSerial) {
            Step_Scan = secondary ? 100 : 2;
        } else {
            setTimeOut(CommandTimeOut);
            Send_Command(EnableAnalyzer, gatewayPort_);
            Step_Scan = 1;
        }
        return;
    case 1:
        if (Answer_Arrived) {
            if (answerIs(AnalyzerEnabled)) {
                ID_Dev_Primary = -1;
                Step_Scan = secondary ? 100 : 2;
            } else {
                FResult = Failed;
                Step_Scan = 200;
            }
        }
        if (Time_Out()) {
            FResult = Failed;
            Step_Scan = 200;
        }
        // modeConfirmed is reported only when state 1 was left with FResult still Ok.
        if (Step_Scan != 1 && FResult == Ok)
            sink_.modeConfirmed(mtWired);
        return;
    // A broadcast reset comes before the loop. ID_Dev_Primary starts at -1 so the first increment
    // in state 4 gives address 0. The sink gets event 1 here, event 2 for each address and event 3
    // from endScan.
    case 2:
        setTimeOut(shortTimeOut(Baudrate));
        ID_Dev_Primary = -1;
        notify(1, 0, 0, KindPrimary);
        Send_Command(Build_SND_NKE(BroadcastAddress), gatewayPort_);
        Step_Scan = 3;
        return;
    case 3:
        // Any answer, or none, is enough to go on; its content is not checked.
        if (Answer_Arrived || Time_Out())
            Step_Scan = 4;
        return;
    // Head of the per-address loop. A stop request ends with Ok and arms the closing notification.
    // Otherwise the optional application reset and SND_NKE run in that order before REQ_UD2.
    case 4:
        setTimeOut(shortTimeOut(Baudrate));
        Num_Frame_Read = 0;
        ID_Dev_Found = false;
        ++ID_Dev_Primary;
        if (ID_Dev_Primary > LastPrimaryAddress || FStopScan) {
            Enable_Send_In_Last_Step = true;
            Type_To_Send_In_Last_Step = KindPrimary;
            FResult = Ok;
            Step_Scan = 200;
        } else {
            Step_Scan = App_Reset ? 5 : SND_NKE ? 7 : 9;
        }
        return;
    case 5:
        Send_Command(Build_App_Reset(quint8(ID_Dev_Primary)), gatewayPort_);
        Step_Scan = 6;
        return;
    case 6:
        // Only a single E5 counts as an answer; anything else keeps waiting until the timeout.
        if (answerIsE5() || Time_Out())
            Step_Scan = SND_NKE ? 7 : 9;
        return;
    case 7:
        Send_Command(Build_SND_NKE(quint8(ID_Dev_Primary)), gatewayPort_);
        Step_Scan = 8;
        return;
    case 8:
        if (answerIsE5() || Time_Out())
            Step_Scan = 9;
        return;
    case 9:
        setTimeOut(longTimeOut(Baudrate));
        Send_Command(Build_REQ_UD2(quint8(ID_Dev_Primary), Num_Frame_Read), gatewayPort_);
        Step_Scan = 10;
        return;
    // A long frame that doesn't end the meter leads back to state 9. There Num_Frame_Read has
    // grown, so REQ_UD2 goes out with the other control field. Any other answer reports the
    // address as empty.
    case 10:
        if (Answer_Arrived) {
            if (answerIsLongFrame()) {
                if (readTelegram()) {
                    ID_Dev_Found = true;
                    notify(2, quint32(ID_Dev_Primary), 1, KindPrimary);
                    Step_Scan = 4;
                } else {
                    Step_Scan = 9;
                }
            } else {
                notify(2, quint32(ID_Dev_Primary), 0, KindPrimary);
                Step_Scan = 4;
            }
        }
        // The state check keeps an answer already handled from being reported a second time as a
        // timeout.
        if (Step_Scan == 10 && Time_Out()) {
            notify(2, quint32(ID_Dev_Primary), 0, KindPrimary);
            Step_Scan = 4;
        }
        return;
    // The secondary search order is: SND_NKE to the selected address, application reset by
    // broadcast, SND_NKE by broadcast. Each of the first two is optional.
    case 100:
        setTimeOut(shortTimeOut(Baudrate));
        Phase_Scan_Sec_Add = 1;
        notify(1, 0, 0, KindSecondary);
        Phase_Scan_Sec_Add = 2;
        Step_Scan = SND_NKE ? 101 : App_Reset ? 103 : 105;
        return;
    case 101:
        Send_Command(Build_SND_NKE(SelectedAddress), gatewayPort_);
        Step_Scan = 102;
        return;
    case 102:
        if (answerIsE5() || Time_Out())
            Step_Scan = App_Reset ? 103 : 105;
        return;
    case 103:
        Send_Command(Build_App_Reset(BroadcastAddress), gatewayPort_);
        Step_Scan = 104;
        return;
    case 104:
        if (answerIsE5() || Time_Out())
            Step_Scan = 105;
        return;
    case 105:
        Send_Command(Build_SND_NKE(BroadcastAddress), gatewayPort_);
        Step_Scan = 106;
        return;
    case 106:
        if (answerIsE5() || Time_Out())
            Step_Scan = 107;
        return;
    case 107:
        // All eight digits start as wildcards; state 108 then raises digit 0 to 0.
        Index_Digits.fill(-1);
        Step_Scan = 108;
        return;
    // Reads the meter the last selection left selected, through SelectedAddress rather than a
    // primary address.
    case 124:
        setTimeOut(longTimeOut(Baudrate));
        Send_Command(Build_REQ_UD2(SelectedAddress, Num_Frame_Read), gatewayPort_);
        Step_Scan = 125;
        return;
    case 125:
        // The timeout is checked before the answer, so an answer that arrives late in the same
        // step still overrides it.
        if (Time_Out()) {
            setTimeOut(shortTimeOut(Baudrate));
            Step_Scan = Sec_Add_Next_Step;
        }
        if (Answer_Arrived) {
            if (answerIsLongFrame()) {
                if (readTelegram()) {
                    setTimeOut(shortTimeOut(Baudrate));
                    ID_Dev_Found = true;
                    // The secondary address text is read as hexadecimal, so "12345678" is reported
                    // as 0x12345678.
                    notify(2, WiredSlaveList[Index_Device].Secondary_Addresss.toUInt(nullptr, 16), 1,
                           KindSecondary);
                    Step_Scan = Sec_Add_Next_Step;
                } else {
                    Step_Scan = 124;
                }
            } else {
                setTimeOut(shortTimeOut(Baudrate));
                Step_Scan = Sec_Add_Next_Step;
            }
        }
        return;
    // Leave mode: on Ethernet, up to LeaveModeAttempts disable commands, each retried on a wrong
    // answer or timeout. After the last attempt, or at once on serial, the scan ends anyway.
    case 200:
        Count_Disable_Analyzer = 0;
        FAbortScan = false;
        Step_Scan = 201;
        return;
    case 201:
        if (Select_Hardware == shSerial || Count_Disable_Analyzer >= LeaveModeAttempts) {
            Step_Scan = 203;
        } else {
            ++Count_Disable_Analyzer;
            setTimeOut(CommandTimeOut);
            Send_Command(DisableAnalyzer, gatewayPort_);
            Step_Scan = 202;
        }
        return;
    case 202:
        if (Answer_Arrived)
            Step_Scan = answerIs(AnalyzerDisabled) ? 203 : 201;
        if (Step_Scan == 202 && Time_Out())
            Step_Scan = 201;
        return;
    case 203:
        endScan();
        return;
    default:
        break;
    }

    // The secondary search: states 108 + 2L send the selection for digit level L, 109 + 2L wait for it.
    if (s >= 108 && s <= 123) {
        // Example: state 112 is level 2 sending. Its digit goes up by one and every deeper digit
        // becomes a wildcard again. Once a digit passes 9 the search goes back to the parent
        // level's sending state to try the parent's next digit, and passing 9 at level 0 ends the
        // search.
        const int level = (s - 108) / 2;
        if ((s - 108) % 2 == 0) {
            if (FStopScan) {
                Step_Scan = 200;
                return;
            }
            ++Index_Digits[level];
            for (int deeper = level + 1; deeper < 8; ++deeper)
                Index_Digits[deeper] = -1;
            if (Index_Digits[level] > 9) {
                if (level == 0) {
                    Phase_Scan_Sec_Add = 3;
                    Enable_Send_In_Last_Step = true;
                    Type_To_Send_In_Last_Step = KindSecondary;
                    Step_Scan = 200;
                } else {
                    Step_Scan = 108 + 2 * (level - 1);
                }
                return;
            }
            setTimeOut(shortTimeOut(Baudrate));
            Send_Command(Build_Select_Secondary(Index_Digits), gatewayPort_);
            Step_Scan = s + 1;
            return;
        }
        // digitState is this level's sending state, and going back there tries this level's next
        // digit. A single E5 means exactly one meter matched: it is read through states 124 and
        // 125, which then return here.
        const int digitState = s - 1;
        if (Time_Out())
            Step_Scan = digitState;
        if (Answer_Arrived) {
            if (answerIsE5()) {
                Num_Frame_Read = 0;
                Sec_Add_Next_Step = digitState;
                Step_Scan = 124;
            } else if (answerIs(NoSlave)) {
                Step_Scan = digitState;
            } else {
                // Several meters answered at once: refine one digit deeper, or at the last digit try the
                // next.
                Step_Scan = level < 7 ? digitState + 2 : digitState;
            }
        }
        return;
    }
    // A state no table names: end the scan rather than stay in it.
    Step_Scan = 200;
}

void MBusScanMachine::wirelessCommand(const QByteArray &command, int nextState)
{
    // Radio commands go over Ethernet only; over serial the machine stays where it is.
    if (Select_Hardware != shEthernet)
        return;
    setTimeOut(CommandTimeOut);
    Send_Command(command, Port_Wireless);
    Step_Scan = nextState;
}

void MBusScanMachine::wirelessWait(int nextState)
{
    // Only the AtOk answer moves on. A wrong answer goes to 500 at once; with no answer the move
    // to 500 waits for the timeout. Either way FResult becomes Failed.
    if (Answer_Arrived)
        Step_Scan = answerIs(AtOk) ? nextState : 500;
    if (Step_Scan != nextState && Time_Out())
        Step_Scan = 500;
    if (Step_Scan == 500)
        FResult = Failed;
}

void MBusScanMachine::Scan_Decode_Wireless()
{
    // Unlike the wired scan, a stop request leaves at once through leave mode.
    if ((FAbortScan || FStopScan) && Step_Scan < 500)
        Step_Scan = 500;
    const int s = Step_Scan;
    // For modes 15 and 17 the register writes 421, 442 and 454 are skipped (see states 111, 123
    // and 129). reg(400, 3) builds "ATS400=3\r".
    const bool nMode = wMBusMode == 15 || wMBusMode == 17;
    const auto at = [](const char *text) { return QByteArray(text); };
    const auto reg = [](int registerNumber, int value) {
        return "ATS" + QByteArray::number(registerNumber) + '=' + QByteArray::number(value) + '\r';
    };
    // Null until a key was inserted for a listed meter; the key states below send nothing without
    // it.
    const TSlave_wMBus *keyMeter = Wireless_Key_Index >= 0 && Wireless_Key_Index < WirelessSlaveList.size()
                                       ? &WirelessSlaveList[Wireless_Key_Index]
                                       : nullptr;
    switch (s) {
    case 0:
        Wireless_Receive_Message = false;
        FResult = Ok;
        wirelessCommand(EnableConfiguration, 1);
        return;
    case 1:
        if (Answer_Arrived)
            Step_Scan = answerIs(ConfigurationEnabled) ? 2 : 500;
        if (Step_Scan == 1 && Time_Out())
            Step_Scan = 500;
        if (Step_Scan == 500)
            FResult = Failed;
        else if (Step_Scan == 2)
            sink_.modeConfirmed(mtWireless);
        return;
    case 2:
        FResult = Ok;
        wirelessCommand(TypeRadioModule, 3);
        return;
    case 3:
        // A Telit module goes on to the AT setup at 100; a RadioCrafts module goes to 300. Any
        // other answer fails.
        if (Answer_Arrived) {
            if (answerIs(Telit)) {
                RadioModule = rmTelit;
                Step_Scan = 100;
            } else if (answerIs(RadioCrafts)) {
                RadioModule = rmRadioCrafts;
                Step_Scan = 300;
            } else {
                Step_Scan = 500;
            }
        }
        if (Step_Scan == 3 && Time_Out())
            Step_Scan = 500;
        if (Step_Scan == 500)
            FResult = Failed;
        else if (Step_Scan != 3)
            sink_.radioModule(RadioModule);
        return;
    // Telit setup: escape to command mode, then ATR, the register writes and ATO back to data
    // mode. Even states send and odd states wait for AtOk.
    case 100:
        return wirelessCommand(at("+++"), 101);
    case 102:
        return wirelessCommand(at("ATR\r"), 103);
    case 104:
        return wirelessCommand(reg(400, wMBusMode), 105);
    case 106:
        return wirelessCommand(reg(401, 0), 107);
    case 108:
        return wirelessCommand(reg(402, 191), 109);
    case 110:
        return wirelessCommand(reg(420, wMBusRadioChannel), 111);
    case 112:
        return wirelessCommand(reg(421, 0), 113);
    case 114:
        return wirelessCommand(reg(422, 3), 115);
    case 116:
        return wirelessCommand(reg(430, 5), 117);
    case 118:
        return wirelessCommand(reg(431, 5), 119);
    case 120:
        return wirelessCommand(reg(440, 0), 121);
    case 122:
        return wirelessCommand(reg(441, 0), 123);
    case 124:
        return wirelessCommand(reg(442, 0), 125);
    case 126:
        return wirelessCommand(reg(452, 0), 127);
    case 128:
        return wirelessCommand(reg(453, 0), 129);
    case 130:
        return wirelessCommand(reg(454, 0), 131);
    case 132:
        return wirelessCommand(at("ATO\r"), 133);
    case 101:
    case 103:
    case 105:
    case 107:
    case 109:
    case 113:
    case 115:
    case 117:
    case 119:
    case 121:
    case 125:
    case 127:
    case 131:
        return wirelessWait(s + 1);
    case 111:
        return wirelessWait(nMode ? 114 : 112);
    case 123:
        return wirelessWait(nMode ? 126 : 124);
    case 129:
        return wirelessWait(nMode ? 132 : 130);
    case 133:
        wirelessWait(134);
        // Only from here on does UDP_Read decode telegrams.
        if (Step_Scan == 134) {
            Wireless_Receive_Message = true;
            sink_.listening();
        }
        return;
    // Resting states: 134 is left only by stop, abort or a key insertion (to 200). The shown
    // switch moves 300 nowhere.
    case 134:
    case 300:
        return;
    // Loading a key: stop listening and escape to command mode. Then write the keyed meter's
    // link-layer fields: manufacturer low byte to 461 and high byte to 462 (0x1234 gives 0x34 and
    // 0x12), the address bytes to 463 to 466 low byte first, then version and device type.
    case 200:
        Wireless_Receive_Message = false;
        return wirelessCommand(at("+++"), 201);
    case 202:
    case 204:
        if (keyMeter)
            wirelessCommand(
                reg(s == 202 ? 461 : 462, (keyMeter->LLA_Manufacturer >> (s == 202 ? 0 : 8)) & 0xFF), s + 1);
        return;
    case 206:
    case 208:
    case 210:
    case 212:
        if (keyMeter) {
            // States 206, 208, 210 and 212 give byte 0 to 3. State 210, for example, writes bits
            // 16 to 23 of the address into register 465.
            const int byte = (s - 206) / 2;
            wirelessCommand(reg(463 + byte, (keyMeter->LLA_Address >> (8 * byte)) & 0xFF), s + 1);
        }
        return;
    case 214:
        if (keyMeter)
            wirelessCommand(reg(467, keyMeter->LLA_Version), 215);
        return;
    case 216:
        if (keyMeter)
            wirelessCommand(reg(468, keyMeter->LLA_DeviceType), 217);
        return;
    case 201:
    case 203:
    case 205:
    case 207:
    case 209:
    case 211:
    case 213:
    case 215:
        return wirelessWait(s + 1);
    case 217:
        wirelessWait(218);
        // Index_Key_Send is reset here whatever the wait's outcome, so the key loop always starts
        // at its first byte.
        Index_Key_Send = 0;
        return;
    case 218:
        return wirelessCommand(reg(470 + Index_Key_Send, Wireless_Key[Index_Key_Send]), 219);
    case 219:
        wirelessWait(218);
        // Each confirmed byte moves to the next register. A key of n bytes fills registers 470 to
        // 470 + n - 1 and then goes on to state 220.
        if (Step_Scan == 218 && ++Index_Key_Send >= int(Wireless_Key.size()))
            Step_Scan = 220;
        return;
    case 220:
        return wirelessCommand(reg(460, 5), 221);
    case 221:
        // Goes back to the ATO state, so the module returns to data mode and listening starts
        // again through 133 and 134.
        wirelessWait(132);
        Index_Key_Send = 0;
        return;
    // Wireless leave mode, the same pattern as wired states 200 to 203, using DisableConfiguration
    // on the wireless port.
    case 500:
        Count_Disable_Analyzer = 0;
        FAbortScan = false;
        FStopScan = false;
        Wireless_Receive_Message = false;
        Step_Scan = 501;
        return;
    case 501:
        if (Select_Hardware == shSerial || Count_Disable_Analyzer >= LeaveModeAttempts) {
            Step_Scan = 503;
        } else {
            ++Count_Disable_Analyzer;
            setTimeOut(CommandTimeOut);
            Send_Command(DisableConfiguration, Port_Wireless);
            Step_Scan = 502;
        }
        return;
    case 502:
        if (Answer_Arrived)
            Step_Scan = answerIs(ConfigurationDisabled) ? 503 : 501;
        if (Step_Scan == 502 && Time_Out())
            Step_Scan = 501;
        return;
    case 503:
        endScan();
        return;
    default:
        Step_Scan = 500;
        return;
    }
}

// A failed save reaches the sink as an error but doesn't change the result. Event 3 goes out only
// for a wired scan whose loop armed it: the end of the primary loop, stop included, or the end of
// level 0 in the secondary search. A wireless scan finishes with an empty list.
void MBusScanMachine::endScan()
{
    transport_.close();
    FInScan = false;
    Wireless_Receive_Message = false;
    if (!SaveXMLFile.isEmpty()) {
        QString error;
        const bool saved = MBusType == mtWired
                               ? Save_XML_File_DLL(WiredSlaveList, SaveXMLFile, &error)
                               : Save_Wireless_XML_File_DLL(WirelessSlaveList, SaveXMLFile, &error);
        if (!saved)
            sink_.error(error);
    }
    if (MBusType == mtWired && Enable_Send_In_Last_Step)
        notify(3, 0, 0, Type_To_Send_In_Last_Step);
    Enable_Send_In_Last_Step = false;
    sink_.finished(MBusType, MBusScan::Result(FResult),
                   MBusType == mtWired ? WiredSlaveList : QList<TSlave_MBus>());
}

// Ends a running scan at once. On Ethernet it sends one leave-mode command without waiting for the
// answer. It doesn't save and doesn't report finished to the sink.
void MBusScanMachine::shutdown()
{
    if (!FInScan)
        return;
    if (Select_Hardware == shEthernet)
        Send_Command(MBusType == mtWired ? DisableAnalyzer : DisableConfiguration,
                     MBusType == mtWired ? gatewayPort_ : Port_Wireless);
    transport_.close();
    FInScan = false;
}
