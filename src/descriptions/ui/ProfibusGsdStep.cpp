/*
 * Builds the save dialogs of description files and runs the GSD step on top of them. The step
 * reads the parameter set, lets the chooser it is given pick a path, puts the extension on that
 * path, asks before replacing an existing file and then writes it. The chooser is a parameter, so
 * chooseGsdFile is only one way to fill it. Every failure goes through context.messages and ends
 * the step with false.
 */
#include "descriptions/ui/ProfibusGsdStep.h"

#include "descriptions/UProfibus_GSD.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>

QFileDialog *createSaveDialog(QWidget *owner, const QString &objectName, const QString &filter,
                              const QString &directory, const QString &defaultExtension)
{
    auto *dialog = new QFileDialog(owner);
    dialog->setObjectName(objectName);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(defaultExtension);
    dialog->setDirectory(directory);
    return dialog;
}

QFileDialog *createGsdSaveDialog(QWidget *owner, const QString &directory)
{
    return createSaveDialog(owner, QStringLiteral("SaveGSD"), ProfibusGsd::FileFilter, directory, QString());
}

QString chooseGsdFile(QWidget *owner, const QString &directory)
{
    // The dialog has `owner` as its Qt parent and would otherwise live until `owner` is destroyed;
    // the unique_ptr deletes it when this function returns.
    const std::unique_ptr<QFileDialog> dialog(createGsdSaveDialog(owner, directory));
    if (dialog->exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty text when nothing was selected, which callers read the same as a
    // cancel.
    return dialog->selectedFiles().value(0);
}

bool Build_GSD_File(AppContext &context, QWidget *owner, const GsdFileChooser &chooseFile)
{
    const Comon &state = context.state;
    const ProfibusParametersRead read = Read_Profibus_Parameters(state.ParGenFile);
    // A missing parameter set gets its own text (336); every other failure carries the reader's
    // own message.
    if (read.status == ProfibusParametersRead::Status::Missing) {
        context.messages.error(owner, state.texts[336]);
        return false;
    }
    // A damaged ParGen.xml stops here, before a file is asked for.
    if (!read.ok()) {
        context.messages.error(owner, read.error);
        return false;
    }
    const QString chosen = chooseFile(owner, state.ProjectDir);
    if (chosen.isEmpty())
        return false;
    // The overwrite question and the write both use the path with the extension in place, not the
    // name as typed, so the check is made on the file that is actually replaced.
    const QString path = ProfibusGsd::withExtension(chosen);
    if (QFileInfo::exists(path) &&
        !context.messages.question(owner, state.texts[335], Messages::QuestionIcon::Confirmation))
        return false;
    QString error;
    if (!Write_Profibus_GSD(path, read.parameters, &error)) {
        context.messages.error(owner, error);
        return false;
    }
    return true;
}
