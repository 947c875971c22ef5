/*
 * Plays the M-Bus side of a gateway as plain request-to-answers logic. handle() records every
 * request and answers the mode commands itself. It passes everything else to handleRadio() in
 * configuration mode or to handleWired() in analyzer mode, and configuration mode wins when both
 * are on. handleWired() reads short and long frames and finds meters by primary address or through
 * the secondary-address selection kept in selected_. It cycles each meter's telegrams by the frame
 * count bit. handleRadio() keeps a command mode, the written registers and the listening flag that
 * the UDP face watches.
 */
#include "MBusGatewayModel.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QByteArray text(const char *s)
{
    return QByteArray(s);
}

bool isLongFrame(const QByteArray &b)
{
    // Only the first 68, the second 68 at index 3 and the closing 16 are checked here; length and
    // checksum are left to callers.
    return b.size() >= 6 && quint8(b[0]) == 0x68 && quint8(b[3]) == 0x68 && quint8(b[b.size() - 1]) == 0x16;
}

} // namespace

quint8 MBusGatewayModel::checksum(const QByteArray &bytes, int from, int to)
{
    // Sums the bytes from `from` to `to` inclusive, modulo 256 through quint8 wrap, and stops at
    // the array end. For C 53, A 05, CI 50 the sum is A8.
    quint8 sum = 0;
    for (int i = from; i <= to && i < bytes.size(); ++i)
        sum += quint8(bytes[i]);
    return sum;
}

QList<QByteArray> MBusGatewayModel::readTelegramFile(const QString &path, QString *error)
{
    QFile file(path);
    // Only an unopenable file sets error. An empty file, or one of comments only, gives an empty
    // list with error untouched, so callers must check for that themselves.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    QList<QByteArray> telegrams;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        QByteArray hex = trimmed;
        // Blanks inside a line are dropped, so 68 05 05 68 and 68050568 give the same bytes.
        hex.replace(' ', "").replace('\t', "").replace('\r', "");
        telegrams.append(QByteArray::fromHex(hex));
    }
    return telegrams;
}

void MBusGatewayModel::addWiredMeter(int primary, quint32 identification, const QList<QByteArray> &telegrams)
{
    WiredMeter meter;
    meter.primary = primary;
    meter.identification = identification;
    for (QByteArray t : telegrams) {
        // Patched only when the frame has room for the A field at 5, the identification at 7..10
        // and the checksum. Identification 0x12345678 is written 78 56 34 12, and the new checksum
        // covers index 4 up to the byte before it.
        if (isLongFrame(t) && t.size() >= 13) {
            t[5] = char(primary);
            for (int i = 0; i < 4; ++i)
                t[7 + i] = char((identification >> (8 * i)) & 0xFF);
            t[t.size() - 2] = char(checksum(t, 4, int(t.size()) - 3));
        }
        meter.telegrams.append(t);
    }
    meters_.append(meter);
}

QList<QByteArray> MBusGatewayModel::handle(const QByteArray &request)
{
    // Recorded before the silent check, so requests() also lists requests the gateway ignored.
    requests_.append(request);
    if (silent_)
        return {};
    // With refuseModes_ set, an enable command gets the unknown-command text and leaves its mode
    // off. Disabling is answered normally either way.
    const auto modeAnswer = [&](const char *answer) {
        return QList<QByteArray>{refuseModes_ ? text("\n\rUnknown command\n\r") : text(answer)};
    };
    if (request == "Zentiq_Enable_Analyzer_Mode") {
        analyzer_ = !refuseModes_;
        return modeAnswer("\n\rAnalyzer_Mode Enabled!\n\r");
    }
    if (request == "Zentiq_Disable_Analyzer_Mode") {
        analyzer_ = false;
        selected_.clear();
        return {text("\n\rAnalyzer_Mode Disabled!\n\r")};
    }
    if (request == "Zentiq_Enable_Configuration_Mode") {
        configuration_ = !refuseModes_;
        return modeAnswer("\n\rConfiguration_Mode Enabled!\n\r");
    }
    if (request == "Zentiq_Disable_Configuration_Mode") {
        // Leaving configuration mode also leaves the radio's command mode and ends listening,
        // which stops the face's frame timer.
        configuration_ = radioCommandMode_ = listening_ = false;
        return {text("\n\rConfiguration_Mode Disabled!\n\r")};
    }
    if (request == "Zentiq_Type_Radio_Module") {
        if (!configuration_ || radio_ == Radio::None)
            return {text("\n\rNONE\n\r")};
        return {text(radio_ == Radio::Telit ? "\n\rTELIT\n\r" : "\n\rRADIOCRAFTS\n\r")};
    }
    // When neither mode is on, a request that is no mode command gets no answer.
    if (configuration_)
        return handleRadio(request);
    if (analyzer_)
        return handleWired(request);
    return {};
}

QList<QByteArray> MBusGatewayModel::handleRadio(const QByteArray &request)
{
    // +++ works from any radio state and stops listening.
    if (request == "+++") {
        radioCommandMode_ = true;
        listening_ = false;
        return {text("OK\r")};
    }
    // Outside command mode, including while listening, other requests get no answer.
    if (!radioCommandMode_)
        return {};
    if (request == "ATR\r")
        return {text("OK\r")};
    if (request == "ATO\r") {
        radioCommandMode_ = false;
        listening_ = true;
        return {text("OK\r")};
    }
    // Only ATSn=v with decimal digits and a trailing carriage return is accepted; ATS5=3 stores 3
    // in register 5.
    static const QRegularExpression registerWrite(QStringLiteral("^ATS(\\d+)=(\\d+)\r$"));
    const auto match = registerWrite.match(QString::fromLatin1(request));
    if (!match.hasMatch())
        return {text("ERROR\r")};
    const int reg = match.captured(1).toInt();
    if (reg == refusedRegister_)
        return {text("ERROR\r")};
    // registers_ keeps the last value per register, while registerOrder_ keeps every write. So
    // ATS5=3 then ATS5=4 leaves 5 mapped to 4, with order 5, 5.
    registers_[reg] = match.captured(2).toInt();
    registerOrder_.append(reg);
    return {text("OK\r")};
}

