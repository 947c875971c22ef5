// The Ethernet updater stand-in. The configurator writes Ethernet_Update.xml into its folder (AppDir) and
// starts the updater found there; the transfer protocol towards the gateway is the gateway maker's, so this
// program does everything up to it: it reads the job, checks it and the files it names, and shows what would
// be transferred, in order. It exits with 0 when the job is sound, 1 when it is not.
//
//   Ethernet_Update              a small window with the report (the console when there is no display)
//   Ethernet_Update --console    the report on standard output
//   --app-dir DIR                the job is DIR/Ethernet_Update.xml: an installed stand-in is not in the
//                                configurator's folder, so the configurator tells it where that is

#include "JobCheck.h"

#include "common/AppFolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

using EthernetUpdate::JobReport;

namespace {

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (platform.isEmpty())
        return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#endif
    return true;
}

QString jobPath(const QString &appDirOption)
{
    // Else by the program's own place, never the current folder: the configurator starts it without one.
    QString dir = AppFolder::overrideDir(appDirOption);
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return dir + QStringLiteral("/Ethernet_Update.xml");
}

int showReport(const JobReport &report)
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("Ethernet Update"));
    auto *layout = new QVBoxLayout(&window);
    auto *verdict = new QLabel(report.sound() ? QStringLiteral("The job is sound.")
                                              : QStringLiteral("The job cannot be carried out."),
                               &window);
    verdict->setObjectName(QStringLiteral("verdict"));
    QFont bold = verdict->font();
    bold.setBold(true);
    verdict->setFont(bold);
    verdict->setStyleSheet(report.sound() ? QStringLiteral("color: rgb(0, 128, 0);")
                                          : QStringLiteral("color: rgb(200, 0, 0);"));
    layout->addWidget(verdict);
    auto *text = new QPlainTextEdit(report.text(), &window);
    text->setObjectName(QStringLiteral("report"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(text);
    auto *ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    window.resize(640, 380);
    window.exec();
    return report.sound() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    bool console = !hasDisplay();
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--console") == 0)
            console = true;
        else
            args.append(QString::fromLocal8Bit(argv[i]));
    }
    QString appDir;
    if (!AppFolder::takeOption(args, &appDir)) {
        std::fputs("usage: Ethernet_Update [--console] [--app-dir DIR]\n", stderr);
        return 2;
    }

    if (console) {
        QCoreApplication app(argc, argv);
        const JobReport report = EthernetUpdate::checkJob(jobPath(appDir));
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        out << report.text();
        return report.sound() ? 0 : 1;
    }
    QApplication app(argc, argv);
    return showReport(EthernetUpdate::checkJob(jobPath(appDir)));
}
