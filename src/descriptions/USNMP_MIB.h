#pragma once

// The SNMP MIB module (SMIv2) of the SNMP variant of the gateway: a fixed tree of data objects under the
// vendor's enterprise subtree, and one object per enabled entry of the SNMP trap lists.

#include "descriptions/DescriptionText.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

namespace SnmpMib {

// The vendor node, registered as { enterprises EnterpriseNumber }. 32473 is the private enterprise number
// reserved for documentation: agents and managers in the field use the maker's own number once it is known.
inline constexpr QLatin1StringView VendorNode{"zentiq"};
inline constexpr int EnterpriseNumber = 32473;

inline constexpr QLatin1StringView Extension{"mib"};
inline constexpr QLatin1StringView FileFilter{"Management Information Base (*.mib)"};

// The size of each trap table: no more entries per list are described.
inline constexpr int MaxEntries = 256;
// SMIv2 descriptors are at most 64 characters long.
inline constexpr int MaxNameLength = 64;

} // namespace SnmpMib

// A row of an SNMP trap table with its cells as typed (what the file holds).
struct SnmpTrapRow {
    QString enable;
    QString type;
    QString description;
};

struct MibInput {
    QList<SnmpTrapRow> read;  // SNMP_Trap_Read
    QList<SnmpTrapRow> write; // SNMP_Trap_Write
};

struct MibEntry {
    QString description;
    bool numeric = false; // Type "INT" in any case: INTEGER, else OCTET STRING
};

// Both lists of the SNMP trap file with their cells as typed. A missing file gives empty lists; a file that
// cannot be read fails the whole read.
DescriptionText::InputRead<MibInput> Read_MIB_Input(const QString &snmpTrapFile);

// The enabled rows (Enable "Y" in any case) in file order, at most SnmpMib::MaxEntries.
QList<MibEntry> mibEntries(const QList<SnmpTrapRow> &rows);

// Object names the module cannot hold: a description that is no valid object name, or a name that two
// objects would share (a description equal to a fixed name, to a name given to an entry without one, or
// to another description). Empty when every name is sound, else the culprit in words for the user.
QString checkMibNames(const QList<MibEntry> &read, const QList<MibEntry> &write);

// The whole module, ASCII, every line ended by CR LF. Fails only for names checkMibNames refuses.
std::optional<QByteArray> snmpMibDocument(const MibInput &input, QString *error = nullptr);

// Builds the module and replaces `path` as a whole. On failure nothing is written, an earlier file stays
// as it was, and `error` says why in words for the user.
bool Write_SNMP_MIB(const QString &path, const MibInput &input, QString *error = nullptr);
