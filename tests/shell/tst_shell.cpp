/*
 * Qt Test suite that exercises the configurator shell from the settings file up to the main
 * window, its dialogs, the external-program launcher and termination-signal handling. Most slots
 * build their own TestWorld, a throwaway application folder whose state, shown messages, launcher
 * calls, opened URLs and version requests the checks then inspect, so those slots share nothing on
 * disk. Data-driven checks pair an X_data slot, which declares columns and adds rows, with an X
 * slot that fetches the same columns by name and type. The app-folder checks set process
 * environment variables and clear them again before comparing, so no later slot sees them.
 */
#include "common/AppFolder.h"
#include "common/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/ProcessLauncher.h"
#include "platform/TerminationSignals.h"
#include "shell/Configurations.h"
#include "shell/Settings.h"
#include "shell/ui/UAbout.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "shell/ui/UNew_Project.h"
#include "shell/ui/UOpenConf.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#include <csignal>

namespace {

// Exact bytes that default Settings serialize to: one line, no XML declaration, closed by CR LF.
// It is compared byte for byte, written as the earlier file in the disk-full case, and expected
// after a first start's close.
const QByteArray DefaultSettingsFile =
    "<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>192.168.2.205"
    "</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
    "<enable_internet>0</enable_internet><enable_update>0</enable_update><enable_jump_field_tables>0"
    "</enable_jump_field_tables><Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet>"
    "</Conf_Settings>\r\n";

// Returns the label's text, or a "<missing name>" marker when no QLabel has that object name, so a
// renamed label fails a QCOMPARE with a readable value instead of dereferencing null.
QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// findChild searches the whole child tree; the result is null when no push button carries that
// object name, and callers dereference it directly.
QPushButton *button(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// QTest runs the private slots in declaration order, calling each X_data before X and running X
// once per row.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void settingsRead_data();
    void settingsRead();
    void settingsWrittenAsOneLine();
    void settingsRoundTrip();
    void settingsStayReadableWhateverTheyHold();
    void settingsWriteFailureKeepsOldFile();

    void newConfigurationChecks_data();
    void newConfigurationChecks();
    void configurationListIsSortedFolders();
    void searchIgnoresCaseOfAsciiLettersOnly();

    void appFolderResolution_data();
    void appFolderResolution();
    void appFolderOption_data();
    void appFolderOption();
    void firstStart();
    void rememberedConfigurationRestored();
    void rememberedConfigurationDeleted();
    void rememberedNameOutsideTheFolderIsNotActivated_data();
    void rememberedNameOutsideTheFolderIsNotActivated();
    void hiddenButtonsStayHidden();
    void stepsRefuseWithoutConfiguration_data();
    void stepsRefuseWithoutConfiguration();
    void closingWritesSettings();
    void closingStillEndsWhenSettingsCannotBeWritten_data();
    void closingStillEndsWhenSettingsCannotBeWritten();
    void terminationEndsWithoutMessageBox();
    void languageFileChangesTheWindow();
    void updateTimerRule_data();
    void updateTimerRule();
    void updateTimerTickChecksAndRearms();
    void linksOpenTheMakersPages();
    void startProgramWaitsAtMost150Seconds();

    void newDialogCreatesAndActivates();
    void newDialogRefusesBadNames_data();
    void newDialogRefusesBadNames();
    void openDialogPreselectsIgnoringCase();
    void openDialogWithNoConfigurations();
    void openDialogCancelChangesNothing();
    void minimiseAndRestoreKeepTheDialogsAsTheyWere();

    void windowsFitTheirTexts();

    void processLauncherOutcomes();
    void programOutlivesItsLauncher();
    void terminationSignalIsDelivered();
};

void TestShell::settingsRead_data()
{
    // Each newRow below must stream values in exactly this column order and type, or QTest aborts
    // the row.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<bool>>("flags");
    // Every field here differs from its default, so each row derived from it shows which fields
    // survive the change made to it.
    const QByteArray full =
        "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj><lastipadd><ipaddress>10.0.0.9"
        "</ipaddress></lastipadd><lastlang><language>Deutsch</language></lastlang><lastinternet>"
        "<enable_internet>1</enable_internet><enable_update>1</enable_update><enable_jump_field_tables>1"
        "</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>"
        "</Conf_Settings>";
    QTest::newRow("complete") << full << "Plant4"
                              << "10.0.0.9"
                              << "Deutsch" << QList<bool>{true, true, true, true};
    QByteArray renamed = full;
    // Only the child element names are looked up; the root's own name does not matter, so every
    // value still reads.
    renamed.replace("Conf_Settings", "Other");
    QTest::newRow("root of another name") << renamed << "Plant4"
                                          << "10.0.0.9"
                                          << "Deutsch" << QList<bool>{true, true, true, true};
    // Anything before the root element, here an XML declaration, is expected to yield all
    // defaults, even though the rest is the complete file.
    QTest::newRow("declaration first") << "<?xml version=\"1.0\"?>" + full << ""
                                       << "192.168.2.205"
                                       << "English" << QList<bool>{false, false, false, false};
    QTest::newRow("comment first") << "<!-- saved -->" + full << ""
                                   << "192.168.2.205"
                                   << "English" << QList<bool>{false, false, false, false};
    QByteArray noUpdate = full;
    // Removing one flag element leaves just that flag false while every other field is still read.
    noUpdate.replace("<enable_update>1</enable_update>", "");
    QTest::newRow("enable_update missing") << noUpdate << "Plant4"
                                           << "10.0.0.9"
                                           << "Deutsch" << QList<bool>{true, false, true, true};
    // Only the exact text 1 counts as true: "true", " 1" with a leading blank, an empty element
    // and 0 all read as false.
    QTest::newRow("flags other than 1")
        << QByteArray("<Conf_Settings><lastinternet><enable_internet>true</enable_internet><enable_update> 1"
                      "</enable_update><enable_jump_field_tables></enable_jump_field_tables>"
                      "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>")
        << ""
        << "192.168.2.205"
        << "English" << QList<bool>{false, false, false, false};
    // Element names are matched case-sensitively, so lower-case double_click_auto_size is not the
    // flag.
    QTest::newRow("wrong capitals") << QByteArray("<C><lastinternet><double_click_auto_size>1"
                                                  "</double_click_auto_size></lastinternet></C>")
                                    << ""
                                    << "192.168.2.205"
                                    << "English" << QList<bool>{false, false, false, false};
    // With a name repeated, the first leaf's text is taken and later ones are ignored.
    QTest::newRow("first leaf of a name wins")
        << QByteArray("<C><lastproj><projectname>A</projectname><projectname>B</projectname></lastproj></C>")
        << "A"
        << "192.168.2.205"
        << "English" << QList<bool>{false, false, false, false};
    // A file that is not well-formed gives all defaults, so even the project name read before the
    // error is dropped.
    QTest::newRow("not well-formed") << QByteArray("<Conf_Settings><lastproj><projectname>X</lastproj>") << ""
                                     << "192.168.2.205"
                                     << "English" << QList<bool>{false, false, false, false};
    // The explicit length of 11 is needed because the data starts with a NUL byte; without it
    // QByteArray would stop there and hold nothing.
    QTest::newRow("binary") << QByteArray("\x00\xFF\x13\x10garbage", 11) << ""
                            << "192.168.2.205"
                            << "English" << QList<bool>{false, false, false, false};
}

void TestShell::settingsRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, projectName);
    QFETCH(QString, ip);
    QFETCH(QString, language);
    QFETCH(QList<bool>, flags);
    // parseSettings works on raw bytes, so these rows need no file on disk.
    const Settings settings = parseSettings(file);
    QCOMPARE(settings.projectName, projectName);
    QCOMPARE(settings.lastIpAddress, ip);
    QCOMPARE(settings.languageName, language);
    // The four flags are compared as one list so a failure prints all of them together; the extra
    // parentheses keep the list's commas from splitting the macro's arguments.
    QCOMPARE((QList<bool>{settings.internetEnabled, settings.updateCheckEnabled, settings.jumpFieldTables,
                          settings.doubleClickAutoSize}),
             flags);
}

