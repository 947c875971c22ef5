// The members of the access-table family: each member's checks in order with their texts, its file
// shape, what a missing attribute reads as, and load/save round trips that keep every cell as typed.

#include "tables/CanFrames.h"
#include "tables/CanOpenAccess.h"
#include "tables/DNet.h"
#include "tables/DmxDefVal.h"
#include "tables/FamilyMembers.h"
#include "tables/J1939Nmea.h"
#include "tables/MemberCells.h"
#include "tables/ModbusTcpMaster.h"
#include "tables/SnmpTrap.h"
#include "texts/ULanguage.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using TableFamily::Member;

// Walks familyMembers() in order and returns the first member whose className equals the given
// text, or nullptr when none does, so each caller verifies the pointer before using it.
const Member *memberNamed(const QString &className)
{
    for (const Member *member : familyMembers())
        if (member->className == className)
            return member;
    return nullptr;
}

// The member's grids as a showing leaves them, with the limits of a configuration without ParGen.xml.
struct Grids {
    // A non-empty l is used as given, as fileShapes does with {16} to get 16 DMX rows. Each table
    // of the member gets one GridModel sized by rowCount(table, limits) and then reset, so
    // models[i] always belongs to member.tables[i], which fill() and every test index rely on.
    explicit Grids(const Member &m, const TableFamily::Limits &l = {}) : member(m)
    {
        // The default argument is an empty Limits, which sends the member's own limit description
        // through resolveLimits with an empty path.
        limits = l.isEmpty() ? TableFamily::resolveLimits(member.limits, QString()) : l;
        for (const TableFamily::Table &table : member.tables) {
            models.push_back(
                std::make_unique<GridModel>(table.columns, TableFamily::rowCount(table, limits)));
            // reset runs only after the model is pushed, because it writes into models.back();
            // resetting first would touch the previous table's model or an empty vector.
            TableFamily::reset(table, *models.back(), limits);
        }
    }
    // Non-owning pointers for TableFamily::load to write into; they stay valid only while this
    // Grids lives.
    QList<GridModel *> all() const
    {
        QList<GridModel *> list;
        for (const auto &model : models)
            list.append(model.get());
        return list;
    }
    // Read-only view of the same models, in table order, for checkForSave and documentBytes.
    QList<const GridModel *> constAll() const
    {
        QList<const GridModel *> list;
        for (const auto &model : models)
            list.append(model.get());
        return list;
    }
    // Rows given as "cell|cell|..." for columns 1 and up, from grid row `first` on.
    void fill(int table, const QStringList &rows, int first = 0)
    {
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows[r].split(QLatin1Char('|'));
            for (int c = 0; c < cells.size(); ++c)
                models[table]->setCell(first + r, c + 1, cells[c]);
        }
    }

    // A reference, so the Member passed to the constructor must outlive this Grids.
    const Member &member;
    // The limits the row counts came from; tests hand the same value to checkForSave so checks and
    // grid size agree.
    TableFamily::Limits limits;
    // Held through unique_ptr so the GridModel addresses handed out by all() and constAll() do not
    // move when the vector grows.
    std::vector<std::unique_ptr<GridModel>> models;
};

} // namespace

// QtTest runs the private slots in declaration order, calling initTestCase once before the rest;
// each slot named X with a slot X_data runs once per data row.
class TestMembers : public QObject {
    Q_OBJECT

private slots:
    // Every expected message below is English text, so the text table must be built before any
    // check runs.
    void initTestCase() { Build_English_Texts(texts_); }

    void checks_data();
    void checks();
    void everyUsedRowIsChecked();
    void roundTripKeepsEveryCell_data();
    void roundTripKeepsEveryCell();
    void fileShapes();
    void missingAttributes_data();
    void missingAttributes();
    void limitsFromTheParameterSet();
    void hexadecimalOnlyWhereThePartAllowsIt();
    void cellsForGenerators();

    void snmpCharacterRules_data();
    void snmpCharacterRules();
    void snmpEnabledRowsAreNumbered();

private:
    // Passed to each checkForSave call; the messages compared in the tests come from it.
    TextTable texts_;
};

