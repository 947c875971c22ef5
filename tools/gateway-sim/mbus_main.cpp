// The simulated gateway's M-Bus port as a program of its own: wired meters from telegram files behind an
// analyzer mode, and a radio module that hands over radio frames. Loopback only.

#include "MBusFace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Exit codes: 2 for a malformed --meter or an unreadable --radio-frames file, 1 when the port
// cannot be bound, otherwise whatever the event loop returns. Every model setting is applied
// before listen, so the first datagram already sees the final model.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated gateway, M-Bus port (UDP, loopback only)"));
    parser.addHelpOption();
    // Port 0 lets the system choose a free port, so the startup line prints face.port() and not
    // the option's text.
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("loopback address to bind"),
                                     QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("UDP port (0: any)"),
                                  QStringLiteral("N"), QStringLiteral("10000"));
    // May be given several times; each value becomes one wired meter, in the order given.
    const QCommandLineOption meter(
        QStringLiteral("meter"),
        QStringLiteral("a wired meter: primary address, identification (8 digits), "
                       "telegram file (one long frame per line)"),
        QStringLiteral("PRIMARY:ID:FILE"));
    const QCommandLineOption radioFrames(QStringLiteral("radio-frames"),
                                         QStringLiteral("file of radio frames the module hands over"),
                                         QStringLiteral("FILE"));
    const QCommandLineOption radio(QStringLiteral("radio"), QStringLiteral("telit, radiocrafts or none"),
                                   QStringLiteral("MODULE"), QStringLiteral("telit"));
    const QCommandLineOption interval(QStringLiteral("frame-interval"),
                                      QStringLiteral("ms between repeats of the radio frames (0: once)"),
                                      QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption delay(QStringLiteral("answer-delay"), QStringLiteral("ms before each answer"),
                                   QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption refuse(QStringLiteral("refuse-modes"),
                                    QStringLiteral("answer the mode commands with something else"));
    parser.addOptions({address, port, meter, radioFrames, radio, interval, delay, refuse});
    parser.process(app);

    QTextStream err(stderr);
    MBusFace face;
    MBusGatewayModel &model = face.model();
    for (const QString &spec : parser.values(meter)) {
        // Everything from the third field on is joined back into the path, so
        // "2:12345678:C:/t.txt" reads the file "C:/t.txt".
        const QStringList parts = spec.split(u':');
        bool okPrimary = false, okId = false;
        const int primary = parts.value(0).toInt(&okPrimary);
        // The identification is parsed as hexadecimal, so "12345678" becomes 0x12345678, and
        // "1234567G" fails.
        const quint32 id = parts.value(1).toUInt(&okId, 16);
        QString error;
        const QList<QByteArray> telegrams =
            MBusGatewayModel::readTelegramFile(parts.mid(2).join(u':'), &error);
        // A primary address outside 0..250, a non-hex identification, fewer than three fields or a
        // file yielding no telegram all reject the spec. The reader's error text is appended only
        // when it reported one.
        if (parts.size() < 3 || !okPrimary || primary < 0 || primary > 250 || !okId || telegrams.isEmpty()) {
            err << "gateway-sim: bad --meter " << spec << (error.isEmpty() ? QString() : ": " + error)
                << '\n';
            return 2;
        }
        model.addWiredMeter(primary, id, telegrams);
    }
    if (parser.isSet(radioFrames)) {
        QString error;
        const QList<QByteArray> frames =
            MBusGatewayModel::readTelegramFile(parser.value(radioFrames), &error);
        // Unlike a meter's file, a radio file that yields no frames is accepted; only an error
        // reported by the reader stops the program.
        if (!error.isEmpty()) {
            err << "gateway-sim: " << error << '\n';
            return 2;
        }
        for (const QByteArray &frame : frames)
            model.addWirelessFrame(frame);
    }
    const QString module = parser.value(radio).toLower();
    // Matching ignores case, and any other word, "foo" included, selects Telit.
    model.setRadio(module == QLatin1String("none")          ? MBusGatewayModel::Radio::None
                   : module == QLatin1String("radiocrafts") ? MBusGatewayModel::Radio::RadioCrafts
                                                            : MBusGatewayModel::Radio::Telit);
    model.setRefuseModes(parser.isSet(refuse));
    // toInt gives 0 for text that is not a number, so a bad --frame-interval sends the frames once
    // and a bad --answer-delay answers at once.
    face.setFrameInterval(parser.value(interval).toInt());
    face.setAnswerDelay(parser.value(delay).toInt());
    QString error;
    if (!face.listen(QHostAddress(parser.value(address)), quint16(parser.value(port).toUInt()), &error)) {
        err << "gateway-sim: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "gateway-sim: M-Bus port on " << parser.value(address) << ':' << face.port()
                        << Qt::endl;
    // Serving happens only inside the event loop, which runs until the application quits.
    return app.exec();
}
