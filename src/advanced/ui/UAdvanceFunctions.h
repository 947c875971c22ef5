#pragma once

#include "advanced/ServiceLink.h"
#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

class GridModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// Service commands to a running gateway over UDP: which Modbus polls are enabled (B0/B1), the error counter
// of each poll (B2), the transparent mode (B3/B4), and switching the polls of one slave (B5) or one poll
// (B6). Opened from the Options dialog's advanced page, which this variant hides. The socket is bound only
// while the dialog is shown.
class TFAdvanceFunctions : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 635;
    static constexpr int ClientHeight = 465;
    // Grid columns.
    enum { ColN = 0, ColReadStatus = 1, ColWriteStatus = 2, ColDescription = 3 };
    enum { ColReadErrors = 1, ColErrorsDescription = 2 };

    explicit TFAdvanceFunctions(AppContext &context, QWidget *parent = nullptr);

    void Set_Lang() override;
    // Where the socket binds and where the gateway listens; the product's port 5000 unless a test says
    // otherwise. Takes effect at the next showing.
    void setEndpoints(const ServiceEndpoints &endpoints) { link_->setEndpoints(endpoints); }
    ServiceLink *link() const { return link_; }

    // The answer the dialog waits for: -1 none, 0 B0, 2 B2, 4 B4, 5 B5, 6 B6.
    int Last_CMD = -1;

    GridModel *ACGModel() const { return acgModel_; }
    GridModel *ACG2Model() const { return acg2Model_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Btn_Read_StatusClick();
    void Btn_Write_StatusClick();
    void Btn_CopyClick();
    void Btn_Read_ErrorsClick();
    void Btn_Read_Status_Transparent_ModeClick();
    void Btn_Write_Status_Transparent_ModeClick();
    void Btn_B5_WriteClick();
    void Btn_B6_WriteClick();
    void Btn_ExitClick();
    void IdUDPS1UDPRead(const QByteArray &datagram);
    // Sends a datagram to the address typed; once it has gone the dialog waits for `awaiting`, or keeps
    // waiting for what it did when `awaiting` is unset (the write commands).
    void sendCommand(const QByteArray &datagram, std::optional<Service::Awaiting> awaiting);
    QPushButton *addButton(QWidget *parent, const char *name, int left, int top, int width = 130);
    QLabel *addLabel(QWidget *parent, const char *name, int left, int top);

    AppContext &ctx_;
    ServiceLink *link_ = nullptr;
    GridModel *acgModel_ = nullptr;
    GridModel *acg2Model_ = nullptr;

    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_IP_Address = nullptr;
    QLineEdit *E_IP_Address = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_B0B1 = nullptr;
    QWidget *TS_B2 = nullptr;
    QWidget *TS_B3B4 = nullptr;
    QWidget *TS_B5B6 = nullptr;
    QPushButton *Btn_Read_Status = nullptr;
    QPushButton *Btn_Write_Status = nullptr;
    QPushButton *Btn_Copy = nullptr;
    QTableView *ACG = nullptr;
    QPushButton *Btn_Read_Errors = nullptr;
    QTableView *ACG2 = nullptr;
    QLabel *L_RS_TransparentMode = nullptr;
    QPushButton *Btn_Read_Status_Transparent_Mode = nullptr;
    QLabel *L_Status_TransparenMode = nullptr;
    QLabel *L_WS_TransparentMode = nullptr;
    QComboBox *CB_WS_TransparentMode = nullptr;
    QPushButton *Btn_Write_Status_Transparent_Mode = nullptr;
    QLabel *L_Title_B5 = nullptr;
    QLabel *L_B5_IDDlave = nullptr;
    QLineEdit *E_B5_IDSlave = nullptr;
    QComboBox *CB_B5_EnableDisable = nullptr;
    QPushButton *Btn_B5_Write = nullptr;
    QLabel *L_Title_B6 = nullptr;
    QLabel *L_B6_NumPoll = nullptr;
    QLineEdit *E_B6_NumPoll = nullptr;
    QComboBox *CB_B6_EnableDisable = nullptr;
    QPushButton *Btn_B6_Write = nullptr;
    QPushButton *Btn_Exit = nullptr;
};
