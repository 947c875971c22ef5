#include "tables/ui/USetAccess.h"

#include "common/AtomicFile.h"
#include "tables/GridRows.h"
#include "tables/SetAccess.h"
#include "tables/ui/GridHelpers.h"
#include "texts/ui/FormStyle.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using SetAccess::Table;

namespace {

constexpr int TitleHeight = 64;
constexpr int ButtonPanelHeight = 44;
constexpr int ButtonWidth = 95;
constexpr int RowButtonWidth = 110;
constexpr int ButtonHeight = 30;

QTableView *addGrid(QWidget *page, const char *name, GridModel *model)
{
    QTableView *grid = makeGridView(page, name, model);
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

TFSetAccess::TFSetAccess(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FSetAccess"));
    FormCreate();
    Set_Lang();
}

void TFSetAccess::FormCreate()
{
    P_Title = new QWidget(this);
    P_Title->setObjectName(QStringLiteral("P_Title"));
    P_Title->setGeometry(0, 0, ClientWidth, TitleHeight);
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(P_Title, ctx_.state.SoftwareCode);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    readModel = new GridModel(SetAccess::columns(Table::Read), SetAccess::Rows, this);
    writeModel = new GridModel(SetAccess::columns(Table::Write), SetAccess::Rows, this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, TitleHeight, ClientWidth - 12,
                              ClientHeight - TitleHeight - ButtonPanelHeight);
    TS_Modbus_Read = new QWidget;
    TS_Modbus_Read->setObjectName(QStringLiteral("TS_Modbus_Read"));
    TS_Modbus_Write = new QWidget;
    TS_Modbus_Write->setObjectName(QStringLiteral("TS_Modbus_Write"));
    PageControl1->addTab(TS_Modbus_Read, QString());
    PageControl1->addTab(TS_Modbus_Write, QString());
    ACG_Modbus_Read = addGrid(TS_Modbus_Read, "ACG_Modbus_Read", readModel);
    ACG_Modbus_Write = addGrid(TS_Modbus_Write, "ACG_Modbus_Write", writeModel);

    P_Button = new QWidget(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setGeometry(0, ClientHeight - ButtonPanelHeight, ClientWidth, ButtonPanelHeight);
    const int top = (ButtonPanelHeight - ButtonHeight) / 2;
    Btn_DelRow = FormStyle::addFlatButton(P_Button, "Btn_DelRow", 6, top, RowButtonWidth, ButtonHeight);
    Btn_InsRow = FormStyle::addFlatButton(P_Button, "Btn_InsRow", 6 + RowButtonWidth + 5, top, RowButtonWidth,
                                          ButtonHeight);
    Btn_OK = FormStyle::addFlatButton(P_Button, "Btn_OK", ClientWidth - 6 - 2 * ButtonWidth - 5, top,
                                      ButtonWidth, ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel =
        FormStyle::addFlatButton(P_Button, "Btn_Cancel", ClientWidth - 6 - ButtonWidth, top, ButtonWidth,
                                 ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Cancel));
    for (QPushButton *button : {Btn_DelRow, Btn_InsRow, Btn_OK, Btn_Cancel}) {
        button->setIconSize(QSize(18, 18));
        button->setAutoDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFSetAccess::bitbtn1Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFSetAccess::Btn_InsertRowClick);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFSetAccess::Btn_DelRowClick);

    Hide_Columns();
}

void TFSetAccess::Hide_Columns()
{
    // The Format SNMP columns belong to the SNMP variants; here they are neither shown, checked nor saved.
    ACG_Modbus_Read->setColumnHidden(SetAccess::ReadCol::Format, true);
    ACG_Modbus_Write->setColumnHidden(SetAccess::WriteCol::Format, true);
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
}

void TFSetAccess::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[247]);
    L_SW_Desc->setText(t[248]);
    L_SW_Desc->adjustSize();
    Btn_OK->setText(t[249]);
    Btn_Cancel->setText(t[250]);
    Btn_DelRow->setText(t[251]);
    Btn_InsRow->setText(t[252]);
    PageControl1->setTabText(0, t[253]);
    PageControl1->setTabText(1, t[254]);
    readModel->applyTexts(t);
    writeModel->applyTexts(t);
}

void TFSetAccess::showEvent(QShowEvent *event)
{
    // A restore from minimised is no new showing: the edits stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFSetAccess::FormShow()
{
    for (GridModel *grid : {readModel, writeModel}) {
        grid->clear();
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setCell(r, 0, QString::number(r + 1));
    }
    PageControl1->setCurrentIndex(0);
    ACG_Modbus_Read->setCurrentIndex(readModel->index(0, 1));
    ACG_Modbus_Write->setCurrentIndex(writeModel->index(0, 1));

    NByte_IN = SetAccess::DataAreaBytes;
    NByte_OUT = SetAccess::DataAreaBytes;
    readModel->setColumnItems(SetAccess::ReadCol::Position, SetAccess::positionItems(NByte_IN));
    writeModel->setColumnItems(SetAccess::WriteCol::Position, SetAccess::positionItems(NByte_OUT));

    const QString &path = ctx_.state.ModbusAccessFile;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ctx_.messages.error(this, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return;
    }
    QString error;
    if (!SetAccess::load(file.readAll(), *readModel, *writeModel, &error))
        ctx_.messages.error(this, QStringLiteral("%1: %2").arg(path, error));
}

bool TFSetAccess::Controllo_dati()
{
    const SetAccess::CheckResult result =
        SetAccess::check(*readModel, *writeModel, NByte_IN, NByte_OUT, ctx_.state.texts);
    if (!result.ok)
        ctx_.messages.error(this, result.message);
    return result.ok;
}

void TFSetAccess::bitbtn1Click()
{
    if (!Controllo_dati())
        return;
    QString error;
    // A file that cannot be written, or no file named at all, is reported and the dialog stays open.
    if (!writeFileAtomically(ctx_.state.ModbusAccessFile, SetAccess::documentBytes(*readModel, *writeModel),
                             &error)) {
        ctx_.messages.error(this, error);
        return;
    }
    accept();
}

QTableView *TFSetAccess::activeGrid() const
{
    return PageControl1->currentIndex() == 1 ? ACG_Modbus_Write : ACG_Modbus_Read;
}

void TFSetAccess::Insert_Row(int row, GridModel &grid)
{
    Insert_Grid_Row(row, grid);
}

void TFSetAccess::Delete_Row(int row, GridModel &grid)
{
    Delete_Grid_Row(row, grid);
}

void TFSetAccess::Btn_InsertRowClick()
{
    QTableView *grid = activeGrid();
    const int row = qMax(grid->currentIndex().row(), 0);
    Insert_Row(row, *static_cast<GridModel *>(grid->model()));
}

void TFSetAccess::Btn_DelRowClick()
{
    QTableView *grid = activeGrid();
    const int row = qMax(grid->currentIndex().row(), 0);
    if (!ctx_.messages.question(this, ctx_.state.texts[295] + QString::number(row + 1),
                                Messages::QuestionIcon::Confirmation))
        return;
    Delete_Row(row, *static_cast<GridModel *>(grid->model()));
}
