/*
 * The language page shows the offered language files a page at a time as flag and name slots, both
 * clickable through eventFilter. Choosing one loads the text table at once and calls
 * changeLanguage_, while LanguageName itself is written only on OK. The connection page holds the
 * internet and update tick boxes and a manual update check, answered asynchronously by
 * ctx_.versions. FormShow reloads every control from ctx_.state on each program-initiated show,
 * Set_Lang rewrites all captions from the text table, and Btn_OKClick copies the controls back
 * into ctx_.state; Cancel only rejects.
 */
#include "texts/ui/USoftOptions.h"

#include "common/Product.h"
#include "texts/ui/FormStyle.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr int FlagSize = 48;
// Three rows per column; slot s uses row s % 3.
constexpr int SlotTops[3] = {40, 94, 148};
constexpr int LeftColumn = 24;
constexpr int RightColumn = 256;
constexpr int NameOffset = 58; // the name label stands right of its flag

QPushButton *pageButton(QWidget *page, const char *name, int left, int top, int width, FormStyle::Glyph glyph)
{
    // 28 pixels high with the picture shrunk to 16, overriding the 22 that addFlatButton picks for
    // that height.
    QPushButton *button = FormStyle::addFlatButton(page, name, left, top, width, 28, FormStyle::glyph(glyph));
    button->setIconSize(QSize(16, 16));
    // In a QDialog an auto-default button becomes the default when it has focus, so Enter would
    // press it; it is switched off for every button here.
    button->setAutoDefault(false);
    return button;
}

QCheckBox *addCheckBox(QWidget *page, const char *name, int left, int top, const QString &text = {})
{
    auto *box = new QCheckBox(text, page);
    box->setObjectName(QLatin1String(name));
    box->move(left, top);
    // Sized to its text now; captions set later through setText need another adjustSize, as
    // Set_Lang does for the connection boxes.
    box->adjustSize();
    return box;
}

