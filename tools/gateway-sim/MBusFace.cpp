/*
 * Puts the M-Bus gateway model on a UDP socket and sets it up from the command line. Each datagram
 * read goes through the model. Its answers go back to the sender, either at once or after the
 * answer delay. When the model's radio starts listening, the sender of that datagram becomes the
 * peer, and a timer sends it the wireless frames once or repeatedly. MBusFaceOptions::apply()
 * turns the parsed options into meters, radio frames, the radio type and these timings, and hands
 * back the port to listen on.
 */
#include "MBusFace.h"

#include "Loopback.h"

#include <QCommandLineParser>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

MBusFace::MBusFace(QObject *parent)
    : QObject(parent), socket_(new QUdpSocket(this)), frames_(new QTimer(this))
{
    // Single-shot, so frames repeat only because sendFrames() restarts the timer when an interval
    // is set.
    frames_->setSingleShot(true);
    connect(frames_, &QTimer::timeout, this, [this] { sendFrames(); });
    connect(socket_, &QUdpSocket::readyRead, this, [this] { readPending(); });
}

bool MBusFace::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!isLoopbackOnly(address)) {
        if (error)
            *error = refusedAddressMessage(address.toString());
        return false;
    }
    if (!socket_->bind(address, port)) {
        if (error)
            *error = socket_->errorString();
        return false;
    }
    return true;
}

quint16 MBusFace::port() const
{
    return socket_->localPort();
}

void MBusFace::readPending()
{
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        const QList<QByteArray> answers = model_.handle(datagram.data());
        const QHostAddress sender = datagram.senderAddress();
        const quint16 senderPort = quint16(datagram.senderPort());
        for (const QByteArray &answer : answers) {
            // Each delayed answer gets its own timer, holding copies of the answer and the sender,
            // so it outlives this loop and the datagram.
            if (answerDelayMs_ > 0)
                QTimer::singleShot(answerDelayMs_, this, [this, answer, sender, senderPort] {
                    socket_->writeDatagram(answer, sender, senderPort);
                });
            else
                socket_->writeDatagram(answer, sender, senderPort);
        }
        // Only the step from not listening to listening (the answer to ATO) picks the peer and
        // arms the timer. Later datagrams while listening leave both alone. With an answer delay
        // of 50 ms, the first frames go out 70 ms after the request, which is 20 ms after the
        // delayed answer.
        if (model_.radioListening() && !wasListening_) {
            peer_ = sender;
            peerPort_ = senderPort;
            frames_->start(answerDelayMs_ + 20);
        }
        // A datagram that ends listening (+++ or leaving configuration mode) stops the frame timer
        // at once.
        wasListening_ = model_.radioListening();
        if (!wasListening_)
            frames_->stop();
        // Emitted after the answers have been sent or scheduled.
        emit requestHandled(datagram.data());
    }
}

void MBusFace::sendFrames()
{
    if (!model_.radioListening())
        return;
    for (const QByteArray &frame : model_.wirelessFrames())
        socket_->writeDatagram(frame, peer_, peerPort_);
    // Re-armed after the sends, so each round of frames follows the previous round by the
    // interval.
    if (frameIntervalMs_ > 0)
        frames_->start(frameIntervalMs_);
}

bool MBusFaceOptions::apply(const QCommandLineParser &parser, MBusFace &face, quint16 &listenPort,
                            QString &error) const
{
    bool ok = false;
    // Port 0 passes through unchanged as listenPort; the caller decides what it means.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        error = QStringLiteral("%1 is not a port").arg(parser.value(port));
        return false;
    }
    listenPort = quint16(portValue);
    MBusGatewayModel &model = face.model();
    for (const QString &meterText : parser.values(meter)) {
        // For 5:12345678:C:/m.txt the parts are 5, 12345678, C and /m.txt. The ID is read as hex
        // (0x12345678), and everything from the third part on is joined back, giving C:/m.txt.
        const QStringList parts = meterText.split(u':');
        bool okPrimary = false, okId = false;
        const int primary = parts.value(0).toInt(&okPrimary);
        const quint32 id = parts.value(1).toUInt(&okId, 16);
        QString readError;
        const QList<QByteArray> telegrams =
            parts.size() < 3 ? QList<QByteArray>()
                             : MBusGatewayModel::readTelegramFile(parts.mid(2).join(u':'), &readError);
        // A missing part, a primary outside 0..250, a non-hex ID, an unopenable file and a file
        // without telegrams all end here. readError is set only when the file could not be opened.
        if (!okPrimary || primary < 0 || primary > 250 || !okId || telegrams.isEmpty()) {
            error =
                QStringLiteral(
                    "--meter wants PRIMARY:ID:FILE with PRIMARY 0..250 and telegrams in FILE, not %1%2")
                    .arg(meterText, readError.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(readError));
            return false;
        }
        model.addWiredMeter(primary, id, telegrams);
    }
    if (parser.isSet(radioFrames)) {
        QString readError;
        const QList<QByteArray> frames =
            MBusGatewayModel::readTelegramFile(parser.value(radioFrames), &readError);
        // Only an unopenable file is refused; a file without frames simply adds none.
        if (!readError.isEmpty()) {
            error = readError;
            return false;
        }
        for (const QByteArray &frame : frames)
            model.addWirelessFrame(frame);
    }
    // Compared in lower case, so TELIT and Telit are accepted too.
    const QString module = parser.value(radio).toLower();
    if (module == QLatin1String("none"))
        model.setRadio(MBusGatewayModel::Radio::None);
    else if (module == QLatin1String("radiocrafts"))
        model.setRadio(MBusGatewayModel::Radio::RadioCrafts);
    else if (module == QLatin1String("telit"))
        model.setRadio(MBusGatewayModel::Radio::Telit);
    else {
        error = QStringLiteral("--radio is telit, radiocrafts or none, not %1").arg(module);
        return false;
    }
    model.setRefuseModes(parser.isSet(refuse));
    // toInt() gives 0 for text that is no number, which means frames once and no answer delay.
    face.setFrameInterval(parser.value(interval).toInt());
    face.setAnswerDelay(parser.value(delay).toInt());
    return true;
}
