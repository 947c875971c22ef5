#pragma once

// The M-Bus side of a simulated gateway, without sockets: what it answers on its port 10000 to each
// request, in analyzer mode (wired meters behind it) and in configuration mode (a radio module taking AT
// commands, then handing over radio frames). The UDP face and the tests' in-process transports feed it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class MBusGatewayModel {
public:
    struct WiredMeter {
        int primary = 0;
        quint32 identification = 0;  // as the identification field holds it: BCD digits read as hex
        QList<QByteArray> telegrams; // RSP_UD long frames, patched to the meter's address and identification
        int next = 0;                // telegram the next REQ_UD2 with a toggled frame count bit gets
        int lastC = -1;              // C field of the last REQ_UD2, to see the frame count bit toggle
    };

    enum class Radio { None, Telit, RadioCrafts };

    // Adds a meter answering at `primary` (0 to 250) and selectable by `identification`. Each telegram's
    // A field, identification and checksum are set to match. Telegrams that are no long frame are kept as
    // they are.
    void addWiredMeter(int primary, quint32 identification, const QList<QByteArray> &telegrams);
    void addWirelessFrame(const QByteArray &frame) { wirelessFrames_.append(frame); }

    // A gateway that answers its mode commands with something else (the scan must fail).
    void setRefuseModes(bool refuse) { refuseModes_ = refuse; }
    void setRadio(Radio radio) { radio_ = radio; }
    // A radio module that refuses this register (answers "ERROR\r").
    void setRefusedRegister(int reg) { refusedRegister_ = reg; }
    // Requests to which the gateway stays silent.
    void setSilent(bool silent) { silent_ = silent; }

    // The answers to one request, in order (usually none or one).
    QList<QByteArray> handle(const QByteArray &request);

    int wiredMeterCount() const { return int(meters_.size()); }
    bool analyzerMode() const { return analyzer_; }
    bool configurationMode() const { return configuration_; }
    // The radio module left its command mode ("ATO"): it hands over radio frames now.
    bool radioListening() const { return listening_; }
    const QList<QByteArray> &wirelessFrames() const { return wirelessFrames_; }
    // Radio module registers written with "ATSn=v".
    const QMap<int, int> &registers() const { return registers_; }
    // Every request received, in order.
    const QList<QByteArray> &requests() const { return requests_; }
    // Registers in the order they were written.
    const QList<int> &registerOrder() const { return registerOrder_; }

    static quint8 checksum(const QByteArray &bytes, int from, int to);
    // Reads a telegram file: hexadecimal byte pairs, blanks and line ends ignored, "#" lines skipped; one
    // telegram per non-empty line.
    static QList<QByteArray> readTelegramFile(const QString &path, QString *error = nullptr);

private:
    QList<QByteArray> handleWired(const QByteArray &request);
    QList<QByteArray> handleRadio(const QByteArray &request);
    QByteArray nextTelegram(WiredMeter &meter, int c);
    QList<WiredMeter *> metersAt(int address);

    QList<WiredMeter> meters_;
    QList<int> selected_; // indexes into meters_
    QList<QByteArray> wirelessFrames_;
    QList<QByteArray> requests_;
    QMap<int, int> registers_;
    QList<int> registerOrder_;
    Radio radio_ = Radio::Telit;
    int refusedRegister_ = -1;
    bool refuseModes_ = false;
    bool silent_ = false;
    bool analyzer_ = false;
    bool configuration_ = false;
    bool radioCommandMode_ = false;
    bool listening_ = false;
};
