#pragma once

// A scan machine wired to a simulated gateway in the same thread, with a clock the test advances: every
// step is 40 ms of that clock, and answers are delivered between steps as they would arrive. A scan of all
// 251 primary addresses takes milliseconds of real time.

#include "MBusGatewayModel.h"
#include "mbus/MBusScanMachine.h"
#include "support/TestDoubles.h"

class SimTransport final : public MBusScanTransport {
public:
    explicit SimTransport(MBusGatewayModel &model) : model(model) {}
    bool open(TSelectHard hard, const QString &, quint16 localPort, QString *error) override
    {
        if (refuseOpen || hard != shEthernet) {
            *error = QStringLiteral("cannot open");
            return false;
        }
        isOpen = true;
        lastLocalPort = localPort;
        return true;
    }
    void close() override { isOpen = false; }
    void send(const QString &address, quint16 port, const QByteArray &bytes) override
    {
        sent.append(bytes);
        lastAddress = address;
        lastPort = port;
        if (isOpen)
            pending += model.handle(bytes);
    }

    MBusGatewayModel &model;
    QList<QByteArray> sent;
    QList<QByteArray> pending;
    QString lastAddress;
    quint16 lastPort = 0;
    quint16 lastLocalPort = 0;
    bool isOpen = false;
    bool refuseOpen = false;
};

class RecordingSink final : public MBusScanSink {
public:
    void slaveList(const ScanEvent &event) override { events.append(event); }
    void wiredMeter(int index, const TSlave_MBus &meter) override { wired[index] = meter; }
    void wirelessMeter(int index, const TSlave_wMBus &meter) override
    {
        wireless[index] = meter;
        ++wirelessReports;
    }
    void modeConfirmed(TMBusType) override { ++confirmations; }
    void radioModule(TRadioModule module) override { radio = module; }
    void listening() override { ++listenings; }
    void keyInserted(int index, bool accepted) override { keys.append({index, accepted}); }
    void error(const QString &message) override { errors.append(message); }
    void started(TMBusType) override { ++starts; }
    void finished(TMBusType type, MBusScan::Result r, const QList<TSlave_MBus> &meters) override
    {
        ++finishes;
        finishedType = type;
        result = r;
        finalMeters = meters;
    }

    QList<ScanEvent> events;
    QMap<int, TSlave_MBus> wired;
    QMap<int, TSlave_wMBus> wireless;
    int wirelessReports = 0;
    int confirmations = 0;
    TRadioModule radio = rmRadioCrafts;
    int listenings = 0;
    QList<std::pair<int, bool>> keys;
    QStringList errors;
    int starts = 0;
    int finishes = 0;
    TMBusType finishedType = mtWired;
    MBusScan::Result result = MBusScan::NotRun;
    QList<TSlave_MBus> finalMeters;
};

struct ScanHarness {
    qint64 now = 0;
    FixedClock clock;
    MBusGatewayModel model;
    SimTransport transport{model};
    RecordingSink sink;
    MBusScanMachine machine{transport, sink, [this] { return now; }, MBusDecodeContext(clock)};
    bool framesHandedOver = false;
    // Answers arriving this many ms after their request (0: before the next step).
    int answerDelayMs = 0;

    void deliver()
    {
        while (!transport.pending.isEmpty()) {
            now += answerDelayMs;
            if (machine.UDP_Read(transport.pending.takeFirst()))
                machine.step();
        }
        if (model.radioListening() && !framesHandedOver) {
            framesHandedOver = true;
            for (const QByteArray &frame : model.wirelessFrames())
                machine.UDP_Read(frame);
        }
        if (!model.radioListening())
            framesHandedOver = false;
    }

    // Steps until the scan ends or `steps` have run; `each` runs after every step with its number.
    void run(int steps = 1000000, const std::function<void(int)> &each = {})
    {
        for (int i = 0; i < steps && machine.inScan(); ++i) {
            machine.step();
            deliver();
            now += MBusScan::StepMs;
            if (each)
                each(i);
        }
    }

    int sentCount(const QByteArray &request) const { return int(transport.sent.count(request)); }
};
