#pragma once

#include "descriptions/ui/ProfibusGsdStep.h"

// The save dialogs of the EDS and MIB files, not yet shown. Neither asks on its own before replacing a
// file: the EDS step replaces without asking, the MIB step asks its own question.
QFileDialog *createEdsSaveDialog(QWidget *owner, const QString &directory);
QFileDialog *createMibSaveDialog(QWidget *owner, const QString &directory);
// The real choosers: the dialogs above, shown modally.
QString chooseEdsFile(QWidget *owner, const QString &directory);
QString chooseMibFile(QWidget *owner, const QString &directory);

// The EDS file of the CANopen variant from the active configuration's PDO and SDO server tables: reads
// and checks them, asks for the file and replaces it without asking. Whatever fails is shown to the user
// in one message and nothing is written; true when the file was written.
bool Build_EDS_File(AppContext &context, QWidget *owner, const GsdFileChooser &chooseFile,
                    const QString &pdoFile, const QString &sdoServerFile);

// The MIB module of the SNMP variant from the active configuration's SNMP trap file: reads and checks it,
// asks for the file and, when that file exists, whether to replace it (text 1103).
bool Build_MIB_File(AppContext &context, QWidget *owner, const GsdFileChooser &chooseFile);
