/*
 * Shows the gateway's service commands on four tab pages and drives them through a ServiceLink
 * owned by the dialog. A button builds a request with the Service functions and sends it to the
 * typed address. Once the datagram has gone, Last_CMD records which answer to wait for. Each
 * received datagram is then decoded against Last_CMD and written into a poll grid or the
 * transparent-mode label. A non-spontaneous show binds the socket, resets Last_CMD and refills the
 * address and the descriptions; a non-spontaneous hide closes the link, dropping the lookups and
 * answers of that showing.
 */
#include "advanced/ui/UAdvanceFunctions.h"

#include "tables/GridModel.h"
#include "tables/ui/GridHelpers.h"
#include "texts/ui/FormStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's own words: the dialog compares them, so they are not translated.
const QString Enable = QStringLiteral("Enable");
const QString Disable = QStringLiteral("Disable");

constexpr int Margin = 8;
constexpr int ButtonHeight = 30;
constexpr int ExitWidth = 95;
// The pages start below the address row, which ends at 92; resizeEvent lays out the window from
// these constants.
constexpr int PagesTop = 100;

// The poll grids: only the list columns are edited, the rest shows what the gateway answered.
class PollGridModel final : public GridModel {
public:
    using GridModel::GridModel;
    // Text columns hold the gateway's answers and the descriptions, so they lose the editable flag
    // whatever the base model gives. All other columns keep the base flags.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const Qt::ItemFlags base = GridModel::flags(index);
        if (index.isValid() && column(index.column()).editor == GridColumn::Editor::Text)
            return base & ~Qt::ItemIsEditable;
        return base;
    }
};

QTableView *addGrid(QWidget *page, const char *name, GridModel *model)
{
    // Column 0 gets 1 to rowCount as poll numbers: row r is poll r + 1, as writeStatus and
    // decodeAnswer count them.
    for (int r = 0; r < model->rowCount(); ++r)
        model->setCell(r, 0, QString::number(r + 1));
    QTableView *grid = makeGridView(page, name, model);
    // Every edit trigger Qt offers opens the editor, not only the default ones, so the
    // Enable/Disable list is quick to reach.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return grid;
}

QWidget *addPage(QTabWidget *pages, const char *name)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    page->setAutoFillBackground(true);
    // Tabs are created without text and Set_Lang sets it by index, so the order of addPage calls
    // decides which caption each page gets.
    pages->addTab(page, QString());
    return page;
}

void refill(QComboBox *list, const TextTable &t, int first, int second)
{
    // The two items are replaced in a fixed order and the first is selected again. The click
    // handlers read index 0 as enable for B3 and index 1 as Disable for B5 and B6, so a language
    // change also resets each choice.
    list->clear();
    list->addItems({t[first], t[second]});
    list->setCurrentIndex(0);
}

} // namespace

TFAdvanceFunctions::TFAdvanceFunctions(AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context), link_(new ServiceLink(this))
{
    setObjectName(QStringLiteral("FAdvanceFunctions"));
    link_->setObjectName(QStringLiteral("IdUDPS1"));
    connect(link_, &ServiceLink::received, this, &TFAdvanceFunctions::IdUDPS1UDPRead);
    // Lookup, bind and send failures of the link reach the user as messages on this dialog.
    connect(link_, &ServiceLink::failed, this,
            [this](const QString &error) { ctx_.messages.error(this, error); });
    FormCreate();
}

QPushButton *TFAdvanceFunctions::addButton(QWidget *parent, const char *name, int left, int top, int width)
{
    return FormStyle::addFlatButton(parent, name, left, top, width, ButtonHeight);
}

QLabel *TFAdvanceFunctions::addLabel(QWidget *parent, const char *name, int left, int top)
{
    return FormStyle::addLabel(parent, name, left, top);
}

