/*
 * Turns the executable's folder and an optional --app-dir value into a Layout. takeOption lifts
 * the option out of the argument list, and overrideDir prefers it over the environment variable.
 * resolve decides installed versus portable from a single directory check. It fills in a shipped
 * folder only when that folder differs from where AppDir would hold it.
 */
#include "common/AppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppFolder {

namespace {

// Relative paths resolve against the current working directory, then ".." and doubled separators
// collapse: "x/../y" typed in /home/u becomes "/home/u/y".
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool takeOption(QStringList &args, QString *dir)
{
    const QString option = QLatin1String(Option);
    const QString withValue = option + QLatin1Char('=');
    QStringList rest;
    QString found;
    bool seen = false;
    // Example: ["-v", "--app-dir", "/d"] leaves args ["-v"] and dir "/d". A trailing "--app-dir"
    // with nothing after it, "--app-dir=" with an empty value, or a second occurrence each return
    // false.
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == option) {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
        } else if (args[i].startsWith(withValue)) {
            value = args[i].mid(withValue.size());
        } else {
            rest.append(args[i]);
            continue;
        }
        if (seen || value.isEmpty())
            return false;
        seen = true;
        found = value;
    }
    // args is overwritten only here, after the whole list passed, so every failure above leaves it
    // as it was.
    args = rest;
    // Without the option `dir` keeps whatever the caller put in it.
    if (seen)
        *dir = found;
    return true;
}

QString overrideDir(const QString &optionDir)
{
    // An empty option counts as absent, and an empty variable as unset, so both give an empty
    // result.
    const QString dir = optionDir.isEmpty() ? qEnvironmentVariable(EnvironmentVariable) : optionDir;
    return dir.isEmpty() ? QString() : absoluteClean(dir);
}

Layout resolve(const QString &executableDir, const QString &optionDir)
{
    Layout layout;
    const QString programDir = QDir::cleanPath(executableDir);
    // One look at the disk decides: a portable folder never has share/fabrion beside its own folder.
    const QString shareDir = QDir::cleanPath(programDir + QLatin1String("/../share/fabrion"));
    layout.installed = QFileInfo(shareDir).isDir();
    const QString shippedLanguageDir =
        layout.installed ? shareDir + QLatin1String("/LANGUAGE") : programDir + QLatin1String("/LANGUAGE");
    const QString shippedUpdaterDir =
        layout.installed ? QDir::cleanPath(programDir + QLatin1String("/../lib/fabrion")) : programDir;

    layout.appDir = overrideDir(optionDir);
    if (layout.appDir.isEmpty()) {
        layout.appDir = layout.installed
                            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                  QLatin1String("/fabrion")
                            : programDir;
    }
    // A plain text comparison of cleaned paths. For example, a portable program with no override
    // has appDir equal to programDir, so both shipped fields stay empty.
    if (shippedLanguageDir != layout.appDir + QLatin1String("/LANGUAGE"))
        layout.shippedLanguageDir = shippedLanguageDir;
    if (shippedUpdaterDir != layout.appDir)
        layout.shippedUpdaterDir = shippedUpdaterDir;
    return layout;
}

} // namespace AppFolder
