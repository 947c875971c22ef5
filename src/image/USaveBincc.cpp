/*
 * Builds the gateway's 2048-byte configuration image from ParGen.xml and writes it to disk.
 * Build_Bank_Image reads the file and stops on a failed read. Otherwise it fills a BankParameters
 * record, first with Set_Bank_Defaults and then with Read_Bank_Parameters, which overwrites only
 * some fields, so that order matters. It then serialises the record through ImageWriter, which
 * appends little-endian fields and keeps the running byte sum stored at offset 2044. bankChecksum
 * reads that sum back, and Save_Bank_File puts the image on disk through writeFileAtomically.
 */
#include "image/USaveBincc.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

using ParGen::Key;

namespace {

// The position in the baud-rate list gives the rate; a position outside the list gives 9600.
constexpr std::array<quint32, 8> BaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr quint32 FallbackBaudRate = 9600;

// The port the gateway's service commands use and that the update job names as application port.
constexpr quint16 ApplicationPort = 5000;

// Codes for the serial-interface byte at image offset 97.
constexpr quint8 SerialRs232 = 0x41;
constexpr quint8 SerialRs485 = 0x40;

// Appends fields little-endian and keeps the running byte sum the image ends with.
class ImageWriter {
public:
    // Writes through operator[] and never grows the buffer, so the caller must size it to hold
    // start + BankLength first, as Serialize_Bank does.
    ImageWriter(QByteArray &buffer, qsizetype start) : buffer_(buffer), start_(start), pos_(start) {}

    void u8(quint8 value)
    {
        buffer_[pos_++] = char(value);
        // The sum cannot wrap for one image: 2044 bytes of at most 255 give at most 521220.
        sum_ += value;
    }
    void u16(quint16 value)
    {
        // Low byte first, and u32 writes its low half first: 125000 (0x0001E848) becomes 48 E8 01
        // 00.
        u8(quint8(value));
        u8(quint8(value >> 8));
    }
    void u32(quint32 value)
    {
        u16(quint16(value));
        u16(quint16(value >> 16));
    }
    template <std::size_t N> void bytes(const std::array<quint8, N> &values)
    {
        for (quint8 v : values)
            u8(v);
    }
    template <std::size_t N> void words(const std::array<quint16, N> &values)
    {
        for (quint16 v : values)
            u16(v);
    }
    template <std::size_t N> void longs(const std::array<quint32, N> &values)
    {
        for (quint32 v : values)
            u32(v);
    }
    template <std::size_t M, std::size_t N> void blocks(const std::array<std::array<quint8, N>, M> &values)
    {
        for (const auto &block : values)
            bytes(block);
    }
    void zeros(int count)
    {
        for (int i = 0; i < count; ++i)
            u8(0);
    }
    // Where the next field goes, counted from the image's start.
    qsizetype offset() const { return pos_ - start_; }
    quint32 sum() const { return sum_; }

private:
    QByteArray &buffer_;
    qsizetype start_;
    qsizetype pos_;
    quint32 sum_ = 0;
};

// Takes `first` and the three keys that follow it in ParGen's index order, keeping the low 8 bits
// of each integer.
void octets(std::array<quint8, 4> &field, const ParGen::ReadResult &read, Key first)
{
    for (int i = 0; i < 4; ++i)
        field[i] = quint8(read.integer(ParGen::keyAt(ParGen::index(first) + i)));
}

} // namespace

void Set_Bank_Defaults(BankParameters &bank)
{
    // Value-initialising zeroes every member, arrays included, before the non-zero defaults are
    // set.
    bank = BankParameters{};
    bank.fixed0 = 125000;
    bank.baudRate = FallbackBaudRate;
    bank.dataBits = 8;
    bank.applicationPort = 10000;
    bank.fixed54 = 10001;
    bank.fixed56 = 10001;
    bank.baudRate2 = FallbackBaudRate;
    bank.dataBits2 = 8;
}

void Read_Bank_Parameters(BankParameters &bank, const ParGen::ReadResult &parGen)
{
    // Returns before any field is touched, so the defaults stay in place.
    if (parGen.failed())
        return;
    // These hold for this variant whether or not the file exists.
    bank.applicationPort = ApplicationPort;
    bank.slaveOptions = 0;
    bank.fixed96 = 2;
    bank.serialInterface = SerialRs485;
    bank.reserved98 = 0;
    bank.reserved99 = 0;

    // A missing file reads as the builder's no-file values, which leave the defaults as they are.
    octets(bank.ipAddress, parGen, Key::PROFINET_IP1);
    octets(bank.subnetMask, parGen, Key::PROFINET_SM1);
    octets(bank.gateway, parGen, Key::PROFINET_GAT1);
    // With the gateway switched off, the field reads 255.255.255.255.
    if (!parGen.flag(Key::PROFINET_EN_GAT))
        bank.gateway.fill(255);

    // One byte per UTF-16 unit, its low 8 bits; a hand-made name longer than the field is cut to fit.
    const QString name = parGen.text(Key::PROFINET_NAME_STA);
    bank.stationName.fill(0);
    // Stops at the shorter of the name and the 16-byte field, so a name of exactly 16 units has no
    // terminating zero.
    for (qsizetype i = 0; i < name.size() && i < qsizetype(bank.stationName.size()); ++i)
        bank.stationName[i] = quint8(name[i].unicode());

    // Only the text "0" selects RS232; any other text, empty included, keeps RS485.
    bank.serialInterface =
        parGen.text(Key::MODBUS_SLAVE_SERIAL) == QLatin1String("0") ? SerialRs232 : SerialRs485;

    const qint32 baud = parGen.integer(Key::MODBUS_SLAVE_BAUDRATE);
    // A list position selects the rate: 7 gives 115200, while 8 or -1 gives 9600.
    bank.baudRate = baud >= 0 && baud < qint32(BaudRates.size()) ? BaudRates[baud] : FallbackBaudRate;
    bank.baudRate2 = bank.baudRate;

    bank.parity = quint16(parGen.integer(Key::MODBUS_SLAVE_PARITY));
    bank.parity2 = bank.parity;
    bank.slaveAddress = quint32(parGen.integer(Key::MODBUS_SLAVE_IDDEVICE));
    // slaveOptions was cleared above, so bit 0 reflects only this flag.
    if (parGen.flag(Key::MODBUS_SLAVE_READ_INPUT_REG))
        bank.slaveOptions |= 1;
    bank.bytesIn = quint32(parGen.integer(Key::MODBUS_SLAVE_NB_IN));
    bank.bytesOut = quint32(parGen.integer(Key::MODBUS_SLAVE_NB_OUT));
}

