/*
 * Unit tests for the M-Bus decoding library, covering the long-frame checks, record decoding, unit
 * tables, BCD and general number formatting, medium and manufacturer texts, wireless frames, the
 * fixture files and the command-line decoder with its JSON output. Helpers in the anonymous
 * namespace build checked wired frames and wireless frames from spaced hex text, decode a record
 * list through Wired_Frame with a fixed clock, and compare named record fields as text. Each
 * data-driven slot has a matching _data function that adds rows, and the slot fetches each row's
 * columns with QFETCH. The CLI tests start the built fabrion-cli from FABRION_BIN_DIR and read
 * fixtures under FABRION_TEST_DATA.
 */
#include "mbus/MBusDecoder.h"
#include "mbus/MBusJson.h"
#include "mbus/MBusTables.h"
#include "mbus/MBusValue.h"
#include "support/TestDoubles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// Turns spaced hex text such as "68 1B 1B" into raw bytes. The spaces are removed first, so
// QByteArray::fromHex receives one unbroken run of digit pairs.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A checked RSP_UD long frame around `records`: address 5, identification 12345678, manufacturer 0x6A91
// ("ZTQ"), version 1, medium 4, access number 0x2A, status 0x00.
QByteArray wiredFrame(const QByteArray &records, quint8 address = 5)
{
    // The body is the C field 0x08, the address byte and thirteen header bytes (CI 0x72 and the
    // fixed header), followed by the records. That makes 15 bytes plus the records, and the whole
    // frame is 21 bytes plus the records.
    QByteArray body = hex("08") + char(address) + hex("72 78 56 34 12 91 6A 01 04 2A 00 00 00") + records;
    // The checksum is the sum of every body byte modulo 256. The quint8 cast wraps each partial
    // sum, so a running total of 0x1A3 becomes 0xA3.
    quint8 sum = 0;
    for (char c : body)
        sum = quint8(sum + quint8(c));
    // Both L fields carry the body size. With one 0x2F filler, for example, the body is 16 bytes,
    // L is 0x10 and the frame is 22 bytes.
    const char length = char(body.size());
    // The layout is start 0x68, L, L, start 0x68, body, checksum and stop 0x16: six framing bytes
    // around the body.
    return QByteArray("\x68") + length + length + '\x68' + body + char(sum) + '\x16';
}

// A wireless frame as the gateway hands it over: length byte, `frame` and the radio module's two bytes.
QByteArray wirelessFrame(const QByteArray &frame, quint8 signal)
{
    // The leading length byte counts only `frame`, while the radio module's two trailing bytes sit
    // outside it. The wireless checks compare that byte plus 3 with the bytes received (see the
    // "length byte" row).
    return char(frame.size()) + frame + '\x00' + char(signal);
}

// Holds what decodeRecords returns: the records of the first slave and the value that Wired_Frame
// leaves in the last-telegram flag. The flag starts as true.
struct Decoded {
    QList<TVariable_MBus> records;
    bool last = true;
};

// Wraps `records` in a checked frame for address 5 and decodes it into a fresh, empty slave list,
// so a valid frame lands at index 0. Any other return, such as -1 for an invalid frame, leaves
// records empty. The locale is C, and `separator` is the decimal mark that ValueStr uses.
Decoded decodeRecords(const QByteArray &records, QChar separator = u'.')
{
    FixedClock clock;
    const MBusDecodeContext context{clock, QLocale::c(), separator};
    QList<TSlave_MBus> slaves;
    Decoded decoded;
    // Index -1 asks Wired_Frame to add a new slave rather than append records to a known one.
    const int index = Wired_Frame(slaves, -1, mbusBytes(wiredFrame(records)), decoded.last, context);
    if (index == 0)
        decoded.records = slaves[0].List_Var;
    return decoded;
}

// The fields a test names, as text.
QString field(const TVariable_MBus &v, const QString &name)
{
    // Maps each name a test may use to a lambda that reads that field of `v` as text. VIF is
    // printed in hex without a prefix, and the other numbers in decimal. The lambdas capture `v`
    // by reference, so the table is rebuilt on every call and lives only for the call.
    const QHash<QString, std::function<QString()>> fields{
        {"DIF", [&] { return v.DIF; }},
        {"DIFE", [&] { return v.DIFE; }},
        {"VIF", [&] { return QString::number(v.VIF, 16); }},
        {"VIFE", [&] { return v.VIFE; }},
        {"totdati", [&] { return v.totdati; }},
        {"dato_A", [&] { return QString::number(v.dato_A); }},
        {"dato_B", [&] { return QString::number(v.dato_B); }},
        {"storage", [&] { return QString::number(v.storage_number); }},
        {"tariff", [&] { return QString::number(v.tarif); }},
        {"subunit", [&] { return QString::number(v.device); }},
        {"numdife", [&] { return QString::number(v.numdife); }},
        {"function", [&] { return v.FunctionFieldStr; }},
        {"DataFieldStr", [&] { return v.DataFieldStr; }},
        {"descdim", [&] { return v.descdim; }},
        {"nbyte", [&] { return QString::number(v.nbyte); }},
        {"casovif", [&] { return QString::number(v.casovif); }},
        {"vifvalue", [&] { return QString::number(v.vifvalue); }},
        {"PrinVIFE", [&] { return QString::number(v.PrinVIFE); }},
        {"VIF_ASCII", [&] { return v.VIF_ASCII; }},
        {"unit", [&] { return v.Desc_Type_Data; }},
        {"type", [&] { return QString::number(v.type_data); }},
        {"ext", [&] { return QString::number(v.Type_Data_Vife); }},
        {"value", [&] { return v.ValueStr; }},
        {"errata", [&] { return QString::number(v.errata); }},
        {"sterror", [&] { return v.sterror; }},
    };
    const auto found = fields.find(name);
    // An unknown name gives a visible placeholder instead of an exception, so QCOMPARE fails and
    // the message shows which name was wrong.
    return found == fields.end() ? QStringLiteral("<no field %1>").arg(name) : found.value()();
}

// Each expected item is "name=value". The actual text is rebuilt in the same form, so a failure
// prints both strings whole. An item without '=' makes indexOf return -1 and left(-1) return the
// whole item, so that comparison always fails. A failing QCOMPARE returns only from this helper,
// which skips the remaining items of that record.
void compareFields(const TVariable_MBus &record, const QStringList &expected)
{
    for (const QString &item : expected) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString name = item.left(equals);
        QCOMPARE(name + QLatin1Char('=') + field(record, name), item);
    }
}

// Reads one telegram per line from a fixture file. An unreadable file yields an empty list, and
// the callers' count checks then fail. Blank lines and lines beginning with '#' are skipped, and
// every other line is trimmed and parsed as spaced hex.
QList<QByteArray> fixtureTelegrams(const QString &name)
{
    QFile file(QStringLiteral(FABRION_TEST_DATA "/mbus/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> telegrams;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            telegrams.append(hex(line.trimmed().constData()));
    return telegrams;
}

} // namespace

// The slots fall into groups: wired frames, record decoding, unit tables and number formatting,
// medium and manufacturer texts, wireless frames, and fixtures with the CLI. Each X_data slot
// supplies rows that QtTest feeds to slot X.
class TestMBus : public QObject {
    Q_OBJECT

private slots:
    void longFrameCheck_data();
    void longFrameCheck();
    void wiredFixedHeader();
    void furtherTelegramAppendsToKnownMeter();

    void records_data();
    void records();
    void recordCountAndResult_data();
    void recordCountAndResult();
    void longChainsAndTextsStopAtTheirLimits();
    void truncatedRecordsStayInsideTheTelegram_data();
    void truncatedRecordsStayInsideTheTelegram();
    void decodingDependsOnlyOnTheTelegram();

    void valueUnit_data();
    void valueUnit();
    void everyTableRowIsReachable();
    void bcdToInt_data();
    void bcdToInt();
    void generalFormat_data();
    void generalFormat();

    void mediumAndManufacturer_data();
    void mediumAndManufacturer();

    void wirelessFrames_data();
    void wirelessFrames();
    void wirelessKnownMeter();
    void wirelessRejectsInconsistentFrames_data();
    void wirelessRejectsInconsistentFrames();

    void composedFixturesDecodeCleanly();
    void cliPrintsOneJsonObjectPerTelegram();
    void cliReportsInvalidTelegrams();
    void jsonEscapesTextValues();
};

// Starts from one valid frame and changes a single byte per row: index 0 and 3 are the start
// bytes, 1 and 2 the L fields, the last byte the stop byte and the one before it the checksum.
void TestMBus::longFrameCheck_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("valid");
    const QByteArray good = wiredFrame(hex("04 13 39 30 00 00"));
    QTest::newRow("valid") << good << true;
    QByteArray changed = good;
    changed[0] = 0x10;
    QTest::newRow("first start byte") << changed << false;
    changed = good;
    changed[3] = 0x67;
    QTest::newRow("second start byte") << changed << false;
    changed = good;
    // Only the second L field is incremented, so the two L fields disagree while the checksum and
    // everything else stay intact.
    changed[2] = char(changed[2] + 1);
    QTest::newRow("length bytes differ") << changed << false;
    changed = good;
    changed[changed.size() - 1] = 0x17;
    QTest::newRow("stop byte") << changed << false;
    changed = good;
    changed[changed.size() - 2] = char(changed[changed.size() - 2] + 1);
    QTest::newRow("checksum") << changed << false;
    changed = good;
    // Both L fields become 0x7F, which is equal but far from the real body length. The frame still
    // counts as valid, so this check compares the two L fields with each other and not with the
    // frame size.
    changed[1] = changed[2] = 0x7F;
    QTest::newRow("L field not compared with the length") << changed << true;
    // A long frame needs a record byte after its fixed header: 22 bytes at least.
    QTest::newRow("22 bytes, one filler") << wiredFrame(hex("2F")) << true;
    // With no records the frame is 4 + 15 + 2 = 21 bytes, one short of the minimum.
    QTest::newRow("21 bytes, no records") << wiredFrame({}) << false;
}

// Four views must agree: isValidLongFrame, an empty longFrameProblem text, Wired_Frame's return (0
// for a new slave, -1 on rejection) and whether a slave was added.
void TestMBus::longFrameCheck()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, valid);
    QCOMPARE(isValidLongFrame(mbusBytes(frame)), valid);
    QCOMPARE(longFrameProblem(mbusBytes(frame)).isEmpty(), valid);
    FixedClock clock;
    QList<TSlave_MBus> slaves;
    bool last = false;
    QCOMPARE(Wired_Frame(slaves, -1, mbusBytes(frame), last, MBusDecodeContext(clock)), valid ? 0 : -1);
    QCOMPARE(slaves.size(), valid ? 1 : 0);
}

