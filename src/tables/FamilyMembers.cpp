/*
 * Lists the family's member descriptions; SetAccess is the only one listed.
 */
#include "tables/FamilyMembers.h"

#include "tables/SetAccess.h"

const QList<const TableFamily::Member *> &familyMembers()
{
    static const QList<const TableFamily::Member *> members{
        &SetAccess::description(),
    };
    return members;
}
