/*
 * Edits an M-Bus network of nodes, each holding a list of variables, kept in two parallel
 * structures: `Nodi_List` and a tree whose root `NODE_ORIG` has one child per node and one
 * grandchild per variable, both in the same order. Each non-spontaneous showing reloads the
 * network file and the byte settings of the parameter file. Selecting a tree item runs `TWClick`,
 * which sets `IND_NODO`/`IND_VAR`, fills the node and variable pages and switches their buttons
 * between adding and modifying. OK saves the network before touching the parameter file. Import
 * checks the picked file before it replaces the network file, then reloads.
 */
#include "mbus/ui/UMeter_Bus.h"

#include "common/AtomicFile.h"
#include "mbus/ui/UNewIDNode.h"
#include "texts/ui/FormStyle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

using namespace MBusNetwork;

namespace {

// Layout in pixels: the body runs from the title panel down to 8 pixels above the buttons, so
// `BodyHeight` = 508 − 64 − 8 = 436, and the pages start right of the tree at 6 + 300 + 6 = 312.
constexpr int TitleHeight = 64;
constexpr int ButtonTop = 508;
constexpr int ButtonHeight = 32;
constexpr int TreeLeft = 6;
constexpr int TreeWidth = 300;
constexpr int PagesLeft = TreeLeft + TreeWidth + 6;
constexpr int BodyHeight = ButtonTop - TitleHeight - 8;
constexpr int LabelLeft = 10;
constexpr int FieldLeft = 168;
constexpr int FieldWidth = 220;
constexpr int RowPitch = 24;
// One variable layout shows sixteen rows and the other ten; sixteen rows starting at 8 end at 8 +
// 15·23 + 22 = 375, above the add button at `BodyHeight` − 52 = 384.
constexpr int VariableRowPitch = 23; // seventeen rows share the variable page

// A choice list keeps its fixed entries (item data = position) and, after them, at most one entry for a
// stored value beyond them, captioned with its number, so that it shows and is saved unchanged.
const char *const FixedCount = "fixedCount";

// Each fixed entry's item data is its own position, so `chosen` returns the position for these
// entries and the stored value for the extra entry that `showChoice` may add.
QComboBox *addChoice(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    for (qsizetype i = 0; i < captions.size(); ++i)
        combo->addItem(captions[i], int(i));
    // `showChoice` reads this count to tell fixed entries from the one extra entry it may append.
    combo->setProperty(FixedCount, int(captions.size()));
    combo->setMaxVisibleItems(16);
    return combo;
}

template <std::size_t N> QStringList captionsOf(const std::array<Text, N> &texts)
{
    QStringList list;
    for (const Text text : texts)
        list.append(mbus::staticText(text));
    return list;
}

// Captions for consecutive numbers; `numbers(0, UnitCount)` gives captions equal to their
// positions, "0" up to `UnitCount` − 1.
QStringList numbers(int first, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(first + i));
    return list;
}

// `captionOffset`: what the caption of a position adds to it (the frame list shows position 0 as "1").
void showChoice(QComboBox *combo, qint32 value, int captionOffset = 0)
{
    const int fixed = combo->property(FixedCount).toInt();
    // The previous extra entry goes first, so the list never holds more than one entry beyond the
    // fixed ones.
    while (combo->count() > fixed)
        combo->removeItem(combo->count() - 1);
    // A value inside the fixed range is its own index, and the offset plays no part. Negative
    // values take the extra-entry path as well.
    if (value >= 0 && value < fixed) {
        combo->setCurrentIndex(value);
        return;
    }
    // Example: if a list had 16 fixed entries and offset 1, a stored 20 appends "21" with data 20
    // at index 16. The 64-bit sum keeps the largest qint32 plus the offset from overflowing.
    combo->addItem(QString::number(qint64(value) + captionOffset), value);
    combo->setCurrentIndex(fixed);
}

qint32 chosen(const QComboBox *combo)
{
    // Gives the item data of the current entry, or 0 when no entry is current, because an invalid
    // QVariant converts to 0.
    return combo->currentData().toInt();
}

