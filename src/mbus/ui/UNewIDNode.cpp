/*
 * Builds and runs the small address dialog. The constructor lays out a primary and a secondary
 * radio button, each with its field, plus OK and Cancel, and Set_Lang fills every caption from the
 * text table. The caller uses preset to seed the choice and both fields before showing the dialog.
 * OK checks both fields through MBusNetwork::checkNodeAddresses, reports the first field that
 * fails, and closes only when the injected check reports the chosen address as free. Cancel
 * rejects at once.
 */
#include "mbus/ui/UNewIDNode.h"

#include "mbus/MBusNetwork.h"
#include "texts/ui/FormStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The injected check is moved into the member and is called only from the OK handler.
TFNewIDNode::TFNewIDNode(AppContext &context, std::function<bool(qint32, qint32)> checkNodeId,
                         QWidget *parent)
    : QDialog(parent), ctx_(context), checkNodeId_(std::move(checkNodeId))
{
    setObjectName(QStringLiteral("FNewIDNode"));
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    Label1 = FormStyle::addLabel(this, "Label1", 16, 72);

    RB_ID_Primary = new QRadioButton(this);
    RB_ID_Primary->setObjectName(QStringLiteral("RB_ID_Primary"));
    RB_ID_Primary->setGeometry(16, 94, 130, 20);
    // Primary starts checked, so a dialog shown without preset asks for a primary address; both
    // fields start at 1.
    RB_ID_Primary->setChecked(true);
    E_New_Node_ID_Pri = new QLineEdit(QStringLiteral("1"), this);
    E_New_Node_ID_Pri->setObjectName(QStringLiteral("E_New_Node_ID_Pri"));
    E_New_Node_ID_Pri->setGeometry(150, 94, 99, 21);
    RB_ID_Secondary = new QRadioButton(this);
    RB_ID_Secondary->setObjectName(QStringLiteral("RB_ID_Secondary"));
    RB_ID_Secondary->setGeometry(16, 122, 130, 20);
    E_New_Node_ID_Sec = new QLineEdit(QStringLiteral("1"), this);
    E_New_Node_ID_Sec->setObjectName(QStringLiteral("E_New_Node_ID_Sec"));
    E_New_Node_ID_Sec->setGeometry(150, 122, 99, 21);

    Btn_OK =
        FormStyle::addFlatButton(this, "Btn_OK", 40, 156, 90, 30, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel = FormStyle::addFlatButton(this, "Btn_Cancel", 135, 156, 90, 30,
                                          FormStyle::glyph(FormStyle::Glyph::Cancel));
    // With autoDefault off, giving a button focus does not make it the dialog's default button.
    for (QPushButton *button : {Btn_OK, Btn_Cancel}) {
        button->setIconSize(QSize(18, 18));
        button->setAutoDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFNewIDNode::LbButton2Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    // Set_Lang runs last because it writes into every label and button created above.
    Set_Lang();
}

void TFNewIDNode::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[800]);
    L_SW_Desc->setText(t[801]);
    // adjustSize after each text change makes the label as wide as the translated caption.
    L_SW_Desc->adjustSize();
    Btn_OK->setText(t[802]);
    Btn_Cancel->setText(t[803]);
    Label1->setText(t[804]);
    Label1->adjustSize();
    RB_ID_Primary->setText(t[805]);
    RB_ID_Secondary->setText(t[806]);
}

void TFNewIDNode::preset(bool secondary, qint32 primary, qint32 secondaryAddress)
{
    (secondary ? RB_ID_Secondary : RB_ID_Primary)->setChecked(true);
    E_New_Node_ID_Pri->setText(QString::number(primary));
    E_New_Node_ID_Sec->setText(QString::number(secondaryAddress));
}

void TFNewIDNode::LbButton2Click()
{
    // Both fields are validated, not only the chosen one; failed names the field that was out of
    // range or not a number.
    const MBusNetwork::NodeAddresses address = MBusNetwork::checkNodeAddresses(
        E_New_Node_ID_Pri->text(), E_New_Node_ID_Sec->text(), RB_ID_Secondary->isChecked());
    using Failed = MBusNetwork::NodeAddresses::Failed;
    if (address.failed != Failed::None) {
        // Text 807 is shown for a primary failure and 808 for any other; the dialog stays open for
        // correction.
        ctx_.messages.error(this, ctx_.state.texts[address.failed == Failed::Primary ? 807 : 808]);
        return;
    }
    // The kind of address goes as 1 for secondary and 0 for primary. When the check returns false
    // the dialog stays open.
    if (checkNodeId_(address.chosen(), address.secondaryChosen ? 1 : 0))
        accept();
}
