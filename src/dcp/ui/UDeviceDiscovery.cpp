/*
 * A dialog in which the user picks a wired interface, runs an Identify, and then flashes, renames
 * or re-addresses the selected device, or hands its address back to a caller. The transport comes
 * from setup_.makeTransport and is opened lazily by ensureOpen. The step to run once opening
 * succeeds is queued in afterOpen_. Client answers fill a DcpDeviceModel, which a case-insensitive
 * sort/filter proxy shows in the table. Each set request stores its follow-up in afterSet_, and
 * onSetFinished runs it once. updateButtons disables every action while the client is busy or an
 * open is pending. DcpAssignDialog collects the new name or address and validates it before OK is
 * enabled.
 */
#include "dcp/ui/UDeviceDiscovery.h"

#include "dcp/DcpTexts.h"
#include "dcp/ui/DcpDeviceModel.h"
#include "params/ParGen.h"
#include "platform/IcmpPacket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The shared texts are stored as Latin-1 C strings.
QString fixed(const char *text)
{
    return QString::fromLatin1(text);
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(fixed(text), parent);
    b->setObjectName(QLatin1String(name));
    // Turning off auto-default keeps the Return key in the filter field from triggering these
    // buttons.
    b->setAutoDefault(false);
    return b;
}

// Each tick adds 50 ms to the bar. For example, a 3000 ms identify timeout fills the bar in 60
// ticks.
constexpr int ProgressTickMs = 50;

} // namespace

DeviceDiscoveryDialog::DeviceDiscoveryDialog(AppContext &context, Setup setup, QWidget *parent)
    : QDialog(parent), ctx_(context), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("FDeviceDiscovery"));
    setWindowTitle(fixed(DcpTexts::Title));
    resize(900, 420);

    E_Interface = new QComboBox(this);
    E_Interface->setObjectName(QStringLiteral("E_Interface"));
    E_Interface->addItems(setup_.interfaces);
    E_Interface->setMinimumContentsLength(12);
    Btn_Identify = button(this, "Btn_Identify", DcpTexts::Identify);
    PB_Identify = new QProgressBar(this);
    PB_Identify->setObjectName(QStringLiteral("PB_Identify"));
    PB_Identify->setTextVisible(false);
    // The bar's range is in milliseconds, so the elapsed time can be used as its value directly.
    PB_Identify->setRange(0, setup_.identifyTimeoutMs);
    PB_Identify->setValue(0);
    E_Filter = new QLineEdit(this);
    E_Filter->setObjectName(QStringLiteral("E_Filter"));
    E_Filter->setClearButtonEnabled(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(fixed(DcpTexts::Interface), this));
    top->addWidget(E_Interface);
    top->addWidget(Btn_Identify);
    top->addWidget(PB_Identify, 1);
    top->addSpacing(12);
    top->addWidget(new QLabel(fixed(DcpTexts::Filter), this));
    top->addWidget(E_Filter, 1);

    model_ = new DcpDeviceModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // A column of -1 makes the filter text match in any column.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
    G_Devices = new QTableView(this);
    G_Devices->setObjectName(QStringLiteral("G_Devices"));
    G_Devices->verticalHeader()->hide();
    G_Devices->setModel(proxy_);
    G_Devices->setSortingEnabled(true);
    G_Devices->sortByColumn(DcpDeviceModel::Mac, Qt::AscendingOrder);
    G_Devices->setSelectionBehavior(QAbstractItemView::SelectRows);
    G_Devices->setSelectionMode(QAbstractItemView::SingleSelection);
    G_Devices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G_Devices->horizontalHeader()->setStretchLastSection(true);
    // One width for each column, in the order of the Column enum.
    const int widths[DcpDeviceModel::ColumnCount] = {130, 170, 105, 105, 105, 62, 70, 90};
    for (int c = 0; c < DcpDeviceModel::ColumnCount; ++c)
        G_Devices->setColumnWidth(c, widths[c]);

    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setWordWrap(true);
    L_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Btn_Flash = button(this, "Btn_Flash", DcpTexts::FlashLed);
    Btn_AssignName = button(this, "Btn_AssignName", DcpTexts::AssignName);
    Btn_AssignAddress = button(this, "Btn_AssignAddress", DcpTexts::AssignAddress);
    Btn_UseAddress = button(this, "Btn_UseAddress", DcpTexts::UseAddress);
    // Hidden until offerAddressChoice supplies a callback.
    Btn_UseAddress->hide();
    Btn_Close = button(this, "Btn_Close", DcpTexts::Close);
    auto *actions = new QHBoxLayout;
    actions->addWidget(Btn_Flash);
    actions->addWidget(Btn_AssignName);
    actions->addWidget(Btn_AssignAddress);
    actions->addStretch(1);
    actions->addWidget(Btn_UseAddress);
    actions->addWidget(Btn_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(G_Devices, 1);
    layout->addWidget(L_Status);
    layout->addLayout(actions);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(ProgressTickMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        progressElapsed_ += ProgressTickMs;
        // The value is clamped at the timeout so the bar never goes past full before
        // identifyFinished arrives.
        PB_Identify->setValue(qMin(progressElapsed_, setup_.identifyTimeoutMs));
    });
    connect(Btn_Identify, &QPushButton::clicked, this, &DeviceDiscoveryDialog::Btn_Identify_Click);
    connect(Btn_Flash, &QPushButton::clicked, this, &DeviceDiscoveryDialog::Btn_Flash_Click);
    connect(Btn_AssignName, &QPushButton::clicked, this, &DeviceDiscoveryDialog::Btn_AssignName_Click);
    connect(Btn_AssignAddress, &QPushButton::clicked, this, &DeviceDiscoveryDialog::Btn_AssignAddress_Click);
    connect(Btn_UseAddress, &QPushButton::clicked, this, &DeviceDiscoveryDialog::Btn_UseAddress_Click);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(E_Filter, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
    // This must be connected after setModel, because setModel gives the view a new selection
    // model.
    connect(G_Devices->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DeviceDiscoveryDialog::updateButtons);
    connect(E_Interface, &QComboBox::currentIndexChanged, this, &DeviceDiscoveryDialog::updateButtons);

    // With no interfaces, the combo box is empty and Identify stays disabled.
    showStatus(fixed(setup_.interfaces.isEmpty() ? DcpTexts::NoInterface : DcpTexts::ChooseInterface));
    updateButtons();
}