void TestShell::settingsWrittenAsOneLine()
{
    // Default Settings must serialize to the exact byte sequence, including the default IP
    // address, English and four zero flags.
    QCOMPARE(serializeSettings(Settings()), DefaultSettingsFile);
    Settings odd;
    // Ampersand and angle brackets must come out as XML entities so the written file still parses.
    odd.projectName = QStringLiteral("A&B <x>");
    odd.doubleClickAutoSize = true;
    const QByteArray bytes = serializeSettings(odd);
    QVERIFY(bytes.contains("<projectname>A&amp;B &lt;x&gt;</projectname>"));
    // The auto-size flag is written last, directly before the closing tags, which pins the element
    // order.
    QVERIFY(
        bytes.contains("<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));
}

void TestShell::settingsRoundTrip()
{
    Settings settings;
    // Non-ASCII text checks that the round trip keeps UTF-8 intact.
    settings.projectName = QString::fromUtf8("Anlage Süd");
    settings.lastIpAddress = QStringLiteral("127.0.0.1");
    settings.languageName = QStringLiteral("Italiano");
    settings.internetEnabled = true;
    settings.jumpFieldTables = true;
    TestWorld world;
    // QCOMPARE on whole Settings relies on Settings having an equality operator.
    QVERIFY(writeSettings(world.path(SettingsFileName), settings));
    QCOMPARE(readSettings(world.path(SettingsFileName)), settings);
    // A missing settings file reads as default Settings rather than as an error.
    QCOMPARE(readSettings(world.path(QStringLiteral("missing.xml"))), Settings());
}

void TestShell::settingsStayReadableWhateverTheyHold()
{
    // A control character pasted into a field cannot stand in XML; it must not cost every other setting.
    Settings settings;
    // \x01 and the ESC (\x1B) on the next line are control characters that XML 1.0 cannot carry.
    settings.projectName = QStringLiteral("Plant\x01 4");
    settings.lastIpAddress = QStringLiteral("127.0.0.1\x1B");
    // U+FFFE is a Unicode noncharacter and 0xD800 a lone high surrogate; both must be dropped
    // while the accented letter and the emoji, a valid surrogate pair, stay.
    settings.languageName = QString::fromUtf8("Espa\u00F1ol \U0001F30D") + QChar(0xFFFE) + QChar(0xD800);
    settings.internetEnabled = true;
    const Settings read = parseSettings(serializeSettings(settings));
    // The control character is removed and the blank after it kept, giving "Plant 4".
    QCOMPARE(read.projectName, QStringLiteral("Plant 4"));
    QCOMPARE(read.lastIpAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(read.languageName, QString::fromUtf8("Espa\u00F1ol \U0001F30D"));
    QVERIFY(read.internetEnabled);
}

void TestShell::settingsWriteFailureKeepsOldFile()
{
    TestWorld world;
    // A folder in place of the settings file makes the write fail, whoever runs the test.
    QDir().mkpath(world.path(SettingsFileName));
    QString error;
    // writeSettings reports failure through its return value and fills the optional error string.
    QVERIFY(!writeSettings(world.path(SettingsFileName), Settings(), &error));
    // The error text must name the settings file so the user knows which file was not saved.
    QVERIFY(error.contains(SettingsFileName));
    // The failed write leaves what stood at the path untouched; the folder is still there.
    QVERIFY(QFileInfo(world.path(SettingsFileName)).isDir());
}

void TestShell::newConfigurationChecks_data()
{
    QTest::addColumn<QString>("name");
    // The expected outcome is stored as int so the column needs no registered metatype for the
    // enum.
    QTest::addColumn<int>("result");
    QTest::newRow("new") << "Plant5" << int(NewConfiguration::Created);
    // Leading and trailing blanks are accepted and used as typed; the body then looks for the
    // folder with the blanks in its name.
    QTest::newRow("blanks kept as typed") << " Plant 6 " << int(NewConfiguration::Created);
    QTest::newRow("empty") << "" << int(NewConfiguration::Empty);
    QTest::newRow("existing") << "Plant4" << int(NewConfiguration::AlreadyExists);
    // Existing folders are matched ignoring case, so PLANT4 clashes with Plant4.
    QTest::newRow("existing in other case") << "PLANT4" << int(NewConfiguration::AlreadyExists);
    QTest::newRow("dot") << "." << int(NewConfiguration::NotValid);
    QTest::newRow("dot dot") << ".." << int(NewConfiguration::NotValid);
    QTest::newRow("slash") << "a/b" << int(NewConfiguration::NotValid);
    QTest::newRow("parent path") << "../escape" << int(NewConfiguration::NotValid);
    QTest::newRow("backslash") << "a\\b" << int(NewConfiguration::NotValid);
    // 300 characters exceed the 255-byte file name limit of common Linux file systems, so the name
    // cannot become a folder.
    QTest::newRow("too long for the file system")
        << QString(300, QLatin1Char('x')) << int(NewConfiguration::NotValid);
    // A plain file of that name counts as NotValid, not AlreadyExists, since only folders are
    // configurations.
    QTest::newRow("file of that name") << "notes.txt" << int(NewConfiguration::NotValid);
    // The settings file could not hold it: the next start would lose every remembered setting.
    QTest::newRow("control character") << "Plant\x01" << int(NewConfiguration::NotValid);
    QTest::newRow("line break") << "Plant\n7" << int(NewConfiguration::NotValid);
}

void TestShell::newConfigurationChecks()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    TestWorld world;
    // Plant4 exists as a configuration with its bin folder; notes.txt is a plain file beside it.
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    world.writeFile(QStringLiteral("PROJECTS/notes.txt"), "x");
    QCOMPARE(int(createConfiguration(world.state.ProjectsDir, name)), result);
    const bool created = result == int(NewConfiguration::Created);
    // A bin folder must exist exactly when the name was created, or when it is the preexisting
    // Plant4; for PLANT4 on a case-sensitive file system the path with that spelling has no bin
    // folder, so false is expected.
    QCOMPARE(QFileInfo(world.state.ProjectsDir + "/" + name + "/bin").isDir(), created || name == "Plant4");
    // Nothing ever appears outside the configurations folder.
    QVERIFY(!QFileInfo::exists(world.path(QStringLiteral("escape"))));
    // The application folder holds only PROJECTS afterwards, so names such as ../escape created
    // nothing beside it.
    QCOMPARE(QDir(world.state.AppDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("PROJECTS")});
}

void TestShell::configurationListIsSortedFolders()
{
    TestWorld world;
    // The names mix case, digits and a leading dot to pin the sort order and what counts as a
    // configuration.
    for (const char *name : {"beta", "Alpha", "plant10", "plant9", ".hidden"})
        QDir().mkpath(world.state.ProjectsDir + "/" + QLatin1String(name));
    world.writeFile(QStringLiteral("PROJECTS/file.xml"), "x");
    // Plain code-point order: the dot sorts before upper case and upper before lower, and plant10
    // precedes plant9 because 1 precedes 9. Hidden folders are listed, file.xml is not.
    QCOMPARE(listConfigurations(world.state.ProjectsDir),
             (QStringList{".hidden", "Alpha", "beta", "plant10", "plant9"}));
    // A configurations folder that does not exist gives an empty list.
    QCOMPARE(listConfigurations(world.path(QStringLiteral("none"))), QStringList());
}

void TestShell::searchIgnoresCaseOfAsciiLettersOnly()
{
    // Index 0 and index 2 differ only in case, which shows which match wins.
    const QStringList names{QStringLiteral("Plant4"), QString::fromUtf8("Süd"), QStringLiteral("plant4")};
    // ASCII letters match ignoring case, and the first matching entry wins.
    QCOMPARE(Search_Open_Conf(names, QStringLiteral("PLANT4")), 0);
    // Even an exact match at index 2 loses to the earlier case-insensitive match at index 0.
    QCOMPARE(Search_Open_Conf(names, QStringLiteral("plant4")), 0);
    // Ü and ü are not folded together, so SÜD finds nothing.
    QCOMPARE(Search_Open_Conf(names, QString::fromUtf8("SÜD")), -1);
    QCOMPARE(Search_Open_Conf(names, QString::fromUtf8("süd")), 1);
    QCOMPARE(Search_Open_Conf(names, QString::fromUtf8("sÜd")), -1);
    // S and D fold as ASCII letters while ü matches itself, so SüD finds index 1.
    QCOMPARE(Search_Open_Conf(names, QString::fromUtf8("SüD")), 1);
    // An empty query never matches and returns -1.
    QCOMPARE(Search_Open_Conf(names, QString()), -1);
}

void TestShell::appFolderResolution_data()
{
    // Paths as tokens: @bin the executable's folder, @prefix the folder above it, @data XDG_DATA_HOME,
    // @opt the --app-dir folder, @env the environment variable's folder.
    QTest::addColumn<bool>("installed");
    // Whether --app-dir is passed; when set, the body passes the @opt folder.
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("shippedLanguageDir");
    QTest::addColumn<QString>("shippedUpdaterDir");
    const QString shareLanguage = QStringLiteral("@prefix/share/fabrion/LANGUAGE");
    const QString libFabrion = QStringLiteral("@prefix/lib/fabrion");
    // Portable means no share language folder exists under the prefix; the app folder is then the
    // executable's own folder and no shipped folders are reported.
    QTest::newRow("portable") << false << false << ""
                              << "@bin"
                              << ""
                              << "";
    // In portable mode --app-dir moves the app folder elsewhere, and the shipped language and
    // updater files are then found beside the executable.
    QTest::newRow("portable, --app-dir") << false << true << ""
                                         << "@opt"
                                         << "@bin/LANGUAGE"
                                         << "@bin";
    // A variable naming the executable's folder gives the same result as no variable.
    QTest::newRow("portable, variable names its own folder") << false << false << "@bin"
                                                             << "@bin"
                                                             << ""
                                                             << "";
    // Installed mode is detected from the share language folder under the prefix, which the body
    // creates only for these rows; the default app folder then lies under XDG_DATA_HOME.
    QTest::newRow("installed") << true << false << ""
                               << "@data/fabrion" << shareLanguage << libFabrion;
    QTest::newRow("installed, variable") << true << false << "@env"
                                         << "@env" << shareLanguage << libFabrion;
    // The command-line folder takes precedence over the environment variable.
    QTest::newRow("installed, --app-dir over the variable") << true << true << "@env"
                                                            << "@opt" << shareLanguage << libFabrion;
}

void TestShell::appFolderResolution()
{
    QFETCH(bool, installed);
    QFETCH(bool, option);
    QFETCH(QString, environment);
    QFETCH(QString, appDir);
    QFETCH(QString, shippedLanguageDir);
    QFETCH(QString, shippedUpdaterDir);
    // Everything lives under this temporary folder, which is removed when the slot returns.
    QTemporaryDir scratch;
    const QString prefix = scratch.filePath(QStringLiteral("prefix"));
    QVERIFY(QDir().mkpath(prefix + "/bin"));
    if (installed)
        QVERIFY(QDir().mkpath(prefix + "/share/fabrion/LANGUAGE"));
    // Captures scratch and prefix by reference to turn the row's tokens into real paths; the same
    // expansion is applied to inputs and expected values.
    const auto expand = [&](QString text) {
        text.replace("@bin", prefix + "/bin");
        text.replace("@prefix", prefix);
        text.replace("@data", scratch.filePath("data"));
        text.replace("@opt", scratch.filePath("plant A"));
        text.replace("@env", scratch.filePath("plant B"));
        return text;
    };
    // Points XDG_DATA_HOME into the scratch folder so installed mode never resolves into the real
    // user's data folder.
    qputenv("XDG_DATA_HOME", scratch.filePath("data").toLocal8Bit());
    if (environment.isEmpty())
        qunsetenv(AppFolder::EnvironmentVariable);
    else
        qputenv(AppFolder::EnvironmentVariable, expand(environment).toLocal8Bit());
    const AppFolder::Layout layout =
        AppFolder::resolve(prefix + "/bin/", option ? expand("@opt") : QString());
    // Both variables are cleared before any comparison, because a failing QCOMPARE returns from
    // the slot at once and would otherwise leave them set for later slots.
    qunsetenv(AppFolder::EnvironmentVariable);
    qunsetenv("XDG_DATA_HOME");

    QCOMPARE(layout.installed, installed);
    QCOMPARE(layout.appDir, expand(appDir));
    QCOMPARE(layout.shippedLanguageDir, expand(shippedLanguageDir));
    QCOMPARE(layout.shippedUpdaterDir, expand(shippedUpdaterDir));
    // Nothing is made by resolving: the main window makes the folders on its first start.
    for (const char *folder : {"data", "plant A", "plant B"})
        QVERIFY(!QFileInfo::exists(scratch.filePath(QLatin1String(folder))));
}

void TestShell::appFolderOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("rest");
    // Arguments other than --app-dir are left in place and the call succeeds with no folder.
    QTest::newRow("none") << QStringList{"-x"} << true << "" << QStringList{"-x"};
    // The separate form consumes both the option and its value; a value containing a blank is kept
    // whole.
    QTest::newRow("separate") << QStringList{"a", "--app-dir", "/p q", "b"} << true << "/p q"
                              << QStringList{"a", "b"};
    QTest::newRow("joined") << QStringList{"--app-dir=rel/dir"} << true << "rel/dir" << QStringList{};
    // An option with no value fails and leaves the argument list untouched.
    QTest::newRow("no folder") << QStringList{"a", "--app-dir"} << false << ""
                               << QStringList{"a", "--app-dir"};
    QTest::newRow("empty folder") << QStringList{"--app-dir="} << false << "" << QStringList{"--app-dir="};
    // Giving the option twice, in either form, fails without removing either occurrence.
    QTest::newRow("twice") << QStringList{"--app-dir", "x", "--app-dir=y"} << false << ""
                           << QStringList{"--app-dir", "x", "--app-dir=y"};
}

void TestShell::appFolderOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, dir);
    QFETCH(QStringList, rest);
    QString found;
    // takeOption edits the argument list in place, removing what it consumed.
    QCOMPARE(AppFolder::takeOption(arguments, &found), ok);
    QCOMPARE(found, dir);
    QCOMPARE(arguments, rest);
    // A relative folder is taken from where the program was started.
    if (ok && !dir.isEmpty())
        QCOMPARE(AppFolder::overrideDir(dir), QDir::cleanPath(QDir::current().absoluteFilePath(dir)));
}

