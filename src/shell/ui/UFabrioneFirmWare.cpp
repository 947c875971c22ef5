/*
 * Builds the configurator's main window: the title, the numbered step rows and icon buttons, the
 * settings read into the shared Comon state, the language texts and the choice of active
 * configuration. The constructor runs FormCreate before Create_Dialogs, so the dialogs are made
 * after the texts load; some editors wait for their first request. Every button reaches
 * Btn_SNMP_MIB_Click. It handles the icon buttons and New/Open itself and runs the other steps
 * from stepActions_ only while a configuration is active. closeEvent writes the settings back, and
 * Timer_Update schedules the new-version check.
 */
#include "shell/ui/UFabrioneFirmWare.h"

#include "advanced/ui/UAdvanceFunctions.h"
#include "common/Product.h"
#include "dcp/HelperDcpTransport.h"
#include "dcp/ui/UDeviceDiscovery.h"
#include "descriptions/ui/DescriptionSteps.h"
#include "gsdml/ui/UProfinetFileName.h"
#include "image/USaveBincc.h"
#include "mbus/ui/UScanDecode.h"
#include "mbus/ui/UMeter_Bus.h"
#include "params/ui/UParGen.h"
#include "shell/Configurations.h"
#include "shell/Settings.h"
#include "shell/ui/UAbout.h"
#include "shell/ui/UNew_Project.h"
#include "shell/ui/UOpenConf.h"
#include "tables/ConfigurationFiles.h"
#include "tables/SetAccess.h"
#include "tables/ui/USetAccess.h"
#include "texts/ui/FormStyle.h"
#include "texts/ui/USoftOptions.h"
#include "update/ui/UBootTCP.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Pairs a hidden variant button's object name with the index in state_.texts of its caption, which
// Set_Lang reads.
struct VariantButton {
    const char *name;
    int captionText;
};

// The buttons of the other variants, with the text each caption takes. They stay hidden in this variant.
constexpr VariantButton VariantButtons[] = {
    {"Btn_CAN_Rec_Frame", 22},      {"Btn_CAN_Send_Frame", 23},  {"Btn_CAN_Rec_Info", 24},
    {"Btn_CAN_Send_Info", 25},      {"Btn_DNet_Net", 26},        {"Btn_DNet_Offset", 27},
    {"Btn_ModM_SetAccess", 28},     {"Btn_J1939_Rec_Frame", 29}, {"Btn_J1939_Send_Frame", 30},
    {"Btn_NMEA_Rec_Frame", 31},     {"Btn_NMEA_Send_Frame", 32}, {"Btn_SDO_Server_CANopen", 33},
    {"Btn_SDO_Client_CANopen", 34}, {"Btn_PDO_CANopen", 35},     {"Btn_MBus", 36},
    {"Btn_PROFIBUS_GSD", 37},       {"Btn_CANopen_EDS", 899},    {"Btn_DMX_Default", 940},
    {"Btn_SNMP_Trap", 961},         {"Btn_SNMP_MIB", 962},       {"Btn_ScanDecode", 972},
};

// Top of the first step row and the distance between rows, in pixels. Row i sits at 112 + 44·i, so
// the fourth row (i = 3) is at 244.
constexpr int StepRowTop = 112;
constexpr int StepRowPitch = 44;

} // namespace

TFFabrioneFirmWare::TFFabrioneFirmWare(AppContext &context, QWidget *parent)
    : QWidget(parent), memberEditors(context, this), ctx_(context), state_(context.state)
{
    setObjectName(QStringLiteral("FFabrioneFirmWare"));
    // FormCreate must run first: the dialogs made by Create_Dialogs take the texts that FormCreate
    // loads.
    FormCreate();
    Create_Dialogs();
}

TFFabrioneFirmWare::~TFFabrioneFirmWare() = default;

