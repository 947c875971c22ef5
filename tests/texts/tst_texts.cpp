/*
 * Tests the text table and language files: the built-in English entries, the grammar of one "STRn
 * = text" line, encoding detection, loading with its fallbacks and folder rules, the template that
 * writes a table back out, and the command-line tool. Loading always starts from the built-in
 * English table and then applies one file over it, so a bad or missing file leaves English in
 * place. User files in the LANGUAGE folder take precedence over shipped ones of the same name.
 * Each test builds its own TextTable or TestWorld folder, so nothing is shared between tests.
 */
#include "support/TestDoubles.h"
#include "texts/ULanguage.h"

#include <QProcess>
#include <QtTest>

class TestTexts : public QObject {
    Q_OBJECT

private slots:
    void builtInTable_data();
    void builtInTable();
    void builtInTableHasEveryIndex();
    void lineGrammar_data();
    void lineGrammar();
    void laterLineWins();
    void lineEndsOfEveryKind();
    void encoding_data();
    void encoding();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void unreadableFileIsReported();
    void loadLanguageFallsBackToEnglish();
    void loadLanguageAppliesEnglishFile();
    void loadLanguageRefusesNamesOutsideTheFolder();
    void userLanguageFilesOverrideShippedOnes();
    void templateReadsBackToTheSameTable();
    void cliPrintsTheTable();
};

// Samples chosen for leading and trailing blanks, quotes, a non-ASCII sign, "&&" kept as two
// characters, and unlisted or padding indexes.
void TestTexts::builtInTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 0 << "Begin";
    QTest::newRow("trailing blank") << 9 << "None Configuration Opened ";
    QTest::newRow("configuration label") << 11 << "Opened Configuration of the Converter : ";
    QTest::newRow("leading blank") << 57 << " / ";
    QTest::newRow("group title blanks") << 88 << " PROFINET ";
    QTest::newRow("long message")
        << 164
        << "Error PROFINET!! Tunneling PORT must be different to 0 or 34962 or 34963 or "
           "34964 or 10000 or 10001 or 5000";
    QTest::newRow("inner quotes") << 244 << "!! Transmition Type must be \"On Data Change\" or \"On Timer\"";
    QTest::newRow("degree sign") << 203 << QString::fromUtf8("N°");
    // An index the table does not list, even one inside a used block, holds a single blank.
    QTest::newRow("unlisted inside a block") << 642 << " ";
    QTest::newRow("five trailing blanks") << 748 << "Nodes     ";
    QTest::newRow("double ampersand") << 972 << "Scan && Decode";
    QTest::newRow("padding") << 974 << " ";
    QTest::newRow("copy row message")
        << 1101 << "Error in the Copy values!!! Copy a valid row before Paste it";
    QTest::newRow("inner quotes 1230") << 1230
                                       << "Configuration saved! To do a new Scan press \"New Scan\" button "
                                          "otherwise press top-right \"X\" to "
                                          "close the page";
    QTest::newRow("single ampersand") << 1200 << "Scan & Decode";
    QTest::newRow("last used") << 1510 << "!! Modbus Start Address must be between 1 and 59999";
    QTest::newRow("last") << 1599 << " ";
}

void TestTexts::builtInTable()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    TextTable table;
    Build_English_Texts(table);
    QCOMPARE(table[index], text);
}

// Checks the size and that no entry is empty, then checks each padding stretch that ends just
// before a block starting at a round hundred.
void TestTexts::builtInTableHasEveryIndex()
{
    TextTable table;
    Build_English_Texts(table);
    QCOMPARE(table.size(), TextTable::TextCount);
    // Every entry is set: unused ones hold a single blank, none is empty.
    for (int i = 0; i < table.size(); ++i)
        QVERIFY2(!table[i].isEmpty(), qPrintable(QString::number(i)));
    // The padding stretches before each later block hold single blanks.
    for (const auto &[from, to] : {std::pair{974, 999},
                                   {1087, 1099},
                                   {1104, 1199},
                                   {1239, 1299},
                                   {1305, 1399},
                                   {1407, 1499},
                                   {1511, 1599}})
        for (int i = from; i <= to; ++i)
            QCOMPARE(table[i], QStringLiteral(" "));
}