void TestShell::firstStart()
{
    TestWorld world;
    // Constructing the window alone must create the three folders inside the application folder.
    TFFabrioneFirmWare window(world.context);
    for (const char *dir : {"MASTER", "PROJECTS", "LANGUAGE"})
        QVERIFY(QFileInfo(world.path(QLatin1String(dir))).isDir());
    QCOMPARE(window.windowTitle(), QStringLiteral("Zentiq - Fabrion GS318-Q552 - PROFINET / Modbus s "));
    QCOMPARE(window.size(), QSize(694, 396));
    QCOMPARE(labelText(&window, "L_SW_Code"), QStringLiteral("GS318-Q552"));
    QCOMPARE(labelText(&window, "L_SW_Desc"), QStringLiteral("PROFINET / Modbus Slave - Converter"));
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    QCOMPARE(labelText(&window, "L_Name_Conf_L2"),
             QStringLiteral("Use Step1 to open or create new configuration"));
    QCOMPARE(world.state.LanguageName, QStringLiteral("English"));
    // Internet and update flags default to off, so the update timer does not run.
    QVERIFY(!window.Timer_Update->isActive());
    QCOMPARE(button(&window, "Btn_CreateBin")->text(), QStringLiteral("Update Device"));
    QCOMPARE(button(&window, "Btn_PROFINET_XML")->text(), QStringLiteral("PROFINET XML"));
    QCOMPARE(button(&window, "Btn_Opz")->toolTip(), QStringLiteral("Options"));
    // A double ampersand shows one literal ampersand on a Qt button; a single one would mark a
    // keyboard mnemonic instead.
    QCOMPARE(button(&window, "Btn_ScanDecode")->text(), QStringLiteral("Scan && Decode"));
    // Fixed positions and sizes pin the window's layout.
    QCOMPARE(button(&window, "Btn_CreateBin")->geometry(), QRect(80, 244, 170, 36));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("L_Step_4"))->pos(), QPoint(16, 260));
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Shape1"))->geometry(), QRect(10, 295, 674, 1));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("L_Step_5"))->isHidden());
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("LL_Update"))->isHidden());
    // Nothing is written at start-up; the settings file appears only when the window closes.
    QVERIFY(!QFileInfo::exists(world.path(SettingsFileName)));
    window.close();
    // With nothing changed, closing writes exactly the default file.
    QCOMPARE(world.readFile(SettingsFileName), DefaultSettingsFile);
}

