// Wall time of a primary scan of the 251 addresses 0 to 250 through the scanner's thread and a UDP socket,
// against the simulated gateway in this process with meters that answer at once, beside the time the
// protocol itself makes the scan wait: the REQ_UD2 time-out of every silent address and the short time-out
// after the broadcast SND_NKE. The difference is what the 40 ms steps add.
//   bench_mbus_scan [--baud N] [--meters N]

#include "MBusFace.h"
#include "mbus/MBusScanMachine.h"
#include "mbus/UMBusScanDecode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int baud = 9600;
    int meterCount = 10;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--baud"))
            baud = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--meters"))
            meterCount = args[i + 1].toInt();
    }
    const QList<QByteArray> telegrams =
        MBusGatewayModel::readTelegramFile(QStringLiteral(FABRION_SOURCE_DIR "/tests/data/mbus/wired.txt"));
    MBusFace face;
    for (int m = 0; m < meterCount; ++m) // spread over the addresses, one telegram each
        face.model().addWiredMeter(m * 25, 0x10000000u + quint32(m), {telegrams[m % 2]});
    if (!face.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "bench_mbus_scan: cannot bind the simulator\n");
        return 1;
    }
    TMBusScanDecode scanner({QHostAddress::LocalHost, 0, face.port()});
    int found = 0;
    QElapsedTimer clock;
    QObject::connect(&scanner, &TMBusScanDecode::Slave_List, &app,
                     [&](const ScanEvent &e) { found += e.Event == 2 && e.Found == 1; });
    QObject::connect(&scanner, &TMBusScanDecode::Scan_Finished, &app, [&] { app.quit(); });
    WiredScanSettings settings;
    settings.IP_COM = QStringLiteral("127.0.0.1");
    settings.Baud = baud;
    settings.CutAfter = 1;
    clock.start();
    scanner.Start_Scan(settings);
    app.exec();
    const double total = clock.elapsed() / 1000.0;
    const int silent = 251 - found;
    const double waits = (silent * MBusScan::longTimeOut(baud) + MBusScan::shortTimeOut(baud)) / 1000.0;
    std::printf("primary scan, 251 addresses, %d meters found, %d baud: %.2f s; protocol waits %.2f s "
                "(%d silent addresses x %d ms + %d ms); ratio %.3f\n",
                found, baud, total, waits, silent, MBusScan::longTimeOut(baud), MBusScan::shortTimeOut(baud),
                total / waits);
    return found == meterCount ? 0 : 1;
}
