/*
 * Collects telegrams from HEX arguments and from the lines of each -f file, in argument order,
 * then decodes each one as wired or wireless and prints one JSON line for it. A telegram whose hex
 * cannot be parsed still gets a line from invalidTelegramJson, so the output has exactly one line
 * per input. Exit 2 means an argument error, an unreadable file or no input at all. Exit 1 means a
 * file held no telegrams or any telegram was invalid.
 */
#include "Commands.h"

#include "mbus/MBusJson.h"
#include "platform/SystemClock.h"

#include <QFile>

namespace {

const char *const Usage =
    "usage: fabrion-cli mbus-decode [--wireless] [--radio telit|radiocrafts] [-f FILE] [HEX ...]\n"
    "  Decodes M-Bus telegrams given as hexadecimal byte pairs (white space ignored), one per argument or\n"
    "  one per line of FILE ('-' reads standard input; blank lines and lines starting with # are skipped),\n"
    "  and prints one JSON object per telegram and line. Wired telegrams are RSP_UD long frames; wireless\n"
    "  ones are frames as the gateway hands them over, with the radio module's two trailing bytes.\n"
    "  Exit status 1 when a telegram was invalid, FILE held none, or the output could not be written.\n";

// "-" reads standard input. The text is decoded as UTF-8 and split on '\n'. Trimming also drops
// the '\r' of CRLF lines. The function returns false only when opening fails.
bool readTelegramLines(const QString &path, QStringList &telegrams, QTextStream &err)
{
    QFile file(path);
    const bool opened =
        path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        err << "fabrion-cli mbus-decode: cannot read " << path << ": " << file.errorString() << '\n';
        return false;
    }
    const QString content = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(content).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            telegrams.append(line.toString());
    }
    return true;
}

} // namespace

int cmdMbusDecode(const QStringList &args, CliStreams io)
{
    bool wireless = false;
    bool radioGiven = false;
    // Telit is the module assumed when --radio is not given.
    TRadioModule radio = rmTelit;
    QStringList telegrams;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--wireless")) {
            wireless = true;
        } else if (arg == QLatin1String("--radio") && i + 1 < args.size()) {
            // The name is compared in lower case, so "Telit" and "RADIOCRAFTS" are accepted.
            const QString name = args[++i].toLower();
            if (name != QLatin1String("telit") && name != QLatin1String("radiocrafts")) {
                io.err << "fabrion-cli mbus-decode: unknown radio module '" << args[i] << "'\n" << Usage;
                return 2;
            }
            radio = name == QLatin1String("telit") ? rmTelit : rmRadioCrafts;
            radioGiven = true;
        } else if (arg == QLatin1String("-f") && i + 1 < args.size()) {
            if (!readTelegramLines(args[++i], telegrams, io.err))
                return 2;
            // Files are recorded only so they can be named when none of them held a telegram.
            files.append(args[i]);
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            io.out << Usage;
            return 0;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            io.err << "fabrion-cli mbus-decode: unknown option '" << arg << "'\n" << Usage;
            return 2;
        } else {
            telegrams.append(arg);
        }
    }
    // This is checked after the loop, so --radio and --wireless may come in either order.
    if (radioGiven && !wireless) {
        io.err << "fabrion-cli mbus-decode: --radio applies to wireless telegrams (--wireless)\n";
        return 2;
    }
    // Files that held only blank or comment lines give exit 1, while no input at all gives the
    // usage text and exit 2.
    if (telegrams.isEmpty() && !files.isEmpty()) {
        io.err << "fabrion-cli mbus-decode: no telegrams in " << files.join(QLatin1String(", ")) << '\n';
        return 1;
    }
    if (telegrams.isEmpty()) {
        io.err << Usage;
        return 2;
    }

    SystemClock clock;
    // Decoding gets the C locale and '.' as decimal separator, not the system's.
    const MBusDecodeContext context{clock, QLocale::c(), QLatin1Char('.')};
    bool allValid = true;
    for (const QString &telegram : telegrams) {
        QString error;
        const std::optional<QByteArray> bytes = parseHexTelegram(telegram, &error);
        bool valid = false;
        QByteArray json;
        if (!bytes)
            json = invalidTelegramJson(wireless, error);
        else if (wireless)
            json = wirelessTelegramJson(mbusBytes(*bytes), radio, context, &valid);
        else
            json = wiredTelegramJson(mbusBytes(*bytes), context, &valid);
        // valid stays false when the hex did not parse, so such a telegram also gives exit 1; the
        // loop still goes on through every telegram.
        allValid = allValid && valid;
        io.out << QString::fromUtf8(json) << '\n';
    }
    return allValid ? 0 : 1;
}