void TFFabrioneFirmWare::FormCreate()
{
    // The table is emptied before the widgets exist. Set_Lang at the end fills them once
    // Load_Language has refilled it.
    state_.texts.clear();
    layOutControls();

    // mkpath creates any missing parents and does nothing to a folder that already exists, so
    // repeated starts need no check; its result is not used.
    for (const QString &dir : {state_.MasterDir, state_.ProjectsDir, state_.LanguageDir})
        QDir().mkpath(dir);

    // Each field read here is copied into state_, and Save_Setting writes the same seven fields
    // back.
    const Settings settings = readSettings(state_.AppDir + QLatin1Char('/') + SettingsFileName);
    state_.ProjectName = settings.projectName;
    state_.LastIpAddress = settings.lastIpAddress;
    state_.LanguageName = settings.languageName;
    state_.InternetEnabled = settings.internetEnabled;
    state_.UpdateCheckEnabled = settings.updateCheckEnabled;
    state_.JumpFieldTables = settings.jumpFieldTables;
    state_.DoubleClickAutoSize = settings.doubleClickAutoSize;

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    // The first check comes FirstCheckInterval (60000 ms, one minute) after start, and
    // Timer_UpdateTimer later switches to the longer interval. switchUpdateTimer starts the timer
    // only if both internet flags read just above are on, which is why it follows the settings.
    Timer_Update->setInterval(FirstCheckInterval);
    connect(Timer_Update, &QTimer::timeout, this, &TFFabrioneFirmWare::Timer_UpdateTimer);
    switchUpdateTimer();

    state_.MainTitle = Product::MainTitle;
    state_.SoftwareCode = Product::SoftwareCode;
    state_.ProductDescription = Product::ProductDescription;
    setWindowTitle(state_.MainTitle);
    L_SW_Code->setText(state_.SoftwareCode);
    L_SW_Code->adjustSize();
    L_SW_Desc->setText(state_.ProductDescription);
    L_SW_Desc->adjustSize();

    const LanguageLoad load =
        Load_Language(state_.LanguageDir, state_.LanguageName, state_.texts, state_.ShippedLanguageDir);
    // The name returned by the load replaces the one from the settings, so a later Save_Setting
    // writes that name.
    state_.LanguageName = load.languageName;
    // The error is shown through a zero-delay timer, so the message box opens once the event loop
    // runs, not while the window is still being built.
    if (!load.error.isEmpty())
        QTimer::singleShot(0, this, [this, error = load.error] { ctx_.messages.error(this, error); });

    const QString remembered = state_.ProjectsDir + QLatin1Char('/') + state_.ProjectName;
    // A hand-edited settings file may name anything; only a folder directly under PROJECTS is a
    // configuration.
    const bool activate = !state_.ProjectName.isEmpty() && !leavesTheFolder(state_.ProjectName) &&
                          QFileInfo(remembered).isDir();
    // A name for which leavesTheFolder is true, or one naming a file rather than a folder, leaves
    // ProjectDir empty while ProjectName keeps the stored value.
    state_.ProjectDir = activate ? remembered : QString();

    // Set_Lang also refreshes the configuration labels, so it must follow the choice of
    // ProjectDir. Set_Files then runs assignConfigurationFiles on the state as just set.
    Set_Lang();
    Set_Files();
    state_.RowClipboard.clear();
}

void TFFabrioneFirmWare::Create_Dialogs()
{
    // Every dialog is created once, in this order, after the main window has loaded the texts.
    FNew_Project = new TFNew_Project(
        ctx_, [this] { Set_Files(); }, this);
    FOpenConf = new TFOpenConf(ctx_, this);
    FAbout = new TFAbout(ctx_, this);
    FParGen = new TFParGen(ctx_, this);
    // The boot dialog gets Start_Program as its way to launch external programs, and a device
    // finder that borrows the shared discovery dialog.
    FBootTCP = new TFBootTCP(
        ctx_,
        [this](const QString &NomeSW, const QString &Parameter, bool tipo) {
            return Start_Program(NomeSW, Parameter, tipo);
        },
        this);
    // The chosen-address callback is offered only for the length of this exec and is withdrawn
    // afterwards, so it does not stay attached when the dialog is later opened from Btn_Devices.
    FBootTCP->setDeviceFinder([this](QWidget *, std::function<void(const QString &)> chosen) {
        DeviceDiscoveryDialog *finder = deviceDiscovery();
        finder->offerAddressChoice(std::move(chosen));
        finder->exec();
        finder->offerAddressChoice(nullptr);
    });
    // This function stays empty until this line; Update_Device checks it before calling it.
    showUpdateDialog = [this] { FBootTCP->exec(); };
    FProfinetFileName = new TFProfinetFileName(ctx_, this);
    // Options gets two callbacks: one gives every window the current texts, the other re-runs
    // switchUpdateTimer.
    FSoftOptions = new TFSoftOptions(
        ctx_, [this] { Change_Language(); }, [this] { switchUpdateTimer(); }, this);
    FSoftOptions->openAdvanceFunctions = [this] { advanceFunctions()->exec(); };
    // The editors of other variants, which this variant never shows, are created when first asked for
    // (setAccessEditor(), advanceFunctions(), meterBusEditor()): their 1024-row grids would otherwise cost
    // the start-up more than the whole main window. Created late, they take the texts of that moment.
}