void TFAdvanceFunctions::FormCreate()
{
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    L_IP_Address = addLabel(this, "L_IP_Address", 16, 74);
    E_IP_Address = new QLineEdit(this);
    E_IP_Address->setObjectName(QStringLiteral("E_IP_Address"));
    E_IP_Address->setGeometry(110, 71, 150, 21);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // B0/B1: the status of every poll, read and to be written.
    TS_B0B1 = addPage(PageControl1, "TS_B0B1");
    // The page layout below sizes and places these buttons, so their initial geometry does not
    // matter.
    Btn_Read_Status = addButton(TS_B0B1, "Btn_Read_Status", 0, 0);
    Btn_Write_Status = addButton(TS_B0B1, "Btn_Write_Status", 0, 0);
    Btn_Copy = addButton(TS_B0B1, "Btn_Copy", 0, 0);
    // Columns: poll number, status read back, status to write (Enable or Disable), description;
    // one row per poll.
    acgModel_ = new PollGridModel({{GridColumn::Editor::RowNumber, 824, 40},
                                   {GridColumn::Editor::Text, 825, 85},
                                   {GridColumn::Editor::List, 826, 85, false, {Enable, Disable}},
                                   {GridColumn::Editor::Text, 827, 390}},
                                  Service::PollCount, this);
    ACG = addGrid(TS_B0B1, "ACG", acgModel_);
    auto *statusButtons = new QHBoxLayout;
    for (QPushButton *button : {Btn_Read_Status, Btn_Write_Status, Btn_Copy}) {
        button->setFixedSize(130, ButtonHeight);
        statusButtons->addWidget(button);
    }
    statusButtons->addStretch();
    auto *statusPage = new QVBoxLayout(TS_B0B1);
    statusPage->setContentsMargins(Margin, Margin, Margin, Margin);
    statusPage->addLayout(statusButtons);
    statusPage->addWidget(ACG);

    // B2: the error counter of every poll.
    TS_B2 = addPage(PageControl1, "TS_B2");
    Btn_Read_Errors = addButton(TS_B2, "Btn_Read_Errors", 0, 0);
    Btn_Read_Errors->setFixedSize(130, ButtonHeight);
    // Columns: poll number, error counter read back, description; one row per poll.
    acg2Model_ = new PollGridModel({{GridColumn::Editor::RowNumber, 829, 40},
                                    {GridColumn::Editor::Text, 830, 85},
                                    {GridColumn::Editor::Text, 831, 475}},
                                   Service::PollCount, this);
    ACG2 = addGrid(TS_B2, "ACG2", acg2Model_);
    auto *errorsPage = new QVBoxLayout(TS_B2);
    errorsPage->setContentsMargins(Margin, Margin, Margin, Margin);
    errorsPage->addWidget(Btn_Read_Errors, 0, Qt::AlignLeft);
    errorsPage->addWidget(ACG2);

    // B3/B4: the transparent mode.
    TS_B3B4 = addPage(PageControl1, "TS_B3B4");
    L_RS_TransparentMode = addLabel(TS_B3B4, "L_RS_TransparentMode", 16, 16);
    Btn_Read_Status_Transparent_Mode = addButton(TS_B3B4, "Btn_Read_Status_Transparent_Mode", 16, 36);
    L_Status_TransparenMode = addLabel(TS_B3B4, "L_Status_TransparenMode", 164, 44);
    L_Status_TransparenMode->setText(QStringLiteral("--"));
    L_Status_TransparenMode->setMinimumWidth(220);
    L_WS_TransparentMode = addLabel(TS_B3B4, "L_WS_TransparentMode", 16, 96);
    CB_WS_TransparentMode = new QComboBox(TS_B3B4);
    CB_WS_TransparentMode->setObjectName(QStringLiteral("CB_WS_TransparentMode"));
    CB_WS_TransparentMode->setGeometry(16, 120, 130, 22);
    Btn_Write_Status_Transparent_Mode = addButton(TS_B3B4, "Btn_Write_Status_Transparent_Mode", 160, 116);

    // B5/B6: the polls of one slave, or one poll.
    TS_B5B6 = addPage(PageControl1, "TS_B5B6");
    // Builds one command row (title, caption, number field, choice list and Write button) under
    // the given top and hands each widget back through the references into the dialog's members.
    const auto commandRow = [this](const char *titleName, const char *captionName, const char *editName,
                                   const char *listName, const char *buttonName, int top, QLabel *&titleLabel,
                                   QLabel *&caption, QLineEdit *&edit, QComboBox *&list,
                                   QPushButton *&button) {
        titleLabel = addLabel(TS_B5B6, titleName, 16, top);
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        caption = addLabel(TS_B5B6, captionName, 16, top + 32);
        edit = new QLineEdit(TS_B5B6);
        edit->setObjectName(QLatin1String(editName));
        edit->setGeometry(110, top + 29, 60, 21);
        // The field starts at 1, a value that both slaveId and pollNumber accept.
        edit->setText(QStringLiteral("1"));
        list = new QComboBox(TS_B5B6);
        list->setObjectName(QLatin1String(listName));
        list->setGeometry(180, top + 28, 110, 22);
        button = addButton(TS_B5B6, buttonName, 304, top + 24);
    };
    commandRow("L_Title_B5", "L_B5_IDDlave", "E_B5_IDSlave", "CB_B5_EnableDisable", "Btn_B5_Write", 16,
               L_Title_B5, L_B5_IDDlave, E_B5_IDSlave, CB_B5_EnableDisable, Btn_B5_Write);
    commandRow("L_Title_B6", "L_B6_NumPoll", "E_B6_NumPoll", "CB_B6_EnableDisable", "Btn_B6_Write", 100,
               L_Title_B6, L_B6_NumPoll, E_B6_NumPoll, CB_B6_EnableDisable, Btn_B6_Write);

    Btn_Exit = addButton(this, "Btn_Exit", 0, 0, ExitWidth);
    Btn_Exit->setIcon(FormStyle::glyph(FormStyle::Glyph::Close));
    Btn_Exit->setIconSize(QSize(18, 18));

    connect(Btn_Read_Status, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_Read_StatusClick);
    connect(Btn_Write_Status, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_Write_StatusClick);
    connect(Btn_Copy, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_CopyClick);
    connect(Btn_Read_Errors, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_Read_ErrorsClick);
    connect(Btn_Read_Status_Transparent_Mode, &QPushButton::clicked, this,
            &TFAdvanceFunctions::Btn_Read_Status_Transparent_ModeClick);
    connect(Btn_Write_Status_Transparent_Mode, &QPushButton::clicked, this,
            &TFAdvanceFunctions::Btn_Write_Status_Transparent_ModeClick);
    connect(Btn_B5_Write, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_B5_WriteClick);
    connect(Btn_B6_Write, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_B6_WriteClick);
    connect(Btn_Exit, &QPushButton::clicked, this, &TFAdvanceFunctions::Btn_ExitClick);

    FormStyle::applyForm(this);
    setSizeGripEnabled(true);
    resize(ClientWidth, ClientHeight);
    FormStyle::centreOnScreen(this);
    PageControl1->setCurrentIndex(0);
    // Set_Lang runs last, once every widget it names exists.
    Set_Lang();
}

