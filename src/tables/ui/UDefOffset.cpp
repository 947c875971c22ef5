/*
 * Runs the DeviceNet offset dialog: a node list above two tabbed byte grids, In and Out, which
 * edit the offset and mnemonic of each byte of the selected node. Each showing that is not
 * spontaneous reloads the limits and nodes through DefOffset::loadConfiguration, fills the node
 * list and shows the first node. The grids hold one node at a time, so storeGrids copies their
 * cells back into nodes[shownNode_] before another node is shown and before OK checks and saves.
 * OK jumps to the first failing cell, or writes the document through saveMemberFile and closes.
 */
#include "tables/ui/UDefOffset.h"

#include "tables/GridModel.h"
#include "tables/ui/GridHelpers.h"
#include "tables/ui/MemberFiles.h"
#include "texts/ui/FormStyle.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using DefOffset::Side;

namespace {

// Height of the title panel; the node list, the labels and the tab control sit at fixed offsets
// below it.
constexpr int TitleHeight = 64;

// The three columns of a byte grid are the row number, the Offset list and the mnemonic text, at
// widths 50, 80 and 220. `first` and the next two values go to the columns, so the In grid gets
// 576 to 578 and the Out grid gets 579 to 581.
QList<GridColumn> byteColumns(int first)
{
    using Editor = GridColumn::Editor;
    return {{Editor::RowNumber, first, 50, false, {}},
            {Editor::List, first + 1, 80, false, {}},
            {Editor::Text, first + 2, 220, false, {}}};
}

// Fills `page` with one grid and 2-pixel margins. One cell is selected at a time, and editing
// starts on a double click, on F2, on any key or on a click on the selected cell.
QTableView *addByteGrid(QWidget *page, const char *name, GridModel *model)
{
    QTableView *grid = makeGridView(page, name, model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid);
    return grid;
}

} // namespace

// Builds the widgets and sets their texts once; the node data comes only with each showing.
TFDefOffset::TFDefOffset(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FDefOffset"));
    FormCreate();
    Set_Lang();
}

void TFDefOffset::FormCreate()
{
    // The title panel and the OK and Cancel buttons come from the shared frame; only OK's click is
    // connected here.
    const MapEditorFrame frame = addMapEditorFrame(this, ClientWidth, ClientHeight, ctx_.state.SoftwareCode);
    L_SW_Code = frame.L_SW_Code;
    L_SW_Desc = frame.L_SW_Desc;
    Btn_OK = frame.Btn_OK;
    Btn_Cancel = frame.Btn_Cancel;
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });

    L_Select = FormStyle::addLabel(this, "L_Select", 12, TitleHeight + 4);
    // The node list is read-only and selects one whole row at a time; Set_Lang gives its four
    // columns their header texts.
    ACG_DN_Slaves = new QTableWidget(0, 4, this);
    ACG_DN_Slaves->setObjectName(QStringLiteral("ACG_DN_Slaves"));
    ACG_DN_Slaves->setGeometry(12, TitleHeight + 24, ClientWidth - 24, 130);
    ACG_DN_Slaves->verticalHeader()->hide();
    ACG_DN_Slaves->verticalHeader()->setDefaultSectionSize(20);
    ACG_DN_Slaves->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_DN_Slaves->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_DN_Slaves->setSelectionMode(QAbstractItemView::SingleSelection);
    ACG_DN_Slaves->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 3; ++c)
        ACG_DN_Slaves->setColumnWidth(c, 110);
    // Every change of the current cell goes through ACG_DN_SlavesClick, including those made by
    // FormShow and Btn_OKClick through setCurrentCell; that method ignores a move within the same
    // row.
    connect(ACG_DN_Slaves, &QTableWidget::currentCellChanged, this, [this] { ACG_DN_SlavesClick(); });

    L_Position = FormStyle::addLabel(this, "L_Position", 12, TitleHeight + 162);
    L_Use = FormStyle::addLabel(this, "L_Use", 12, TitleHeight + 180);

    // Both models start with no rows; showNode sizes them to the byte counts of the selected node.
    byteInModel = new GridModel(byteColumns(576), 0, this);
    byteOutModel = new GridModel(byteColumns(579), 0, this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tabs take what is left between 202 pixels below the title and 48 above the bottom: 520 -
    // 64 - 202 - 48 = 206 pixels high.
    PageControl1->setGeometry(12, TitleHeight + 202, ClientWidth - 24, ClientHeight - TitleHeight - 202 - 48);
    TS_ByteIN = new QWidget;
    TS_ByteIN->setObjectName(QStringLiteral("TS_ByteIN"));
    TS_ByteOUT = new QWidget;
    TS_ByteOUT->setObjectName(QStringLiteral("TS_ByteOUT"));
    PageControl1->addTab(TS_ByteIN, QString());
    PageControl1->addTab(TS_ByteOUT, QString());
    ACG_ByteIN = addByteGrid(TS_ByteIN, "ACG_ByteIN", byteInModel);
    ACG_ByteOUT = addByteGrid(TS_ByteOUT, "ACG_ByteOUT", byteOutModel);
}

void TFDefOffset::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[562]);
    L_SW_Desc->setText(t[563]);
    Btn_OK->setText(t[564]);
    Btn_Cancel->setText(t[565]);
    L_Select->setText(t[566]);
    L_Position->setText(t[567]);
    // The Use label quotes the DefOffset::None value between two texts.
    L_Use->setText(t[568] + QStringLiteral(" \"") + QString(DefOffset::None) + QStringLiteral("\" ") +
                   t[569]);
    // The labels have no layout, so each one is resized to fit its new text.
    for (QLabel *label : {L_SW_Desc, L_Select, L_Position, L_Use})
        label->adjustSize();
    PageControl1->setTabText(0, t[570]);
    PageControl1->setTabText(1, t[571]);
    ACG_DN_Slaves->setHorizontalHeaderLabels({t[572], t[573], t[574], t[575]});
    byteInModel->applyTexts(t);
    byteOutModel->applyTexts(t);
}