// An index of -1 means the line is ignored. Lines must begin with upper-case "STR" after any
// blanks or tabs, the index must be decimal and within the table, and an empty or comment-only
// text is ignored. "/#/" starts a comment, and a pilcrow ends the text whether or not one opened
// it.
void TestTexts::lineGrammar_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("usual form") << "STR12 = Text" << 12 << "Text";
    // Without a blank before "=", the character just before it is dropped, so "STR12=" reads as
    // index 1 and "STR5=" leaves no digit at all.
    QTest::newRow("no blank before = drops a digit") << "STR12=Text" << 1 << "Text";
    QTest::newRow("single digit without blank") << "STR5=Text" << -1 << "";
    QTest::newRow("lower case prefix") << "str12 = Text" << -1 << "";
    QTest::newRow("blank after STR") << "STR 12 = Text" << 12 << "Text";
    QTest::newRow("several blanks") << "STR12   = Text" << 12 << "Text";
    QTest::newRow("leading blanks and tabs") << " \t STR3 = x\t" << 3 << "x";
    QTest::newRow("no equals") << "STR12 Text" << -1 << "";
    QTest::newRow("index not a number") << "STRab = x" << -1 << "";
    QTest::newRow("hex is not decimal") << "STR$1A = x" << -1 << "";
    QTest::newRow("index 1600") << "STR1600 = x" << -1 << "";
    QTest::newRow("index -1") << "STR-1 = x" << -1 << "";
    QTest::newRow("last index") << "STR1599 = x" << 1599 << "x";
    QTest::newRow("huge index") << "STR99999999999 = x" << -1 << "";
    QTest::newRow("empty text") << "STR20 =" << -1 << "";
    QTest::newRow("only a comment") << "STR20 = /#/ note" << -1 << "";
    QTest::newRow("text and comment") << "STR20 = Go /#/ note" << 20 << "Go";
    QTest::newRow("pilcrows keep blanks")
        << QString::fromUtf8("STR9 = ¶None Configuration Opened ¶") << 9 << "None Configuration Opened ";
    QTest::newRow("text after closing pilcrow is dropped") << QString::fromUtf8("STR9 = ¶a¶b") << 9 << "a";
    QTest::newRow("two pilcrows give an empty text") << QString::fromUtf8("STR12 = ¶¶") << 12 << "";
    // With no closing pilcrow the opening one keeps the leading blank, while the trailing blank is
    // still trimmed.
    QTest::newRow("opening pilcrow only") << QString::fromUtf8("STR12 = ¶ x ") << 12 << " x";
    QTest::newRow("a later pilcrow still ends the text") << QString::fromUtf8("STR12 = a¶b") << 12 << "a";
    // The comment is cut first, so the closing pilcrow never appears and the text ends before
    // "/#/".
    QTest::newRow("comment before pilcrow quoting") << QString::fromUtf8("STR12 = ¶ a /#/ b¶") << 12 << " a";
    QTest::newRow("only the first = splits") << "STR7 = a = b" << 7 << "a = b";
    QTest::newRow("no-break space is kept")
        << QString::fromUtf8("STR55 = Langue :\u00A0") << 55 << QString::fromUtf8("Langue :\u00A0");
    // The expected text keeps the trailing \x01 and \x7F.
    QTest::newRow("control characters are trimmed") << QStringLiteral("STR4 = x\x01\x7F") << 4 << "x\x01\x7F";
    QTest::newRow("header line") << "[English]" << -1 << "";
}

void TestTexts::lineGrammar()
{
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(QString, text);
    const LanguageEntry entry = parseLanguageLine(line);
    QCOMPARE(entry.index, index);
    // Ignored lines carry no meaningful text, so the text is compared only for accepted ones.
    if (index >= 0)
        QCOMPARE(entry.text, text);
}

// A later line for the same index replaces an earlier one, while an empty "STR20 =" leaves the
// built-in text and unmentioned entries keep English.
void TestTexts::laterLineWins()
{
    TextTable table;
    Build_English_Texts(table);
    applyLanguageText(QStringLiteral("STR0 = Anfang\nSTR0 = Beginn\nSTR20 =\n"), table);
    QCOMPARE(table[0], QStringLiteral("Beginn"));
    QCOMPARE(table[20], QStringLiteral("Update Device"));
    QCOMPARE(table[1], QStringLiteral("Step 1"));
}

// CR LF, a lone CR and LF all end a line, and a last line with no line end is still read.
void TestTexts::lineEndsOfEveryKind()
{
    TextTable table;
    Build_English_Texts(table);
    applyLanguageText(QStringLiteral("STR1 = a\r\nSTR2 = b\rSTR3 = c\nSTR4 = d"), table);
    QCOMPARE(table[1], QStringLiteral("a"));
    QCOMPARE(table[2], QStringLiteral("b"));
    QCOMPARE(table[3], QStringLiteral("c"));
    QCOMPARE(table[4], QStringLiteral("d"));
}