DeviceDiscoveryDialog *TFFabrioneFirmWare::deviceDiscovery()
{
    // The interface list and transport factory are set once, when the dialog is first made; each
    // later call returns that same dialog.
    if (!FDeviceDiscovery) {
        DeviceDiscoveryDialog::Setup setup;
        setup.interfaces = DeviceDiscoveryDialog::cableInterfaces();
        setup.makeTransport = [] { return std::make_unique<HelperDcpTransport>(); };
        FDeviceDiscovery = new DeviceDiscoveryDialog(ctx_, std::move(setup), this);
    }
    return FDeviceDiscovery;
}

TFSetAccess *TFFabrioneFirmWare::setAccessEditor()
{
    if (!FSetAccess)
        FSetAccess = new TFSetAccess(ctx_, this);
    return FSetAccess;
}

TFMeter_Bus *TFFabrioneFirmWare::meterBusEditor()
{
    if (!FMeter_Bus)
        FMeter_Bus = new TFMeter_Bus(ctx_, this);
    return FMeter_Bus;
}

TFTableEditor *TFFabrioneFirmWare::tableEditor(const TableFamily::Member &member)
{
    // Matched by address, not by class name: only the object returned by SetAccess::description()
    // goes to TFSetAccess. Any other member goes to memberEditors, and qobject_cast gives null if
    // that editor is not a TFTableEditor.
    if (&member == &SetAccess::description())
        return setAccessEditor();
    return qobject_cast<TFTableEditor *>(memberEditors.editor(member.className));
}

TFAdvanceFunctions *TFFabrioneFirmWare::advanceFunctions()
{
    if (!FAdvanceFunctions)
        FAdvanceFunctions = new TFAdvanceFunctions(ctx_, this);
    return FAdvanceFunctions;
}

TFScanDecode *TFFabrioneFirmWare::scanDecode()
{
    // Its scanner thread is made with it: on first use, never at start-up.
    if (!FScanDecode)
        FScanDecode = new TFScanDecode(ctx_, this);
    return FScanDecode;
}

void TFFabrioneFirmWare::Scan_Decode()
{
    // When the network file already exists, the user is asked first with text 973, and declining
    // returns before the window is touched.
    if (QFileInfo::exists(state_.MBusNetworkFile) &&
        !ctx_.messages.question(this, state_.texts[973], Messages::QuestionIcon::Warning))
        return;
    TFScanDecode *window = scanDecode();
    // The fields are set on every opening, since the window is made once and reused.
    window->XML_Code_Dev = 0;
    window->FileName_MBus = state_.MBusNetworkFile;
    window->Form_Type = 0;
    window->exec();
}

void TFFabrioneFirmWare::Change_Language()
{
    // The order in which windows take the new texts; windows of later steps join it where they belong.
    // After the family's list come the DMX default values, Scan & Decode and its three small dialogs;
    // only About keeps its fixed English.
    const auto member = [this](const char *className) {
        // Uses existing(), not editor(). Entries that come back null are skipped below.
        return memberEditors.existing(QLatin1StringView(className));
    };
    const QList<LanguageAware *> windows = {this,
                                            FProfinetFileName,
                                            FBootTCP,
                                            FNew_Project,
                                            FOpenConf,
                                            FParGen,
                                            FSoftOptions,
                                            member("TFReceiveNMEA"),
                                            member("TFTransmitNMEA"),
                                            FSetAccess,
                                            member("TFCAN_Rec_Frames"),
                                            member("TFCAN_Send_Frame"),
                                            member("TF_Rec_Info"),
                                            member("TF_Sen_Info"),
                                            member("TFSet_PDO_Access"),
                                            member("TFSet_SDO_Client_Access"),
                                            member("TFSet_SDO_Server_Access"),
                                            member("TFDefOffset"),
                                            member("TFDNet"),
                                            member("TFReceiveJ1939"),
                                            member("TFTransmitJ1939"),
                                            FAdvanceFunctions,
                                            FMeter_Bus,
                                            member("TFModbus_TCP_Master_Set_Access"),
                                            member("TFSNMP_Trap_Access"),
                                            member("TFDMXDefVal"),
                                            FScanDecode};
    // Windows made lazily and not yet created are null here and are skipped; they take the texts
    // of the moment they are created.
    for (LanguageAware *window : windows)
        if (window)
            window->Set_Lang();
}

