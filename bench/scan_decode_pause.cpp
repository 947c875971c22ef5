// The longest pause of the Scan & Decode window's event loop while a primary scan of the 251 addresses
// runs against the simulated gateway, beside the same window idle. A 1 ms timer stamps every turn of the
// loop and repaints the window, as a screen would; the largest gap between two stamps is the longest time
// the window could not have repainted or taken input. The simulator runs on a thread of its own, so its
// work is not counted as the window's. Run it through bench/scan_decode_pause.sh (a network namespace with
// only loopback); everything binds 127.0.0.1.
//
//   bench_scan_decode_pause [--meters N] [--baud-index I]   a scan (N meters, every 251/N addresses)
//   bench_scan_decode_pause --idle                            the window for 10 s without a scan

#include "MBusFace.h"
#include "common/Product.h"
#include "mbus/UMBusScanDecode.h"
#include "mbus/ui/UScanDecode.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/IcmpEcho.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemClock.h"
#include "texts/UComon.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
class NoVersionService final : public VersionService {
public:
    void checkForNewerVersion(std::function<void(bool)> done) override { done(false); }
    void cancel() override {}
};

// A message box would stop the measurement: the benchmark prints what the window would have shown.
class PrintedMessages final : public Messages {
public:
    void error(QObject *, const QString &text) override { print("error", text); }
    void information(QObject *, const QString &text) override { print("information", text); }
    bool question(QObject *, const QString &text, QuestionIcon) override
    {
        print("question", text);
        return false;
    }
    Answer questionYesNoCancel(QObject *, const QString &text) override
    {
        print("question", text);
        return Answer::Cancel;
    }

private:
    static void print(const char *kind, const QString &text)
    {
        std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool idle = args.contains(QLatin1String("--idle"));
    int meterCount = 251;
    int baudIndex = 7;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--meters"))
            meterCount = std::clamp(args[i + 1].toInt(), 1, 251);
        else if (args[i] == QLatin1String("--baud-index"))
            baudIndex = std::clamp(args[i + 1].toInt(), 0, 7);
    }

    // The simulated gateway on its own thread, on 127.0.0.1.
    QThread simThread;
    simThread.start();
    QObject simContext;
    simContext.moveToThread(&simThread);
    MBusFace *face = nullptr;
    bool listening = false;
    QMetaObject::invokeMethod(
        &simContext,
        [&] {
            face = new MBusFace;
            const QList<QByteArray> telegrams = MBusGatewayModel::readTelegramFile(
                QStringLiteral(FABRION_SOURCE_DIR "/tests/data/mbus/wired.txt"));
            const int spacing = 251 / meterCount;
            for (int m = 0; m < meterCount; ++m)
                face->model().addWiredMeter(m * spacing, 0x10000000u + quint32(m), {telegrams[m % 2]});
            listening = face->listen(QHostAddress::LocalHost, 0);
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        std::fprintf(stderr, "bench_scan_decode_pause: cannot bind the simulator on 127.0.0.1\n");
        return 1;
    }

    Comon state;
    state.setAppDir(QDir::tempPath());
    Build_English_Texts(state.texts);
    state.SoftwareCode = Product::SoftwareCode;
    PrintedMessages messages;
    ProcessLauncher launcher;
    DesktopUrlOpener urls;
    SystemClock clock;
    NoVersionService versions;
    IcmpEcho echo;
    AppContext context{state, messages, launcher, urls, clock, versions, echo};
    TFScanDecode window(context);
    window.show();
    // Loopback first: the address fields start at the product's default address.
    const char *fields[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char *loopback[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        window.findChild<QLineEdit *>(QLatin1String(fields[i]))->setText(QLatin1String(loopback[i]));
    window.scanner()->Set_Endpoints({QHostAddress::LocalHost, 0, face->port()});
    auto *baud = window.findChild<QComboBox *>(QStringLiteral("CB_MBus_Baud"));
    baud->setCurrentIndex(baudIndex);
    auto *cut = window.findChild<QLineEdit *>(QStringLiteral("E_Opt_Cut_After"));
    cut->setText(QStringLiteral("1"));
    auto *start = window.findChild<QPushButton *>(QStringLiteral("Btn_StartScan"));
    auto *lines = window.findChild<QListWidget *>(QStringLiteral("LB_AvailableDevice"));

    QElapsedTimer ticks;
    struct Gap {
        qint64 wallNs;
        qint64 cpuNs;
    };
    std::vector<Gap> gaps;
    gaps.reserve(1 << 20);
    qint64 last = 0;
    std::clock_t lastCpu = 0;
    const auto cpuNs = [](std::clock_t t) { return qint64(double(t) * 1e9 / CLOCKS_PER_SEC); };
    QTimer stamp;
    stamp.setTimerType(Qt::PreciseTimer);
    stamp.setInterval(1);
    QObject::connect(&stamp, &QTimer::timeout, &app, [&] {
        const qint64 now = ticks.nsecsElapsed();
        const std::clock_t cpu = std::clock();
        gaps.push_back({now - last, cpuNs(cpu - lastCpu)});
        last = now;
        lastCpu = cpu;
        window.repaint();
    });
    QTimer::singleShot(100, &app, [&] {
        // The first paint loads the fonts, once per run: it belongs to opening the window.
        window.repaint();
        ticks.start();
        last = 0;
        lastCpu = std::clock();
        stamp.start();
        if (idle)
            QTimer::singleShot(10000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
        else
            start->click();
    });
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!idle && ticks.isValid() && window.formStyle() == 3)
            app.quit();
    });
    watch.start();
    app.exec();
    const qint64 total = ticks.nsecsElapsed();
    stamp.stop();

    std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.wallNs < b.wallNs; });
    const qint64 busiest = std::max_element(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) {
                               return a.cpuNs < b.cpuNs;
                           })->cpuNs;
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    if (idle)
        std::printf("no scan, %.0f ms\n", ms(total));
    else
        std::printf(
            "primary scan, %d meters, baud %s: %d progress lines, %s meters in the tree, %.0f ms\n",
            meterCount, qPrintable(baud->currentText()), lines->count(),
            qPrintable(
                window.findChild<QWidget *>(QStringLiteral("L_Num_Slave"))->property("text").toString()),
            ms(total));
    std::printf(
        "event loop turns %zu; gap median %.2f ms, 99th percentile %.2f ms, longest %.2f ms (%.2f ms of "
        "it on the processor); most processor time in one gap %.2f ms\n",
        gaps.size(), ms(gaps[gaps.size() / 2].wallNs), ms(gaps[gaps.size() * 99 / 100].wallNs),
        ms(gaps.back().wallNs), ms(gaps.back().cpuNs), ms(busiest));
    window.hide();
    QMetaObject::invokeMethod(
        &simContext, [&] { delete face; }, Qt::BlockingQueuedConnection);
    simThread.quit();
    simThread.wait();
    return 0;
}