void TestShell::rememberedConfigurationRestored()
{
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    // Only the project name is given; every other setting takes its default.
    world.writeFile(SettingsFileName, "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj>"
                                      "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    // The remembered name is resolved under the configurations folder and the derived file paths
    // follow from it.
    QCOMPARE(world.state.ProjectDir, world.state.ProjectsDir + "/Plant4");
    QCOMPARE(world.state.ParGenFile, world.state.ProjectsDir + "/Plant4/ParGen.xml");
    QCOMPARE(world.state.SnmpTrapFile, world.state.ProjectsDir + "/Plant4/SNMP_Trap.xml");
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
    QCOMPARE(labelText(&window, "L_Name_Conf_L2"), QStringLiteral("Plant4"));
}

void TestShell::rememberedNameOutsideTheFolderIsNotActivated_data()
{
    QTest::addColumn<QString>("name");
    // Each name resolves outside the configurations folder, to the folder itself, or into a nested
    // folder, even though Plant4/bin exists.
    QTest::newRow("parent") << "..";
    QTest::newRow("itself") << ".";
    QTest::newRow("path") << "Plant4/bin";
}

void TestShell::rememberedNameOutsideTheFolderIsNotActivated()
{
    QFETCH(QString, name);
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    world.writeFile(SettingsFileName, "<Conf_Settings><lastproj><projectname>" + name.toUtf8() +
                                          "</projectname></lastproj></Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    QVERIFY(world.state.ProjectDir.isEmpty());
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    window.close();
    // The name is written back verbatim on close; refusing to activate it does not erase it from
    // the settings.
    QVERIFY(world.readFile(SettingsFileName).contains("<projectname>" + name.toUtf8() + "</projectname>"));
}

void TestShell::rememberedConfigurationDeleted()
{
    TestWorld world;
    // Gone has no folder, so the remembered configuration cannot be opened.
    world.writeFile(SettingsFileName, "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj>"
                                      "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    QVERIFY(world.state.ProjectDir.isEmpty());
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    // A step button pressed with no active configuration shows exactly one error.
    button(&window, "Btn_Prm_Gen")->click();
    QCOMPARE(world.messages.texts(), QStringList{QStringLiteral("Error! Project not Valid")});
    window.close();
    // The missing configuration's name is still remembered after close.
    QVERIFY(world.readFile(SettingsFileName).contains("<projectname>Gone</projectname>"));
}

void TestShell::hiddenButtonsStayHidden()
{
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    world.writeFile(SettingsFileName,
                    "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj><lastinternet>"
                    "<enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet>"
                    "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    window.show();
    // Only these nine buttons may be visible even with a configuration open and both internet
    // flags on.
    const QStringList shown{"Btn_Devices", "Btn_Info",    "Btn_Opz",          "Btn_Close",    "Btn_New",
                            "Btn_Open",    "Btn_Prm_Gen", "Btn_PROFINET_XML", "Btn_CreateBin"};
    const QList<QPushButton *> buttons =
        window.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    // Twenty-one further direct buttons exist but stay hidden; pinning the total means any added
    // button must be placed on one side.
    QCOMPARE(buttons.size(), shown.size() + 21);
    for (QPushButton *b : buttons)
        QCOMPARE(b->isVisible(), shown.contains(b->objectName()));
    // Reapplying the language must not show any hidden button again.
    window.Set_Lang();
    window.Change_Language();
    for (QPushButton *b : buttons)
        QCOMPARE(b->isVisible(), shown.contains(b->objectName()));
    window.close();
}

void TestShell::stepsRefuseWithoutConfiguration_data()
{
    QTest::addColumn<QString>("name");
    // Each of these eight step buttons gets its own row named after the button.
    for (const char *name : {"Btn_Prm_Gen", "Btn_PROFINET_XML", "Btn_CreateBin", "Btn_MBus", "Btn_ScanDecode",
                             "Btn_SNMP_MIB", "Btn_PROFIBUS_GSD", "Btn_ModM_SetAccess"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestShell::stepsRefuseWithoutConfiguration()
{
    QFETCH(QString, name);
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    window.findChild<QPushButton *>(name)->click();
    // Exactly one error is recorded, the active project stays empty and no external program is
    // launched.
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Error);
    QCOMPARE(world.messages.shown[0].text, QStringLiteral("Error! Project not Valid"));
    QVERIFY(world.state.ProjectDir.isEmpty());
    QVERIFY(world.launcher.calls.isEmpty());
}

void TestShell::closingWritesSettings()
{
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    window.show();
    // State is changed after construction, so the check shows that closing writes the current
    // values, not those read at start.
    world.state.LastIpAddress = QStringLiteral("127.0.0.1");
    world.state.DoubleClickAutoSize = true;
    button(&window, "Btn_Close")->click();
    QVERIFY(!window.isVisible());
    const Settings saved = readSettings(world.path(SettingsFileName));
    QCOMPARE(saved.lastIpAddress, QStringLiteral("127.0.0.1"));
    QVERIFY(saved.doubleClickAutoSize);
    // A successful write shows no message.
    QVERIFY(world.messages.shown.isEmpty());
}

void TestShell::closingStillEndsWhenSettingsCannotBeWritten_data()
{
    QTest::addColumn<bool>("diskFull"); // else a folder stands where the file belongs
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder in its place") << false << "";
    QTest::newRow("disk full") << true << "No space left on device";
}

void TestShell::closingStillEndsWhenSettingsCannotBeWritten()
{
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    TestWorld world;
    // Copy of the file placed before the window starts, so the disk-full case can show it survives
    // the failed write.
    const QByteArray earlier = DefaultSettingsFile;
    if (diskFull)
        world.writeFile(SettingsFileName, earlier);
    else
        QDir().mkpath(world.path(SettingsFileName));
    // In the folder case the lambda passes each write on to FileSystem::writeAll unchanged, so the
    // folder alone makes it fail; in the disk-full case it writes nothing and reports no space
    // left.
    const AtomicFile::ScopedDiskWrite full(
        [diskFull](int handle, const QByteArray &data, bool sync, QString *why) {
            if (!diskFull)
                return FileSystem::writeAll(handle, data, sync, why);
            *why = QStringLiteral("No space left on device");
            return false;
        });
    TFFabrioneFirmWare window(world.context);
    window.show();
    world.state.LastIpAddress = QStringLiteral("127.0.0.1");
    // close() returns true even though saving failed: a failed write must not keep the user from
    // quitting.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(world.messages.shown.size(), 1);
    QCOMPARE(world.messages.shown[0].kind, FakeMessages::Kind::Error);
    QVERIFY(world.messages.shown[0].text.contains(SettingsFileName));
    // In the folder row the reason is empty, and QString::contains on an empty string is true, so
    // only the file name is really checked there.
    QVERIFY2(world.messages.shown[0].text.contains(reason), qPrintable(world.messages.shown[0].text));
    // A failed write must leave the earlier file byte for byte as it was.
    if (diskFull)
        QCOMPARE(world.readFile(SettingsFileName), earlier);
}

// A termination signal while a dialog is open and the settings cannot be written: the dialog and the
// window close and the failure goes to standard error, not into a message box nobody may answer.
void TestShell::terminationEndsWithoutMessageBox()
{
    TestWorld world;
    // A folder where the settings file belongs makes the write on termination fail.
    QDir().mkpath(world.path(SettingsFileName));
    TFFabrioneFirmWare window(world.context);
    window.show();
    TerminationSignals termination;
    // The handler must be installed, or SIGTERM raised below would end the test process.
    QVERIFY(termination.isInstalled());
    bool written = true;
    // The window as context object runs the lambda on the GUI thread; it records whether closing
    // for termination managed to save.
    connect(&termination, &TerminationSignals::terminationRequested, &window,
            [&] { written = window.closeForTermination(); });
    // The failure must reach the log as a critical message; QTest also fails the slot if this
    // message never arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot write .*Fabrion\\.xml")));
    // A zero timer fires only once the dialog's own event loop below is running, so the signal
    // arrives while the dialog is open.
    QTimer::singleShot(0, &window, [] { std::raise(SIGTERM); });
    // exec() blocks until termination closes the dialog; if it did not, the slot would hang here.
    window.FAbout->exec();
    // QTRY_VERIFY keeps the event loop running until the window is hidden or the default timeout
    // passes.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!written);
    QVERIFY2(world.messages.shown.isEmpty(), qPrintable(world.messages.texts().join('\n')));
}

void TestShell::languageFileChangesTheWindow()
{
    TestWorld world;
    // Language files hold lines of the form STRn = text; the pilcrow characters are expected to be
    // dropped, leaving "Nessuna configurazione " with its trailing blank.
    world.writeFile(
        QStringLiteral("LANGUAGE/Italiano.lng"),
        QString::fromUtf8("STR17 = Nuova Configurazione\nSTR9 = ¶Nessuna configurazione ¶\n").toUtf8());
    world.writeFile(SettingsFileName, "<Conf_Settings><lastlang><language>Italiano</language></lastlang>"
                                      "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    QCOMPARE(world.state.LanguageName, QStringLiteral("Italiano"));
    QCOMPARE(button(&window, "Btn_New")->text(), QStringLiteral("Nuova Configurazione"));
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("Nessuna configurazione "));
    // Strings missing from the language file keep their English texts.
    QCOMPARE(button(&window, "Btn_Open")->text(), QStringLiteral("Open Configuration"));
    QCOMPARE(window.FNew_Project->windowTitle(), QStringLiteral("Create New Configuration"));

    // A later language change reaches the main window and its dialogs.
    applyLanguageText(QStringLiteral("STR38 = Crea\nSTR18 = Apri"), world.state.texts);
    window.Change_Language();
    QCOMPARE(button(&window, "Btn_Open")->text(), QStringLiteral("Apri"));
    QCOMPARE(window.FNew_Project->windowTitle(), QStringLiteral("Crea"));
}

void TestShell::updateTimerRule_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::newRow("both on") << true << true;
    QTest::newRow("internet only") << true << false;
    QTest::newRow("update only") << false << true;
    QTest::newRow("both off") << false << false;
}

void TestShell::updateTimerRule()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    TestWorld world;
    // The placeholders become 0 or 1 for each row.
    world.writeFile(SettingsFileName, QStringLiteral("<Conf_Settings><lastinternet><enable_internet>%1"
                                                     "</enable_internet><enable_update>%2</enable_update>"
                                                     "</lastinternet></Conf_Settings>")
                                          .arg(int(internet))
                                          .arg(int(update))
                                          .toUtf8());
    TFFabrioneFirmWare window(world.context);
    // The timer runs only when both flags are on, and its interval is 60000 ms (one minute)
    // whether it runs or not.
    QCOMPARE(window.Timer_Update->isActive(), internet && update);
    QCOMPARE(window.Timer_Update->interval(), 60000);
}

void TestShell::updateTimerTickChecksAndRearms()
{
    TestWorld world;
    world.writeFile(SettingsFileName, "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                                      "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    auto *link = window.findChild<QLabel *>(QStringLiteral("LL_Update"));
    // Emitting timeout directly runs one tick synchronously instead of waiting a minute.
    QMetaObject::invokeMethod(window.Timer_Update, "timeout", Qt::DirectConnection);
    // One tick starts exactly one version request.
    QCOMPARE(world.versions.requests, 1);
    // The timer is re-armed for two hours while the request is still running.
    QVERIFY(window.Timer_Update->isActive());
    // 7200000 ms is two hours.
    QCOMPARE(window.Timer_Update->interval(), 7200000);
    // A positive reply reveals the link with its text and download anchor.
    world.versions.reply(true);
    QVERIFY(!link->isHidden());
    QVERIFY(link->text().contains(QStringLiteral("New Version Available. Click Here for more Details")));
    QVERIFY(link->text().contains(QStringLiteral("/Home/download/download.asp#GX318-Q552")));

    // Switching the options off while a request runs keeps the timer off; the reply only sets the link.
    QMetaObject::invokeMethod(window.Timer_Update, "timeout", Qt::DirectConnection);
    world.state.InternetEnabled = false;
    window.switchUpdateTimer();
    world.versions.reply(false);
    // The negative reply hides the link and does not start the timer again.
    QVERIFY(link->isHidden());
    QVERIFY(!window.Timer_Update->isActive());
}

void TestShell::linksOpenTheMakersPages()
{
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    auto *zentiq = window.findChild<QLabel *>(QStringLiteral("L_Zentiq"));
    // The link text passed is arbitrary; the expected URLs do not depend on it.
    emit zentiq->linkActivated(QStringLiteral("home"));
    auto *update = window.findChild<QLabel *>(QStringLiteral("LL_Update"));
    emit update->linkActivated(QStringLiteral("x"));
    // Two URLs in order: the maker's home page with the product code as query, then the download
    // page with an anchor.
    QCOMPARE(world.urls.opened.size(), 2);
    QCOMPARE(world.urls.opened[0].path(), QStringLiteral("/HOME/default.asp"));
    QCOMPARE(world.urls.opened[0].query(), QStringLiteral("frompg=GS318-Q552"));
    // The host is taken from the compile-time maker-host macro rather than written out here.
    QCOMPARE(world.urls.opened[0].host(), QStringLiteral(FABRION_MAKER_HOST));
    QCOMPARE(world.urls.opened[1].path(), QStringLiteral("/Home/download/download.asp"));
    QCOMPARE(world.urls.opened[1].fragment(), QStringLiteral("GX318-Q552"));
}

void TestShell::startProgramWaitsAtMost150Seconds()
{
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    // The final true asks for a hidden window, recorded as hidden on the launcher call.
    window.Start_Program(QStringLiteral("/opt/updater"), QStringLiteral("-a b"), true);
    QCOMPARE(world.launcher.calls.size(), 1);
    QCOMPARE(world.launcher.calls[0].program, QStringLiteral("/opt/updater"));
    QCOMPARE(world.launcher.calls[0].parameters, QStringLiteral("-a b"));
    QVERIFY(world.launcher.calls[0].hidden);
    // 150000 ms is the 150-second upper bound on waiting for the program.
    QCOMPARE(world.launcher.calls[0].timeoutMs, 150000);
}

void TestShell::newDialogCreatesAndActivates()
{
    TestWorld world;
    TFFabrioneFirmWare window(world.context);
    // withModal runs the first lambda to open the dialog and the second on the dialog while it is
    // open; checks inside must finish before the dialog closes.
    withModal([&] { button(&window, "Btn_New")->click(); },
              [](QDialog *dialog) {
                  auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("E_New_Proj"));
                  // The name field starts empty when the dialog is shown.
                  QVERIFY(edit->text().isEmpty());
                  QTest::keyClicks(edit, QStringLiteral("Plant4"));
                  // Return accepts the dialog as the OK button would.
                  QTest::keyClick(edit, Qt::Key_Return);
                  QVERIFY(!dialog->isVisible());
                  QCOMPARE(dialog->result(), int(QDialog::Accepted));
              });
    QVERIFY(QFileInfo(world.state.ProjectsDir + "/Plant4/bin").isDir());
    QCOMPARE(world.state.ProjectName, QStringLiteral("Plant4"));
    QCOMPARE(world.state.ProjectDir, world.state.ProjectsDir + "/Plant4");
    QCOMPARE(world.state.ParGenFile, world.state.ProjectsDir + "/Plant4/ParGen.xml");
    // The created configuration becomes the active one straight away.
    QCOMPARE(labelText(&window, "L_Name_Conf_L2"), QStringLiteral("Plant4"));

    // Opening afterwards preselects it.
    withModal([&] { button(&window, "Btn_Open")->click(); },
              [](QDialog *dialog) {
                  auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"));
                  // Opening afterwards preselects the active configuration in the list.
                  QCOMPARE(list->currentItem()->text(), QStringLiteral("Plant4"));
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
              });
    QCOMPARE(world.state.ProjectName, QStringLiteral("Plant4"));
}

void TestShell::newDialogRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The empty-name message differs from the invalid-name one only in capitalization, so each row
    // pins its exact text.
    QTest::newRow("empty") << ""
                           << "Error! Name Project is not valid";
    QTest::newRow("exists in other case")
        << "plant4"
        << "Error! Name project is not valid because directory already exists";
    QTest::newRow("parent folder") << ".."
                                   << "Error! Name project is not valid";
    QTest::newRow("path") << "x/../../y"
                          << "Error! Name project is not valid";
}

void TestShell::newDialogRefusesBadNames()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    TFFabrioneFirmWare window(world.context);
    withModal([&] { button(&window, "Btn_New")->click(); },
              [&](QDialog *dialog) {
                  auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("E_New_Proj"));
                  edit->setText(name);
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
                  // After a refusal the dialog stays open with the typed text kept, so the user
                  // can correct it.
                  QVERIFY(dialog->isVisible());
                  QCOMPARE(edit->text(), name);
              });
    // Exactly one message per refused name.
    QCOMPARE(world.messages.texts(), QStringList{message});
    QVERIFY(world.state.ProjectDir.isEmpty());
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
}

void TestShell::openDialogPreselectsIgnoringCase()
{
    TestWorld world;
    for (const char *name : {"Alpha", "Plant4", "Zulu"})
        QDir().mkpath(world.state.ProjectsDir + "/" + QLatin1String(name) + "/bin");
    TFFabrioneFirmWare window(world.context);
    // The active name's case differs from the folder on disk.
    world.state.ProjectName = QStringLiteral("PLANT4");
    world.state.ProjectDir = world.state.ProjectsDir + "/PLANT4";
    withModal([&] { button(&window, "Btn_Open")->click(); },
              [](QDialog *dialog) {
                  auto *open = static_cast<TFOpenConf *>(dialog);
                  // SL holds the configuration names in sorted order.
                  QCOMPARE(open->SL, (QStringList{"Alpha", "Plant4", "Zulu"}));
                  // The preselection uses the folder's own spelling, found ignoring case.
                  QCOMPARE(open->Name_Conf, QStringLiteral("Plant4"));
                  auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"));
                  // A real mouse click on the third row's centre must update Name_Conf through the
                  // list's selection handling.
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                    list->visualItemRect(list->item(2)).center());
                  QCOMPARE(open->Name_Conf, QStringLiteral("Zulu"));
                  dialog->accept();
              });
    // Accepting activates the clicked configuration and updates the label.
    QCOMPARE(world.state.ProjectDir, world.state.ProjectsDir + "/Zulu");
    QCOMPARE(labelText(&window, "L_Name_Conf_L2"), QStringLiteral("Zulu"));
}

