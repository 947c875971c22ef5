#pragma once

// What leaves a scan as files: the result files, a dump of every meter and record with the texts the
// window shows, and the configuration export, which turns meters and records into the nodes and variables
// of an M-Bus network file. The export writes the meters it is given: the window passes its own copies,
// whose Enable flags are its check boxes.

#include "mbus/MBusTypes.h"

#include <QList>
#include <QString>

// Save_XML_File_DLL, Save_Wireless_XML_File_DLL: replace `fileName`; false with `error` when it cannot be
// written.
bool Save_XML_File_DLL(const QList<TSlave_MBus> &meters, const QString &fileName, QString *error = nullptr);
bool Save_Wireless_XML_File_DLL(const QList<TSlave_wMBus> &meters, const QString &fileName,
                                QString *error = nullptr);

struct TSaveConfXML {
    int Append = 0;       // 1: add to the existing file
    int XML_Code_Dev = 0; // gateway family code
    int Mod_Start = 1;    // first Modbus register
    int Index_Baud = 0;
    int Index_Par = 0;
    int Node_ID_Type = 0; // 0 primary, 1 secondary addressing
    int SND_NKE = 0;
    int Reset_App = 0;
    int Cut_After = 3;
    int StartModnode = 0; // 1: per-node start registers and node state / identification registers
    QList<int> SMN_Array;
    bool En_NodeState = false;
    bool En_IdeNum = false;
    QString File_Name;
};

// Modbus registers that a record of `dataField` (DIF and 0x0F) with `nbyte` data bytes takes, and the
// dimension code the export writes for it (255 when the data field has none).
int exportRegisterAdvance(int dataField, int nbyte);
int exportDimension(int dataField);

// True when the file was written. False with an empty `error` when there are no meters (nothing is
// written), or with `error` saying why the file could not be read (append) or written.
bool Save_XML_Conf_Wired(const TSaveConfXML &DataIn, const QList<TSlave_MBus> &meters,
                         QString *error = nullptr);
bool Save_XML_Conf_Wireless(const TSaveConfXML &DataIn, const QList<TSlave_wMBus> &meters,
                            QString *error = nullptr);
