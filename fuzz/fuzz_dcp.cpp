// Frames from the cable as a controller and a device receive them: every parser of the DCP codec over any
// bytes, and an Identify answer that parses must come back the same after being written out again.

#include "dcp/DcpCodec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const auto frame = Dcp::parseFrame(bytes, &why);
    if (!frame)
        return 0;
    Dcp::parseSetResponse(*frame, &why);
    Dcp::parseSetRequest(*frame, &why);
    const auto device = Dcp::parseIdentifyResponse(*frame, &why);
    if (!device)
        return 0;
    Dcp::stationNameProblem(QString::fromLatin1(device->stationName));
    Dcp::roleText(device->role);
    // Names longer than a block can hold cannot be written back; everything else must survive the trip.
    if (device->stationName.size() > 60000 || device->typeOfStation.size() > 60000)
        return 0;
    const auto again = Dcp::parseFrame(Dcp::identifyResponse(*device, Dcp::Mac{}, frame->xid));
    if (!again)
        std::abort();
    const auto back = Dcp::parseIdentifyResponse(*again);
    if (!back || back->stationName != device->stationName || back->typeOfStation != device->typeOfStation ||
        back->hasIp != device->hasIp || back->ip.address != device->ip.address ||
        back->ipConflict != device->ipConflict || back->vendorId != device->vendorId ||
        back->deviceId != device->deviceId || back->role != device->role)
        std::abort();
    return 0;
}