void TestShell::openDialogWithNoConfigurations()
{
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    world.writeFile(SettingsFileName, "<Conf_Settings><lastproj><projectname>Plant4</projectname></lastproj>"
                                      "</Conf_Settings>");
    TFFabrioneFirmWare window(world.context);
    // Removing the folder after start-up leaves the configurations list empty while a project is
    // still remembered.
    QDir(world.state.ProjectsDir + "/Plant4").removeRecursively();
    withModal([&] { button(&window, "Btn_Open")->click(); },
              [](QDialog *dialog) {
                  QCOMPARE(dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"))->count(), 0);
                  // With nothing to choose, Name_Conf stays empty.
                  QCOMPARE(static_cast<TFOpenConf *>(dialog)->Name_Conf, QString());
                  dialog->accept();
              });
    // Accepting with nothing chosen leaves no active configuration.
    QVERIFY(world.state.ProjectDir.isEmpty());
    QVERIFY(world.state.ProjectName.isEmpty());
    QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
}

void TestShell::openDialogCancelChangesNothing()
{
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/A/bin");
    QDir().mkpath(world.state.ProjectsDir + "/B/bin");
    TFFabrioneFirmWare window(world.context);
    withModal([&] { button(&window, "Btn_Open")->click(); },
              [](QDialog *dialog) {
                  // Choosing the second row and then cancelling must not activate it.
                  dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"))->setCurrentRow(1);
                  dialog->findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click();
              });
    QVERIFY(world.state.ProjectDir.isEmpty());
}

// Minimising and restoring the program makes the window system hide and show an open dialog; that is not a
// new showing, so neither the typed name nor the chosen configuration is thrown away.
void TestShell::minimiseAndRestoreKeepTheDialogsAsTheyWere()
{
    // Delivers a hide and a show event marked as spontaneous, as the window system does when the
    // program is minimised and restored.
    const auto minimiseAndRestore = [](QWidget *dialog) {
        QHideEvent hide;
        // sendEvent() would clear the mark that the window system sent it.
        QSpontaneKeyEvent::setSpontaneous(&hide);
        // notify() delivers the event as it is, keeping the spontaneous mark.
        QCoreApplication::instance()->notify(dialog, &hide);
        QShowEvent show;
        QSpontaneKeyEvent::setSpontaneous(&show);
        QCoreApplication::instance()->notify(dialog, &show);
    };
    TestWorld world;
    for (const char *name : {"A", "B", "C"})
        QDir().mkpath(world.state.ProjectsDir + "/" + QLatin1String(name) + "/bin");
    TFFabrioneFirmWare window(world.context);
    withModal([&] { button(&window, "Btn_New")->click(); },
              [&](QDialog *dialog) {
                  auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("E_New_Proj"));
                  QTest::keyClicks(edit, QStringLiteral("Plant"));
                  minimiseAndRestore(dialog);
                  // The typed text survives minimising and restoring.
                  QCOMPARE(edit->text(), QStringLiteral("Plant"));
              });
    withModal([&] { button(&window, "Btn_Open")->click(); },
              [&](QDialog *dialog) {
                  dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"))->setCurrentRow(2);
                  minimiseAndRestore(dialog);
                  // The chosen row survives too, and accepting then activates C.
                  QCOMPARE(static_cast<TFOpenConf *>(dialog)->Name_Conf, QStringLiteral("C"));
                  dialog->accept();
              });
    QCOMPARE(world.state.ProjectDir, world.state.ProjectsDir + "/C");
}

