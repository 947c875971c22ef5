/*
 * Builds the SNMP MIB module from the two trap tables and writes it. Read_MIB_Input copies the
 * cells, mibEntries keeps the enabled rows, and checkMibNames makes sure every object name is
 * valid and unique. snmpMibDocument then writes the fixed tree, one object per read entry under
 * bufferinval, one per write entry under bufferoutval, and one trapval object per read entry. The
 * names fixedNames reserves must match the names the document writes, or a clash would pass
 * unnoticed.
 */
#include "descriptions/USNMP_MIB.h"

#include "common/AtomicFile.h"
#include "descriptions/DescriptionText.h"
#include "tables/SnmpTrap.h"

#include <QHash>

namespace {

// Each buffer side gets data blocks 1 to 8, and its value node becomes child 9.
constexpr int BufferBlocks = 8;

const QLatin1StringView Identity{"identity"};

// Every name the module gives itself, in the order they appear; imported names count too.
QStringList fixedNames()
{
    // "enterprises" is imported rather than defined here, but an entry of that name would still
    // clash with it.
    QStringList names{QStringLiteral("enterprises"), Identity,
                      SnmpMib::VendorNode,           QStringLiteral("gateway"),
                      QStringLiteral("application"), QStringLiteral("data"),
                      QStringLiteral("hellostring"), QStringLiteral("countin"),
                      QStringLiteral("countout"),    QStringLiteral("bufferin"),
                      QStringLiteral("bufferout")};
    // Adds bufferinblk1 to bufferinblk8 and bufferinval, then the same names for bufferout,
    // matching what bufferSide writes.
    for (const char *side : {"bufferin", "bufferout"}) {
        for (int n = 1; n <= BufferBlocks; ++n)
            names << QLatin1String(side) + QLatin1String("blk") + QString::number(n);
        names << QLatin1String(side) + QLatin1String("val");
    }
    names << QStringLiteral("traps") << QStringLiteral("trapsval");
    return names;
}

QString entryName(const MibEntry &entry, const char *fallback, qsizetype k)
{
    // An entry without a description takes the fallback plus its 1-based position, so the third
    // read entry becomes "bufferinval3".
    return entry.description.isEmpty() ? QLatin1String(fallback) + QString::number(k) : entry.description;
}

bool isObjectName(const QString &name)
{
    // Only ASCII is accepted: a lower-case first letter, then letters and digits, up to
    // MaxNameLength. "temp2" passes, while "Temp", "2temp" and "temp-2" do not. The `< 0x80` test
    // keeps out digits that QChar::isDigit accepts from other scripts.
    if (name.isEmpty() || name.size() > SnmpMib::MaxNameLength || name[0] < u'a' || name[0] > u'z')
        return false;
    for (const QChar c : name)
        if (!(c.isDigit() && c.unicode() < 0x80) && !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

class MibLines {
public:
    void line(const QString &text) { lines_ << text; }
    void line(const char *text) { lines_ << QString::fromLatin1(text); }
    void blank() { lines_ << QString(); }
    void node(const QString &name, const QString &parent, int number)
    {
        line(QStringLiteral("%1 OBJECT IDENTIFIER ::= { %2 %3 }").arg(name, parent).arg(number));
    }
    void object(const QString &name, const char *syntax, const char *access, const QString &description,
                const QString &parent, int number)
    {
        line(name + QLatin1String(" OBJECT-TYPE"));
        line(QLatin1String("    SYNTAX ") + QLatin1String(syntax));
        line(QLatin1String("    MAX-ACCESS ") + QLatin1String(access));
        line("    STATUS current");
        line(QStringLiteral("    DESCRIPTION \"%1\"").arg(description));
        line(QStringLiteral("    ::= { %1 %2 }").arg(parent).arg(number));
        blank();
    }
    // An entry of a trap list, on one line.
    void entryObject(const QString &name, const MibEntry &entry, const char *access, const QString &parent,
                     qsizetype number)
    {
        // DESCRIPTION holds the entry's own text, which is empty for an entry named by its
        // fallback, so the quotes can be empty.
        line(QStringLiteral(
                 "%1 OBJECT-TYPE SYNTAX %2 MAX-ACCESS %3 STATUS current DESCRIPTION \"%4\" ::= { %5 %6 }")
                 .arg(name, QLatin1String(entry.numeric ? "INTEGER" : "OCTET STRING"), QLatin1String(access),
                      entry.description, parent)
                 .arg(number));
    }
    QByteArray bytes() const { return DescriptionText::crlfDocument(lines_); }

private:
    QStringList lines_;
};

void bufferSide(MibLines &out, const char *side, const char *access, const QList<MibEntry> &entries)
{
    const QString parent = QLatin1String(side);
    // For bufferin with two entries, the blocks are children 1 to 8 and the entries are children 1
    // and 2 of bufferinval.
    for (int n = 1; n <= BufferBlocks; ++n)
        out.object(parent + QLatin1String("blk") + QString::number(n), "OCTET STRING", access,
                   QStringLiteral("data block n.%1").arg(n), parent, n);
    const QString value = parent + QLatin1String("val");
    out.node(value, parent, BufferBlocks + 1);
    for (qsizetype k = 1; k <= entries.size(); ++k)
        out.entryObject(entryName(entries[k - 1], value.toLatin1().constData(), k), entries[k - 1], access,
                        value, k);
    out.blank();
}

} // namespace

DescriptionText::InputRead<MibInput> Read_MIB_Input(const QString &snmpTrapFile)
{
    using namespace SnmpTrap;
    DescriptionText::InputRead<MibInput> read;
    const auto tables = DescriptionText::memberRows(description(), snmpTrapFile, &read.error);
    if (!tables)
        return read;
    for (const QStringList &row : (*tables)[ReadTable])
        read.input.read.append({row[ReadCol::Enable], row[ReadCol::Type], row[ReadCol::Description]});
    for (const QStringList &row : (*tables)[WriteTable])
        read.input.write.append({row[WriteCol::Enable], row[WriteCol::Type], row[WriteCol::Description]});
    return read;
}

QList<MibEntry> mibEntries(const QList<SnmpTrapRow> &rows)
{
    QList<MibEntry> entries;
    for (const SnmpTrapRow &row : rows) {
        // The cap is tested before the enable flag, so it counts only enabled rows: everything
        // after the 256th enabled row is dropped.
        if (entries.size() == SnmpMib::MaxEntries)
            break;
        // "y" and "Y" enable a row; "yes" does not.
        if (row.enable.toUpper() != QLatin1String("Y"))
            continue;
        entries.append({row.description, row.type.toUpper() == QLatin1String("INT")});
    }
    return entries;
}

QString checkMibNames(const QList<MibEntry> &read, const QList<MibEntry> &write)
{
    // Each name maps to a phrase naming its first owner, so a clash message can name both sides.
    QHash<QString, QString> owners; // object name -> what gives it
    for (const QString &name : fixedNames())
        owners.insert(name, QStringLiteral("a fixed object of the MIB"));
    const auto claim = [&owners](const QString &name, const QString &owner) -> QString {
        if (const auto taken = owners.constFind(name); taken != owners.constEnd())
            return QStringLiteral(
                       "The object name \"%1\" would be given twice: to %2 and to %3. Object names must "
                       "be unique.")
                .arg(name, *taken, owner);
        owners.insert(name, owner);
        return {};
    };
    const struct {
        const QList<MibEntry> &entries;
        const char *list;
        const char *fallback;
    } sides[] = {{read, "SNMP Read", "bufferinval"}, {write, "SNMP Write", "bufferoutval"}};
    // The order shapes the message: fixed names first, then read entries, then write entries, then
    // trapval names. Example: read entry 2 without a description claims "bufferinval2", and a
    // later read entry 5 with that description is reported as clashing with entry 2.
    for (const auto &side : sides) {
        for (qsizetype k = 1; k <= side.entries.size(); ++k) {
            const MibEntry &entry = side.entries[k - 1];
            const QString owner = QStringLiteral("enabled %1 entry %2").arg(QLatin1String(side.list)).arg(k);
            // Empty descriptions skip this test because their fallback names are made only of
            // letters and digits.
            if (!entry.description.isEmpty() && !isObjectName(entry.description))
                return QStringLiteral(
                           "The description \"%1\" of %2 is no object name: it must start with a "
                           "lower-case letter followed by letters and digits only, at most %3 in all.")
                    .arg(entry.description, owner)
                    .arg(SnmpMib::MaxNameLength);
            if (QString refused = claim(entryName(entry, side.fallback, k), owner); !refused.isEmpty())
                return refused;
        }
    }
    // The trapval objects also take names, so a description "trapval1" is caught here with its
    // entry named as the earlier owner.
    for (qsizetype k = 1; k <= read.size(); ++k)
        if (QString refused = claim(QStringLiteral("trapval%1").arg(k),
                                    QStringLiteral("the trap object of enabled SNMP Read entry %1").arg(k));
            !refused.isEmpty())
            return refused;
    return {};
}

std::optional<QByteArray> snmpMibDocument(const MibInput &input, QString *error)
{
    const QList<MibEntry> read = mibEntries(input.read);
    const QList<MibEntry> write = mibEntries(input.write);
    // Build_MIB_File runs the same check beforehand; running it again here means the document is
    // never built with a refused name.
    if (const QString refused = checkMibNames(read, write); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return std::nullopt;
    }
    const QString vendor = SnmpMib::VendorNode;
    MibLines out;
    out.line("GATEWAY DEFINITIONS ::= BEGIN");
    out.blank();
    out.line("IMPORTS");
    out.line("    MODULE-IDENTITY, OBJECT-TYPE");
    out.line("        FROM SNMPv2-SMI");
    out.line("    DisplayString, TimeStamp");
    out.line("        FROM SNMPv2-TC");
    out.line("    enterprises");
    out.line("        FROM RFC1155-SMI;");
    out.blank();

    out.line(Identity + QLatin1String(" MODULE-IDENTITY"));
    out.line("    LAST-UPDATED \"201701310000Z\"");
    out.line(QStringLiteral("    ORGANIZATION \"%1\"").arg(DescriptionText::MakerName));
    out.line("    CONTACT-INFO");
    const QStringList contact =
        QStringList{DescriptionText::MakerName} + DescriptionText::makerPostalAddress() +
        QStringList{DescriptionText::makerWebSite(), DescriptionText::makerSupportMail()};
    // The contact is one quoted string spread over several lines: the opening quote goes on the
    // first line and the closing quote on the last, so a one-line contact gets both.
    for (qsizetype i = 0; i < contact.size(); ++i)
        out.line(QLatin1String(i == 0 ? "        \"" : "         ") + contact[i] +
                 QLatin1String(i + 1 == contact.size() ? "\"" : ""));
    out.line("    DESCRIPTION \"MIB objects for agent module \"");
    out.line("    REVISION \"201701310000Z\"");
    out.line("    DESCRIPTION \"Corrected notification \"");
    out.line("    REVISION \"200202060000Z\"");
    out.line("    DESCRIPTION \"First draft\"");
    out.line(QStringLiteral("    ::= { %1 2 }").arg(vendor));
    out.blank();

    out.line(QStringLiteral("%1 OBJECT IDENTIFIER ::= { enterprises %2 }")
                 .arg(vendor)
                 .arg(SnmpMib::EnterpriseNumber));
    out.node(QStringLiteral("gateway"), vendor, 1);
    out.node(QStringLiteral("application"), QStringLiteral("gateway"), 1);
    out.node(QStringLiteral("data"), QStringLiteral("application"), 1);
    out.blank();
    const QString data = QStringLiteral("data");
    out.object(QStringLiteral("hellostring"), "OCTET STRING", "read-only", QString(), data, 1);
    out.object(QStringLiteral("countin"), "INTEGER", "read-only", QString(), data, 2);
    out.object(QStringLiteral("countout"), "INTEGER", "read-write", QString(), data, 3);
    out.node(QStringLiteral("bufferin"), data, 4);
    out.node(QStringLiteral("bufferout"), data, 5);
    out.blank();
    bufferSide(out, "bufferin", "read-only", read);
    bufferSide(out, "bufferout", "read-write", write);

    out.node(QStringLiteral("traps"), QStringLiteral("application"), 2);
    out.node(QStringLiteral("trapsval"), QStringLiteral("traps"), 1);
    // Read entries appear a second time, as trapval1 and on under trapsval, with the same syntax
    // and description as their bufferinval objects.
    for (qsizetype k = 1; k <= read.size(); ++k)
        out.entryObject(QStringLiteral("trapval%1").arg(k), read[k - 1], "read-only",
                        QStringLiteral("trapsval"), k);
    out.blank();
    out.line("END");
    return out.bytes();
}

bool Write_SNMP_MIB(const QString &path, const MibInput &input, QString *error)
{
    const std::optional<QByteArray> document = snmpMibDocument(input, error);
    // `error` goes straight to snmpMibDocument, and a refusal short-circuits the write, so an
    // earlier file stays as it was.
    return document && writeFileAtomically(path, *document, error);
}
