/*
 * Dispatches the command line. --help or --version as the first word is answered at once;
 * otherwise the program's folder option is taken from the front and the folder layout is resolved.
 * The named command from the Commands table then runs with the shared UTF-8 streams. Its exit
 * status passes through checkedOutput, which turns lost standard output into a failure. Wrong
 * arguments at this level end with status 2.
 */
#include "Commands.h"

#include "common/Product.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

struct Command {
    const char *name;
    const char *synopsis;
    int (*run)(const QStringList &, CliStreams);
    // nullptr leaves the command out of the help's exit-status list.
    const char *exitStatus = nullptr; // beyond 0 for success and 2 for wrong arguments
};

// The order here is the order of the help listing; a command is found by exact name.
constexpr Command Commands[] = {
    {"texts", "texts [LANGUAGE_FILE]      print the text table as a language file", cmdTexts,
     "1 the language file cannot be read"},
    {"bank", "bank CONFIG_DIR [-o FILE]  build bin/bank.bin (or FILE) from CONFIG_DIR/ParGen.xml", cmdBank,
     "1 CONFIG_DIR is not a folder, ParGen.xml is not well-formed,\n"
     "      or the image was not written"},
    {"gsdml", "gsdml CONFIG_DIR [--user-part TEXT] [-o FOLDER]   write the GSDML file of CONFIG_DIR",
     cmdGsdml, "1 CONFIG_DIR is not a folder, or the file was not written"},
    {"gsd", "gsd CONFIG_DIR [-o FILE]   write the PROFIBUS GSD file of CONFIG_DIR (GX52810.gsd there)",
     cmdGsd,
     "1 CONFIG_DIR is not a folder, ParGen.xml is missing or unreadable,\n"
     "      or the file was not written"},
    {"eds",
     "eds CONFIG_DIR [-o FILE]   write the CANopen EDS file of CONFIG_DIR (PROFINET_CANopen.eds there)",
     cmdEds, "1 CONFIG_DIR is not a folder, an input file is malformed or refused,\n"
     "      or the file was not written"},
    {"mib", "mib CONFIG_DIR [-o FILE]   write the SNMP MIB module of CONFIG_DIR (GATEWAY.mib there)", cmdMib,
     "1 CONFIG_DIR is not a folder, the trap file is malformed or refused,\n"
     "      or the file was not written"},
    {"mbus-decode",
     "mbus-decode [--wireless] [--radio telit|radiocrafts] [-f FILE] [HEX ...]\n"
     "                             decode M-Bus telegrams into JSON lines",
     cmdMbusDecode, "1 a telegram was invalid, or FILE holds no telegram"},
    {"mbus-network",
     "mbus-network FILE [--map OUT.csv]   print an M-Bus network file, its two byte counts, write its "
     "address map",
     cmdMbusNetwork, "1 the network file cannot be loaded, or the map was not written"},
    {"check",
     "check CONFIG_DIR           check the table editors' files of CONFIG_DIR as their OK does\n"
     "  check --list [CONFIG_DIR]  each table editor's window class and file name",
     cmdCheck, "1 a check failed, or a file could not be read completely"},
    {"update",
     "update CONFIG_DIR --ip ADDRESS [--no-firmware] [--no-config] [--no-read-back] [--skip-ping]\n"
     "                             build bank.bin, check the device, run the updater (man fabrion-cli)",
     cmdUpdate,
     "3 ParGen.xml not well-formed or unreadable, 4 device not found,\n"
     "      5 updater not started, 6 updater still running after 150 s, 7 updater failed,\n"
     "      8 bank.bin or the job file not written, 9 another update is running from the same folder"},
    {"scan",
     "scan --ip ADDRESS [--secondary] [--baud N] [--reset] [--snd-nke] [--cut-after N] [--export FILE]\n"
     "                             [--results FILE] [--gateway-port N] [--local-port N]\n"
     "       scan --wireless --ip ADDRESS --port N --mode S|T|N1|N2|C --channel N --seconds S\n"
     "                             scan an M-Bus network through a gateway (see README)",
     cmdScan, "1 the socket could not be opened, the gateway refused its mode,\n"
     "      or the export or result file was not written"},
    {"dcp",
     "dcp identify|set-name|set-ip|signal --interface IF [--mac MAC] ...\n"
     "                             find PROFINET devices on one interface, name them, give them an address",
     cmdDcp,
     "1 the device refused, 3 the raw socket could not be opened,\n"
     "      4 no answer within the time-out"},
};