// Every visible label and button shows its whole text inside its window. With FABRION_SCREENSHOT_DIR set,
// the windows are also saved as pictures for a person to look at.
void TestShell::windowsFitTheirTexts()
{
    TestWorld world;
    QDir().mkpath(world.state.ProjectsDir + "/Plant4/bin");
    TFFabrioneFirmWare window(world.context);
    // When the screenshot variable is empty or unset, no pictures are saved.
    const QString shots = qEnvironmentVariable("FABRION_SCREENSHOT_DIR");
    const auto check = [&](QWidget *form, const QString &name) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        for (QWidget *child : form->findChildren<QWidget *>()) {
            // Only visible labels and push buttons are measured; hidden widgets and containers are
            // skipped.
            if (!child->isVisible() || !(qobject_cast<QLabel *>(child) || qobject_cast<QPushButton *>(child)))
                continue;
            // The child's rectangle is mapped into form coordinates so nested widgets are measured
            // against the form.
            const QRect inForm(child->mapTo(form, QPoint(0, 0)), child->size());
            QVERIFY2(form->rect().contains(inForm), qPrintable(name + ": " + child->objectName()));
            // Picture labels are skipped; the one pixel of slack allows for rounding in the size
            // hint.
            if (auto *label = qobject_cast<QLabel *>(child); label && label->pixmap().isNull())
                QVERIFY2(label->sizeHint().width() <= label->width() + 1,
                         qPrintable(name + ": " + child->objectName()));
        }
        if (!shots.isEmpty())
            form->grab().save(shots + "/" + name + ".png");
        // Hiding after each check lets the same window be shown again for the next state.
        form->hide();
    };
    check(&window, QStringLiteral("main-none"));
    world.state.ProjectName = QStringLiteral("Plant4");
    world.state.ProjectDir = world.state.ProjectsDir + "/Plant4";
    // Set_Lang refreshes the texts for the now active configuration before the second measurement.
    window.Set_Lang();
    check(&window, QStringLiteral("main-active"));
    check(window.FAbout, QStringLiteral("about"));
    check(window.FNew_Project, QStringLiteral("new"));
    check(window.FOpenConf, QStringLiteral("open"));
}

