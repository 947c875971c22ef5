/*
 * Runs the M-Bus scan window: one dialog that switches between an options panel, a wired progress
 * and result panel, and a wireless grid panel, chosen by a style number from 1 to 5. Start reads
 * the options, hands them to a TMBusScanDecode scanner the window owns, and moves to a running
 * style. The scanner's queued signals then add progress lines and wireless meters, and finally
 * report the end, which moves to a finished style. awaitingEnd_ gates all of those signals, so
 * anything arriving after a close or after the end is ignored. Save writes the window's copies of
 * the meters to the M-Bus XML file, with the tree's check boxes as their Enable flags.
 */
#include "mbus/ui/UScanDecode.h"

#include "mbus/MBusExport.h"
#include "mbus/ScanView.h"
#include "mbus/UMBusScanDecode.h"
#include "mbus/ui/ScanDialogs.h"
#include "mbus/ui/ScanModels.h"
#include "tables/GridModel.h"
#include "texts/ui/FormStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The three panels start 70 px down and stop ButtonBarHeight above the bottom; the button bar
// fills those last 48 px.
constexpr int PanelTop = 70;
constexpr int ButtonBarHeight = 48;
// Vertical step between two stacked option rows; captions sit at the field's x = LabelLeft, fields
// at FieldLeft.
constexpr int RowPitch = 30;
constexpr int LabelLeft = 24;
constexpr int FieldLeft = 240;
constexpr int FieldWidth = 220;
constexpr int ButtonWidth = 116;
constexpr int ButtonHeight = 32;
// The wireless grid keeps a fixed height, and the tree of the clicked meter takes the rest of its
// panel.
constexpr int WirelessGridHeight = 200;

// Creates a child widget owned by parent, so Qt deletes it with the parent, and gives it an object
// name.
template <typename T> T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Sets only the size; Move_Object_Type_Form decides the position and visibility.
QComboBox *addList(QWidget *parent, const char *name)
{
    auto *list = named<QComboBox>(parent, name);
    list->resize(FieldWidth, 22);
    return list;
}

// Headings are created at y = 0, like every option caption; the layout pass moves them.
QLabel *addHeading(QWidget *parent, const char *name)
{
    QLabel *label = FormStyle::addLabel(parent, name, LabelLeft, 0);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Refills a list whose entries come from texts, keeping the chosen position.
void refill(QComboBox *list, const QStringList &items)
{
    // currentIndex is -1 on an empty list, so the first fill selects entry 0. Signals are blocked
    // so clearing and refilling does not fire currentIndexChanged, which would re-lay the options
    // midway.
    const int chosen = std::max(0, list->currentIndex());
    list->blockSignals(true);
    list->clear();
    list->addItems(items);
    // The old position is kept when it still fits: chosen 1 with two new items stays 1, and chosen
    // 5 with two items becomes 1.
    list->setCurrentIndex(std::min(chosen, int(items.size()) - 1));
    list->blockSignals(false);
}

// Turns a fixed table of Latin-1 names from ScanView into list entries, in table order.
template <std::size_t N> QStringList listOf(const std::array<const char *, N> &names)
{
    QStringList items;
    for (const char *name : names)
        items.append(QString::fromLatin1(name));
    return items;
}

} // namespace

TFScanDecode::TFScanDecode(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("FScanDecode"));
    FormCreate();
}

TFScanDecode::~TFScanDecode() = default;

