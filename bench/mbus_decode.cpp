// Cost of decoding wired M-Bus telegrams into meters with every text of their records: the long-frame
// check and Wired_Frame, with the program's clock and locale, and the meter list freed again. Reads .hex
// files (all hexadecimal pairs of the file are one telegram) and .txt files (one telegram per line, "#"
// lines skipped), or folders of them. bench/mbus_decode.sh counts the instructions under callgrind.
//   bench_mbus_decode [--repeat N] PATH...

#include "mbus/MBusDecoder.h"
#include "mbus/MBusJson.h"
#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void readTelegrams(const QString &path, QList<QByteArray> &telegrams)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        const QStringList names = QDir(path).entryList({"*.hex", "*.txt"}, QDir::Files, QDir::Name);
        for (const QString &name : names)
            readTelegrams(QDir(path).filePath(name), telegrams);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString content = QString::fromUtf8(file.readAll());
    const QStringList pieces =
        info.suffix() == QLatin1String("hex") ? QStringList{content} : content.split(QLatin1Char('\n'));
    for (const QString &piece : pieces) {
        if (piece.trimmed().isEmpty() || piece.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (const std::optional<QByteArray> bytes = parseHexTelegram(piece, nullptr))
            telegrams.append(*bytes);
    }
}

// The measured part: callgrind counts only inside this function (--toggle-collect).
__attribute__((noinline)) qsizetype decodeAll(const QList<QByteArray> &telegrams,
                                              const MBusDecodeContext &context)
{
    qsizetype records = 0;
    for (const QByteArray &telegram : telegrams) {
        const MBusBytes bytes = mbusBytes(telegram);
        if (!isValidLongFrame(bytes))
            continue;
        QList<TSlave_MBus> slaves;
        bool last = true;
        Wired_Frame(slaves, -1, bytes, last, context);
        records += slaves.first().List_Var.size();
    }
    return records;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 1;
    if (args.size() >= 2 && args[0] == QLatin1String("--repeat")) {
        repeat = args[1].toInt();
        args = args.mid(2);
    }
    QList<QByteArray> telegrams;
    for (const QString &path : args)
        readTelegrams(path, telegrams);
    if (telegrams.isEmpty()) {
        std::fprintf(stderr, "usage: bench_mbus_decode [--repeat N] PATH...   (no telegrams found)\n");
        return 2;
    }
    SystemClock clock;
    const MBusDecodeContext context{clock, QLocale(), QLocale().decimalPoint().front()};
    // One pass outside the measurement: the locale's formats and the allocator warmed up.
    decodeAll(telegrams, context);

    QElapsedTimer timer;
    timer.start();
    qsizetype records = 0;
    for (int i = 0; i < repeat; ++i)
        records += decodeAll(telegrams, context);
    const qint64 ns = timer.nsecsElapsed();
    std::printf("frames %lld, records %lld, repeat %d, %.0f ns per frame\n",
                static_cast<long long>(telegrams.size()), static_cast<long long>(records / repeat), repeat,
                double(ns) / double(telegrams.size() * repeat));
    return 0;
}
