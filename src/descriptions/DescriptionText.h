#pragma once

// What the text device descriptions share: the maker, upper-case hexadecimal, CR LF documents and the
// table files they are built from.

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace TableFamily {
struct Member;
}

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

// The used rows of each table of a family member's file, loaded as its editor loads them (cells as typed,
// indexed by the member's column constants). A missing file gives no rows; a file the editor could not
// load completely fails with `error` naming the file and why.
std::optional<QList<QList<QStringList>>> memberRows(const TableFamily::Member &member, const QString &path,
                                                    QString *error);

// `path` with "." + `extension` added when its name has no extension at all, as a save dialog's default
// extension does.
QString withDefaultExtension(const QString &path, QLatin1StringView extension);

} // namespace DescriptionText
