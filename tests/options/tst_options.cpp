/*
 * Qt Test cases for the software options dialog and for the HTTP version check behind its update
 * button. The dialog tests build a TestWorld. They either wrap the dialog alone in OptionsFixture
 * or open it from the main window through withModal. Then they drive child widgets found by object
 * name and check the shared state, the settings file and the world's recorded messages, opened
 * URLs and version requests. The version-check tests run HttpVersionService against TinyHttpServer
 * on a loopback port and wait for its callback through askNewer. Each test builds its own world
 * and server, so nothing carries over from one test to the next.
 */
#include "common/Product.h"
#include "shell/Settings.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"
#include "texts/VersionCheck.h"
#include "texts/ui/USoftOptions.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

// Language-file content in KEY = text form, one entry per line, decoded from UTF-8 so the accented
// letters survive. The tests expect "Lingua selezionata : Italiano" from STR55, so the blank kept
// inside the ¶ marks reaches the screen before the language name.
const QByteArray ItalianTexts =
    QString::fromUtf8("STR17 = Nuova Configurazione\n"
                      "STR51 = Opzioni Software\n"
                      "STR52 = Opzioni del Software\n"
                      "STR53 = Lingua\n"
                      "STR54 = Opzioni di Connessione\n"
                      "STR55 = ¶Lingua selezionata : ¶\n"
                      "STR56 = ¶Pagina ¶\n"
                      "STR58 = Precedente\n"
                      "STR59 = Successiva\n"
                      "STR60 = Abilita la connessione a Internet\n"
                      "STR61 = Controlla gli aggiornamenti all'avvio del programma\n"
                      "STR62 = Controlla aggiornamenti\n"
                      "STR63 = OK\n"
                      "STR64 = Annulla\n"
                      "STR65 = Nuova versione disponibile. Clicca qui per i dettagli\n"
                      "STR66 = Nessun aggiornamento disponibile\n"
                      "STR67 = ¶Vuoi cambiare la lingua da ¶\n"
                      "STR68 = ¶ a ¶\n")
        .toUtf8();

// Like the two helpers below, this returns null when no child has that name and type, so every
// name used in the tests must match the dialog's object names exactly.
QLabel *label(QWidget *window, const QString &name)
{
    return window->findChild<QLabel *>(name);
}

QPushButton *button(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QLatin1String(name));
}

QCheckBox *checkBox(QWidget *window, const char *name)
{
    return window->findChild<QCheckBox *>(QLatin1String(name));
}

// The image is split into vertical stripes of equal width, one per colour: column x takes
// stripes[x * n / 60]. With three colours, columns 0–19, 20–39 and 40–59 get the first, second and
// third. A failing QVERIFY here only returns from this helper, not from the calling test.
void writeFlag(const QString &folder, const QString &file, const QList<QColor> &stripes)
{
    QImage image(60, 40, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, stripes[x * stripes.size() / image.width()]);
    // mkpath creates any missing parent folders and succeeds when the folder already exists, as
    // the shipped temporary folder does.
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + "/" + file, "BMP"));
}

