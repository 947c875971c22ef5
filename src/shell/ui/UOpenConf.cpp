/*
 * Runs the dialog that lists the configuration folders under the projects folder and lets the user
 * pick one; the caller reads the choice from Name_Conf after the dialog is accepted. On each
 * deliberate showing, showEvent reloads the names through Load_Existing_Configuration and
 * preselects the active configuration, or else the first entry. The list's current-text signal
 * then keeps Name_Conf in step with the selection. The constructor places both buttons at the
 * origin, and resizeEvent gives them and the list their real places.
 */
#include "shell/ui/UOpenConf.h"

#include "shell/Configurations.h"
#include "texts/ui/FormStyle.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

TFOpenConf::TFOpenConf(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FOpenConf"));
    FormStyle::applyForm(this);
    resize(377, 351);
    setMinimumSize(300, 220);
    FormStyle::centreOnScreen(this);
    L_SW_Desc = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode).L_SW_Desc;
    Label1 = FormStyle::addLabel(this, "Label1", 16, 70);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Btn_OK = FormStyle::addFlatButton(this, "Btn_OK", 0, 0, 95, 30, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel = FormStyle::addFlatButton(this, "Btn_Cancel", 0, 0, 95, 30,
                                          FormStyle::glyph(FormStyle::Glyph::Cancel));
    Btn_OK->setIconSize(QSize(18, 18));
    Btn_Cancel->setIconSize(QSize(18, 18));
    Btn_OK->setDefault(true);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        // A text change that comes while no item is current leaves Name_Conf as it was.
        if (ListBox1->currentItem())
            Name_Conf = text;
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[46]);
    L_SW_Desc->setText(t[47]);
    L_SW_Desc->adjustSize();
    Label1->setText(t[48]);
    Label1->adjustSize();
    Btn_OK->setText(t[49]);
    Btn_Cancel->setText(t[50]);
}

void TFOpenConf::Load_Existing_Configuration()
{
    SL = listConfigurations(ctx_.state.ProjectsDir);
}

void TFOpenConf::showEvent(QShowEvent *event)
{
    // Restoring the minimised program shows the dialog again without opening it anew: the choice stays.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    const Comon &state = ctx_.state;
    Load_Existing_Configuration();
    ListBox1->clear();
    ListBox1->addItems(SL);
    const QString prefix = state.ProjectsDir + QLatin1Char('/');
    // Only a ProjectDir under ProjectsDir yields a name to look for; e.g. ProjectsDir "/p" with
    // ProjectDir "/p/a" gives "a", while "/q/a" gives an empty name.
    const QString active =
        state.ProjectDir.startsWith(prefix) ? state.ProjectDir.mid(prefix.size()) : QString();
    const int found = Search_Open_Conf(SL, active);
    // Falls back to the first entry when the active one is not listed, and to no selection (-1)
    // when the list is empty.
    const int row = found >= 0 ? found : (SL.isEmpty() ? -1 : 0);
    // Set directly as well, so Name_Conf matches the selection even when setCurrentRow changes
    // nothing and emits no signal, e.g. row -1 on the empty list.
    Name_Conf = row >= 0 ? SL[row] : QString();
    ListBox1->setCurrentRow(row);
    ListBox1->setFocus();
    QDialog::showEvent(event);
}

void TFOpenConf::resizeEvent(QResizeEvent *event)
{
    // The list follows the window; the buttons stay at its bottom right.
    const int w = width();
    const int h = height();
    // 16 px margins at the sides, the list starts at 88 under the label and leaves 48 px below for
    // the 30 px buttons; e.g. at 377 by 351 the list is 345 by 215 and the buttons sit at y 311.
    ListBox1->setGeometry(16, 88, w - 32, h - 88 - 48);
    Btn_Cancel->move(w - 16 - 95, h - 40);
    // OK sits 100 px left of Cancel: its 95 px width plus a 5 px gap.
    Btn_OK->move(w - 16 - 95 - 100, h - 40);
    QDialog::resizeEvent(event);
}
