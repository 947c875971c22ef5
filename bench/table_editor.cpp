// Showing the Modbus master access editor with both tables full (2 x 512 rows, every column filled) and
// saving it with OK: the reset of both grids, the load of the file, the first paint, the checks of every
// row and the write of the file. Run it through bench/table_editor.sh, which also counts instructions.
//
//   bench_table_editor [--repeat N]   prints the median of N showings and N saves in milliseconds, wall
//                                     clock and the processor time of this thread (which other programs
//                                     on a busy machine do not inflate)

#include "tables/SetAccess.h"
#include "tables/ui/USetAccess.h"
#include "texts/UComon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

class SilentMessages final : public Messages {
public:
    void error(QObject *, const QString &text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void information(QObject *, const QString &) override {}
    bool question(QObject *, const QString &, QuestionIcon) override { return true; }
};
class NoLauncher final : public Launcher {
public:
    LaunchOutcome run(const QString &, const QString &, bool, int) override { return {}; }
};
class NoUrls final : public UrlOpener {
public:
    void open(const QUrl &) override {}
};
class NoClock final : public Clock {
public:
    QDateTime now() const override { return {}; }
};
class NoVersions final : public VersionService {
public:
    void checkForNewerVersion(std::function<void(bool)> done) override { done(false); }
    void cancel() override {}
};
class NoEcho final : public Echo {
public:
    void request(const QString &, int, std::function<void(const EchoOutcome &)>) override {}
    void cancel() override {}
};

// Every row of both tables used and valid, with a mnemonic, so that every check and attribute runs.
QByteArray fullFile()
{
    QByteArray out = "<EtherNetIP_to_Modbus><Modbus_Read>";
    for (int r = 0; r < SetAccess::Rows; ++r)
        out += "<row Slave_ID=\"" + QByteArray::number(r % 247 + 1) +
               "\" Type=\"Holding Register\" Address=\"" + QByteArray::number(r) +
               "\" NPoint=\"1\" PollTime=\"1000\" MaxError=\"3\" Position=\"" + QByteArray::number(r * 2) +
               "\" Bit=\"0\" Swap=\"N\" Swap_Word=\"N\" Mnemonic=\"Read value " + QByteArray::number(r) +
               "\"/>";
    out += "</Modbus_Read><Modbus_Write>";
    for (int r = 0; r < SetAccess::Rows; ++r)
        out += "<row Slave_ID=\"" + QByteArray::number(r % 247 + 1) + "\" Type=\"Coil Status\" Address=\"" +
               QByteArray::number(r) +
               "\" NPoint=\"8\" PollTime=\"0\" OnChange=\"Y\" MaxError=\"3\" Position=\"" +
               QByteArray::number(r) + "\" Bit=\"0\" Swap=\"N\" Swap_Word=\"N\" Mnemonic=\"Write value " +
               QByteArray::number(r) + "\"/>";
    out += "</Modbus_Write></EtherNetIP_to_Modbus>\r\n";
    return out;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Kept out of line so that callgrind can count it alone (--toggle-collect).
struct Times {
    double showMs = 0, saveMs = 0, showCpuMs = 0, saveCpuMs = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Q_NEVER_INLINE void showAndSave(TFSetAccess &dialog, Times &times)
{
    QElapsedTimer timer;
    timer.start();
    double cpu = threadCpuMs();
    dialog.show();
    QApplication::processEvents(); // the first paint
    times.showMs = double(timer.nsecsElapsed()) / 1e6;
    times.showCpuMs = threadCpuMs() - cpu;
    timer.restart();
    cpu = threadCpuMs();
    dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    times.saveMs = double(timer.nsecsElapsed()) / 1e6;
    times.saveCpuMs = threadCpuMs() - cpu;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int repeat =
        args.size() == 3 && args[1] == QLatin1String("--repeat") ? qMax(args[2].toInt(), 1) : 20;

    QTemporaryDir dir;
    Comon state;
    Build_English_Texts(state.texts);
    state.ModbusAccessFile = dir.filePath(QStringLiteral("Modbus_Access.xml"));
    const QByteArray file = fullFile();
    {
        QFile out(state.ModbusAccessFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return 1;
    }
    SilentMessages messages;
    NoLauncher launcher;
    NoUrls urls;
    NoClock clock;
    NoVersions versions;
    NoEcho echo;
    AppContext context{state, messages, launcher, urls, clock, versions, echo};
    TFSetAccess dialog(context);

    std::vector<double> shows, saves, showsCpu, savesCpu;
    for (int i = 0; i < repeat; ++i) {
        Times times;
        showAndSave(dialog, times);
        if (dialog.isVisible()) {
            std::fprintf(stderr, "OK did not save\n");
            return 1;
        }
        shows.push_back(times.showMs);
        saves.push_back(times.saveMs);
        showsCpu.push_back(times.showCpuMs);
        savesCpu.push_back(times.saveCpuMs);
    }
    QFile saved(state.ModbusAccessFile);
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != file) {
        std::fprintf(stderr, "the saved file differs from the one loaded\n");
        return 1;
    }
    std::printf("%d runs, 2 x %d rows (medians): wall clock show %.1f ms + save %.1f ms = %.1f ms; processor "
                "time show %.1f ms + save %.1f ms = %.1f ms\n",
                repeat, SetAccess::Rows, median(shows), median(saves), median(shows) + median(saves),
                median(showsCpu), median(savesCpu), median(showsCpu) + median(savesCpu));
    return 0;
}
