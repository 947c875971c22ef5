#pragma once

// Where the program keeps the files it writes (AppDir), and where the files it was shipped with are.
// fabrion and fabrion-cli decide it the same way, here:
//   1. the folder given with --app-dir DIR, else
//   2. the folder in the environment variable FABRION_APP_DIR, else
//   3. by the layout around the executable: an installed program (bin/ with share/fabrion/ beside it)
//      keeps its files in the per-user data folder (~/.local/share/fabrion unless XDG_DATA_HOME says
//      otherwise); a portable one keeps them beside itself.

#include <QString>
#include <QStringList>

namespace AppFolder {

inline constexpr char Option[] = "--app-dir";
inline constexpr char EnvironmentVariable[] = "FABRION_APP_DIR";

struct Layout {
    QString appDir;
    // The language files installed with the program; empty when they are AppDir's own LANGUAGE/.
    QString shippedLanguageDir;
    // The folder of the updater stand-in installed with the program; empty when it stands in AppDir.
    QString shippedUpdaterDir;
    bool installed = false;
};

// Takes "--app-dir DIR" or "--app-dir=DIR" out of `args` wherever it stands. False, with `args` left
// alone, when the option has no folder or is given twice.
bool takeOption(QStringList &args, QString *dir);

// The folder given explicitly: `optionDir` when not empty, else the environment variable's folder.
// Empty when neither names one.
QString overrideDir(const QString &optionDir);

// The layout of a program whose executable lies in `executableDir`, with `optionDir` from --app-dir.
// Nothing is created here: the main window makes the folders on its first start.
Layout resolve(const QString &executableDir, const QString &optionDir = {});

} // namespace AppFolder
