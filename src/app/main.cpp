/*
 * Handles the command line in two passes. --version and --help are answered with plain string
 * compares before any Qt object exists. QApplication then removes its own options, and what
 * remains may hold only the app-dir option. The resolved layout goes to runConfigurator, whose
 * result becomes the exit status.
 */
#include "app/AppRunner.h"
#include "common/Product.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr char Help[] =
    "usage: fabrion [--app-dir DIR]\n"
    "       fabrion --help | --version\n\n"
    "  --app-dir DIR   the folder for configurations, firmware, languages and settings;\n"
    "                  else $FABRION_APP_DIR, else ~/.local/share/fabrion when installed,\n"
    "                  the program's own folder when not\n";
constexpr char UsageLine[] = "usage: fabrion [--app-dir DIR] | --help | --version\n";

} // namespace

int main(int argc, char *argv[])
{
    // Answered before QApplication exists, which needs a display.
    for (int i = 1; i < argc; ++i) {
        // The first of --version, --help or -h met wins wherever it stands, and no other argument
        // is checked.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("fabrion %s\n", Product::SoftwareVersion.data());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Help, stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fabrion"));
    // What is left once Qt took its own options (-platform and the like) must be ours.
    QStringList args = QApplication::arguments().mid(1);
    QString appDir;
    // A missing or repeated folder, or any word left over, prints the short usage to stderr and
    // exits with 2.
    if (!AppFolder::takeOption(args, &appDir) || !args.isEmpty()) {
        std::fputs(UsageLine, stderr);
        return 2;
    }
    return runConfigurator(app, AppFolder::resolve(QCoreApplication::applicationDirPath(), appDir));
}
