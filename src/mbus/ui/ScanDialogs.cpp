/*
 * Builds the three modal dialogs of the scan window on fixed-size forms, each with an OK button
 * that is the default and a Cancel button that rejects. Each dialog fills its captions from the
 * context's text table in Set_Lang, which its constructor calls last, once the widgets exist. OK
 * checks the input through ScanView helpers. On a problem it shows the message through the
 * context's message service and keeps the dialog open, so only valid input accepts. The
 * start-address dialog replaces its grid model whenever setNodes gives it nodes, and its readers
 * always go through the current model.
 */
#include "mbus/ui/ScanDialogs.h"

#include "mbus/ScanView.h"
#include "tables/GridModel.h"
#include "tables/ui/GridHelpers.h"
#include "texts/ui/FormStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QValidator>

namespace {

// Size of the OK and Cancel buttons of the two larger dialogs; the height is shared by every
// button, while the key dialog passes its own widths.
constexpr int ButtonWidth = 95;
constexpr int ButtonHeight = 30;

// Letters become upper case as they enter the field, typed or pasted alike.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Never rejects or shortens input: the length limit comes from the field's maxLength, and the
    // key's form is checked only when OK is pressed.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Default button: Enter in a field of the dialog presses it, so typing and clicking go through the
// same check.
QPushButton *addOkButton(QWidget *form, int left, int top, int width)
{
    QPushButton *button = FormStyle::addFlatButton(form, "Btn_OK", left, top, width, ButtonHeight,
                                                   FormStyle::glyph(FormStyle::Glyph::Ok));
    button->setIconSize(QSize(18, 18));
    button->setDefault(true);
    return button;
}

// Not auto-default, so focus on Cancel never takes the Enter key from OK; a click rejects the
// dialog directly, with no slot of the dialog in between.
QPushButton *addCancelButton(QDialog *form, int left, int top, int width)
{
    QPushButton *button = FormStyle::addFlatButton(form, "Btn_Cancel", left, top, width, ButtonHeight,
                                                   FormStyle::glyph(FormStyle::Glyph::Cancel));
    button->setIconSize(QSize(18, 18));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, form, &QDialog::reject);
    return button;
}

} // namespace

// Example: "A && B" gives "A & B"; a single ampersand is left as it is. Window titles go through
// it too.
QString labelText(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1String("&&"), QLatin1String("&"));
}

// --- Key of an encrypted wireless meter -------------------------------------------------------------------

TFInsertKeyWireless::TFInsertKeyWireless(AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FInsertKeyWireless"));
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    L_Key = FormStyle::addLabel(this, "L_Key", 8, 16);
    E_Key = new QLineEdit(this);
    E_Key->setObjectName(QStringLiteral("E_Key"));
    E_Key->setGeometry(112, 12, 236, 22);
    // The field holds no more than ScanView::KeyCharacters characters, typed or pasted.
    E_Key->setMaxLength(ScanView::KeyCharacters);
    // Parented to the field, so it is deleted with it.
    E_Key->setValidator(new UpperCaseValidator(E_Key));
    // A narrow dialog: smaller pictures leave the captions their room.
    Btn_OK = addOkButton(this, 352, 8, 52);
    Btn_Cancel = addCancelButton(this, 406, 8, 70);
    // Overrides the 18 by 18 size the two helpers set.
    Btn_OK->setIconSize(QSize(14, 14));
    Btn_Cancel->setIconSize(QSize(14, 14));
    connect(Btn_OK, &QPushButton::clicked, this, &TFInsertKeyWireless::Btn_OKClick);
    // Called last because it writes into the label and buttons made above.
    Set_Lang();
}

void TFInsertKeyWireless::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    // The title and the label share one text.
    setWindowTitle(labelText(t[1300]));
    L_Key->setText(labelText(t[1300]));
    // Resized to its text, as the caption's width changes with the language.
    L_Key->adjustSize();
    Btn_OK->setText(t[1301]);
    Btn_Cancel->setText(t[1302]);
}

void TFInsertKeyWireless::clearKey()
{
    E_Key->clear();
    // Focus goes back to the field so the next key can be typed at once.
    E_Key->setFocus();
}

std::array<quint8, 16> TFInsertKeyWireless::keyBytes() const
{
    // Converts whatever the field holds; the result is meaningful only after Btn_OKClick has let
    // the text pass wirelessKeyProblem.
    return ScanView::wirelessKeyBytes(E_Key->text());
}

void TFInsertKeyWireless::Btn_OKClick()
{
    // wirelessKeyProblem gives the text-table index of the first problem, or nothing for an
    // acceptable key; on a problem the dialog stays open with the text as typed.
    if (const std::optional<int> problem = ScanView::wirelessKeyProblem(E_Key->text())) {
        ctx_.messages.error(this, ctx_.state.texts[*problem]);
        return;
    }
    accept();
}

// --- First Modbus register of an appended configuration ---------------------------------------------------

TFScanModbusStart::TFScanModbusStart(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FScanModbusStart"));
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    // The panel brings its own labels; both are kept and filled by Set_Lang, so the panel starts
    // with an empty code.
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(this, QString());
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_StartMod = FormStyle::addLabel(this, "L_StartMod", 16, 74);
    E_StartMod = new QLineEdit(this);
    E_StartMod->setObjectName(QStringLiteral("E_StartMod"));
    E_StartMod->setGeometry(16, 92, 120, 22);
    // Starts at 1, the same value StartModAdd holds before any OK.
    E_StartMod->setText(QStringLiteral("1"));
    // Cancel sits 16 pixels from the right edge, OK one button width plus an 8-pixel gap to its
    // left: with width 331, OK at 331-16-190-8 = 117 and Cancel at 331-16-95 = 220.
    Btn_OK = addOkButton(this, ClientWidth - 16 - 2 * ButtonWidth - 8, 124, ButtonWidth);
    Btn_Cancel = addCancelButton(this, ClientWidth - 16 - ButtonWidth, 124, ButtonWidth);
    connect(Btn_OK, &QPushButton::clicked, this, &TFScanModbusStart::Btn_OKClick);
    Set_Lang();
}