void TFScanDecode::FormCreate()
{
    FormStyle::applyForm(this);
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(this, QString());
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // Options.
    P_Main = named<QWidget>(this, "P_Main");
    L_ScanMethod = FormStyle::addLabel(P_Main, "L_ScanMethod", LabelLeft, 0);
    CB_ScanMethod = addList(P_Main, "CB_ScanMethod");
    L_ScanBy = FormStyle::addLabel(P_Main, "L_ScanBy", LabelLeft, 0);
    CB_ScanBy = addList(P_Main, "CB_ScanBy");
    L_HardwareType = FormStyle::addLabel(P_Main, "L_HardwareType", LabelLeft, 0);
    CB_HardwareType = addList(P_Main, "CB_HardwareType");

    L_IP = FormStyle::addLabel(P_Main, "L_IP", LabelLeft, 0);
    P_IP = named<QWidget>(P_Main, "P_IP");
    P_IP->resize(FieldWidth, 22);
    // Pointers to the four members let the loop create each octet field and store it in E_IP1 to
    // E_IP4.
    QLineEdit **fields[] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    const char *fieldNames[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char *design[] = {"192", "168", "2", "205"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *field = named<QLineEdit>(P_IP, fieldNames[i]);
        field->setGeometry(i * 50, 0, 40, 22);
        // Three characters per octet is the only limit here; the text is not range-checked before
        // it joins gatewayAddress.
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setText(QLatin1String(design[i]));
        *fields[i] = field;
        if (i < 3) {
            // Each dot sits 43 px into a 50 px step, in the gap after a 40 px field; the last
            // field gets none.
            QLabel *dot = FormStyle::addLabel(P_IP, "L_Dot", i * 50 + 43, 4);
            dot->setText(QStringLiteral("."));
        }
    }
    L_ComPort = FormStyle::addLabel(P_Main, "L_ComPort", LabelLeft, 0);
    P_ComPort = named<QWidget>(P_Main, "P_ComPort");
    P_ComPort->resize(FieldWidth, 24);
    CB_ComPort = named<QComboBox>(P_ComPort, "CB_ComPort");
    // The list is 34 px narrower than the row so the 26 px refresh button fits at its right end.
    CB_ComPort->setGeometry(0, 0, FieldWidth - 34, 22);
    Btn_COM_List = FormStyle::addFlatButton(P_ComPort, "Btn_COM_List", FieldWidth - 28, -1, 26, 24,
                                            FormStyle::glyph(FormStyle::Glyph::Next, 16));
    Btn_COM_List->setToolTip(QStringLiteral("Update COM Ports List"));
    L_Port = FormStyle::addLabel(P_Main, "L_Port", LabelLeft, 0);
    E_Port = named<QLineEdit>(P_Main, "E_Port");
    E_Port->resize(80, 22);
    E_Port->setText(QStringLiteral("502"));

    L_MBus_Param = addHeading(P_Main, "L_MBus_Param");
    L_MBus_Baud = FormStyle::addLabel(P_Main, "L_MBus_Baud", LabelLeft, 0);
    CB_MBus_Baud = addList(P_Main, "CB_MBus_Baud");
    CB_MBus_Baud->addItems(listOf(ScanView::BaudNames));
    CB_MBus_Baud->setCurrentIndex(ScanView::DefaultBaudIndex);
    L_MBus_Parity = FormStyle::addLabel(P_Main, "L_MBus_Parity", LabelLeft, 0);
    CB_MBus_Parity = addList(P_Main, "CB_MBus_Parity");
    CB_MBus_Parity->addItems(listOf(ScanView::ParityNames));
    CB_MBus_Parity->setCurrentIndex(ScanView::DefaultParityIndex);
    L_wMBus_Mode = FormStyle::addLabel(P_Main, "L_wMBus_Mode", LabelLeft, 0);
    CB_wMBus_Mode = addList(P_Main, "CB_wMBus_Mode");
    CB_wMBus_Mode->addItems(listOf(ScanView::WirelessModeNames));
    CB_wMBus_Mode->setCurrentIndex(0);
    L_wMBus_Radio_Channel = FormStyle::addLabel(P_Main, "L_wMBus_Radio_Channel", LabelLeft, 0);
    CB_wMBus_Radio_Channel = addList(P_Main, "CB_wMBus_Radio_Channel");
    CB_wMBus_Radio_Channel->addItems(listOf(ScanView::RadioChannelNames));
    CB_wMBus_Radio_Channel->setCurrentIndex(0);

    L_Opt = addHeading(P_Main, "L_Opt");
    CB_Opt_App_Reset = named<QCheckBox>(P_Main, "CB_Opt_App_Reset");
    CB_Opt_SND_NKE = named<QCheckBox>(P_Main, "CB_Opt_SND_NKE");
    L_Opt_Cut_After = FormStyle::addLabel(P_Main, "L_Opt_Cut_After", LabelLeft, 0);
    E_Opt_Cut_After = named<QLineEdit>(P_Main, "E_Opt_Cut_After");
    E_Opt_Cut_After->resize(60, 22);
    // The default cut-after of 3 matches the fallback StartScan and SaveXML give typedNumber for
    // this field.
    E_Opt_Cut_After->setText(QStringLiteral("3"));

    // Progress and the wired tree.
    P_TreeView = named<QWidget>(this, "P_TreeView");
    L_ScanProgress = named<QLabel>(P_TreeView, "L_ScanProgress");
    QFont bold = L_ScanProgress->font();
    bold.setBold(true);
    L_ScanProgress->setFont(bold);
    L_Num_Slave = named<QLabel>(P_TreeView, "L_Num_Slave");
    L_Num_Slave->setFont(bold);
    L_AvailableDevice = named<QLabel>(P_TreeView, "L_AvailableDevice");
    LB_AvailableDevice = named<QListWidget>(P_TreeView, "LB_AvailableDevice");
    // Progress lines in the device list are drawn by ProgressLineDelegate, one uniform height per
    // line.
    LB_AvailableDevice->setItemDelegate(new ProgressLineDelegate(LB_AvailableDevice));
    LB_AvailableDevice->setUniformItemSizes(true);
    wiredTree_ = new MeterTreeModel(this);
    VST = named<QTreeView>(P_TreeView, "VST");
    VST->setHeaderHidden(true);
    VST->setUniformRowHeights(true);
    VST->setModel(wiredTree_);
    // Unlike the options panel, which is placed by hand, this panel is managed by layouts; the
    // list and the tree share the stretch.
    auto *heading = new QHBoxLayout;
    heading->addWidget(L_ScanProgress);
    heading->addWidget(L_Num_Slave);
    heading->addStretch();
    auto *treePanel = new QVBoxLayout(P_TreeView);
    treePanel->setContentsMargins(16, 4, 16, 4);
    treePanel->addLayout(heading);
    treePanel->addWidget(L_AvailableDevice);
    treePanel->addWidget(LB_AvailableDevice, 1);
    treePanel->addWidget(VST, 1);

    // The wireless grid above the tree of the clicked meter.
    P_View_Wireless = named<QWidget>(this, "P_View_Wireless");
    wirelessGrid_ = new WirelessGridModel(this);
    wirelessGrid_->setLocale(locale());
    ASG_Wireless = named<QTableView>(P_View_Wireless, "ASG_Wireless");
    ASG_Wireless->verticalHeader()->hide();
    ASG_Wireless->verticalHeader()->setDefaultSectionSize(20);
    ASG_Wireless->setModel(wirelessGrid_);
    ASG_Wireless->setSelectionBehavior(QAbstractItemView::SelectRows);
    ASG_Wireless->setSelectionMode(QAbstractItemView::SingleSelection);
    ASG_Wireless->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ASG_Wireless->setFixedHeight(WirelessGridHeight);
    // Column widths are set after the model is attached, so the columns they refer to exist.
    Colomns_Width_Init();
    wirelessTree_ = new MeterTreeModel(this);
    VST_Wireless = named<QTreeView>(P_View_Wireless, "VST_Wireless");
    VST_Wireless->setHeaderHidden(true);
    VST_Wireless->setUniformRowHeights(true);
    VST_Wireless->setModel(wirelessTree_);
    auto *wirelessPanel = new QVBoxLayout(P_View_Wireless);
    wirelessPanel->setContentsMargins(16, 4, 16, 4);
    wirelessPanel->addWidget(ASG_Wireless);
    wirelessPanel->addWidget(VST_Wireless, 1);

    using FormStyle::Glyph;
    // All six buttons start at 0,0; placeButtons positions the visible ones, and every click goes
    // to BtnClick, which branches on the sender.
    const auto addButton = [this](const char *name, Glyph picture) {
        QPushButton *button =
            FormStyle::addFlatButton(this, name, 0, 0, ButtonWidth, ButtonHeight, FormStyle::glyph(picture));
        button->setIconSize(QSize(20, 20));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &TFScanDecode::BtnClick);
        return button;
    };
    Btn_StartScan = addButton("Btn_StartScan", Glyph::Next);
    Btn_StopScan = addButton("Btn_StopScan", Glyph::Cancel);
    Btn_AbortScan = addButton("Btn_AbortScan", Glyph::Close);
    Btn_NewScan = addButton("Btn_NewScan", Glyph::New);
    Btn_SaveConf = addButton("Btn_SaveConf", Glyph::Document);
    Btn_SaveConfManual = addButton("Btn_SaveConfManual", Glyph::Settings);

    // The scanner's signals come from its thread: connected with this window as context they are queued
    // and handled here, on the window's thread, in the order they were sent.
    TR_ScanDecode = std::make_unique<TMBusScanDecode>(MBusScan::Endpoints{}, locale());
    TMBusScanDecode *scanner = TR_ScanDecode.get();
    connect(scanner, &TMBusScanDecode::Slave_List, this, &TFScanDecode::Slave_List_Event);
    connect(scanner, &TMBusScanDecode::Wireless_Meter, this, &TFScanDecode::Wireless_Slave_Event);
    connect(scanner, &TMBusScanDecode::Scan_Finished, this, &TFScanDecode::T_InScanTimer);
    // An error from the scanner is shown only while the window is waiting for a scan to end.
    connect(scanner, &TMBusScanDecode::Scan_Error, this, [this](const QString &message) {
        if (awaitingEnd_)
            ctx_.messages.error(this, message);
    });

    // A change in any of these five lists re-lays the options panel, despite the handler's name.
    for (QComboBox *list : {CB_HardwareType, CB_MBus_Baud, CB_MBus_Parity, CB_ScanBy, CB_ScanMethod})
        connect(list, &QComboBox::currentIndexChanged, this, &TFScanDecode::CB_HardwareTypeChange);
    connect(Btn_COM_List, &QPushButton::clicked, this, &TFScanDecode::Btn_COM_ListClick);
    connect(ASG_Wireless, &QTableView::clicked, this,
            [this](const QModelIndex &index) { ASG_WirelessClickCell(index.row()); });
    connect(ASG_Wireless, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { ASG_WirelessDblClickCell(index.row()); });
    // The first argument (the meter's position) is ignored because this tree holds a single meter;
    // record < 0 is the meter row itself.
    connect(wirelessTree_, &MeterTreeModel::checkChanged, this, [this](int, int record, bool checked) {
        // The wireless tree shows one meter: its checks go to that meter's copy, which the export reads.
        TSlave_wMBus *meter = wirelessGrid_->meter(wirelessTreeRow_);
        if (!meter)
            return;
        if (record < 0)
            meter->Enable = checked;
        else if (record < meter->List_Var.size())
            meter->List_Var[record].Enable = checked;
    });

    // Form_Type 0 hides the method row, so wirelessMethod is false and every scan is wired.
    Form_Type = 0;
    // Two empty entries make indices 0 and 1 exist; Set_Lang's refill replaces them with texts and
    // keeps the index.
    CB_ScanMethod->addItems({QString(), QString()});
    CB_ScanBy->addItems({QString(), QString()});
    CB_HardwareType->addItems({QString(), QString()});
    Set_Lang();
    // Layout runs after Set_Lang, so captions already have their translated sizes. It also sets
    // the window height that Form_Style's button placement reads.
    Move_Object_Type_Form();
    Form_Style(1);
}

