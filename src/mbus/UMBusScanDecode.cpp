/*
 * Runs M-Bus scans on a thread of their own. TMBusScanDecode posts each request as a queued call
 * to a ScanWorkerIo on the scanner thread, which owns the scan machine, the UDP socket and the
 * step timer. The machine uses the worker as both transport and sink, and the worker turns each
 * sink call into a signal of the owner. The worker writes FResult and FInScan and clears
 * startRequested_, while the start calls read these from the caller's thread. Slave_List_Line
 * turns one scan event into a progress line.
 */
#include "mbus/UMBusScanDecode.h"

#include "mbus/MBusScanMachine.h"
#include "platform/SystemClock.h"
#include "texts/ULanguage.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

std::optional<ScanProgressLine> Slave_List_Line(const ScanEvent &event, const TextTable &texts)
{
    if (event.Kind == MBusScan::KindSecondary && event.Event == 1)
        return ScanProgressLine{texts[1227], false};
    if (event.Kind == MBusScan::KindSecondary && event.Event == 3)
        return ScanProgressLine{texts[1228], false};
    // Only events 1 and 3 of a secondary scan have fixed texts; any other event except 2 gives no
    // line.
    if (event.Event != 2)
        return std::nullopt;
    if (event.Kind == MBusScan::KindPrimary) {
        // A primary address reads "ID = 5\t[NOT FOUND]" in red when nothing answered, else "ID =
        // 5\t".
        const bool notFound = event.Found == 0;
        return ScanProgressLine{QLatin1String("ID = ") + QString::number(event.Address) + u'\t' +
                                    (notFound ? QLatin1String("[NOT FOUND]") : QLatin1String()),
                                notFound};
    }
    // A secondary address shows as eight upper-case hex digits, e.g. 0x1234 gives "ID = 00001234",
    // and is never red.
    return ScanProgressLine{
        QLatin1String("ID = ") + QString::number(event.Address, 16).toUpper().rightJustified(8, u'0'), false};
}

// The scanner's side: the machine with its socket and step timer, all on the scanner's thread.
class ScanWorkerIo final : public QObject, public MBusScanTransport, public MBusScanSink {
public:
    // machine_ is declared after clock_, elapsed_ and timer_, so those already exist when it is
    // built with this worker as transport and sink.
    ScanWorkerIo(TMBusScanDecode &owner, const MBusScan::Endpoints &endpoints, const QLocale &locale)
        : owner_(owner), endpoints_(endpoints), timer_(new QTimer(this)),
          machine_(
              *this, *this, [this] { return elapsed_.elapsed(); }, MBusDecodeContext(clock_, locale))
    {
        elapsed_.start();
        timer_->setInterval(MBusScan::StepMs);
        connect(timer_, &QTimer::timeout, this, [this] { step(); });
        applyEndpoints();
    }

    MBusScanMachine &machine() { return machine_; }

    void setEndpoints(const MBusScan::Endpoints &endpoints)
    {
        endpoints_ = endpoints;
        applyEndpoints();
    }

    void step()
    {
        machine_.step();
        afterStep();
    }

    // Every request ends here: publishes the flags and runs or stops the step timer.
    void afterStep()
    {
        publish();
        // A pause asked for during a scan takes effect only once the abort has ended the scan.
        if (!machine_.inScan() && pauseWhenDone_) {
            pauseWhenDone_ = false;
            paused_ = true;
        }
        // The timer runs only while the machine is scanning and the worker is not paused.
        const bool run = machine_.inScan() && !paused_;
        if (run && !timer_->isActive())
            timer_->start();
        else if (!run)
            timer_->stop();
    }

    void pause()
    {
        // A running scan is aborted first, and paused_ is set later by afterStep once the scan
        // ends.
        if (machine_.inScan()) {
            machine_.Abort_Scan();
            pauseWhenDone_ = true;
        } else {
            paused_ = true;
        }
        afterStep();
    }

    void resume()
    {
        paused_ = false;
        pauseWhenDone_ = false;
        afterStep();
    }

