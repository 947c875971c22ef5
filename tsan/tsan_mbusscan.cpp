// Two threads as the program has them: the scanner's, which alone touches the machine, its answer buffer,
// flags and meter lists; and the window's, which makes requests, reads the published flags and works on
// copies of the meters while the scanner goes on changing its own. Requests and reports cross through
// mutex-guarded queues, as they cross through queued calls and signals in TMBusScanDecode. Exits non-zero
// when an expectation fails; ThreadSanitizer makes it fail on a data race.

#include "MBusGatewayModel.h"
#include "mbus/MBusExport.h"
#include "mbus/MBusScanMachine.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using Request = std::function<void(MBusScanMachine &)>;

class Clock final : public ::Clock {
public:
    // A fixed instant, so the decoded meters carry the same time on every run.
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }
};

// Needs no network: send passes each request straight to the model and queues the model's answers
// in pending. Only the scanner's thread drains pending, inside run.
class Transport final : public MBusScanTransport {
public:
    explicit Transport(MBusGatewayModel &model) : model(model) {}
    // Opening always succeeds, whatever the address or port.
    bool open(TSelectHard, const QString &, quint16, QString *) override { return true; }
    void close() override {}
    void send(const QString &, quint16, const QByteArray &bytes) override { pending += model.handle(bytes); }
    MBusGatewayModel &model;
    QList<QByteArray> pending;
};

// What the window's thread receives.
struct Outbox {
    std::mutex mutex;
    QList<std::pair<int, TSlave_MBus>> wired;
    QList<std::pair<int, TSlave_wMBus>> wireless;
    QList<ScanEvent> events;
    QList<QList<TSlave_MBus>> finished;
    int listenings = 0;
    int keysAccepted = 0;
};

// Stands in for the signals: each report the test checks is appended to the Outbox under its lock.
// The reports it does not check are dropped.
class Sink final : public MBusScanSink {
public:
    explicit Sink(Outbox &out) : out(out) {}
    void slaveList(const ScanEvent &e) override
    {
        locked([&] { out.events.append(e); });
    }
    void wiredMeter(int i, const TSlave_MBus &m) override
    {
        locked([&] { out.wired.append({i, m}); });
    }
    void wirelessMeter(int i, const TSlave_wMBus &m) override
    {
        locked([&] { out.wireless.append({i, m}); });
    }
    void modeConfirmed(TMBusType) override {}
    void radioModule(TRadioModule) override {}
    void listening() override
    {
        locked([&] { ++out.listenings; });
    }
    void keyInserted(int, bool accepted) override
    {
        // Counts only the keys the machine accepted, so a refused key leaves keysAccepted
        // unchanged.
        locked([&] { out.keysAccepted += accepted ? 1 : 0; });
    }
    void error(const QString &) override {}
    void started(TMBusType) override {}
    void finished(TMBusType, MBusScan::Result, const QList<TSlave_MBus> &meters) override
    {
        locked([&] { out.finished.append(meters); });
    }

private:
    template <typename F> void locked(F f)
    {
        std::lock_guard lock(out.mutex);
        f();
    }
    Outbox &out;
};

struct Scanner {
    MBusGatewayModel model;
    Transport transport{model};
    Outbox out;
    Sink sink{out};
    Clock clock;
    // The machine reads the time through the lambda. run advances it by MBusScan::StepMs each
    // pass, so scan timeouts depend on passes and not on wall-clock time.
    std::atomic<qint64> now{0};
    MBusScanMachine machine{transport, sink, [this] { return now.load(); }, MBusDecodeContext(clock)};
    std::mutex requestMutex;
    std::deque<Request> requests;
    // inScan and result are copies of the machine's state, stored at the end of each pass, so the
    // window's thread never calls into the machine itself.
    std::atomic<bool> inScan{false};
    std::atomic<int> result{MBusScan::NotRun};
    std::atomic<bool> quit{false};
    // Touched only by the scanner's thread, so it needs no atomic.
    bool framesHandedOver = false;
    std::thread thread;