void TestMBus::wiredFixedHeader()
{
    FixedClock clock;
    QLocale german(QLocale::German, QLocale::Germany);
    // A German locale together with ',' as the separator makes the 32-bit value 0x3039 = 12345,
    // scaled by 10^-3, read "12,345".
    const MBusDecodeContext context{clock, german, u','};
    QList<TSlave_MBus> slaves;
    bool last = false;
    QByteArray frame = wiredFrame(hex("04 13 39 30 00 00"), 0x0B);
    QCOMPARE(Wired_Frame(slaves, -1, mbusBytes(frame), last, context), 0);
    QVERIFY(last);
    const TSlave_MBus &s = slaves[0];
    QCOMPARE(s.Primary_Addresss, 0x0B);
    QCOMPARE(s.Secondary_Addresss, QStringLiteral("12345678"));
    QCOMPARE(s.Manufacture, 0x6A91);
    QCOMPARE(s.descManufacture, QStringLiteral("ZTQ"));
    QCOMPARE(s.Version, 1);
    QCOMPARE(s.Medium, 4);
    QCOMPARE(s.descmedium, QStringLiteral("Heat (outlet)"));
    QCOMPARE(s.Status, 0);
    QCOMPARE(s.List_Var.size(), 1);
    const TVariable_MBus &v = s.List_Var[0];
    QCOMPARE(v.ValueStr, QStringLiteral("12,345"));
    // The moment of decoding comes from the caller's clock, in the caller's locale; the time without the
    // zone's name that the locale's long format adds.
    QCOMPARE(v.datagiorno, QStringLiteral("14.03.26"));
    QCOMPARE(v.tempo, QStringLiteral("09:26:53"));
    QVERIFY(v.Enable);

    // Identification digits as decimal digits: no leading zeros beyond two digits.
    frame = wiredFrame(hex("2F"));
    // Replaces the identification bytes 78 56 34 12 with 45 23 01 00, which is the BCD number
    // 00012345 in little-endian order.
    frame[7] = 0x45;
    frame[8] = 0x23;
    frame[9] = 0x01;
    frame[10] = 0x00;
    // Corrects the checksum in place instead of rebuilding the frame. It adds the new bytes (0x69
    // in total) and subtracts the old ones (0x114 in total), and the char arithmetic keeps the
    // result modulo 256.
    frame[frame.size() - 2] =
        char(frame[frame.size() - 2] + 0x45 + 0x23 + 0x01 - (0x78 + 0x56 + 0x34 + 0x12));
    // The list already holds the first meter, so index -1 appends a second slave and returns 1.
    QCOMPARE(Wired_Frame(slaves, -1, mbusBytes(frame), last, context), 1);
    QCOMPARE(slaves[1].Secondary_Addresss, QStringLiteral("12345"));
    // Secondary addresses print as decimal digits padded to at least two, so 5 becomes "05" and 0
    // becomes "00".
    QCOMPARE(secondaryAddressText(5), QStringLiteral("05"));
    QCOMPARE(secondaryAddressText(0), QStringLiteral("00"));
}

void TestMBus::furtherTelegramAppendsToKnownMeter()
{
    FixedClock clock;
    const MBusDecodeContext context{clock};
    QList<TSlave_MBus> slaves;
    bool last = true;
    // The record list ends with DIF 0x1F, so Wired_Frame reports that another telegram follows.
    QCOMPARE(Wired_Frame(slaves, -1, mbusBytes(wiredFrame(hex("04 13 01 00 00 00 1F"))), last, context), 0);
    QVERIFY(!last);
    // The second telegram answers from another address byte; the meter keeps its header.
    QCOMPARE(Wired_Frame(slaves, 0, mbusBytes(wiredFrame(hex("04 13 02 00 00 00"), 9)), last, context), 0);
    QVERIFY(last);
    QCOMPARE(slaves.size(), 1);
    // The primary address still comes from the first telegram's header, not from the second
    // telegram's address byte 9.
    QCOMPARE(slaves[0].Primary_Addresss, 5);
    QCOMPARE(slaves[0].List_Var.size(), 2);
    QCOMPARE(slaves[0].List_Var[0].ValueStr, QStringLiteral("0.001"));
    QCOMPARE(slaves[0].List_Var[1].ValueStr, QStringLiteral("0.002"));
    // Index 1 with only one slave in the list makes even a valid frame return -1.
    QCOMPARE(Wired_Frame(slaves, 1, mbusBytes(wiredFrame(hex("2F"))), last, context), -1);
}