// Samples the middle pixel. With three stripes this is the middle stripe, so a flag of one colour
// reports that colour whatever scaling the dialog applied.
QColor centreOf(const QLabel *picture)
{
    const QImage image = picture->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The options dialog on its own, with its two calls into the main window counted.
struct OptionsFixture {
    // The callbacks capture this, so the fixture must stay where it was built while the dialog
    // lives. English texts, the software code and the language folder are all in place before the
    // dialog is constructed.
    explicit OptionsFixture(TestWorld &world)
    {
        Build_English_Texts(world.state.texts);
        world.state.SoftwareCode = Product::SoftwareCode;
        QDir().mkpath(world.state.LanguageDir);
        dialog = std::make_unique<TFSoftOptions>(
            world.context, [this] { ++languageChanges, dialog->Set_Lang(); }, [this] { ++timerSwitches; });
    }
    std::unique_ptr<TFSoftOptions> dialog;
    int languageChanges = 0;
    int timerSwitches = 0;
};

// An HTTP server of the test's own on 127.0.0.1: records each request and answers with `response`,
// closing the connection unless keepOpen; answers nothing when silent.
class TinyHttpServer : public QObject {
public:
    TinyHttpServer()
    {
        // Port 0 lets the system pick a free port, which port() reports to the client under test.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection on each signal, since several may arrive before the
            // slot runs.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Reads may arrive in pieces, so each socket's bytes are collected until the
                    // blank line that ends the headers. A body after the headers is not waited
                    // for.
                    QByteArray &received = buffers[socket];
                    received += socket->readAll();
                    if (!received.contains("\r\n\r\n"))
                        return;
                    requests.append(received);
                    received.clear();
                    // A silent server still records the request, so a client must end the wait
                    // through its own time-out.
                    if (silent)
                        return;
                    socket->write(response);
                    // Closing marks the end of the reply for a client that reads until close. With
                    // keepOpen the client must stop on its own, for example by Content-Length.
                    if (!keepOpen)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray response;
    bool keepOpen = false;
    bool silent = false;
    QList<QByteArray> requests;
    // Entries are never removed; each socket's buffer stays until the server object goes.
    QHash<QTcpSocket *, QByteArray> buffers;
};

// Turns the callback into a value. The event loop runs for up to 10 s until the callback sets
// result. nullopt means no answer came, which the callers turn into a failed check rather than a
// hang.
std::optional<bool> askNewer(HttpVersionService &service)
{
    std::optional<bool> result;
    service.checkForNewerVersion([&result](bool newer) { result = newer; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return std::nullopt;
    return result;
}

} // namespace

// QtTest runs the private slots in declaration order. Each _data slot supplies rows to the slot of
// the same name without the suffix, which runs once per row.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void languagePages_data();
    void languagePages();
    void onlyWritableLanguageFilesAreOffered();
    void flagPictures();
    void shippedLanguagesAreOfferedBesideTheUsersOwn();
    void languageChangeThenCancel();
    void languageChangeThenOk();
    void checkBoxRules_data();
    void checkBoxRules();
    void okStoresTheFlagsAndSwitchesTheTimer();
    void checkUpdateButton();
    void lateReplyIsDropped();
    void optionPagesFitTheirTexts_data();
    void optionPagesFitTheirTexts();

    void convVersion_data();
    void convVersion();
    void versionReplies_data();
    void versionReplies();
    void requestIsHttp10WithTheAcceptHeader();
    void silentServerTimesOut();
    void refusedConnectionIsNoNewerVersion();
    void requestsAreIndependentAndCancellable();
};

// Six slots make a page: pages is files divided by six, rounded up. The last page holds files − 6
// × (pages − 1), so 13 files give 3 pages with 1 on the last. No files give 0 pages.
void TestOptions::languagePages_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("slotsOnLastPage");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("one") << 1 << 1 << 1;
    QTest::newRow("six") << 6 << 1 << 6;
    QTest::newRow("seven") << 7 << 2 << 1;
    QTest::newRow("thirteen") << 13 << 3 << 1;
}

void TestOptions::languagePages()
{
    QFETCH(int, files);
    QFETCH(int, pages);
    QFETCH(int, slotsOnLastPage);
    TestWorld world;
    OptionsFixture fixture(world);
    // The names Lang00, Lang01 and so on are zero-padded, so alphabetical order matches numeric
    // order. This makes the first slot on page p read Lang((p − 1) × 6).
    for (int i = 0; i < files; ++i)
        world.writeFile(QStringLiteral("LANGUAGE/Lang%1.lng").arg(i, 2, 10, QLatin1Char('0')), "STR0 = x\n");
    TFSoftOptions &dialog = *fixture.dialog;
    dialog.show();

    // Collects the texts of the visible name labels L_L1 to L_L6 in slot order.
    auto visibleSlots = [&] {
        QStringList names;
        for (int slot = 1; slot <= 6; ++slot)
            if (label(&dialog, QStringLiteral("L_L%1").arg(slot))->isVisible())
                names.append(label(&dialog, QStringLiteral("L_L%1").arg(slot))->text());
        return names;
    };
    // With no files the label reads "Page 1 / 0".
    QCOMPARE(label(&dialog, "L_Page_Lang")->text(), QStringLiteral("Page 1 / %1").arg(pages));
    QCOMPARE(label(&dialog, "L_Sel_Lang")->text(), QStringLiteral("Selected Language : English"));
    QCOMPARE(visibleSlots().size(), qMin(files, 6));
    if (files > 0)
        QCOMPARE(visibleSlots().first(), QStringLiteral("Lang00"));
    QVERIFY(!button(&dialog, "Btn_Prev")->isVisible());
    // With no language at all there is no page to go to either.
    QCOMPARE(button(&dialog, "Btn_Next")->isVisible(), pages > 1);

    // Clicks Next pages − 1 times to reach the last page.
    for (int page = 2; page <= pages; ++page)
        button(&dialog, "Btn_Next")->click();
    if (pages > 1) {
        QCOMPARE(label(&dialog, "L_Page_Lang")->text(), QStringLiteral("Page %1 / %1").arg(pages));
        QCOMPARE(visibleSlots().size(), slotsOnLastPage);
        // For 13 files: 3 pages, and the last page starts at (3 − 1) × 6 = 12, so Lang12.
        QCOMPARE(visibleSlots().first(),
                 QStringLiteral("Lang%1").arg((pages - 1) * 6, 2, 10, QLatin1Char('0')));
        QVERIFY(!button(&dialog, "Btn_Next")->isVisible());
        QVERIFY(button(&dialog, "Btn_Prev")->isVisible());
        // The picture of an unused slot goes with its name.
        QVERIFY(!label(&dialog, QStringLiteral("I_L%1").arg(slotsOnLastPage + 1))->isVisible());
        button(&dialog, "Btn_Prev")->click();
        QCOMPARE(label(&dialog, "L_Page_Lang")->text(),
                 QStringLiteral("Page %1 / %2").arg(pages - 1).arg(pages));
        // One page back from the last is always a full page of six, since only the last page can
        // be short.
        QCOMPARE(visibleSlots().size(), 6);
        QVERIFY(button(&dialog, "Btn_Next")->isVisible());
    }

    // Each showing starts again at page 1.
    dialog.hide();
    dialog.show();
    QCOMPARE(label(&dialog, "L_Page_Lang")->text(), QStringLiteral("Page 1 / %1").arg(pages));
}

void TestOptions::onlyWritableLanguageFilesAreOffered()
{
    TestWorld world;
    OptionsFixture fixture(world);
    // Only Alpha, beta and .Hidden are expected in the list. The upper-case extension, other
    // extensions, the read-only file and the folder named like a language file are all left out.
    for (const char *name :
         {"beta.lng", "Alpha.lng", ".Hidden.lng", "ReadOnly.lng", "Upper.LNG", "notes.txt", "old.lng.bak"})
        world.writeFile(QStringLiteral("LANGUAGE/") + QLatin1String(name), "STR0 = x\n");
    QDir().mkpath(world.state.LanguageDir + "/Folder.lng");
    QFile readOnly(world.state.LanguageDir + "/ReadOnly.lng");
    // Removing every write permission makes the file unwritable for the listing.
    QVERIFY(
        readOnly.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    fixture.dialog->show();
    // SL_Languages keeps the file names with extension, while the slot labels show the name
    // without it, as L_L3 shows.
    QCOMPARE(fixture.dialog->SL_Languages, (QStringList{".Hidden.lng", "Alpha.lng", "beta.lng"}));
    QCOMPARE(label(fixture.dialog.get(), "L_L3")->text(), QStringLiteral("beta"));
    QVERIFY(!label(fixture.dialog.get(), "L_L4")->isVisible());
}

void TestOptions::flagPictures()
{
    TestWorld world;
    OptionsFixture fixture(world);
    for (const char *name : {"Deutsch", "Francais", "Italiano"})
        world.writeFile(QStringLiteral("LANGUAGE/%1.lng").arg(QLatin1String(name)), "STR0 = x\n");
    writeFlag(world.state.LanguageDir, QStringLiteral("Italiano.bmp"),
              {Qt::darkGreen, Qt::darkGreen, Qt::darkGreen});
    writeFlag(world.state.LanguageDir, QStringLiteral("DefaultFlag.bmp"), {Qt::blue, Qt::blue, Qt::blue});
    world.writeFile(QStringLiteral("LANGUAGE/Francais.bmp"), "not a picture");
    TFSoftOptions &dialog = *fixture.dialog;
    dialog.show();
    // Deutsch has no flag of its own, Francais a damaged one: both take the default flag.
    QCOMPARE(centreOf(label(&dialog, "I_L1")), QColor(Qt::blue));
    QCOMPARE(centreOf(label(&dialog, "I_L2")), QColor(Qt::blue));
    QCOMPARE(centreOf(label(&dialog, "I_L3")), QColor(Qt::darkGreen));
    // The 60×40 source must come out scaled to at most 48 pixels on each side.
    QVERIFY(label(&dialog, "I_L1")->pixmap().width() <= 48 &&
            label(&dialog, "I_L1")->pixmap().height() <= 48);

    // With the default flag gone, a language without a flag of its own shows its name and no
    // picture. Italiano's own flag still shows.
    QVERIFY(QFile::remove(world.state.LanguageDir + "/DefaultFlag.bmp"));
    dialog.hide();
    dialog.show();
    QVERIFY(!label(&dialog, "I_L1")->isVisible());
    QVERIFY(label(&dialog, "L_L1")->isVisible());
    QVERIFY(label(&dialog, "I_L3")->isVisible());
}

void TestOptions::shippedLanguagesAreOfferedBesideTheUsersOwn()
{
    TestWorld world;
    QTemporaryDir shipped;
    // The shipped folder must be set before the fixture builds the dialog.
    world.state.ShippedLanguageDir = shipped.path();
    OptionsFixture fixture(world);
    world.writeFile(QStringLiteral("LANGUAGE/Italiano.lng"), "STR1 = Passo 1\n");
    QFile deutsch(shipped.filePath(QStringLiteral("Deutsch.lng")));
    QVERIFY(deutsch.open(QIODevice::WriteOnly));
    deutsch.write("STR1 = Schritt 1\n");
    deutsch.close();
    // The flags lie with the installed files; the user's language takes the shipped default flag.
    writeFlag(shipped.path(), QStringLiteral("Deutsch.bmp"), {Qt::red, Qt::red, Qt::red});
    writeFlag(shipped.path(), QStringLiteral("DefaultFlag.bmp"), {Qt::blue, Qt::blue, Qt::blue});
    TFSoftOptions &dialog = *fixture.dialog;
    dialog.show();
    // Deutsch comes only from the shipped folder and Italiano only from the user's. Both appear in
    // one list.
    QCOMPARE(dialog.SL_Languages, (QStringList{"Deutsch.lng", "Italiano.lng"}));
    QCOMPARE(centreOf(label(&dialog, "I_L1")), QColor(Qt::red));
    QCOMPARE(centreOf(label(&dialog, "I_L2")), QColor(Qt::blue));
    // Queues a yes for the next question the dialog asks.
    world.messages.answers = {true};
    QTest::mouseClick(label(&dialog, "L_L1"), Qt::LeftButton);
    // STR1 comes from the shipped Deutsch file, so choosing a shipped language loads its texts
    // from the shipped folder.
    QCOMPARE(world.state.texts[1], QStringLiteral("Schritt 1"));
}

void TestOptions::languageChangeThenCancel()
{
    TestWorld world;
    world.writeFile(QStringLiteral("LANGUAGE/Italiano.lng"), ItalianTexts);
    TFFabrioneFirmWare window(world.context);
    // withModal clicks the options button, then runs the second function while the dialog is open
    // modally.
    withModal([&] { button(&window, "Btn_Opz")->click(); },
              [&](QDialog *dialog) {
                  QCOMPARE(dialog, window.FSoftOptions);
                  // No keeps everything as it was.
                  QTest::mouseClick(label(dialog, "L_L1"), Qt::LeftButton);
                  // Exactly one message was shown, and it was a confirmation question.
                  QCOMPARE(world.messages.shown.size(), 1);
                  QCOMPARE(world.messages.last(),
                           QStringLiteral("Do you want to change the Language from English to Italiano?"));
                  QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Question);
                  QCOMPARE(world.messages.shown[0].icon, Messages::QuestionIcon::Confirmation);
                  QCOMPARE(dialog->windowTitle(), QStringLiteral("Software Options"));

                  // Yes: every window takes the new texts at once, this dialog too.
                  world.messages.answers = {true};
                  // Clicking the flag picture chooses the language just as clicking its name does.
                  QTest::mouseClick(label(dialog, "I_L1"), Qt::LeftButton);
                  QCOMPARE(dialog->windowTitle(), QStringLiteral("Opzioni Software"));
                  QCOMPARE(label(dialog, "L_Sel_Lang")->text(),
                           QStringLiteral("Lingua selezionata : Italiano"));
                  QCOMPARE(label(dialog, "L_Page_Lang")->text(), QStringLiteral("Pagina 1 / 1"));
                  // The main window's button changed too, taking STR17 from the Italian file.
                  QCOMPARE(button(&window, "Btn_New")->text(), QStringLiteral("Nuova Configurazione"));
                  // The question names the language now in use.
                  world.messages.answers = {false};
                  // The question is built from STR67, the current language, STR68, the chosen
                  // language and a final question mark. That gives "Vuoi cambiare la lingua da
                  // Italiano a Italiano?".
                  QTest::mouseClick(label(dialog, "L_L1"), Qt::LeftButton);
                  QCOMPARE(world.messages.last(),
                           QStringLiteral("Vuoi cambiare la lingua da Italiano a Italiano?"));
                  button(dialog, "Btn_Cancel")->click();
              });
    QVERIFY(!window.FSoftOptions->isVisible());
    // Cancel stores nothing, but the texts stay on screen for the rest of the run.
    QCOMPARE(world.state.LanguageName, QStringLiteral("English"));
    // Cancel wrote no settings file at all.
    QVERIFY(!QFileInfo::exists(world.path(SettingsFileName)));
    QCOMPARE(button(&window, "Btn_New")->text(), QStringLiteral("Nuova Configurazione"));
    window.close();

    // The next start comes up in the saved language.
    TFFabrioneFirmWare next(world.context);
    QCOMPARE(button(&next, "Btn_New")->text(), QStringLiteral("New Configuration"));
    QCOMPARE(next.FSoftOptions->windowTitle(), QStringLiteral("Software Options"));
}

void TestOptions::languageChangeThenOk()
{
    TestWorld world;
    world.writeFile(QStringLiteral("LANGUAGE/Italiano.lng"), ItalianTexts);
    // Zulu sorts after Italiano, so it sits in slot L_L2.
    world.writeFile(QStringLiteral("LANGUAGE/Zulu.lng"), "STR17 = Zulu\n");
    TFFabrioneFirmWare window(world.context);
    withModal([&] { button(&window, "Btn_Opz")->click(); },
              [&](QDialog *dialog) {
                  // A language file removed after the list was built: English, and the dialog says so.
                  QVERIFY(QFile::remove(world.state.LanguageDir + "/Zulu.lng"));
                  world.messages.answers = {true};
                  QTest::mouseClick(label(dialog, "L_L2"), Qt::LeftButton);
                  QCOMPARE(label(dialog, "L_Sel_Lang")->text(),
                           QStringLiteral("Selected Language : English"));
                  world.messages.answers = {true};
                  QTest::mouseClick(label(dialog, "L_L1"), Qt::LeftButton);
                  button(dialog, "Btn_OK")->click();
              });
    // OK stores the chosen language both in the shared state and in the settings file.
    QCOMPARE(world.state.LanguageName, QStringLiteral("Italiano"));
    QCOMPARE(readSettings(world.path(SettingsFileName)).languageName, QStringLiteral("Italiano"));
    window.close();
    TFFabrioneFirmWare next(world.context);
    // The next window starts with the Italian texts read back from the settings.
    QCOMPARE(button(&next, "Btn_New")->text(), QStringLiteral("Nuova Configurazione"));
}

// All four combinations of the two stored flags.
void TestOptions::checkBoxRules_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::newRow("both on") << true << true;
    QTest::newRow("internet only") << true << false;
    QTest::newRow("update only") << false << true;
    QTest::newRow("both off") << false << false;
}