void TFScanModbusStart::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(labelText(t[1400]));
    L_SW_Code->setText(labelText(t[1401]));
    L_SW_Code->adjustSize();
    L_SW_Desc->setText(labelText(t[1402]));
    L_SW_Desc->adjustSize();
    L_StartMod->setText(labelText(t[1403]));
    L_StartMod->adjustSize();
    Btn_OK->setText(t[1404]);
    Btn_Cancel->setText(t[1405]);
}

void TFScanModbusStart::Btn_OKClick()
{
    // When the text is no acceptable register, StartModAdd keeps its previous value and the dialog
    // stays open.
    const std::optional<int> start = ScanView::startRegister(E_StartMod->text());
    if (!start) {
        ctx_.messages.error(this, ctx_.state.texts[1406]);
        return;
    }
    // Written only on valid input, just before accept, so a caller reads it after an accepted
    // exec.
    StartModAdd = *start;
    accept();
}

// --- Modbus start address of every node -------------------------------------------------------------------

TFModbusStartAdd_SD::TFModbusStartAdd_SD(AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FModbusStartAdd_SD"));
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    // Only the description label is kept; the panel shows the software code from the state as its
    // code.
    L_SW_Desc = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode).L_SW_Desc;
    CB_En_NodeState = new QCheckBox(this);
    CB_En_NodeState->setObjectName(QStringLiteral("CB_En_NodeState"));
    CB_En_NodeState->setGeometry(16, 70, 230, 20);
    CB_En_IndNum = new QCheckBox(this);
    CB_En_IndNum->setObjectName(QStringLiteral("CB_En_IndNum"));
    CB_En_IndNum->setGeometry(256, 70, 240, 20);
    // The grid starts with no rows (the 0) until setNodes gives it one per node.
    model_ = new GridModel({{GridColumn::Editor::RowNumber, 1504, 260, false, {}},
                            {GridColumn::Editor::Text, 1505, 200, false, {}}},
                           0, this);
    ASG_StartAdd = makeGridView(this, "ASG_StartAdd", model_);
    ASG_StartAdd->setGeometry(16, 96, ClientWidth - 32, 190);
    // Any trigger opens a cell's editor, so start addresses can be typed without a double click.
    ASG_StartAdd->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Btn_OK = addOkButton(this, ClientWidth - 16 - 2 * ButtonWidth - 8, 296, ButtonWidth);
    Btn_Cancel = addCancelButton(this, ClientWidth - 16 - ButtonWidth, 296, ButtonWidth);
    connect(Btn_OK, &QPushButton::clicked, this, &TFModbusStartAdd_SD::Btn_OKClick);
    Set_Lang();
}

void TFModbusStartAdd_SD::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(labelText(t[1500]));
    L_SW_Desc->setText(labelText(t[1501]));
    L_SW_Desc->adjustSize();
    CB_En_NodeState->setText(t[1502]);
    CB_En_IndNum->setText(t[1503]);
    // The model takes its header texts from the same table.
    model_->applyTexts(t);
    Btn_OK->setText(t[1506]);
    Btn_Cancel->setText(t[1507]);
}

void TFModbusStartAdd_SD::setNodes(const QStringList &ids)
{
    // A grid of as many rows as nodes: the model is made anew, its columns as before.
    auto *fresh = new GridModel(model_->columns(), int(ids.size()), this);
    fresh->applyTexts(ctx_.state.texts);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        fresh->setCell(int(i), ColId, ids[i]);
        fresh->setCell(int(i), ColStart, QStringLiteral("1"));
    }
    // The view moves to the new model before the old one goes; column layout and editors are
    // applied again for the new model.
    ASG_StartAdd->setModel(fresh);
    applyColumnLayout(ASG_StartAdd, *fresh);
    installColumnEditors(ASG_StartAdd, *fresh);
    // deleteLater rather than delete: the old model is freed once control returns to the event
    // loop, after the view has let it go.
    model_->deleteLater();
    // From here on grid(), startAddresses and Check_Data read the new model.
    model_ = fresh;
}

QList<int> TFModbusStartAdd_SD::startAddresses() const
{
    QList<int> starts;
    for (int row = 0; row < model_->rowCount(); ++row)
        starts.append(ScanView::typedNumber(model_->cell(row, ColStart), 1));
    return starts;
}

bool TFModbusStartAdd_SD::nodeStateEnabled() const
{
    return CB_En_NodeState->isChecked();
}

bool TFModbusStartAdd_SD::identificationEnabled() const
{
    return CB_En_IndNum->isChecked();
}

bool TFModbusStartAdd_SD::Check_Data()
{
    QStringList column;
    for (int row = 0; row < model_->rowCount(); ++row)
        column.append(model_->cell(row, ColStart));
    // The whole column is checked at once; the helper returns the first bad row's message already
    // in words, or nothing when every row passes.
    if (const std::optional<QString> problem = ScanView::nodeStartAddressProblem(column, ctx_.state.texts)) {
        ctx_.messages.error(this, *problem);
        return false;
    }
    return true;
}

void TFModbusStartAdd_SD::Btn_OKClick()
{
    // On bad data the dialog stays open, and Check_Data has already said why.
    if (Check_Data())
        accept();
}