// Each row gives the record bytes, the index of the record to check and the expected fields. VIF
// 0x13 scales by 10^-3 (see "volume 10^-3" in valueUnit_data), so a raw 1 reads "0.001".
void TestMBus::records_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");

    // Data information: DIFE chains.
    QTest::newRow("one DIFE with tariff 1")
        << hex("84 10 03 01 00 00 00") << 0
        << QStringList{"storage=0", "tariff=1", "subunit=0", "DIFE=$10 ", "numdife=1", "DIF=$84"};
    // The DIF storage bit 0x40 supplies storage bit 0, and the DIFE's low nibble 0xF fills bits 1
    // to 4: 1 + 15 * 2 = 31.
    QTest::newRow("storage bit and DIFE storage nibble")
        << hex("C4 0F 03 01 00 00 00") << 0 << QStringList{"storage=31", "tariff=0", "subunit=0"};
    // DIFE 0xD2 gives storage nibble 2, tariff 1 and subunit 1, and 0x63 gives nibble 3, tariff 2
    // and subunit 1. Storage is (2 << 1) + (3 << 5) = 100, tariff is 1 + (2 << 2) = 9 and subunit
    // is 1 + (1 << 1) = 3.
    QTest::newRow("DIFE chain, first DIFE least significant")
        << hex("84 D2 63 03 01 00 00 00") << 0
        << QStringList{"storage=100", "tariff=9", "subunit=3", "DIFE=$D2 $63 ", "numdife=2"};
    QTest::newRow("DIF 0x44 is a record with the storage bit")
        << hex("44 13 10 00 00 00") << 0
        << QStringList{"storage=1", "value=0.016", "function=Istantaneous value"};
    // Bits 4 and 5 of the DIF select the function, with 0x14 for maximum, 0x24 for minimum and
    // 0x34 for the error state. The row checks the third record: raw 3 gives 0.003.
    QTest::newRow("function fields") << hex("14 13 01 00 00 00 24 13 02 00 00 00 34 13 03 00 00 00") << 2
                                     << QStringList{"function=Value during error state", "value=0.003"};
    QTest::newRow("maximum value") << hex("14 13 01 00 00 00") << 0 << QStringList{"function=Maximum value"};
    QTest::newRow("minimum value") << hex("24 13 01 00 00 00") << 0 << QStringList{"function=Minimum value"};

    // Data fields: count, wordings and value of each.
    QTest::newRow("data field 0") << hex("00 13 04 13 01 00 00 00") << 0
                                  << QStringList{"DataFieldStr=", "descdim=No data", "nbyte=0", "value=0",
                                                 "totdati="};
    // 0xFF read as a signed 8-bit value is -1, which becomes -0.001 after scaling.
    QTest::newRow("data field 1, signed")
        << hex("01 13 FF") << 0
        << QStringList{"DataFieldStr=8 Bit Integer", "descdim=8 Bit Integer", "nbyte=1", "value=-0.001"};
    // The bytes 00 80 in little-endian order give 0x8000, which as signed 16 bits is -32768, shown
    // as -32.768.
    QTest::newRow("data field 2, signed")
        << hex("02 13 00 80") << 0 << QStringList{"DataFieldStr=16 Bit Integer", "nbyte=2", "value=-32.768"};
    // A 24-bit value takes its sign from bit 7 of the third byte: 0x800000 becomes -8388608.
    QTest::newRow("data field 3, sign from byte 2")
        << hex("03 13 00 00 80") << 0
        << QStringList{"DataFieldStr=24 Bit Integer", "nbyte=3", "value=-8388.608"};
    QTest::newRow("data field 3, positive")
        << hex("03 13 FF FF 7F") << 0 << QStringList{"value=8388.607", "dato_A=8388607"};
    // totdati lists the data bytes as hex in the order received. dato_A holds the low 32 bits and
    // dato_B the rest, zero here.
    QTest::newRow("data field 4") << hex("04 13 39 30 00 00") << 0
                                  << QStringList{"DataFieldStr=32 Bit Integer",
                                                 "nbyte=4",
                                                 "value=12.345",
                                                 "totdati=39300000",
                                                 "dato_A=12345",
                                                 "dato_B=0"};
    // The bytes 00 00 A4 41 in little-endian order are the IEEE single-precision value 0x41A40000
    // = 20.5, and VIF 0x2B leaves it unscaled.
    QTest::newRow("data field 5, real")
        << hex("05 2B 00 00 A4 41") << 0
        << QStringList{"DataFieldStr=32 Bit Real", "descdim=32 Bit real", "nbyte=4", "value=20.5"};
    QTest::newRow("data field 5, real times 10^-3")
        << hex("05 13 00 00 A4 41") << 0 << QStringList{"value=0.0205"};
    // 21.60504150390625 exactly: the sixteenth digit 5 rounds up, as for an integer of the same digits.
    QTest::newRow("data field 5, real half way rounds up")
        << hex("05 5F 20 D7 AC 41") << 0 << QStringList{"value=21.6050415039063"};
    QTest::newRow("data field 5, negative real half way rounds away from zero")
        << hex("05 5F 20 D7 AC C1") << 0 << QStringList{"value=-21.6050415039063"};
    // In a 48-bit field, the bytes FE FF FF FF FF FF are -2. dato_A is the low 32 bits read as
    // signed, -2, and dato_B the high 16 bits unsigned, 0xFFFF = 65535.
    QTest::newRow("data field 6, sign from byte 5")
        << hex("06 03 FE FF FF FF FF FF") << 0
        << QStringList{"DataFieldStr=48 Bit Integer", "nbyte=6", "value=-2", "dato_A=-2", "dato_B=65535"};
    // The high 32 bits are 0x80000000, which is -2147483648 as signed. The value prints in E
    // notation rounded to fifteen significant digits.
    QTest::newRow("data field 7, most negative")
        << hex("07 03 00 00 00 00 00 00 00 80") << 0
        << QStringList{"DataFieldStr=64 Bit Integer", "nbyte=8", "value=-9.22337203685478E18",
                       "dato_B=-2147483648"};
    // Data field 9 is one BCD byte: 0x42 gives 42, scaled to 0.042.
    QTest::newRow("data field 9") << hex("09 13 42") << 0
                                  << QStringList{"DataFieldStr=2 Digit BCD", "descdim=2 digit BCD", "nbyte=1",
                                                 "value=0.042"};
    // The BCD bytes 25 01 read last byte first give 0125, so 125, which VIF 0x5A scales to 12.5.
    QTest::newRow("data field 10") << hex("0A 5A 25 01") << 0
                                   << QStringList{"DataFieldStr=4 Digit BCD", "nbyte=2", "value=12.5"};
    QTest::newRow("data field 11") << hex("0B 3B 50 01 00") << 0
                                   << QStringList{"DataFieldStr=6 Digit BCD", "nbyte=3", "value=0.15"};
    QTest::newRow("data field 12") << hex("0C 13 78 56 34 12") << 0
                                   << QStringList{"DataFieldStr=8 Digit BCD", "nbyte=4", "value=12345.678"};
    // A top nibble of F marks a negative BCD number. The remaining digits 2345678 become
    // -2345.678.
    QTest::newRow("data field 12, negative BCD")
        << hex("0C 13 78 56 34 F2") << 0 << QStringList{"value=-2345.678"};
    // Twelve BCD digits read last byte first give 123456789012, which becomes 123456789.012 after
    // scaling by 10^-3.
    QTest::newRow("data field 14") << hex("0E 13 12 90 78 56 34 12") << 0
                                   << QStringList{"DataFieldStr=12 Digit BCD", "descdim=12 digit BCD",
                                                  "nbyte=6", "value=123456789.012"};
    // Data field 0x0D has variable length. The length byte 0x03 announces three ASCII characters,
    // which are received last character first and shown reversed, while totdati keeps the order
    // received.
    QTest::newRow("ASCII string, reading order")
        << hex("0D 78 03 43 42 41") << 0
        << QStringList{"DataFieldStr=Variable Length - ASCII String with 3characters",
                       "descdim=Variable length: ASCII string with 3 characters",
                       "nbyte=3",
                       "value=ABC",
                       "unit=Fabrication No",
                       "totdati=434241"};
    // A length byte of 0xC0 plus n gives a positive BCD number of n bytes. Here n is 3, so 123456
    // becomes 123.456.
    QTest::newRow("positive BCD of variable length")
        << hex("0D 13 C3 56 34 12") << 0
        << QStringList{"DataFieldStr=Variable Length - Positive BCD Number with 6 digits",
                       "descdim=Variable length: Positive BCD number with 3 *2 digits", "nbyte=3",
                       "value=123.456"};
    // 0xD0 plus n gives a negative BCD number: the two bytes 50 01 give 150, so -0.15.
    QTest::newRow("negative BCD of variable length")
        << hex("0D 13 D2 50 01") << 0
        << QStringList{"DataFieldStr=Variable Length - Negative BCD Number with 4 digits",
                       "descdim=Variable length: Negative BCD number with 2 *2 digits", "value=-0.15"};
    // 0xE0 plus n gives a binary number of n bytes. It is listed with the value 0.
    QTest::newRow("binary of variable length has no value")
        << hex("0D 13 E2 50 01") << 0
        << QStringList{"DataFieldStr=Variable Length - Binary Number with 2 Bytes",
                       "descdim=Variable length: Binary number with 2 bytes", "nbyte=2", "value=0"};
    // 0xF4 consumes exactly four bytes, so the following record starts in the right place and
    // decodes as 0.001.
    QTest::newRow("0xF4 is a real of four bytes")
        << hex("0D 13 F4 00 00 A4 41 04 13 01 00 00 00") << 1 << QStringList{"value=0.001"};
    QTest::newRow("variable-length real")
        << hex("0D 13 F4 00 00 A4 41") << 0
        << QStringList{"DataFieldStr=Variable Length - Floating Point Number with 4 Bytes",
                       "descdim=Variable length: Floating Point number with 4 bytes", "nbyte=4", "value=0"};
    // The reserved length byte 0xFB consumes no data and marks the record with an error. Decoding
    // then goes on with the next byte as a new DIF.
    QTest::newRow("reserved length byte is listed, the loop goes on")
        << hex("0D 13 FB 04 13 07 00 00 00") << 0
        << QStringList{"DataFieldStr=Variable Length - Reserved", "descdim=Variable length: Reserved",
                       "nbyte=0", "errata=1", "sterror=Non analizabile"};
    QTest::newRow("record after the reserved length byte")
        << hex("0D 13 FB 04 13 07 00 00 00") << 1 << QStringList{"value=0.007", "errata=0"};

    // Value information bytes as the record keeps them.
    QTest::newRow("primary VIF") << hex("04 13 01 00 00 00") << 0
                                 << QStringList{"casovif=0", "vifvalue=19", "PrinVIFE=-1", "VIFE="};
    // After VIF 0xFD, casovif is 1, and vifvalue and PrinVIFE both come from the first VIFE, 0x17
    // = 23.
    QTest::newRow("VIF 0xFD") << hex("01 FD 17 05") << 0
                              << QStringList{"casovif=1", "vifvalue=23", "PrinVIFE=23", "VIFE=$17 "};
    QTest::newRow("VIF 0xFB") << hex("02 FB 1B BD 01") << 0 << QStringList{"casovif=2", "vifvalue=27"};
    // VIF 0xFF gives casovif 100 and a record without a type code (65535) or a table value, while
    // its VIFE stays listed.
    QTest::newRow("manufacturer VIF")
        << hex("02 FF 05 01 00") << 0
        << QStringList{"casovif=100", "vifvalue=-1", "unit=Manufacturer Specific", "type=65535", "VIFE=$05 "};
    // vifvalue keeps the whole VIF byte 0x93 = 147, including its extension bit, and PrinVIFE is
    // the first VIFE 0xBB = 187.
    QTest::newRow("VIF with extension, first VIFE")
        << hex("04 93 BB 22 01 00 00 00") << 0
        << QStringList{"vifvalue=147", "PrinVIFE=187", "VIFE=$BB $22 "};
    // 0x7B without an extension bit gives type 19 with an empty unit, and the data byte 5 stays
    // unscaled.
    QTest::newRow("0x7B without extension")
        << hex("01 7B 05") << 0 << QStringList{"vifvalue=-1", "type=19", "unit=", "value=5"};

    // Plain-text units keep the numeric value of their data field.
    QTest::newRow("plain-text unit, 16-bit value")
        << hex("02 FC 03 48 52 25 74 D4 11") << 0
        << QStringList{"casovif=101",
                       "VIF_ASCII=%RH",
                       "VIFE=$74 ",
                       "value=4564",
                       "unit=Vif in following String - Moltiplicative Correction Factor: 10^(-2)",
                       "type=21",
                       "ext=103"};
    // 0x7C is the plain-text VIF without an extension bit, so no VIFE follows the text. The data
    // 0x012C becomes 300.
    QTest::newRow("plain-text unit 0x7C without VIFE")
        << hex("02 7C 03 73 2F 6C 2C 01") << 0
        << QStringList{"VIF_ASCII=l/s", "value=300", "unit=Vif in following String", "vifvalue=-1"};
    // Both the unit text and the value text are received reversed.
    QTest::newRow("plain-text unit with a text value")
        << hex("0D 7C 02 42 41 03 43 42 41") << 0 << QStringList{"VIF_ASCII=AB", "value=ABC"};
}

void TestMBus::records()
{
    QFETCH(QByteArray, records);
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    const Decoded decoded = decodeRecords(records);
    QVERIFY2(index < decoded.records.size(), qPrintable(QString::number(decoded.records.size())));
    compareFields(decoded.records[index], expected);
}

// Each row gives the ValueStr of every record in order and the last-telegram flag.
void TestMBus::recordCountAndResult_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("last");

    // DIF 0x1F announces more records in a further telegram. The bytes after it are not decoded,
    // and the flag becomes false.
    QTest::newRow("DIF 0x1F: more records")
        << hex("04 13 01 00 00 00 1F 55 66") << QStringList{"0.001"} << false;
    // DIF 0x0F starts manufacturer data, which is not decoded as records. This telegram counts as
    // the last one.
    QTest::newRow("DIF 0x0F: manufacturer data")
        << hex("04 13 01 00 00 00 0F 04 13") << QStringList{"0.001"} << true;
    // Filler bytes 0x2F are skipped wherever they occur between records.
    QTest::newRow("fillers between records")
        << hex("2F 04 13 01 00 00 00 2F 2F 04 13 02 00 00 00") << QStringList{"0.001", "0.002"} << true;
    QTest::newRow("trailing fillers") << hex("04 13 01 00 00 00 2F 2F 2F") << QStringList{"0.001"} << true;
    QTest::newRow("special function DIF 0x3F ends the loop")
        << hex("04 13 01 00 00 00 3F 13 04 13 02 00 00 00") << QStringList{"0.001"} << true;
    QTest::newRow("special function DIF 0x7F ends the loop")
        << hex("04 13 01 00 00 00 7F 13 04 13 02 00 00 00") << QStringList{"0.001"} << true;
    QTest::newRow("DIF 0x54 is an ordinary record")
        << hex("54 13 01 00 00 00 04 13 02 00 00 00") << QStringList{"0.001", "0.002"} << true;
    // 0x8F has its extension bit set, so the DIFE 01 is read with it. Both are skipped, and
    // decoding resumes at 04 13.
    QTest::newRow("DIF 0x8F with its DIFE is skipped")
        << hex("8F 01 13 04 13 02 00 00 00") << QStringList{"0.002"} << true;
    // DIF 0x08 ends the loop, so the record after it is never listed.
    QTest::newRow("selection for readout ends the loop")
        << hex("04 13 01 00 00 00 08 13 04 13 02 00 00 00") << QStringList{"0.001"} << true;
    // VIF 0x7E ends the loop at the second record, even though data bytes follow it.
    QTest::newRow("VIF 0x7E ends the loop")
        << hex("04 13 01 00 00 00 04 7E 02 00 00 00 04 13 03 00 00 00") << QStringList{"0.001"} << true;
    QTest::newRow("VIF 0xFE ends the loop")
        << hex("04 13 01 00 00 00 04 FE 00 02 00 00 00 04 13 03 00 00 00") << QStringList{"0.001"} << true;
    // An empty record area gives no records and leaves the flag true.
    QTest::newRow("no records") << QByteArray() << QStringList{} << true;
}

