#pragma once

// The load message and the replace question of the editors that are not plain grids (the byte maps and
// the offsets), as the grid editors have them: a file that could not be read completely is reported when
// shown and replaced only after the user agreed.

#include "tables/ConfigurationFiles.h"
#include "tables/FileProblem.h"
#include "texts/UComon.h"

#include <QByteArray>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// The frame of the editors that are not plain grids: the title panel at the top and OK and Cancel at the
// bottom right (Cancel closes without saving); the form is fixed to width x height.
struct MapEditorFrame {
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
MapEditorFrame addMapEditorFrame(QDialog *form, int width, int height, const QString &softwareCode);

// Showing's last step: the load message when a file could not be read completely.
void reportLoadProblem(QWidget *owner, AppContext &context, const FileProblem &problem);

// OK's last step: asks before replacing the file when a file was not read completely, then writes the file
// atomically. False (the dialog stays open) when the user said No or the write failed, which is reported.
bool saveMemberFile(QWidget *owner, AppContext &context, ConfigFile file, const QByteArray &bytes,
                    bool incomplete);