constexpr char UsageLine[] =
    "usage: fabrion-cli [--app-dir DIR] COMMAND [ARGS]   (fabrion-cli --help lists them)\n";

void help(QTextStream &out)
{
    out << "usage: fabrion-cli [--app-dir DIR] COMMAND [ARGS]\n"
           "       fabrion-cli --help | --version\n\n"
           "The file work of the "
        << Product::ProductDescription
        << " configurator without a window.\n\n"
           "commands:\n";
    for (const Command &command : Commands)
        out << "  " << command.synopsis << '\n';
    out << "\nexit status: 0 done, 2 wrong arguments; further:\n";
    for (const Command &command : Commands)
        if (command.exitStatus)
            out << "  " << command.name << ":\n      " << command.exitStatus << '\n';
    out << "\noptions:\n"
           "  --app-dir DIR   the program's folder (the job file, MASTER/); else $"
        << AppFolder::EnvironmentVariable
        << ", else\n"
           "                  ~/.local/share/fabrion when installed, the program's own folder when not\n"
           "  --help          this text\n"
           "  --version       the program's version\n";
}

// Output that a full disk or a closed pipe swallowed is a failure, not a success: a script would go on
// with an empty file. A command that already failed keeps its own status.
int checkedOutput(int status, QTextStream &out, QTextStream &err)
{
    out.flush();
    // All three must hold: the Qt stream saw no error while flushing, the C stream accepted the
    // flush, and stdout has no error flag from earlier writes.
    const bool written = out.status() == QTextStream::Ok && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written)
        return status;
    err << "fabrion-cli: the output could not be written to standard output\n";
    // Only a success is turned into 1; a command returning 4, for example, still exits with 4,
    // with the message added.
    return status == 0 ? 1 : status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Constructed before applicationDirPath is read and before any command runs an event loop.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    // Drops the program name, so `args` starts with the first word the user gave.
    QStringList args = app.arguments().mid(1);
    // Recognised only as the first word. Anywhere later it is taken as an unknown command or as a
    // command's own argument.
    if (!args.isEmpty() && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        help(out);
        return 0;
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--version")) {
        out << "fabrion-cli " << Product::SoftwareVersion << '\n';
        return 0;
    }
    // The program's own option stands before the command, so a command's words are never taken for it.
    QString appDir;
    QStringList global;
    // Takes every leading word that begins with AppFolder::Option; when the word is the option
    // alone, the following word goes with it as its value. With the words Option, DIR, scan, the
    // loop moves Option and DIR into `global` and leaves scan.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String(AppFolder::Option))) {
        global.append(args.takeFirst());
        if (global.last() == QLatin1String(AppFolder::Option) && !args.isEmpty())
            global.append(args.takeFirst());
    }
    // takeOption must accept the collected words and consume all of them, and a command name must
    // remain; otherwise the status is 2.
    if (!AppFolder::takeOption(global, &appDir) || !global.isEmpty() || args.isEmpty()) {
        err << UsageLine;
        return 2;
    }
    // appDir is empty when the option was not given; resolve receives it together with the
    // executable's folder.
    const AppFolder::Layout folder = AppFolder::resolve(QCoreApplication::applicationDirPath(), appDir);
    const QString name = args.takeFirst();
    for (const Command &command : Commands)
        if (name == QLatin1String(command.name))
            return checkedOutput(command.run(args, {out, err, folder}), out, err);
    err << "fabrion-cli: unknown command '" << name << "'\n" << UsageLine;
    return 2;
}
