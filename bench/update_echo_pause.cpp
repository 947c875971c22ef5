// The longest pause of the event loop while the update dialog checks a device with real echo requests.
// A 1 ms timer stamps every turn of the loop; the largest gap between two stamps is the longest time the
// window could not have repainted or taken input. Each gap also records the processor time the program
// used in it: a long gap with little processor time is the machine's doing (other programs had the
// processor), not this program's. Run it through bench/update_echo_pause.sh, which gives
// it a network namespace of its own with only loopback; it refuses any address outside 127.0.0.0/8.
//
//   bench_update_echo_pause ADDRESS           a check of ADDRESS
//   bench_update_echo_pause --idle ADDRESS    the same window for 10 s without a check (the noise floor)

#include "common/Product.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/IcmpEcho.h"
#include "platform/IcmpPacket.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemClock.h"
#include "texts/UComon.h"
#include "texts/ui/WidgetMessages.h"
#include "update/ui/UBootTCP.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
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

const char *socketKind(IcmpEcho::SocketKind kind)
{
    switch (kind) {
    case IcmpEcho::SocketKind::Datagram:
        return "datagram";
    case IcmpEcho::SocketKind::Raw:
        return "raw";
    case IcmpEcho::SocketKind::None:
        break;
    }
    return "none";
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool idle = args.size() == 3 && args[1] == QLatin1String("--idle");
    if (idle)
        args.removeAt(1);
    const std::optional<quint32> address = args.size() == 2 ? IcmpPacket::parseIpv4(args[1]) : std::nullopt;
    if (!address || (*address >> 24) != 127) {
        std::fprintf(stderr, "usage: bench_update_echo_pause [--idle] 127.x.y.z (loopback addresses only)\n");
        return 2;
    }

    Comon state;
    state.setAppDir(QDir::tempPath());
    Build_English_Texts(state.texts);
    state.SoftwareCode = Product::SoftwareCode;
    state.LastIpAddress = args[1];
    WidgetMessages messages;
    ProcessLauncher launcher;
    DesktopUrlOpener urls;
    SystemClock clock;
    NoVersionService versions;
    IcmpEcho echo;
    AppContext context{state, messages, launcher, urls, clock, versions, echo};
    TFBootTCP dialog(context, [](const QString &, const QString &, bool) { return LaunchOutcome{}; });
    dialog.show();
    auto *ping = dialog.findChild<QPushButton *>(QStringLiteral("Btn_Ping"));
    auto *result = dialog.findChild<QLabel *>(QStringLiteral("LPing"));

    QElapsedTimer clockTicks;
    struct Gap {
        qint64 wallNs;
        qint64 cpuNs;
    };
    std::vector<Gap> gaps;
    qint64 last = 0;
    std::clock_t lastCpu = 0;
    const auto cpuNs = [](std::clock_t ticks) { return qint64(double(ticks) * 1e9 / CLOCKS_PER_SEC); };
    QTimer stamp;
    stamp.setTimerType(Qt::PreciseTimer);
    stamp.setInterval(1);
    QObject::connect(&stamp, &QTimer::timeout, &app, [&] {
        const qint64 now = clockTicks.nsecsElapsed();
        const std::clock_t cpu = std::clock();
        gaps.push_back({now - last, cpuNs(cpu - lastCpu)});
        last = now;
        lastCpu = cpu;
        // The window repaints during the check as it would on a screen.
        dialog.repaint();
    });

    QTimer::singleShot(100, &app, [&] {
        // The first paint loads the fonts (tens of milliseconds, once per run); it belongs to opening the
        // window, not to the check, so it happens before the measurement starts.
        dialog.repaint();
        clockTicks.start();
        last = 0;
        lastCpu = std::clock();
        stamp.start();
        if (idle)
            QTimer::singleShot(10000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
        else
            ping->click();
    });
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!idle && clockTicks.isValid() && ping->isEnabled())
            app.quit();
    });
    watch.start();
    app.exec();
    const qint64 total = clockTicks.nsecsElapsed();

    std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.wallNs < b.wallNs; });
    const qint64 busiest = std::max_element(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) {
                               return a.cpuNs < b.cpuNs;
                           })->cpuNs;
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    if (idle)
        std::printf("no check, %.0f ms\n", ms(total));
    else
        std::printf("address %s, %s socket: \"%s\" after %.0f ms\n", qPrintable(args[1]),
                    socketKind(echo.lastSocketKind()), qPrintable(result->text()), ms(total));
    std::printf(
        "event loop turns %zu; gap median %.2f ms, 99th percentile %.2f ms, longest %.2f ms (%.2f ms of "
        "it on the processor); most processor time in one gap %.2f ms\n",
        gaps.size(), ms(gaps[gaps.size() / 2].wallNs), ms(gaps[gaps.size() * 99 / 100].wallNs),
        ms(gaps.back().wallNs), ms(gaps.back().cpuNs), ms(busiest));
    return 0;
}