DeviceDiscoveryDialog::~DeviceDiscoveryDialog() = default;

// Keeps interfaces that are up, not loopback, and of Ethernet type, using their system names. The
// result is an empty list when there are none.
QStringList DeviceDiscoveryDialog::cableInterfaces()
{
    QStringList names;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : all) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsLoopBack) && (flags & QNetworkInterface::IsUp) &&
            i.type() == QNetworkInterface::Ethernet)
            names.append(i.name());
    }
    return names;
}

void DeviceDiscoveryDialog::offerAddressChoice(std::function<void(const QString &)> chosen)
{
    addressChosen_ = std::move(chosen);
    // An empty function hides the button again.
    Btn_UseAddress->setVisible(bool(addressChosen_));
    updateButtons();
}

void DeviceDiscoveryDialog::showStatus(const QString &text, bool problem)
{
    L_Status->setText(text);
    L_Status->setStyleSheet(problem ? QStringLiteral("color: #b00020;") : QString());
}

void DeviceDiscoveryDialog::updateButtons()
{
    // No client yet counts as idle. waiting means an open is still in progress.
    const bool idle = !client_ || !client_->busy();
    const bool waiting = afterOpen_ != nullptr;
    const bool chosen = selectedDevice().has_value();
    Btn_Identify->setEnabled(idle && !waiting && E_Interface->currentIndex() >= 0);
    E_Interface->setEnabled(idle && !waiting);
    for (QPushButton *b : {Btn_Flash, Btn_AssignName, Btn_AssignAddress})
        b->setEnabled(idle && !waiting && chosen);
    const auto device = selectedDevice();
    // Using an address also needs a device that reported a non-zero address.
    Btn_UseAddress->setEnabled(idle && !waiting && device && device->hasIp && device->ip.address != 0);
}

std::optional<Dcp::Device> DeviceDiscoveryDialog::selectedDevice() const
{
    const QModelIndexList rows = G_Devices->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // Selected rows are in proxy order, so they are mapped back to model rows before the device is
    // looked up.
    return model_->device(proxy_->mapToSource(rows.first()).row());
}