// Each row names a member by className, the table to fill from grid row 0, the row texts and the
// one message checkForSave must return for the whole member.
void TestMembers::checks_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("table");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message"); // empty: passes

    const auto row = [](const char *cells) { return QString::fromUtf8(cells); };
    // add turns the C strings into the four columns; names must be unique within the data set for
    // QtTest.
    const auto add = [&](const char *name, const char *member, int table, QStringList rows,
                         const char *message) {
        QTest::newRow(name) << QString::fromLatin1(member) << table << rows << QString::fromUtf8(message);
    };

    // CAN frames: Cob-ID | Type | Dimension | TimeOut (Send Type, Timer Send) | Mnemonic
    add("can 11-bit top", "TFCAN_Rec_Frames", 0, {row("2047|2.0A (11 bits)|8|0|a")}, "");
    // 0x7FF is 2047, so the hex form reaches the same top; Dimension 1 and TimeOut 10000000 sit on
    // their lower and upper bounds.
    add("can 11-bit hex top", "TFCAN_Rec_Frames", 0, {row("0x7FF|2.0A (11 bits)|1|10000000|")}, "");
    // 2048 is one past 0x7FF for an 11-bit Cob-ID; rows are reported from 1.
    add("can 11-bit beyond", "TFCAN_Rec_Frames", 0, {row("2048|2.0A (11 bits)|8|0|")},
        "Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF");
    // 536870911 is 0x1FFFFFFF, the top for a 29-bit Cob-ID.
    add("can 29-bit top", "TFCAN_Rec_Frames", 0, {row("536870911|2.0B (29 bits)|8|0|")}, "");
    // The $-prefixed text yields the range message for 29 bits, not a different message.
    add("can 29-bit beyond", "TFCAN_Rec_Frames", 0, {row("$20000000|2.0B (29 bits)|8|0|")},
        "Error row 1!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF");
    // Type is empty and Dimension 9 is out of range, yet only the type message comes back: the
    // type is checked before the dimension and the first failure ends the check.
    add("can type first", "TFCAN_Rec_Frames", 0, {row("x||9|0|")},
        "Error row 1!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)");
    // Row 1 is valid, so the message names row 2.
    add("can dimension", "TFCAN_Rec_Frames", 0, {row("1|2.0A (11 bits)|8|0|"), row("2|2.0A (11 bits)|0|0|")},
        "Error row 2!! CAN Dimension must be between 1 and 8");
    add("can timeout", "TFCAN_Rec_Frames", 0, {row("1|2.0A (11 bits)|8|10000001|")},
        "Error row 1!! TimeOut must be between 0 and 10000000 ms");
    // In the send table a timer of -1 gives the same TimeOut message as the receive table.
    add("can send timer", "TFCAN_Send_Frame", 0, {row("1|2.0B (29 bits)|8|On Timer|-1|")},
        "Error row 1!! TimeOut must be between 0 and 10000000 ms");
    // An empty send type raises no message.
    add("can send type unchecked", "TFCAN_Send_Frame", 0, {row("1|2.0B (29 bits)|8||0|")}, "");

    // DeviceNet nodes: ID | N BYTE IN | N BYTE OUT | Reset DeviceNet | Reset PROFINET | Mnemonic
    add("dnet good", "TFDNet", 0, {row("0x3F|65535|0|Y|N|m")}, "");
    add("dnet id", "TFDNet", 0, {row("64|0|0|||")}, "Error in row 1!! ID must be 0 or 63");
    add("dnet in", "TFDNet", 0, {row("1|65536|0|||")}, "Error in row 1!! Number Byte IN must be 0 or 65535");
    add("dnet out", "TFDNet", 0, {row("1|0|-1|||")}, "Error in row 1!! Number Byte OUT must be 0 or 65535");

    // J1939 receive: Data Page | PGN | SA | TP | Start Byte | N° Byte | Cancel Data | Mnemonic
    add("j1939 three whole frames", "TFReceiveJ1939", 0,
        {row("0|1|0|N|||N|"), row("1|2|0|N|||N|"), row("0|3|0|N|||N|")}, "");
    // Start 3 with 4 bytes reaches byte 7, under the limit of 9; row 142's 5 + 4 = 9 is not under
    // it.
    add("j1939 part of a frame", "TFReceiveJ1939", 0, {row("0|1|0|N|3|4|N|")}, "");
    add("j1939 part too far", "TFReceiveJ1939", 0, {row("0|1|0|N|5|4|N|")},
        "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9");
    // Only one of the pair is filled.
    add("j1939 one of two", "TFReceiveJ1939", 0, {row("0|1|0|N|3||N|")},
        "Error in row 1!! Start Byte and Number Bytes must be both compiled");
    add("j1939 start 0 in a frame", "TFReceiveJ1939", 0, {row("0|1|0|N|0|4|N|")},
        "Error in row 1!! The Start Byte must be between 1 and 8");
    add("j1939 count 9", "TFReceiveJ1939", 0, {row("0|1|0|N|1|9|N|")},
        "Error in row 1!! The Number Bytes must be between 1 and 8");
    add("j1939 data page", "TFReceiveJ1939", 0, {row("|1|0|N|||N|")},
        "Error in row 1!! Data Page must be 0 or 1");
    add("j1939 pgn", "TFReceiveJ1939", 0, {row("0|0x10000|0|N|||N|")},
        "Error in row 1!! PGN must be between 0x0000 and 0xFFFF");
    add("j1939 source", "TFReceiveJ1939", 0, {row("0|1|240|N|||N|")},
        "Error in row 1!! Source Address must be between 0 and 239");
    // With TP ticked the start may reach 1785 instead of 8; 1786 is one past.
    add("j1939 transport start", "TFReceiveJ1939", 0, {row("0|1|0|Y|1786|0|N|")},
        "Error in row 1!! Start Byte must be between 0 and 1785");
    // 1000 + 786 = 1786, one past 1785, although each value alone is in range.
    add("j1939 transport span", "TFReceiveJ1939", 0, {row("0|1|0|Y|1000|786|N|")},
        "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785");
    // The byte counts add up over rows: 500 + 13 = 513 exceeds 512, so the message names no row;
    // row 162's 500 + 12 = 512 passes.
    add("j1939 transport 513 bytes", "TFReceiveJ1939", 0, {row("0|1|0|Y|0|500|N|"), row("0|2|0|Y|0|13|N|")},
        "Error!! Too many bytes of data, the max number is 512");
    add("j1939 transport 512 bytes", "TFReceiveJ1939", 0, {row("0|1|0|Y|0|500|N|"), row("0|2|0|Y|0|12|N|")},
        "");

    // NMEA 2000 receive: PGN | SA | TP | FP | Start Byte | N° Byte | Cancel Data | Mnemonic
    add("nmea fast packet fits", "TFReceiveNMEA", 0, {row("1|0|N|Y|200|23|N|")}, "");
    add("nmea fast packet too long", "TFReceiveNMEA", 0, {row("1|0|N|Y|200|24|N|")},
        "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 223");
    add("nmea fast packet start", "TFReceiveNMEA", 0, {row("1|0|N|Y|224|0|N|")},
        "Error in row 1!! Start Byte must be between 0 and 223");
    // TP and FP both ticked: 1000 + 500 = 1500 passes, so the transport limit of 1785 applies
    // rather than the fast-packet one of 223.
    add("nmea transport wins over fast packet", "TFReceiveNMEA", 0, {row("1|0|Y|Y|1000|500|N|")}, "");
    add("nmea pgn", "TFReceiveNMEA", 0, {row("0x20000|0|N|N|||N|")},
        "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF");
    add("nmea frame part", "TFReceiveNMEA", 0, {row("1|0|N|N||2|N|")},
        "Error in row 1!! Start Byte and Number Bytes must be both compiled");

    // J1939 transmit: Priority | DP | PGN | SA | Num Byte | Request | Data Change | On Timer | Send Timer |
    // Mn
    add("j1939 tx priority without pgn ends the rows", "TFTransmitJ1939", 0,
        {row("3|0|0x1FFFF|255|8|N|N|N||"), row("5||||||||")}, "");
    add("j1939 tx priority", "TFTransmitJ1939", 0, {row("8|0|1|0|8|N|N|N||")},
        "Error in row 1!! Priority must be between 0 and 7");
    // An empty Data Page fails even with every other cell valid.
    add("j1939 tx data page", "TFTransmitJ1939", 0, {row("7||1|0|8|N|N|N||")},
        "Error in row 1!! Data Page must be 0 or 1");
    add("j1939 tx pgn", "TFTransmitJ1939", 0, {row("7|1|0x20000|0|8|N|N|N||")},
        "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF");
    add("j1939 tx source", "TFTransmitJ1939", 0, {row("7|1|1|256|8|N|N|N||")},
        "Error in row 1!! Source Address must be between 0 and 255");
    add("j1939 tx no bytes", "TFTransmitJ1939", 0, {row("7|1|1|0|0|N|N|N||")},
        "Error in row 1!! Num Byte must be between 1 and512");
    // 300 + 213 = 513 over the two rows.
    add("j1939 tx total", "TFTransmitJ1939", 0, {row("7|1|1|0|300|N|N|N||"), row("7|1|2|0|213|N|N|N||")},
        "Error!! Too many bytes of data, the max number is 512");
    // On Timer ticked with Send Timer 0 fails; row 195 shows the same 0 passes when On Timer is N.
    add("j1939 tx timer", "TFTransmitJ1939", 0, {row("7|1|1|0|8|N|N|Y|0|")},
        "Error in row 1!! Send Timer must be between 1 and 65535 ms");
    add("j1939 tx timer unticked", "TFTransmitJ1939", 0, {row("7|1|1|0|8|N|N|N|0|")}, "");

    // NMEA 2000 transmit: Priority | PGN | SA | FP | Num Byte | Request | Data Change | On Timer | Send Timer
    // | Mn
    add("nmea tx no bytes", "TFTransmitNMEA", 0, {row("0|1|239|N|0|N|N|N||")}, "");
    add("nmea tx source", "TFTransmitNMEA", 0, {row("0|1|240|N|0|N|N|N||")},
        "Error in row 1!! Source Address must be between 0 and 239");
    add("nmea tx too many", "TFTransmitNMEA", 0, {row("0|1|1|N|513|N|N|N||")},
        "Error in row 1!! Num Byte must be between 0 and 512");
    add("nmea tx timer", "TFTransmitNMEA", 0, {row("0|1|1|N|1|N|N|Y|65536|")},
        "Error in row 1!! Send Timer must be between 1 and 65535 ms");

    // SDO server: Index | SubIndex | N Byte | Add Byte1..4 | Mnemonic
    add("sdo server reserved", "TFSet_SDO_Server_Access", 0, {row("0x7010|0|1|0||||")},
        "Error row 1!! [SDO in Read] Index must be different from 0x7000 to 0x701D and from 0x7050 to "
        "0x706D");
    add("sdo server after reserved", "TFSet_SDO_Server_Access", 0, {row("0x701E|0|1|0||||")}, "");
    // The write table rejects 0x7050 from the second range with the same text as the read table.
    add("sdo server write reserved", "TFSet_SDO_Server_Access", 1, {row("0x7050|0|1|0||||")},
        "Error row 1!! [SDO in Read] Index must be different from 0x7000 to 0x701D and from 0x7050 to "
        "0x706D");
    add("sdo server index", "TFSet_SDO_Server_Access", 1, {row("0x1FFF|0|1|0||||")},
        "Error row 1!! [SDO in Write] Index must be between 0x2000 and 0x7FFF");
    // N Byte 2 with Byte2 at 1439 passes while Byte3 and Byte4 hold x and -5, so only as many
    // address cells as N Byte names are checked. SubIndex 0xFF is the top.
    add("sdo server two bytes", "TFSet_SDO_Server_Access", 0, {row("0x2000|0xFF|2|0|1439|x|-5|")}, "");
    add("sdo server size", "TFSet_SDO_Server_Access", 0, {row("0x2000|0|3|0|0|0|0|")},
        "Error row 1!! [SDO in Read] N Byte must be 1 or 2 or 4");
    // 1440 is one past 1439, the top the message reports with the limits Grids resolves by
    // default.
    add("sdo server byte 4", "TFSet_SDO_Server_Access", 0, {row("0x2000|0|4|0|1|2|1440|")},
        "Error row 1!! [SDO in Read] Address Byte4 must be between 0 and 1439");
    add("sdo server subindex", "TFSet_SDO_Server_Access", 1, {row("0x2000|256|1|0||||")},
        "Error row 1!! [SDO in Write] SubIndex must be between 0x00 and 0xFF");

    // SDO client: ID Device | Index | SubIndex | N Byte | Poll Time | (On Change) | Add Byte1..4 | Mnemonic
    add("sdo client good", "TFSet_SDO_Client_Access", 0, {row("127|0x1000|0|4|1|0|1|2|3|")}, "");
    add("sdo client device", "TFSet_SDO_Client_Access", 0, {row("0|0x1000|0|1|1|0||||")},
        "Error row 1!! [SDO Read] Device ID must be between 1 and 127");
    add("sdo client read poll", "TFSet_SDO_Client_Access", 0, {row("1|0x1000|0|1|0|0||||")},
        "Error row 1!! [SDO Read] Poll Time must be between 1 and 100000000");
    // In the write table a Poll Time of 0 passes, unlike row 229's read table.
    add("sdo client write poll 0", "TFSet_SDO_Client_Access", 1, {row("1|0xFFFF|0|1|0|Y|0||||")}, "");
    add("sdo client write byte 2", "TFSet_SDO_Client_Access", 1, {row("1|0x1000|0|2|0|N|0|1440|||")},
        "Error row 1!! [SDO Write] Address Byte2 must be between 0 and 1439");

    // PDO: COB-ID | Dimension | Add B1..B8 | TimeOut (Send Time, On Change) | Mnemonic
    add("pdo dimension 3", "TFSet_PDO_Access", 0, {row("0x7FF|3|0|1|2|x|x|x|x|x|0|")}, "");
    add("pdo byte 3", "TFSet_PDO_Access", 0, {row("1|3|0|1|1440|||||0|")},
        "Error row 1!! [Receive PDO] Address Byte3 must be between 0 and 1439");
    add("pdo cob id", "TFSet_PDO_Access", 0, {row("0x800|1|0|||||||0|")},
        "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF");
    add("pdo dimension", "TFSet_PDO_Access", 1, {row("1|9|0|||||||0|N|")},
        "Error row 1!! [Transmit PDO] Dimension must be between 1 and 8");
    add("pdo timeout", "TFSet_PDO_Access", 0, {row("1|1|0|||||||-1|")},
        "Error row 1!! [Receive PDO] TimeOut must be between 0 and 100000000");
    add("pdo send time", "TFSet_PDO_Access", 1, {row("1|8|0|1|2|3|4|5|6|7|100000001|Y|")},
        "Error row 1!! [Transmit PDO] Send Time must be between 0 and 100000000");

    // Modbus TCP master: IP | Port | then the Modbus master row of Format SNMP's kind
    add("tcp good", "TFModbus_TCP_Master_Set_Access", 0,
        {row("192.168.1.125|502|1|Holding Register|0|1|1000|0|1022|0|N|N||m")}, "");
    add("tcp address", "TFModbus_TCP_Master_Set_Access", 0,
        {row("192.168.1|502|1|Holding Register|0|1|1000|0|0|0|N|N||")},
        "Error row 1!! [Modbus Read] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)");
    // The write table has one more cell after the sixth ("N"), so its rows are not interchangeable
    // with read rows.
    add("tcp port", "TFModbus_TCP_Master_Set_Access", 1,
        {row("10.0.0.1|65536|1|Holding Register|0|1|0|N|0|0|0|N|N||")},
        "Error row 1!! [Modbus Write] Port must be between 0 and 65535");
    add("tcp write slave 0", "TFModbus_TCP_Master_Set_Access", 1,
        {row("10.0.0.1|502|0|Holding Register|0|1|0|N|0|0|0|N|N||")},
        "Error row 1!! [Modbus Write] Slave ID must be between 1 and 247");
    add("tcp span", "TFModbus_TCP_Master_Set_Access", 0,
        {row("10.0.0.1|502|1|Holding Register|0|2|1000|0|1022|0|N|N||")},
        "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate");
    add("tcp position", "TFModbus_TCP_Master_Set_Access", 1,
        {row("10.0.0.1|502|1|Coil Status|0|1|0|N|0|1024|0|N|N||")},
        "Error row 1!! [Modbus Write] Position must be between 0 and 1023");

    // DMX: Default Value | Mnemonic, every channel
    add("dmx hex top", "TFDMXDefVal", 0, {row("0xFF|a"), row("255|"), row("0|")}, "");
    add("dmx third channel", "TFDMXDefVal", 0, {row("1|"), row("2|"), row("256|")},
        "Error row 3!! Default Value must be between 0 and 255");
    // An empty channel is an error: every DMX channel must hold a value, unlike members whose
    // blank rows end the list.
    add("dmx empty channel", "TFDMXDefVal", 0, {row("1|"), row("|")},
        "Error row 2!! Default Value must be between 0 and 255");

    // SNMP Read: Enable | Community | Type | On Change | On CMD | On Timer | Time | Position | Bit |
    //            NumBits | Description | IP Address | Conversion | Mnemonic
    add("snmp good", "TFSNMP_Trap_Access", 0, {row("Y|Public|Int|N|N|Y|1000|0|0|32|temp1|10.0.0.1|None|")},
        "");
    // Enable N skips every check of the row, so the empty Type and the address 999.1 raise
    // nothing.
    add("snmp disabled row unchecked", "TFSNMP_Trap_Access", 0, {row("N|Public||N|N|N||||||999.1|None|")},
        "");
    add("snmp community blank", "TFSNMP_Trap_Access", 0, {row("Y|Pub lic|Int|N|N|N||0|0|1|a|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Community Name is not correct (allowed characters are \"a\"..\"z\", "
        "\"A\"..\"Z\" "
        "and \"0\"..\"9\")");
    add("snmp description capital", "TFSNMP_Trap_Access", 0,
        {row("Y|Public|Int|N|N|N||0|0|1|Temp|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Description is not correct (allowed characters are \"a\"..\"z\", "
        "\"A\"..\"Z\" and "
        "\"0\"..\"9\"). First character must be a letter and must be lowercase");
    // A String type must start at bit 0 and counts bytes (1..16), while Int counts bits (1..32),
    // as rows 292 and 295 show.
    add("snmp string start bit", "TFSNMP_Trap_Access", 0,
        {row("Y|Public|String|N|N|N||0|3|1|a|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Start Bit must be 0 if Type is String");
    add("snmp string 17 bytes", "TFSNMP_Trap_Access", 0,
        {row("Y|Public|String|N|N|N||0|0|17|a|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes");
    add("snmp int 33 bits", "TFSNMP_Trap_Access", 0, {row("Y|Public|Int|N|N|N||0|0|33|a|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 32 bits");
    // The timer is checked because On Timer is Y.
    add("snmp timer", "TFSNMP_Trap_Access", 0, {row("Y|Public|Int|N|N|Y|0|0|0|1|a|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Time must be between 1 and 1000000000 ms");
    add("snmp ip", "TFSNMP_Trap_Access", 0, {row("Y|Public|Int|N|N|N||0|0|1|a||None|")},
        "Error row 1!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)");
    // This member reads numbers as decimal only, so 0x10 is not 16 and fails the bit range.
    add("snmp numbers stay decimal", "TFSNMP_Trap_Access", 0,
        {row("Y|Public|Int|N|N|N||0|0|0x10|a|10.0.0.1|None|")},
        "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 32 bits");
    // Two empty descriptions count as equal and fail the uniqueness rule.
    add("snmp two empty descriptions", "TFSNMP_Trap_Access", 0,
        {row("Y|Public|Int|N|N|N||0|0|1||10.0.0.1|None|"), row("Y|Public|Int|N|N|N||0|0|1||10.0.0.1|None|")},
        "Error!! The Descriptions must be all differents");
    // A disabled row's description does not clash with an enabled row's.
    add("snmp same description of a disabled row", "TFSNMP_Trap_Access", 0,
        {row("Y|Public|Int|N|N|N||0|0|1|a|10.0.0.1|None|"),
         row("N|Public|Int|N|N|N||0|0|1|a|10.0.0.1|None|")},
        "");
    // SNMP Write: Enable | Community | Type | Position | Bit | NumBits | Description | Conversion | Mnemonic
    add("snmp write position", "TFSNMP_Trap_Access", 1, {row("Y|Private|Int||0|1|a|None|")},
        "Error row 1!! [SNMP Write] Position must be selected");
    // A hyphen is outside the allowed characters.
    add("snmp write community", "TFSNMP_Trap_Access", 1, {row("Y|Priv-ate|Int|0|0|1|a|None|")},
        "Error row 1!! [SNMP Write] Community Name is not correct (allowed characters are \"a\"..\"z\", "
        "\"A\"..\"Z\" "
        "and \"0\"..\"9\")");
}

// Fills the named table from grid row 0, runs the whole member's check with the limits Grids
// resolved, and compares the single message; an empty expected message means the rows pass.
void TestMembers::checks()
{
    QFETCH(QString, member);
    QFETCH(int, table);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);

    const Member *m = memberNamed(member);
    // Stops the row with the member name printed when no member has that className.
    QVERIFY2(m, qPrintable(member));
    Grids grids(*m);
    grids.fill(table, rows);
    const TableFamily::Verdict verdict =
        TableFamily::checkForSave(*m, grids.constAll(), grids.limits, texts_);
    QCOMPARE(verdict.message, message);
}

void TestMembers::everyUsedRowIsChecked()
{
    // A bad Cob-ID in the last of the 500 rows is found like any other.
    Grids grids(CanFrames::receive());
    // With no ParGen.xml the CAN receive table has 500 rows.
    QCOMPARE(grids.models[0]->rowCount(), 500);
    QStringList rows(500, QStringLiteral("1|2.0A (11 bits)|8|0|"));
    // Only the last row is bad; its index is 499 and the message counts from 1, giving row 500.
    rows.last() = QStringLiteral("0x800|2.0A (11 bits)|8|0|");
    grids.fill(0, rows);
    QCOMPARE(TableFamily::checkForSave(CanFrames::receive(), grids.constAll(), grids.limits, texts_).message,
             QStringLiteral("Error row 500!! CAN Cob-Id must be between 0x000 and 0x7FF"));
}

void TestMembers::roundTripKeepsEveryCell_data()
{
    QTest::addColumn<QString>("member");
    for (const Member *member : familyMembers())
        QTest::newRow(member->className.data()) << QString(member->className);
}

// Fills three rows of every table with distinct texts, saves, loads into fresh grids, compares
// every row, and saves again to demand identical bytes.
void TestMembers::roundTripKeepsEveryCell()
{
    QFETCH(QString, member);
    const Member *m = memberNamed(member);
    QVERIFY(m);
    Grids grids(*m);
    // Three used rows per table, every saved cell a different text as typed: blanks, markup and
    // references included. Check boxes hold what a file may hold.
    for (int t = 0; t < m->tables.size(); ++t) {
        const TableFamily::Table &table = m->tables[t];
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c < table.columns.size(); ++c) {
                // Columns without an attribute are not written to the file, so they cannot survive
                // and are left out; column 0 is skipped by starting at 1.
                if (table.columns[c].attribute.isEmpty())
                    continue;
                // Check boxes get Ticked except in row 1, which gets Cleared. Other cells get
                // leading and trailing blanks, a tab, a newline and XML special characters, unique
                // per cell: t=0, r=2, c=3 gives " t0 r2\tc3 <&\"'>\n ".
                const QString text = table.columns[c].editor == GridColumn::Editor::CheckBox
                                         ? QString(r == 1 ? GridModel::Cleared : GridModel::Ticked)
                                         : QStringLiteral(" t%1 r%2\tc%3 <&\"'>\n ").arg(t).arg(r).arg(c);
                grids.models[t]->setCell(r, c, text);
            }
    }
    const QByteArray saved = TableFamily::documentBytes(*m, grids.constAll());
    Grids again(*m);
    const TableFamily::LoadOutcome outcome = TableFamily::load(*m, saved, again.all());
    // A load that reports incomplete fails with its reason printed.
    QVERIFY2(!outcome.incomplete(), qPrintable(outcome.reason));
    for (int t = 0; t < m->tables.size(); ++t)
        for (int r = 0; r < grids.models[t]->rowCount(); ++r)
            QCOMPARE(again.models[t]->dataCells(r), grids.models[t]->dataCells(r));
    // A second save must equal the first byte for byte.
    QCOMPARE(TableFamily::documentBytes(*m, again.constAll()), saved);
}

void TestMembers::fileShapes()
{
    // J1939: rows directly under the root, PGN the key, attributes in column order.
    Grids j1939(J1939Nmea::transmitJ1939());
    // The second row carries only a Priority; the expected bytes hold one row, so such a row is
    // not saved. Empty cells are saved as empty attributes and the document ends with "\r\n".
    j1939.fill(0, {QStringLiteral("3|0|0x100|1|8|N|Y|N||m"), QStringLiteral("4||||||||")});
    QCOMPARE(TableFamily::documentBytes(J1939Nmea::transmitJ1939(), j1939.constAll()),
             QByteArray("<Receive_J1939><row Priority=\"3\" DP=\"0\" PGN=\"0x100\" SA=\"1\" TP_NByte=\"8\" "
                        "On_Request=\"N\" On_Data_Change=\"Y\" On_Timer=\"N\" SendTimer=\"\" Mnemonic=\"m\"/>"
                        "</Receive_J1939>\r\n"));

    // DMX: every channel saved, Row with a capital R, the reset value "0".
    TableFamily::Limits sixteen = {16};
    // Explicit limits of {16} replace the default, giving 16 DMX rows.
    Grids dmx(DmxDefVal::description(), sixteen);
    QCOMPARE(dmx.models[0]->rowCount(), 16);
    dmx.fill(0, {QStringLiteral("7|x")}, 2);
    const QByteArray bytes = TableFamily::documentBytes(DmxDefVal::description(), dmx.constAll());
    // All 16 rows are saved, even those never filled.
    QCOMPARE(bytes.count("<Row "), 16);
    QVERIFY(bytes.startsWith("<DMX_Default_Values><Row Default_Value=\"0\" Mnemonic=\"\"/>"));
    QVERIFY(bytes.contains("<Row Default_Value=\"7\" Mnemonic=\"x\"/>"));

    // PDO: sections named after the tables; an empty table saves an empty section.
    Grids pdo(CanOpenAccess::pdo());
    // Only the transmit table is filled; the receive table still appears as the empty element
    // <Receive_PDO/>.
    pdo.fill(1, {QStringLiteral("0x181|1|5||||||||100|Y|out")});
    QCOMPARE(TableFamily::documentBytes(CanOpenAccess::pdo(), pdo.constAll()),
             QByteArray("<EtherNetIP_to_SDO_CANopen><Receive_PDO/><Transmit_PDO><row COB-ID=\"0x181\" "
                        "Dimension=\"1\" Address_B1=\"5\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" "
                        "Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" Send_Time=\"100\" "
                        "On_Change=\"Y\" Mnemonic=\"out\"/></Transmit_PDO></EtherNetIP_to_SDO_CANopen>\r\n"));
}

void TestMembers::missingAttributes_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("file");
    // Joined with '|', so an empty cell shows as nothing between bars.
    QTest::addColumn<QString>("firstRow"); // data cells of table 0, row 1, joined by '|'
    QTest::addColumn<bool>("incomplete");

    // Only PGN is present: TP and Cancel Data read as N and the rest stay empty, without marking
    // the load incomplete.
    QTest::newRow("j1939 flags N, others empty")
        << "TFReceiveJ1939" << QByteArray("<Receive_J1939><row PGN=\"5\"/></Receive_J1939>") << "|5||N|||N|"
        << false;
    QTest::newRow("nmea transmit")
        << "TFTransmitNMEA"
        << QByteArray("<Receive_NMEA_2000><row PGN=\"5\" On_Timer=\"Y\"/></Receive_NMEA_2000>")
        << "|5||N||N|N|Y||" << false;
    QTest::newRow("dnet resets N")
        << "TFDNet"
        << QByteArray("<DNET_Net><row ID=\"1\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"m\"/></DNET_Net>")
        << "1|2|3|N|N|m" << false;
    // A Row with no attribute reads as Default_Value 0.
    QTest::newRow("dmx value 0") << "TFDMXDefVal"
                                 << QByteArray("<DMX_Default_Values><Row/><Row/></DMX_Default_Values>")
                                 << "0|" << false;
    // Missing Enable reads as Y, missing flags as N and missing Conversion as None.
    QTest::newRow("snmp enable Y, flags N, conversion None")
        << "TFSNMP_Trap_Access"
        << QByteArray("<SNMP_Trap><SNMP_Trap_Read><row Community_Name=\"Public\" Type=\"Int\" Time=\"\" "
                      "Position=\"0\" "
                      "Bit=\"0\" NumBits=\"1\" Description=\"a\" IP_Address=\"1.2.3.4\" "
                      "Mnemonic=\"\"/></SNMP_Trap_Read>"
                      "<SNMP_Trap_Write/></SNMP_Trap>")
        << "Y|Public|Int|N|N|N||0|0|1|a|1.2.3.4|None|" << false;
    // With Index missing the load is incomplete and the first row keeps no loaded value, not even
    // the SubIndex 1 the file holds.
    QTest::newRow("sdo server index missing")
        << "TFSet_SDO_Server_Access"
        << QByteArray("<EtherNetIP_to_SDO_CANopen><SDO_Read><row SubIndex=\"1\" NByte=\"1\" Address_B1=\"0\" "
                      "Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/></SDO_Read><SDO_Write/>"
                      "</EtherNetIP_to_SDO_CANopen>")
        << "|||||||" << true;
    // A root without its section is incomplete and leaves the grid as reset.
    QTest::newRow("can frames without section")
        << "TFCAN_Send_Frame" << QByteArray("<PROFINET_to_Send_CAN/>") << "|||||" << true;
    // 513 rows exceed the 512 default channels, so the load is incomplete, yet the first row still
    // reads 9.
    QTest::newRow("dmx too many channels")
        << "TFDMXDefVal"
        << QByteArray("<DMX_Default_Values>") + QByteArray("<Row Default_Value=\"9\"/>").repeated(513) +
               "</DMX_Default_Values>"
        << "9|" << true;
}

// Loads into fresh grids with the default limits and checks both the outcome and row 0's data
// cells.
void TestMembers::missingAttributes()
{
    QFETCH(QString, member);
    QFETCH(QByteArray, file);
    QFETCH(QString, firstRow);
    QFETCH(bool, incomplete);

    const Member *m = memberNamed(member);
    QVERIFY(m);
    Grids grids(*m);
    const TableFamily::LoadOutcome outcome = TableFamily::load(*m, file, grids.all());
    QCOMPARE(outcome.incomplete(), incomplete);
    QCOMPARE(grids.models[0]->dataCells(0).join(QLatin1Char('|')), firstRow);
}

void TestMembers::limitsFromTheParameterSet()
{
    // The directory and the ParGen.xml written in it are removed when the test ends.
    QTemporaryDir dir;
    const QString parGen = dir.filePath(QStringLiteral("ParGen.xml"));
    // Truncate makes each write replace the whole file. A failed open records the failure but
    // returns only from the lambda.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(parGen);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // DMX: one row per input byte; 512 for no file, no key, no number, nothing positive or an absurd size.
    const auto channels = [&] {
        return TableFamily::rowCount(DmxDefVal::description().tables[0],
                                     TableFamily::resolveLimits(DmxDefVal::description().limits, parGen));
    };
    // No file exists yet.
    QCOMPARE(channels(), 512);
    write("<Par_Gen><PROFINET_NB_IN>16</PROFINET_NB_IN></Par_Gen>");
    QCOMPARE(channels(), 16);
    // Zero, a negative, a non-number, a value too large and the hex form "0x10" all fall back to
    // 512.
    for (const char *bad : {"0", "-3", "x", "2000000000", "0x10"}) {
        write(QByteArray("<Par_Gen><PROFINET_NB_IN>") + bad + "</PROFINET_NB_IN></Par_Gen>");
        QCOMPARE(channels(), 512);
    }

    // SDO server: read positions against the input area, write positions against the output area.
    write("<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN><PROFINET_NB_OUT>20</PROFINET_NB_OUT></Par_Gen>");
    const TableFamily::Limits limits = TableFamily::resolveLimits(CanOpenAccess::sdoServer().limits, parGen);
    Grids grids(CanOpenAccess::sdoServer(), limits);
    // Address Byte1 10 in the read table is one past the 10 input bytes, 0..9.
    grids.fill(0, {QStringLiteral("0x2000|0|1|10||||")});
    QCOMPARE(TableFamily::checkForSave(CanOpenAccess::sdoServer(), grids.constAll(), limits, texts_).message,
             QStringLiteral("Error row 1!! [SDO in Read] Address Byte1 must be between 0 and 9"));
    // Row 0 is set back in range first because the read table is checked before the write table;
    // only then can the write table's 20 against 0..19 be reported.
    grids.fill(0, {QStringLiteral("0x2000|0|1|9||||")});
    grids.fill(1, {QStringLiteral("0x2000|0|1|20||||")});
    QCOMPARE(TableFamily::checkForSave(CanOpenAccess::sdoServer(), grids.constAll(), limits, texts_).message,
             QStringLiteral("Error row 1!! [SDO in Write] Address Byte1 must be between 0 and 19"));
}

// Exactly two members read numbers as decimal; every other member must use another number form.
void TestMembers::hexadecimalOnlyWhereThePartAllowsIt()
{
    for (const Member *member : familyMembers()) {
        const bool decimal = member->className == QLatin1String("TFSetAccess") ||
                             member->className == QLatin1String("TFSNMP_Trap_Access");
        QCOMPARE(member->numbers == TableFamily::NumberForm::Decimal, decimal);
    }
}

void TestMembers::cellsForGenerators()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pdo.xml"));
    Grids grids(CanOpenAccess::pdo());
    // The second row's TimeOut " 0 " keeps its blanks through save and load.
    grids.fill(0, {QStringLiteral("0x181|2|4|5|||||||0|rx"), QStringLiteral("0x182|1|6|||||||| 0 |")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TableFamily::documentBytes(CanOpenAccess::pdo(), grids.constAll()));
    // Closed so the bytes are on disk before loadMemberCells reads the path.
    file.close();

    const MemberCells cells = loadMemberCells(CanOpenAccess::pdo(), path);
    QCOMPARE(cells.outcome.status, TableFamily::LoadOutcome::Status::Complete);
    QCOMPARE(cells.tables.size(), 2);
    // Only used rows come back: two in the receive table and none in the transmit table.
    QCOMPARE(cells.tables[0].size(), 2);
    QCOMPARE(cells.tables[1].size(), 0);
    QCOMPARE(cells.tables[0][0].value(CanOpenAccess::PdoCol::COB_ID), QStringLiteral("0x181"));
    QCOMPARE(cells.tables[0][1].value(CanOpenAccess::PdoCol::TimeOut), QStringLiteral(" 0 "));
    QCOMPARE(cells.tables[0][0].value(CanOpenAccess::PdoCol::ReceiveMnemonic), QStringLiteral("rx"));
    // 1440 for both areas matches the 0..1439 address range the PDO checks report by default.
    QCOMPARE(cells.limits, (TableFamily::Limits{1440, 1440}));

    // A path with no file gives Missing rather than an incomplete load.
    QCOMPARE(loadMemberCells(CanOpenAccess::pdo(), dir.filePath(QStringLiteral("none.xml"))).outcome.status,
             TableFamily::LoadOutcome::Status::Missing);
}

// The function returns true when the text breaks the rule. Community Name takes ASCII letters and
// digits in any order; Description also needs a lowercase first letter; an empty text breaks
// neither.
void TestMembers::snmpCharacterRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("communityBroken");
    QTest::addColumn<bool>("descriptionBroken");

    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("letters and digits") << QStringLiteral("Public1") << false << true;
    QTest::newRow("lower first") << QStringLiteral("temp1") << false << false;
    QTest::newRow("digit first") << QStringLiteral("1temp") << false << true;
    QTest::newRow("blank inside") << QStringLiteral("tem p") << true << true;
    QTest::newRow("accented letter") << QStringLiteral("tempé") << true << true;
    QTest::newRow("underscore") << QStringLiteral("a_b") << true << true;
}

void TestMembers::snmpCharacterRules()
{
    QFETCH(QString, text);
    QFETCH(bool, communityBroken);
    QFETCH(bool, descriptionBroken);
    QCOMPARE(SnmpTrap::Check_Error_CommName_Desc(text, SnmpTrap::CommunityName), communityBroken);
    QCOMPARE(SnmpTrap::Check_Error_CommName_Desc(text, SnmpTrap::Description), descriptionBroken);
}

// Index_Row_Build numbers enabled read rows consecutively from 1 in column 0 and clears the column
// for disabled rows.
void TestMembers::snmpEnabledRowsAreNumbered()
{
    Grids grids(SnmpTrap::description());
    GridModel &read = *grids.models[0];
    // Every row is enabled after the reset.
    QCOMPARE(read.cell(255, SnmpTrap::ReadCol::Enable), QStringLiteral("Y"));
    read.setCell(1, SnmpTrap::ReadCol::Enable, QStringLiteral("N"));
    // A lowercase "y" still counts as enabled.
    read.setCell(3, SnmpTrap::ReadCol::Enable, QStringLiteral("y"));
    SnmpTrap::Index_Row_Build(read);
    QCOMPARE(read.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(read.cell(1, 0), QString());
    QCOMPARE(read.cell(2, 0), QStringLiteral("2"));
    QCOMPARE(read.cell(3, 0), QStringLiteral("3"));
    // Row 1 is the only disabled row, so row index 255 is the 255th enabled row.
    QCOMPARE(read.cell(255, 0), QStringLiteral("255"));
}

// Runs the tests without a GUI application; the moc include is needed because TestMembers is
// declared with Q_OBJECT in this source.
QTEST_GUILESS_MAIN(TestMembers)
#include "tst_members.moc"
