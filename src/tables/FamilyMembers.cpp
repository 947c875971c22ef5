#include "tables/FamilyMembers.h"

#include "tables/CanFrames.h"
#include "tables/CanOpenAccess.h"
#include "tables/DNet.h"
#include "tables/DmxDefVal.h"
#include "tables/J1939Nmea.h"
#include "tables/ModbusTcpMaster.h"
#include "tables/SetAccess.h"
#include "tables/SnmpTrap.h"

const QList<const TableFamily::Member *> &familyMembers()
{
    static const QList<const TableFamily::Member *> members{
        &SetAccess::description(),   &CanFrames::receive(),      &CanFrames::send(),
        &DNet::description(),        &J1939Nmea::receiveJ1939(), &J1939Nmea::transmitJ1939(),
        &J1939Nmea::receiveNmea(),   &J1939Nmea::transmitNmea(), &CanOpenAccess::sdoServer(),
        &CanOpenAccess::sdoClient(), &CanOpenAccess::pdo(),      &ModbusTcpMaster::description(),
        &DmxDefVal::description(),   &SnmpTrap::description(),
    };
    return members;
}