QPushButton *TFFabrioneFirmWare::addStepButton(const char *name, int left, int top)
{
    // Each step button is 170 × 36 and is registered by name for the lookups in layOutControls. It
    // is connected to the single dispatcher Btn_SNMP_MIB_Click.
    QPushButton *button = FormStyle::addFlatButton(this, name, left, top, 170, 36);
    buttonsByName_.insert(QLatin1String(name), button);
    connect(button, &QPushButton::clicked, this, &TFFabrioneFirmWare::Btn_SNMP_MIB_Click);
    return button;
}

void TFFabrioneFirmWare::layOutControls()
{
    using FormStyle::Glyph;
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const FormStyle::TitlePanel title = FormStyle::addTitlePanel(this, QString());
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    L_Begin = FormStyle::addLabel(this, "L_Begin", 16, 84);
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setFrameShadow(QFrame::Plain);
    FormStyle::setTextColour(Shape2, QColor(150, 150, 150));
    L_Name_Conf = FormStyle::addLabel(this, "L_Name_Conf", 87, 75);
    L_Name_Conf_L2 = FormStyle::addLabel(this, "L_Name_Conf_L2", 87, 88);
    FormStyle::setTextColour(L_Name_Conf_L2, QColor(20, 70, 140));
    QFont bold = L_Name_Conf_L2->font();
    bold.setBold(true);
    L_Name_Conf_L2->setFont(bold);

    Btn_Info = FormStyle::addFlatButton(this, "Btn_Info", 516, 8, 50, 50, FormStyle::glyph(Glyph::Info, 40));
    Btn_Opz = FormStyle::addFlatButton(this, "Btn_Opz", 574, 8, 50, 50, FormStyle::glyph(Glyph::Options, 40));
    Btn_Close =
        FormStyle::addFlatButton(this, "Btn_Close", 632, 8, 50, 50, FormStyle::glyph(Glyph::Close, 40));
    Btn_Devices =
        FormStyle::addFlatButton(this, "Btn_Devices", 458, 8, 50, 50, FormStyle::glyph(Glyph::Devices, 40));
    Btn_Devices->setToolTip(QStringLiteral("Devices on the network"));
    // The icon buttons share the dispatcher with the step buttons, which handles them before
    // checking for an active configuration, so they work without one.
    for (QPushButton *icon : {Btn_Devices, Btn_Info, Btn_Opz, Btn_Close}) {
        buttonsByName_.insert(icon->objectName(), icon);
        connect(icon, &QPushButton::clicked, this, &TFFabrioneFirmWare::Btn_SNMP_MIB_Click);
    }

    for (int i = 0; i < 8; ++i) {
        L_Step[i] = FormStyle::addLabel(this, QStringLiteral("L_Step_%1").arg(i + 1).toLatin1().constData(),
                                        16, StepRowTop + 16 + StepRowPitch * i);
        // Only the first four step labels are shown; all eight exist so that Set_Lang can give
        // each its text.
        L_Step[i]->setVisible(i < 4);
    }

    Btn_New = addStepButton("Btn_New", 80, StepRowTop);
    Btn_Open = addStepButton("Btn_Open", 258, StepRowTop);
    Btn_Prm_Gen = addStepButton("Btn_Prm_Gen", 80, StepRowTop + StepRowPitch);
    Btn_PROFINET_XML = addStepButton("Btn_PROFINET_XML", 80, StepRowTop + 2 * StepRowPitch);
    Btn_CreateBin = addStepButton("Btn_CreateBin", 80, StepRowTop + 3 * StepRowPitch);
    Btn_New->setIcon(FormStyle::glyph(Glyph::New));
    Btn_Open->setIcon(FormStyle::glyph(Glyph::Open));
    Btn_Prm_Gen->setIcon(FormStyle::glyph(Glyph::Settings));
    Btn_PROFINET_XML->setIcon(FormStyle::glyph(Glyph::Document));
    Btn_CreateBin->setIcon(FormStyle::glyph(Glyph::Upload));
    for (QPushButton *step : {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_PROFINET_XML, Btn_CreateBin})
        step->setIconSize(QSize(26, 26));

    // The other variants' buttons keep their places in the family's design; none is ever shown here.
    int row = 0;
    // The GSD button gets its own place at (258, 300). The others fill one column at x 436, six
    // rows deep, wrapping to the top, and row advances only for non-GSD buttons. The first is at
    // 112, the sixth (Btn_DNet_Offset) at 332, and the seventh (Btn_ModM_SetAccess) back at 112.
    for (const VariantButton &variant : VariantButtons) {
        const bool gsd = qstrcmp(variant.name, "Btn_PROFIBUS_GSD") == 0;
        QPushButton *button =
            addStepButton(variant.name, gsd ? 258 : 436, gsd ? 300 : 112 + 44 * (row++ % 6));
        button->hide();
        variantButtons_.append(button);
    }

    // Placed on the fourth step row, at top 112 + 16 + 3·44 = 260.
    L_Zentiq = FormStyle::addLabel(this, "L_Zentiq", 565, StepRowTop + 16 + 3 * StepRowPitch);
    L_Zentiq->setTextFormat(Qt::RichText);
    // The host is HTML-escaped so markup characters show as text. The href is never followed,
    // because linkActivated opens Product::homePageUrl() whatever it holds.
    L_Zentiq->setText(QStringLiteral("<a href=\"home\" style=\"color: rgb(20, 70, 140);\">%1</a>")
                          .arg(QString(Product::MakerHost).toHtmlEscaped()));
    L_Zentiq->setCursor(Qt::PointingHandCursor);
    L_Zentiq->adjustSize();
    connect(L_Zentiq, &QLabel::linkActivated, this, [this] { L_ZentiqClick(); });

    LL_Update = FormStyle::addLabel(this, "LL_Update", 208, 19);
    LL_Update->setTextFormat(Qt::RichText);
    // External links stay off so a click reaches linkActivated, which opens the download page
    // itself. The label stays hidden until a newer version is reported.
    LL_Update->setOpenExternalLinks(false);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, [this] { LL_UpdateLinkClick(); });

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(10, StepRowTop + 3 * StepRowPitch + 51, 674, 1);
    Shape1->setAutoFillBackground(true);
    QPalette line = Shape1->palette();
    line.setColor(QPalette::Window, QColor(150, 150, 150));
    Shape1->setPalette(line);

    stepActions_.insert(Btn_New, [this] { Create_New_Project(); });
    stepActions_.insert(Btn_Open, [this] { Open_Project(); });
    stepActions_.insert(Btn_PROFINET_XML, [this] { PROFINET_XML(); });
    stepActions_.insert(Btn_Prm_Gen, [this] { FParGen->exec(); });
    stepActions_.insert(Btn_CreateBin, [this] { Update_Device(); });
    // Hidden in this variant; the editor's modal result changes nothing here.
    stepActions_.insert(buttonsByName_.value(QStringLiteral("Btn_ModM_SetAccess")),
                        [this] { setAccessEditor()->exec(); });
    stepActions_.insert(buttonsByName_.value(QStringLiteral("Btn_ScanDecode")), [this] { Scan_Decode(); });
    // Each member editor is looked up from memberEditors only when its button is clicked, not
    // here.
    for (const MemberButton &entry : MemberEditors::buttons())
        stepActions_.insert(buttonsByName_.value(QLatin1String(entry.button)),
                            [this, className = entry.className] { memberEditors.editor(className)->exec(); });
    stepActions_.insert(buttonsByName_.value(QStringLiteral("Btn_MBus")),
                        [this] { meterBusEditor()->exec(); });
    // The choosers start as the free functions of the same name. Each action reads the member when
    // clicked, so a replacement set after construction takes effect.
    chooseGsdFile = ::chooseGsdFile;
    stepActions_.insert(buttonsByName_.value(QStringLiteral("Btn_PROFIBUS_GSD")),
                        [this] { Build_GSD_File(ctx_, this, chooseGsdFile); });
    chooseEdsFile = ::chooseEdsFile;
    stepActions_.insert(buttonsByName_.value(QStringLiteral("Btn_CANopen_EDS")), [this] {
        Build_EDS_File(ctx_, this, chooseEdsFile, state_.PdoAccessFile, state_.SdoServerFile);
    });
    chooseMibFile = ::chooseMibFile;
    stepActions_.insert(buttonsByName_.value(QStringLiteral("Btn_SNMP_MIB")),
                        [this] { Build_MIB_File(ctx_, this, chooseMibFile); });
}

