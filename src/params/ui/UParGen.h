#pragma once

#include "params/ParGen.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Step 2, Set Communication: shows the active configuration's ParGen.xml, checks what the user typed and
// writes the file. Created once at start-up and loaded afresh on every showing.
class TFParGen : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 312;
    static constexpr int NameMaxLength = 15;

    explicit TFParGen(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;
    // The checks in their fixed order; the first that fails shows its message and ends them.
    bool Controllo_Dati();

    // Set by any edit, cleared when a showing has loaded the file; Cancel asks only when it is set.
    bool Is_Change = false;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void Btn_OK_Click();
    void Btn_Cancel_Click();
    void On_Change();
    void showTexts(const ParGen::Texts &texts);
    ParGen::Texts controlTexts() const;
    QLineEdit *addEdit(QWidget *parent, const char *name, int left, int top, int width);
    QComboBox *addList(QWidget *parent, const char *name, int top, const QStringList &entries);

    AppContext &ctx_;

    QLabel *L_SW_Desc = nullptr;

    QGroupBox *GB_PROFINET = nullptr;
    QLabel *L_PROFINET_IP_Add = nullptr;
    QLabel *L_PROFINET_Subnet_Mask = nullptr;
    QLabel *L_PROFINET_Port = nullptr;
    QLabel *L_PROFINET_Name_Station = nullptr;
    QLabel *L_PROFINET_Byte_IN = nullptr;
    QLabel *L_PROFINET_Byte_OUT = nullptr;
    QLineEdit *E_IP1 = nullptr, *E_IP2 = nullptr, *E_IP3 = nullptr, *E_IP4 = nullptr;
    QLineEdit *E_SM1 = nullptr, *E_SM2 = nullptr, *E_SM3 = nullptr, *E_SM4 = nullptr;
    QCheckBox *CB_EN_GAT = nullptr;
    QLineEdit *E_GAT1 = nullptr, *E_GAT2 = nullptr, *E_GAT3 = nullptr, *E_GAT4 = nullptr;
    QLineEdit *E_PORT = nullptr;
    QLineEdit *E_Profinet_Name_Station = nullptr;
    QLineEdit *E_NB_IN_PROFINET = nullptr;
    QLineEdit *E_NB_OUT_PROFINET = nullptr;

    QGroupBox *GB_Modbus_Slave = nullptr;
    QLabel *L_ModSlave_Serial = nullptr;
    QLabel *L_ModSlave_Baud = nullptr;
    QLabel *L_ModSlave_Par = nullptr;
    QLabel *L_ModSlave_IDDev = nullptr;
    QComboBox *CB_Serial_Modbus_Slave = nullptr;
    QComboBox *CB_Baud_Modbus_Slave = nullptr;
    QComboBox *CB_Par_Modbus_Slave = nullptr;
    QLineEdit *E_ID_Modbus_Slave = nullptr;
    QCheckBox *CB_Read_IR = nullptr;

    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;

    // The address fields in the order the "." key walks them.
    std::array<QLineEdit *, 12> addressChain_{};
};
