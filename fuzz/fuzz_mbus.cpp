// Feeds arbitrary bytes to the M-Bus decoder the way a gateway would: the first byte picks the path, the
// rest is the telegram. Every telegram lives in a buffer of exactly its size, so a read past its end is an
// AddressSanitizer finding; the JSON of every decoded telegram must parse.

#include "mbus/MBusDecoder.h"
#include "mbus/MBusJson.h"

#include <QJsonDocument>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)); }
};

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void requireJson(const QByteArray &json)
{
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    require(error.error == QJsonParseError::NoError);
}

// Wraps the bytes into a long frame that passes the check, so that the records behind the fixed header
// are reached without the fuzzer having to find the checksum.
std::vector<quint8> longFrameAround(MBusBytes body)
{
    const std::size_t length = std::min<std::size_t>(body.size(), 255);
    std::vector<quint8> frame{0x68, quint8(length), quint8(length), 0x68};
    quint8 sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        frame.push_back(body[i]);
        sum = quint8(sum + body[i]);
    }
    frame.push_back(sum);
    frame.push_back(0x16);
    return frame;
}

void wired(MBusBytes telegram, const MBusDecodeContext &context)
{
    // A heap copy of exactly the telegram's size.
    const std::unique_ptr<quint8[]> copy(new quint8[telegram.size()]);
    std::copy(telegram.begin(), telegram.end(), copy.get());
    const MBusBytes bytes(copy.get(), telegram.size());

    QList<TSlave_MBus> slaves;
    bool last = true;
    const int index = Wired_Frame(slaves, -1, bytes, last, context);
    require((index == 0) == isValidLongFrame(bytes));
    require(longFrameProblem(bytes).isEmpty() == isValidLongFrame(bytes));
    if (index == 0) {
        // The same telegram again as the meter's further telegram.
        const qsizetype before = slaves[0].List_Var.size();
        require(Wired_Frame(slaves, 0, bytes, last, context) == 0);
        require(slaves[0].List_Var.size() == 2 * before);
    }
    requireJson(wiredTelegramJson(bytes, context));
}

void wireless(MBusBytes telegram, TRadioModule radio, const MBusDecodeContext &context)
{
    const std::unique_ptr<quint8[]> copy(new quint8[telegram.size()]);
    std::copy(telegram.begin(), telegram.end(), copy.get());
    const MBusBytes bytes(copy.get(), telegram.size());

    QList<TSlave_wMBus> slaves;
    const int first = Wireless_Frame(slaves, bytes, radio, context);
    require((first == 0) == wirelessFrameProblem(bytes).isEmpty());
    if (first == 0) {
        const QList<TVariable_MBus> records = slaves[0].List_Var;
        require(Wireless_Frame(slaves, bytes, radio, context) == 0 && slaves.size() == 1);
        require(slaves[0].List_Var.size() == records.size());
    }
    requireJson(wirelessTelegramJson(bytes, radio, context));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    const MBusBytes telegram(data + 1, size - 1);
    FixedClock clock;
    const MBusDecodeContext context{clock, QLocale::c(), (mode & 0x08) ? QLatin1Char(',') : QLatin1Char('.')};

    switch (mode & 0x03) {
    case 0:
        wired(telegram, context);
        break;
    case 1: {
        const std::vector<quint8> frame = longFrameAround(telegram);
        wired(frame, context);
        break;
    }
    case 2: {
        // Mostly keep the length byte consistent, so that the frame is accepted and its headers are read.
        std::vector<quint8> frame(telegram.begin(), telegram.end());
        if (!(mode & 0x10) && frame.size() >= 3 && frame.size() <= 258)
            frame[0] = quint8(frame.size() - 3);
        wireless(frame, (mode & 0x04) ? rmRadioCrafts : rmTelit, context);
        break;
    }
    default: {
        const std::unique_ptr<quint8[]> copy(new quint8[telegram.size()]);
        std::copy(telegram.begin(), telegram.end(), copy.get());
        QList<TVariable_MBus> records;
        Decode_Records(records, int(telegram.size()) - 1, MBusBytes(copy.get(), telegram.size()), context);
        break;
    }
    }
    return 0;
}