// The picture of a language: its own flag, else the default flag; a file that is not a picture counts as
// missing, so that a damaged flag falls back like an absent one.
QPixmap flagFor(const QString &languageDir, const QString &shippedDir, const QString &language)
{
    // The language's own flag comes first, then DefaultFlag.bmp; the first file that exists and
    // loads as a picture is used.
    for (const QString &file : {language + QLatin1String(".bmp"), QStringLiteral("DefaultFlag.bmp")}) {
        const QString path = findLanguageFile(languageDir, shippedDir, file);
        if (!QFileInfo(path).isFile())
            continue;
        QPixmap picture(path);
        if (!picture.isNull())
            return picture.scaled(FlagSize, FlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // When neither file is usable, a null pixmap is returned, which Update_Lang_Page answers by
    // hiding the flag.
    return {};
}

} // namespace

TFSoftOptions::TFSoftOptions(AppContext &context, std::function<void()> changeLanguage,
                             std::function<void()> switchUpdateTimer, QWidget *parent)
    : QDialog(parent), ctx_(context), changeLanguage_(std::move(changeLanguage)),
      switchUpdateTimer_(std::move(switchUpdateTimer))
{
    using FormStyle::Glyph;
    setObjectName(QStringLiteral("FSoftOptions"));
    FormStyle::applyFixedForm(this, ClientWidth, ClientHeight);
    // Only the description label is kept; its text comes from Set_Lang.
    L_SW_Desc = FormStyle::addTitlePanel(this, ctx_.state.SoftwareCode).L_SW_Desc;
    Language_In_Use = ctx_.state.LanguageName;

    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    PC_Options->setGeometry(8, 66, 493, 262);
    auto addPage = [this](const char *name) {
        // Pages start without a parent; addTab reparents them to the tab widget, which then owns
        // them. Tab texts are filled in by Set_Lang.
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(name));
        PC_Options->addTab(page, QString());
        return page;
    };
    TS_Language = addPage("TS_Language");
    TS_Con_Options = addPage("TS_Con_Options");
    TS_AdvanceFunctions = addPage("TS_AdvanceFunctions");
    TS_Soft_Settings = addPage("TS_Soft_Settings");

    L_Sel_Lang = FormStyle::addLabel(TS_Language, "L_Sel_Lang", 16, 12);
    QFont bold = L_Sel_Lang->font();
    bold.setBold(true);
    L_Sel_Lang->setFont(bold);
    for (int slot = 0; slot < SlotsPerPage; ++slot) {
        // Slots below 3 fill the left column top to bottom, the rest the right column, each
        // reusing the three row tops.
        const int left = slot < 3 ? LeftColumn : RightColumn;
        const int top = SlotTops[slot % 3];
        const QByteArray number = QByteArray::number(slot + 1);
        // Object names run from I_L1 and L_L1 upwards, one pair per slot.
        I_L[slot] = FormStyle::addLabel(TS_Language, QByteArray("I_L" + number).constData(), left, top);
        I_L[slot]->setFixedSize(FlagSize, FlagSize);
        I_L[slot]->setAlignment(Qt::AlignCenter);
        L_L[slot] = FormStyle::addLabel(TS_Language, QByteArray("L_L" + number).constData(),
                                        left + NameOffset, top + 16);
        for (QLabel *clickable : {I_L[slot], L_L[slot]}) {
            clickable->setCursor(Qt::PointingHandCursor);
            // Labels have no click signal, so the dialog filters their mouse events in
            // eventFilter.
            clickable->installEventFilter(this);
        }
    }
    L_Page_Lang = FormStyle::addLabel(TS_Language, "L_Page_Lang", 16, 206);
    Btn_Prev = pageButton(TS_Language, "Btn_Prev", 262, 200, 100, Glyph::Previous);
    Btn_Next = pageButton(TS_Language, "Btn_Next", 370, 200, 100, Glyph::Next);
    // Both buttons share Btn_NextClick, which tells them apart by the pointer passed in.
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });

    CB_En_Con = addCheckBox(TS_Con_Options, "CB_En_Con", 16, 20);
    CB_Update = addCheckBox(TS_Con_Options, "CB_Update", 40, 46);
    Btn_Check_Update = pageButton(TS_Con_Options, "Btn_Check_Update", 16, 84, 220, Glyph::Ping);
    LL_Check_Update = FormStyle::addLabel(TS_Con_Options, "LL_Check_Update", 16, 128);
    LL_Check_Update->setTextFormat(Qt::RichText);
    // Link clicks go to LL_Check_UpdateLinkClick and through ctx_.urls, instead of the label
    // opening the URL itself.
    LL_Check_Update->setOpenExternalLinks(false);
    LL_Check_Update->hide();
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update, &QLabel::linkActivated, this, [this] { LL_Check_UpdateLinkClick(); });

    Btn_Advance_Functions =
        pageButton(TS_AdvanceFunctions, "Btn_Advance_Functions", 16, 20, 220, Glyph::Settings);
    connect(Btn_Advance_Functions, &QPushButton::clicked, this, [this] {
        // openAdvanceFunctions may be empty, in which case the button does nothing.
        if (openAdvanceFunctions)
            openAdvanceFunctions();
    });
    // The grid settings have no entries in the text table: their captions are fixed English.
    CB_Soft_Set_Jump_Table =
        addCheckBox(TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 16, 20,
                    QStringLiteral("Jump into next field in the tables by pressing the Enter Key"));
    CB_DoubleClick_Auto_Size =
        addCheckBox(TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 16, 46,
                    QStringLiteral("Enable Auto Size of Table Columns by Double Click"));

    for (QCheckBox *box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);

    // This variant never shows the advanced functions and the grid settings.
    PC_Options->setTabVisible(PC_Options->indexOf(TS_AdvanceFunctions), false);
    PC_Options->setTabVisible(PC_Options->indexOf(TS_Soft_Settings), false);

    // Both bottom buttons get the 18-pixel picture and no auto-default in the loop below.
    Btn_OK = FormStyle::addFlatButton(this, "Btn_OK", 298, 335, 98, 30, FormStyle::glyph(Glyph::Ok));
    Btn_Cancel =
        FormStyle::addFlatButton(this, "Btn_Cancel", 403, 335, 98, 30, FormStyle::glyph(Glyph::Cancel));
    for (QPushButton *button : {Btn_OK, Btn_Cancel}) {
        button->setIconSize(QSize(18, 18));
        button->setAutoDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Called last because it writes into every control created above.
    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    const TextTable &t = ctx_.state.texts;
    // Each caption is looked up by its own fixed index, so the order of these calls does not
    // matter. Controls sized to their text are adjusted after setText.
    setWindowTitle(t[51]);
    L_SW_Desc->setText(t[52]);
    L_SW_Desc->adjustSize();
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), t[53]);
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), t[54]);
    PC_Options->setTabText(PC_Options->indexOf(TS_AdvanceFunctions), t[855]);
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), QStringLiteral("Software Settings"));
    updatePageCaptions();
    Btn_Prev->setText(t[58]);
    Btn_Next->setText(t[59]);
    CB_En_Con->setText(t[60]);
    CB_En_Con->adjustSize();
    CB_Update->setText(t[61]);
    CB_Update->adjustSize();
    Btn_Check_Update->setText(t[62]);
    Btn_OK->setText(t[63]);
    Btn_Cancel->setText(t[64]);
    Btn_Advance_Functions->setText(t[856]);
    // A check result already on screen is rewritten so that it follows the new language too.
    if (checkResult_ != CheckResult::None)
        showCheckResult();
}