void TFScanDecode::Colomns_Width_Init()
{
    for (int c = 0; c < ScanView::WirelessColumns; ++c)
        ASG_Wireless->setColumnWidth(c, ScanView::WirelessWidths[std::size_t(c)]);
}

void TFScanDecode::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    // All texts for this window come from entries 1200–1239 of the current text table.
    setWindowTitle(labelText(t[1200]));
    L_SW_Code->setText(labelText(t[1201]));
    L_SW_Desc->setText(labelText(t[1202]));
    L_ScanBy->setText(labelText(t[1203]));
    refill(CB_ScanBy, {t[1204], t[1205]});
    L_HardwareType->setText(labelText(t[1206]));
    refill(CB_HardwareType, {t[1207], t[1208]});
    L_IP->setText(labelText(t[1209]));
    L_ComPort->setText(labelText(t[1210]));
    L_MBus_Param->setText(labelText(t[1211]));
    L_MBus_Baud->setText(labelText(t[1212]));
    L_MBus_Parity->setText(labelText(t[1213]));
    L_Opt->setText(labelText(t[1214]));
    CB_Opt_App_Reset->setText(t[1215]);
    CB_Opt_SND_NKE->setText(t[1216]);
    L_Opt_Cut_After->setText(labelText(t[1217]));
    L_AvailableDevice->setText(labelText(t[1220]));
    Btn_StartScan->setText(t[1221]);
    Btn_StopScan->setText(t[1222]);
    Btn_AbortScan->setText(t[1223]);
    Btn_NewScan->setText(t[1224]);
    Btn_SaveConf->setText(t[1225]);
    L_ScanMethod->setText(labelText(t[1231]));
    refill(CB_ScanMethod, {t[1232], t[1233]});
    L_wMBus_Mode->setText(labelText(t[1234]));
    L_wMBus_Radio_Channel->setText(labelText(t[1235]));
    L_Port->setText(labelText(t[1236]));
    Btn_SaveConfManual->setText(t[1239]);
    // Only direct children of the options panel are resized, so the dots inside the address panel
    // keep their size.
    for (QLabel *label : P_Main->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        label->adjustSize();
    for (QLabel *label : {L_SW_Code, L_SW_Desc})
        label->adjustSize();
    // The progress label names what the panel shows now.
    L_ScanProgress->setText(labelText(t[style_ == 3 ? 1219 : 1218]));
    for (QCheckBox *box : {CB_Opt_App_Reset, CB_Opt_SND_NKE})
        box->adjustSize();
    // The small dialogs, once made, follow the language with their window.
    for (LanguageAware *dialog :
         std::initializer_list<LanguageAware *>{FInsertKeyWireless, FScanModbusStart, FModbusStartAdd_SD})
        if (dialog)
            dialog->Set_Lang();
}

