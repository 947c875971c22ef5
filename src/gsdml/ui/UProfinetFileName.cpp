/*
 * Lets the user compose the GSDML file name and then saves the file under that name.
 * TFProfinetFileName shows the fixed prefix, an editable user part and a date suffix fixed at
 * construction; OK stores the composed name in Name_File_XML. Save_Profinet_XML takes only the
 * folder from the chooser and writes Name_File_XML there, asking first if such a file already
 * exists. The save dialog lists folders and only files with exactly that name.
 */
#include "gsdml/ui/UProfinetFileName.h"

#include "gsdml/UProfinetXML.h"
#include "texts/ui/FormStyle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include <memory>

namespace {

// Lets through folders and the one file name. A name filter cannot do this: the dialog splits filters at
// blanks and reads *, ? and [ as wildcards, and a user part may hold any of them.
class ExactFileNameFilter final : public QSortFilterProxyModel {
public:
    // The proxy is a child of `parent` and is deleted with it.
    ExactFileNameFilter(const QString &fileName, QObject *parent)
        : QSortFilterProxyModel(parent), name_(fileName)
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // With any other source model, this filter lets every row through.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        // Folders stay visible so the user can still move around. The file name must match
        // exactly, including case, because QString == compares case-sensitively.
        return files->isDir(index) || files->fileName(index) == name_;
    }

private:
    QString name_;
};

} // namespace

QFileDialog *createProfinetSaveDialog(QWidget *owner, const QString &directory, const QString &fileName)
{
    auto *dialog = new QFileDialog(owner);
    dialog->setObjectName(QStringLiteral("SaveProfinetXML"));
    // The proxy model works only in Qt's own dialog.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The proxy is parented to the dialog, so the two are deleted together.
    dialog->setProxyModel(new ExactFileNameFilter(fileName, dialog));
    dialog->setNameFilter(QStringLiteral("PROFINET XML (*.xml)"));
    dialog->setDirectory(directory);
    // Presets the composed name in the dialog's name field.
    dialog->selectFile(fileName);
    return dialog;
}

QString chooseProfinetFile(QWidget *owner, const QString &directory, const QString &fileName)
{
    // Deletes the dialog on return, rather than leaving it alive until `owner` is destroyed.
    const std::unique_ptr<QFileDialog> dialog(createProfinetSaveDialog(owner, directory, fileName));
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

TFProfinetFileName::TFProfinetFileName(AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context), startDate_(context.clock.today())
{
    setObjectName(QStringLiteral("FProfinetFileName"));
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    L_SW_Desc = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode).L_SW_Desc;
    L_Select_Name = FormStyle::addLabel(this, "L_Select_Name", 16, 72);

    constexpr int HeadTop = 98;
    constexpr int PartTop = 116;
    constexpr int UserLeft = 189;
    constexpr int Fix2Left = 457;
    L_Head_Fix1 = FormStyle::addLabel(this, "L_Head_Fix1", 16, HeadTop);
    L_Head_User = FormStyle::addLabel(this, "L_Head_User", UserLeft, HeadTop);
    L_Head_Fix2 = FormStyle::addLabel(this, "L_Head_Fix2", Fix2Left, HeadTop);

    // The first part ends where the user part begins, so that the three read as one name; it takes all
    // the room left of the user part, which wide fonts need.
    L_XML_Fix1 = FormStyle::addLabel(this, "L_XML_Fix1", 0, PartTop);
    L_XML_Fix1->setText(Gsdml::FileNamePrefix);
    L_XML_Fix1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label starts at x 0 and is UserLeft - 1 wide, so its right-aligned text ends one pixel
    // before the edit field begins.
    L_XML_Fix1->resize(UserLeft - 1, 22);
    E_XML_User = new QLineEdit(this);
    E_XML_User->setObjectName(QStringLiteral("E_XML_User"));
    // The edit field is 457 - 4 - 189 = 264 pixels wide, which leaves a 4-pixel gap before the
    // suffix label.
    E_XML_User->setGeometry(UserLeft, PartTop, Fix2Left - 4 - UserLeft, 22);
    L_XML_Fix2 = FormStyle::addLabel(this, "L_XML_Fix2", Fix2Left, PartTop);
    L_XML_Fix2->setText(Gsdml::fileNameSuffix(startDate_));
    L_XML_Fix2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    L_XML_Fix2->resize(ClientWidth - 4 - Fix2Left, 22);

    // With a 16-pixel right margin, Cancel starts at x 439 and OK at 339. OK ends at 434, so the
    // two buttons are 5 pixels apart.
    Btn_OK = FormStyle::addFlatButton(this, "Btn_OK", ClientWidth - 16 - 95 - 100, 160, 95, 30,
                                      FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel = FormStyle::addFlatButton(this, "Btn_Cancel", ClientWidth - 16 - 95, 160, 95, 30,
                                          FormStyle::glyph(FormStyle::Glyph::Cancel));
    Btn_OK->setIconSize(QSize(18, 18));
    Btn_Cancel->setIconSize(QSize(18, 18));
    // Enter in the user part acts as OK.
    Btn_OK->setDefault(true);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OK_Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    E_XML_User->setFocus();
    // Called last because it sets text on labels that must already exist; adjustSize then fits
    // each of those labels to its translated text.
    Set_Lang();
}

void TFProfinetFileName::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[188]);
    L_SW_Desc->setText(t[189]);
    L_Select_Name->setText(t[190]);
    L_Head_Fix1->setText(t[191]);
    L_Head_User->setText(t[192]);
    L_Head_Fix2->setText(t[193]);
    for (QLabel *label : {L_SW_Desc, L_Select_Name, L_Head_Fix1, L_Head_User, L_Head_Fix2})
        label->adjustSize();
    Btn_OK->setText(t[194]);
    Btn_Cancel->setText(t[195]);
}

void TFProfinetFileName::Btn_OK_Click()
{
    // The name is built from the user part as it stands when OK is pressed; Cancel leaves
    // Name_File_XML unchanged.
    Name_File_XML = Gsdml::composeFileName(E_XML_User->text(), startDate_);
    accept();
}

bool Save_Profinet_XML(AppContext &context, QWidget *owner, const QString &Name_File_XML,
                       const SaveFileChooser &chooseFile)
{
    const Comon &state = context.state;
    const QString chosen = chooseFile(owner, state.ProjectDir, Name_File_XML);
    if (chosen.isEmpty())
        return false;
    // Any file name typed in the chooser is dropped, and only its folder is kept. For example,
    // choosing "/p/other.xml" writes "/p/" + Name_File_XML, and the overwrite question is asked of
    // that path.
    const QString path = QFileInfo(chosen).absolutePath() + QLatin1Char('/') + Name_File_XML;
    if (QFileInfo::exists(path) &&
        !context.messages.question(owner, state.texts[196], Messages::QuestionIcon::Confirmation))
        return false;
    QString error;
    // On failure, Write_Profinet_XML has already filled `error` with text meant for the user, and
    // it is shown as it is.
    if (!Write_Profinet_XML(path, state.ParGenFile, &error)) {
        context.messages.error(owner, error);
        return false;
    }
    return true;
}
