/*
 * Runs the dialog that asks for a new configuration name and creates it under the projects folder
 * through createConfiguration. The constructor lays out fixed widgets and wires the buttons, and
 * Set_Lang fills every caption from the text table. showEvent empties the name box on each
 * deliberate showing. Btn_OK_Click turns each creation outcome into an error or makes the new
 * configuration active.
 */
#include "shell/ui/UNew_Project.h"

#include "shell/Configurations.h"
#include "texts/ui/FormStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFNew_Project::TFNew_Project(AppContext &context, std::function<void()> setFiles, QWidget *parent)
    : QDialog(parent), ctx_(context), setFiles_(std::move(setFiles))
{
    setObjectName(QStringLiteral("FNew_Project"));
    FormStyle::applyFixedForm(this, 331, 162);
    // Only the description label of the title panel is kept, so Set_Lang can retext it when the
    // language changes.
    L_SW_Desc = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode).L_SW_Desc;
    Label1 = FormStyle::addLabel(this, "Label1", 16, 70);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 88, 299, 24);

    Btn_OK =
        FormStyle::addFlatButton(this, "Btn_OK", 120, 122, 95, 30, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel = FormStyle::addFlatButton(this, "Btn_Cancel", 220, 122, 95, 30,
                                          FormStyle::glyph(FormStyle::Glyph::Cancel));
    Btn_OK->setIconSize(QSize(18, 18));
    Btn_Cancel->setIconSize(QSize(18, 18));
    // Enter in the name box acts as OK.
    Btn_OK->setDefault(true);
    // Without this, Cancel would become the default button while it has focus, and Enter would
    // dismiss the dialog instead of creating the configuration.
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OK_Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[38]);
    L_SW_Desc->setText(t[39]);
    L_SW_Desc->adjustSize();
    Label1->setText(t[40]);
    Label1->adjustSize();
    Btn_OK->setText(t[41]);
    Btn_Cancel->setText(t[42]);
}

void TFNew_Project::showEvent(QShowEvent *event)
{
    // Restoring the minimised program shows the dialog again without opening it anew.
    if (!event->spontaneous()) {
        E_New_Proj->clear();
        E_New_Proj->setFocus();
    }
    QDialog::showEvent(event);
}

void TFNew_Project::Btn_OK_Click()
{
    Comon &state = ctx_.state;
    const QString name = E_New_Proj->text();
    // Each outcome other than Created shows its error and returns, leaving the dialog open so the
    // name can be corrected.
    switch (createConfiguration(state.ProjectsDir, name)) {
    case NewConfiguration::Empty:
        ctx_.messages.error(this, state.texts[45]);
        return;
    case NewConfiguration::AlreadyExists:
        ctx_.messages.error(this, state.texts[44]);
        return;
    case NewConfiguration::NotValid:
        ctx_.messages.error(this, state.texts[43]);
        return;
    case NewConfiguration::Created:
        break;
    }
    // The active project changes only once the folder was created, and setFiles_ runs after both
    // fields are set because it works on the new active configuration.
    state.ProjectName = name;
    state.ProjectDir = state.ProjectsDir + QLatin1Char('/') + name;
    setFiles_();
    accept();
}