void TestMBus::recordCountAndResult()
{
    QFETCH(QByteArray, records);
    QFETCH(QStringList, values);
    QFETCH(bool, last);
    const Decoded decoded = decodeRecords(records);
    QStringList actual;
    for (const TVariable_MBus &v : decoded.records)
        actual.append(v.ValueStr);
    QCOMPARE(actual, values);
    QCOMPARE(decoded.last, last);
}

void TestMBus::longChainsAndTextsStopAtTheirLimits()
{
    // Eleven DIFEs: the chain stops at ten and the eleventh byte is read as the VIF.
    Decoded d = decodeRecords(hex("84 81 81 81 81 81 81 81 81 81 81 81 13 01 00 00 00"));
    QCOMPARE(d.records.size(), 1);
    QCOMPARE(d.records[0].numdife, 10);
    // The ten kept DIFEs each print as "$81 ", four characters apiece: 40 in all.
    QCOMPARE(d.records[0].DIFE.size(), 40);
    QCOMPARE(d.records[0].VIF, 0x81);
    // Each DIFE adds a storage nibble of 1 at bits 1, 5, 9 and so on, which gives 0x1111111111
    // shifted left by one.
    QCOMPARE(d.records[0].storage_number, qint64(0x1111111111) * 2);

    // Ten DIFEs with tariff bits 3 each: twenty bits of tariff survive.
    d = decodeRecords(hex("84 B0 B0 B0 B0 B0 B0 B0 B0 B0 30 13 01 00 00 00"));
    // Each DIFE contributes two tariff bits, both set by 0xB0 and 0x30: 10 * 2 = 20 bits, 0xFFFFF.
    QCOMPARE(d.records[0].tarif, quint32(0xFFFFF));

    // Eleven VIFEs: ten are kept, the eleventh byte starts the data.
    d = decodeRecords(hex("01 93 80 80 80 80 80 80 80 80 80 80 80"));
    QCOMPARE(d.records.size(), 1);
    QCOMPARE(d.records[0].VIFE.size(), 40);
    // Data field 1 takes one byte, so the eleventh 0x80 is the data and the record decodes without
    // an error.
    QCOMPARE(d.records[0].totdati, QStringLiteral("80"));
    QVERIFY(!d.records[0].errata);

    // A 200-character unit keeps 192 characters and the loop goes on after the whole text.
    QByteArray text(200, 'x');
    text[0] = 'a'; // the first character received is the last one read
    text[199] = 'z';
    // The length byte 0xC8 announces 200 characters. Because 0xFC carries the extension bit, the
    // text is followed by VIFE 00 and then the data byte 01, and the next record starts after
    // that.
    d = decodeRecords(hex("02 FC C8") + text + hex("00 01 00 04 13 02 00 00 00"));
    QCOMPARE(d.records.size(), 2);
    QCOMPARE(d.records[0].VIF_ASCII.size(), 192);
    // Only 192 characters are kept. The text is reversed, so the first character received, 'a',
    // ends the kept string.
    QVERIFY(d.records[0].VIF_ASCII.endsWith(QLatin1Char('a')));
    QCOMPARE(d.records[0].VIFE, QStringLiteral("$00 "));
    QCOMPARE(d.records[0].ValueStr, QStringLiteral("1"));
    QCOMPARE(d.records[1].ValueStr, QStringLiteral("0.002"));
}

// In every row the first record is complete and the second is cut off at the end of the bytes.
// `cut` holds the error fields that all the cut records share.
void TestMBus::truncatedRecordsStayInsideTheTelegram_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("expected");
    const QStringList cut{"errata=1", "sterror=Truncated record"};
    // Data field 4 needs four bytes, but only two remain. totdati keeps those two, the value stays
    // empty and the unit is still set.
    QTest::newRow("data run past the last record byte")
        << hex("04 13 01 00 00 00 04 13 02 00")
        << cut + QStringList{"totdati=0200", "value=", "unit=Volume m3"};
    // The last byte is a DIF with no VIF after it. The record keeps the DIF, but its unit is empty
    // and it has no type code (65535).
    QTest::newRow("VIF missing") << hex("04 13 01 00 00 00 04")
                                 << cut + QStringList{"DIF=$04", "unit=", "type=65535"};
    // DIFE 0x90 has its extension bit set, so the chain expects another DIFE that never comes.
    QTest::newRow("DIFE chain open at the end")
        << hex("04 13 01 00 00 00 84 90") << cut + QStringList{"numdife=1"};
    QTest::newRow("VIFE chain open at the end")
        << hex("04 13 01 00 00 00 04 93 BB") << cut + QStringList{"VIFE=$BB "};
    // The length byte 5 announces five characters, but only two arrive, and those two are kept
    // reversed as "BA".
    QTest::newRow("plain-text unit cut")
        << hex("04 13 01 00 00 00 02 FC 05 41 42") << cut + QStringList{"VIF_ASCII=BA"};
    // Variable-length data field 0x0D has no length byte left, so nbyte stays 0.
    QTest::newRow("length byte missing") << hex("04 13 01 00 00 00 0D 13") << cut + QStringList{"nbyte=0"};
    // The length byte 5 announces five ASCII characters, but only the two received appear in
    // totdati, and no value is set.
    QTest::newRow("ASCII string cut")
        << hex("04 13 01 00 00 00 0D 78 05 41 42") << cut + QStringList{"nbyte=5", "totdati=4142", "value="};
}

void TestMBus::truncatedRecordsStayInsideTheTelegram()
{
    QFETCH(QByteArray, records);
    QFETCH(QStringList, expected);
    const Decoded decoded = decodeRecords(records);
    QCOMPARE(decoded.records.size(), 2);
    QCOMPARE(decoded.records[0].ValueStr, QStringLiteral("0.001"));
    compareFields(decoded.records[1], expected);

    // Decode_Records never reads past LastIndex, whatever the buffer holds after it.
    FixedClock clock;
    QList<TVariable_MBus> list;
    // Eight extra zero bytes sit after the records. LastIndex is the index of the last record
    // byte, so they must stay unread and give the same two records.
    const QByteArray withTail = records + hex("00 00 00 00 00 00 00 00");
    QVERIFY(Decode_Records(list, int(records.size()) - 1, mbusBytes(withTail), MBusDecodeContext(clock)));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1].totdati, decoded.records[1].totdati);
    // LastIndex beyond the bytes is held to the bytes.
    list.clear();
    // A LastIndex far past the buffer behaves as if it pointed at the last byte, still giving
    // exactly two records.
    Decode_Records(list, 10000, mbusBytes(records), MBusDecodeContext(clock));
    QCOMPARE(list.size(), 2);
}

void TestMBus::decodingDependsOnlyOnTheTelegram()
{
    // The first record leaves a phase byte and eight data bytes behind; the second has a 0x7C without a
    // following VIFE and fewer data bytes. Nothing of the first may leak into the second.
    const QByteArray first = hex("07 AB FC 81 3B 01 02 03 04 05 06 07 08");
    const QByteArray second = hex("04 AB 7C 09 00 00 00");
    const Decoded both = decodeRecords(first + second);
    const Decoded alone = decodeRecords(second);
    QCOMPARE(both.records.size(), 2);
    QCOMPARE(both.records[1].Desc_Type_Data, alone.records[0].Desc_Type_Data);
    // The second record's chain ends at 0x7C without a phase byte, so the four bytes 09 00 00 00
    // are its data: value 9, with dato_B 0.
    QCOMPARE(both.records[1].Desc_Type_Data, QStringLiteral("Power W"));
    QCOMPARE(both.records[1].dato_B, 0);
    QCOMPARE(both.records[1].ValueStr, QStringLiteral("9"));
    // The first record's unit text joins the VIF, the phase pair FC 81 and the VIFE 0x3B, so it
    // shows that the first record's own decoding was complete.
    QCOMPARE(
        both.records[0].Desc_Type_Data,
        QStringLiteral("Power W - At Phase L1 - Accumulation Only if Positive Contributions (Forward Flow "
                       "Contribution)"));
}