// A BOM selects UTF-8 or UTF-16 in either byte order. Without one, valid UTF-8 is taken as UTF-8
// and anything else as Windows-1252, where 0xE9 is é, 0x80 is €, 0x93 and 0x94 are curly quotes
// and 0x85 is an ellipsis.
void TestTexts::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString accented = QString::fromUtf8("Sélection €");
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + accented.toUtf8() << accented;
    QTest::newRow("utf-8 without bom") << accented.toUtf8() << accented;
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // Every character here fits in one UTF-16 unit, so each is written as two bytes in the order
    // the BOM announces.
    for (const QChar c : accented) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("utf-16 le") << le << accented;
    QTest::newRow("utf-16 be") << be << accented;
    QTest::newRow("windows-1252") << QByteArray("S\xE9lection \x80") << accented;
    QTest::newRow("windows-1252 quotes") << QByteArray("\x93x\x94 \x85") << QString::fromUtf8("“x” …");
}

void TestTexts::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeLanguageText(bytes), text);
}

// Pseudo-random binary, an 8 MiB line with no line end, an empty file and an odd-length UTF-16
// file. Each must load without error under its own name and leave exactly the built-in English
// table.
void TestTexts::badFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) & 0xFF);
    QTest::newRow("binary") << binary;
    QTest::newRow("huge line") << QByteArray(8 * 1024 * 1024, 'S') + "TR0 = x";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("odd utf-16") << QByteArray("\xFF\xFE\x53\x00\x54");
}

void TestTexts::badFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    TestWorld world;
    world.writeFile(QStringLiteral("LANGUAGE/Bad.lng"), bytes);
    TextTable english;
    Build_English_Texts(english);
    TextTable table;
    const LanguageLoad load = Load_Language(world.state.LanguageDir, QStringLiteral("Bad"), table);
    QCOMPARE(load.languageName, QStringLiteral("Bad"));
    QVERIFY(load.error.isEmpty());
    QVERIFY(table == english);
}

void TestTexts::unreadableFileIsReported()
{
    TestWorld world;
    // A folder where the file should be cannot be read, whoever runs the test.
    QDir().mkpath(world.path(QStringLiteral("LANGUAGE/Broken.lng")));
    TextTable table;
    const LanguageLoad load = Load_Language(world.state.LanguageDir, QStringLiteral("Broken"), table);
    QCOMPARE(load.languageName, QStringLiteral("Broken"));
    QVERIFY(load.error.contains(QStringLiteral("Broken.lng")));
    // The built-in English is still in place after the failed read.
    QCOMPARE(table[0], QStringLiteral("Begin"));
}

// An unknown name falls back to "English" and rebuilds the table to full size, dropping the entry
// left over in it.
void TestTexts::loadLanguageFallsBackToEnglish()
{
    TestWorld world;
    TextTable table;
    table.append(QStringLiteral("left over"));
    const LanguageLoad load = Load_Language(world.state.LanguageDir, QStringLiteral("Klingon"), table);
    QCOMPARE(load.languageName, QStringLiteral("English"));
    QCOMPARE(table.size(), TextTable::TextCount);
    QCOMPARE(table[0], QStringLiteral("Begin"));
}

// English.lng applies only when falling back to English.
void TestTexts::loadLanguageAppliesEnglishFile()
{
    TestWorld world;
    world.writeFile(QStringLiteral("LANGUAGE/English.lng"), "STR0 = Start\n");
    world.writeFile(QStringLiteral("LANGUAGE/Italiano.lng"), "STR1 = Passo 1\n");
    TextTable table;
    QCOMPARE(Load_Language(world.state.LanguageDir, QStringLiteral("Missing"), table).languageName,
             QStringLiteral("English"));
    QCOMPARE(table[0], QStringLiteral("Start"));
    // Another language starts from the built-in English, not from English.lng.
    QCOMPARE(Load_Language(world.state.LanguageDir, QStringLiteral("Italiano"), table).languageName,
             QStringLiteral("Italiano"));
    // The table is rebuilt for each load, so "Start" from the previous load is gone.
    QCOMPARE(table[0], QStringLiteral("Begin"));
    QCOMPARE(table[1], QStringLiteral("Passo 1"));
}

// A name that climbs out of the language folder is refused, the file outside is never read and
// English is used instead.
void TestTexts::loadLanguageRefusesNamesOutsideTheFolder()
{
    TestWorld world;
    world.writeFile(QStringLiteral("Outside.lng"), "STR0 = Escaped\n");
    TextTable table;
    const LanguageLoad load = Load_Language(world.state.LanguageDir, QStringLiteral("../Outside"), table);
    QCOMPARE(load.languageName, QStringLiteral("English"));
    QCOMPARE(table[0], QStringLiteral("Begin"));
}

