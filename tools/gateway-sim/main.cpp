/*
 * Runs the service-port simulator as a command-line program. parse() turns the arguments into
 * Options and refuses any address that is not loopback, a bad port, or a bad POLL=COUNT pair.
 * main() then presets the error counters, loads the poll table from the Modbus access file if one
 * was given, binds the service port and logs each request until the event loop ends. Exit code 2
 * means a bad command line, and 1 means a file or bind failure.
 */
#include "GatewaySimulator.h"
#include "Loopback.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

struct Options {
    // These defaults hold when --address or --port is absent.
    QHostAddress address = GatewaySimulator::DefaultAddress;
    quint16 port = ServicePortFace::DefaultPort;
    QString modbusAccessFile;
    // Poll and counter pairs in command-line order.
    QList<std::pair<int, quint32>> errors;
};

// Parses the command line; false with `error` set for anything it cannot use.
bool parse(const QStringList &arguments, Options &options, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays a gateway's service port on this machine."));
    parser.addHelpOption();
    const QCommandLineOption address({QStringLiteral("a"), QStringLiteral("address")},
                                     QStringLiteral("Loopback address to serve (default 127.0.0.2)."),
                                     QStringLiteral("ADDRESS"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Service port (default 5000)."), QStringLiteral("PORT"));
    const QCommandLineOption access(
        QStringLiteral("modbus-access"),
        QStringLiteral("Modbus access file whose entries are the polls (for B5)."), QStringLiteral("FILE"));
    const QCommandLineOption errors(QStringLiteral("errors"),
                                    QStringLiteral("Error counter of a poll (1..1024), repeatable."),
                                    QStringLiteral("POLL=COUNT"));
    parser.addOptions({address, port, access, errors});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // --help prints the help and exits with 0 at once, before any other option is checked.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return false;
    }
    // A given address must parse, and then, like the default, it must be loopback.
    if (parser.isSet(address) && !options.address.setAddress(parser.value(address))) {
        error = QStringLiteral("%1 is not an address").arg(parser.value(address));
        return false;
    }
    if (!isLoopbackOnly(options.address)) {
        error = refusedAddressMessage(options.address.toString());
        return false;
    }
    if (parser.isSet(port)) {
        bool ok = false;
        const uint value = parser.value(port).toUInt(&ok);
        // toUInt() accepts values far above a port, so 16 bits are checked here; 70000 is refused.
        if (!ok || value > 65535) {
            error = QStringLiteral("%1 is not a port").arg(parser.value(port));
            return false;
        }
        options.port = quint16(value);
    }
    options.modbusAccessFile = parser.value(access);
    for (const QString &pair : parser.values(errors)) {
        // 3=17 sets poll 3 to 17. 3=17=1, 0=5 and 1025=5 are refused, and so is a count that
        // toUInt() cannot read.
        const QStringList parts = pair.split(QLatin1Char('='));
        bool pollOk = false, countOk = false;
        const int poll = parts.value(0).toInt(&pollOk);
        const quint32 count = parts.value(1).toUInt(&countOk);
        if (parts.size() != 2 || !pollOk || !countOk || poll < 1 || poll > GatewayState::Polls) {
            error = QStringLiteral("--errors wants POLL=COUNT with POLL 1..1024, not %1").arg(pair);
            return false;
        }
        options.errors.append({poll, count});
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    QString error;
    if (!parse(app.arguments(), options, error)) {
        err << "gateway-sim: " << error << '\n';
        return 2;
    }

    GatewaySimulator simulator;
    // Counters and the poll table are in place before binding, so the first request already sees
    // them.
    for (const auto &[poll, count] : options.errors)
        simulator.state().setErrors(poll, count);
    if (!options.modbusAccessFile.isEmpty()) {
        QFile file(options.modbusAccessFile);
        // When open() fails, loadPollTable() is not called and error stays empty, so the file's
        // own error is printed instead.
        if (!file.open(QIODevice::ReadOnly) || !simulator.state().loadPollTable(file.readAll(), &error)) {
            err << "gateway-sim: " << options.modbusAccessFile << ": "
                << (error.isEmpty() ? file.errorString() : error) << '\n';
            return 1;
        }
        out << "gateway-sim: " << simulator.state().pollSlaves().size() << " polls from "
            << options.modbusAccessFile << '\n';
    }
    if (!simulator.servicePort().listen(options.address, options.port, &error)) {
        err << "gateway-sim: " << error << '\n';
        return 1;
    }
    QObject::connect(&simulator.servicePort(), &ServicePortFace::requestReceived, &app,
                     [&out](const QByteArray &request, const QHostAddress &sender, quint16 senderPort) {
                         // Logs the sender, its port and the first 8 bytes in spaced hex, adding "
                         // ..." when the request is longer. Each line is flushed so a reader of
                         // stdout sees it at once.
                         out << sender.toString() << ':' << senderPort << " -> " << request.left(8).toHex(' ')
                             << (request.size() > 8 ? " ..." : "") << '\n';
                         out.flush();
                     });
    out << "gateway-sim: service port on " << options.address.toString() << ':' << options.port << '\n';
    out.flush();
    // Requests are read and answered only inside this event loop.
    return app.exec();
}
