/*
 * Runs the user steps that turn the project tables into an EDS or MIB file. Each step reads its
 * input, stops with a message when the input cannot be described, asks for a target path, adds the
 * default extension and writes the file. The file chooser is passed in, so chooseEdsFile and
 * chooseMibFile are only one possible choice.
 */
#include "descriptions/ui/DescriptionSteps.h"

#include "descriptions/UEds.h"
#include "descriptions/USNMP_MIB.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

QString chooseWith(QFileDialog *created)
{
    // The dialog is owned here and deleted on every return. A cancel, or no selection, gives an
    // empty path, which the steps take as a stop.
    const std::unique_ptr<QFileDialog> dialog(created);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

// The step's answer to a failed read or a refused input: shown, and nothing more happens.
bool refused(AppContext &context, QWidget *owner, const QString &error)
{
    // An empty error lets the step continue.
    if (error.isEmpty())
        return false;
    context.messages.error(owner, error);
    return true;
}

} // namespace

QFileDialog *createEdsSaveDialog(QWidget *owner, const QString &directory)
{
    return createSaveDialog(owner, QStringLiteral("SaveEDS"), CanopenEds::FileFilter, directory,
                            CanopenEds::Extension);
}

QFileDialog *createMibSaveDialog(QWidget *owner, const QString &directory)
{
    return createSaveDialog(owner, QStringLiteral("SaveMIB"), SnmpMib::FileFilter, directory,
                            SnmpMib::Extension);
}

QString chooseEdsFile(QWidget *owner, const QString &directory)
{
    return chooseWith(createEdsSaveDialog(owner, directory));
}

QString chooseMibFile(QWidget *owner, const QString &directory)
{
    return chooseWith(createMibSaveDialog(owner, directory));
}

bool Build_EDS_File(AppContext &context, QWidget *owner, const GsdFileChooser &chooseFile,
                    const QString &pdoFile, const QString &sdoServerFile)
{
    // Damaged or unusable tables stop here, before a file is asked for.
    const DescriptionText::InputRead<EdsInput> read = Read_EDS_Input(pdoFile, sdoServerFile);
    // Two refusals come in order, a failed read and then input checkEdsInput cannot describe.
    // Either one stops the step before a file is asked for.
    if (refused(context, owner, read.error))
        return false;
    if (refused(context, owner, checkEdsInput(read.input)))
        return false;
    const QString chosen = chooseFile(owner, context.state.ProjectDir);
    if (chosen.isEmpty())
        return false;
    const QString path = DescriptionText::withDefaultExtension(chosen, CanopenEds::Extension);
    QString error;
    // Write_EDS checks the input again and can also fail while writing; its message is shown the
    // same way.
    if (!Write_EDS(path, read.input, context.clock, &error)) {
        context.messages.error(owner, error);
        return false;
    }
    return true;
}

bool Build_MIB_File(AppContext &context, QWidget *owner, const GsdFileChooser &chooseFile)
{
    const Comon &state = context.state;
    const DescriptionText::InputRead<MibInput> read = Read_MIB_Input(state.SnmpTrapFile);
    if (refused(context, owner, read.error))
        return false;
    if (refused(context, owner, checkMibNames(mibEntries(read.input.read), mibEntries(read.input.write))))
        return false;
    const QString chosen = chooseFile(owner, state.ProjectDir);
    if (chosen.isEmpty())
        return false;
    const QString path = DescriptionText::withDefaultExtension(chosen, SnmpMib::Extension);
    // An existing target needs the user's confirmation here; declining returns false and leaves
    // the file untouched.
    if (QFileInfo::exists(path) &&
        !context.messages.question(owner, state.texts[1103], Messages::QuestionIcon::Confirmation))
        return false;
    QString error;
    if (!Write_SNMP_MIB(path, read.input, &error)) {
        context.messages.error(owner, error);
        return false;
    }
    return true;
}
