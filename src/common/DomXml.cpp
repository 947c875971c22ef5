/*
 * Reads XML into a QDomDocument with a status that separates a missing path, an unreadable one and
 * malformed content. Writes XML as bytes through DomWriter, which keeps the open element names on
 * a stack and ends each top-level node with CRLF. Text values are escaped, and characters XML 1.0
 * cannot carry are dropped.
 */
#include "common/DomXml.h"

#include <QFile>
#include <QFileInfo>

namespace DomXml {

Loaded parse(const QByteArray &bytes)
{
    Loaded loaded;
    QString message;
    int line = 0;
    int column = 0;
    // On failure the message carries line and column, and the document is reset so no partly read
    // tree reaches the caller.
    if (!loaded.document.setContent(bytes, &message, &line, &column)) {
        loaded.status = Loaded::Status::Malformed;
        loaded.error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        loaded.document = QDomDocument();
        return loaded;
    }
    loaded.status = Loaded::Status::Ok;
    return loaded;
}

Loaded loadFile(const QString &path)
{
    QFile file(path);
    // An existing path that is not a regular file, a directory for one, is Unreadable with "not a
    // file". A path that does not exist is Missing with no error text.
    if (!QFileInfo(path).isFile()) {
        Loaded loaded;
        loaded.status = QFileInfo::exists(path) ? Loaded::Status::Unreadable : Loaded::Status::Missing;
        if (loaded.status == Loaded::Status::Unreadable)
            loaded.error = QStringLiteral("not a file");
        return loaded;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Loaded loaded;
        loaded.status = Loaded::Status::Unreadable;
        loaded.error = file.errorString();
        return loaded;
    }
    return parse(file.readAll());
}

QDomElement root(const QDomDocument &document)
{
    // Takes the first child node of any kind; when that is not an element the result is a null
    // element.
    return document.firstChild().toElement();
}

// nullopt tells a null parent or an absent child apart from an empty element, which gives "".
std::optional<QString> childText(const QDomElement &parent, const QString &name)
{
    if (parent.isNull())
        return std::nullopt;
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return std::nullopt;
    return child.text();
}

} // namespace DomXml

namespace {

// How many UTF-16 units the character at `i` takes when XML 1.0 can carry it (1, or 2 for a surrogate
// pair), 0 when it cannot. Tab, line feed and carriage return are carried (as references where needed).
qsizetype xmlCharLength(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return 1;
    // A low surrogate seen here has no high half before it, since a valid pair is consumed whole
    // through the returned 2.
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || QChar::isLowSurrogate(c))
        return 0;
    // Example: U+D83D followed by U+DE00 gives 2; U+D83D at the end or before 'a' gives 0.
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
    return 1;
}

} // namespace

qsizetype DomWriter::firstUnwritable(const QString &text)
{
    // Returns the index of the first character XML cannot carry, -1 when there is none: "ab"
    // followed by U+0001 gives 2.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = xmlCharLength(text, i);
        if (length == 0)
            return i;
        i += length - 1;
    }
    return -1;
}

QString DomWriter::escapeText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            escaped += QLatin1String("&amp;");
            continue;
        case u'<':
            escaped += QLatin1String("&lt;");
            continue;
        case u'>':
            escaped += QLatin1String("&gt;");
            continue;
        // A literal carriage return would be turned into a line feed when the file is read back,
        // so it goes out as a reference.
        case u'\r':
            escaped += QLatin1String("&#13;");
            continue;
        case u'\t':
        case u'\n':
            escaped += QChar(c);
            continue;
        default:
            break;
        }
        // Characters XML 1.0 cannot carry at all are left out: one of them would make the whole file
        // unreadable, and with it every other value the file holds.
        const qsizetype length = xmlCharLength(text, i);
        if (length == 0)
            continue;
        escaped += QStringView(text).mid(i, length);
        i += length - 1;
    }
    return escaped;
}

void DomWriter::begin(const QString &name)
{
    // Names are written as given, unescaped. Each end() closes the latest begin(), so calls must
    // nest.
    out_ += '<' + name.toUtf8() + '>';
    open_.append(name);
}

void DomWriter::leaf(const QString &name, const QString &text)
{
    // Inside an element no line break is added, so each top-level node takes one line.
    out_ += '<' + name.toUtf8() + '>' + escapeText(text).toUtf8() + "</" + name.toUtf8() + '>';
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::end()
{
    // Example: begin("a"), leaf("b", "x"), end() gives <a><b>x</b></a> followed by CRLF.
    out_ += "</" + open_.takeLast().toUtf8() + '>';
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::comment(const QString &text)
{
    // The comment text is written raw, without escaping.
    out_ += "<!--" + text.toUtf8() + "-->";
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::endTopLevelNode()
{
    out_ += "\r\n";
}
