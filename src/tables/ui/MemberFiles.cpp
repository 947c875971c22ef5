/*
 * Builds the common frame of a map editor dialog and reports and saves a member's file.
 * addMapEditorFrame places a 64-pixel title panel across the top and OK and Cancel buttons 40
 * pixels above the bottom edge; only Cancel is connected (to reject), so the caller connects OK.
 * saveMemberFile asks before it replaces a file that loaded incompletely, then writes it
 * atomically.
 */
#include "tables/ui/MemberFiles.h"

#include "common/AtomicFile.h"
#include "tables/TableFamily.h"

#include "texts/ui/FormStyle.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

MapEditorFrame addMapEditorFrame(QDialog *form, int width, int height, const QString &softwareCode)
{
    constexpr int TitleHeight = 64;
    constexpr int ButtonWidth = 95;
    auto *title = new QWidget(form);
    title->setObjectName(QStringLiteral("P_Title"));
    title->setGeometry(0, 0, width, TitleHeight);
    const FormStyle::TitlePanel panel = FormStyle::addTitlePanel(title, softwareCode);
    MapEditorFrame frame{panel.L_SW_Code, panel.L_SW_Desc, nullptr, nullptr};
    const int top = height - 40;
    // With width 700, OK sits at x = 700 - 12 - 190 - 5 = 493 and Cancel at 700 - 12 - 95 = 593: a
    // 5-pixel gap, and Cancel ends 12 pixels from the right edge.
    frame.Btn_OK = FormStyle::addFlatButton(form, "Btn_OK", width - 12 - 2 * ButtonWidth - 5, top,
                                            ButtonWidth, 30, FormStyle::glyph(FormStyle::Glyph::Ok));
    frame.Btn_Cancel = FormStyle::addFlatButton(form, "Btn_Cancel", width - 12 - ButtonWidth, top,
                                                ButtonWidth, 30, FormStyle::glyph(FormStyle::Glyph::Cancel));
    for (QPushButton *button : {frame.Btn_OK, frame.Btn_Cancel}) {
        button->setIconSize(QSize(18, 18));
        // Without auto-default, a focused button is not pressed by Enter.
        button->setAutoDefault(false);
    }
    QObject::connect(frame.Btn_Cancel, &QPushButton::clicked, form, &QDialog::reject);
    FormStyle::applyFixedForm(form, width, height);
    return frame;
}

void reportLoadProblem(QWidget *owner, AppContext &context, const FileProblem &problem)
{
    // A missing file or a complete load reports nothing.
    if (problem.incomplete)
        context.messages.error(owner, TableFamily::loadIncompleteMessage(problem.fileName, problem.reason));
}

bool saveMemberFile(QWidget *owner, AppContext &context, ConfigFile file, const QByteArray &bytes,
                    bool incomplete)
{
    const ConfigFileEntry &entry = configurationFile(file);
    // Only a file that is there can lose what was not read of it.
    if (incomplete && QFileInfo::exists(context.state.*entry.path) &&
        !context.messages.question(owner, TableFamily::replaceQuestion(entry.fileName),
                                   Messages::QuestionIcon::Warning))
        return false;
    QString error;
    // On failure the text filled in by writeFileAtomically is shown, and false tells the caller
    // that nothing was saved.
    if (!writeFileAtomically(context.state.*entry.path, bytes, &error)) {
        context.messages.error(owner, error);
        return false;
    }
    return true;
}