bool TFScanDecode::wirelessMethod() const
{
    // Wireless is possible only when the method row is offered (Form_Type 1) and its second entry
    // is chosen.
    return Form_Type == 1 && CB_ScanMethod->currentIndex() == 1;
}

// Stacks the visible option rows from y = 8 at RowPitch intervals and hides the others. Example,
// wired over Ethernet with Form_Type 0: scan-by at 8, hardware at 38, address at 68, the parameter
// heading at 106, baud at 136, parity at 166, the options heading at 204, the two checks at 234
// and 258, and cut-after at 288.
void TFScanDecode::Move_Object_Type_Form()
{
    const bool methodRow = Form_Type == 1;
    const bool wireless = wirelessMethod();
    const bool serial = CB_HardwareType->currentIndex() == 1;
    int y = 8;
    const auto row = [&](QWidget *caption, QWidget *field, bool visible) {
        caption->setVisible(visible);
        if (field)
            field->setVisible(visible);
        if (!visible)
            return;
        // The caption sits 3 px below its field's top so its text lines up with the field.
        caption->move(caption->x(), y + 3);
        if (field)
            field->move(FieldLeft, y);
        y += RowPitch;
    };
    row(L_ScanMethod, CB_ScanMethod, methodRow);
    row(L_ScanBy, CB_ScanBy, !wireless);
    row(L_HardwareType, CB_HardwareType, true);
    row(L_IP, P_IP, !serial);
    row(L_ComPort, P_ComPort, serial);
    row(L_Port, E_Port, wireless);
    y += 8;
    row(L_MBus_Param, nullptr, !wireless);
    row(L_MBus_Baud, CB_MBus_Baud, !wireless);
    row(L_MBus_Parity, CB_MBus_Parity, !wireless);
    row(L_wMBus_Mode, CB_wMBus_Mode, wireless);
    row(L_wMBus_Radio_Channel, CB_wMBus_Radio_Channel, wireless);
    y += 8;
    row(L_Opt, nullptr, !wireless);
    CB_Opt_App_Reset->setVisible(!wireless);
    CB_Opt_SND_NKE->setVisible(!wireless);
    if (!wireless) {
        CB_Opt_App_Reset->move(LabelLeft, y);
        // The two option checks sit closer together, 24 px apart, than normal rows.
        y += RowPitch - 6;
        CB_Opt_SND_NKE->move(LabelLeft, y);
        y += RowPitch;
    }
    row(L_Opt_Cut_After, E_Opt_Cut_After, !wireless);

    // The window height depends only on whether the method row exists; all three panels share one
    // rectangle between the title and the button bar.
    const int height = methodRow ? MethodHeight : WiredHeight;
    setFixedSize(ClientWidth, height);
    const QRect panel(0, PanelTop, ClientWidth, height - PanelTop - ButtonBarHeight);
    for (QWidget *p : {P_Main, P_TreeView, P_View_Wireless})
        p->setGeometry(panel);
    // Buttons are placed again because the height, and with it the bar's top, may have changed.
    placeButtons();
}