// Each row gives one record, its unit text, its type code, its extension code and its value text.
void TestMBus::valueUnit_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("extension");
    QTest::addColumn<QString>("value");

    QTest::newRow("volume 10^-3") << hex("04 13 39 30 00 00") << "Volume m3" << 2 << 0 << "12.345";
    // The bytes 45 2D 01 give 0x012D45 = 77125, and the 10^3 scale makes 77125000.
    QTest::newRow("energy 10^3 Wh") << hex("04 06 45 2D 01 00") << "Energy Wh" << 0 << 0 << "77125000";
    QTest::newRow("energy J 10^7") << hex("02 0F 03 00") << "Energy J" << 1 << 0 << "30000000";
    QTest::newRow("mass kg") << hex("02 1B 03 00") << "Mass kg" << 3 << 0 << "3";
    QTest::newRow("on time days") << hex("02 23 03 00") << "On Time Days" << 4 << 0 << "3";
    QTest::newRow("operating time hours") << hex("02 26 03 00") << "Operating Time Hours" << 5 << 0 << "3";
    QTest::newRow("power J/h") << hex("02 31 03 00") << "Power J/h" << 7 << 0 << "30";
    // 3 * 10^-7 is below 0.00001, so the value prints in E notation.
    QTest::newRow("volume flow ext. m3/min")
        << hex("02 40 03 00") << "Volume Flow ext. m3/min" << 9 << 0 << "3E-7";
    QTest::newRow("volume flow ext. m3/s")
        << hex("02 48 03 00") << "Volume Flow ext. m3/s" << 10 << 0 << "3E-9";
    QTest::newRow("mass flow") << hex("02 57 03 00") << "Mass Flow kg/h" << 11 << 0 << "30000";
    // 0x0251 = 593 scaled by 10^-1 gives 59.3.
    QTest::newRow("return temperature") << hex("02 5E 51 02") << "Return Temperature °C" << 13 << 0 << "59.3";
    QTest::newRow("temperature difference")
        << hex("02 61 B8 0B") << "Temperature Difference K" << 14 << 0 << "30";
    // 0xFFF6 is -10 as a signed 16-bit value, left unscaled.
    QTest::newRow("external temperature")
        << hex("02 67 F6 FF") << "External Temperature °C" << 15 << 0 << "-10";
    QTest::newRow("pressure") << hex("02 69 0C 00") << "Pressure bar" << 16 << 0 << "0.12";
    QTest::newRow("H.C.A. units") << hex("02 6E 0C 00") << "Units for H.C.A." << 22 << 0 << "12";
    // VIF 0x6F has no table row, so the unit is empty, the type is 65535 and the value 12 is left
    // unscaled.
    QTest::newRow("0x6F has nothing") << hex("02 6F 0C 00") << "" << 65535 << 0 << "12";
    QTest::newRow("averaging duration") << hex("01 70 0C") << "Averaging Duration Seconds" << 17 << 0 << "12";
    QTest::newRow("actuality duration") << hex("01 77 0C") << "Actuality Duration Days" << 18 << 0 << "12";
    QTest::newRow("identification") << hex("0C 79 78 56 34 12") << "Identification" << 24 << 0 << "12345678";
    QTest::newRow("bus address") << hex("01 7A 0C") << "Bus Address" << 25 << 0 << "12";

    // Time points by data field.
    QTest::newRow("type G") << hex("02 6C 1F 3C") << "Time Point Date (Type G)" << 20 << 0 << "31/12/24";
    QTest::newRow("type F") << hex("04 6D 1E 0A 0F 2C") << "Time Point Date and Time (Type F)" << 20 << 0
                            << "15/12/16 10:30";
    QTest::newRow("type J") << hex("03 6D 1E 2D 0C") << "Time Point Extended Time Point (Type J)" << 20 << 0
                            << "12:45:30";
    QTest::newRow("type I, Sunday") << hex("06 6D 05 07 E9 01 31 00")
                                    << "Time Point Extended Date and Time Point (Type I)" << 20 << 0
                                    << "Sunday 01/01/24 09:07:05";
    // This row differs from the previous one only in the third data byte (09 instead of E9), and
    // its text has no weekday.
    QTest::newRow("type I, no weekday")
        << hex("06 6D 05 07 09 01 31 00") << "Time Point Extended Date and Time Point (Type I)" << 20 << 0
        << "01/01/24 09:07:05";
    // With data field 1, VIF 0x6D stays a plain number: type 20, an empty unit and the value 7.
    QTest::newRow("time point of another data field is a number") << hex("01 6D 07") << "" << 20 << 0 << "7";
    // A date VIFE on a 16-bit field formats the value like type G, with extension code 99.
    QTest::newRow("date VIFE, type G layout")
        << hex("02 93 42 1F 3C") << "Volume m3 - Date(/Time) of Begin of First Lower Limit Exceed" << 2 << 99
        << "31/12/24";
    QTest::newRow("date VIFE, type F layout")
        << hex("04 93 6F 0F 08 21 36") << "Volume m3 - Date(/Time) of End of Last" << 2 << 102
        << "01/06/25 08:15";
    // A 24-bit field under a date VIFE is not formatted as a date. 0x0C2D1E = 797982, scaled by
    // 10^-3.
    QTest::newRow("date VIFE on a 32-bit type J is a number")
        << hex("03 93 4E 1E 2D 0C") << "Volume m3 - Date(/Time) of Begin of Last Upper Limit Exceed" << 2
        << 99 << "797.982";
    // The date VIFE replaces the type J text with the unscaled number 797982.
    QTest::newRow("date VIFE clears a time point's text")
        << hex("03 ED 4B 1E 2D 0C")
        << "Time Point Extended Time Point (Type J) - Date(/Time) of End of First Upper Limit Exceed" << 20
        << 99 << "797982";

    // Table FD.
    QTest::newRow("FD credit 10^-1") << hex("02 FD 02 D2 04") << "Credit of (currency units)" << 19 << 1
                                     << "123.4";
    QTest::newRow("FD error flags") << hex("01 FD 17 05") << "Error Flag (Binary)" << 19 << 18 << "5";
    QTest::newRow("FD security key") << hex("01 FD 19 05") << "Security Key" << 19 << 126 << "5";
    QTest::newRow("FD tariff duration hours")
        << hex("01 FD 32 05") << "Duration of Tariff Hour(s)" << 19 << 33 << "5";
    // 0x08FC = 2300 scaled by 10^-1 gives 230. The 0xC8 form of 0x48 appears below with the
    // extension bit set.
    QTest::newRow("FD volts 10^-1") << hex("02 FD 48 FC 08") << "Electric Units Volts" << 19 << 38 << "230";
    QTest::newRow("FD amperes 10^-3") << hex("02 FD 59 39 30") << "Electric Units A" << 19 << 39 << "12.345";
    QTest::newRow("FD battery years")
        << hex("01 FD 6F 05") << "Operating Time Battery Year(s)" << 19 << 49 << "5";
    QTest::newRow("FD stops") << hex("01 FD 75 05") << "Number Times the Meter Was Stopped" << 19 << 136
                              << "5";
    QTest::newRow("FD reserved 0x23") << hex("01 FD 23 05") << "Reserved" << 19 << 0 << "5";
    // 0x76 has no row in table FD, so the text is "Reserved" and the extension code 95 comes from
    // the following VIFE 0x3B.
    QTest::newRow("FD reserved 0x76, code from a VIFE")
        << hex("01 FD F6 3B 05")
        << "Reserved - Accumulation Only if Positive Contributions (Forward Flow Contribution)" << 19 << 95
        << "5";
    // 0x97 is 0x17 with the extension bit set. Its code 18 stays, and the VIFE 0x22 adds only its
    // text.
    QTest::newRow("FD code wins over a VIFE code")
        << hex("01 FD 97 22 05") << "Error Flag (Binary) - Per Hour" << 19 << 18 << "5";

    // Table FB.
    QTest::newRow("FB energy MWh 10^0") << hex("02 FB 01 05 00") << "Energy MWh" << 19 << 51 << "5";
    QTest::newRow("FB energy GJ 10^-1") << hex("02 FB 08 05 00") << "Energy GJ" << 19 << 52 << "0.5";
    QTest::newRow("FB energy MCal 10^2") << hex("02 FB 0F 05 00") << "Energy MCal" << 19 << 139 << "500";
    QTest::newRow("FB volume 10^3") << hex("02 FB 11 05 00") << "Volume m3" << 19 << 53 << "5000";
    // 0x01BD = 445 scaled by 10^-1 gives 44.5.
    QTest::newRow("FB humidity 10^-1")
        << hex("02 FB 1A BD 01") << "Relative Humidity %" << 19 << 141 << "44.5";
    // 0x1388 = 5000 scaled by 10^-2 gives 50.
    QTest::newRow("FB frequency 10^-2") << hex("02 FB 2D 88 13") << "Frequency Hz" << 19 << 145 << "50";
    QTest::newRow("FB flow °F") << hex("02 FB 5A 05 00") << "Flow Temperature °F" << 19 << 63 << "0.5";
    QTest::newRow("FB cumulated maximum 10^4")
        << hex("02 FB 7F 05 00") << "Cum. Max. of Active Power W" << 19 << 69 << "50000";
    QTest::newRow("FB reserved") << hex("02 FB 06 05 00") << "Reserved" << 19 << 0 << "5";

    // Combinable VIFEs and their order of codes.
    QTest::newRow("forward flow")
        << hex("04 93 3B 01 00 00 00")
        << "Volume m3 - Accumulation Only if Positive Contributions (Forward Flow Contribution)" << 2 << 95
        << "0.001";
    QTest::newRow("reserved VIFE") << hex("04 83 09 01 00 00 00") << "Energy Wh - Reserved" << 0 << 0 << "1";
    // Both VIFE texts are added, but the extension code stays at the first one's, 95.
    QTest::newRow("first code wins")
        << hex("04 93 BB 22 01 00 00 00")
        << "Volume m3 - Accumulation Only if Positive Contributions (Forward Flow "
           "Contribution) - Per Hour"
        << 2 << 95 << "0.001";
    // The reserved 0x09 contributes text but no code, so the later 0x22 sets the code to 72.
    QTest::newRow("reserved then coded")
        << hex("04 93 89 22 01 00 00 00") << "Volume m3 - Reserved - Per Hour" << 2 << 72 << "0.001";
    // The factor is only named in the text. The value is 0x10 = 16 scaled by 10^-3 from the VIF
    // alone.
    QTest::newRow("correction factor leaves the value")
        << hex("02 93 74 10 00") << "Volume m3 - Moltiplicative Correction Factor: 10^(-2)" << 2 << 103
        << "0.016";
    QTest::newRow("input channel 1") << hex("01 93 29 05")
                                     << "Volume m3 - Increment per Input Pulse on Input Channel 1" << 2 << 78
                                     << "0.005";
    QTest::newRow("duration 02 of last upper limit")
        << hex("01 93 5E 05") << "Volume m3 - Duration 02 of Last Upper Limit Exceed" << 2 << 100 << "0.005";
    QTest::newRow("additive constant")
        << hex("01 93 7B 05") << "Volume m3 - Additive Correction Constant: 10^(0) * Unit of VIF" << 2 << 104
        << "0.005";
    QTest::newRow("multiplicative 10^3")
        << hex("01 93 7D 05") << "Volume m3 - Multiplicative Cerrection Factor: 10^(3)" << 2 << 105
        << "0.005";
    QTest::newRow("manufacturer VIFE")
        << hex("01 93 7F 05") << "Volume m3 - Next VIFEs and Data of This Block Are Manufacturer Specific"
        << 2 << 107 << "0.005";
    // After VIFE 0xC8, the VIFE 0xFF (0x7F with its extension bit) is followed by 01, which is
    // read as a VIFE but adds nothing to the text. The data FC 08 is 2300, which gives 230.
    QTest::newRow("manufacturer VIFEs after 0x7F are not read by the table")
        << hex("02 FD C8 FF 01 FC 08")
        << "Electric Units Volts - Next VIFEs and Data of This Block Are Manufacturer Specific" << 19 << 38
        << "230";
    // 0xFF comes as the first VIFE, and the following 82 03 add no text. The data 0x0010 = 16 is
    // shown unscaled.
    QTest::newRow("manufacturer VIFE first")
        << hex("02 AB FF 82 03 10 00")
        << "Power W - Next VIFEs and Data of This Block Are Manufacturer Specific" << 6 << 107 << "16";
    QTest::newRow("errors VIFE") << hex("01 93 18 05") << "Volume m3 - Data Error" << 2 << 124 << "0.005";

    // The 0x7C pair: the phase byte is part of the pair.
    QTest::newRow("phase L1") << hex("04 AB FC 01 E8 03 00 00") << "Power W - At Phase L1" << 6 << 0
                              << "1000";
    QTest::newRow("between L3 and L1")
        << hex("04 AB FC 07 E8 03 00 00") << "Power W - Between Phase L3 and L1" << 6 << 0 << "1000";
    QTest::newRow("absolute count")
        << hex("04 83 FC 10 0A 00 00 00")
        << "Energy Wh - Accumulation of abs. Value for Both Positive and Negative "
           "Contribution (Absolute Count)"
        << 0 << 0 << "10";
    // The phase byte 0x0B adds no text, and the data E8 03 00 00 still decodes as 1000.
    QTest::newRow("unknown phase adds nothing")
        << hex("04 AB FC 0B E8 03 00 00") << "Power W" << 6 << 0 << "1000";
    // The phase byte 0x82 carries the extension bit, so the chain goes on to VIFE 0x22, "Per
    // Hour", code 72.
    QTest::newRow("pair then another VIFE")
        << hex("04 AB FC 82 22 E8 03 00 00") << "Power W - At Phase L2 - Per Hour" << 6 << 72 << "1000";
    // 0x7C without an extension bit ends the chain without consuming a phase byte, so E8 03 00 00
    // is the data.
    QTest::newRow("0x7C last in the chain") << hex("04 AB 7C E8 03 00 00") << "Power W" << 6 << 0 << "1000";
    QTest::newRow("volts at phase L1 under FD")
        << hex("02 FD C8 FC 01 FC 08") << "Electric Units Volts - At Phase L1" << 19 << 38 << "230";
}

