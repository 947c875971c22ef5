#include "Commands.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

struct Command {
    const char *name;
    const char *synopsis;
    int (*run)(const QStringList &, CliStreams);
};

constexpr Command Commands[] = {
    {"texts", "texts [LANGUAGE_FILE]      print the text table as a language file", cmdTexts},
    {"bank", "bank CONFIG_DIR [-o FILE]  build bin/bank.bin (or FILE) from CONFIG_DIR/ParGen.xml", cmdBank},
    {"gsdml", "gsdml CONFIG_DIR [--user-part TEXT] [-o FOLDER]   write the GSDML file of CONFIG_DIR",
     cmdGsdml},
    {"gsd", "gsd CONFIG_DIR [-o FILE]   write the PROFIBUS GSD file of CONFIG_DIR (GX52810.gsd there)",
     cmdGsd},
    {"eds",
     "eds CONFIG_DIR [-o FILE]   write the CANopen EDS file of CONFIG_DIR (PROFINET_CANopen.eds there)",
     cmdEds},
    {"mib", "mib CONFIG_DIR [-o FILE]   write the SNMP MIB module of CONFIG_DIR (GATEWAY.mib there)", cmdMib},
    {"mbus-decode", "mbus-decode [--wireless] [-f FILE] [HEX ...]   decode M-Bus telegrams into JSON lines",
     cmdMbusDecode},
    {"mbus-network",
     "mbus-network FILE [--map OUT.csv]   print an M-Bus network file, its two byte counts, write its "
     "address map",
     cmdMbusNetwork},
    {"check",
     "check CONFIG_DIR           check the table editors' files of CONFIG_DIR as their OK does\n"
     "  check --list [CONFIG_DIR]  each table editor's window class and file name",
     cmdCheck},
    {"update",
     "update CONFIG_DIR --ip ADDRESS [--no-firmware] [--no-config] [--no-read-back] [--skip-ping]\n"
     "                             build bank.bin, check the device, run the updater (see README)",
     cmdUpdate},
    {"scan",
     "scan --ip ADDRESS [--secondary] [--baud N] [--reset] [--snd-nke] [--cut-after N] [--export FILE]\n"
     "                             [--results FILE] [--gateway-port N] [--local-port N]\n"
     "       scan --wireless --ip ADDRESS --port N --mode S|T|N1|N2|C --channel N --seconds S\n"
     "                             scan an M-Bus network through a gateway (see README)",
     cmdScan},
    {"dcp",
     "dcp identify|set-name|set-ip|signal --interface IF [--mac MAC] ...\n"
     "                             find PROFINET devices on one interface, name them, give them an address",
     cmdDcp},
};

void usage(QTextStream &err)
{
    err << "usage: fabrion-cli COMMAND [ARGS]\n\ncommands:\n";
    for (const Command &command : Commands)
        err << "  " << command.synopsis << '\n';
}

// Output that a full disk or a closed pipe swallowed is a failure, not a success: a script would go on
// with an empty file. A command that already failed keeps its own status.
int checkedOutput(int status, QTextStream &out, QTextStream &err)
{
    out.flush();
    const bool written = out.status() == QTextStream::Ok && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written)
        return status;
    err << "fabrion-cli: the output could not be written to standard output\n";
    return status == 0 ? 1 : status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        usage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const Command &command : Commands)
        if (name == QLatin1String(command.name))
            return checkedOutput(command.run(args, {out, err}), out, err);
    err << "fabrion-cli: unknown command '" << name << "'\n";
    usage(err);
    return 2;
}
