#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TFAbout;
class TFAdvanceFunctions;
class TFBootTCP;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFProfinetFileName;
class TFSoftOptions;
class TFSetAccess;
class TFTableEditor;
namespace TableFamily {
struct Member;
}
class DeviceDiscoveryDialog;

// The configurator's main window: the product identity, the numbered steps, the active configuration,
// the settings file and the new-version timer. Every other window is a dialog created here at start-up.
class TFFabrioneFirmWare : public QWidget, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 694;
    static constexpr int ClientHeight = 396;
    static constexpr int FirstCheckInterval = 60000;
    static constexpr int LaterCheckInterval = 7200000;
    static constexpr int ProgramWaitLimit = 150000;

    explicit TFFabrioneFirmWare(AppContext &context, QWidget *parent = nullptr);
    ~TFFabrioneFirmWare() override;

    void Set_Lang() override;
    // Gives every window the texts now in the table, in a fixed order.
    void Change_Language();
    void Set_Files();
    // Writes the settings file; a failure is reported once and changes nothing else.
    bool Save_Setting();
    // Starts a program and waits for it, at most ProgramWaitLimit ms; windows repaint, user input waits.
    LaunchOutcome Start_Program(const QString &NomeSW, const QString &Parameter, bool tipo);
    // On exactly when both internet flags are on; the interval is left as it is.
    void switchUpdateTimer();

    QTimer *Timer_Update = nullptr;
    TFNew_Project *FNew_Project = nullptr;
    TFOpenConf *FOpenConf = nullptr;
    TFAbout *FAbout = nullptr;
    TFParGen *FParGen = nullptr;
    TFBootTCP *FBootTCP = nullptr;
    // Opens the update dialog once Update Device has written the image; set where that dialog is created.
    std::function<void()> showUpdateDialog;
    TFProfinetFileName *FProfinetFileName = nullptr;
    // Created on first use; see Create_Dialogs.
    TFSetAccess *setAccessEditor();
    // The editor of any member of the table family, created on first use (TFSetAccess for its own).
    TFTableEditor *tableEditor(const TableFamily::Member &member);
    // "Devices on the network", made on first use.
    DeviceDiscoveryDialog *deviceDiscovery();
    DeviceDiscoveryDialog *FDeviceDiscovery = nullptr;
    TFAdvanceFunctions *advanceFunctions();
    TFSetAccess *FSetAccess = nullptr;
    TFSoftOptions *FSoftOptions = nullptr;
    TFAdvanceFunctions *FAdvanceFunctions = nullptr;
    // How the hidden GSD step asks for its file; tests put a script in its place.
    std::function<QString(QWidget *owner, const QString &directory)> chooseGsdFile;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The family's editors made by tableEditor(), by description.
    QHash<const TableFamily::Member *, TFTableEditor *> tableEditors_;
    void FormCreate();
    void Create_Dialogs();
    void layOutControls();
    void Btn_SNMP_MIB_Click();
    void Create_New_Project();
    void Open_Project();
    void PROFINET_XML();
    // Builds bin/bank.bin from ParGen.xml and, once it is written, opens the update dialog.
    void Update_Device();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick();
    void L_ZentiqClick();
    void updateConfigurationLabels();
    QPushButton *addStepButton(const char *name, int left, int top);

    AppContext &ctx_;
    Comon &state_;

    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_Begin = nullptr;
    QFrame *Shape2 = nullptr;
    QLabel *L_Name_Conf = nullptr;
    QLabel *L_Name_Conf_L2 = nullptr;
    QLabel *L_Step[8] = {};
    QLabel *L_Zentiq = nullptr;
    QLabel *LL_Update = nullptr;
    QFrame *Shape1 = nullptr;

    QPushButton *Btn_Info = nullptr;
    QPushButton *Btn_Opz = nullptr;
    QPushButton *Btn_Devices = nullptr;
    QPushButton *Btn_Close = nullptr;
    QPushButton *Btn_New = nullptr;
    QPushButton *Btn_Open = nullptr;
    QPushButton *Btn_Prm_Gen = nullptr;
    QPushButton *Btn_PROFINET_XML = nullptr;
    QPushButton *Btn_CreateBin = nullptr;
    // Buttons of the other variants of the family, in the order their captions take texts 22 to 37.
    QList<QPushButton *> variantButtons_;
    QHash<QString, QPushButton *> buttonsByName_;

    // What a step button does once a configuration is active.
    QHash<QPushButton *, std::function<void()>> stepActions_;
};