void TestMBus::valueUnit()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, unit);
    QFETCH(int, type);
    QFETCH(int, extension);
    QFETCH(QString, value);
    const Decoded decoded = decodeRecords(record);
    QCOMPARE(decoded.records.size(), 1);
    const TVariable_MBus &v = decoded.records[0];
    QCOMPARE(v.Desc_Type_Data, unit);
    QCOMPARE(int(v.type_data), type);
    QCOMPARE(v.Type_Data_Vife, extension);
    QCOMPARE(v.ValueStr, value);
}

void TestMBus::everyTableRowIsReachable()
{
    // Every row of the unit tables, at both ends of its range, through a whole telegram: the record shows
    // the row's text, type code or extension code and scale.
    using namespace mbus;
    // Decodes one record and checks its unit text, type code and extension code, and checks that a
    // raw value of 1 formats with the row's exponent.
    const auto check = [](const QByteArray &record, const QString &unit, int type, int extension,
                          int exponent) {
        const Decoded decoded = decodeRecords(record);
        QCOMPARE(decoded.records.size(), 1);
        const TVariable_MBus &v = decoded.records[0];
        QCOMPARE(v.Desc_Type_Data, unit);
        QCOMPARE(int(v.type_data), type);
        QCOMPARE(v.Type_Data_Vife, extension);
        // Value 1 scaled: the exponent shows in the value text.
        QCOMPARE(v.ValueStr, formatGeneral(false, 1, exponent, u'.'));
    };
    // Covers both ends of each primary row. Time points are skipped because their text depends on
    // the data field, and 0x7E is skipped because it ends the loop.
    for (const UnitRow &row : PrimaryUnits) {
        for (quint8 c : {row.first, row.last}) {
            if (row.kind == UnitKind::TimePoint || c == 0x7E) // a time point needs its data field; 0x7E ends
                continue;
            // Builds data field 1 with VIF c. Plain-text rows also get a length byte of 1 and one
            // character, and a data byte 0x01 follows in every case.
            QByteArray record = hex("01") + char(c);
            if (row.kind == UnitKind::PlainText)
                record += hex("01 41");
            // A row without a type code (code < 0) must show 65535.
            check(record + '\x01', mbus::staticText(row.textFor(c)), row.code < 0 ? 65535 : row.code, 0,
                  row.exponentFor(c));
            if (QTest::currentTestFailed())
                return;
        }
    }
    for (const UnitRow &row : ExtensionUnitsFD)
        for (quint8 c : {row.first, row.last}) {
            check(hex("01 FD") + char(c) + '\x01', staticText(row.textFor(c)), 19, row.code,
                  row.exponentFor(c));
            if (QTest::currentTestFailed())
                return;
        }
    for (const UnitRow &row : ExtensionUnitsFB)
        for (quint8 c : {row.first, row.last}) {
            check(hex("01 FB") + char(c) + '\x01', staticText(row.textFor(c)), 19, row.code,
                  row.exponentFor(c));
            if (QTest::currentTestFailed())
                return;
        }
    // Phase rows are skipped because they need the phase byte of the 0x7C pair. Every other row is
    // checked behind VIF 0x93, so the scale stays at Volume's -3.
    for (const UnitRow &row : CombinableExtensions)
        for (quint8 c : {row.first, row.last}) {
            if (row.kind == UnitKind::Phase)
                continue;
            // After "Volume m3" (VIF 0x13 with extension bit), data field 1: dates stay numbers.
            check(hex("01 93") + char(c) + '\x01', QStringLiteral("Volume m3") + staticText(row.textFor(c)),
                  2, row.code, -3);
            if (QTest::currentTestFailed())
                return;
        }
    // Codes with no row: the reserved texts.
    int reservedVifes = 0;
    // Each of the 128 VIFE codes that has no combinable row must give the reserved text and no
    // extension code.
    for (int c = 0; c < 128; ++c)
        if (CombinableIndex[c] == NoRow) {
            ++reservedVifes;
            check(hex("01 93") + char(c) + '\x01', QStringLiteral("Volume m3 - Reserved"), 2, 0, -3);
        }
    QCOMPARE(reservedVifes, 19); // 0x08-0x0A, 0x10-0x14, 0x19-0x1B, 0x1D-0x1F, 0x3F, 0x44, 0x45, 0x4C, 0x4D
}

void TestMBus::bcdToInt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("value");
    QTest::newRow("8 digits") << hex("78 56 34 12") << qint64(12345678);
    QTest::newRow("negative") << hex("78 56 34 F2") << qint64(-2345678);
    // A sign nibble F with zero digits gives 0.
    QTest::newRow("negative zero") << hex("F0") << qint64(0);
    // Nibbles above 9 are not rejected: A weighs ten and B one, so 10 * 10 + 11 = 111.
    QTest::newRow("nibbles above 9 summed as they are") << hex("AB") << qint64(10 * 10 + 11);
    // Nine bytes read last byte first give eighteen digits, 234567890123456789.
    QTest::newRow("18 digits") << hex("89 67 45 23 01 89 67 45 23") << qint64(234567890123456789);
    // No bytes at all give 0.
    QTest::newRow("no bytes") << QByteArray() << qint64(0);
}

void TestMBus::bcdToInt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, value);
    QCOMPARE(Bcd_To_Int(mbusBytes(bytes)), value);
}

void TestMBus::generalFormat_data()
{
    QTest::addColumn<bool>("negative");
    QTest::addColumn<quint64>("magnitude");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("text");
    // Each row gives the sign, the magnitude, the power of ten and the expected text. Up to
    // fifteen significant digits are kept, with fixed notation from 0.00001 up to fifteen integer
    // digits and E notation outside that range.
    QTest::newRow("zero") << false << quint64(0) << -3 << "0";
    QTest::newRow("12.345") << false << quint64(12345) << -3 << "12.345";
    QTest::newRow("trailing zeros dropped") << false << quint64(12000) << -3 << "12";
    QTest::newRow("negative fraction") << true << quint64(5) << -1 << "-0.5";
    QTest::newRow("fifteen integer digits") << false << quint64(999999999999999) << 0 << "999999999999999";
    // 1 * 10^15 has sixteen integer digits, so E notation is used.
    QTest::newRow("sixteen integer digits") << false << quint64(1) << 15 << "1E15";
    QTest::newRow("rounded to fifteen digits")
        << false << quint64(1234567890123456789) << 0 << "1.23456789012346E18";
    // 9999999999999999 * 10^-1 = 999999999999999.9, which rounds up to 1000000000000000, sixteen
    // digits, so "1E15".
    QTest::newRow("rounding carries") << false << quint64(9999999999999999) << -1 << "1E15";
    QTest::newRow("0.00001") << false << quint64(1) << -5 << "0.00001";
    // 15 * 10^-7 = 0.0000015, which is below 0.00001, so the result is 1.5E-6.
    QTest::newRow("below 0.00001") << false << quint64(15) << -7 << "1.5E-6";
    QTest::newRow("large scaled") << false << quint64(12) << 20 << "1.2E21";
}

void TestMBus::generalFormat()
{
    QFETCH(bool, negative);
    QFETCH(quint64, magnitude);
    QFETCH(int, exponent);
    QFETCH(QString, text);
    QCOMPARE(formatGeneral(negative, magnitude, exponent, u'.'), text);
    // The same number as an extended real, as single-precision values are formatted.
    if (magnitude < (quint64(1) << 53)) {
        long double value = static_cast<long double>(magnitude);
        for (int i = 0; i < std::abs(exponent); ++i)
            value = exponent < 0 ? value / 10 : value * 10;
        QCOMPARE(formatGeneral(negative ? -value : value, u'.'), text);
    }
    // With ',' as the separator the text must be the same, with its '.' replaced.
    QCOMPARE(formatGeneral(negative, magnitude, exponent, u','), QString(text).replace(u'.', u','));
}

void TestMBus::mediumAndManufacturer_data()
{
    QTest::addColumn<int>("medium");
    QTest::addColumn<QString>("mediumText");
    QTest::addColumn<int>("manufacturer");
    QTest::addColumn<QString>("letters");
    // 0x0421 = 1 << 10 | 1 << 5 | 1. Each five-bit letter value 1 gives 64 + 1 = 'A'.
    QTest::newRow("water, AAA") << 0x07 << "Water" << 0x0421 << "AAA";
    // The top bits of 0x8421 give 33, so 64 + 33 = 97 falls outside A to Z and shows as '?'.
    QTest::newRow("cold water, ?AA") << 0x16 << "Cold Water" << 0x8421 << "?AA";
    QTest::newRow("0x1A, ???") << 0x1A << "Other" << 0 << "???";
    // 0x6A91 = 26 << 10 | 20 << 5 | 17, which gives the letters Z, T and Q.
    QTest::newRow("heat inlet keeps its blank") << 0x0C << "Heat (inlet) " << 0x6A91 << "ZTQ";
    // The middle letter value 0 gives 64, which Letter_Of shows as '?'.
    QTest::newRow("0, Z@Z") << 0 << "Other" << (26 << 10 | 26) << "Z?Z";
    // All three letter values are 31, so each gives 95 and shows as '?'.
    QTest::newRow("0x10") << 0x10 << "Other" << 0x7FFF << "???";
    QTest::newRow("A/D converter") << 0x19 << "A/D Converter" << (1 << 10 | 26 << 5 | 1) << "AZA";
    QTest::newRow("heat cost allocator") << 0x08 << "Heat Cost Allocator." << 0x0421 << "AAA";
}

