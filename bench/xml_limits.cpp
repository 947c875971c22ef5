// Refusing hostile documents: writes the three of the benchmark (one element nested 100,000 deep, one
// element with 200,000 attributes, a 50 MB file; and the largest flat document let through), or loads one of
// them through the readers' loader and prints how long that took and what came of it.
//   bench_xml_limits make FOLDER
//   bench_xml_limits load FILE
#include "common/DomXml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("make")) {
        const QString folder = args[1];
        const int depth = 100000;
        QByteArray attributes = "<r";
        for (int i = 0; i < 200000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"1\"";
        attributes += "/>";
        const QByteArray large = "<r>" + QByteArray("<v>12345</v>").repeated(50 * 1000 * 1000 / 12) + "</r>";
        // The largest document that is let through, to show what the size limit still allows.
        const QByteArray atLimit =
            "<r>" + QByteArray("<v>12345</v>").repeated(8 * 1024 * 1024 / 12 - 1) + "</r>";
        const bool made = save(folder + "/deep.xml",
                               QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth)) &&
                          save(folder + "/attributes.xml", attributes) &&
                          save(folder + "/large.xml", large) && save(folder + "/at-limit.xml", atLimit);
        return made ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == QLatin1String("load")) {
        QElapsedTimer timer;
        timer.start();
        const DomXml::Loaded loaded = DomXml::loadFile(args[1]);
        const qint64 ns = timer.nsecsElapsed();
        std::printf("%.3f ms  %s\n", double(ns) / 1e6,
                    qPrintable(loaded.ok() ? QStringLiteral("loaded") : loaded.error));
        return 0;
    }
    std::fprintf(stderr, "usage: bench_xml_limits make FOLDER | load FILE\n");
    return 2;
}
