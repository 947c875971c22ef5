/*
 * Fills the text table: the built-in English resource first, then one language file overriding it
 * entry by entry. The file's bytes are decoded by byte-order mark, else as UTF-8, else as
 * Windows-1252. Each line is parsed on its own, so a bad line costs only its own entry.
 * Load_Language picks the file, the user folder before the shipped one, and skips it when it
 * matches the built-in bytes. languageFileText writes a table back in the grammar that
 * parseLanguageLine reads.
 */
#include "texts/ULanguage.h"

#include "common/FileLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

namespace {

// Pilcrows enclose a text so its blanks survive trimming: "STR5 = ¶ a ¶" gives " a ".
constexpr QChar Pilcrow(0x00B6);

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; the five unassigned codes map to themselves.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(QByteArrayView bytes)
{
    // One UTF-16 unit per byte, so the string is sized to the byte count and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        // Only 0x80 to 0x9F go through the table; every other byte keeps its own code point.
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// Decimal integer with an optional sign; nullopt for anything else, an overflow included.
std::optional<int> decimalInteger(QStringView field)
{
    qsizetype i = 0;
    const bool negative = !field.isEmpty() && field[0] == QLatin1Char('-');
    if (!field.isEmpty() && (field[0] == QLatin1Char('-') || field[0] == QLatin1Char('+')))
        ++i;
    if (i == field.size())
        return std::nullopt;
    // The sum is 64-bit and checked after every digit, so it cannot wrap before the int limit is
    // caught.
    qint64 value = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

} // namespace

// An index outside the table is ignored; the table never grows here.
void TextTable::set(int index, const QString &text)
{
    if (index >= 0 && index < texts_.size())
        texts_[index] = text;
}

namespace {
QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Everything up to U+0020 counts, so tabs and a CR left at a line end are trimmed too.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}
} // namespace

QString trimControls(QStringView text)
{
    return trimmedView(text).toString();
}

QString decodeLanguageText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        return decoder(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // A single invalid sequence anywhere sends the whole file to Windows-1252.
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

LanguageEntry parseLanguageLine(QStringView rawLine)
{
    // Views all the way: a language file has thousands of lines and only the final text is kept.
    const QStringView line = trimmedView(rawLine);
    // Letter case matters: "str5 = x" is ignored.
    if (!line.startsWith(QLatin1String("STR")))
        return {};
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // The index runs from the fourth character to the one before the character that precedes "=".
    if (equals < 4)
        return {};
    // For "STR12 = x" the "=" is at 6, so the slice is 2 characters from position 3: "12".
    const std::optional<int> index = decimalInteger(trimmedView(line.sliced(3, equals - 4)));
    if (!index || *index < 0 || *index >= TextTable::TextCount)
        return {};

    QStringView text = trimmedView(line.sliced(equals + 1));
    // "/#/" starts a comment wherever it appears, inside pilcrows as well.
    const qsizetype comment = text.indexOf(QLatin1String("/#/"));
    if (comment >= 0)
        text = trimmedView(text.first(comment));
    // An empty text leaves the entry as it was.
    if (text.isEmpty())
        return {};
    if (text.startsWith(Pilcrow))
        text = text.sliced(1);
    // The opening pilcrow is optional; a closing one cuts off what follows: "¶Hello ¶ x" gives
    // "Hello ".
    const qsizetype close = text.indexOf(Pilcrow);
    if (close >= 0)
        text = text.first(close);
    return {*index, text.toString()};
}

void applyLanguageText(const QString &content, TextTable &table)
{
    qsizetype start = 0;
    const qsizetype length = content.size();
    // Looping up to start == length reads a last line that has no line break, and one empty line
    // after a final break, which sets nothing.
    while (start <= length) {
        qsizetype end = start;
        while (end < length && content[end] != QLatin1Char('\n') && content[end] != QLatin1Char('\r'))
            ++end;
        const LanguageEntry entry = parseLanguageLine(QStringView(content).sliced(start, end - start));
        if (entry.index >= 0)
            table.set(entry.index, entry.text);
        // CR LF counts as one break; a lone CR or LF is one break too.
        if (end < length && content[end] == QLatin1Char('\r') && end + 1 < length &&
            content[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

bool Read_Language_File(const QString &path, TextTable &table, QString *error)
{
    QFile file(path);
    const QFileInfo info(path);
    QString why;
    // The size is checked before opening, so an oversized file is never read into memory.
    if (!info.isFile())
        why = QStringLiteral("it is not a file");
    else if (info.size() > FileLimits::MaxLanguageFileBytes)
        why = QStringLiteral("it is too large to be a language file");
    else if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    if (why.isEmpty()) {
        const QByteArray bytes = file.readAll();
        // A read error after opening is reported like an open failure, and the table is left
        // untouched.
        if (file.error() == QFileDevice::NoError) {
            applyLanguageText(decodeLanguageText(bytes), table);
            return true;
        }
        why = file.errorString();
    }
    if (error)
        *error = QStringLiteral("The language file %1 cannot be read: %2.").arg(path, why);
    return false;
}

namespace {
const QByteArray &builtInEnglish()
{
    // Read once per run; a missing resource gives empty bytes.
    static const QByteArray bytes = [] {
        QFile builtIn(QStringLiteral(":/texts/English.lng"));
        return builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
    }();
    return bytes;
}

// True when `path` holds exactly the built-in table, as the English.lng that ships beside the program
// does until someone edits it: reading it again would change nothing.
bool isBuiltInEnglish(const QString &path)
{
    QFile file(path);
    // The size is compared first, so a file of another size is not read at all.
    return QFileInfo(path).size() == builtInEnglish().size() && file.open(QIODevice::ReadOnly) &&
           file.readAll() == builtInEnglish();
}
} // namespace

void Build_English_Texts(TextTable &table)
{
    table.clear();
    // Every index first holds a single space, so an index the built-in file does not set shows a
    // blank.
    for (int i = 0; i < TextTable::TextCount; ++i)
        table.append(QStringLiteral(" "));
    applyLanguageText(QString::fromUtf8(builtInEnglish()), table);
}

QString findLanguageFile(const QString &languageDir, const QString &shippedDir, const QString &fileName)
{
    // The user's folder is searched first; an empty folder path is skipped rather than turned into
    // "/name".
    for (const QString &dir : {languageDir, shippedDir}) {
        const QString path = dir + QLatin1Char('/') + fileName;
        if (!dir.isEmpty() && QFileInfo::exists(path))
            return path;
    }
    return {};
}

LanguageLoad Load_Language(const QString &languageDir, const QString &languageName, TextTable &table,
                           const QString &shippedDir)
{
    Build_English_Texts(table);
    LanguageLoad load{languageName, {}};
    // A name from a settings file is a base name; one that would leave the language folder is not a language.
    const bool plainName = !languageName.isEmpty() && !languageName.contains(QLatin1Char('/')) &&
                           !languageName.contains(QLatin1Char('\\')) && languageName != QLatin1String("..");
    const QString path = plainName
                             ? findLanguageFile(languageDir, shippedDir, languageName + QLatin1String(".lng"))
                             : QString();
    if (!path.isEmpty()) {
        // A file found but identical to the built-in bytes is not read again. A read failure only
        // fills load.error, and the requested name is still returned.
        if (!isBuiltInEnglish(path))
            Read_Language_File(path, table, &load.error);
        return load;
    }
    // From here on, the name asked for was not found, so the result says English.
    load.languageName = QStringLiteral("English");
    const QString english = findLanguageFile(languageDir, shippedDir, QStringLiteral("English.lng"));
    if (!english.isEmpty() && !isBuiltInEnglish(english))
        Read_Language_File(english, table, &load.error);
    return load;
}

QStringList offeredLanguageFiles(const QString &languageDir, const QString &shippedDir)
{
    QStringList names;
    QStringList present; // every *.lng of the user's folder, offered or not, hides the shipped one
    for (const QString &folder : {languageDir, shippedDir}) {
        if (folder.isEmpty())
            continue;
        QDir dir(folder);
        dir.setNameFilters({QStringLiteral("*.lng")});
        // Permission bits are tested, not isWritable(): root may write any file, but a file marked
        // read-only is not offered whoever runs the program.
        dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
        const QFileInfoList entries = dir.entryInfoList();
        for (const QFileInfo &entry : entries) {
            if (!entry.isFile() || !entry.fileName().endsWith(QLatin1String(".lng")) ||
                present.contains(entry.fileName()))
                continue;
            present.append(entry.fileName());
            if (entry.permission(QFileDevice::WriteOwner))
                names.append(entry.fileName());
        }
    }
    // Letter case is ignored first, and the exact order breaks ties: "A.lng" comes before "a.lng".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString languageFileText(const TextTable &table)
{
    QString text;
    // Each entry is enclosed in pilcrows, so leading and trailing blanks of a text are kept when
    // it is read back.
    for (int i = 0; i < table.size(); ++i)
        text += QStringLiteral("STR%1 = ").arg(i) + Pilcrow + table[i] + Pilcrow + QLatin1Char('\n');
    return text;
}
