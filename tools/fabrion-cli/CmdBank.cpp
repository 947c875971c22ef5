/*
 * Builds the configuration image from ParGen.xml in CONFIG_DIR, saves it with Save_Bank_File and
 * prints its checksum twice: as image.checksum() gives it and as the four bytes at
 * BankChecksumOffset, in the order the image stores them. Exit 2 means wrong arguments, 1 means
 * CONFIG_DIR is not a folder or the build or save failed, and 0 means the file was written.
 */
#include "Commands.h"

#include "image/USaveBincc.h"

#include <QDir>
#include <QFileInfo>

// Rebuilds a configuration's image from its ParGen.xml without the window, for integrators who keep many
// gateways' configurations and script their images. Prints the checksum the way the gateway stores it.
int cmdBank(const QStringList &args, CliStreams io)
{
    const auto usage = [&io] {
        io.err << "usage: fabrion-cli bank CONFIG_DIR [-o FILE]\n";
        return 2;
    };
    QString configDir;
    QString output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o")) {
            // A second -o, or an -o with nothing after it, is a usage error; it does not replace
            // the first.
            if (i + 1 >= args.size() || !output.isEmpty())
                return usage();
            output = args[++i];
        } else if (configDir.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            configDir = args[i];
        } else {
            return usage();
        }
    }
    // Only the first argument that does not start with '-' is taken as the folder, and a second
    // one falls to the usage branch.
    if (configDir.isEmpty())
        return usage();
    if (!QFileInfo(configDir).isDir()) {
        io.err << "fabrion-cli: " << QDir::toNativeSeparators(configDir) << " is not a folder\n";
        return 1;
    }
    // Without -o the image goes into the bin subfolder of the configuration, under BankFileName.
    if (output.isEmpty())
        output = configDir + QLatin1String("/bin/") + BankFileName;

    const BankImage image = Build_Bank_Image(configDir + QLatin1Char('/') + ParGen::FileName);
    if (!image.ok()) {
        io.err << "fabrion-cli: " << image.error << '\n';
        return 1;
    }
    QString error;
    if (!Save_Bank_File(output, image.bytes, &error)) {
        io.err << "fabrion-cli: " << error << '\n';
        return 1;
    }
    const QByteArray sum = image.bytes.sliced(BankChecksumOffset, 4);
    io.out << "checksum " << image.checksum() << " (" << sum.toHex(' ').toUpper() << ")\n";
    return 0;
}