    // The only way the window's thread reaches the machine: the request runs on the scanner's
    // thread at the start of the next pass.
    void post(Request r)
    {
        std::lock_guard lock(requestMutex);
        requests.push_back(std::move(r));
    }

    void run()
    {
        while (!quit) {
            std::deque<Request> now_;
            {
                std::lock_guard lock(requestMutex);
                // Swapping the queue out under the lock lets requests run without holding
                // requestMutex, so post never waits for the machine.
                now_.swap(requests);
            }
            for (Request &r : now_)
                r(machine);
            machine.step();
            // Each queued answer that UDP_Read accepts gets one more step at once, so a reply is
            // acted on in the same pass.
            while (!transport.pending.isEmpty())
                if (machine.UDP_Read(transport.pending.takeFirst()))
                    machine.step();
            // The radio frames are handed over once per listening period. The flag clears when the
            // model stops listening, so the next period, such as the one after a key is loaded,
            // receives the frames again.
            if (model.radioListening() && !framesHandedOver) {
                framesHandedOver = true;
                for (const QByteArray &f : model.wirelessFrames())
                    machine.UDP_Read(f);
            }
            framesHandedOver = framesHandedOver && model.radioListening();
            result = machine.result();
            inScan = machine.inScan();
            now += MBusScan::StepMs;
            std::this_thread::yield();
        }
    }
};

int failures = 0;

void expect(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "tsan_mbusscan: FAILED: %s\n", what);
        ++failures;
    }
}

// Waits for the scanner's thread, doing `work` on the window's side meanwhile.
bool waitUntil(const std::function<bool()> &done, const std::function<void()> &work = {})
{
    // Gives up after 60 seconds of real time and returns false, which the callers report as a
    // failed expectation instead of hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        if (work)
            work();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

QList<QByteArray> telegrams(const char *file)
{
    return MBusGatewayModel::readTelegramFile(QStringLiteral(FABRION_TEST_DATA "/mbus/") +
                                              QLatin1String(file));
}

} // namespace