    void shutdown()
    {
        machine_.shutdown();
        publish();
    }

    // MBusScanTransport
    bool open(TSelectHard hard, const QString &, quint16 localPort, QString *error) override
    {
        // `error` is written without a check, so callers must pass a valid pointer.
        if (hard != shEthernet) {
            *error = QStringLiteral("Scans run over Ethernet only: the serial line is not supported.");
            return false;
        }
        // Any earlier socket is closed first, so opening again binds anew.
        close();
        socket_ = new QUdpSocket(this);
        // The gateway answers datagrams of up to the answer buffer's size; a larger system buffer keeps a
        // burst of radio frames.
        socket_->setReadBufferSize(8192);
        if (!socket_->bind(endpoints_.localAddress, localPort)) {
            const bool privileged = socket_->error() == QAbstractSocket::SocketAccessError;
            *error = privileged
                         ? QStringLiteral("UDP port %1 cannot be opened: ports below 1024 need administrator "
                                          "rights (%2). Choose a port of 1024 or above.")
                               .arg(localPort)
                               .arg(socket_->errorString())
                         : QStringLiteral("UDP port %1 cannot be opened: %2")
                               .arg(localPort)
                               .arg(socket_->errorString());
            close();
            return false;
        }
        connect(socket_, &QUdpSocket::readyRead, this, [this] { readPending(); });
        // A new socket reports an unparsable gateway address once again.
        badAddressReported_ = false;
        return true;
    }

    void close() override
    {
        if (!socket_)
            return;
        socket_->close();
        // Deletion waits for the event loop because close can run from step() inside readPending's
        // loop; that loop's null test on socket_ then stops reading.
        socket_->deleteLater();
        socket_ = nullptr;
    }

    void send(const QString &address, quint16 port, const QByteArray &bytes) override
    {
        const QHostAddress host(address);
        // An address that does not parse is reported once per open; later sends to it are dropped
        // without a message.
        if (host.isNull()) {
            if (!badAddressReported_)
                emit owner_.Scan_Error(QStringLiteral("'%1' is not an IP address").arg(address));
            badAddressReported_ = true;
            return;
        }
        if (socket_)
            socket_->writeDatagram(bytes, host, port);
    }

    // MBusScanSink
    void slaveList(const ScanEvent &event) override { emit owner_.Slave_List(event); }
    void wiredMeter(int index, const TSlave_MBus &meter) override { emit owner_.Wired_Meter(index, meter); }
    void wirelessMeter(int index, const TSlave_wMBus &meter) override
    {
        emit owner_.Wireless_Meter(index, meter);
    }
    void modeConfirmed(TMBusType type) override { emit owner_.Mode_Confirmed(type); }
    void radioModule(TRadioModule module) override { emit owner_.Radio_Module(module); }
    void listening() override { emit owner_.Listening(); }
    void keyInserted(int index, bool accepted) override { emit owner_.Key_Inserted(index, accepted); }
    void error(const QString &message) override { emit owner_.Scan_Error(message); }
    void started(TMBusType type) override
    {
        // Publishing before clearing startRequested_ lets Start_Scan see FInScan set before the
        // flag drops, so a second start cannot slip in.
        publish();
        owner_.startRequested_ = false;
        emit owner_.Scan_Started(type);
    }
    void finished(TMBusType type, MBusScan::Result result, const QList<TSlave_MBus> &meters) override
    {
        publish();
        owner_.startRequested_ = false;
        emit owner_.Scan_Finished(type, result, meters);
    }

private:
    void applyEndpoints()
    {
        machine_.setGatewayPort(endpoints_.gatewayPort);
        machine_.setLocalPort(endpoints_.localPort);
    }

    void publish()
    {
        owner_.FResult = machine_.result();
        owner_.FInScan = machine_.inScan();
    }

    void readPending()
    {
        while (socket_ && socket_->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_->receiveDatagram();
            // A datagram that the machine takes as an answer is stepped on at once, not at the
            // next tick.
            if (machine_.UDP_Read(datagram.data())) {
                // The answer is handled now rather than at the next tick: a scan waits only for the
                // gateway, never for its own timer.
                step();
            }
        }
    }