// Text indices: 0 for the intro, 1–8 for the step labels, 12–14 for the icon tooltips and 17–21
// for the step buttons. The hidden buttons use VariantButtons' own indices, and 9–11 go to the
// configuration labels.
void TFFabrioneFirmWare::Set_Lang()
{
    const TextTable &t = state_.texts;
    L_Begin->setText(t[0]);
    L_Begin->adjustSize();
    for (int i = 0; i < 8; ++i) {
        L_Step[i]->setText(t[1 + i]);
        L_Step[i]->adjustSize();
    }
    Btn_Info->setToolTip(t[12]);
    Btn_Opz->setToolTip(t[13]);
    Btn_Close->setToolTip(t[14]);
    Btn_New->setText(t[17]);
    Btn_Open->setText(t[18]);
    Btn_Prm_Gen->setText(t[19]);
    Btn_CreateBin->setText(t[20]);
    Btn_PROFINET_XML->setText(t[21]);
    // variantButtons_ was filled in VariantButtons order, so index i of both names the same
    // button.
    for (qsizetype i = 0; i < variantButtons_.size(); ++i)
        variantButtons_[i]->setText(t[VariantButtons[i].captionText]);
    updateConfigurationLabels();
}

void TFFabrioneFirmWare::updateConfigurationLabels()
{
    const TextTable &t = state_.texts;
    // Active: text 11 over the project name. Otherwise texts 9 and 10 fill both lines.
    if (state_.configurationActive()) {
        L_Name_Conf->setText(t[11]);
        L_Name_Conf_L2->setText(state_.ProjectName);
    } else {
        L_Name_Conf->setText(t[9]);
        L_Name_Conf_L2->setText(t[10]);
    }
    L_Name_Conf->adjustSize();
    L_Name_Conf_L2->adjustSize();
}

