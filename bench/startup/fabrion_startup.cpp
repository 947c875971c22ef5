// The configurator as it starts for a user, ending as soon as its main window is shown and idle.
#include "app/AppRunner.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return runConfigurator(app, AppFolder::resolve(QCoreApplication::applicationDirPath()), true);
}
