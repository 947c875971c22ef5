#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// Shows a save dialog that starts in `directory` with `fileName` preset; gives the chosen file's full path,
// or an empty text when the user cancels.
using SaveFileChooser =
    std::function<QString(QWidget *owner, const QString &directory, const QString &fileName)>;

// The save dialog of the PROFINET XML step, not yet shown: it lists only files of exactly `fileName` and
// asks nothing on its own, since the step asks its own overwrite question.
QFileDialog *createProfinetSaveDialog(QWidget *owner, const QString &directory, const QString &fileName);
// The real chooser: createProfinetSaveDialog, shown modally.
QString chooseProfinetFile(QWidget *owner, const QString &directory, const QString &fileName);

// Composes the name of the GSDML file from its fixed parts and a user part that stays from one showing to
// the next. The date part is the day the program started.
class TFProfinetFileName : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 550;
    static constexpr int ClientHeight = 205;

    explicit TFProfinetFileName(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;
    void Btn_OK_Click();

    QString Name_File_XML;
    // How the step shows its save dialog; tests put a script in its place.
    SaveFileChooser chooseFile = chooseProfinetFile;

private:
    AppContext &ctx_;
    const QDate startDate_;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_Select_Name = nullptr;
    QLabel *L_Head_Fix1 = nullptr;
    QLabel *L_Head_User = nullptr;
    QLabel *L_Head_Fix2 = nullptr;
    QLabel *L_XML_Fix1 = nullptr;
    QLineEdit *E_XML_User = nullptr;
    QLabel *L_XML_Fix2 = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};

// Asks for the folder (only the folder of the chosen file counts: the file always gets `Name_File_XML`),
// asks before replacing a file, then writes the GSDML file from the active configuration's ParGen.xml.
// Whatever fails is shown to the user; true when the file was written.
bool Save_Profinet_XML(AppContext &context, QWidget *owner, const QString &Name_File_XML,
                       const SaveFileChooser &chooseFile);
