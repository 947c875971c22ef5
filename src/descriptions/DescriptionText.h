#pragma once

// What the text device descriptions share: upper-case hexadecimal, CR LF documents and how a table's
// typed cell becomes a number.

#include <QByteArray>
#include <QDomElement>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace DescriptionText {

// The maker as every description names it.
inline constexpr QLatin1StringView MakerName{"Zentiq"};
QStringList makerPostalAddress();
QString makerWebSite();
QString makerSupportMail();

// `value` as `digits` upper-case hexadecimal digits (more when it needs more), without a prefix.
QString hex(qint64 value, int digits);

// The lines as ASCII, each ended by CR LF.
QByteArray crlfDocument(const QStringList &lines);

// A generator's input read from the table files of the active configuration. `error` is empty when the
// files were read (a missing file counts as an empty table), else it says which file is wrong and how.
template <class Input> struct InputRead {
    Input input;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// TO BE REPLACED by the table members' loaders: the `row` elements of each named section of a table file,
// in file order; empty lists for a missing file. A file that is not XML, or lacks a section, fails with
// `error` naming the file.
std::optional<QList<QList<QDomElement>>> tableRows(const QString &path, const QStringList &sections,
                                                   QString *error);

// `path` with "." + `extension` added when its name has no extension at all, as a save dialog's default
// extension does.
QString withDefaultExtension(const QString &path, QLatin1StringView extension);

} // namespace DescriptionText