void TestOptions::checkBoxRules()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    TestWorld world;
    world.state.InternetEnabled = internet;
    world.state.UpdateCheckEnabled = update;
    OptionsFixture fixture(world);
    TFSoftOptions *dialog = fixture.dialog.get();
    dialog->show();
    QCheckBox *enCon = checkBox(dialog, "CB_En_Con");
    QCheckBox *cbUpdate = checkBox(dialog, "CB_Update");
    QPushButton *checkNow = button(dialog, "Btn_Check_Update");
    // The update box is enabled only while the internet box is ticked. The check-now button is
    // enabled only while both are ticked.
    auto expectRules = [&] {
        QCOMPARE(cbUpdate->isEnabled(), enCon->isChecked());
        QCOMPARE(checkNow->isEnabled(), enCon->isChecked() && cbUpdate->isChecked());
    };
    QCOMPARE(enCon->isChecked(), internet);
    QCOMPARE(cbUpdate->isChecked(), update);
    expectRules();
    // The disabled box keeps its mark.
    enCon->click();
    QCOMPARE(cbUpdate->isChecked(), update);
    expectRules();
    // Ticks the update box only when it is enabled, to check the rules again after a change of its
    // own.
    if (cbUpdate->isEnabled()) {
        cbUpdate->click();
        expectRules();
    }
    // Re-ticking the internet box must bring back the rules for the update box's kept mark.
    enCon->click();
    expectRules();
}

