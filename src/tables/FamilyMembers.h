#pragma once

// Every member of the access-table family, for what works on all of them without a window (the
// command-line check). A member joins by adding its description to the list in FamilyMembers.cpp.

#include "tables/TableFamily.h"

#include <QList>

const QList<const TableFamily::Member *> &familyMembers();