int main()
{
    const QList<QByteArray> wired = telegrams("wired.txt");
    const QList<QByteArray> radio = telegrams("wireless.txt");
    Scanner s;
    // Three wired meters at primary addresses 2, 5 and 9. The meter at 5 holds two telegrams,
    // which gives the scanner further telegrams to append to its own copy.
    s.model.addWiredMeter(2, 0x12345678, {wired[0]});
    s.model.addWiredMeter(5, 0x12345679, {wired[2], wired[3]});
    s.model.addWiredMeter(9, 0x22222222, {wired[1]});
    for (const QByteArray &f : radio)
        s.model.addWirelessFrame(f);
    // The thread captures s by reference, so s must outlive the join near the end of main.
    s.thread = std::thread([&] { s.run(); });

    // The window keeps its own copies: it unticks records and reads texts while the scanner appends the
    // further telegrams to its own meters.
    QList<TSlave_MBus> copies;
    const auto takeCopies = [&] {
        std::lock_guard lock(s.out.mutex);
        // Edits the queued entries before copying them: records with an empty ValueStr are
        // unticked and the meter is disabled. The scanner's finished list must stay untouched by
        // this, which the check below relies on.
        for (auto &[index, meter] : s.out.wired) {
            for (TVariable_MBus &v : meter.List_Var)
                v.Enable = !v.ValueStr.isEmpty() && v.Enable;
            meter.Enable = false;
            copies.append(meter);
        }
        s.out.wired.clear();
    };

    WiredScanSettings primary;
    primary.IP_COM = QStringLiteral("127.0.0.1");
    primary.CutAfter = 3;
    primary.Baud = 9600;
    s.post([primary](MBusScanMachine &m) { m.Start_Scan(primary); });
    expect(waitUntil([&] { return s.inScan.load(); }, takeCopies), "the primary scan starts");
    // Posted while the primary scan is running, so a request reaches the machine in the middle of
    // a wired scan.
    s.post([](MBusScanMachine &m) { m.Clear_Wireless_List(); });
    expect(waitUntil([&] { return !s.inScan.load(); }, takeCopies), "the primary scan ends");
    takeCopies();
    expect(s.result == MBusScan::Ok, "the primary scan succeeds");
    {
        std::lock_guard lock(s.out.mutex);
        // Expects exactly one finished report holding three meters. Index 1 must still be enabled
        // even though every copy taken from the window's side was disabled.
        const bool three = s.out.finished.size() == 1 && s.out.finished[0].size() == 3;
        expect(three, "three meters found");
        expect(three && s.out.finished[0][1].Enable, "the scanner's meters are untouched by the window's copies");
    }
    QTemporaryDir dir;
    TSaveConfXML conf;
    conf.File_Name = QDir(dir.path()).filePath(QStringLiteral("net.xml"));
    // The export runs on the window's thread and uses only the copies.
    expect(Save_XML_Conf_Wired(conf, copies), "the export of the window's copies");

    // A secondary scan aborted from the window's side while it runs.
    WiredScanSettings secondary = primary;
    secondary.ScanT = saSecondaryAddress;
    s.post([secondary](MBusScanMachine &m) { m.Start_Scan(secondary); });
    expect(waitUntil([&] { return s.inScan.load(); }), "the secondary scan starts");
    // The abort is posted only after at least one meter has been reported, so it interrupts a scan
    // that has already made progress.
    expect(waitUntil([&] {
               std::lock_guard lock(s.out.mutex);
               return !s.out.wired.isEmpty();
           }),
           "a meter found by its secondary address");
    s.post([](MBusScanMachine &m) { m.Abort_Scan(); });
    expect(waitUntil([&] { return !s.inScan.load(); }, takeCopies), "the abort ends the scan");

    // Wireless: frames arrive, a key is inserted from the window's side, the scanner loads it and listens
    // again, sending a fresh copy of the meter.
    WirelessScanSettings wireless;
    wireless.IP_COM = QStringLiteral("127.0.0.1");
    wireless.wMBus_Mode = 15;
    s.post([wireless](MBusScanMachine &m) { m.Start_Scan_Wireless(wireless); });
    QList<TSlave_wMBus> radioCopies;
    const auto takeRadio = [&] {
        std::lock_guard lock(s.out.mutex);
        for (auto &[index, meter] : s.out.wireless)
            radioCopies.append(meter);
        s.out.wireless.clear();
    };
    expect(waitUntil(
               [&] {
                   std::lock_guard lock(s.out.mutex);
                   return s.out.listenings == 1;
               },
               takeRadio),
           "the radio module listens");
    WirelessKey key;
    // Every byte of the key is 0x42, so a check on any single byte the module holds expects 0x42.
    key.fill(0x42);
    s.post([key](MBusScanMachine &m) { m.Insert_Wireless_Key(2, key); });
    expect(waitUntil(
               [&] {
                   std::lock_guard lock(s.out.mutex);
                   // A second listening report together with one accepted key shows that the key
                   // was loaded and listening resumed.
                   return s.out.listenings == 2 && s.out.keysAccepted == 1;
               },
               takeRadio),
           "the key is loaded");
    takeRadio();
    s.post([](MBusScanMachine &m) { m.Stop_Scan(); });
    expect(waitUntil([&] { return !s.inScan.load(); }), "the wireless scan ends");
    expect(s.model.registers().value(485) == 0x42, "the last key byte reached the module");
    bool keyed = false;
    for (const TSlave_wMBus &m : std::as_const(radioCopies))
        keyed = keyed || (m.Enable_Key && m.Key[0] == 0x42);
    expect(keyed, "a fresh copy carries the key");
    expect(Save_XML_Conf_Wireless(conf, radioCopies), "the wireless export of the copies");

    // The loop in run reads quit once per pass, so join returns after the current pass ends.
    s.quit = true;
    s.thread.join();
    std::printf("tsan_mbusscan: %s (%lld wired copies, %lld radio copies)\n", failures ? "FAILED" : "ok",
                static_cast<long long>(copies.size()), static_cast<long long>(radioCopies.size()));
    return failures ? 1 : 0;
}