void TestOptions::okStoresTheFlagsAndSwitchesTheTimer()
{
    TestWorld world;
    // The settings file turns internet, update and jump tables on. The window loads it when
    // constructed, which is why the timer is running below.
    world.writeFile(SettingsFileName, "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                                      "<enable_update>1</enable_update><enable_jump_field_tables>1"
                                      "</enable_jump_field_tables></lastinternet></Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    QVERIFY(window.Timer_Update->isActive());
    withModal([&] { button(&window, "Btn_Opz")->click(); },
              [&](QDialog *dialog) {
                  auto *pages = dialog->findChild<QTabWidget *>(QStringLiteral("PC_Options"));
                  // The dialog opens on the language page. Tabs 0 and 1 are shown and tabs 2 and 3
                  // are hidden.
                  QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TS_Language"));
                  QVERIFY(pages->isTabVisible(0) && pages->isTabVisible(1));
                  QVERIFY(!pages->isTabVisible(2) && !pages->isTabVisible(3));
                  // The hidden page's boxes carry the grid flags through.
                  QVERIFY(checkBox(dialog, "CB_Soft_Set_Jump_Table")->isChecked());
                  QVERIFY(!checkBox(dialog, "CB_DoubleClick_Auto_Size")->isChecked());
                  checkBox(dialog, "CB_DoubleClick_Auto_Size")->setChecked(true);
                  // Unticking internet disables the update box and the check-now button without
                  // clearing the update mark.
                  checkBox(dialog, "CB_En_Con")->click();
                  QVERIFY(!checkBox(dialog, "CB_Update")->isEnabled());
                  QVERIFY(!button(dialog, "Btn_Check_Update")->isEnabled());
                  button(dialog, "Btn_OK")->click();
              });
    // OK stores internet off while keeping update on, together with both grid flags from the
    // hidden page.
    QVERIFY(!world.state.InternetEnabled);
    QVERIFY(world.state.UpdateCheckEnabled);
    QVERIFY(world.state.JumpFieldTables);
    QVERIFY(world.state.DoubleClickAutoSize);
    // With internet off, the main window's update timer is stopped.
    QVERIFY(!window.Timer_Update->isActive());
    const Settings saved = readSettings(world.path(SettingsFileName));
    QVERIFY(!saved.internetEnabled);
    QVERIFY(saved.updateCheckEnabled);
    QVERIFY(saved.jumpFieldTables);
    QVERIFY(saved.doubleClickAutoSize);

    // Back on: the timer runs again with the interval it had.
    withModal([&] { button(&window, "Btn_Opz")->click(); },
              [&](QDialog *dialog) {
                  checkBox(dialog, "CB_En_Con")->click();
                  button(dialog, "Btn_OK")->click();
              });
    QVERIFY(window.Timer_Update->isActive());
    // The timer restarts with 60000 ms.
    QCOMPARE(window.Timer_Update->interval(), 60000);

    // Cancel keeps the flags, whatever was ticked.
    withModal([&] { button(&window, "Btn_Opz")->click(); },
              [&](QDialog *dialog) {
                  checkBox(dialog, "CB_En_Con")->click();
                  checkBox(dialog, "CB_Soft_Set_Jump_Table")->setChecked(false);
                  button(dialog, "Btn_Cancel")->click();
              });
    QVERIFY(world.state.InternetEnabled);
    QVERIFY(world.state.JumpFieldTables);
    QVERIFY(window.Timer_Update->isActive());
}

// world.versions counts requests and answers the pending ones through reply.
void TestOptions::checkUpdateButton()
{
    TestWorld world;
    world.state.InternetEnabled = true;
    world.state.UpdateCheckEnabled = true;
    OptionsFixture fixture(world);
    TFSoftOptions *dialog = fixture.dialog.get();
    dialog->show();
    QPushButton *checkNow = button(dialog, "Btn_Check_Update");
    QLabel *result = label(dialog, "LL_Check_Update");
    QVERIFY(result->isHidden());

    checkNow->click();
    QCOMPARE(world.versions.requests, 1);
    // The button stays disabled while a request is waiting, and reply re-enables it.
    QVERIFY(!checkNow->isEnabled());
    world.versions.reply(true);
    QVERIFY(checkNow->isEnabled());
    QVERIFY(!result->isHidden());
    QVERIFY(
        result->text().contains(QStringLiteral(">New Version Available. Click Here for more Details</a>")));
    // The result label holds a link to the download page. Activating it opens that URL through the
    // world's URL opener.
    QVERIFY(result->text().contains(Product::downloadPageUrl().toString()));
    emit result->linkActivated(Product::downloadPageUrl().toString());
    QCOMPARE(world.urls.opened, QList<QUrl>{Product::downloadPageUrl()});

    checkNow->click();
    world.versions.reply(false);
    QCOMPARE(result->text(), QStringLiteral("No Update Available"));

    // The main window's timer may ask at the same time; each request gets its own answer.
    checkNow->click();
    bool timerAnswered = false;
    world.versions.checkForNewerVersion([&](bool) { timerAnswered = true; });
    // The dialog asked first and gets true; the timer's request gets false. The label showing the
    // new-version text proves replies go to pending requests oldest first.
    world.versions.reply(true);
    world.versions.reply(false);
    QVERIFY(timerAnswered);
    QVERIFY(checkNow->isEnabled());
    QVERIFY(result->text().contains(QStringLiteral("New Version Available")));

    // Hidden again at the next showing.
    dialog->hide();
    dialog->show();
    QVERIFY(result->isHidden());
}

void TestOptions::lateReplyIsDropped()
{
    TestWorld world;
    world.state.InternetEnabled = true;
    world.state.UpdateCheckEnabled = true;
    OptionsFixture fixture(world);
    TFSoftOptions *dialog = fixture.dialog.get();
    dialog->show();
    button(dialog, "Btn_Check_Update")->click();
    // reject hides the dialog while its request is still waiting. The reply that comes later must
    // not show a result.
    dialog->reject();
    world.versions.reply(true);
    QVERIFY(label(dialog, "LL_Check_Update")->isHidden());

    // A reply for an earlier showing does not reach the next one, whose button is free again.
    dialog->show();
    button(dialog, "Btn_Check_Update")->click();
    // Hiding and showing again frees the button even though the earlier request was never
    // answered.
    dialog->hide();
    dialog->show();
    QVERIFY(button(dialog, "Btn_Check_Update")->isEnabled());
    world.versions.reply(true);
    QVERIFY(label(dialog, "LL_Check_Update")->isHidden());
    QVERIFY(button(dialog, "Btn_Check_Update")->isEnabled());
}

void TestOptions::optionPagesFitTheirTexts_data()
{
    QTest::addColumn<bool>("italian");
    QTest::newRow("English") << false;
    QTest::newRow("Italiano") << true;
}

void TestOptions::optionPagesFitTheirTexts()
{
    QFETCH(bool, italian);
    TestWorld world;
    world.state.InternetEnabled = true;
    world.state.UpdateCheckEnabled = true;
    OptionsFixture fixture(world);
    // Seven languages fill one page and one slot of the next, so Next is shown and page 2 can be
    // checked.
    for (const char *name : {"Deutsch", "English", "Espanol", "Francais", "Italiano", "Nederlands", "Polski"})
        world.writeFile(QStringLiteral("LANGUAGE/%1.lng").arg(QLatin1String(name)),
                        qstrcmp(name, "Italiano") == 0 ? ItalianTexts : QByteArray("STR0 = x\n"));
    writeFlag(world.state.LanguageDir, QStringLiteral("Italiano.bmp"),
              {QColor(0, 146, 70), Qt::white, QColor(206, 43, 55)});
    writeFlag(world.state.LanguageDir, QStringLiteral("Francais.bmp"),
              {QColor(0, 85, 164), Qt::white, QColor(239, 65, 53)});
    writeFlag(world.state.LanguageDir, QStringLiteral("English.bmp"),
              {QColor(1, 33, 105), QColor(200, 16, 46), QColor(1, 33, 105)});
    writeFlag(world.state.LanguageDir, QStringLiteral("DefaultFlag.bmp"),
              {QColor(180, 180, 180), Qt::white, QColor(180, 180, 180)});
    // The Italian texts are put into the state before Set_Lang, so the dialog is laid out with the
    // longer Italian strings.
    if (italian)
        applyLanguageText(QString::fromUtf8(ItalianTexts), world.state.texts);
    world.state.LanguageName = italian ? QStringLiteral("Italiano") : QStringLiteral("English");
    TFSoftOptions *dialog = fixture.dialog.get();
    dialog->Set_Lang();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The dialog keeps a fixed size of 509×373 in both languages.
    QCOMPARE(dialog->size(), QSize(509, 373));

    // When this environment variable names a folder, each checked page is saved there as a PNG.
    const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR");
    auto check = [&](const QString &name) {
        // Checks each visible label and button. Each must lie inside the dialog, inside its parent
        // page, and be wide enough for its text within a 1-pixel tolerance. Picture labels skip
        // the width check.
        for (QWidget *child : dialog->findChildren<QWidget *>()) {
            if (!child->isVisible() ||
                !(qobject_cast<QLabel *>(child) || qobject_cast<QAbstractButton *>(child)))
                continue;
            const QRect inForm(child->mapTo(dialog, QPoint(0, 0)), child->size());
            QVERIFY2(dialog->rect().contains(inForm), qPrintable(name + ": " + child->objectName()));
            // Every text shows whole: within its control, and the page's controls within the page.
            const QWidget *page = child->parentWidget();
            if (page != dialog)
                QVERIFY2(page->rect().contains(child->geometry()),
                         qPrintable(name + ": " + child->objectName()));
            if (auto *text = qobject_cast<QLabel *>(child); text && text->pixmap().isNull())
                QVERIFY2(text->sizeHint().width() <= text->width() + 1,
                         qPrintable(name + ": " + child->objectName()));
            if (auto *box = qobject_cast<QAbstractButton *>(child))
                QVERIFY2(box->sizeHint().width() <= box->width() + 1,
                         qPrintable(name + ": " + child->objectName()));
        }
        if (!shots.isEmpty())
            dialog->grab().save(shots + "/" + name + ".png");
    };
    const QString language = italian ? QStringLiteral("it") : QStringLiteral("en");
    check("options-language-" + language);
    button(dialog, "Btn_Next")->click();
    check("options-language-page2-" + language);
    // Switches to the connection tab. The reply fills the result label with the new-version link,
    // so its width is checked too.
    dialog->findChild<QTabWidget *>(QStringLiteral("PC_Options"))->setCurrentIndex(1);
    button(dialog, "Btn_Check_Update")->click();
    world.versions.reply(true);
    check("options-connection-" + language);
}

// Expected values of Conv_Version, where −1 means unusable. The characters at indexes 0, 2, 3 and
// 4 of the version text must be digits and make the number. So "1.002" gives 1002, "12345" gives
// 1345 and "1.0025" gives 1002. Too few characters, a letter or a blank among them give −1.
void TestOptions::convVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::newRow("reply") << "VER. 1.002" << 1002;
    QTest::newRow("local") << "1.000" << 1000;
    QTest::newRow("too short") << "VER. 1.0" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blanks around") << "VER.   2.345  " << 2345;
    QTest::newRow("no point, second digit skipped") << "X 12345" << 1345;
    QTest::newRow("letters") << "VER. 1.00a" << -1;
    QTest::newRow("only the first blank counts") << "VER. 1.2 3" << -1;
    QTest::newRow("longer version") << "VER. 1.0025" << 1002;
}

