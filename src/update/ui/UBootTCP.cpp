/*
 * Runs the Ethernet update dialog as two pages in one window. On the address page, the user types
 * the device address and checks it with EchoCheck. On the options page, the user makes the
 * firmware and configuration choices and starts the update. Both pages share the area under the
 * title and are switched by showing and hiding their widgets, and FormShow returns to the address
 * page on each showing. Esegui_Ping carries a successful check through to Next. Update takes the
 * job lock, writes the job file and starts the updater through startProgram_.
 */
#include "update/ui/UBootTCP.h"

#include "common/Product.h"
#include "texts/ui/FormStyle.h"
#include "update/UpdateJob.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Pixel positions used both by FormCreate and by FormShow, which moves the address widgets back
// into place on each showing.
constexpr int AddressTop = 97;
constexpr int DotTop = 105;
constexpr int BoxLefts[4] = {35, 91, 147, 203};
constexpr int DotLefts[3] = {83, 139, 195};
constexpr int ButtonPanelTop = 193;

// Colours of the result in LPing: green for a found device, red for not found and for an error.
const QColor Found(0, 128, 0);
const QColor NotFound(255, 0, 0);

} // namespace

// The check runs on context.echo; ticks, when given, replaces its clock.
TFBootTCP::TFBootTCP(AppContext &context, StartProgram startProgram, QWidget *parent, EchoCheck::Ticks ticks)
    : QDialog(parent), ctx_(context), startProgram_(std::move(startProgram)),
      check_(context.echo, std::move(ticks))
{
    setObjectName(QStringLiteral("FBootTCP"));
    FormCreate();
}

TFBootTCP::~TFBootTCP() = default;

void TFBootTCP::FormCreate()
{
    using FormStyle::Glyph;
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    P_Title = new QWidget(this);
    P_Title->setObjectName(QStringLiteral("P_Title"));
    P_Title->setGeometry(0, 0, ClientWidth, 66);
    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(P_Title, ctx_.state.SoftwareCode);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    L_IP_Address = FormStyle::addLabel(this, "L_IP_Address", 16, 75);
    QLineEdit **boxes[4] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    for (int i = 0; i < 4; ++i) {
        // Every box starts at 0; FormShow overwrites them only with a last address that Valid_IP
        // accepts.
        auto *box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        box->setGeometry(BoxLefts[i], AddressTop, 42, 22);
        *boxes[i] = box;
    }
    // "." moves on to the next box in the first three; the fourth takes it as typed.
    for (QLineEdit *box : {E_IP1, E_IP2, E_IP3})
        box->installEventFilter(this);
    QLabel **dots[3] = {&Label2, &Label3, &Label4};
    for (int i = 0; i < 3; ++i) {
        *dots[i] = FormStyle::addLabel(this, QStringLiteral("Label%1").arg(i + 2).toLatin1().constData(),
                                       DotLefts[i], DotTop);
        (*dots[i])->setText(QStringLiteral("."));
        (*dots[i])->adjustSize();
    }
    L_Ping = FormStyle::addLabel(this, "L_Ping", 16, 136);
    Btn_Ping = FormStyle::addFlatButton(this, "Btn_Ping", 35, 155, 100, 30, FormStyle::glyph(Glyph::Ping));
    Btn_Ping->setIconSize(QSize(20, 20));
    LPing = FormStyle::addLabel(this, "LPing", 151, 163);
    QFont bold = LPing->font();
    bold.setBold(true);
    LPing->setFont(bold);

    // The options heading sits at 16,75, where L_IP_Address is: both pages use the same area, with
    // one page hidden at a time.
    L_Options = FormStyle::addLabel(this, "L_Options", 16, 75);
    QFont heading = L_Options->font();
    heading.setBold(true);
    L_Options->setFont(heading);
    auto addCheckBox = [this](const char *name) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QLatin1String(name));
        // All four options start ticked and keep their state across showings, since FormShow does
        // not reset them.
        box->setChecked(true);
        return box;
    };
    CB_Firmware = addCheckBox("CB_Firmware");
    CB_Read_Firm = addCheckBox("CB_Read_Firm");
    CB_Conf = addCheckBox("CB_Conf");
    CB_Read_Conf = addCheckBox("CB_Read_Conf");

    P_Button = new QWidget(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setGeometry(0, ButtonPanelTop, ClientWidth, ClientHeight - ButtonPanelTop);
    QPalette panel = P_Button->palette();
    panel.setColor(QPalette::Window, QColor(238, 236, 224));
    P_Button->setPalette(panel);
    P_Button->setAutoFillBackground(true);
    auto *rule = new QFrame(P_Button);
    rule->setGeometry(0, 0, ClientWidth, 1);
    rule->setAutoFillBackground(true);
    QPalette line = rule->palette();
    line.setColor(QPalette::Window, QColor(200, 198, 186));
    rule->setPalette(line);
    Btn_Cancel =
        FormStyle::addFlatButton(P_Button, "Btn_Cancel", 156, 5, 88, 30, FormStyle::glyph(Glyph::Cancel));
    Btn_Next = FormStyle::addFlatButton(P_Button, "Btn_Next", 250, 5, 88, 30, FormStyle::glyph(Glyph::Next));
    // Btn_Update spans the space of Cancel and Next. It is shown only on the options page, where
    // those two are hidden, and LbButton2Click moves it to x 16.
    Btn_Update =
        FormStyle::addFlatButton(P_Button, "Btn_Update", 112, 5, 226, 30, FormStyle::glyph(Glyph::Upload));
    for (QPushButton *button : {Btn_Ping, Btn_Cancel, Btn_Next, Btn_Update}) {
        button->setIconSize(QSize(18, 18));
        // Enter in an address box must not press a button that happens to be the default.
        button->setAutoDefault(false);
    }

    connect(Btn_Ping, &QPushButton::clicked, this, &TFBootTCP::LbButton1Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootTCP::LbButton2Click);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootTCP::LbButton4Click);
    // The lambda takes only the result; for Result::Error, LPing shows text 84 rather than
    // EchoCheck's error text.
    connect(&check_, &EchoCheck::finished, this, [this](EchoCheck::Result result) { checkFinished(result); });

    L_SW_Code->setText(ctx_.state.SoftwareCode);
    L_SW_Code->adjustSize();
    Set_Lang();
}

