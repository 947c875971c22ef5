// Reads an EDS file with an independent CANopen implementation and prints what it understood as JSON:
// every object with its sub-objects, and the PDOs with the names of the variables they map.
'use strict';
// The EDS part alone: the package's CAN protocol side needs a native add-on that is not built here.
const { Eds } = require('canopen/source/eds');

const eds = new Eds();
eds.load(process.argv[2]);

const describe = (entry) => ({
    name: entry.parameterName,
    objectType: entry.objectType,
    dataType: entry.dataType,
    accessType: entry.accessType,
    value: typeof entry.value === 'bigint' ? entry.value.toString() : entry.value,
});

const objects = {};
for (const key of eds.keys()) {
    const index = parseInt(key, 16);
    const entry = eds.getEntry(index);
    const object = describe(entry);
    if (entry.subNumber !== undefined) {
        object.subNumber = entry.subNumber;
        object.subs = {};
        for (let sub = 0; sub <= 0xFF; ++sub) {
            const subEntry = eds.getSubEntry(index, sub);
            if (subEntry)
                object.subs[sub] = describe(subEntry);
        }
    }
    objects[key.toUpperCase()] = object;
}
const pdos = (list) => list.map((pdo) => ({
    cobId: pdo.cobId,
    mapped: pdo.dataObjects.map((variable) => variable.parameterName),
}));
console.log(JSON.stringify({
    objects,
    nrOfRXPDO: eds.nrOfRXPDO,
    nrOfTXPDO: eds.nrOfTXPDO,
    receivePdos: pdos(eds.getReceivePdos()),
    transmitPdos: pdos(eds.getTransmitPdos()),
}));