void TestOptions::convVersion()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QCOMPARE(Conv_Version(text), version);
}

// Only a 200 status with a complete body and a version above 1.000 counts as newer. Other
// statuses, a non-HTTP reply, an empty body and a body cut short before its announced
// Content-Length all give false.
void TestOptions::versionReplies_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("keepOpen");
    QTest::addColumn<bool>("newer");
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    QTest::newRow("newer") << ok + "VER. 1.001" << false << true;
    QTest::newRow("same") << ok + "VER. 1.000" << false << false;
    QTest::newRow("no version, any case") << ok + "ver. 0.000" << false << false;
    QTest::newRow("no version") << ok + "VER. 0.000" << false << false;
    QTest::newRow("empty reply") << ok << false << false;
    QTest::newRow("blanks and line end") << ok + "  VER. 1.002\r\n" << false << true;
    QTest::newRow("short version") << ok + "VER. 2.0" << false << false;
    QTest::newRow("not a version") << ok + "<html>Error</html>" << false << false;
    QTest::newRow("HTTP/1.0 status line") << QByteArray("HTTP/1.0 200 OK\r\n\r\nVER. 3.000") << false << true;
    // Content-Length 10 matches the body exactly, so the service must stop on the length while the
    // connection stays open.
    QTest::newRow("length announced, connection kept")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.001") << true << true;
    // Announces 50 bytes but sends 10 and closes, so the body is incomplete.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nVER. 1.001")
                               << false << false;
    QTest::newRow("server error") << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\nVER. 9.999")
                                  << false << false;
    QTest::newRow("not found") << QByteArray("HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999") << false << false;
    QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nVER. 9.999") << false
                              << false;
    QTest::newRow("not HTTP") << QByteArray("VER. 9.999") << false << false;
    QTest::newRow("closed without a word") << QByteArray() << false << false;
}

