#pragma once

#include "texts/UComon.h"

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// Shows a save dialog that starts in `directory`; gives the chosen file's full path as typed, or an empty
// text when the user cancels.
using GsdFileChooser = std::function<QString(QWidget *owner, const QString &directory)>;

// A save dialog of a description file, not yet shown: it never asks before replacing a file (each step
// decides that itself) and adds `defaultExtension` to a name that has none.
QFileDialog *createSaveDialog(QWidget *owner, const QString &objectName, const QString &filter,
                              const QString &directory, const QString &defaultExtension);

// The save dialog of the GSD file, not yet shown. It asks nothing on its own: the step asks its own
// overwrite question once the extension is in place.
QFileDialog *createGsdSaveDialog(QWidget *owner, const QString &directory);
// The real chooser: createGsdSaveDialog, shown modally.
QString chooseGsdFile(QWidget *owner, const QString &directory);

// The GSD file of the PROFIBUS slave variant: reads the byte counts of the active configuration's
// ParGen.xml, asks for the file, asks before replacing one, and writes it. Whatever fails is shown to the
// user; true when the file was written.
bool Build_GSD_File(AppContext &context, QWidget *owner, const GsdFileChooser &chooseFile);