QCheckBox *addCheck(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit *addEdit(QWidget *parent, const char *name, const QString &text = {})
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QLabel *addLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Example: address text "5" and description "Boiler" give "ID 5 - Boiler". The address part is the
// text as typed, not a reformatted number.
QString nodeCaption(const QString &address, const QString &description)
{
    return QLatin1String("ID ") + address + QLatin1String(" - ") + description;
}

QString variableCaption(const QString &description)
{
    return QLatin1String("VAR - ") + description;
}

// Node and variable flags are stored as byte values 1 or 0; `showNode` and `showVariable` tick a
// box only for exactly 1.
quint8 flagByte(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

// Builds every widget before `Set_Lang`, which sets captions on all of them and on the node and
// variable buttons.
TFMeter_Bus::TFMeter_Bus(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FMeter_Bus"));
    // Both file pickers are members and are called through these members. An empty result means
    // the user cancelled, and the callers stop there.
    chooseImportFile = [](QWidget *owner, const QString &directory) {
        return QFileDialog::getOpenFileName(owner, QString(), directory, QStringLiteral("XML File (*.xml)"));
    };
    chooseMapFile = [](QWidget *owner, const QString &directory) {
        return QFileDialog::getSaveFileName(owner, QString(), directory,
                                            QStringLiteral("comma-separated value (*.csv)"));
    };
    FormCreate();
    Set_Lang();
}

// Creates the title panel, the tree with its context menu, the two tabbed pages and the bottom
// buttons. The pages must exist before `Select_Width_ComboBox` measures their choice lists.
void TFMeter_Bus::FormCreate()
{
    P_Title = new QWidget(this);
    P_Title->setObjectName(QStringLiteral("P_Title"));
    P_Title->setGeometry(0, 0, ClientWidth, TitleHeight);
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(P_Title, ctx_.state.SoftwareCode);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_MBus_NumByte = addLabel(P_Title, "L_MBus_NumByte");
    L_MBus_NumByte->setGeometry(ClientWidth - 226, 42, 210, 18);
    L_MBus_NumByte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TW = new QTreeWidget(this);
    TW->setObjectName(QStringLiteral("TW"));
    TW->setGeometry(TreeLeft, TitleHeight, TreeWidth, BodyHeight);
    TW->setHeaderHidden(true);
    TW->setSelectionMode(QAbstractItemView::SingleSelection);
    TW->setSelectionBehavior(QAbstractItemView::SelectRows);
    TW->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both signals lead to `TWClick`. Clicking the item that is already current still reloads the
    // pages from `Nodi_List`, which discards any edits typed into the pages.
    connect(TW, &QTreeWidget::currentItemChanged, this, [this] { TWClick(); });
    connect(TW, &QTreeWidget::itemClicked, this, [this] { TWClick(); });

    PM_CopyPaste = new QMenu(this);
    PM_CopyPaste->setObjectName(QStringLiteral("PM_CopyPaste"));
    const auto addAction = [this](const char *name, const QString &caption, void (TFMeter_Bus::*handler)()) {
        QAction *action = PM_CopyPaste->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    CopyVariable1 =
        addAction("CopyVariable1", QStringLiteral("Copy Variable"), &TFMeter_Bus::CopyVariable1Click);
    PasteVariable1 =
        addAction("PasteVariable1", QStringLiteral("Paste Variable"), &TFMeter_Bus::PasteVariable1Click);
    PM_CopyPaste->addSeparator();
    CopyNode1 = addAction("CopyNode1", QStringLiteral("Copy Node"), &TFMeter_Bus::CopyNode1Click);
    PasteNode1 = addAction("PasteNode1", QStringLiteral("Paste Node"), &TFMeter_Bus::PasteNode1Click);
    PM_CopyPaste->addSeparator();
    DeleteItems1 =
        addAction("DeleteItems1", QStringLiteral("Delete Items"), &TFMeter_Bus::btn_Delete_ItemClick);
    // Pasting stays off until something is copied. `FormShow` later re-enables it from
    // `Copy_Var`/`Copy_Node`, which survive from one showing to the next.
    PasteVariable1->setEnabled(false);
    PasteNode1->setEnabled(false);
    connect(TW, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right-click on an item makes it current first, so the menu actions act on it. A click
        // on empty space keeps the current selection.
        if (QTreeWidgetItem *item = TW->itemAt(at))
            TW->setCurrentItem(item);
        PM_CopyPaste->popup(TW->viewport()->mapToGlobal(at));
    });

    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setTabPosition(QTabWidget::West);
    AdvPageControl1->setGeometry(PagesLeft, TitleHeight, ClientWidth - PagesLeft - 6, BodyHeight);
    AdvTabSheet1 = new QWidget;
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    AdvTabSheet2 = new QWidget;
    AdvTabSheet2->setObjectName(QStringLiteral("AdvTabSheet2"));
    // Tab 0 is the node page and tab 1 the variable page; `Set_Lang` captions them by these
    // indices.
    AdvPageControl1->addTab(AdvTabSheet1, QString());
    AdvPageControl1->addTab(AdvTabSheet2, QString());
    createNodePage(AdvTabSheet1);
    createVariablePage(AdvTabSheet2);

    Btn_Export_Map = FormStyle::addFlatButton(this, "Btn_Export_Map", TreeLeft, ButtonTop, 140, ButtonHeight,
                                              FormStyle::glyph(FormStyle::Glyph::Document));
    Btn_ImportNet = FormStyle::addFlatButton(this, "Btn_ImportNet", TreeLeft + 146, ButtonTop, 140,
                                             ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Open));
    // OK sits at `ClientWidth` − 212 and ends at − 112, which leaves a 6-pixel gap before Cancel
    // at − 106.
    Btn_OK = FormStyle::addFlatButton(this, "Btn_OK", ClientWidth - 6 - 2 * 100 - 6, ButtonTop, 100,
                                      ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Ok));
    Btn_Cancel = FormStyle::addFlatButton(this, "Btn_Cancel", ClientWidth - 6 - 100, ButtonTop, 100,
                                          ButtonHeight, FormStyle::glyph(FormStyle::Glyph::Cancel));
    for (QPushButton *button : {Btn_Export_Map, Btn_ImportNet, Btn_OK, Btn_Cancel}) {
        button->setIconSize(QSize(18, 18));
        // With auto-default off and no default button, pressing Enter in a field of the dialog
        // presses no button.
        button->setAutoDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFMeter_Bus::LbButton2Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFMeter_Bus::LbButton4Click);
    connect(Btn_ImportNet, &QPushButton::clicked, this, &TFMeter_Bus::Btn_ImportNetClick);
    connect(Btn_Export_Map, &QPushButton::clicked, this, &TFMeter_Bus::Btn_Export_MapClick);

    // Runs once, after the variable page has filled these lists; the numbers are extra pixels
    // added to the measured text.
    Select_Width_ComboBox(CB_Var_ToD, 65);
    Select_Width_ComboBox(CB_VIFE, 30);
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
}