void DeviceDiscoveryDialog::ensureOpen(std::function<void()> then)
{
    const QString name = E_Interface->currentText();
    // If the same interface is already open, the step runs at once without reopening.
    if (transport_ && transport_->isOpen() && openInterface_ == name) {
        then();
        return;
    }
    // The client holds a reference to the transport, so it is destroyed before the transport it
    // uses is replaced.
    client_.reset();
    transport_ = setup_.makeTransport();
    client_ = std::make_unique<DcpClient>(*transport_);
    openInterface_ = name;
    afterOpen_ = std::move(then);
    connect(transport_.get(), &DcpTransport::opened, this, [this] {
        // The step is taken out and cleared before it runs, so updateButtons no longer sees a
        // pending open.
        auto next = std::move(afterOpen_);
        afterOpen_ = nullptr;
        if (next)
            next();
        updateButtons();
    });
    connect(transport_.get(), &DcpTransport::failed, this, [this](const QString &message, bool denied) {
        afterOpen_ = nullptr;
        progressTimer_->stop();
        PB_Identify->setValue(0);
        showStatus(denied ? fixed(DcpTexts::NoPermission)
                          : fixed(DcpTexts::CannotOpen).arg(openInterface_, message),
                   true);
        // Forgetting the interface makes the next ensureOpen build a new transport, even for the
        // same name.
        openInterface_.clear();
        updateButtons();
    });
    connect(client_.get(), &DcpClient::deviceFound, this, [this](const Dcp::Device &device) {
        // A repeated answer from the same MAC replaces its row rather than adding a second one.
        model_->put(device);
        showStatus(fixed(DcpTexts::Identifying).arg(openInterface_).arg(model_->rowCount()));
    });
    connect(client_.get(), &DcpClient::identifyFinished, this, [this](const QList<Dcp::Device> &devices) {
        progressTimer_->stop();
        PB_Identify->setValue(PB_Identify->maximum());
        showStatus(devices.isEmpty() ? fixed(DcpTexts::NoneFound).arg(openInterface_)
                                     : fixed(DcpTexts::Found).arg(devices.size()).arg(openInterface_));
        updateButtons();
    });
    connect(client_.get(), &DcpClient::setFinished, this, &DeviceDiscoveryDialog::onSetFinished);
    showStatus(fixed(DcpTexts::Opening).arg(name));
    updateButtons();
    // open comes after all the connections so that an opened or failed signal is never missed.
    transport_->open(name);
}

void DeviceDiscoveryDialog::Btn_Identify_Click()
{
    ensureOpen([this] { startIdentify(); });
}

void DeviceDiscoveryDialog::startIdentify()
{
    model_->clear();
    progressElapsed_ = 0;
    PB_Identify->setValue(0);
    // If identify refuses to start, the cleared table and empty bar stay as they are and no
    // progress is shown.
    if (!client_->identify(setup_.identifyTimeoutMs))
        return;
    progressTimer_->start();
    showStatus(fixed(DcpTexts::Identifying).arg(openInterface_).arg(0));
    updateButtons();
}

void DeviceDiscoveryDialog::onSetFinished(const DcpClient::Answer &answer)
{
    // The follow-up is taken out first, so it runs only once even if another answer arrives later.
    auto after = std::move(afterSet_);
    afterSet_ = nullptr;
    updateButtons();
    if (after)
        after(answer);
}

// Returns the station name (lower-cased), address, mask and gateway from the parameter file. Each
// of the last three is built from four keys joined with dots. All four values are empty when there
// is no file, the configuration is not active, or reading fails.
QStringList DeviceDiscoveryDialog::configurationValues() const
{
    using ParGen::Key;
    if (ctx_.state.ParGenFile.isEmpty() || !ctx_.state.configurationActive())
        return {QString(), QString(), QString(), QString()};
    const ParGen::ReadResult read = ParGen::readParGen(ctx_.state.ParGenFile, ParGen::Reader::Dialog);
    if (read.status != ParGen::ReadResult::Status::Read)
        return {QString(), QString(), QString(), QString()};
    // If the four parts are empty, the result is "...", which Btn_AssignAddress_Click treats as no
    // value.
    const auto dotted = [&read](Key a, Key b, Key c, Key d) {
        return QStringList{read.text(a), read.text(b), read.text(c), read.text(d)}.join(u'.');
    };
    return {read.text(Key::PROFINET_NAME_STA).toLower(),
            dotted(Key::PROFINET_IP1, Key::PROFINET_IP2, Key::PROFINET_IP3, Key::PROFINET_IP4),
            dotted(Key::PROFINET_SM1, Key::PROFINET_SM2, Key::PROFINET_SM3, Key::PROFINET_SM4),
            dotted(Key::PROFINET_GAT1, Key::PROFINET_GAT2, Key::PROFINET_GAT3, Key::PROFINET_GAT4)};
}

