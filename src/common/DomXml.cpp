#include "common/DomXml.h"

#include "common/FileLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include <cstring>

#include <algorithm>

namespace DomXml {

namespace {

Loaded refused(Loaded::Status status, const QString &why)
{
    Loaded loaded;
    loaded.status = status;
    loaded.error = why;
    return loaded;
}

QString tooLarge()
{
    return QStringLiteral("it is larger than %1 MiB, far more than any file of this program")
        .arg(FileLimits::MaxFileBytes / (1024 * 1024));
}

// One pass over the document's code units (bytes of an ASCII-compatible encoding, or UTF-16), with no
// step that looks back: markup is recognised only as far as depth and attribute counting need it, and
// whatever this pass gets wrong about a broken document, the parser refuses after it anyway.
template <typename C> class LimitScan {
public:
    LimitScan(const C *text, qsizetype size) : s_(text), n_(size) {}

    std::optional<QString> run()
    {
        int depth = 0;
        while (true) {
            i_ = nextMarkup(i_);
            if (i_ >= n_)
                return std::nullopt;
            ++i_;
            if (at(i_) == '!') {
                if (startsAt(i_ + 1, "--"))
                    i_ = after(i_ + 3, "-->");
                else if (startsAt(i_ + 1, "[CDATA["))
                    i_ = after(i_ + 8, "]]>");
                else
                    skipDeclaration();
            } else if (at(i_) == '?') {
                i_ = after(i_ + 1, "?>");
            } else if (at(i_) == '/') {
                --depth;
                i_ = after(i_, ">");
            } else {
                int attributes = 0;
                C quote = 0;
                for (; i_ < n_; ++i_) {
                    const C c = s_[i_];
                    if (quoted(c, quote))
                        continue;
                    if (c == '=') {
                        if (++attributes > FileLimits::MaxXmlAttributes)
                            return QStringLiteral("an element has more than %1 attributes, far more than any "
                                                  "file of this program")
                                .arg(FileLimits::MaxXmlAttributes);
                    } else if (c == '>') {
                        break;
                    }
                }
                const bool empty = i_ < n_ && s_[i_ - 1] == '/';
                ++i_;
                if (!empty && ++depth > FileLimits::MaxXmlDepth)
                    return QStringLiteral(
                               "its elements nest more than %1 deep, far deeper than in any file of "
                               "this program")
                        .arg(FileLimits::MaxXmlDepth);
            }
        }
    }

private:
    C at(qsizetype i) const { return i < n_ ? s_[i] : C(0); }

    // True for a quote and what lies between quotes; `quote` is the open one, 0 outside.
    static bool quoted(C c, C &quote)
    {
        if (quote) {
            if (c == quote)
                quote = 0;
            return true;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            return true;
        }
        return false;
    }

    qsizetype nextMarkup(qsizetype from) const
    {
        if constexpr (sizeof(C) == 1) {
            const void *found = from < n_ ? std::memchr(s_ + from, '<', size_t(n_ - from)) : nullptr;
            return found ? static_cast<const C *>(found) - s_ : n_;
        } else {
            while (from < n_ && s_[from] != '<')
                ++from;
            return from;
        }
    }

    bool startsAt(qsizetype i, const char *word) const
    {
        for (; *word; ++word, ++i)
            if (at(i) != C(*word))
                return false;
        return true;
    }

    // The position after the next `end` from `from` on; the end of the text when there is none.
    qsizetype after(qsizetype from, const char *end) const
    {
        const qsizetype length = qsizetype(std::strlen(end));
        for (qsizetype i = from; i + length <= n_; ++i)
            if (startsAt(i, end))
                return i + length;
        return n_;
    }

    // A document type declaration with its internal subset: up to the ">" outside quotes and brackets.
    void skipDeclaration()
    {
        int brackets = 0;
        C quote = 0;
        for (; i_ < n_; ++i_) {
            const C c = s_[i_];
            if (quoted(c, quote))
                continue;
            if (c == '<' && startsAt(i_ + 1, "!--")) {
                i_ = after(i_ + 4, "-->") - 1;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                break;
            }
        }
        ++i_;
    }

    const C *s_;
    qsizetype n_;
    qsizetype i_ = 0;
};

} // namespace

std::optional<QString> exceedsLimits(const QByteArray &bytes)
{
    if (bytes.size() > FileLimits::MaxFileBytes)
        return tooLarge();
    // The parser reads UTF-16 and UTF-32 too; those are counted in UTF-16 code units, where markup
    // characters are single units as in the bytes of UTF-8.
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(bytes, char16_t('<'));
    if (encoding && *encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Latin1 &&
        *encoding != QStringConverter::System) {
        const QString text = QStringDecoder(*encoding).decode(bytes);
        return LimitScan<char16_t>(reinterpret_cast<const char16_t *>(text.constData()), text.size()).run();
    }
    return LimitScan<unsigned char>(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size())
        .run();
}

Loaded parse(const QByteArray &bytes)
{
    if (const std::optional<QString> why = exceedsLimits(bytes))
        return refused(Loaded::Status::Unreadable, *why);
    Loaded loaded;
    QString message;
    int line = 0;
    int column = 0;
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
    const QFileInfo info(path);
    if (!info.exists()) {
        // A link that leads nowhere (its target missing, or a loop of links) is a file the user meant to
        // be read: taking it for a missing one would put the missing-file values in place of its content.
        if (info.isSymLink())
            return refused(Loaded::Status::Unreadable,
                           QStringLiteral("it is a symbolic link to %1, which cannot be reached")
                               .arg(QDir::toNativeSeparators(info.symLinkTarget())));
        return refused(Loaded::Status::Missing, QString());
    }
    if (!info.isFile())
        return refused(Loaded::Status::Unreadable, QStringLiteral("not a file"));
    if (info.size() > FileLimits::MaxFileBytes)
        return refused(Loaded::Status::Unreadable, tooLarge());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(Loaded::Status::Unreadable, file.errorString());
    // Read no more than the limit allows, even from a file that grows while it is read.
    const QByteArray bytes = file.read(FileLimits::MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(Loaded::Status::Unreadable, file.errorString());
    return parse(bytes);
}

QDomElement root(const QDomDocument &document)
{
    return document.firstChild().toElement();
}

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
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || QChar::isLowSurrogate(c))
        return 0;
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
    return 1;
}

} // namespace