QList<MBusGatewayModel::WiredMeter *> MBusGatewayModel::metersAt(int address)
{
    QList<WiredMeter *> found;
    // 253 reaches whatever the secondary-address selection picked, not a primary address. Any
    // other address matches every meter with that primary, so two meters added at one primary
    // collide.
    if (address == 253) {
        for (int i : selected_)
            found.append(&meters_[i]);
        return found;
    }
    for (WiredMeter &m : meters_)
        if (m.primary == address)
            found.append(&m);
    return found;
}

QByteArray MBusGatewayModel::nextTelegram(WiredMeter &meter, int c)
{
    if (meter.telegrams.isEmpty())
        return {};
    // A repeated frame count bit asks for the same telegram again; a toggled one for the next.
    if (meter.lastC >= 0 && c != meter.lastC)
        meter.next = (meter.next + 1) % int(meter.telegrams.size());
    // Recording C after the check means the first REQ_UD2 after a reset (lastC -1) gets telegram
    // `next` unchanged. With three telegrams, 7B, 5B, 5B, 7B, 5B give telegrams 0, 1, 1, 2, 0.
    meter.lastC = c;
    return meter.telegrams[meter.next];
}

QList<QByteArray> MBusGatewayModel::handleWired(const QByteArray &request)
{
    // Returned whenever more than one meter would answer at once.
    const auto collision = [] { return QList<QByteArray>{QByteArray::fromHex("E5E568")}; };
    // Short frames: SND_NKE (C 40) and REQ_UD2 (C 7B / 5B).
    if (request.size() == 5 && quint8(request[0]) == 0x10 && quint8(request[4]) == 0x16 &&
        quint8(request[3]) == quint8(quint8(request[1]) + quint8(request[2]))) {
        // The check byte is C plus A modulo 256, so a REQ_UD2 to address 5 is 10 7B 05 80 16.
        const int c = quint8(request[1]);
        const int a = quint8(request[2]);
        const QList<WiredMeter *> meters = metersAt(a);
        // SND_NKE rewinds each addressed meter's telegrams and forgets its frame count bit; at 255
        // it also drops the selection.
        if (c == 0x40) {
            for (WiredMeter *m : meters) {
                m->next = 0;
                m->lastC = -1;
            }
            if (a == 255)
                selected_.clear();
            // Broadcasts are not answered.
            return meters.isEmpty() || a == 255 ? QList<QByteArray>{}
                                                : QList<QByteArray>{QByteArray(1, char(0xE5))};
        }
        // Either value of the frame count bit makes a REQ_UD2. Two or more addressed meters give
        // the collision answer, and none gives silence.
        if (c == 0x7B || c == 0x5B) {
            if (meters.size() > 1)
                return collision();
            if (meters.isEmpty())
                return {};
            return {nextTelegram(*meters.first(), c)};
        }
        return {};
    }
    // L must equal the size minus 6, and the check byte must be the sum from C to the last data
    // byte. A frame failing either gets no answer.
    if (!isLongFrame(request) || request.size() < 9 || quint8(request[1]) != request.size() - 6 ||
        quint8(request[request.size() - 2]) != checksum(request, 4, int(request.size()) - 3))
        return {};
    const int ci = quint8(request[6]);
    const int a = quint8(request[5]);
    // Acknowledged with E5 like SND_NKE, but the telegram positions are left as they are.
    if (ci == 0x50) { // application reset
        const QList<WiredMeter *> meters = metersAt(a);
        return meters.isEmpty() || a == 255 ? QList<QByteArray>{}
                                            : QList<QByteArray>{QByteArray(1, char(0xE5))};
    }
    // The identification bytes at 7..10 come least significant first, and each nibble F is a
    // wildcard. So pattern 0x1234FFFF selects every meter whose identification starts with the
    // digits 1234.
    if (ci == 0x52 && a == 253 && request.size() >= 17) { // selection by secondary address
        quint32 pattern = 0;
        for (int i = 0; i < 4; ++i)
            pattern |= quint32(quint8(request[7 + i])) << (8 * i);
        selected_.clear();
        for (int i = 0; i < meters_.size(); ++i) {
            bool match = true;
            for (int nibble = 0; nibble < 8 && match; ++nibble) {
                const quint32 want = (pattern >> (4 * nibble)) & 0xF;
                match = want == 0xF || want == ((meters_[i].identification >> (4 * nibble)) & 0xF);
            }
            if (match)
                selected_.append(i);
        }
        if (selected_.isEmpty())
            return {text("NO_SLAVE\n\r")};
        // The selection is kept when several match, so a later REQ_UD2 to 253 collides too. A
        // single match is rewound and acknowledged with E5.
        if (selected_.size() > 1)
            return collision();
        meters_[selected_.first()].next = 0;
        meters_[selected_.first()].lastC = -1;
        return {QByteArray(1, char(0xE5))};
    }
    return {};
}