void TFFabrioneFirmWare::Set_Files()
{
    assignConfigurationFiles(state_);
}

bool TFFabrioneFirmWare::Save_Setting()
{
    Settings settings;
    settings.projectName = state_.ProjectName;
    settings.lastIpAddress = state_.LastIpAddress;
    settings.languageName = state_.LanguageName;
    settings.internetEnabled = state_.InternetEnabled;
    settings.updateCheckEnabled = state_.UpdateCheckEnabled;
    settings.jumpFieldTables = state_.JumpFieldTables;
    settings.doubleClickAutoSize = state_.DoubleClickAutoSize;
    QString error;
    // The outcome is kept in settingsWritten_ so that closeForTermination can return it after
    // close() has run closeEvent.
    settingsWritten_ = writeSettings(state_.AppDir + QLatin1Char('/') + SettingsFileName, settings, &error);
    if (settingsWritten_)
        return true;
    // During termination the error goes to the log rather than to a modal message box that would
    // wait for the user.
    if (terminating_)
        qCritical().noquote() << error;
    else
        ctx_.messages.error(this, error);
    return false;
}

bool TFFabrioneFirmWare::closeForTermination()
{
    // Set first, so the Save_Setting run by close() logs instead of opening a box.
    terminating_ = true;
    // Closes modal dialogs one after another. If a dialog is still the active modal after close(),
    // the loop stops instead of retrying it forever.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    close(); // writes the settings
    return settingsWritten_;
}