void TFScanDecode::CB_HardwareTypeChange()
{
    Move_Object_Type_Form();
}

// Walks the list backwards, skipping hidden buttons, so the last visible one ends 16 px from the
// right edge with 8 px gaps. Example with two visible buttons: the second sits at ClientWidth −
// 132 and the first at ClientWidth − 256.
void TFScanDecode::placeButtons()
{
    // The buttons of the style, right-aligned in the order they are declared.
    int x = ClientWidth - 16;
    // Centres the 32 px buttons in the 48 px bar: 8 px below the bar's top.
    const int top = height() - ButtonBarHeight + (ButtonBarHeight - ButtonHeight) / 2;
    const QList<QPushButton *> buttons = {Btn_StartScan, Btn_StopScan, Btn_AbortScan,
                                          Btn_NewScan,   Btn_SaveConf, Btn_SaveConfManual};
    for (auto it = buttons.crbegin(); it != buttons.crend(); ++it) {
        // isHidden reflects Form_Style's setVisible calls, so this must run after them.
        if ((*it)->isHidden())
            continue;
        x -= ButtonWidth;
        (*it)->move(x, top);
        x -= 8;
    }
}

// Styles: 1 options; 2 wired scan running; 3 wired result; 4 wireless scan running; 5 wireless
// result. Each shows one panel and its buttons.
void TFScanDecode::Form_Style(int Index)
{
    // Scans run over Ethernet only: the serial path is not offered.
    CB_HardwareType->setCurrentIndex(0);
    CB_HardwareType->setEnabled(false);
    style_ = Index;
    const TextTable &t = ctx_.state.texts;
    P_Main->setVisible(Index == 1);
    P_TreeView->setVisible(Index == 2 || Index == 3);
    P_View_Wireless->setVisible(Index == 4 || Index == 5);
    L_ScanProgress->setText(labelText(t[Index == 3 ? 1219 : 1218]));
    L_Num_Slave->setVisible(Index == 3);
    L_AvailableDevice->setVisible(Index == 2);
    LB_AvailableDevice->setVisible(Index == 2);
    VST->setVisible(Index == 3);
    Btn_StartScan->setVisible(Index == 1);
    const bool running = Index == 2 || Index == 4;
    const bool finished = Index == 3 || Index == 5;
    Btn_StopScan->setVisible(running);
    Btn_AbortScan->setVisible(running);
    Btn_NewScan->setVisible(finished);
    Btn_SaveConf->setVisible(finished);
    // Manual save is hidden only for a wired result when XML_Code_Dev is 6 or 11.
    Btn_SaveConfManual->setVisible(finished && !(Index == 3 && (XML_Code_Dev == 6 || XML_Code_Dev == 11)));
    placeButtons();
}

void TFScanDecode::Update_List_of_COM_Port()
{
    CB_ComPort->clear();
    CB_ComPort->addItems(List_Serial_Ports());
    // The first port is chosen when any are listed, and none otherwise.
    CB_ComPort->setCurrentIndex(CB_ComPort->count() > 0 ? 0 : -1);
}

void TFScanDecode::Btn_COM_ListClick()
{
    Update_List_of_COM_Port();
}