// FormShow runs before the base showEvent, so the dialog appears already filled.
void TFDefOffset::showEvent(QShowEvent *event)
{
    // A restore from minimised is no new showing: the edits stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFDefOffset::FormShow()
{
    // The limits, the nodes and the load problem arrive together; the Offset list of each grid is
    // then rebuilt from its new limit.
    const DefOffset::Loaded loaded =
        DefOffset::loadConfiguration(ctx_.state.DNetFile, ctx_.state.DefOffsetFile, ctx_.state.ParGenFile);
    limitIn = loaded.limitIn;
    limitOut = loaded.limitOut;
    nodes = loaded.nodes;
    // Kept for OK, where saveMemberFile asks before replacing a file that was not read completely.
    incomplete_ = loaded.problem.incomplete;
    byteInModel->setColumnItems(1, DefOffset::offsetItems(limitIn));
    byteOutModel->setColumnItems(1, DefOffset::offsetItems(limitOut));

    // Setting -1 before the refill stops storeGrids from writing the old grid contents into the
    // freshly loaded nodes.
    shownNode_ = -1;
    // Signals are blocked while the rows are filled, so that no selection change reaches
    // ACG_DN_SlavesClick while the rows are only half built.
    ACG_DN_Slaves->blockSignals(true);
    ACG_DN_Slaves->setRowCount(int(nodes.size()));
    for (int n = 0; n < nodes.size(); ++n)
        for (int c = 0; c < 4; ++c)
            ACG_DN_Slaves->setItem(n, c, new QTableWidgetItem(nodes[n].shown.value(c)));
    ACG_DN_Slaves->blockSignals(false);
    PageControl1->setCurrentIndex(0);
    if (nodes.isEmpty())
        showNode(-1);
    else
        ACG_DN_Slaves->setCurrentCell(0, 0);
    // Called directly as well, because setCurrentCell emits nothing when (0, 0) is already
    // current, for example on a second showing. Because shownNode_ is -1, node 0 is then shown; if
    // the signal did fire, this call returns at once.
    ACG_DN_SlavesClick();
    // The load message comes last, once the dialog contents are in place.
    reportLoadProblem(this, ctx_, loaded.problem);
}

// Copies the grids back into the shown node, up to whichever is shorter, the node's byte count or
// the grid's row count. It does nothing when no node is shown.
void TFDefOffset::storeGrids()
{
    if (shownNode_ < 0 || shownNode_ >= nodes.size())
        return;
    DefOffset::TSlave_DN &node = nodes[shownNode_];
    for (const Side side : {Side::In, Side::Out}) {
        const GridModel &grid = side == Side::In ? *byteInModel : *byteOutModel;
        for (int b = 0; b < node.offsets(side).size() && b < grid.rowCount(); ++b) {
            node.offsets(side)[b] = grid.cell(b, 1);
            node.mnemonics(side)[b] = grid.cell(b, 2);
        }
    }
}

// Refills both grids from node n: column 0 numbers the bytes from 0, and columns 1 and 2 take the
// offset and the mnemonic. n = -1 empties the grids. The caller must store the previous node
// first.
void TFDefOffset::showNode(int n)
{
    for (const Side side : {Side::In, Side::Out}) {
        GridModel &grid = side == Side::In ? *byteInModel : *byteOutModel;
        // mnemonics(side) is read at the same indices as offsets(side), so it needs at least as
        // many entries.
        const qsizetype bytes = n >= 0 ? nodes[n].offsets(side).size() : 0;
        grid.resize(int(bytes));
        for (int b = 0; b < bytes; ++b) {
            grid.setCell(b, 0, QString::number(b));
            grid.setCell(b, 1, nodes[n].offsets(side)[b]);
            grid.setCell(b, 2, nodes[n].mnemonics(side)[b]);
        }
    }
    shownNode_ = n;
}

// Returns at once for the row already shown, so moving to another column of the same row keeps the
// grid edits in the grids. A row out of range, such as -1 in an empty list, is ignored.
void TFDefOffset::ACG_DN_SlavesClick()
{
    const int n = ACG_DN_Slaves->currentRow();
    if (n == shownNode_ || n < 0 || n >= nodes.size())
        return;
    storeGrids();
    showNode(n);
}

// The grids are stored first so that the check sees the latest edits; a failure leaves the dialog
// open.
void TFDefOffset::Btn_OKClick()
{
    storeGrids();
    if (const std::optional<DefOffset::Failure> failure =
            DefOffset::check(nodes, limitIn, limitOut, ctx_.state.texts)) {
        // Selecting the failing node runs ACG_DN_SlavesClick, which shows that node; the cell
        // index below then refers to that node's bytes.
        ACG_DN_Slaves->setCurrentCell(failure->node, 0);
        PageControl1->setCurrentIndex(failure->side == Side::In ? 0 : 1);
        QTableView *grid = failure->side == Side::In ? ACG_ByteIN : ACG_ByteOUT;
        grid->setCurrentIndex(grid->model()->index(failure->byte, 1));
        ctx_.messages.error(this, failure->message);
        return;
    }
    // False means the user said No or the write failed; the dialog then stays open with its edits.
    if (!saveMemberFile(this, ctx_, ConfigFile::DefOffset, DefOffset::documentBytes(nodes), incomplete_))
        return;
    accept();
}