// Places the node page at fixed rows. Checks start at 134 and step 24, while choice rows step 28:
// Node_State 134, Ident_Num 158, Swap 182, BCDtoINT_IN 210, SND_NKE 234, Reset_App 258, then
// Var_Type 288 and Cut_After 316.
void TFMeter_Bus::createNodePage(QWidget *page)
{
    CB_Enable_Node = addCheck(page, "CB_Enable_Node");
    CB_Enable_Node->setGeometry(LabelLeft, 10, 380, 20);
    CB_Enable_Node->setChecked(true);
    L_New_Node_Desc = addLabel(page, "L_New_Node_Desc");
    L_New_Node_Desc->setGeometry(LabelLeft, 38, 150, 20);
    E_New_Node_Desc = addEdit(page, "E_New_Node_Desc");
    E_New_Node_Desc->setGeometry(FieldLeft, 38, FieldWidth, 21);
    RB_ID_Primary = new QRadioButton(page);
    RB_ID_Primary->setObjectName(QStringLiteral("RB_ID_Primary"));
    RB_ID_Primary->setGeometry(LabelLeft, 70, 155, 20);
    RB_ID_Primary->setChecked(true);
    E_New_Node_ID_Pri = addEdit(page, "E_New_Node_ID_Pri", QStringLiteral("1"));
    E_New_Node_ID_Pri->setGeometry(FieldLeft, 70, 110, 21);
    RB_ID_Secondary = new QRadioButton(page);
    RB_ID_Secondary->setObjectName(QStringLiteral("RB_ID_Secondary"));
    RB_ID_Secondary->setGeometry(LabelLeft, 98, 155, 20);
    E_New_Node_ID_Sec = addEdit(page, "E_New_Node_ID_Sec", QStringLiteral("1"));
    E_New_Node_ID_Sec->setGeometry(FieldLeft, 98, 110, 21);

    int top = 134;
    const auto checkRow = [&](const char *name) {
        QCheckBox *box = addCheck(page, name);
        box->setGeometry(LabelLeft, top, 380, 20);
        top += RowPitch;
        return box;
    };
    CB_Node_State = checkRow("CB_Node_State");
    CB_Ident_Num = checkRow("CB_Ident_Num");
    L_Swap_IN = addLabel(page, "L_Swap_IN");
    L_Swap_IN->setGeometry(LabelLeft, top, 155, 20);
    CB_Swap_IN = addChoice(page, "CB_Swap_IN", captionsOf(SwapIdentCaptions));
    CB_Swap_IN->setGeometry(FieldLeft, top, 110, 22);
    top += RowPitch + 4;
    CB_BCDtoINT_IN = checkRow("CB_BCDtoINT_IN");
    CB_SND_NKE = checkRow("CB_SND_NKE");
    CB_Reset_App = checkRow("CB_Reset_App");
    top += 6;
    L_Var_Type = addLabel(page, "L_Var_Type");
    L_Var_Type->setGeometry(LabelLeft, top, 155, 20);
    CB_Var_Type = addChoice(page, "CB_Var_Type", captionsOf(VarListTypeCaptions));
    CB_Var_Type->setGeometry(FieldLeft, top, 110, 22);
    top += RowPitch + 4;
    L_Cut_After = addLabel(page, "L_Cut_After");
    L_Cut_After->setGeometry(LabelLeft, top, 155, 20);
    // Starts empty with no fixed entries. `FormShow` fills it on each showing, so it needs no
    // entries before then.
    CB_Cut_After = addChoice(page, "CB_Cut_After", {});
    CB_Cut_After->setGeometry(FieldLeft, top, 70, 22);
    L_Frames = addLabel(page, "L_Frames");
    L_Frames->setGeometry(FieldLeft + 78, top, 80, 20);

    btn_Add_Node = FormStyle::addFlatButton(page, "btn_Add_Node", FieldLeft, BodyHeight - 52, FieldWidth, 32);
    btn_Add_Node->setAutoDefault(false);
    connect(btn_Add_Node, &QPushButton::clicked, this, &TFMeter_Bus::btn_Add_NodeClick);
}

// Creates the variable page's widgets without positions; `Sposta_Oggetti_Var` places and shows
// them according to `variableRows_`.
void TFMeter_Bus::createVariablePage(QWidget *page)
{
    CB_Var_En = addCheck(page, "CB_Var_En");
    CB_Var_En->setChecked(true);
    L_New_Var_Desc = addLabel(page, "L_New_Var_Desc");
    E_New_Var_Desc = addEdit(page, "E_New_Var_Desc");
    L_Var_ToD = addLabel(page, "L_Var_ToD");
    CB_Var_ToD = addChoice(page, "CB_Var_ToD", captionsOf(TypeOfDataCaptions));
    L_VIF_ASCII = addLabel(page, "L_VIF_ASCII");
    E_VIF_ASCII = addEdit(page, "E_VIF_ASCII");
    L_Var_FF = addLabel(page, "L_Var_FF");
    CB_Var_FF = addChoice(page, "CB_Var_FF", captionsOf(FunctionFieldCaptions));
    L_Var_Dim = addLabel(page, "L_Var_Dim");
    QStringList dimensions;
    for (const DimensionRow &row : Dimensions)
        dimensions.append(mbus::staticText(row.caption));
    CB_Var_Dim = addChoice(page, "CB_Var_Dim", dimensions);
    L_Length = addLabel(page, "L_Length");
    E_Length = addEdit(page, "E_Length", QStringLiteral("0"));
    L_Var_Unit = addLabel(page, "L_Var_Unit");
    CB_Var_Unit = addChoice(page, "CB_Var_Unit", numbers(0, UnitCount));
    CB_Scale = addCheck(page, "CB_Scale");
    L_Sto_Num = addLabel(page, "L_Sto_Num");
    E_Sto_Num = addEdit(page, "E_Sto_Num", QStringLiteral("0"));
    L_Tariff = addLabel(page, "L_Tariff");
    E_Tariff = addEdit(page, "E_Tariff", QStringLiteral("0"));
    L_VIFE = addLabel(page, "L_VIFE");
    CB_VIFE = addChoice(page, "CB_VIFE", captionsOf(VifeCaptions));
    CB_BCDtoINT = addCheck(page, "CB_BCDtoINT");
    CB_SWAP = addCheck(page, "CB_SWAP");
    CB_TP_MR = addCheck(page, "CB_TP_MR");
    L_Position = addLabel(page, "L_Position");
    E_Position = addEdit(page, "E_Position", QStringLiteral("1"));
    CB_ForceInt32 = addCheck(page, "CB_ForceInt32");
    btn_Add_Var = FormStyle::addFlatButton(page, "btn_Add_Var", FieldLeft, BodyHeight - 52, FieldWidth, 32);
    btn_Add_Var->setAutoDefault(false);
    connect(btn_Add_Var, &QPushButton::clicked, this, &TFMeter_Bus::btn_Add_VarClick);
    // Each change of type or dimension re-decides whether the ASCII VIF field or the length field
    // can be edited.
    connect(CB_Var_ToD, &QComboBox::currentIndexChanged, this, &TFMeter_Bus::CB_Var_ToDChange);
    connect(CB_Var_Dim, &QComboBox::currentIndexChanged, this, &TFMeter_Bus::CB_Var_DimChange);

    // The rows in on-screen order: a label (nullptr where a check box carries its own text), the
    // field, and one visibility flag for each of the two layouts. One layout shows sixteen rows,
    // the other ten.
    variableRows_ = {
        {nullptr, CB_Var_En, true, true},      {L_New_Var_Desc, E_New_Var_Desc, true, true},
        {L_Var_ToD, CB_Var_ToD, true, false},  {L_VIF_ASCII, E_VIF_ASCII, true, false},
        {L_Var_FF, CB_Var_FF, true, false},    {L_Var_Dim, CB_Var_Dim, true, true},
        {L_Length, E_Length, true, true},      {L_Var_Unit, CB_Var_Unit, true, false},
        {nullptr, CB_Scale, true, true},       {L_Sto_Num, E_Sto_Num, true, false},
        {L_Tariff, E_Tariff, true, false},     {L_VIFE, CB_VIFE, true, false},
        {nullptr, CB_BCDtoINT, true, true},    {nullptr, CB_SWAP, true, true},
        {nullptr, CB_TP_MR, true, true},       {nullptr, CB_ForceInt32, true, true},
        {L_Position, E_Position, false, true},
    };
    // The initial layout is the one for list type 0, before any node is selected.
    Sposta_Oggetti_Var(0);
}

