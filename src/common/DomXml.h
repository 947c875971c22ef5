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
    void begin(const QString &name);
    void leaf(const QString &name, const QString &text);
    void end();
    void comment(const QString &text);
    // The finished document, UTF-8.
    QByteArray bytes() const { return out_; }

    // Text content as XML: &, <, > and CR as references; characters XML 1.0 cannot carry are dropped.
    static QString escapeText(const QString &text);
    // The position of the first character of `text` that XML 1.0 cannot carry (escapeText() drops it), or
    // -1 when every one can be written.
    static qsizetype firstUnwritable(const QString &text);

private:
    void endTopLevelNode();

    QByteArray out_;
    QStringList open_;
};