void DeviceDiscoveryDialog::Btn_Flash_Click()
{
    const auto device = selectedDevice();
    if (!device)
        return;
    const QString mac = Dcp::macText(device->mac);
    if (!ctx_.messages.question(this, fixed(DcpTexts::ConfirmFlash).arg(mac),
                                Messages::QuestionIcon::Confirmation))
        return;
    // The follow-up is set before sending so that onSetFinished finds it. Any answer other than
    // Accepted is shown as a problem.
    afterSet_ = [this, mac](const DcpClient::Answer &answer) {
        showStatus(fixed(DcpTexts::Answer).arg(mac, answer.text),
                   answer.outcome != DcpClient::Outcome::Accepted);
    };
    client_->signal(device->mac, setup_.setTimeoutMs);
    showStatus(fixed(DcpTexts::Sending).arg(mac));
    updateButtons();
}

void DeviceDiscoveryDialog::Btn_AssignName_Click()
{
    const auto device = selectedDevice();
    if (!device)
        return;
    const QStringList offered = configurationValues();
    // Offers the configured name when there is one, and otherwise the device's current name.
    DcpAssignDialog form(DcpAssignDialog::Kind::Name,
                         {offered[0].isEmpty() ? QString::fromLatin1(device->stationName) : offered[0]},
                         this);
    if (form.exec() != QDialog::Accepted)
        return;
    const QString name = form.values().value(0);
    const QString mac = Dcp::macText(device->mac);
    // Permanent leaves this text empty, so the question ends right after the name.
    const QString until = form.permanent() ? QString() : fixed(DcpTexts::UntilPowerCycle);
    if (!ctx_.messages.question(this, fixed(DcpTexts::ConfirmName).arg(mac, name, until),
                                Messages::QuestionIcon::Warning))
        return;
    // The row is copied before sending. On Accepted, the new name is written into the copy and put
    // back, so the table changes without a new Identify.
    Dcp::Device changed = *device;
    afterSet_ = [this, mac, changed, name](const DcpClient::Answer &answer) mutable {
        const bool ok = answer.outcome == DcpClient::Outcome::Accepted;
        showStatus(fixed(DcpTexts::Answer).arg(mac, answer.text), !ok);
        if (ok) {
            changed.hasStationName = true;
            changed.stationName = name.toLatin1();
            model_->put(changed);
        }
    };
    client_->setStationName(device->mac, name.toLatin1(),
                            form.permanent() ? Dcp::Storage::Permanent : Dcp::Storage::Temporary,
                            setup_.setTimeoutMs);
    showStatus(fixed(DcpTexts::Sending).arg(mac));
    updateButtons();
}

void DeviceDiscoveryDialog::Btn_AssignAddress_Click()
{
    const auto device = selectedDevice();
    if (!device)
        return;
    // mid(1) drops the name, leaving the address, mask and gateway.
    QStringList offered = configurationValues().mid(1);
    // With no configured address, the device's current values are offered instead. These are
    // all-zero text if it reported no IP.
    if (offered[0].isEmpty() || offered[0] == QLatin1String("..."))
        offered = {Dcp::ipv4Text(device->ip.address), Dcp::ipv4Text(device->ip.mask),
                   Dcp::ipv4Text(device->ip.gateway)};
    DcpAssignDialog form(DcpAssignDialog::Kind::Address, offered, this);
    if (form.exec() != QDialog::Accepted)
        return;
    const QStringList v = form.values();
    // The OK button is enabled only while problem() finds that all three fields parse.
    const Dcp::Ipv4Suite suite{*IcmpPacket::parseIpv4(v[0]), *IcmpPacket::parseIpv4(v[1]),
                               *IcmpPacket::parseIpv4(v[2])};
    const QString mac = Dcp::macText(device->mac);
    const QString until = form.permanent() ? QString() : fixed(DcpTexts::UntilPowerCycle);
    if (!ctx_.messages.question(this, fixed(DcpTexts::ConfirmAddress).arg(mac, v[0], v[1], v[2], until),
                                Messages::QuestionIcon::Warning))
        return;
    Dcp::Device changed = *device;
    afterSet_ = [this, mac, changed, suite](const DcpClient::Answer &answer) mutable {
        const bool ok = answer.outcome == DcpClient::Outcome::Accepted;
        showStatus(fixed(DcpTexts::Answer).arg(mac, answer.text), !ok);
        if (ok) {
            changed.hasIp = true;
            changed.ip = suite;
            // The conflict mark is cleared along with the new address, so the red cell goes away.
            changed.ipConflict = false;
            model_->put(changed);
        }
    };
    client_->setIp(device->mac, suite, form.permanent() ? Dcp::Storage::Permanent : Dcp::Storage::Temporary,
                   setup_.setTimeoutMs);
    showStatus(fixed(DcpTexts::Sending).arg(mac));
    updateButtons();
}