void TestMBus::mediumAndManufacturer()
{
    QFETCH(int, medium);
    QFETCH(QString, mediumText);
    QFETCH(int, manufacturer);
    QFETCH(QString, letters);
    QCOMPARE(Medium_Name(medium), mediumText);
    QCOMPARE(Manufacturer_Code(quint16(manufacturer)), letters);
    // Together these four checks show that Letter_Of accepts only codes 65 to 90 and turns
    // anything outside that range into "?".
    QCOMPARE(Letter_Of(65), QStringLiteral("A"));
    QCOMPARE(Letter_Of(90), QStringLiteral("Z"));
    QCOMPARE(Letter_Of(64), QStringLiteral("?"));
    QCOMPARE(Letter_Of(91), QStringLiteral("?"));
}

void TestMBus::wirelessFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("radio");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("ala");
    QTest::addColumn<int>("rssi");

    // The link layer is C field 0x44, manufacturer 91 6A (0x6A91), address 44 33 22 11
    // (0x11223344), version 01 and device type 07, as the rows' ALA texts show.
    const QByteArray link = hex("44 91 6A 44 33 22 11 01 07");
    QTest::newRow("CI 0x7A plain") << wirelessFrame(link + hex("7A 21 00 00 00 04 13 39 30 00 00"), 0x50)
                                   << int(rmTelit) << false << QStringList{"12.345"} << "6A91 11223344 01 07"
                                   << -82;
    // The two mode-5 rows differ in what follows the header. After 2F 2F the records decode and
    // the frame counts as unencrypted, while other bytes count as encrypted and give no records.
    QTest::newRow("CI 0x7A mode 5 decrypted by the module")
        << wirelessFrame(link + hex("7A 22 00 10 05 2F 2F 04 13 39 30 00 00 2F 2F"), 0xB0)
        << int(rmRadioCrafts) << false << QStringList{"12.345"} << "6A91 11223344 01 07" << -40;
    QTest::newRow("CI 0x7A mode 5 encrypted")
        << wirelessFrame(link + hex("7A 23 00 10 05 12 34 9A 0B 77 C1"), 0xB1) << int(rmRadioCrafts) << true
        << QStringList{} << "6A91 11223344 01 07" << -39;
    // Under the mode in this header the frame counts as encrypted even though readable records
    // follow, so no records are listed.
    QTest::newRow("CI 0x7A other mode")
        << wirelessFrame(link + hex("7A 23 00 10 07 2F 2F 04 13 39 30 00 00"), 0x00) << int(rmTelit) << true
        << QStringList{} << "6A91 11223344 01 07" << -2;
    // With CI 0x72 the ALA comes from the long transport header (88776655, 0x6A91, 07, 04) instead
    // of from the link layer.
    QTest::newRow("CI 0x72 long header")
        << wirelessFrame(hex("44 58 6A 01 00 00 50 20 31 72 55 66 77 88 91 6A 07 04 24 00 00 00 02 5B 30 00"),
                         0x7F)
        << int(rmTelit) << false << QStringList{"48"} << "6A91 88776655 07 04" << 127;
    // After the CI 0x8D header, a 0x78 leads on to the records. With 0x79 in its place nothing is
    // decoded.
    QTest::newRow("CI 0x8D with 0x78")
        << wirelessFrame(link + hex("8D 20 25 01 02 03 04 AB CD 78 04 13 10 00 00 00"), 0xFF) << int(rmTelit)
        << false << QStringList{"0.016"} << "6A91 11223344 01 07" << -1;
    QTest::newRow("CI 0x8D without 0x78")
        << wirelessFrame(link + hex("8D 20 25 01 02 03 04 AB CD 79 04 13 10 00 00 00"), 0x80) << int(rmTelit)
        << false << QStringList{} << "6A91 11223344 01 07" << 126;
    // Under an unlisted CI the bytes after it are read as long-header address fields, giving ALA
    // 0605 04030201 07 08, and the frame counts as encrypted.
    QTest::newRow("other CI: long-header address, encrypted")
        << wirelessFrame(link + hex("8C 01 02 03 04 05 06 07 08 09 0A"), 0x50) << int(rmTelit) << true
        << QStringList{} << "0605 04030201 07 08" << -82;
}

void TestMBus::wirelessFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, radio);
    QFETCH(bool, encrypted);
    QFETCH(QStringList, values);
    QFETCH(QString, ala);
    QFETCH(int, rssi);
    FixedClock clock;
    QList<TSlave_wMBus> slaves;
    // An accepted frame has no problem text, and Wireless_Frame adds it as slave 0.
    QCOMPARE(wirelessFrameProblem(mbusBytes(frame)), QString());
    QCOMPARE(Wireless_Frame(slaves, mbusBytes(frame), TRadioModule(radio), MBusDecodeContext(clock)), 0);
    const TSlave_wMBus &s = slaves[0];
    QCOMPARE(s.Cripted, encrypted);
    QStringList actual;
    for (const TVariable_MBus &v : s.List_Var)
        actual.append(v.ValueStr);
    QCOMPARE(actual, values);
    // Builds an uppercase hex line from the ALA fields, zero-padded to four, eight, two and two
    // digits, to compare with the row.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(s.ALA_Manufacturer, 4, 16, QLatin1Char('0'))
                 .arg(s.ALA_Address, 8, 16, QLatin1Char('0'))
                 .arg(s.ALA_Version, 2, 16, QLatin1Char('0'))
                 .arg(s.ALA_DeviceType, 2, 16, QLatin1Char('0'))
                 .toUpper(),
             ala);
    QCOMPARE(s.ALA_Manu_str, Manufacturer_Code(s.ALA_Manufacturer));
    QCOMPARE(int(s.RSSI), rssi);
    QCOMPARE(s.Message_Type, 0x44);
    QCOMPARE(s.LLA_Manu_str, Manufacturer_Code(s.LLA_Manufacturer));
    // The time stamp is the moment of the injected FixedClock, which makes it deterministic.
    QCOMPARE(s.DateTime, clock.moment);
    QVERIFY(s.Enable);
    QVERIFY(!s.Enable_Key);
}

void TestMBus::wirelessKnownMeter()
{
    FixedClock clock;
    const MBusDecodeContext context{clock};
    QList<TSlave_wMBus> slaves;
    const QByteArray link = hex("44 91 6A 44 33 22 11 01 07");
    QCOMPARE(Wireless_Frame(slaves,
                            mbusBytes(wirelessFrame(link + hex("7A 21 00 00 00 04 13 01 00 00 00"), 0x50)),
                            rmTelit, context),
             0);
    // A newer frame of the same meter replaces its records but not its signal strength or C field.
    clock.moment = clock.moment.addSecs(60);
    QByteArray newer = link + hex("7A 22 00 00 00 04 13 02 00 00 00 04 13 03 00 00 00");
    // The C field changes to 0x46. Message_Type must still read 0x44 afterwards.
    newer[0] = 0x46;
    QCOMPARE(Wireless_Frame(slaves, mbusBytes(wirelessFrame(newer, 0x20)), rmTelit, context), 0);
    QCOMPARE(slaves.size(), 1);
    QCOMPARE(slaves[0].List_Var.size(), 2);
    QCOMPARE(slaves[0].List_Var[1].ValueStr, QStringLiteral("0.003"));
    // The signal strength stays at the first frame's value, -82 for 0x50, even though the newer
    // frame brought 0x20.
    QCOMPARE(int(slaves[0].RSSI), -82);
    QCOMPARE(slaves[0].Message_Type, 0x44);
    QCOMPARE(slaves[0].DateTime, clock.moment);

    // CI 0x8D without 0x78 leaves the earlier records and the time stamp alone.
    const QDateTime before = clock.moment;
    clock.moment = clock.moment.addSecs(60);
    QCOMPARE(Wireless_Frame(slaves,
                            mbusBytes(wirelessFrame(link + hex("8D 20 25 01 02 03 04 AB CD 79 00"), 0x20)),
                            rmTelit, context),
             0);
    QCOMPARE(slaves[0].List_Var.size(), 2);
    QCOMPARE(slaves[0].DateTime, before);

    // An encrypted frame of a known meter clears its records.
    QCOMPARE(Wireless_Frame(slaves, mbusBytes(wirelessFrame(link + hex("7A 23 00 10 05 12 34 56"), 0x20)),
                            rmTelit, context),
             0);
    QVERIFY(slaves[0].Cripted);
    QVERIFY(slaves[0].List_Var.isEmpty());

    // Another version is another meter.
    QByteArray otherVersion = link + hex("7A 21 00 00 00 04 13 01 00 00 00");
    // Byte 7 of the link layer is the version, so this frame comes from a second meter and is
    // added as index 1.
    otherVersion[7] = 0x02;
    QCOMPARE(Wireless_Frame(slaves, mbusBytes(wirelessFrame(otherVersion, 0x50)), rmTelit, context), 1);
    // The arguments are manufacturer, address, device type and version. A mismatch in any one of
    // them gives -1.
    QCOMPARE(Find_Wireless_Slave(slaves, 0x6A91, 0x11223344, 0x07, 0x02), 1);
    QCOMPARE(Find_Wireless_Slave(slaves, 0x6A91, 0x11223344, 0x07, 0x01), 0);
    QCOMPARE(Find_Wireless_Slave(slaves, 0x6A91, 0x11223344, 0x08, 0x01), -1);
    QCOMPARE(Find_Wireless_Slave(slaves, 0x6A92, 0x11223344, 0x07, 0x01), -1);
    QCOMPARE(Find_Wireless_Slave(slaves, 0x6A91, 0x11223345, 0x07, 0x01), -1);
}

void TestMBus::wirelessRejectsInconsistentFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("error");
    // The good frame carries 20 bytes after its length byte, so the length byte is 0x14 and 23
    // bytes arrive.
    const QByteArray good =
        wirelessFrame(hex("44 91 6A 44 33 22 11 01 07 7A 21 00 00 00 04 13 39 30 00 00"), 0x50);
    QByteArray wrongLength = good;
    // Raising the length byte to 0x15 makes 0x15 + 3 = 24, which no longer matches the 23 bytes
    // received.
    wrongLength[0] = char(wrongLength[0] + 1);
    QTest::newRow("length byte") << wrongLength
                                 << "Length byte 0x15 + 3 = 24 does not match the 23 bytes received";
    QTest::newRow("empty") << QByteArray() << "Empty telegram";
    QTest::newRow("no CI field") << wirelessFrame(hex("44 91 6A 44 33 22 11 01 07"), 0x50)
                                 << "Frame of 10 bytes ends before its CI field";
    // CI 0x7A needs 15 bytes, counted as the length byte, nine link bytes, the CI and a four-byte
    // header. This frame stops at 14.
    QTest::newRow("short header cut")
        << wirelessFrame(hex("44 91 6A 44 33 22 11 01 07 7A 21 00 00"), 0x50)
        << "Frame of 14 bytes ends inside the transport header of CI 0x7A (15 bytes)";
    // CI 0x72 needs 19 bytes: the length byte, nine link bytes, the CI and an eight-byte header.
    // This frame stops at 18.
    QTest::newRow("long header cut")
        << wirelessFrame(hex("44 91 6A 44 33 22 11 01 07 72 55 66 77 88 91 6A 07"), 0x50)
        << "Frame of 18 bytes ends inside the transport header of CI 0x72 (19 bytes)";
}

void TestMBus::wirelessRejectsInconsistentFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, error);
    FixedClock clock;
    QList<TSlave_wMBus> slaves;
    QCOMPARE(wirelessFrameProblem(mbusBytes(frame)), error);
    // A rejected frame makes Wireless_Frame return -1 and adds no slave.
    QCOMPARE(Wireless_Frame(slaves, mbusBytes(frame), rmTelit, MBusDecodeContext(clock)), -1);
    QVERIFY(slaves.isEmpty());
}

void TestMBus::composedFixturesDecodeCleanly()
{
    // The telegrams that also seed the fuzzer and feed the benchmark: all valid, every record listed
    // without an error, and every record has its texts.
    FixedClock clock;
    const MBusDecodeContext context{clock};
    const QList<QByteArray> wired = fixtureTelegrams(QStringLiteral("wired.txt"));
    // The count checks also catch a missing or unreadable fixture file, which yields an empty
    // list.
    QCOMPARE(wired.size(), 6);
    QList<TSlave_MBus> slaves;
    for (const QByteArray &telegram : wired) {
        bool last = true;
        // Each telegram is decoded with index -1, so it is added as its own slave.
        QVERIFY(Wired_Frame(slaves, -1, mbusBytes(telegram), last, context) >= 0);
    }
    int records = 0;
    for (const TSlave_MBus &slave : slaves)
        for (const TVariable_MBus &v : slave.List_Var) {
            ++records;
            QVERIFY2(!v.errata, qPrintable(v.sterror));
            QVERIFY(!v.DIF.isEmpty() && !v.FunctionFieldStr.isEmpty() && !v.ValueStr.isEmpty());
            QVERIFY(!v.datagiorno.isEmpty() && !v.tempo.isEmpty());
        }
    QCOMPARE(records, 46);
    const QList<QByteArray> wireless = fixtureTelegrams(QStringLiteral("wireless.txt"));
    QCOMPARE(wireless.size(), 5);
    QList<TSlave_wMBus> radio;
    for (const QByteArray &telegram : wireless)
        QVERIFY(Wireless_Frame(radio, mbusBytes(telegram), rmTelit, context) >= 0);
    // Five telegrams give five slaves, so each wireless fixture comes from a distinct meter.
    QCOMPARE(radio.size(), 5);
}

void TestMBus::cliPrintsOneJsonObjectPerTelegram()
{
    QProcess cli;
    // One telegram is given on the command line and the others come from the fixture file with -f.
    // Each telegram gets one output line.
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
              {"mbus-decode",
               "68 1B 1B 68 08 05 72 78 56 34 12 91 6A 01 04 2A 00 00 00 04 13 39 30 00 00 81 10 FD "
               "17 05 1F 06 16",
               "-f", QStringLiteral(FABRION_TEST_DATA "/mbus/wired.txt")});
    // Waits at most 30 seconds for the process to finish, so a hung CLI fails the test instead of
    // blocking it.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QList<QByteArray> lines = cli.readAllStandardOutput().trimmed().split('\n');
    // One line for the argument telegram plus six for the fixture telegrams makes seven.
    QCOMPARE(lines.size(), 7);
    // The first line is compared byte for byte, so the key order, the record order and the null
    // error are all fixed.
    QCOMPARE(
        lines[0],
        QByteArray(
            R"j({"kind":"wired","valid":true,"primary_address":5,"secondary_address":"12345678","manufacturer":"ZTQ",)j"
            R"j("manufacturer_code":27281,"version":1,"medium":4,"medium_text":"Heat (outlet)","status":0,)j"
            R"j("more_records":true,"records":[{"dif":"$04","dife":"","vif":"$13","vife":"","data":"39300000",)j"
            R"j("storage_number":0,"tariff":0,"subunit":0,"function":"Istantaneous value","data_field":)j"
            R"j("32 Bit Integer","type_code":2,"extension_code":0,"unit":"Volume m3","value":"12.345",)j"
            R"j("errata":false,"error":null},{"dif":"$81","dife":"$10 ","vif":"$FD","vife":"$17 ","data":"05",)j"
            R"j("storage_number":0,"tariff":1,"subunit":0,"function":"Istantaneous value","data_field":)j"
            R"j("8 Bit Integer","type_code":19,"extension_code":18,"unit":"Error Flag (Binary)","value":"5",)j"
            R"j("errata":false,"error":null}]})j"));
    // The fixture lines are checked only for validity and for a non-empty records array.
    for (const QByteArray &line : lines.mid(1)) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QCOMPARE(object.value("valid").toBool(), true);
        QVERIFY(!object.value("records").toArray().isEmpty());
    }

    QProcess wireless;
    // With --radio radiocrafts the signal byte 0xB0 maps to -40, the same as in the wireless rows
    // above.
    wireless.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
                   {"mbus-decode", "--wireless", "--radio", "radiocrafts",
                    "13 44 91 6A 44 33 22 11 01 07 7A 21 00 00 00 02 FD 17 05 00 00 B0"});
    QVERIFY(wireless.waitForFinished(30000));
    QCOMPARE(wireless.exitCode(), 0);
    QCOMPARE(
        wireless.readAllStandardOutput(),
        QByteArray(
            R"j({"kind":"wireless","valid":true,"error":null,"c_field":68,"ci":122,"lla":{"manufacturer":"ZTQ",)j"
            R"j("manufacturer_code":27281,"address":"11223344","version":1,"device_type":7},"ala":{"manufacturer":)j"
            R"j("ZTQ","manufacturer_code":27281,"address":"11223344","version":1,"device_type":7},"rssi":-40,)j"
            R"j("encrypted":false,"records":[{"dif":"$02","dife":"","vif":"$FD","vife":"$17 ","data":"0500",)j"
            R"j("storage_number":0,"tariff":0,"subunit":0,"function":"Istantaneous value","data_field":)j"
            R"j("16 Bit Integer","type_code":19,"extension_code":18,"unit":"Error Flag (Binary)","value":"5",)j"
            R"j("errata":false,"error":null}]})j"
            "\n"));
}

void TestMBus::cliReportsInvalidTelegrams()
{
    QProcess cli;
    // The first telegram has checksum 07 where 06 is computed. "68 0G" has a non-hex character,
    // and the third telegram is too short.
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
              {"mbus-decode",
               "68 1B 1B 68 08 05 72 78 56 34 12 91 6A 01 04 2A 00 00 00 04 13 39 30 00 00 81 10 FD "
               "17 05 1F 07 16",
               "68 0G", "10 5B 05 60 16"});
    QVERIFY(cli.waitForFinished(30000));
    // With invalid telegrams in the input the exit code is 1, and each telegram still gets its own
    // line.
    QCOMPARE(cli.exitCode(), 1);
    QCOMPARE(
        cli.readAllStandardOutput(),
        QByteArray(
            R"j({"kind":"wired","valid":false,"error":"Checksum 0x07 differs from 0x06, the sum of the )j"
            R"j(bytes from C field to the last record"})j"
            "\n"
            R"j({"kind":"wired","valid":false,"error":"'G' at position 5 is not a hexadecimal digit"})j"
            "\n"
            R"j({"kind":"wired","valid":false,"error":"Telegram of 5 bytes is too short: a long frame with )j"
            R"j(its fixed header and records has at least 22 bytes"})j"
            "\n"));

    QProcess usage;
    // --radio given with a wired telegram and without --wireless ends with exit code 2 and nothing
    // on standard output.
    usage.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), {"mbus-decode", "--radio", "telit", "68"});
    QVERIFY(usage.waitForFinished(30000));
    QCOMPARE(usage.exitCode(), 2);
    QVERIFY(usage.readAllStandardOutput().isEmpty());
}

void TestMBus::jsonEscapesTextValues()
{
    // An ASCII string with a quote, a backslash, control characters and a Latin-1 letter stays valid JSON.
    QByteArray text = "\xE9\x01\n\\\"";
    // ASCII strings are received last character first, so the text is reversed here and the
    // decoder restores the original order.
    std::reverse(text.begin(), text.end());
    // Data field 0x0D takes the length byte char(text.size()), which is 5, followed by the
    // reversed text.
    const QByteArray frame = wiredFrame(hex("0D FD 11") + char(text.size()) + text);
    FixedClock clock;
    bool valid = false;
    const QByteArray json = wiredTelegramJson(mbusBytes(frame), MBusDecodeContext(clock), &valid);
    QVERIFY(valid);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The decoded value, read back through the JSON parser, must equal the Latin-1 decoding of the
    // original text.
    QCOMPARE(object.value("records").toArray().at(0).toObject().value("value").toString(),
             QString::fromLatin1("\xE9\x01\n\\\""));
}

// Runs the tests without a GUI application. The moc include is required because TestMBus declares
// Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestMBus)
#include "tst_mbus.moc"
