/*
 * Extends the generic table editor for the SNMP trap tables. It adds capped name editing with
 * suggestions, row copy and paste buttons, header tooltips for the visible columns and the
 * numbering of enabled rows. Each table's enabled-row numbers are rebuilt by Index_Row_Build, both
 * on every change to a single Enable cell and after each load in FormShow. Copy sets a flag for
 * its own tab, Paste passes that flag to Paste_Grid_Row, and FormShow clears both flags at every
 * showing.
 */
#include "tables/ui/USNMP_Trap_Access.h"

#include "tables/GridRows.h"
#include "tables/SnmpTrap.h"
#include "tables/ui/GridHelpers.h"
#include "texts/ui/FormStyle.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>

using namespace SnmpTrap;

namespace {

// Community names and descriptions are typed with at most 15 characters; community names are offered
// the usual two as suggestions.
class NameDelegate final : public QStyledItemDelegate {
public:
    // An empty suggestion list gives a plain line edit; otherwise the editor is an editable combo
    // box. Both are capped at MaxNameLength.
    NameDelegate(QStringList suggestions, QObject *parent)
        : QStyledItemDelegate(parent), suggestions_(std::move(suggestions))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        if (suggestions_.isEmpty()) {
            auto *edit = new QLineEdit(parent);
            edit->setMaxLength(MaxNameLength);
            return edit;
        }
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(suggestions_);
        box->lineEdit()->setMaxLength(MaxNameLength);
        return box;
    }

    // Handles both kinds of editor, since createEditor may return either one.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setEditText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(text);
    }

    // The currentText of an editable combo box is the typed text, so a name that is not among the
    // suggestions is stored as well.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    }

private:
    QStringList suggestions_;
};

constexpr int RowButtonWidth = 110;

} // namespace

TFSNMP_Trap_Access::TFSNMP_Trap_Access(AppContext &context, QWidget *parent)
    : TFTableEditor(SnmpTrap::description(), context, parent)
{
    // The copy and paste buttons continue the row of the Insert button to the right, 5 pixels
    // apart: with Insert at x, Copy sits at x + 115 and Paste at x + 230. This needs the
    // description to give row buttons, since Btn_InsRow exists only then.
    const int top = Btn_InsRow->y();
    Btn_CopyRow = FormStyle::addFlatButton(P_Button, "Btn_CopyRow", Btn_InsRow->x() + RowButtonWidth + 5, top,
                                           RowButtonWidth, Btn_InsRow->height());
    Btn_PasteRow = FormStyle::addFlatButton(P_Button, "Btn_PasteRow", Btn_CopyRow->x() + RowButtonWidth + 5,
                                            top, RowButtonWidth, Btn_InsRow->height());
    // Not auto-default, so neither button becomes the default button that Enter presses.
    for (QPushButton *button : {Btn_CopyRow, Btn_PasteRow})
        button->setAutoDefault(false);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFSNMP_Trap_Access::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFSNMP_Trap_Access::Btn_PasteRowClick);

    for (int t : {int(ReadTable), int(WriteTable)}) {
        QTableView *view = grid(t);
        // Both tables take the Community column from the Read index, so it must sit at the same
        // position in the Write table; only the Description column differs.
        const int communityCol = ReadCol::Community_Name;
        const int descriptionCol = t == ReadTable ? ReadCol::Description : WriteCol::Description;
        // The delegates are parented to the view and are deleted with it.
        view->setItemDelegateForColumn(communityCol, new NameDelegate(communitySuggestions(), view));
        view->setItemDelegateForColumn(descriptionCol, new NameDelegate({}, view));
        installGridConveniences(view, ctx_.state);
        // Tooltip events of the header viewport come to eventFilter.
        view->horizontalHeader()->viewport()->installEventFilter(this);
        // A click on an Enable box changes that one cell; rows moved, pasted or loaded change many at once
        // and keep their numbers until the next click, as the row buttons leave them.
        connect(model(t), &QAbstractItemModel::dataChanged, this,
                [this, t](const QModelIndex &from, const QModelIndex &to) {
                    // from == to marks a change to one single cell.
                    if (from == to && from.column() == ReadCol::Enable)
                        ACG_SNMP_ReadCheckBoxClick(t);
                });
    }
    Set_Lang();
}

