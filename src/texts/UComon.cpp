#include "texts/UComon.h"

void Comon::setAppDir(const QString &appDir)
{
    AppDir = appDir;
    while (AppDir.size() > 1 && AppDir.endsWith(QLatin1Char('/')))
        AppDir.chop(1);
    MasterDir = AppDir + QLatin1String("/MASTER");
    ProjectsDir = AppDir + QLatin1String("/PROJECTS");
    LanguageDir = AppDir + QLatin1String("/LANGUAGE");
}
