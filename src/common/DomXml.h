#pragma once

// XML as the configurator's files have it. Reading: the document's first top-level node is its root,
// whatever it is (a leading declaration or comment is a node of its own, so every lookup then misses and
// the reader takes its defaults). Writing: one line, no declaration, no indentation, "<a></a>" for an
// empty text, every top-level node (root, then trailing comments) followed by CR LF.

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <utility>

#include <optional>

namespace DomXml {

struct Loaded {
    enum class Status { Ok, Missing, Unreadable, Malformed };
    Status status = Status::Missing;
    QDomDocument document;
    QString error; // for Malformed and Unreadable: what and where, for a message to the user

    bool ok() const { return status == Status::Ok; }
};

Loaded parse(const QByteArray &bytes);
Loaded loadFile(const QString &path);

// The first top-level node as an element; a null element when that node is not an element.
QDomElement root(const QDomDocument &document);

// The text of the first child element of `parent` named `name`; nullopt when there is none.
std::optional<QString> childText(const QDomElement &parent, const QString &name);

} // namespace DomXml

class DomWriter {
public:
    // Attributes in the order they are written.
    using Attributes = QList<std::pair<QString, QString>>;

    void begin(const QString &name, const Attributes &attributes = {});
    void leaf(const QString &name, const QString &text);
    // An element without content, "<name a=\"v\"/>".
    void empty(const QString &name, const Attributes &attributes = {});
    void end();
    void comment(const QString &text);
    // A node read from a document, with everything under it; attributes in name order, so that the same
    // document always gives the same bytes.
    void node(const QDomNode &node);
    // The finished document, UTF-8.
    QByteArray bytes() const { return out_; }

    // Text content as XML: &, <, > and CR as references; characters XML 1.0 cannot carry are dropped.
    static QString escapeText(const QString &text);
    // An attribute value that reads back exactly: besides the markup characters, the quote and the blanks
    // that attribute normalisation would turn into spaces are written as references.
    static QString escapeAttribute(const QString &text);
    // The position of the first character of `text` that XML 1.0 cannot carry (escapeText() drops it), or
    // -1 when every one can be written.
    static qsizetype firstUnwritable(const QString &text);

private:
    void startTag(const QString &name, const Attributes &attributes);
    void endTopLevelNode();

    QByteArray out_;
    QStringList open_;
};