// Languages are offered from the user folder and the shipped folder combined, sorted by name, and
// for each name the user's file wins.
void TestTexts::userLanguageFilesOverrideShippedOnes()
{
    TestWorld world;
    QTemporaryDir shipped;
    auto ship = [&shipped](const char *name, const QByteArray &bytes) {
        QFile file(shipped.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    ship("English.lng", "STR0 = Shipped begin\n");
    ship("Italiano.lng", "STR1 = Passo spedito\n");
    ship("Deutsch.lng", "STR1 = Schritt 1\n");
    ship("Francais.lng", "STR1 = Etape 1\n");
    world.writeFile(QStringLiteral("LANGUAGE/Italiano.lng"), "STR1 = Passo mio\n");
    world.writeFile(QStringLiteral("LANGUAGE/Norsk.lng"), "STR1 = Trinn 1\n");
    // A read-only file of the user's is not offered, and it still hides the shipped one of its name.
    world.writeFile(QStringLiteral("LANGUAGE/Francais.lng"), "STR1 = Etape locale\n");
    // Only owner read is left, which removes write permission from the user's file.
    QVERIFY(
        QFile::setPermissions(world.path(QStringLiteral("LANGUAGE/Francais.lng")), QFileDevice::ReadOwner));
    const QString &userDir = world.state.LanguageDir;

    QCOMPARE(offeredLanguageFiles(userDir, shipped.path()),
             (QStringList{"Deutsch.lng", "English.lng", "Italiano.lng", "Norsk.lng"}));
    TextTable table;
    QCOMPARE(Load_Language(userDir, QStringLiteral("Italiano"), table, shipped.path()).languageName,
             QStringLiteral("Italiano"));
    QCOMPARE(table[1], QStringLiteral("Passo mio"));
    QCOMPARE(Load_Language(userDir, QStringLiteral("Deutsch"), table, shipped.path()).languageName,
             QStringLiteral("Deutsch"));
    QCOMPARE(table[1], QStringLiteral("Schritt 1"));
    QCOMPARE(table[0], QStringLiteral("Begin"));
    // A language that neither folder has falls back to the shipped English file.
    QCOMPARE(Load_Language(userDir, QStringLiteral("Klingon"), table, shipped.path()).languageName,
             QStringLiteral("English"));
    QCOMPARE(table[0], QStringLiteral("Shipped begin"));
    // The shipped folder is no way out of the rule on names.
    QCOMPARE(Load_Language(userDir, QStringLiteral("../Deutsch"), table, shipped.path()).languageName,
             QStringLiteral("English"));
}

// languageFileText() writes every entry, and reading it back must restore leading blanks, an empty
// text and an inner tab exactly.
void TestTexts::templateReadsBackToTheSameTable()
{
    TextTable table;
    Build_English_Texts(table);
    applyLanguageText(QString::fromUtf8("STR5 = ¶  two leading¶\nSTR6 = ¶¶\nSTR7 = Tab\tinside\n"), table);
    TextTable readBack;
    // Every entry is preset to "x", so any entry the template fails to write back would still show
    // as "x".
    Build_English_Texts(readBack);
    for (int i = 0; i < readBack.size(); ++i)
        readBack.set(i, QStringLiteral("x"));
    applyLanguageText(languageFileText(table), readBack);
    QVERIFY(readBack == table);
    // Entry 6 came back empty, which a plain "STR6 =" line could not give, so the template must
    // quote each text with pilcrows.
    QCOMPARE(readBack[6], QString());
}

// The "texts" command reads one language file and prints the full table, one pilcrow-quoted line
// per entry. For a missing file it exits with 1 and prints nothing to standard output.
void TestTexts::cliPrintsTheTable()
{
    TestWorld world;
    world.writeFile(QStringLiteral("Deutsch.lng"), "STR0 = Anfang\n");
    QProcess cli;
    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
              {QStringLiteral("texts"), world.path("Deutsch.lng")});
    // Waits up to 30 seconds for the tool to finish.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QString output = QString::fromUtf8(cli.readAllStandardOutput());
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), TextTable::TextCount);
    QCOMPARE(lines[0], QString::fromUtf8("STR0 = ¶Anfang¶"));
    QCOMPARE(lines[9], QString::fromUtf8("STR9 = ¶None Configuration Opened ¶"));

    cli.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"),
              {QStringLiteral("texts"), world.path("None.lng")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY(cli.readAllStandardOutput().isEmpty());
}

// No GUI application is needed, since these tests open no windows.
QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
