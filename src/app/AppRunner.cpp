#include "app/AppRunner.h"

#include "common/Product.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/IcmpEcho.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemClock.h"
#include "platform/TerminationSignals.h"
#include "shell/ui/UFabrioneFirmWare.h"
#include "texts/VersionCheck.h"
#include "texts/ui/FormStyle.h"
#include "texts/ui/WidgetMessages.h"

#include <QApplication>
#include <QTimer>

int runConfigurator(QApplication &app, const AppFolder::Layout &folder, bool quitWhenIdle)
{
    Comon state;
    state.setAppDir(folder.appDir);
    state.ShippedLanguageDir = folder.shippedLanguageDir;
    state.ShippedUpdaterDir = folder.shippedUpdaterDir;
    WidgetMessages messages;
    ProcessLauncher launcher;
    DesktopUrlOpener urls;
    SystemClock clock;
    HttpVersionService versions{QString(Product::MakerHost)};
    IcmpEcho echo;
    AppContext context{state, messages, launcher, urls, clock, versions, echo};

    FormStyle::applyApplicationLook();

    // Listening before the main window makes its folders: a request to end that comes while it starts
    // waits for the event loop and still closes the window, which writes the settings.
    TerminationSignals termination;
    TFFabrioneFirmWare mainWindow(context);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow, [&mainWindow] {
        const bool written = mainWindow.closeForTermination();
        // Also leaves any dialog that refused to close, and the loop of any wait still running.
        QCoreApplication::exit(written ? 0 : 1);
    });
    mainWindow.show();
    if (quitWhenIdle)
        QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.close(); });
    return app.exec();
}
