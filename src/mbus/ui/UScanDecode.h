#pragma once

#include "mbus/MBusExport.h"
#include "mbus/MBusScanTypes.h"
#include "mbus/MBusTypes.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <memory>

class MeterTreeModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTreeView;
class TFInsertKeyWireless;
class TFModbusStartAdd_SD;
class TFScanModbusStart;
class TMBusScanDecode;
class WirelessGridModel;

// Scans an M-Bus network through a gateway, shows every meter and decoded record, and saves them as an
// M-Bus network configuration. The scanner runs on a thread of its own; everything it reports reaches
// this window as queued signals with copies of the meters, so no control is touched from another thread.
class TFScanDecode : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 760;
    static constexpr int WiredHeight = 491;
    static constexpr int MethodHeight = 539;

    explicit TFScanDecode(AppContext &context, QWidget *parent = nullptr);
    ~TFScanDecode() override;

    void Set_Lang() override;
    void Form_Style(int Index);
    int formStyle() const { return style_; }

    // Gateway family code for the export, the export's file, and whether the scan method can be chosen.
    int XML_Code_Dev = 0;
    QString FileName_MBus;
    int Form_Type = 0;

    MeterTreeModel *wiredTree() const { return wiredTree_; }
    MeterTreeModel *wirelessTree() const { return wirelessTree_; }
    WirelessGridModel *wirelessGrid() const { return wirelessGrid_; }
    TFInsertKeyWireless *insertKeyDialog();
    TFScanModbusStart *scanModbusStartDialog();
    TFModbusStartAdd_SD *modbusStartAddDialog();
    // The scanner thread, made with the window; tests point its endpoints at a simulated gateway.
    TMBusScanDecode *scanner() const { return TR_ScanDecode.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void BtnClick();
    void CB_HardwareTypeChange();
    void Btn_COM_ListClick();
    // The scanner's end of a scan: its result and, for a wired scan, every meter found.
    void T_InScanTimer(TMBusType type, MBusScan::Result result, const QList<TSlave_MBus> &meters);
    void ASG_WirelessClickCell(int row);
    void ASG_WirelessDblClickCell(int row);
    void Select_Scan();
    void StartScan();
    void StarScanWireless();
    void NewScan();
    void Select_SaveXML(int Type_SaveXML);
    void SaveXML(bool Append, int Start_Modbus, int Start_Modbus_node);
    void SaveXMLWireless(bool Append, int Start_Modbus, int Start_Modbus_node);
    TSaveConfXML exportSettings(bool Append, int Start_Modbus, int Start_Modbus_node);
    void reportExport(bool written, const QString &error);
    void Carica_Dati_Modbus_Start_Add();
    void Show_Slave_in_Tree();
    void Show_Slave_in_Tree_Wireless(int index);
    void Cancel_Device_List();
    void Cancel_Device_List_Wireless();
    void Cancel_Grid_Wireless();
    void Move_Object_Type_Form();
    void Update_List_of_COM_Port();
    void Colomns_Width_Init();
    void Slave_List_Event(const ScanEvent &event);
    void Wireless_Slave_Event(int Index, const TSlave_wMBus &Slave);
    void placeButtons();
    bool wirelessMethod() const;
    QString gatewayAddress() const;

    AppContext &ctx_;
    std::unique_ptr<TMBusScanDecode> TR_ScanDecode;
    int style_ = 1;
    // A scan this showing started and whose end the window waits for; a scan ended by closing the window
    // ends unseen.
    bool awaitingEnd_ = false;
    // The window's copies of the meters of the last wired scan, in the scanner's order.
    QList<TSlave_MBus> wiredMeters_;
    MeterTreeModel *wiredTree_ = nullptr;
    MeterTreeModel *wirelessTree_ = nullptr;
    WirelessGridModel *wirelessGrid_ = nullptr;
    int wirelessTreeRow_ = -1; // grid data row whose meter the wireless tree shows

    TFInsertKeyWireless *FInsertKeyWireless = nullptr;
    TFScanModbusStart *FScanModbusStart = nullptr;
    TFModbusStartAdd_SD *FModbusStartAdd_SD = nullptr;

    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QWidget *P_Main = nullptr;
    QLabel *L_ScanMethod = nullptr;
    QComboBox *CB_ScanMethod = nullptr;
    QLabel *L_ScanBy = nullptr;
    QComboBox *CB_ScanBy = nullptr;
    QLabel *L_HardwareType = nullptr;
    QComboBox *CB_HardwareType = nullptr;
    QLabel *L_IP = nullptr;
    QWidget *P_IP = nullptr;
    QLineEdit *E_IP1 = nullptr;
    QLineEdit *E_IP2 = nullptr;
    QLineEdit *E_IP3 = nullptr;
    QLineEdit *E_IP4 = nullptr;
    QLabel *L_ComPort = nullptr;
    QWidget *P_ComPort = nullptr;
    QComboBox *CB_ComPort = nullptr;
    QPushButton *Btn_COM_List = nullptr;
    QLabel *L_Port = nullptr;
    QLineEdit *E_Port = nullptr;
    QLabel *L_MBus_Param = nullptr;
    QLabel *L_MBus_Baud = nullptr;
    QComboBox *CB_MBus_Baud = nullptr;
    QLabel *L_MBus_Parity = nullptr;
    QComboBox *CB_MBus_Parity = nullptr;
    QLabel *L_wMBus_Mode = nullptr;
    QComboBox *CB_wMBus_Mode = nullptr;
    QLabel *L_wMBus_Radio_Channel = nullptr;
    QComboBox *CB_wMBus_Radio_Channel = nullptr;
    QLabel *L_Opt = nullptr;
    QCheckBox *CB_Opt_App_Reset = nullptr;
    QCheckBox *CB_Opt_SND_NKE = nullptr;
    QLabel *L_Opt_Cut_After = nullptr;
    QLineEdit *E_Opt_Cut_After = nullptr;

    QWidget *P_TreeView = nullptr;
    QLabel *L_ScanProgress = nullptr;
    QLabel *L_Num_Slave = nullptr;
    QLabel *L_AvailableDevice = nullptr;
    QListWidget *LB_AvailableDevice = nullptr;
    QTreeView *VST = nullptr;

    QWidget *P_View_Wireless = nullptr;
    QTableView *ASG_Wireless = nullptr;
    QTreeView *VST_Wireless = nullptr;

    QPushButton *Btn_StartScan = nullptr;
    QPushButton *Btn_StopScan = nullptr;
    QPushButton *Btn_AbortScan = nullptr;
    QPushButton *Btn_NewScan = nullptr;
    QPushButton *Btn_SaveConf = nullptr;
    QPushButton *Btn_SaveConfManual = nullptr;
};