// A negative start is treated as 0. The Q_ASSERTs check the header's offsets in debug builds only.
qsizetype Serialize_Bank(const BankParameters &bank, qsizetype start, QByteArray &buffer)
{
    if (start < 0)
        start = 0;
    if (buffer.size() < start + BankLength)
        buffer.resize(start + BankLength);
    ImageWriter w(buffer, start);
    w.u32(bank.fixed0);
    w.u32(bank.reserved4);
    w.u32(bank.reserved8);
    w.u32(bank.baudRate);
    w.u16(bank.dataBits);
    w.u16(bank.parity);
    w.u32(bank.reserved20);
    w.u32(bank.slaveAddress);
    w.u32(bank.reserved28);
    w.u32(bank.reserved32);
    w.u32(bank.reserved36);
    Q_ASSERT(w.offset() == 40);
    w.bytes(bank.ipAddress);
    w.bytes(bank.subnetMask);
    w.bytes(bank.gateway);
    w.u16(bank.applicationPort);
    w.u16(bank.fixed54);
    w.u16(bank.fixed56);
    w.u16(bank.slaveOptions);
    w.u32(bank.baudRate2);
    w.u16(bank.dataBits2);
    w.u16(bank.parity2);
    w.longs(bank.reserved68);
    Q_ASSERT(w.offset() == 80);
    w.bytes(bank.stationName);
    w.u8(bank.fixed96);
    w.u8(bank.serialInterface);
    w.u8(bank.reserved98);
    w.u8(bank.reserved99);
    w.bytes(bank.reserved100);
    w.words(bank.reserved104);
    w.longs(bank.reserved108);
    Q_ASSERT(w.offset() == 116);
    w.u32(bank.bytesIn);
    w.u32(bank.bytesOut);
    w.u32(bank.reserved124);
    w.bytes(bank.reserved128);
    w.longs(bank.reserved132);
    Q_ASSERT(w.offset() == 256);
    w.bytes(bank.reserved256);
    w.longs(bank.reserved260);
    w.blocks(bank.reserved304);
    w.words(bank.reserved316);
    w.u32(bank.reserved320);
    w.longs(bank.reserved324);
    w.longs(bank.reserved352);
    w.blocks(bank.reserved440);
    Q_ASSERT(w.offset() == 488);
    // The gap at 488..1911 is written as zeros and still counts toward the sum, adding nothing to
    // it.
    w.zeros(1424);
    w.bytes(bank.reserved1912);
    w.u32(bank.reserved2040);
    Q_ASSERT(w.offset() == BankChecksumOffset);
    // The sum is taken before the checksum is written, so it covers bytes 0..2043 of the image and
    // not its own four bytes.
    const quint32 sum = w.sum();
    w.u32(sum);
    Q_ASSERT(w.offset() == BankLength);
    return start + BankLength;
}

// Reads the four bytes at 2044 of an image that starts at index 0. The loop goes from byte 2047
// down to 2044, so byte 2044 ends up as the lowest byte. An image shorter than BankLength gives 0.
quint32 bankChecksum(const QByteArray &image)
{
    if (image.size() < BankLength)
        return 0;
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(image[BankChecksumOffset + i]);
    return value;
}

BankImage Build_Bank_Image(const QString &parGenFile)
{
    BankImage image;
    const ParGen::ReadResult parGen = ParGen::readParGen(parGenFile, ParGen::Reader::Image);
    // The read status is recorded even when the read failed, so callers can tell how ParGen.xml
    // was found.
    image.source = parGen.status;
    if (parGen.failed()) {
        image.error = parGen.error;
        return image;
    }
    BankParameters bank;
    Set_Bank_Defaults(bank);
    Read_Bank_Parameters(bank, parGen);
    // The work buffer is larger than the image; end is BankLength, since serialising starts at 0,
    // and only those bytes are kept.
    QByteArray buffer(BankBufferSize, '\0');
    const qsizetype end = Serialize_Bank(bank, 0, buffer);
    image.bytes = buffer.left(end);
    return image;
}

bool Save_Bank_File(const QString &path, const QByteArray &image, QString *error)
{
    // Only the last level: a configuration folder that has gone is not brought back for an image.
    const QString folder = QFileInfo(path).absolutePath();
    // QDir::mkdir creates one level, so when the folder's parent is missing, saving fails with
    // this message.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: the folder %2 cannot be created")
                         .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder));
        return false;
    }
    return writeFileAtomically(path, image, error);
}