    TMBusScanDecode &owner_;
    MBusScan::Endpoints endpoints_;
    SystemClock clock_;
    QElapsedTimer elapsed_;
    QTimer *timer_;
    QUdpSocket *socket_ = nullptr;
    MBusScanMachine machine_;
    // paused_ holds the timer stopped; pauseWhenDone_ turns into paused_ when the running scan
    // ends.
    bool paused_ = false;
    bool pauseWhenDone_ = false;
    bool badAddressReported_ = false;
};

TMBusScanDecode::TMBusScanDecode(const MBusScan::Endpoints &endpoints, const QLocale &locale)
    : thread_(std::make_unique<QThread>())
{
    thread_->setObjectName(QStringLiteral("M-Bus scanner"));
    io_ = new ScanWorkerIo(*this, endpoints, locale);
    // The worker is made without a parent and moved before the thread starts, so its timer and
    // socket events run on the scanner thread.
    io_->moveToThread(thread_.get());
    thread_->start();
}

TMBusScanDecode::~TMBusScanDecode()
{
    // Shutdown and deletion run on the scanner thread while this thread waits; the destructor must
    // not run on the scanner thread, or the blocking call would wait forever.
    QMetaObject::invokeMethod(
        io_,
        [io = io_] {
            io->shutdown();
            delete io;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

// Requests run in posting order on the scanner thread, and afterStep after each one brings the
// flags and the timer in line with the new state.
template <typename F> void TMBusScanDecode::post(F &&request)
{
    QMetaObject::invokeMethod(
        io_,
        [io = io_, request = std::forward<F>(request)]() mutable {
            request(*io);
            io->afterStep();
        },
        Qt::QueuedConnection);
}

bool TMBusScanDecode::Start_Scan(const WiredScanSettings &settings)
{
    bool idle = false;
    // The compare-exchange sets startRequested_ only when it was false, so two quick calls post
    // one start; started or finished clears it.
    if (FInScan.load() || !startRequested_.compare_exchange_strong(idle, true))
        return false;
    post([settings](ScanWorkerIo &io) { io.machine().Start_Scan(settings); });
    return true;
}

bool TMBusScanDecode::Start_Scan_Wireless(const WirelessScanSettings &settings)
{
    bool idle = false;
    if (FInScan.load() || !startRequested_.compare_exchange_strong(idle, true))
        return false;
    post([settings](ScanWorkerIo &io) { io.machine().Start_Scan_Wireless(settings); });
    return true;
}

void TMBusScanDecode::Stop_Scan()
{
    post([](ScanWorkerIo &io) { io.machine().Stop_Scan(); });
}

void TMBusScanDecode::Abort_Scan()
{
    post([](ScanWorkerIo &io) { io.machine().Abort_Scan(); });
}

void TMBusScanDecode::Insert_Wireless_Key(int index, const WirelessKey &key)
{
    post([index, key](ScanWorkerIo &io) { io.machine().Insert_Wireless_Key(index, key); });
}

void TMBusScanDecode::Clear_Wired_List()
{
    post([](ScanWorkerIo &io) { io.machine().Clear_Wired_List(); });
}

void TMBusScanDecode::Clear_Wireless_List()
{
    post([](ScanWorkerIo &io) { io.machine().Clear_Wireless_List(); });
}

void TMBusScanDecode::Resume()
{
    // Clears both pause flags, so a pause still waiting for an abort to finish is dropped too.
    post([](ScanWorkerIo &io) { io.resume(); });
}

void TMBusScanDecode::Pause()
{
    post([](ScanWorkerIo &io) { io.pause(); });
}

void TMBusScanDecode::Set_Endpoints(const MBusScan::Endpoints &endpoints)
{
    post([endpoints](ScanWorkerIo &io) { io.setEndpoints(endpoints); });
}

void TMBusScanDecode::Set_Save_XML_File(const QString &fileName)
{
    post([fileName](ScanWorkerIo &io) { io.machine().setSaveXMLFile(fileName); });
}
