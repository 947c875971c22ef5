#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks for the address of a node pasted into the M-Bus network editor. OK closes the dialog only when
// the address fields hold numbers in range and the chosen address is free (asked of the editor).
class TFNewIDNode : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 265;
    static constexpr int ClientHeight = 195;

    // `checkNodeId(ID, Type_ID)` is the editor's Check_Node_ID2: true when the address is free.
    TFNewIDNode(AppContext &context, std::function<bool(qint32, qint32)> checkNodeId,
                QWidget *parent = nullptr);

    void Set_Lang() override;
    // Presets the choice and both fields from a copied node.
    void preset(bool secondary, qint32 primary, qint32 secondaryAddress);

    QRadioButton *RB_ID_Primary = nullptr;
    QRadioButton *RB_ID_Secondary = nullptr;
    QLineEdit *E_New_Node_ID_Pri = nullptr;
    QLineEdit *E_New_Node_ID_Sec = nullptr;

private:
    void LbButton2Click();

    AppContext &ctx_;
    std::function<bool(qint32, qint32)> checkNodeId_;
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