void TFScanDecode::showEvent(QShowEvent *event)
{
    // A restore from minimised is not a new showing.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFScanDecode::hideEvent(QHideEvent *event)
{
    // Matching the show filter, minimising the window does not abort a running scan.
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

QString TFScanDecode::gatewayAddress() const
{
    // The four octet texts are joined as typed, without checking them.
    return E_IP1->text() + QLatin1Char('.') + E_IP2->text() + QLatin1Char('.') + E_IP3->text() +
           QLatin1Char('.') + E_IP4->text();
}

void TFScanDecode::Cancel_Device_List()
{
    // Only the window's copies and tree are cleared; NewScan also clears the scanner's own lists.
    wiredMeters_.clear();
    wiredTree_->clear();
}

void TFScanDecode::Cancel_Device_List_Wireless()
{
    // With the row at -1, the wireless tree's check handler finds no meter and changes nothing.
    wirelessTreeRow_ = -1;
    wirelessTree_->clear();
}

void TFScanDecode::Cancel_Grid_Wireless()
{
    wirelessGrid_->clear();
}

void TFScanDecode::Slave_List_Event(const ScanEvent &event)
{
    if (!awaitingEnd_)
        return;
    // Not every scanner event gives a line; those that do are appended, and the list scrolls to
    // keep the newest in view.
    const std::optional<ScanProgressLine> line = Slave_List_Line(event, ctx_.state.texts);
    if (!line)
        return;
    LB_AvailableDevice->addItem(line->text);
    LB_AvailableDevice->scrollToBottom();
}

void TFScanDecode::Show_Slave_in_Tree()
{
    // The shown count is the number of meters the scan returned.
    L_Num_Slave->setText(QString::number(wiredMeters_.size()));
    QList<MeterTreeModel::Meter> meters;
    meters.reserve(wiredMeters_.size());
    for (const TSlave_MBus &slave : wiredMeters_) {
        MeterTreeModel::Meter meter{ScanView::wiredMeterText(slave), true, slave.List_Var};
        // Every meter and record starts checked, whatever an earlier export did with the copy.
        for (TVariable_MBus &record : meter.records)
            record.Enable = true;
        meters.append(std::move(meter));
    }
    wiredTree_->setMeters(std::move(meters));
}

void TFScanDecode::Wireless_Slave_Event(int Index, const TSlave_wMBus &Slave)
{
    // Wireless meters reach the grid only while a scan is awaited.
    if (awaitingEnd_)
        wirelessGrid_->setMeter(Index, Slave);
}

void TFScanDecode::ASG_WirelessClickCell(int row)
{
    // Clearing first means a click on a row without a meter leaves the tree empty and no meter
    // selected.
    Cancel_Device_List_Wireless();
    Show_Slave_in_Tree_Wireless(row);
}

void TFScanDecode::Show_Slave_in_Tree_Wireless(int index)
{
    const TSlave_wMBus *slave = wirelessGrid_->meter(index);
    if (!slave)
        return;
    // Remembering the row lets later check changes in the tree reach this meter in the grid.
    wirelessTreeRow_ = index;
    wirelessTree_->setMeters({{ScanView::wirelessMeterText(*slave), slave->Enable, slave->List_Var}});
    VST_Wireless->expandToDepth(0);
}

TFInsertKeyWireless *TFScanDecode::insertKeyDialog()
{
    // Made on first use with this window as parent, so Qt deletes it with the window; it is reused
    // for every later opening.
    if (!FInsertKeyWireless)
        FInsertKeyWireless = new TFInsertKeyWireless(ctx_, this);
    return FInsertKeyWireless;
}

TFScanModbusStart *TFScanDecode::scanModbusStartDialog()
{
    if (!FScanModbusStart)
        FScanModbusStart = new TFScanModbusStart(ctx_, this);
    return FScanModbusStart;
}

TFModbusStartAdd_SD *TFScanDecode::modbusStartAddDialog()
{
    if (!FModbusStartAdd_SD)
        FModbusStartAdd_SD = new TFModbusStartAdd_SD(ctx_, this);
    return FModbusStartAdd_SD;
}

// Gives the per-node dialog one line per meter: the wireless address, or for wired meters "primary
// - secondary", such as "5 - 12345678".
void TFScanDecode::Carica_Dati_Modbus_Start_Add()
{
    QStringList ids;
    if (wirelessMethod()) {
        for (const TSlave_wMBus &meter : wirelessGrid_->meters())
            ids.append(QString::number(meter.ALA_Address));
    } else {
        for (const TSlave_MBus &meter : wiredMeters_)
            ids.append(QString::number(meter.Primary_Addresss) + QLatin1String(" - ") +
                       meter.Secondary_Addresss);
    }
    modbusStartAddDialog()->setNodes(ids);
}

// Every showing re-lays the options, refreshes the port list, resumes the scanner and returns to
// the options style.
void TFScanDecode::FormShow()
{
    Move_Object_Type_Form();
    Update_List_of_COM_Port();
    TR_ScanDecode->Resume();
    if (QFileInfo::exists(ctx_.state.ParGenFile)) {
        const auto parts = ScanView::readGatewayAddress(ctx_.state.ParGenFile, XML_Code_Dev);
        QLineEdit *fields[] = {E_IP1, E_IP2, E_IP3, E_IP4};
        // Only the parts read from the parameter file replace the typed or default octets; missing
        // parts leave their field as it was.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i])
                fields[i]->setText(*parts[i]);
    }
    Form_Style(1);
}

void TFScanDecode::FormClose()
{
    // A scan still running is aborted; the scanner runs its end states (leaving the gateway's mode, closing
    // the socket) before it pauses, whatever this window does meanwhile.
    awaitingEnd_ = false;
    if (TR_ScanDecode->In_Scan())
        TR_ScanDecode->Abort_Scan();
    TR_ScanDecode->Pause();
}

void TFScanDecode::BtnClick()
{
    QObject *button = sender();
    if (button == Btn_StartScan) {
        Select_Scan();
    } else if (button == Btn_StopScan) {
        // Stop and Abort do nothing when no scan is running.
        if (TR_ScanDecode->In_Scan())
            TR_ScanDecode->Stop_Scan();
    } else if (button == Btn_AbortScan) {
        if (TR_ScanDecode->In_Scan())
            TR_ScanDecode->Abort_Scan();
    } else if (button == Btn_NewScan) {
        NewScan();
    } else if (button == Btn_SaveConf) {
        Select_SaveXML(0);
    } else if (button == Btn_SaveConfManual) {
        Select_SaveXML(1);
    }
}

void TFScanDecode::Select_Scan()
{
    if (wirelessMethod())
        StarScanWireless();
    else
        StartScan();
}

void TFScanDecode::StartScan()
{
    // A busy scanner and a refused start both give text 1226.
    if (TR_ScanDecode->In_Scan()) {
        ctx_.messages.error(this, ctx_.state.texts[1226]);
        return;
    }
    WiredScanSettings settings;
    // The scan-by list picks primary (0) or secondary (1) addressing; the hardware list picks
    // Ethernet (0) or serial (1).
    settings.ScanT = CB_ScanBy->currentIndex() == 1 ? saSecondaryAddress : saPrimaryAddress;
    settings.SelHard = CB_HardwareType->currentIndex() == 1 ? shSerial : shEthernet;
    // This platform names its serial devices itself (ttyUSB0, COM3); the name goes to the port as listed.
    settings.IP_COM = settings.SelHard == shSerial ? CB_ComPort->currentText() : gatewayAddress();
    // 2400 is the fallback given to typedNumber for the baud list's text.
    settings.Baud = ScanView::typedNumber(CB_MBus_Baud->currentText(), 2400);
    settings.Par = CB_MBus_Parity->currentIndex();
    settings.AppReset = CB_Opt_App_Reset->isChecked();
    settings.SNDNKE = CB_Opt_SND_NKE->isChecked();
    settings.CutAfter = ScanView::typedNumber(E_Opt_Cut_After->text(), 3);
    // An empty save-file name is given to the scanner before each start.
    TR_ScanDecode->Set_Save_XML_File(QString());
    if (!TR_ScanDecode->Start_Scan(settings)) {
        ctx_.messages.error(this, ctx_.state.texts[1226]);
        return;
    }
    // The old results are cleared only after the scanner has accepted the start, so a refused
    // start keeps them.
    Cancel_Device_List();
    LB_AvailableDevice->clear();
    awaitingEnd_ = true;
    Form_Style(2);
}

void TFScanDecode::StarScanWireless()
{
    if (TR_ScanDecode->In_Scan()) {
        ctx_.messages.error(this, ctx_.state.texts[1226]);
        return;
    }
    // A port must be a port: "-1" is refused rather than taken as 65535.
    const std::optional<quint16> port = ScanView::wirelessPort(E_Port->text());
    if (!port) {
        ctx_.messages.error(this, ctx_.state.texts[1238]);
        return;
    }
    WirelessScanSettings settings;
    settings.SelHard = shEthernet;
    settings.IP_COM = gatewayAddress();
    settings.Port = *port;
    // max(0, …) turns an index of -1 on an empty list into 0, keeping the table lookup in range.
    settings.wMBus_Mode =
        ScanView::WirelessModeValues[std::size_t(std::max(0, CB_wMBus_Mode->currentIndex()))];
    settings.wMBus_Radio_Channel = std::max(0, CB_wMBus_Radio_Channel->currentIndex());
    TR_ScanDecode->Set_Save_XML_File(QString());
    if (!TR_ScanDecode->Start_Scan_Wireless(settings)) {
        ctx_.messages.error(this, ctx_.state.texts[1226]);
        return;
    }
    Cancel_Device_List_Wireless();
    Cancel_Grid_Wireless();
    awaitingEnd_ = true;
    Form_Style(4);
}

// The single end handler for both kinds of scan: the flag is cleared first, so a second end report
// is ignored.
void TFScanDecode::T_InScanTimer(TMBusType type, MBusScan::Result result, const QList<TSlave_MBus> &meters)
{
    if (!awaitingEnd_)
        return;
    awaitingEnd_ = false;
    // A failed scan shows text 1229 and returns to the options.
    if (result == MBusScan::Failed) {
        ctx_.messages.error(this, ctx_.state.texts[1229]);
        Form_Style(1);
    } else if (result == MBusScan::TransportFailed) {
        // The scanner has said why (Scan_Error).
        Form_Style(1);
    } else if (type == mtWireless) {
        Form_Style(5);
    } else {
        // Wired results replace the window's copies, which the tree and the export read.
        wiredMeters_ = meters;
        Form_Style(3);
        Show_Slave_in_Tree();
    }
}

void TFScanDecode::NewScan()
{
    // Clears the scanner's lists as well as every view here, then returns to the options.
    TR_ScanDecode->Clear_Wired_List();
    TR_ScanDecode->Clear_Wireless_List();
    Cancel_Device_List();
    Cancel_Device_List_Wireless();
    Cancel_Grid_Wireless();
    Form_Style(1);
}

void TFScanDecode::ASG_WirelessDblClickCell(int row)
{
    const TSlave_wMBus *meter = wirelessGrid_->meter(row);
    // Only encrypted meters open the key dialog; the key field is emptied each time.
    if (!meter || !meter->Cripted)
        return;
    TFInsertKeyWireless *dialog = insertKeyDialog();
    dialog->clearKey();
    // At the mouse, moved left and up as far as needed to stay inside this window.
    const QRect inside = frameGeometry();
    QPoint at = QCursor::pos();
    // Clamps the dialog inside the window. Example: with the window spanning x 100–900, a 300 px
    // dialog and the cursor at 800, min gives 600 and max keeps 600.
    at.setX(std::max(inside.left(), std::min(at.x(), inside.right() - dialog->frameGeometry().width())));
    at.setY(std::max(inside.top(), std::min(at.y(), inside.bottom() - dialog->frameGeometry().height())));
    dialog->move(at);
    // An accepted key goes to the scanner for that grid row.
    if (dialog->exec() == QDialog::Accepted)
        TR_ScanDecode->Insert_Wireless_Key(row, dialog->keyBytes());
}

void TFScanDecode::Select_SaveXML(int Type_SaveXML)
{
    int start = 1;
    bool append = false;
    if (QFileInfo::exists(FileName_MBus)) {
        // When the file exists, Yes appends, No overwrites and Cancel abandons the save.
        switch (ctx_.messages.questionYesNoCancel(this, ctx_.state.texts[1237])) {
        case Messages::Answer::Cancel:
            return;
        case Messages::Answer::Yes:
            append = true;
            break;
        case Messages::Answer::No:
            break;
        }
    }
    const bool startsPerNode = XML_Code_Dev == 0 || XML_Code_Dev == 1 || XML_Code_Dev == 9 ||
                               XML_Code_Dev == 13 || XML_Code_Dev == 14;
    // A manual save for these device codes needs the per-node dialog, filled with the meters' ids
    // and accepted; the start stays 1.
    if (Type_SaveXML == 1) {
        if (startsPerNode) {
            Carica_Dati_Modbus_Start_Add();
            if (modbusStartAddDialog()->exec() != QDialog::Accepted)
                return;
        }
    } else if (append && startsPerNode) {
        // An automatic save that appends to a file for these codes asks for the Modbus start
        // address; in every other case the start is 1.
        if (scanModbusStartDialog()->exec() != QDialog::Accepted)
            return;
        start = scanModbusStartDialog()->StartModAdd;
    }
    // Type_SaveXML goes on as the Start_Modbus_node argument, which exportSettings stores as
    // StartModnode.
    if (wirelessMethod())
        SaveXMLWireless(append, start, Type_SaveXML);
    else
        SaveXML(append, start, Type_SaveXML);
}

// Fills the fields common to wired and wireless exports.
TSaveConfXML TFScanDecode::exportSettings(bool Append, int Start_Modbus, int Start_Modbus_node)
{
    TSaveConfXML data;
    data.Append = Append ? 1 : 0;
    data.XML_Code_Dev = XML_Code_Dev;
    data.Mod_Start = Start_Modbus;
    data.StartModnode = Start_Modbus_node;
    // The per-node dialog holds what was last confirmed in it; a save that did not show it does not use it.
    if (FModbusStartAdd_SD) {
        data.SMN_Array = FModbusStartAdd_SD->startAddresses();
        data.En_NodeState = FModbusStartAdd_SD->nodeStateEnabled();
        data.En_IdeNum = FModbusStartAdd_SD->identificationEnabled();
    }
    data.File_Name = FileName_MBus;
    return data;
}

void TFScanDecode::reportExport(bool written, const QString &error)
{
    // A write that fails with an empty error text shows nothing.
    if (written)
        ctx_.messages.information(this, ctx_.state.texts[1230]);
    else if (!error.isEmpty())
        ctx_.messages.error(this, error);
}

void TFScanDecode::SaveXML(bool Append, int Start_Modbus, int Start_Modbus_node)
{
    TSaveConfXML data = exportSettings(Append, Start_Modbus, Start_Modbus_node);
    data.Index_Baud = CB_MBus_Baud->currentIndex();
    data.Index_Par = CB_MBus_Parity->currentIndex();
    data.Node_ID_Type = CB_ScanBy->currentIndex();
    data.SND_NKE = CB_Opt_SND_NKE->isChecked() ? 1 : 0;
    data.Reset_App = CB_Opt_App_Reset->isChecked() ? 1 : 0;
    data.Cut_After = ScanView::typedNumber(E_Opt_Cut_After->text(), 3);
    // The export writes the window's copies with the tree's check boxes as their Enable flags.
    QList<TSlave_MBus> meters = wiredMeters_;
    for (int i = 0; i < meters.size() && i < wiredTree_->meterCount(); ++i) {
        meters[i].Enable = wiredTree_->meterChecked(i);
        const QList<TVariable_MBus> &shown = wiredTree_->meter(i).records;
        for (qsizetype r = 0; r < meters[i].List_Var.size() && r < shown.size(); ++r)
            meters[i].List_Var[r].Enable = shown[r].Enable;
    }
    QString error;
    const bool written = Save_XML_Conf_Wired(data, meters, &error);
    reportExport(written, error);
}

void TFScanDecode::SaveXMLWireless(bool Append, int Start_Modbus, int Start_Modbus_node)
{
    TSaveConfXML data = exportSettings(Append, Start_Modbus, Start_Modbus_node);
    // A wireless export writes fixed serial settings and a cut-after of 3.
    data.Index_Baud = 0;
    data.Index_Par = 0;
    data.SND_NKE = 0;
    data.Reset_App = 0;
    data.Cut_After = 3;
    QString error;
    // The grid's meters go out directly; their Enable flags were already set by the wireless
    // tree's check handler.
    const bool written = Save_XML_Conf_Wireless(data, wirelessGrid_->meters(), &error);
    reportExport(written, error);
}