void TestOptions::versionReplies()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, keepOpen);
    QFETCH(bool, newer);
    TinyHttpServer server;
    QVERIFY(server.server.isListening());
    server.response = response;
    server.keepOpen = keepOpen;
    // A 5000 ms time-out: the check below of under 4000 ms shows the answer came from the reply
    // itself.
    HttpVersionService service(QStringLiteral("127.0.0.1"), server.port(), 5000);
    QElapsedTimer clock;
    clock.start();
    const std::optional<bool> answer = askNewer(service);
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, newer);
    // Each check sends exactly one request.
    QCOMPARE(server.requests.size(), 1);
    // A complete reply is taken at once, not after the time-out.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
}

void TestOptions::requestIsHttp10WithTheAcceptHeader()
{
    TinyHttpServer server;
    server.response = "HTTP/1.0 200 OK\r\n\r\nVER. 1.000";
    HttpVersionService service(QStringLiteral("127.0.0.1"), server.port(), 5000);
    QCOMPARE(askNewer(service), std::optional<bool>(false));
    QCOMPARE(server.requests.size(), 1);
    // Splitting on '\n' leaves the '\r' at the end of each line, hence the '\r' in every expected
    // line.
    const QList<QByteArray> lines = server.requests[0].split('\n');
    QCOMPARE(lines[0], QByteArray("GET /home/download/GetversionSW.asp?nomesw=GS318-Q552 HTTP/1.0\r"));
    QVERIFY(lines.contains("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r"));
    QVERIFY(lines.contains("Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r"));
    // The request ends with the blank line that closes the headers.
    QVERIFY(!server.requests[0].contains("Cookie"));
    QVERIFY(server.requests[0].endsWith("\r\n\r\n"));
    // The program's own host is one constant: a reserved name unless a release build names another.
    QCOMPARE(
        versionRequest(QString(Product::MakerHost), 80, QStringLiteral("GS318-Q552")).split('\n').value(1),
        "Host: " + QByteArray(FABRION_MAKER_HOST) + "\r");
}