// Widens only the drop-down list, never the closed box.
void TFMeter_Bus::Select_Width_ComboBox(QComboBox *CB, int extra)
{
    // The drop-down list is as wide as its longest entry, though the box itself stays narrow.
    const QFontMetrics metrics(CB->font());
    int widest = 0;
    for (int i = 0; i < CB->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(CB->itemText(i)));
    // Example: a widest caption of 150 and extra 65 give 227. The list's scroll bar is added only
    // when there are more entries than the 16 visible ones.
    int width = widest + 12 + extra;
    if (CB->count() > CB->maxVisibleItems())
        width += CB->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int scrollBar = CB->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a 220-pixel box and a 16-pixel scroll bar, 204 < 227, so the list opens 227 wide.
    if (CB->width() - scrollBar < width)
        CB->view()->setMinimumWidth(width);
}

// Captions come from the text table by number. The two add/modify buttons are re-captioned for
// their current mode, and the byte label is rebuilt from its text plus the current count.
void TFMeter_Bus::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[743]);
    L_SW_Desc->setText(t[744]);
    L_SW_Desc->adjustSize();
    Btn_OK->setText(t[745]);
    Btn_Cancel->setText(t[746]);
    Btn_ImportNet->setText(t[747]);
    Btn_Export_Map->setText(t[906]);
    AdvPageControl1->setTabText(0, t[748]);
    AdvPageControl1->setTabText(1, t[749]);
    CB_Enable_Node->setText(t[750]);
    L_New_Node_Desc->setText(t[751]);
    RB_ID_Primary->setText(t[752]);
    RB_ID_Secondary->setText(t[753]);
    CB_Node_State->setText(t[754]);
    CB_Ident_Num->setText(t[755]);
    L_Swap_IN->setText(t[756]);
    CB_BCDtoINT_IN->setText(t[757]);
    CB_SND_NKE->setText(t[758]);
    CB_Reset_App->setText(t[759]);
    L_Var_Type->setText(t[760]);
    L_Cut_After->setText(t[761]);
    L_Frames->setText(t[762]);
    CB_Var_En->setText(t[765]);
    L_New_Var_Desc->setText(t[766]);
    L_Var_ToD->setText(t[767]);
    L_VIF_ASCII->setText(t[768]);
    L_Var_FF->setText(t[769]);
    L_Var_Dim->setText(t[770]);
    L_Length->setText(t[771]);
    L_Var_Unit->setText(t[772]);
    CB_Scale->setText(t[773]);
    L_Sto_Num->setText(t[774]);
    L_Tariff->setText(t[775]);
    L_VIFE->setText(t[776]);
    CB_BCDtoINT->setText(t[777]);
    CB_SWAP->setText(t[778]);
    CB_TP_MR->setText(t[779]);
    L_Position->setText(t[780]);
    CB_ForceInt32->setText(t[971]);
    setNodeButtonModifies(nodeButtonModifies_);
    setVariableButtonModifies(variableButtonModifies_);
    Aggiorna_Label_Num_Byte();
    // The new-ID dialog exists only after the first node paste, and only an existing one is
    // re-captioned.
    if (FNewIDNode)
        FNewIDNode->Set_Lang();
}

// The flag decides in `btn_Add_NodeClick` whether a click appends a new node or replaces the
// selected one; the caption follows the flag.
void TFMeter_Bus::setNodeButtonModifies(bool modifies)
{
    nodeButtonModifies_ = modifies;
    btn_Add_Node->setText(ctx_.state.texts[modifies ? 764 : 763]);
}

void TFMeter_Bus::setVariableButtonModifies(bool modifies)
{
    variableButtonModifies_ = modifies;
    btn_Add_Var->setText(ctx_.state.texts[modifies ? 782 : 781]);
}