void TFAdvanceFunctions::resizeEvent(QResizeEvent *event)
{
    // The pages take whatever room the resized window gives; Exit stays in the bottom right corner.
    const int w = event->size().width(), h = event->size().height();
    // For example, a 700 by 500 window gives exitTop 462, pages 684 wide and 354 high from y 100,
    // and Exit at x 597. qMax keeps the sizes at zero when the window is too small.
    const int exitTop = h - Margin - ButtonHeight;
    PageControl1->setGeometry(Margin, PagesTop, qMax(0, w - 2 * Margin),
                              qMax(0, exitTop - Margin - PagesTop));
    Btn_Exit->setGeometry(w - Margin - ExitWidth, exitTop, ExitWidth, ButtonHeight);
    QDialog::resizeEvent(event);
}

void TFAdvanceFunctions::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    const auto caption = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
    };
    setWindowTitle(t[814]);
    caption(L_SW_Desc, t[815]);
    caption(L_IP_Address, t[816]);
    PageControl1->setTabText(0, t[817]);
    PageControl1->setTabText(1, t[818]);
    PageControl1->setTabText(2, t[819]);
    PageControl1->setTabText(3, t[820]);
    Btn_Read_Status->setText(t[821]);
    Btn_Write_Status->setText(t[822]);
    Btn_Copy->setText(t[823]);
    acgModel_->applyTexts(t);
    Btn_Read_Errors->setText(t[828]);
    acg2Model_->applyTexts(t);
    caption(L_RS_TransparentMode, t[832]);
    Btn_Read_Status_Transparent_Mode->setText(t[833]);
    caption(L_WS_TransparentMode, t[834]);
    refill(CB_WS_TransparentMode, t, 836, 837);
    Btn_Write_Status_Transparent_Mode->setText(t[835]);
    caption(L_Title_B5, t[838]);
    caption(L_B5_IDDlave, t[839]);
    refill(CB_B5_EnableDisable, t, 840, 841);
    Btn_B5_Write->setText(t[842]);
    caption(L_Title_B6, t[843]);
    caption(L_B6_NumPoll, t[844]);
    refill(CB_B6_EnableDisable, t, 845, 846);
    Btn_B6_Write->setText(t[847]);
    Btn_Exit->setText(t[848]);
}

