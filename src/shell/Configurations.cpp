#include "shell/Configurations.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
char16_t foldAsciiLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

bool leavesTheFolder(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
           name.contains(QLatin1Char('\\'));
}

bool sameConfigurationName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAsciiLetter(a[i].unicode()) != foldAsciiLetter(b[i].unicode()))
            return false;
    return true;
}

int Search_Open_Conf(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (sameConfigurationName(names[i], name))
            return int(i);
    return -1;
}

QStringList listConfigurations(const QString &projectsDir)
{
    QStringList names = QDir(projectsDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

NewConfiguration createConfiguration(const QString &projectsDir, const QString &name)
{
    if (name.isEmpty())
        return NewConfiguration::Empty;
    if (leavesTheFolder(name))
        return NewConfiguration::NotValid;
    // Control characters are refused as the Windows file systems refuse them; the settings file could not
    // hold such a name either, and the next start would lose every remembered setting.
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; }))
        return NewConfiguration::NotValid;
    // Configurations travel between file systems; names that only a case-sensitive one tells apart
    // would collide on the others.
    if (QFileInfo(projectsDir + QLatin1Char('/') + name).isDir() ||
        Search_Open_Conf(listConfigurations(projectsDir), name) >= 0)
        return NewConfiguration::AlreadyExists;
    if (!QDir().mkpath(projectsDir + QLatin1Char('/') + name + QLatin1String("/bin")))
        return NewConfiguration::NotValid;
    return NewConfiguration::Created;
}
