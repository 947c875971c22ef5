#pragma once

// A member's file as plain texts, without a window: what a generator reads (the EDS generator the PDO
// and SDO server maps, the MIB generator the SNMP traps). The rows and checks are exactly the editor's:
// the same loading by position, the same used rows.

#include "tables/TableFamily.h"

#include <QList>
#include <QString>
#include <QStringList>

struct MemberCells {
    TableFamily::LoadOutcome outcome; // Missing when there is no file
    // Per table, the used rows; per row every model column's text as typed (index 0 the row number, so
    // the member's column constants index it).
    QList<QList<QStringList>> tables;
    TableFamily::Limits limits; // as read from ParGen.xml
};

// Loads `path` through `member`'s description; `parGenFile` gives the limits (row counts, data areas) and
// may be empty for the fallbacks.
MemberCells loadMemberCells(const TableFamily::Member &member, const QString &path,
                            const QString &parGenFile = {});