void TFAdvanceFunctions::showEvent(QShowEvent *event)
{
    // A restore from minimised is not a new showing: the socket stays bound and the grids as they are.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFAdvanceFunctions::hideEvent(QHideEvent *event)
{
    // A programmatic hide, including the one from accept(), closes the link; minimising does not.
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

void TFAdvanceFunctions::FormShow()
{
    QString error;
    // A failed bind is reported, but the dialog still opens, because each send tries to bind again
    // before it writes.
    if (!link_->open(&error))
        ctx_.messages.error(this, error);
    // With None awaited, any answer still in flight from an earlier showing decodes to nothing.
    Last_CMD = int(Service::Awaiting::None);

    error.clear();
    // The address is reread from the parameter file on every showing. If the read fails, the field
    // holds the default address and the reason is shown.
    E_IP_Address->setText(Service::gatewayAddress(ctx_.state.ParGenFile, &error));
    if (!error.isEmpty())
        ctx_.messages.error(this, error);

    // Each row keeps the read status it already shows, goes back to Enable for writing and gets an
    // empty description, before the current access table's descriptions are set.
    QList<QStringList> rows;
    rows.reserve(Service::PollCount);
    for (int r = 0; r < Service::PollCount; ++r)
        rows.append({acgModel_->cell(r, ColReadStatus), Enable, QString()});
    acgModel_->setDataCells(0, rows);

    error.clear();
    const QStringList descriptions =
        Service::pollDescriptions(ctx_.state.ModbusAccessFile, ctx_.state.texts, &error);
    if (!error.isEmpty())
        ctx_.messages.error(this, error);
    // Only as many rows as there are descriptions get one, at the same row in both grids.
    for (int r = 0; r < descriptions.size(); ++r) {
        acgModel_->setCell(r, ColDescription, descriptions[r]);
        acg2Model_->setCell(r, ColErrorsDescription, descriptions[r]);
    }
}

void TFAdvanceFunctions::FormClose()
{
    link_->close();
}

void TFAdvanceFunctions::sendCommand(const QByteArray &datagram, std::optional<Service::Awaiting> awaiting)
{
    // Last_CMD changes only once the datagram has gone, so a failed send, or a lookup dropped by
    // close(), leaves the awaited answer as it was. Write commands pass nullopt and keep it as
    // well.
    link_->send(E_IP_Address->text(), datagram, [this, awaiting] {
        if (awaiting)
            Last_CMD = int(*awaiting);
    });
}

void TFAdvanceFunctions::Btn_Read_StatusClick()
{
    sendCommand(Service::readStatus(), Service::Awaiting::Status);
}

void TFAdvanceFunctions::Btn_Write_StatusClick()
{
    // Row r is poll r + 1 and disabled[r]. Any cell text other than Disable counts as enabled.
    QList<bool> disabled;
    disabled.reserve(Service::PollCount);
    for (int r = 0; r < Service::PollCount; ++r)
        disabled.append(acgModel_->cell(r, ColWriteStatus) == Disable);
    sendCommand(Service::writeStatus(disabled), std::nullopt);
}

void TFAdvanceFunctions::Btn_CopyClick()
{
    for (int r = 0; r < Service::PollCount; ++r) {
        const QString read = acgModel_->cell(r, ColReadStatus);
        // Rows that never got an answer, or that hold anything but the two words, keep their write
        // choice.
        if (read == Enable || read == Disable)
            acgModel_->setCell(r, ColWriteStatus, read);
    }
}

void TFAdvanceFunctions::Btn_Read_ErrorsClick()
{
    sendCommand(Service::readErrors(), Service::Awaiting::Errors);
}

void TFAdvanceFunctions::Btn_Read_Status_Transparent_ModeClick()
{
    // The label is reset first, so an old state does not stay on show when no answer comes.
    L_Status_TransparenMode->setText(QStringLiteral("--"));
    sendCommand(Service::readTransparentMode(), Service::Awaiting::TransparentMode);
}

void TFAdvanceFunctions::Btn_Write_Status_Transparent_ModeClick()
{
    // Index 0 of the list means enable, which B3 sends as 1.
    sendCommand(Service::writeTransparentMode(CB_WS_TransparentMode->currentIndex() == 0), std::nullopt);
}

void TFAdvanceFunctions::Btn_B5_WriteClick()
{
    const std::optional<quint8> id = Service::slaveId(E_B5_IDSlave->text());
    // An ID outside 1 to 247, such as 0 or 248, or text that is not a decimal integer, is refused
    // and nothing is sent.
    if (!id) {
        ctx_.messages.error(this, ctx_.state.texts[853]);
        return;
    }
    // Only index 1 means Disable, sent as 1. Anything else, including no selection, sends Enable.
    const auto choice =
        CB_B5_EnableDisable->currentIndex() == 1 ? Service::Choice::Disable : Service::Choice::Enable;
    // While SlavePolls is awaited, decodeAnswer turns every answer into None until the next read
    // command has gone.
    sendCommand(Service::writeSlavePolls(*id, choice), Service::Awaiting::SlavePolls);
}

void TFAdvanceFunctions::Btn_B6_WriteClick()
{
    const std::optional<quint8> poll = Service::pollNumber(E_B6_NumPoll->text());
    // Poll numbers 0 to 255 are accepted; anything else shows the error and sends nothing.
    if (!poll) {
        ctx_.messages.error(this, ctx_.state.texts[854]);
        return;
    }
    const auto choice =
        CB_B6_EnableDisable->currentIndex() == 1 ? Service::Choice::Disable : Service::Choice::Enable;
    sendCommand(Service::writeSinglePoll(*poll, choice), Service::Awaiting::SinglePoll);
}

void TFAdvanceFunctions::Btn_ExitClick()
{
    // Closing goes through accept(), whose hide reaches hideEvent and so FormClose.
    accept();
}

void TFAdvanceFunctions::IdUDPS1UDPRead(const QByteArray &datagram)
{
    // Last_CMD only holds values of Service::Awaiting, so the cast back is exact. decodeAnswer
    // returns None for anything not awaited or too short.
    const Service::Answer answer = Service::decodeAnswer(Service::Awaiting(Last_CMD), datagram);
    switch (answer.kind) {
    case Service::Answer::Kind::Status:
        // Only the rows the answer reaches change: a 3-byte answer sets rows 0 to 15, and the
        // other rows keep their earlier values.
        for (int i = 0; i < answer.disabled.size(); ++i)
            acgModel_->setCell(i, ColReadStatus, answer.disabled[i] ? Disable : Enable);
        break;
    case Service::Answer::Kind::Errors:
        for (int j = 0; j < answer.errors.size(); ++j)
            acg2Model_->setCell(j, ColReadErrors, QString::number(answer.errors[j]));
        break;
    case Service::Answer::Kind::TransparentMode:
        // The decoded flag picks one of two texts, which replaces the "--" set before the request.
        L_Status_TransparenMode->setText(ctx_.state.texts[answer.transparentEnabled ? 852 : 851]);
        L_Status_TransparenMode->adjustSize();
        break;
    case Service::Answer::Kind::None:
        break;
    }
}