void TFMeter_Bus::showEvent(QShowEvent *event)
{
    // A restore from minimised is no new showing: the edits stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFMeter_Bus::clearTree()
{
    // The tree's own signals would run the selection over items that are going away.
    const QSignalBlocker blocker(TW);
    // `TW->clear()` deletes the old root item, so the pointer is dropped before that happens.
    NODE_ORIG = nullptr;
    TW->clear();
    NODE_ORIG = new QTreeWidgetItem(TW, {QStringLiteral("M-Bus Network")});
    // The blocked signals mean `TWClick` does not run here. Callers must run it themselves to
    // reset `IND_NODO`, `IND_VAR` and the item pointers.
    TW->setCurrentItem(nullptr);
}

// Resets the dialog from disk on each showing: it rebuilds the cut-after list, empties the tree
// and list, reads the byte settings, loads the network and selects nothing.
void TFMeter_Bus::FormShow()
{
    {
        const QSignalBlocker blocker(CB_Cut_After);
        CB_Cut_After->clear();
        // Position i is captioned i + 1, and `FixedCount` is reset so that `showChoice` can tell
        // these entries from an extra one.
        for (int i = 0; i < CutAfterCount; ++i)
            CB_Cut_After->addItem(QString::number(i + 1), i);
        CB_Cut_After->setProperty(FixedCount, CutAfterCount);
        CB_Cut_After->setCurrentIndex(0);
    }
    Is_Change = false;
    clearTree();
    Nodi_List.clear();
    loadError_.clear();

    // The automatic-count flag, the working mode and the configured byte count decide what
    // `LbButton2Click` checks before it saves.
    const ByteSettings settings = readByteSettings(ctx_.state.ParGenFile);
    Auto_Calc_Byte_Used = settings.autoCalc;
    Working_Mode = settings.workingMode;
    Num_Byte_Par_Gen = settings.outBytes;

    const Loaded loaded = Load_Network(ctx_.state.MBusNetworkFile);
    if (!loaded.ok()) {
        // Nothing of a file that cannot be loaded whole is shown, and OK will not overwrite it.
        loadError_ = loaded.error;
        ctx_.messages.error(this, loadError_);
    }
    for (const TNodo &node : loaded.nodes)
        appendNode(node, QString::number(node.address()));

    NODE_ORIG->setExpanded(true);
    // With no current item, this resets the indices and puts both pages in add mode.
    TWClick();
    Sposta_Oggetti_Var(0);
    PasteVariable1->setEnabled(Copy_Var.has_value());
    PasteNode1->setEnabled(Copy_Node.has_value());
    // Cleared once more after the load, so that loading never counts as an edit and Cancel asks no
    // question.
    Is_Change = false;
    Aggiorna_Label_Num_Byte();
}

// Keeps `Nodi_List[i]` paired with `NODE_ORIG->child(i)`. The node goes in without its variables,
// and each variable is then appended together with its own tree item, so the two lists stay the
// same length.
void TFMeter_Bus::appendNode(const TNodo &node, const QString &addressText)
{
    auto *item = new QTreeWidgetItem(NODE_ORIG, {nodeCaption(addressText, node.Description)});
    TNodo added = node;
    added.Var_List.clear();
    Nodi_List.append(added);
    for (const TVariabile &variable : node.Var_List)
        appendVariable(int(Nodi_List.size() - 1), item, variable);
}

// `nodeIndex` must be the list position that belongs to `nodeItem`. New variables always go at the
// end of both lists.
void TFMeter_Bus::appendVariable(int nodeIndex, QTreeWidgetItem *nodeItem, const TVariabile &variable)
{
    new QTreeWidgetItem(nodeItem, {variableCaption(variable.Description)});
    Nodi_List[nodeIndex].Var_List.append(variable);
}

// Turns the current tree item into list positions by searching the root's children and
// grandchildren. Example: the second variable of the third node gives `IND_NODO` 2 and `IND_VAR`
// 1, with `NODE_ID` set to the node item and `SELECT_NODE` to the variable item. The root, or no
// item, leaves everything at −1.
void TFMeter_Bus::TWClick()
{
    NODE_ID = nullptr;
    SELECT_NODE = nullptr;
    IND_NODO = -1;
    IND_VAR = -1;
    QTreeWidgetItem *selected = TW->currentItem();
    if (selected && NODE_ORIG) {
        for (int i = 0; i < NODE_ORIG->childCount() && !SELECT_NODE; ++i) {
            QTreeWidgetItem *nodeItem = NODE_ORIG->child(i);
            if (nodeItem == selected) {
                NODE_ID = SELECT_NODE = nodeItem;
                IND_NODO = i;
                break;
            }
            for (int j = 0; j < nodeItem->childCount(); ++j) {
                if (nodeItem->child(j) == selected) {
                    NODE_ID = nodeItem;
                    SELECT_NODE = selected;
                    IND_NODO = i;
                    IND_VAR = j;
                    break;
                }
            }
        }
    }
    // The tree and the lists change together; a position beyond the lists would be a fault, never data.
    if (IND_NODO >= Nodi_List.size() || (IND_VAR >= 0 && IND_VAR >= Nodi_List[IND_NODO].Var_List.size())) {
        NODE_ID = SELECT_NODE = nullptr;
        IND_NODO = IND_VAR = -1;
    }
    // The pages are filled first; the enable states then follow the choices just shown.
    Aggiorna_Label();
    CB_Var_ToDChange();
    CB_Var_DimChange();
    // Brings the matching page to the front. With the root or nothing selected, the current tab
    // stays.
    if (IND_VAR >= 0)
        AdvPageControl1->setCurrentWidget(AdvTabSheet2);
    else if (IND_NODO >= 0)
        AdvPageControl1->setCurrentWidget(AdvTabSheet1);
}

void TFMeter_Bus::Aggiorna_Label()
{
    // With no node selected, both buttons add and the node check boxes are reset. The text fields
    // and choices keep whatever they last held.
    if (IND_NODO < 0) {
        setNodeButtonModifies(false);
        setVariableButtonModifies(false);
        for (QCheckBox *box : {CB_SND_NKE, CB_Reset_App, CB_Node_State, CB_Ident_Num, CB_BCDtoINT_IN})
            box->setChecked(false);
        CB_Enable_Node->setChecked(true);
        return;
    }
    const TNodo &node = Nodi_List[IND_NODO];
    showNode(node);
    // A selected node shows in modify mode, while the variable page shows a default variable ready
    // to be added to it. A selected variable shows its node with the node button in add mode.
    if (IND_VAR < 0) {
        setNodeButtonModifies(true);
        setVariableButtonModifies(false);
        showVariable(TVariabile());
    } else {
        setNodeButtonModifies(false);
        setVariableButtonModifies(true);
        showVariable(node.Var_List[IND_VAR]);
    }
    // The variable layout follows the selected node's list type.
    Sposta_Oggetti_Var(node.Var_List_Type);
}

void TFMeter_Bus::showNode(const TNodo &node)
{
    CB_Enable_Node->setChecked(node.Enable);
    E_New_Node_Desc->setText(node.Description);
    E_New_Node_ID_Pri->setText(QString::number(node.Node_ID_Primary));
    E_New_Node_ID_Sec->setText(QString::number(node.Node_ID_Secondary));
    (node.Node_ID_Type == 1 ? RB_ID_Secondary : RB_ID_Primary)->setChecked(true);
    CB_Node_State->setChecked(node.Node_State == 1);
    CB_Ident_Num->setChecked(node.Ident_Num == 1);
    CB_BCDtoINT_IN->setChecked(node.BCDtoINT_IN == 1);
    CB_SND_NKE->setChecked(node.Send_SNK == 1);
    CB_Reset_App->setChecked(node.Reset_App == 1);
    showChoice(CB_Swap_IN, node.Swap_Ident);
    showChoice(CB_Var_Type, node.Var_List_Type);
    // The cut-after list captions position i as i + 1, so an extra entry gets the same offset.
    showChoice(CB_Cut_After, node.Cut_After, 1);
}

void TFMeter_Bus::showVariable(const TVariabile &variable)
{
    CB_Var_En->setChecked(variable.Enable);
    E_New_Var_Desc->setText(variable.Description);
    showChoice(CB_Var_ToD, variable.Type_Of_Data);
    showChoice(CB_Var_FF, variable.Function_Field);
    showChoice(CB_Var_Dim, variable.Dimension);
    showChoice(CB_Var_Unit, variable.Unita);
    CB_Scale->setChecked(variable.Scale);
    E_Sto_Num->setText(QString::number(variable.Storage_Number));
    E_Tariff->setText(QString::number(variable.Tariff));
    showChoice(CB_VIFE, variable.VIFE);
    CB_BCDtoINT->setChecked(variable.BCDtoINT);
    CB_SWAP->setChecked(variable.SWAP == 1);
    CB_ForceInt32->setChecked(variable.ForceInteger32);
    E_VIF_ASCII->setText(variable.VIF_ASCII);
    E_Length->setText(QString::number(variable.Length));
    CB_TP_MR->setChecked(variable.TP_Mod_Regs);
    E_Position->setText(QString::number(variable.Position));
}

// A type of 0 picks one visibility flag of each row and any other type picks the other. Hidden
// rows take no space, and each shown row is 23 pixels below the previous one.
void TFMeter_Bus::Sposta_Oggetti_Var(quint8 Var_type)
{
    const bool byPosition = Var_type != 0;
    int top = 8;
    for (const VariableRow &row : std::as_const(variableRows_)) {
        const bool shown = byPosition ? row.byPosition : row.byType;
        if (row.label)
            row.label->setVisible(shown);
        row.field->setVisible(shown);
        if (!shown)
            continue;
        if (row.label) {
            // Labels are `FieldLeft` − `LabelLeft` − 4 = 154 wide. A row without a label spans
            // both columns, 168 + 220 − 10 = 378 pixels.
            row.label->setGeometry(LabelLeft, top + 1, FieldLeft - LabelLeft - 4, 20);
            row.field->setGeometry(FieldLeft, top, FieldWidth, 22);
        } else {
            row.field->setGeometry(LabelLeft, top, FieldLeft + FieldWidth - LabelLeft, 20);
        }
        top += VariableRowPitch;
    }
}

void TFMeter_Bus::CB_Var_ToDChange()
{
    // Disabling the field keeps its text, and `variableFromPage` still stores it.
    E_VIF_ASCII->setEnabled(chosen(CB_Var_ToD) == AsciiVifType);
}

void TFMeter_Bus::CB_Var_DimChange()
{
    E_Length->setEnabled(chosen(CB_Var_Dim) == VariableLengthDimension);
}

void TFMeter_Bus::Aggiorna_Label_Num_Byte()
{
    // Recomputed from the in-memory list after each edit, so it includes changes that are not
    // saved yet.
    L_MBus_NumByte->setText(ctx_.state.texts[810] + QString::number(Calcola_Byte_Usati(Nodi_List)));
}

// Parses both address fields and reports whichever one failed. The address the radio buttons pick
// is then checked for duplicates, and nullopt is returned after any message.
std::optional<NodeAddresses> TFMeter_Bus::Controllo_Dati_New_Nodo()
{
    const NodeAddresses addresses = checkNodeAddresses(E_New_Node_ID_Pri->text(), E_New_Node_ID_Sec->text(),
                                                       RB_ID_Secondary->isChecked());
    if (addresses.failed != NodeAddresses::Failed::None) {
        ctx_.messages.error(this,
                            ctx_.state.texts[addresses.failed == NodeAddresses::Failed::Primary ? 787 : 788]);
        return std::nullopt;
    }
    if (!Check_Node_ID(addresses.chosen()))
        return std::nullopt;
    return addresses;
}

// Compares the address alone against every node, whatever its address type. When the selection is
// a node, that node is skipped, so modifying it without changing its address passes.
bool TFMeter_Bus::Check_Node_ID(qint32 ID)
{
    for (qsizetype i = 0; i < Nodi_List.size(); ++i) {
        if (selectionIsNode() && i == IND_NODO)
            continue;
        if (Nodi_List[i].address() == ID) {
            ctx_.messages.error(this, ctx_.state.texts[789]);
            return false;
        }
    }
    return true;
}

// Used by the new-ID dialog when pasting. A node counts as a duplicate only if both its address
// and its address type match, and no node is skipped because the pasted one is new.
bool TFMeter_Bus::Check_Node_ID2(qint32 ID, qint32 Type_ID)
{
    for (const TNodo &node : std::as_const(Nodi_List)) {
        if (node.address() == ID && node.Node_ID_Type == Type_ID) {
            ctx_.messages.error(this, ctx_.state.texts[789]);
            return false;
        }
    }
    return true;
}

bool TFMeter_Bus::Controllo_Dati_New_Var()
{
    const VariableFailure failure = checkVariableFields(
        {E_Sto_Num->text(), E_Tariff->text(), E_Length->text(), E_Position->text(), chosen(CB_Var_Dim)});
    // The failure's numeric value indexes this array. `None` returns before the lookup, so entry 0
    // is never read.
    static constexpr std::array<int, 5> Texts{0, 783, 784, 785, 786};
    if (failure == VariableFailure::None)
        return true;
    ctx_.messages.error(this, ctx_.state.texts[Texts[std::size_t(failure)]]);
    return false;
}

TNodo TFMeter_Bus::nodeFromPage(const NodeAddresses &addresses) const
{
    // Comes back with an empty variable list; the modify path copies the old variables in
    // afterwards.
    TNodo node;
    node.Enable = CB_Enable_Node->isChecked();
    node.Description = E_New_Node_Desc->text();
    node.Node_ID_Primary = addresses.primary;
    node.Node_ID_Secondary = addresses.secondary;
    node.Send_SNK = flagByte(CB_SND_NKE);
    node.Reset_App = flagByte(CB_Reset_App);
    node.Node_State = flagByte(CB_Node_State);
    node.Ident_Num = flagByte(CB_Ident_Num);
    node.BCDtoINT_IN = flagByte(CB_BCDtoINT_IN);
    node.Swap_Ident = chosen(CB_Swap_IN);
    node.Var_List_Type = quint8(chosen(CB_Var_Type));
    node.Cut_After = quint8(chosen(CB_Cut_After));
    node.Node_ID_Type = addresses.secondaryChosen ? 1 : 0;
    return node;
}

TVariabile TFMeter_Bus::variableFromPage() const
{
    // Only after Controllo_Dati_New_Var: the typed numbers are in range.
    TVariabile v;
    v.Enable = CB_Var_En->isChecked();
    v.Description = E_New_Var_Desc->text();
    v.Type_Of_Data = chosen(CB_Var_ToD);
    v.Function_Field = chosen(CB_Var_FF);
    v.Dimension = chosen(CB_Var_Dim);
    v.Unita = chosen(CB_Var_Unit);
    v.VIFE = quint8(chosen(CB_VIFE));
    v.Scale = CB_Scale->isChecked();
    // The fallbacks apply only when the text does not parse within the range. Length accepts the
    // whole qint32 range, and Position falls back to `PositionMin`.
    v.Storage_Number = quint32(toNumberIn(E_Sto_Num->text(), 0, StorageNumberMax).value_or(0));
    v.Tariff = qint32(toNumberIn(E_Tariff->text(), 0, TariffMax).value_or(0));
    v.BCDtoINT = CB_BCDtoINT->isChecked();
    v.SWAP = flagByte(CB_SWAP);
    v.VIF_ASCII = E_VIF_ASCII->text();
    v.Length = qint32(
        toNumberIn(E_Length->text(), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())
            .value_or(0));
    v.TP_Mod_Regs = CB_TP_MR->isChecked();
    v.ForceInteger32 = CB_ForceInt32->isChecked();
    v.Position = quint8(toNumberIn(E_Position->text(), PositionMin, PositionMax).value_or(PositionMin));
    return v;
}

void TFMeter_Bus::btn_Add_NodeClick()
{
    // The caption keeps the address text exactly as typed in the field the radio buttons pick.
    const QString addressText =
        RB_ID_Secondary->isChecked() ? E_New_Node_ID_Sec->text() : E_New_Node_ID_Pri->text();
    // Add mode appends the node at the end of the list and the tree. Modify mode replaces the
    // selected node in place.
    if (!nodeButtonModifies_) {
        if (const std::optional<NodeAddresses> addresses = Controllo_Dati_New_Nodo()) {
            appendNode(nodeFromPage(*addresses), addressText);
            Is_Change = true;
        }
    } else if (selectionIsNode()) {
        if (const std::optional<NodeAddresses> addresses = Controllo_Dati_New_Nodo()) {
            TNodo node = nodeFromPage(*addresses);
            // Keeps the node's variables; their tree items stay under the renamed node item.
            node.Var_List = Nodi_List[IND_NODO].Var_List;
            Nodi_List[IND_NODO] = node;
            SELECT_NODE->setText(0, nodeCaption(addressText, node.Description));
            // The list type may have changed, so the variable layout is redone.
            Sposta_Oggetti_Var(node.Var_List_Type);
            Is_Change = true;
        }
    }
    NODE_ORIG->setExpanded(true);
    Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::btn_Add_VarClick()
{
    // Add mode needs a selected node and appends to it. Modify mode needs a selected variable and
    // replaces it in place.
    if (!variableButtonModifies_) {
        if (IND_NODO < 0 || !NODE_ID)
            return;
        if (Controllo_Dati_New_Var()) {
            appendVariable(IND_NODO, NODE_ID, variableFromPage());
            NODE_ID->setExpanded(true);
            Is_Change = true;
        }
    } else if (IND_VAR >= 0) {
        if (Controllo_Dati_New_Var()) {
            const TVariabile variable = variableFromPage();
            Nodi_List[IND_NODO].Var_List[IND_VAR] = variable;
            SELECT_NODE->setText(0, variableCaption(variable.Description));
            Is_Change = true;
        }
    }
    NODE_ORIG->setExpanded(true);
    Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::btn_Delete_ItemClick()
{
    const TextTable &t = ctx_.state.texts;
    // With the root or nothing selected, everything is deleted after confirmation. This counts as
    // a change only if there was something to delete.
    if (IND_NODO < 0) {
        if (ctx_.messages.question(this, t[790], Messages::QuestionIcon::Confirmation)) {
            const bool any = !Nodi_List.isEmpty();
            Nodi_List.clear();
            clearTree();
            TWClick();
            if (any)
                Is_Change = true;
        }
    } else if (IND_VAR < 0) {
        if (ctx_.messages.question(this, t[791], Messages::QuestionIcon::Confirmation)) {
            // The list first: deleting the item moves the selection, which reads the list.
            Nodi_List.removeAt(IND_NODO);
            // Deleting the item removes it from the tree. The explicit `TWClick` then re-reads
            // whatever item is now current.
            delete SELECT_NODE;
            TWClick();
            Is_Change = true;
        }
    } else if (ctx_.messages.question(this, t[792], Messages::QuestionIcon::Confirmation)) {
        // As for a node, the list entry goes before the tree item.
        Nodi_List[IND_NODO].Var_List.removeAt(IND_VAR);
        delete SELECT_NODE;
        TWClick();
        Is_Change = true;
    }
    TW->viewport()->update();
    Aggiorna_Label_Num_Byte();
}

// The copy is held by value, so later edits to the source do not change it. It stays available
// across showings.
void TFMeter_Bus::CopyVariable1Click()
{
    if (IND_NODO < 0 || IND_NODO >= Nodi_List.size()) {
        ctx_.messages.error(this, ctx_.state.texts[794]);
        return;
    }
    if (IND_VAR < 0 || IND_VAR >= Nodi_List[IND_NODO].Var_List.size()) {
        ctx_.messages.error(this, ctx_.state.texts[793]);
        return;
    }
    Copy_Var = Nodi_List[IND_NODO].Var_List[IND_VAR];
    PasteVariable1->setEnabled(true);
}

void TFMeter_Bus::PasteVariable1Click()
{
    if (!Copy_Var)
        ctx_.messages.error(this, ctx_.state.texts[796]);
    else if (IND_NODO < 0 || !NODE_ID)
        ctx_.messages.error(this, ctx_.state.texts[797]);
    else {
        // Goes at the end of the selected node, or of the parent node when a variable is selected,
        // without re-running the field checks.
        appendVariable(IND_NODO, NODE_ID, *Copy_Var);
        NODE_ID->setExpanded(true);
        Is_Change = true;
    }
    Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::CopyNode1Click()
{
    if (IND_NODO < 0 || IND_NODO >= Nodi_List.size()) {
        ctx_.messages.error(this, ctx_.state.texts[795]);
        return;
    }
    Copy_Node = Nodi_List[IND_NODO];
    PasteNode1->setEnabled(true);
}

TFNewIDNode *TFMeter_Bus::newIdNode()
{
    // Created on the first paste and kept as a child of this dialog. Its duplicate check compares
    // both the address and the address type.
    if (!FNewIDNode)
        FNewIDNode = new TFNewIDNode(
            ctx_, [this](qint32 ID, qint32 Type_ID) { return Check_Node_ID2(ID, Type_ID); }, this);
    return FNewIDNode;
}

void TFMeter_Bus::PasteNode1Click()
{
    if (Copy_Node) {
        TFNewIDNode *dialog = newIdNode();
        // The dialog starts with the copied node's addresses and address type.
        dialog->preset(Copy_Node->Node_ID_Type == 1, Copy_Node->Node_ID_Primary,
                       Copy_Node->Node_ID_Secondary);
        if (dialog->exec() == QDialog::Accepted) {
            const NodeAddresses addresses =
                checkNodeAddresses(dialog->E_New_Node_ID_Pri->text(), dialog->E_New_Node_ID_Sec->text(),
                                   dialog->RB_ID_Secondary->isChecked());
            // The pasted node keeps everything from the copy, variables included, except the new
            // addresses and address type.
            TNodo node = *Copy_Node;
            node.Node_ID_Primary = addresses.primary;
            node.Node_ID_Secondary = addresses.secondary;
            node.Node_ID_Type = addresses.secondaryChosen ? 1 : 0;
            appendNode(node, addresses.secondaryChosen ? dialog->E_New_Node_ID_Sec->text()
                                                       : dialog->E_New_Node_ID_Pri->text());
            Is_Change = true;
        }
    }
    Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::LbButton2Click()
{
    const TextTable &t = ctx_.state.texts;
    // A network that failed to load is never overwritten from this dialog.
    if (!loadError_.isEmpty()) {
        ctx_.messages.error(this, loadError_);
        return;
    }
    const int count = Calcola_Byte_Usati(Nodi_List);
    // With automatic counting, more than 1439 bytes blocks the save. With working mode 0 and no
    // automatic counting, a count above the configured one only warns. Example: a configured 100
    // against a count of 120 warns with "(100)" and saves anyway. Any other working mode checks
    // nothing.
    if (Working_Mode != 0 || Auto_Calc_Byte_Used) {
        if (Auto_Calc_Byte_Used && count > 1439) {
            ctx_.messages.error(this, t[809]);
            return;
        }
    } else if (Num_Byte_Par_Gen < count) {
        ctx_.messages.warning(this, t[860] + QLatin1String(" (") + QString::number(Num_Byte_Par_Gen) +
                                        QLatin1Char(')'));
    }
    // The network first: a parameter file that cannot take the count must not cost the network.
    QString error;
    if (!Save_Network(ctx_.state.MBusNetworkFile, Nodi_List, &error)) {
        ctx_.messages.error(this, error);
        return;
    }
    // Runs only with automatic counting and an existing parameter file. A failure here is
    // reported, but the dialog still closes because the network is already saved.
    if (Auto_Calc_Byte_Used && QFileInfo::exists(ctx_.state.ParGenFile) &&
        !setOutputBytes(ctx_.state.ParGenFile, count, &error))
        ctx_.messages.error(this, error);
    // The list and tree are emptied before closing; the next showing reloads them from disk.
    Nodi_List.clear();
    clearTree();
    TWClick();
    accept();
}

void TFMeter_Bus::LbButton4Click()
{
    // Cancel asks only after an edit.
    if (Is_Change &&
        !ctx_.messages.question(this, ctx_.state.texts[798], Messages::QuestionIcon::Confirmation))
        return;
    reject();
}

void TFMeter_Bus::Btn_ImportNetClick()
{
    const QString picked = chooseImportFile(this, ctx_.state.ProjectDir);
    if (picked.isEmpty())
        return;
    const QString &target = ctx_.state.MBusNetworkFile;
    const QFileInfo pickedInfo(picked);
    // Picking the network file itself does nothing. The existence test matters because a missing
    // file has an empty canonical path, and two empty paths would compare equal.
    if (QFileInfo::exists(target) && pickedInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile file(picked);
    if (!pickedInfo.isFile() || !file.open(QIODevice::ReadOnly)) {
        ctx_.messages.error(
            this,
            QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(picked), file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    // The bytes are parsed in full before anything is written, so a file that cannot be loaded
    // never replaces the current network.
    const Loaded checked = loadNetworkBytes(bytes);
    if (!checked.ok()) {
        ctx_.messages.error(
            this,
            QStringLiteral("%1 cannot be imported. %2").arg(QDir::toNativeSeparators(picked), checked.error));
        return;
    }
    // Confirmation is asked only when there is a file to replace.
    if (QFileInfo::exists(target) &&
        !ctx_.messages.question(this, ctx_.state.texts[799], Messages::QuestionIcon::Confirmation))
        return;
    QString error;
    // The exact bytes read are written, not a re-encoding of the parsed network.
    if (!writeFileAtomically(target, bytes, &error)) {
        ctx_.messages.error(this, error);
        return;
    }
    // Reloads from the new file, which discards unsaved edits and clears the change flag.
    FormShow();
}

void TFMeter_Bus::Btn_Export_MapClick()
{
    const QString chosenName = chooseMapFile(this, ctx_.state.ProjectDir);
    if (chosenName.isEmpty())
        return;
    QString error;
    // The map is built from the in-memory list, unsaved edits included, and is written under the
    // name `addressMapFileName` derives from the chosen one.
    if (!writeFileAtomically(addressMapFileName(chosenName), addressMapBytes(Nodi_List), &error))
        ctx_.messages.error(this, error);
}