void TFBootTCP::Set_Lang()
{
    // Indices into the language table. FormShow reads text 71, and the result and refusal texts
    // are 82 to 85.
    const TextTable &t = ctx_.state.texts;
    setWindowTitle(t[70]);
    L_SW_Desc->setText(t[70]);
    L_Ping->setText(t[72]);
    Btn_Ping->setText(t[73]);
    Btn_Cancel->setText(t[74]);
    Btn_Next->setText(t[75]);
    L_Options->setText(t[76]);
    CB_Firmware->setText(t[77]);
    CB_Read_Firm->setText(t[78]);
    CB_Conf->setText(t[79]);
    CB_Read_Conf->setText(t[80]);
    Btn_Update->setText(t[81]);
    // adjustSize lets each label and check box fit the new language's text.
    for (QWidget *widget : std::initializer_list<QWidget *>{L_SW_Desc, L_Ping, L_Options, CB_Firmware,
                                                            CB_Read_Firm, CB_Conf, CB_Read_Conf})
        widget->adjustSize();
}

void TFBootTCP::showEvent(QShowEvent *event)
{
    // The window system's show after a minimise is not a new showing: the page and the check stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFBootTCP::hideEvent(QHideEvent *event)
{
    // Cancel and the close box end a check that is still running; minimising the program does not.
    if (!event->spontaneous()) {
        // stop() emits nothing, so checkFinished will not run for this check; Ping is re-enabled
        // here instead.
        check_.stop();
        Btn_Ping->setEnabled(true);
    }
    QDialog::hideEvent(event);
}

void TFBootTCP::setDeviceFinder(DeviceFinder find)
{
    findDevice_ = std::move(find);
}

void TFBootTCP::FormShow()
{
    // Made on the first showing that offers it: its picture would cost every start.
    if (findDevice_ && !Btn_FindDevice) {
        Btn_FindDevice = FormStyle::addFlatButton(this, "Btn_FindDevice", 258, AddressTop - 2, 26, 26,
                                                  FormStyle::glyph(FormStyle::Glyph::Devices, 20));
        Btn_FindDevice->setIconSize(QSize(20, 20));
        Btn_FindDevice->setAutoDefault(false);
        Btn_FindDevice->setToolTip(QStringLiteral("Devices on the network"));
        connect(Btn_FindDevice, &QPushButton::clicked, this, [this] {
            // The finder reports an address, and its dot-separated parts fill the boxes left to
            // right. Example: "10.0.1" fills the first three and leaves the fourth as it was, and
            // parts beyond four are ignored.
            findDevice_(this, [this](const QString &address) {
                const QStringList parts = address.split(u'.');
                QLineEdit *boxes[4] = {E_IP1, E_IP2, E_IP3, E_IP4};
                for (int i = 0; i < 4 && i < parts.size(); ++i)
                    boxes[i]->setText(parts[i]);
            });
        });
    }
    // Visibility follows the finder set now, so clearing it with setDeviceFinder hides a button
    // made earlier.
    if (Btn_FindDevice)
        Btn_FindDevice->setVisible(bool(findDevice_));
    for (QWidget *widget :
         std::initializer_list<QWidget *>{L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Label2, Label3, Label4,
                                          L_Ping, Btn_Ping, LPing, Btn_Cancel, Btn_Next})
        widget->show();
    // Puts the address widgets back at the positions FormCreate gave them.
    L_IP_Address->move(16, 75);
    QLineEdit *boxes[4] = {E_IP1, E_IP2, E_IP3, E_IP4};
    for (int i = 0; i < 4; ++i)
        boxes[i]->move(BoxLefts[i], AddressTop);
    QLabel *dots[3] = {Label2, Label3, Label4};
    for (int i = 0; i < 3; ++i)
        dots[i]->move(DotLefts[i], DotTop);
    L_Ping->move(16, 136);
    Btn_Ping->move(35, 155);
    LPing->move(151, 163);
    // A result from an earlier showing is cleared, matching the reset of Esegui_Ping below.
    LPing->clear();

    // Hides the options page so every showing starts on the address page.
    for (QWidget *widget : std::initializer_list<QWidget *>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf,
                                                            CB_Read_Conf, Btn_Update})
        widget->hide();

    QString ip1, ip2, ip3, ip4;
    // The last address that passed a check is restored only when Valid_IP accepts it. Otherwise
    // the boxes keep what they held, which is 0 on the first showing.
    if (!ctx_.state.LastIpAddress.isEmpty() && Valid_IP(ctx_.state.LastIpAddress, ip1, ip2, ip3, ip4)) {
        E_IP1->setText(ip1);
        E_IP2->setText(ip2);
        E_IP3->setText(ip3);
        E_IP4->setText(ip4);
    }
    // The address caption is text 71 with Product::HardwareCode appended.
    L_IP_Address->setText(ctx_.state.texts[71] + Product::HardwareCode);
    L_IP_Address->adjustSize();
    // Each showing needs a new successful check before Next is accepted.
    Esegui_Ping = false;
}