void TFSoftOptions::updatePageCaptions()
{
    const TextTable &t = ctx_.state.texts;
    // The line is the table text followed by Language_In_Use, so it names the language loaded now
    // rather than the saved one.
    L_Sel_Lang->setText(t[55] + Language_In_Use);
    L_Sel_Lang->adjustSize();
    // Example: on page 2 of 3 this reads t[56], then 2, then t[57], then 3.
    L_Page_Lang->setText(t[56] + QString::number(Show_Page) + t[57] + QString::number(pageCount()));
    L_Page_Lang->adjustSize();
}

void TFSoftOptions::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Only a show requested by the program resets the dialog, so unsaved choices survive
    // the rest.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFSoftOptions::FormShow()
{
    const Comon &state = ctx_.state;
    ++showing_; // a check still running from an earlier showing is no longer this showing's
    checkRunning_ = false;
    checkResult_ = CheckResult::None;
    Language_In_Use = state.LanguageName;
    Create_Lang_List();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(state.InternetEnabled);
    CB_Update->setChecked(state.UpdateCheckEnabled);
    CB_Soft_Set_Jump_Table->setChecked(state.JumpFieldTables);
    CB_DoubleClick_Auto_Size->setChecked(state.DoubleClickAutoSize);
    // setChecked emits toggled only on a real change, so this call also covers settings that were
    // already in place.
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List()
{
    // Rebuilt on each showing, so language files added or removed since the last showing are
    // picked up; paging restarts at page 1.
    SL_Languages = offeredLanguageFiles(ctx_.state.LanguageDir, ctx_.state.ShippedLanguageDir);
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const int pages = pageCount();
    updatePageCaptions();
    // Together these keep paging within 1 .. pageCount.
    Btn_Prev->setVisible(Num_Page != 1);
    // Not "!= pages": with no language file at all there is no next page either.
    Btn_Next->setVisible(Num_Page < pages);
    for (int slot = 0; slot < SlotsPerPage; ++slot) {
        // Page 1 slot 0 maps to entry 0, and page 2 slot 0 to entry SlotsPerPage.
        const qsizetype index = qsizetype(Num_Page - 1) * SlotsPerPage + slot;
        const bool used = index >= 0 && index < SL_Languages.size();
        L_L[slot]->setVisible(used);
        if (!used) {
            I_L[slot]->setVisible(false);
            continue;
        }
        // chopped(4) drops the last four characters of the file name; the rest is both the shown
        // name and the flag's file stem.
        const QString language = SL_Languages[index].chopped(4);
        L_L[slot]->setText(language);
        L_L[slot]->adjustSize();
        const QPixmap flag = flagFor(ctx_.state.LanguageDir, ctx_.state.ShippedLanguageDir, language);
        I_L[slot]->setPixmap(flag);
        // A slot without a picture keeps its name but hides the empty flag label.
        I_L[slot]->setVisible(!flag.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(QPushButton *sender)
{
    // The bounds checks keep Show_Page within 1 .. pageCount even for a click on a button that is
    // about to hide; the page is redrawn either way.
    if (sender == Btn_Next && pageCount() >= Show_Page + 1)
        ++Show_Page;
    else if (sender == Btn_Prev && Show_Page > 1)
        --Show_Page;
    Update_Lang_Page(Show_Page);
}

bool TFSoftOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int slot = 0; slot < SlotsPerPage; ++slot) {
            if (watched == I_L[slot] || watched == L_L[slot]) {
                LangClick(slot);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot)
{
    // Same mapping from slot to list index as in Update_Lang_Page; a slot past the end of the list
    // does nothing.
    const qsizetype index = qsizetype(Show_Page - 1) * SlotsPerPage + slot;
    if (index < 0 || index >= SL_Languages.size())
        return;
    Comon &state = ctx_.state;
    const QString language = SL_Languages[index].chopped(4);
    const TextTable &t = state.texts;
    // Nothing changes if the user declines the confirmation.
    if (!ctx_.messages.question(this, t[67] + Language_In_Use + t[68] + language + t[69],
                                Messages::QuestionIcon::Confirmation))
        return;
    // LanguageName keeps the saved language until OK; only the table changes now.
    const LanguageLoad load =
        Load_Language(state.LanguageDir, language, state.texts, state.ShippedLanguageDir);
    // A file removed since the list was built loads English; the dialog then names what is on screen.
    Language_In_Use = load.languageName;
    // The error is shown, but the change still goes ahead with whatever Load_Language put into the
    // table.
    if (!load.error.isEmpty())
        ctx_.messages.error(this, load.error);
    // Lets the rest of the program follow the new text table; the captions are then refreshed so
    // the selected-language line names Language_In_Use.
    changeLanguage_();
    updatePageCaptions();
}

void TFSoftOptions::Update_CheckBox()
{
    // Update checks depend on internet access: unticking the connection box disables the update
    // box without clearing it.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    // A check also needs the update box ticked and no check running, so repeated clicks cannot
    // start overlapping checks.
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked() && !checkRunning_);
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    // The button stays disabled until the answer arrives or until FormShow resets checkRunning_ on
    // the next showing.
    checkRunning_ = true;
    Update_CheckBox();
    ctx_.versions.checkForNewerVersion(
        [self = QPointer<TFSoftOptions>(this), showing = showing_](bool newer) {
            // A reply after the dialog closed (or for an earlier showing) has nobody to tell.
            if (!self || self->showing_ != showing || !self->isVisible())
                return;
            // Only reached for the showing that started the check, and only while the dialog is
            // still visible.
            self->checkRunning_ = false;
            self->checkResult_ = newer ? CheckResult::Newer : CheckResult::NoUpdate;
            self->showCheckResult();
            self->Update_CheckBox();
        });
}

void TFSoftOptions::showCheckResult()
{
    const TextTable &t = ctx_.state.texts;
    // The URL and text are HTML-escaped because the label shows rich text. A newer version becomes
    // a link to the download page; any other result is plain text.
    if (checkResult_ == CheckResult::Newer)
        LL_Check_Update->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(Product::downloadPageUrl().toString().toHtmlEscaped(), t[65].toHtmlEscaped()));
    else
        LL_Check_Update->setText(t[66].toHtmlEscaped());
    LL_Check_Update->adjustSize();
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick()
{
    // Opened through ctx_.urls, since the label does not open links itself.
    ctx_.urls.open(Product::downloadPageUrl());
}

void TFSoftOptions::Btn_OKClick()
{
    Comon &state = ctx_.state;
    // Language_In_Use becomes the saved language only here; rejecting leaves LanguageName
    // unchanged.
    state.LanguageName = Language_In_Use;
    state.InternetEnabled = CB_En_Con->isChecked();
    // Stored as ticked even while disabled, so switching the internet back on restores it.
    state.UpdateCheckEnabled = CB_Update->isChecked();
    // Called after both connection flags are stored, so it runs with the new values already in
    // state.
    switchUpdateTimer_();
    state.JumpFieldTables = CB_Soft_Set_Jump_Table->isChecked();
    state.DoubleClickAutoSize = CB_DoubleClick_Auto_Size->isChecked();
    // accept closes with QDialog::Accepted once every setting is written.
    accept();
}