// The hints are rebuilt from fixed text ranges at each language change: 13 for Read and 8 for
// Write.
void TFSNMP_Trap_Access::Hide_Columns()
{
    // On CMD belongs to this variant and shows; Conversion stays hidden (the description says so) but is
    // loaded and saved.
    grid(ReadTable)->setColumnHidden(ReadCol::On_Command, false);
    grid(ReadTable)->setColumnWidth(ReadCol::Mnemonic, 230);
    grid(WriteTable)->setColumnWidth(WriteCol::Mnemonic, 600);
    const TextTable &t = ctx_.state.texts;
    Hint_SNMP_Read.clear();
    Hint_SNMP_Write.clear();
    for (int i = 1039; i <= 1051; ++i)
        Hint_SNMP_Read.append(t[i]);
    for (int i = 1052; i <= 1059; ++i)
        Hint_SNMP_Write.append(t[i]);
}

void TFSNMP_Trap_Access::Set_Lang()
{
    // The base texts are set first, then the own buttons; Hide_Columns then refreshes the column
    // widths and the hints.
    TFTableEditor::Set_Lang();
    const TextTable &t = ctx_.state.texts;
    Btn_CopyRow->setText(t[1006]);
    Btn_PasteRow->setText(t[1007]);
    Btn_OK->setToolTip(t[1010]);
    Btn_Cancel->setToolTip(t[1011]);
    Btn_DelRow->setToolTip(t[1012]);
    Btn_InsRow->setToolTip(t[1013]);
    Btn_CopyRow->setToolTip(t[1014]);
    Btn_PasteRow->setToolTip(t[1015]);
    Hide_Columns();
}

void TFSNMP_Trap_Access::FormShow()
{
    // Both sizes are set before the base FormShow resets and loads the tables.
    NByte_IN = DataAreaBytes;
    NByte_OUT = DataAreaBytes;
    TFTableEditor::FormShow();
    // The load changes many cells at once, and the dataChanged hook reacts only to single cells,
    // so each table is numbered here.
    for (int t : {int(ReadTable), int(WriteTable)})
        Index_Row_Build(*model(t));
    // A row copied during an earlier showing no longer counts for a paste.
    Do_Copy_In_Read = false;
    Do_Copy_In_Write = false;
}

void TFSNMP_Trap_Access::ACG_SNMP_ReadCheckBoxClick(int table)
{
    Index_Row_Build(*model(table));
}

void TFSNMP_Trap_Access::Btn_CopyRowClick()
{
    // The current row is used, or row 0 when no cell is current.
    const int table = activeTable();
    const int row = qMax(grid(table)->currentIndex().row(), 0);
    Copy_Grid_Row(*model(table), row, ctx_.state.RowClipboard);
    // Only the tab that was copied from is marked, so a paste in the other tab gets false.
    Do_Copy_In_Read = table == ReadTable;
    Do_Copy_In_Write = table == WriteTable;
}

void TFSNMP_Trap_Access::Btn_PasteRowClick()
{
    const int table = activeTable();
    const int row = qMax(grid(table)->currentIndex().row(), 0);
    Paste_Grid_Row(this, ctx_.messages, ctx_.state.texts, *model(table), row, ctx_.state.RowClipboard,
                   table == ReadTable ? Do_Copy_In_Read : Do_Copy_In_Write);
}

// Column 0 and hidden columns have no hint. Otherwise the hint index counts the visible columns
// from 1 up to `column`: with column 3 asked and column 2 hidden, index 1 is used. An index past
// the end of the list gives an empty string.
QString TFSNMP_Trap_Access::SGA_GridHint(int table, int column) const
{
    if (column < 1)
        return {};
    // The hint lists run over the visible columns only.
    const QTableView *view = grid(table);
    if (view->isColumnHidden(column))
        return {};
    int visible = 0;
    for (int c = 1; c < column; ++c)
        if (!view->isColumnHidden(c))
            ++visible;
    return (table == ReadTable ? Hint_SNMP_Read : Hint_SNMP_Write).value(visible);
}

bool TFSNMP_Trap_Access::eventFilter(QObject *watched, QEvent *event)
{
    // Only tooltip events over one of the two header viewports are handled and consumed;
    // everything else goes to the base filter.
    if (event->type() == QEvent::ToolTip)
        for (int t : {int(ReadTable), int(WriteTable)}) {
            QHeaderView *header = grid(t)->horizontalHeader();
            if (watched != header->viewport())
                continue;
            const auto *help = static_cast<QHelpEvent *>(event);
            // logicalIndexAt gives -1 outside any section, and SGA_GridHint turns that into no
            // hint.
            const QString hint = SGA_GridHint(t, header->logicalIndexAt(help->pos()));
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, header);
            // The event is consumed even when there is no hint, so no other tooltip appears.
            return true;
        }
    return TFTableEditor::eventFilter(watched, event);
}
