/*
 * Reads configuration files and parses their root element, recording the first problem in a
 * FileProblem. Reading records nothing when the file does not exist, and parsing records malformed
 * XML or a missing root element.
 */
#include "tables/FileProblem.h"

#include "common/DomXml.h"

#include <QFile>
#include <QFileInfo>

void FileProblem::fail(ConfigFile file, const QString &why)
{
    // Later calls change nothing, so the recorded reason stays the first one.
    if (incomplete)
        return;
    incomplete = true;
    fileName = configurationFile(file).fileName;
    reason = why;
}

QDomElement rootElement(const QByteArray &bytes, ConfigFile file, QLatin1StringView rootName,
                        FileProblem *problem)
{
    FileProblem ignored;
    FileProblem &p = problem ? *problem : ignored;
    const DomXml::Loaded loaded = DomXml::parse(bytes);
    if (!loaded.ok()) {
        // The parser's own error is appended to the reason.
        p.fail(file, QStringLiteral("it is not well-formed XML: ") + loaded.error);
        return {};
    }
    const QDomElement root = DomXml::root(loaded.document);
    // The null root is returned as well, so callers test isNull() either way.
    if (root.isNull())
        p.fail(file, QStringLiteral("its first node is not the element %1").arg(rootName));
    return root;
}

std::optional<QByteArray> readConfigurationFile(const QString &path, ConfigFile file, FileProblem &problem)
{
    // An empty path or a file that does not exist returns nullopt without recording a problem, and
    // callers read that as an empty file.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QFile f(path);
    // A path that exists but is not a regular file, such as a folder, is reported as "not a file"
    // rather than with an open error.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        problem.fail(file,
                     QStringLiteral("it cannot be opened (%1)")
                         .arg(QFileInfo(path).isFile() ? f.errorString() : QStringLiteral("not a file")));
        return std::nullopt;
    }
    return f.readAll();
}