qsizetype DomWriter::firstUnwritable(const QString &text)
{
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

QString DomWriter::escapeAttribute(const QString &text)
{
    QString out = escapeText(text);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return out;
}

void DomWriter::startTag(const QString &name, const Attributes &attributes)
{
    QString tag = QLatin1Char('<') + name;
    for (const auto &[attribute, value] : attributes)
        tag +=
            QLatin1Char(' ') + attribute + QLatin1String("=\"") + escapeAttribute(value) + QLatin1Char('"');
    out_ += tag.toUtf8();
}

void DomWriter::begin(const QString &name, const Attributes &attributes)
{
    startTag(name, attributes);
    out_ += '>';
    open_.append(name);
}

void DomWriter::empty(const QString &name, const Attributes &attributes)
{
    startTag(name, attributes);
    out_ += "/>";
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::node(const QDomNode &node)
{
    if (node.isElement()) {
        const QDomNamedNodeMap map = node.attributes();
        Attributes attributes;
        for (int i = 0; i < map.count(); ++i)
            attributes.append({map.item(i).nodeName(), map.item(i).nodeValue()});
        std::sort(attributes.begin(), attributes.end());
        if (!node.hasChildNodes()) {
            empty(node.nodeName(), attributes);
            return;
        }
        begin(node.nodeName(), attributes);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            this->node(child);
        end();
    } else if (node.isText() || node.isCDATASection()) {
        out_ += escapeText(node.nodeValue()).toUtf8();
    } else if (node.isComment()) {
        comment(node.nodeValue());
    } else if (node.isProcessingInstruction()) {
        out_ += "<?" + node.nodeName().toUtf8() + ' ' + node.nodeValue().toUtf8() + "?>";
        if (open_.isEmpty())
            endTopLevelNode();
    }
}

void DomWriter::leaf(const QString &name, const QString &text)
{
    out_ += '<' + name.toUtf8() + '>' + escapeText(text).toUtf8() + "</" + name.toUtf8() + '>';
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::end()
{
    out_ += "</" + open_.takeLast().toUtf8() + '>';
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::comment(const QString &text)
{
    out_ += "<!--" + text.toUtf8() + "-->";
    if (open_.isEmpty())
        endTopLevelNode();
}

void DomWriter::endTopLevelNode()
{
    out_ += "\r\n";
}
