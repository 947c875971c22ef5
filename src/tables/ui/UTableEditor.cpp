/*
 * The generic grid dialog of the table family: what it builds, loads, checks and saves all comes
 * from a TableFamily::Member description. The constructor builds a title panel, one grid per
 * described table, on tabs when the member asks for them, and a button panel. Each showing that is
 * not spontaneous resolves the limits, resets the grids and loads the member's file, remembering
 * whether that load was incomplete. OK checks the grids, asks before replacing a file that was
 * only partly read and then writes it atomically. Subclasses extend FormShow and Set_Lang.
 */
#include "tables/ui/UTableEditor.h"

#include "common/AtomicFile.h"
#include "tables/GridRows.h"
#include "tables/ui/GridHelpers.h"
#include "texts/ui/FormStyle.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int ButtonWidth = 95;
constexpr int RowButtonWidth = 110;
constexpr int ButtonHeight = 30;

// The grid fills `page` with 2-pixel margins. One cell is selected at a time, and header sections
// are not highlighted with the selection.
QTableView *addGrid(QWidget *page, const QString &name, GridModel *model)
{
    QTableView *grid = makeGridView(page, name.toLatin1().constData(), model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->horizontalHeader()->setHighlightSections(false);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid);
    return grid;
}

} // namespace

// The object name comes from the member before the widgets are built; the data comes only with
// each showing.
TFTableEditor::TFTableEditor(const TableFamily::Member &member, AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context), member_(member)
{
    setObjectName(member_.objectName);
    FormCreate();
    Set_Lang();
}

void TFTableEditor::FormCreate()
{
    const int width = member_.clientWidth;
    const int height = member_.clientHeight;
    P_Title = new QWidget(this);
    P_Title->setObjectName(QStringLiteral("P_Title"));
    P_Title->setGeometry(0, 0, width, TitleHeight);
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(P_Title, ctx_.state.SoftwareCode);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // The tables take the space between the title panel and the button panel, 6 pixels in from
    // each side.
    const QRect tablesArea(6, TitleHeight, width - 12, height - TitleHeight - ButtonPanelHeight);
    if (member_.tabs) {
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName(QStringLiteral("PageControl1"));
        PageControl1->setGeometry(tablesArea);
    }
    // The limits are not known before a showing: the grids start with their fixed row count (or none).
    for (const TableFamily::Table &table : member_.tables) {
        // A rowsLimit of 0 or more marks a table whose row count depends on the limits.
        auto *model = new GridModel(table.columns, table.rowsLimit >= 0 ? 0 : table.rows, this);
        // On tabs, addTab reparents the page; without tabs, the page sits directly on the dialog
        // over the tables area.
        QWidget *page = new QWidget(member_.tabs ? nullptr : this);
        if (member_.tabs) {
            page->setObjectName(table.tabName);
            PageControl1->addTab(page, QString());
        } else {
            page->setGeometry(tablesArea);
        }
        QTableView *view = addGrid(page, table.gridName, model);
        // Columns hidden in the description (another variant's) stay hidden.
        for (int c = 0; c < table.columns.size(); ++c)
            view->setColumnHidden(c, table.columns[c].hidden);
        // models_, grids_ and tabs_ stay parallel, each indexed like member_.tables.
        models_.append(model);
        grids_.append(view);
        tabs_.append(page);
    }

    P_Button = new QWidget(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setGeometry(0, height - ButtonPanelHeight, width, ButtonPanelHeight);
    // The buttons are centred vertically in the panel.
    const int top = (ButtonPanelHeight - ButtonHeight) / 2;
    QList<QPushButton *> buttons;
    // The row buttons exist only when the description gives a delete text; otherwise Btn_DelRow
    // and Btn_InsRow stay nullptr, which Set_Lang checks.
    if (member_.texts.deleteRow >= 0) {
        Btn_DelRow = FormStyle::addFlatButton(P_Button, "Btn_DelRow", 6, top, RowButtonWidth, ButtonHeight);
        Btn_InsRow = FormStyle::addFlatButton(P_Button, "Btn_InsRow", 6 + RowButtonWidth + 5, top,
                                              RowButtonWidth, ButtonHeight);
        buttons = {Btn_DelRow, Btn_InsRow};
        connect(Btn_InsRow, &QPushButton::clicked, this, &TFTableEditor::Btn_InsertRowClick);
        connect(Btn_DelRow, &QPushButton::clicked, this, &TFTableEditor::Btn_DelRowClick);
    }
    // OK and Cancel sit at the right edge: Cancel 6 pixels in from it and OK 5 pixels to the left
    // of Cancel. With a width of 927, Cancel starts at 826 and OK at 726.
    Btn_OK = FormStyle::addFlatButton(P_Button, "Btn_OK", width - 6 - 2 * ButtonWidth - 5, top, ButtonWidth,
                                      ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel = FormStyle::addFlatButton(P_Button, "Btn_Cancel", width - 6 - ButtonWidth, top, ButtonWidth,
                                          ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Cancel));
    buttons << Btn_OK << Btn_Cancel;
    for (QPushButton *button : buttons) {
        button->setIconSize(QSize(18, 18));
        button->setAutoDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFTableEditor::bitbtn1Click);
    // Cancel only rejects; nothing is written.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    FormStyle::applyFixedForm(this, width, height);
}

void TFTableEditor::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    // A negative text index means no text, which gives an empty string.
    const auto text = [&t](int index) { return index >= 0 ? t[index] : QString(); };
    setWindowTitle(text(member_.texts.caption));
    L_SW_Desc->setText(text(member_.texts.subtitle));
    L_SW_Desc->adjustSize();
    Btn_OK->setText(text(member_.texts.ok));
    Btn_Cancel->setText(text(member_.texts.cancel));
    if (Btn_DelRow) {
        Btn_DelRow->setText(text(member_.texts.deleteRow));
        Btn_InsRow->setText(text(member_.texts.insertRow));
    }
    for (int i = 0; i < models_.size(); ++i) {
        if (PageControl1)
            PageControl1->setTabText(i, text(member_.tables[i].tabText));
        models_[i]->applyTexts(t);
    }
}