bool TFBootTCP::eventFilter(QObject *watched, QEvent *event)
{
    // Only a key whose text is exactly "." is caught; other keys and event types go on as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String(".")) {
        QLineEdit *next = watched == E_IP1   ? E_IP2
                          : watched == E_IP2 ? E_IP3
                          : watched == E_IP3 ? E_IP4
                                             : nullptr;
        // The dot is swallowed even when the next box cannot take focus, so it never enters boxes
        // one to three.
        if (next) {
            if (next->isVisible() && next->isEnabled() && next->focusPolicy() != Qt::NoFocus)
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TFBootTCP::addressText() const
{
    return E_IP1->text() + QLatin1Char('.') + E_IP2->text() + QLatin1Char('.') + E_IP3->text() +
           QLatin1Char('.') + E_IP4->text();
}

void TFBootTCP::LbButton1Click()
{
    // Next is refused from here until a check finds the device; a second Ping waits for this one to end.
    Esegui_Ping = false;
    Btn_Ping->setEnabled(false);
    // start() ends any check still running, so only this check's result reaches checkFinished.
    check_.start(addressText());
}

void TFBootTCP::checkFinished(EchoCheck::Result result)
{
    Btn_Ping->setEnabled(true);
    // Only Found opens the way to Next; NotFound and Error leave it closed and both show in red.
    Esegui_Ping = result == EchoCheck::Result::Found;
    switch (result) {
    case EchoCheck::Result::Found:
        showResult(82, Found);
        break;
    case EchoCheck::Result::NotFound:
        showResult(83, NotFound);
        break;
    case EchoCheck::Result::Error:
        showResult(84, NotFound);
        break;
    }
}

void TFBootTCP::showResult(int text, const QColor &colour)
{
    QPalette palette = LPing->palette();
    palette.setColor(QPalette::WindowText, colour);
    LPing->setPalette(palette);
    LPing->setText(ctx_.state.texts[text]);
    LPing->adjustSize();
}

void TFBootTCP::LbButton2Click()
{
    // Text 85 appears when no check has found the device since the last showing or the last Ping.
    if (!Esegui_Ping) {
        ctx_.messages.error(this, ctx_.state.texts[85]);
        return;
    }
    for (QWidget *widget :
         std::initializer_list<QWidget *>{L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Label2, Label3, Label4,
                                          L_Ping, Btn_Ping, LPing, Btn_Cancel, Btn_Next})
        widget->hide();
    if (Btn_FindDevice)
        Btn_FindDevice->hide();
    L_Options->move(16, 75);
    CB_Firmware->move(36, 96);
    CB_Read_Firm->move(56, 119);
    CB_Conf->move(36, 142);
    CB_Read_Conf->move(56, 165);
    Btn_Update->move(16, Btn_Update->y());
    for (QWidget *widget : std::initializer_list<QWidget *>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf,
                                                            CB_Read_Conf, Btn_Update})
        widget->show();
    // The address boxes are hidden from here on, so the address remembered for FormShow is also
    // the one the job will use.
    ctx_.state.LastIpAddress = addressText();
}

bool TFBootTCP::Compile_XML_Parameter()
{
    const Comon &state = ctx_.state;
    // The address is read again from the boxes, which the options page keeps hidden, so it is the
    // one that passed the check.
    UpdateJob::Choices choices;
    choices.ipAddress = addressText();
    choices.firmware = CB_Firmware->isChecked();
    choices.readFirmware = CB_Read_Firm->isChecked();
    choices.configuration = CB_Conf->isChecked();
    choices.readConfiguration = CB_Read_Conf->isChecked();
    QString error;
    // The job goes to AppDir, while MasterDir and ProjectDir give the folders of the firmware and
    // configuration images.
    if (UpdateJob::save(state.AppDir, choices, {state.MasterDir, state.ProjectDir}, &error))
        return true;
    ctx_.messages.error(this, error);
    return false;
}

void TFBootTCP::LbButton4Click()
{
    // One update at a time per program folder, whether started here or by the command-line tool.
    const UpdateJob::JobLock lock = UpdateJob::lockJob(ctx_.state.AppDir);
    if (!lock.ok()) {
        ctx_.messages.error(this, lock.error);
        return;
    }
    // A job that was not written must not run: the updater would carry out the previous one.
    if (!Compile_XML_Parameter())
        return;
    const UpdateJob::UpdaterCommand updater =
        UpdateJob::updaterCommand(ctx_.state.AppDir, ctx_.state.ShippedUpdaterDir, QString());
    // Only a launch that did not start is reported, and the dialog stays open whatever the
    // outcome.
    const LaunchOutcome outcome = startProgram_(updater.program, updater.parameters, false);
    if (outcome.kind == LaunchOutcome::Kind::NotStarted)
        ctx_.messages.error(this, QStringLiteral("The updater %1 could not be started: %2")
                                      .arg(QDir::toNativeSeparators(updater.program), outcome.error));
}
