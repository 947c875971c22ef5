#pragma once

// The indexed table of user-interface texts and the language files that override it entry by entry.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TextTable {
public:
    static constexpr int TextCount = 1600;

    // Entry `index`; an index outside the table gives an empty text.
    QString operator[](int index) const
    {
        return index >= 0 && index < texts_.size() ? texts_[index] : QString();
    }
    int size() const { return int(texts_.size()); }
    void clear() { texts_.clear(); }
    void append(const QString &text) { texts_.append(text); }
    void set(int index, const QString &text);
    bool operator==(const TextTable &other) const = default;

private:
    QStringList texts_;
};

// Trims blanks and control characters (everything up to U+0020) at both ends, and nothing else.
QString trimControls(QStringView text);

// Bytes of a language file as text: a UTF-8 or UTF-16 byte-order mark decides; without one, UTF-8 when
// the bytes are valid UTF-8, else Windows-1252.
QString decodeLanguageText(const QByteArray &bytes);

// Applies every line of a language file's text to the table; lines that do not follow the grammar are
// ignored one by one.
void applyLanguageText(const QString &content, TextTable &table);

// The grammar for one line: the index and text it sets, or -1 when the line leaves the table alone.
struct LanguageEntry {
    int index = -1;
    QString text;
};
LanguageEntry parseLanguageLine(QStringView line);

// Reads a language file into the table. False, with `error` set, when the file cannot be read; the table
// keeps what it held.
bool Read_Language_File(const QString &path, TextTable &table, QString *error = nullptr);

// Fills the table with the built-in English texts, indices 0 to 1599.
void Build_English_Texts(TextTable &table);

// English as the base, then `languageName`.lng from `languageDir`, else from `shippedDir` (the language
// files installed with the program, when there are any); when neither has it, English (and English.lng
// when present, looked up the same way). Returns the language actually loaded.
struct LanguageLoad {
    QString languageName;
    QString error; // a language file that exists but could not be read
};
LanguageLoad Load_Language(const QString &languageDir, const QString &languageName, TextTable &table,
                           const QString &shippedDir = {});

// The file `fileName` in `languageDir`, else in `shippedDir`: a user's file overrides a shipped one of the
// same name. Empty when neither holds it.
QString findLanguageFile(const QString &languageDir, const QString &shippedDir, const QString &fileName);

// The language files offered for choice: the regular files named *.lng (exact lower-case extension, so
// that the name loads back) in `languageDir`, hidden ones included, left out when their owner-write
// permission bit is clear (a read-only file); sorted without regard to letter case. The files of
// `shippedDir` are offered too, unless `languageDir` has one of the same name, which then decides.
QStringList offeredLanguageFiles(const QString &languageDir, const QString &shippedDir = {});

// The table in the language-file format: one "STRn = ¶text¶" line per entry, in index order.
QString languageFileText(const TextTable &table);