QString TFTableEditor::filePath() const
{
    // The member's file picks a member pointer into the state; it is read at each call, so the
    // current path setting is used.
    return ctx_.state.*configurationFile(member_.file).path;
}

void TFTableEditor::showEvent(QShowEvent *event)
{
    // A restore from minimised is no new showing: the edits stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFTableEditor::FormShow()
{
    // The limits are read fresh from the parameter file at each showing. Each grid is then reset
    // to them, with column 1 of row 0 made current.
    limits_ = TableFamily::resolveLimits(member_.limits, ctx_.state.ParGenFile);
    for (int i = 0; i < models_.size(); ++i) {
        TableFamily::reset(member_.tables[i], *models_[i], limits_);
        grids_[i]->setCurrentIndex(models_[i]->index(0, 1));
    }
    if (PageControl1)
        PageControl1->setCurrentIndex(0);

    // Cleared before every load, so that only this showing's load decides whether OK asks.
    loadIncomplete_ = false;
    const QString path = filePath();
    const TableFamily::LoadOutcome outcome = TableFamily::loadFile(member_, path, models_);
    // An incomplete load is reported and remembered for OK's replace question.
    if (outcome.incomplete()) {
        loadIncomplete_ = true;
        ctx_.messages.error(this,
                            TableFamily::loadIncompleteMessage(QFileInfo(path).fileName(), outcome.reason));
    }
}

// A read-only view of the models for the check and for serialising.
QList<const GridModel *> TFTableEditor::constGrids() const
{
    return {models_.cbegin(), models_.cend()};
}

// True when the grids pass the member's save check; otherwise the verdict message is shown and
// false is returned.
bool TFTableEditor::Controllo_dati()
{
    const TableFamily::Verdict verdict =
        TableFamily::checkForSave(member_, constGrids(), limits_, ctx_.state.texts);
    if (!verdict.ok())
        ctx_.messages.error(this, verdict.message);
    return verdict.ok();
}

void TFTableEditor::bitbtn1Click()
{
    if (!Controllo_dati())
        return;
    const QString path = filePath();
    // The rows shown are only part of what the file held: replacing it is the user's choice.
    if (loadIncomplete_ && QFileInfo::exists(path) &&
        !ctx_.messages.question(this, TableFamily::replaceQuestion(QFileInfo(path).fileName()),
                                Messages::QuestionIcon::Warning))
        return;
    QString error;
    // A file that cannot be written, or no file named at all, is reported and the dialog stays open.
    if (!writeFileAtomically(path, TableFamily::documentBytes(member_, constGrids()), &error)) {
        ctx_.messages.error(this, error);
        return;
    }
    // The file now holds all the rows shown.
    loadIncomplete_ = false;
    accept();
}

// The index of the current tab, or 0 when there are no tabs or no tab is current.
int TFTableEditor::activeTable() const
{
    return PageControl1 ? qMax(PageControl1->currentIndex(), 0) : 0;
}

void TFTableEditor::Insert_Row(int row, GridModel &grid)
{
    Insert_Grid_Row(row, grid);
}

void TFTableEditor::Delete_Row(int row, GridModel &grid)
{
    Delete_Grid_Row(row, grid);
}

void TFTableEditor::Btn_InsertRowClick()
{
    const int table = activeTable();
    GridModel &grid = *models_[table];
    const int row = qMax(grids_[table]->currentIndex().row(), 0);
    const int last = grid.rowCount() - 1;
    // When inserting would push out a last row that is in use, the user is asked first, with the
    // table named and the row counted from 1. With 10 rows and row 3 current, last is 9 and the
    // question names row 10. Inserting at or after the last row asks nothing.
    if (row < last && TableFamily::rowInUse(member_.tables[table], grid, last) &&
        !ctx_.messages.question(this,
                                TableFamily::insertDropsLastRowQuestion(
                                    TableFamily::tableName(member_, table, ctx_.state.texts), last + 1),
                                Messages::QuestionIcon::Warning))
        return;
    Insert_Row(row, grid);
}

void TFTableEditor::Btn_DelRowClick()
{
    const int table = activeTable();
    const int row = qMax(grids_[table]->currentIndex().row(), 0);
    // The question shows the row counted from 1, so row 0 appears as 1.
    if (!ctx_.messages.question(this,
                                ctx_.state.texts[member_.texts.deleteQuestion] + QString::number(row + 1),
                                Messages::QuestionIcon::Confirmation))
        return;
    Delete_Row(row, *models_[table]);
}