void TestShell::processLauncherOutcomes()
{
    ProcessLauncher launcher;
    const LaunchOutcome finished =
        launcher.run(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 3\""), true, 10000);
    QCOMPARE(finished.kind, LaunchOutcome::Kind::Finished);
    // The program's exit code comes back in the outcome.
    QCOMPARE(finished.exitCode, 3);

    const LaunchOutcome missing =
        launcher.run(QStringLiteral("/nonexistent/updater"), QString(), false, 10000);
    QCOMPARE(missing.kind, LaunchOutcome::Kind::NotStarted);
    QVERIFY(!missing.error.isEmpty());

    // Past the time-out the program is left running and the call returns.
    const LaunchOutcome running = launcher.run(QStringLiteral("/bin/sleep"), QStringLiteral("5"), true, 100);
    QCOMPARE(running.kind, LaunchOutcome::Kind::StillRunning);
}

void TestShell::programOutlivesItsLauncher()
{
    // An updater still running when the configurator ends must finish its work, not be killed with it.
    QTemporaryDir dir;
    const QString done = dir.filePath(QStringLiteral("done"));
    {
        ProcessLauncher launcher;
        // The shell outlasts the 50 ms limit and the launcher object, which is destroyed when this
        // block ends.
        const LaunchOutcome outcome = launcher.run(
            QStringLiteral("/bin/sh"), QStringLiteral("-c \"sleep 0.5; touch '%1'\"").arg(done), true, 50);
        QCOMPARE(outcome.kind, LaunchOutcome::Kind::StillRunning);
    }
    // The file appears only if the shell was not killed with its launcher; up to 10 seconds are
    // allowed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 10000);
}

void TestShell::terminationSignalIsDelivered()
{
    TerminationSignals termination;
    QVERIFY(termination.isInstalled());
    // QSignalSpy records each terminationRequested emission; wait() runs the event loop until one
    // arrives or five seconds pass.
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);
    // With the handler installed, raising SIGTERM must produce a signal rather than end the
    // process.
    std::raise(SIGTERM);
    QVERIFY(spy.wait(5000));
    // SIGINT is delivered the same way.
    std::raise(SIGINT);
    QVERIFY(spy.wait(5000));
}

// QTEST_MAIN creates the application object the widgets need and runs every slot; the moc include
// is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