void TestOptions::silentServerTimesOut()
{
    TinyHttpServer server;
    server.silent = true;
    // A 300 ms time-out against a server that never answers must give false, not nullopt.
    HttpVersionService service(QStringLiteral("127.0.0.1"), server.port(), 300);
    bool timerFired = false;
    // The window keeps working while the request waits.
    QTimer::singleShot(50, [&] { timerFired = true; });
    QCOMPARE(askNewer(service), std::optional<bool>(false));
    QVERIFY(timerFired);
    QCOMPARE(server.requests.size(), 1);
}

void TestOptions::refusedConnectionIsNoNewerVersion()
{
    // The server closes at the end of the block, so nothing listens on the port and the connection
    // is refused. That must answer false rather than never answering.
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    HttpVersionService service(QStringLiteral("127.0.0.1"), port, 5000);
    QCOMPARE(askNewer(service), std::optional<bool>(false));
}

void TestOptions::requestsAreIndependentAndCancellable()
{
    TinyHttpServer server;
    server.response = "HTTP/1.0 200 OK\r\n\r\nVER. 1.500";
    HttpVersionService service(QStringLiteral("127.0.0.1"), server.port(), 5000);
    int answers = 0;
    bool answeredInsideTheCall = false;
    bool calling = true;
    // Two requests at once on one service: a true answer adds 1 and a false adds 100, so 2 means
    // both answered true.
    for (int i = 0; i < 2; ++i)
        service.checkForNewerVersion([&](bool newer) {
            // calling is still true during the loop, so any answer delivered before
            // checkForNewerVersion returned would set this.
            answeredInsideTheCall = answeredInsideTheCall || calling;
            answers += newer ? 1 : 100;
        });
    calling = false;
    QTRY_COMPARE_WITH_TIMEOUT(answers, 2, 10000);
    QVERIFY(!answeredInsideTheCall);

    // Cancelled requests never answer, not even with the time-out's false.
    server.silent = true;
    // A 100 ms time-out against the now silent server. The test waits until the server has the
    // third request, then cancels.
    HttpVersionService quick(QStringLiteral("127.0.0.1"), server.port(), 100);
    quick.checkForNewerVersion([&](bool) { ++answers; });
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 3, 10000);
    quick.cancel();
    // Waits well past the time-out, and the count must still be 2.
    QTest::qWait(400);
    QCOMPARE(answers, 2);
}

// QTEST_MAIN creates the application object and runs every test slot of TestOptions.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
