/*
 * Runs one DCP request at a time over the transport. identify() or one of the Set-style calls
 * records what is pending, draws a fresh random Xid, sends the frame and starts the single-shot
 * timer, and busy() reports whether that timer is active. onFrame drops frames that don't match
 * the Xid and the local MAC, collects distinct Identify answers, or turns the first matching Set
 * answer into an Answer. onTimeout ends an Identify with the collected list or a Set with
 * NoAnswer. finishSet stops the timer and clears the pending state before it emits, so a slot
 * connected to setFinished can start the next request.
 */
#include "dcp/DcpClient.h"

#include <QRandomGenerator>

DcpClient::DcpClient(DcpTransport &transport, QObject *parent) : QObject(parent), transport_(transport)
{
    // Each request gets one wait, and busy() reads whether this timer runs, so a stopped or
    // expired timer frees the client.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DcpClient::onTimeout);
    connect(&transport_, &DcpTransport::frameReceived, this, &DcpClient::onFrame);
}

bool DcpClient::identify(int timeoutMs)
{
    if (busy() || !transport_.isOpen())
        return false;
    pending_ = Pending::Identify;
    // A new Xid for each request makes onFrame drop late answers to an earlier one.
    xid_ = QRandomGenerator::global()->generate();
    // The list holds only the current run's devices and is handed whole to identifyFinished.
    devices_.clear();
    transport_.send(
        Dcp::identifyAllRequest(transport_.localMac(), xid_, Dcp::responseDelayFactorFor(timeoutMs)));
    // The whole wait, always: devices spread their answers over it.
    timer_.start(timeoutMs);
    return true;
}

bool DcpClient::setStationName(const Dcp::Mac &device, const QByteArray &name, Dcp::Storage storage,
                               int timeoutMs)
{
    // The lambda captures by reference, which holds because startSet calls it at once, before this
    // call returns.
    return startSet(
        device,
        [&](quint32 xid) {
            return Dcp::setStationNameRequest(device, transport_.localMac(), xid, name, storage);
        },
        timeoutMs);
}

bool DcpClient::setIp(const Dcp::Mac &device, const Dcp::Ipv4Suite &ip, Dcp::Storage storage, int timeoutMs)
{
    return startSet(
        device,
        [&](quint32 xid) { return Dcp::setIpRequest(device, transport_.localMac(), xid, ip, storage); },
        timeoutMs);
}

bool DcpClient::signal(const Dcp::Mac &device, int timeoutMs)
{
    return startSet(
        device, [&](quint32 xid) { return Dcp::signalRequest(device, transport_.localMac(), xid); },
        timeoutMs);
}

bool DcpClient::startSet(const Dcp::Mac &device, const std::function<QByteArray(quint32)> &request,
                         int timeoutMs)
{
    if (busy() || !transport_.isOpen())
        return false;
    pending_ = Pending::Set;
    target_ = device;
    xid_ = QRandomGenerator::global()->generate();
    transport_.send(request(xid_));
    timer_.start(timeoutMs);
    return true;
}

void DcpClient::onFrame(const QByteArray &bytes)
{
    // Frames that arrive when nothing is pending are dropped, including answers that come after
    // the timeout.
    if (pending_ == Pending::None)
        return;
    const auto frame = Dcp::parseFrame(bytes);
    if (!frame || frame->xid != xid_ || frame->destination != transport_.localMac())
        return;
    if (pending_ == Pending::Identify) {
        const auto device = Dcp::parseIdentifyResponse(*frame);
        if (!device)
            return;
        // A device that answers twice is reported once; its first answer is kept.
        for (const Dcp::Device &known : std::as_const(devices_)) {
            if (known.mac == device->mac)
                return;
        }
        devices_.append(*device);
        emit deviceFound(*device);
        return;
    }
    // A Set answer must also come from the device that was addressed, not just carry the Xid.
    if (frame->source != target_)
        return;
    QString why;
    const auto response = Dcp::parseSetResponse(*frame, &why);
    if (!response) {
        // A malformed answer ends the request at once, as Refused with code 0xFF, rather than
        // waiting out the timer.
        finishSet({Outcome::Refused, 0xFF, QStringLiteral("malformed answer: %1").arg(why)});
        return;
    }
    if (response->serviceNotSupported) {
        finishSet({Outcome::NotSupported, 0, QStringLiteral("the device does not support this service")});
        return;
    }
    // The first nonzero error decides the outcome. parseSetResponse guarantees at least one
    // result, so Accepted means every item was accepted.
    for (const Dcp::SetResult &result : response->results) {
        if (result.error != 0) {
            finishSet({Outcome::Refused, result.error, Dcp::errorText(result.error)});
            return;
        }
    }
    finishSet({Outcome::Accepted, 0, Dcp::errorText(0)});
}

void DcpClient::onTimeout()
{
    // An Identify ends only here, after the full wait; a Set ends here only when no answer came.
    if (pending_ == Pending::Identify) {
        pending_ = Pending::None;
        emit identifyFinished(devices_);
        return;
    }
    if (pending_ == Pending::Set)
        finishSet({Outcome::NoAnswer, 0, QStringLiteral("the device did not answer")});
}

void DcpClient::finishSet(const Answer &answer)
{
    timer_.stop();
    pending_ = Pending::None;
    emit setFinished(answer);
}