void TFFabrioneFirmWare::switchUpdateTimer()
{
    // A running timer keeps its countdown: pressing OK in Options must not put the next check off.
    if (state_.InternetEnabled && state_.UpdateCheckEnabled) {
        if (!Timer_Update->isActive())
            Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

void TFFabrioneFirmWare::closeEvent(QCloseEvent *event)
{
    // The close is accepted even when saving fails; the failure is only reported.
    Save_Setting();
    event->accept();
}

void TFFabrioneFirmWare::Btn_SNMP_MIB_Click()
{
    auto *sender = qobject_cast<QPushButton *>(QObject::sender());
    if (sender == Btn_New) {
        Create_New_Project();
    } else if (sender == Btn_Open) {
        Open_Project();
    } else if (sender == Btn_Close) {
        close();
    } else if (sender == Btn_Info) {
        FAbout->exec();
    } else if (sender == Btn_Devices) {
        deviceDiscovery()->exec();
    } else if (sender == Btn_Opz) {
        // Settings are saved and the timer re-evaluated only when Options returns Accepted.
        if (FSoftOptions->exec() == QDialog::Accepted) {
            Save_Setting();
            switchUpdateTimer();
        }
    } else if (!state_.configurationActive()) {
        // Reached for every step button except New and Open when no configuration is active,
        // hidden variant buttons included.
        ctx_.messages.error(this, QStringLiteral("Error! Project not Valid"));
    } else if (const auto action = stepActions_.constFind(sender); action != stepActions_.constEnd()) {
        (*action)();
    }
}

void TFFabrioneFirmWare::Create_New_Project()
{
    // The callback given to this dialog in Create_Dialogs calls Set_Files; here only the labels
    // are refreshed.
    if (FNew_Project->exec() == QDialog::Accepted)
        updateConfigurationLabels();
}

void TFFabrioneFirmWare::Open_Project()
{
    if (FOpenConf->exec() != QDialog::Accepted)
        return;
    // An empty name from the dialog clears ProjectDir rather than pointing it at the PROJECTS
    // folder itself.
    state_.ProjectName = FOpenConf->Name_Conf;
    state_.ProjectDir =
        state_.ProjectName.isEmpty() ? QString() : state_.ProjectsDir + QLatin1Char('/') + state_.ProjectName;
    updateConfigurationLabels();
    Set_Files();
}

void TFFabrioneFirmWare::PROFINET_XML()
{
    if (FProfinetFileName->exec() == QDialog::Accepted)
        Save_Profinet_XML(ctx_, this, FProfinetFileName->Name_File_XML, FProfinetFileName->chooseFile);
}

void TFFabrioneFirmWare::Update_Device()
{
    // The image always shows ParGen.xml as it is now; a damaged file stops here and writes nothing.
    const BankImage image = Build_Bank_Image(state_.ParGenFile);
    if (!image.ok()) {
        ctx_.messages.error(this, image.error);
        return;
    }
    // An image that cannot be written stops here too: the updater must not send an older one.
    QString error;
    if (!Save_Bank_File(state_.ProjectDir + QLatin1String("/bin/") + BankFileName, image.bytes, &error)) {
        ctx_.messages.error(this, error);
        return;
    }
    if (showUpdateDialog)
        showUpdateDialog();
}

void TFFabrioneFirmWare::Timer_UpdateTimer()
{
    // Stopped first so that switchUpdateTimer below, which leaves a running timer alone, restarts
    // it with LaterCheckInterval (7200000 ms, two hours), and only if both flags are still on.
    Timer_Update->stop();
    // The label is held by QPointer, so an answer that arrives after the label is destroyed does
    // nothing. A newer version shows a link to the download page with text 16; otherwise the label
    // is hidden.
    ctx_.versions.checkForNewerVersion([label = QPointer<QLabel>(LL_Update), this](bool newer) {
        if (!label)
            return;
        if (newer) {
            label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(Product::downloadPageUrl().toString(), state_.texts[16].toHtmlEscaped()));
            label->adjustSize();
        }
        label->setVisible(newer);
    });
    Timer_Update->setInterval(LaterCheckInterval);
    switchUpdateTimer();
}

void TFFabrioneFirmWare::LL_UpdateLinkClick()
{
    ctx_.urls.open(Product::downloadPageUrl());
}

void TFFabrioneFirmWare::L_ZentiqClick()
{
    ctx_.urls.open(Product::homePageUrl());
}

LaunchOutcome TFFabrioneFirmWare::Start_Program(const QString &NomeSW, const QString &Parameter, bool tipo)
{
    // The wait limit is ProgramWaitLimit, 150000 ms; the other arguments pass through unchanged.
    return ctx_.launcher.run(NomeSW, Parameter, tipo, ProgramWaitLimit);
}
