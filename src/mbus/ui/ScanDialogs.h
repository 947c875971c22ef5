#pragma once

// The three small modal dialogs of the Scan & Decode window: the key of an encrypted wireless meter, the
// first Modbus register of an appended configuration, and the Modbus start address of every node.

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <array>

class GridModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Texts as a label shows them: "&&" is one ampersand.
QString labelText(const QString &text);

class TFInsertKeyWireless : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 481;
    static constexpr int ClientHeight = 47;

    explicit TFInsertKeyWireless(AppContext &context, QWidget *parent = nullptr);
    void Set_Lang() override;
    // Opens empty for the next meter.
    void clearKey();
    // The accepted key; valid after OK.
    std::array<quint8, 16> keyBytes() const;

private:
    void Btn_OKClick();

    AppContext &ctx_;
    QLabel *L_Key = nullptr;
    QLineEdit *E_Key = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};

class TFScanModbusStart : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 331;
    static constexpr int ClientHeight = 162;

    explicit TFScanModbusStart(AppContext &context, QWidget *parent = nullptr);
    void Set_Lang() override;

    int StartModAdd = 1;

private:
    void Btn_OKClick();

    AppContext &ctx_;
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_StartMod = nullptr;
    QLineEdit *E_StartMod = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};

class TFModbusStartAdd_SD : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 511;
    static constexpr int ClientHeight = 336;
    enum { ColId = 0, ColStart = 1 };

    explicit TFModbusStartAdd_SD(AppContext &context, QWidget *parent = nullptr);
    void Set_Lang() override;

    // One data row per node: its M-Bus identification and start address "1".
    void setNodes(const QStringList &ids);
    GridModel *grid() const { return model_; }
    // The start address of every node as the export takes it (1 where the cell holds no number).
    QList<int> startAddresses() const;
    bool nodeStateEnabled() const;
    bool identificationEnabled() const;
    // Shows the first bad row's message; true when every row holds a start address.
    bool Check_Data();

private:
    void Btn_OKClick();

    AppContext &ctx_;
    GridModel *model_ = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QCheckBox *CB_En_NodeState = nullptr;
    QCheckBox *CB_En_IndNum = nullptr;
    QTableView *ASG_StartAdd = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
