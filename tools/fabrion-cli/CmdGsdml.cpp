/*
 * Writes the GSDML file from ParGen.xml in CONFIG_DIR. Its name comes from Gsdml::composeFileName
 * with the optional user part and today's date, and it goes into the -o folder or else CONFIG_DIR.
 * The absolute path is printed on success. Exit 2 means wrong arguments, and 1 means CONFIG_DIR is
 * not a folder or writing failed.
 */
#include "Commands.h"

#include "gsdml/UProfinetXML.h"
#include "params/ParGen.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

// Writes the configuration's GSDML file with today's date, as step 3 of the configurator would, but into a
// folder of the caller's choosing and without asking: build scripts rebuild these files.
int cmdGsdml(const QStringList &args, CliStreams io)
{
    const auto usage = [&io] {
        io.err << "usage: fabrion-cli gsdml CONFIG_DIR [--user-part TEXT] [-o FOLDER]\n";
        return 2;
    };
    QString configDir;
    QString userPart;
    QString folder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Both options share one branch and each needs a value; when one is repeated, the later
        // value replaces the earlier.
        if (arg == QLatin1String("--user-part") || arg == QLatin1String("-o")) {
            if (i + 1 == args.size())
                return usage();
            (arg == QLatin1String("-o") ? folder : userPart) = args[++i];
        } else if (configDir.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            configDir = arg;
        } else {
            return usage();
        }
    }
    if (configDir.isEmpty())
        return usage();
    if (!QFileInfo(configDir).isDir()) {
        io.err << "fabrion-cli: " << QDir::toNativeSeparators(configDir) << " is not a folder\n";
        return 1;
    }
    if (folder.isEmpty())
        folder = configDir;

    // Because the date is part of the name, runs on different days write different files.
    const QString path =
        QDir(folder).absoluteFilePath(Gsdml::composeFileName(userPart, QDate::currentDate()));
    QString error;
    if (!Write_Profinet_XML(path, QDir(configDir).filePath(ParGen::FileName), &error)) {
        io.err << error << '\n';
        return 1;
    }
    io.out << QDir::toNativeSeparators(path) << '\n';
    return 0;
}