void DeviceDiscoveryDialog::Btn_UseAddress_Click()
{
    const auto device = selectedDevice();
    if (!device || !addressChosen_)
        return;
    // The chosen address goes to the caller first, then the dialog closes as accepted.
    addressChosen_(Dcp::ipv4Text(device->ip.address));
    accept();
}

// Shows one field for a station name, or three for address, mask and gateway. values() returns
// them in that order.
DcpAssignDialog::DcpAssignDialog(Kind kind, const QStringList &values, QWidget *parent)
    : QDialog(parent), kind_(kind)
{
    setObjectName(QStringLiteral("FDcpAssign"));
    setWindowTitle(fixed(kind == Kind::Name ? DcpTexts::AssignNameTitle : DcpTexts::AssignAddressTitle));
    auto *form = new QFormLayout;
    const char *labels[] = {DcpTexts::Address, DcpTexts::Mask, DcpTexts::Gateway};
    const char *names[] = {"E_Address", "E_Mask", "E_Gateway"};
    const int count = kind == Kind::Name ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        auto *edit = new QLineEdit(values.value(i), this);
        edit->setObjectName(QLatin1String(kind == Kind::Name ? "E_StationName" : names[i]));
        edit->setMinimumWidth(260);
        form->addRow(fixed(kind == Kind::Name ? DcpTexts::StationName : labels[i]), edit);
        edits_.append(edit);
    }
    C_Permanent = new QCheckBox(fixed(DcpTexts::Permanent), this);
    C_Permanent->setObjectName(QStringLiteral("C_Permanent"));
    // Permanent storage is the default choice.
    C_Permanent->setChecked(true);
    L_Problem = new QLabel(this);
    L_Problem->setObjectName(QStringLiteral("L_Problem"));
    L_Problem->setWordWrap(true);
    L_Problem->setStyleSheet(QStringLiteral("color: #b00020;"));
    auto *buttons = new QDialogButtonBox(this);
    Btn_OK = buttons->addButton(fixed(DcpTexts::Ok), QDialogButtonBox::AcceptRole);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    buttons->addButton(fixed(DcpTexts::Cancel), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(C_Permanent);
    layout->addWidget(L_Problem);
    layout->addWidget(buttons);

    const auto check = [this] {
        const QString why = problem();
        L_Problem->setText(why);
        // OK stays disabled as long as problem() returns a reason, which is shown in red.
        Btn_OK->setEnabled(why.isEmpty());
    };
    for (QLineEdit *edit : std::as_const(edits_)) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, check](const QString &text) {
            // Station names are forced to lower case. The cursor is put back because setText moves
            // it to the end.
            if (kind_ == Kind::Name && text != text.toLower()) {
                const int at = edit->cursorPosition();
                edit->setText(text.toLower());
                edit->setCursorPosition(at);
            }
            check();
        });
    }
    // The first check runs at once, so invalid prefilled values disable OK before any edit.
    check();
}

QStringList DcpAssignDialog::values() const
{
    QStringList v;
    for (const QLineEdit *edit : edits_)
        v.append(edit->text().trimmed());
    return v;
}

bool DcpAssignDialog::permanent() const
{
    return C_Permanent->isChecked();
}

QString DcpAssignDialog::problem() const
{
    const QStringList v = values();
    if (kind_ == Kind::Name)
        return Dcp::stationNameProblem(v[0]);
    // The first field that fails to parse is named in the message; the others are not checked.
    for (const QString &text : v) {
        if (!IcmpPacket::parseIpv4(text))
            return fixed(DcpTexts::BadAddress).arg(text);
    }
    return {};
}
