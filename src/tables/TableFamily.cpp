/*
 * Runs the table-family machinery that every member description plugs into: loading a member's XML
 * file into its grids, writing the grids back as XML, resetting grids, counting used rows and
 * checking before a save. A member has a root element, and each table has an optional section
 * element whose child elements are the rows. Each column with an attribute name maps one row
 * attribute to one cell; column 0 holds the row number and is never saved. Used rows end at the
 * first blank key cell, and saving, the table checks and the write-out all stop there.
 * checkForSave() goes through the tables in order and returns the first problem as a Verdict.
 */
#include "tables/TableFamily.h"

#include "common/DomXml.h"
#include "params/ParGen.h"

#include <QFileInfo>

#include <algorithm>

namespace TableFamily {

namespace {

using Editor = GridColumn::Editor;

// Returns the value of one hex digit, or -1. toInteger() also rejects digits at or above its base,
// so "a" fails in decimal.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

QString sectionLabel(const Member &member, const Table &table)
{
    // Used in load messages: the section name, or the root name when the rows sit directly under
    // the root.
    return table.section.isEmpty() ? QString(member.root) : QString(table.section);
}

// An attribute value as text that reads back exactly: besides the markup characters, the blanks that
// attribute normalisation would turn into spaces are written as references. Characters XML cannot carry
// never get here (checkForSave() refuses them), and would be left out as DomWriter leaves them out.
bool plainAttributeChar(char16_t c)
{
    // Characters below 0x20, tab, CR and LF among them, are not plain, so they take the escaping
    // path. Lone surrogates and U+FFFE/U+FFFF are not plain either.
    return c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'"' && (c < 0xD800 || c > 0xDFFF) &&
           c < 0xFFFE;
}

void appendAttributeText(QString &out, const QString &text)
{
    // Most cells need no reference at all: one append.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return plainAttributeChar(c.unicode()); })) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\t':
            out += QLatin1String("&#9;");
            break;
        case u'\n':
            out += QLatin1String("&#10;");
            break;
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        default:
            // A valid surrogate pair is copied whole, with i moved past the low half. Other
            // control characters, lone surrogates and U+FFFE/U+FFFF are dropped.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if (c.unicode() >= 0x20 && !c.isSurrogate() && c.unicode() < 0xFFFE) {
                out += c;
            }
        }
    }
}

void writeRows(QString &out, const Table &table, const GridModel &grid)
{
    // Only used rows are written, so rows below the first blank key are never saved.
    const int rows = usedRows(table, grid);
    for (int r = 0; r < rows; ++r) {
        // Appended piece by piece: a joined temporary per attribute would cost an allocation each.
        out.append(QLatin1Char('<')).append(table.rowElement);
        // Starts at 1 because column 0 is the row number; columns without an attribute are not
        // saved.
        for (int c = 1; c < table.columns.size(); ++c) {
            const QLatin1StringView attribute = table.columns[c].attribute;
            if (!attribute.isEmpty()) {
                out.append(QLatin1Char(' ')).append(attribute).append(QLatin1String("=\""));
                appendAttributeText(out, grid.cell(r, c));
                out.append(QLatin1Char('"'));
            }
        }
        out.append(QLatin1String("/>"));
    }
}

// Loads one table's rows from the children of `parent`; false with `reason` at the first thing missing.
bool loadRows(const Member &member, const Table &table, const QDomElement &parent, GridModel &grid,
              QString &reason)
{
    QList<QStringList> rows;
    bool complete = true;
    int r = 0;
    // Every child element is a row, whatever its name, taken in document order.
    for (QDomElement entry = parent.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        // A file with more rows than the grid stops the load with a reason; the rows read up to
        // then are kept.
        if (r >= grid.rowCount()) {
            reason = QStringLiteral("%1 holds more than %2 rows")
                         .arg(sectionLabel(member, table))
                         .arg(grid.rowCount());
            complete = false;
            break;
        }
        // Starts from the row's current data cells, which leave out column 0 (hence c - 1). A
        // column without an attribute keeps its value.
        QStringList cells = grid.dataCells(r);
        for (int c = 1; c < table.columns.size() && complete; ++c) {
            const GridColumn &column = table.columns[c];
            if (column.attribute.isEmpty())
                continue;
            // A missing attribute takes the column's fallback text unless the column demands the
            // attribute; then the load stops.
            if (entry.hasAttribute(column.attribute)) {
                cells[c - 1] = entry.attribute(column.attribute);
            } else if (!column.missing.fails) {
                cells[c - 1] = column.missing.text;
            } else {
                reason = QStringLiteral("row %1 of %2 has no attribute %3")
                             .arg(r + 1)
                             .arg(sectionLabel(member, table), column.attribute);
                complete = false;
            }
        }
        rows.append(cells); // a row that stopped the load keeps what it had up to there
        ++r;
        if (!complete)
            break;
    }
    // The rows read are written from row 0 in one call, also when the load stopped early.
    grid.setDataCells(0, rows);
    return complete;
}

} // namespace

// "-0x10" in DecimalOrHex gives -16 and "$FF" gives 255. In Decimal, "0x10" fails at the x. An
// empty text, "+" alone and "0x" alone give no number.
std::optional<qint32> toInteger(QStringView text, NumberForm form)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    int base = 10;
    if (form == NumberForm::DecimalOrHex) {
        if (text.mid(i).startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            base = 16;
            i += 2;
        } else if (text.mid(i).startsWith(QLatin1Char('$'))) {
            base = 16;
            i += 1;
        }
    }
    // Nothing is left after the sign and prefix.
    if (i == text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i].unicode());
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Allowing up to 2^31 lets "-2147483648" through; "2147483648" is then refused by the max
        // check below.
        if (magnitude > qint64(1) << 31)
            return std::nullopt; // beyond 32 bits is no number either
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

Limits resolveLimits(const QList<Limit> &limits, const QString &parGenFile)
{
    Limits resolved;
    resolved.reserve(limits.size());
    // The ParGen file is read only when some limit names a key and a path is given.
    bool keyed = false;
    for (const Limit &limit : limits)
        keyed = keyed || !limit.parGenKey.isEmpty();
    const DomXml::Loaded loaded =
        keyed && !parGenFile.isEmpty() ? DomXml::loadFile(parGenFile) : DomXml::Loaded{};
    const QDomElement root = loaded.ok() ? DomXml::root(loaded.document) : QDomElement();
    for (const Limit &limit : limits) {
        // The fallback stays unless the key is present, its text parses as an integer and the
        // number lies within min..max inclusive.
        qint32 value = limit.fallback;
        if (!limit.parGenKey.isEmpty())
            if (const std::optional<QString> text = DomXml::childText(root, limit.parGenKey))
                if (const std::optional<qint32> number = ParGen::toInteger(*text))
                    if (*number >= limit.min && *number <= limit.max)
                        value = *number;
        resolved.append(value);
    }
    return resolved;
}

QStringList numberItems(int count)
{
    QStringList items;
    // A count of zero or less gives an empty list.
    items.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i)
        items.append(QString::number(i));
    return items;
}

std::function<QStringList(const Limits &)> positionItems(int limit)
{
    // Evaluated when the grid is shown. An index outside the limits gives 0 from QList::value, and
    // so an empty list.
    return [limit](const Limits &limits) { return numberItems(limits.value(limit)); };
}

bool RowCells::blank(int column) const
{
    return text(column).trimmed().isEmpty();
}

bool RowCells::ticked(int column) const
{
    return text(column).trimmed().toUpper() == GridModel::Ticked;
}

qint64 RowCells::number(int column, qint64 notANumber) const
{
    const std::optional<qint32> value = toInteger(text(column), form_);
    // Blank, unparsable or out-of-32-bit text gives notANumber.
    return value ? *value : notANumber;
}

int rowCount(const Table &table, const Limits &limits)
{
    // A table sized by a limit takes that limit's value, with negatives clamped to 0; otherwise it
    // takes its fixed row count.
    return table.rowsLimit >= 0 ? qMax(limits.value(table.rowsLimit), 0) : table.rows;
}

void reset(const Table &table, GridModel &grid, const Limits &limits)
{
    const int rows = rowCount(table, limits);
    // Resize when the size differs, else clear; either way the writes below start from this grid.
    if (grid.rowCount() != rows)
        grid.resize(rows);
    else
        grid.clear();
    // Column choices that depend on the limits are rebuilt from the current limits.
    for (int c = 1; c < table.columns.size(); ++c)
        if (table.columns[c].itemsAtShowing)
            grid.setColumnItems(c, table.columns[c].itemsAtShowing(limits));
    QStringList resetCells;
    bool anyReset = false;
    for (int c = 1; c < table.columns.size(); ++c) {
        resetCells.append(table.columns[c].resetText);
        anyReset = anyReset || !table.columns[c].resetText.isEmpty();
    }
    // Row numbers 1..rows go into column 0.
    for (int r = 0; r < rows; ++r)
        grid.setCell(r, 0, QString::number(r + 1));
    // Reset texts are written only when some column has one, for example the ticked text of the
    // SNMP Enable column.
    if (anyReset && rows > 0)
        grid.setDataCells(0, QList<QStringList>(rows, resetCells));
}

int usedRows(const Table &table, const GridModel &grid)
{
    // Without a key, every row counts as used.
    if (table.keyColumn == NoKey)
        return grid.rowCount();
    int r = 0;
    // Stops at the first key cell that is blank after trimming. Keys "5", "7", " ", "9" give 2.
    while (r < grid.rowCount() && !grid.cell(r, table.keyColumn).trimmed().isEmpty())
        ++r;
    return r;
}

bool rowInUse(const Table &table, const GridModel &grid, int row)
{
    for (int c = 1; c < table.columns.size(); ++c) {
        const GridColumn &column = table.columns[c];
        // Check boxes and unsaved columns never mark a row as in use, and neither does text equal
        // to the column's reset text.
        if (column.editor == Editor::CheckBox || column.attribute.isEmpty())
            continue;
        const QString text = grid.cell(row, c).trimmed();
        if (!text.isEmpty() && text != column.resetText)
            return true;
    }
    return false;
}

LoadOutcome load(const Member &member, const QByteArray &bytes, const QList<GridModel *> &grids)
{
    const DomXml::Loaded loaded = DomXml::parse(bytes);
    // Every failure returns Incomplete with a reason. Tables loaded before the failing one keep
    // their rows.
    if (!loaded.ok())
        return {LoadOutcome::Status::Incomplete,
                QStringLiteral("it is not well-formed XML: ") + loaded.error};
    const QDomElement root = DomXml::root(loaded.document);
    if (root.isNull())
        return {LoadOutcome::Status::Incomplete,
                QStringLiteral("its first node is not the element %1").arg(member.root)};
    for (qsizetype t = 0; t < member.tables.size() && t < grids.size(); ++t) {
        const Table &table = member.tables[t];
        QDomElement parent = root;
        // Without a section, the rows are the root's own children.
        if (!table.section.isEmpty()) {
            parent = root.firstChildElement(table.section);
            if (parent.isNull())
                return {LoadOutcome::Status::Incomplete,
                        QStringLiteral("the element %1 is missing").arg(table.section)};
        }
        QString reason;
        if (!loadRows(member, table, parent, *grids[t], reason))
            return {LoadOutcome::Status::Incomplete, reason};
    }
    return {LoadOutcome::Status::Complete, {}};
}

LoadOutcome loadFile(const Member &member, const QString &path, const QList<GridModel *> &grids)
{
    // No path, or a path that does not exist, gives the default outcome and no reason.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QFile file(path);
    // A directory or an unreadable file is Incomplete, with "not a file" or the open error as the
    // reason.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {LoadOutcome::Status::Incomplete,
                QStringLiteral("it cannot be opened (%1)")
                    .arg(QFileInfo(path).isFile() ? file.errorString() : QStringLiteral("not a file"))};
    return load(member, file.readAll(), grids);
}

QByteArray documentBytes(const Member &member, const QList<const GridModel *> &grids)
{
    // Built as text and converted to UTF-8 once at the end; no XML declaration is written.
    QString out = QLatin1Char('<') + member.root + QLatin1Char('>');
    for (qsizetype t = 0; t < member.tables.size() && t < grids.size(); ++t) {
        const Table &table = member.tables[t];
        if (table.section.isEmpty()) {
            writeRows(out, table, *grids[t]);
            continue;
        }
        // An empty section is still written, as a self-closing element, because load() fails when
        // a section element is missing.
        if (usedRows(table, *grids[t]) == 0) {
            out += QLatin1Char('<') + table.section + QLatin1String("/>");
            continue;
        }
        out += QLatin1Char('<') + table.section + QLatin1Char('>');
        writeRows(out, table, *grids[t]);
        out += QLatin1String("</") + table.section + QLatin1Char('>');
    }
    // The file ends with CR LF after the root's end tag.
    out += QLatin1String("</") + member.root + QLatin1String(">\r\n");
    return out.toUtf8();
}

Verdict checkForSave(const Member &member, const QList<const GridModel *> &grids, const Limits &limits,
                     const TextTable &texts)
{
    // Header text of a column, or empty when its text number is negative.
    const auto header = [&](const Table &table, int column) {
        const int text = table.columns.value(column).headerText;
        return text >= 0 ? texts[text] : QString();
    };
    for (qsizetype t = 0; t < member.tables.size() && t < grids.size(); ++t) {
        const Table &table = member.tables[t];
        const GridModel &grid = *grids[t];
        // With 3 used rows, index 3 is the blank-key row and the test starts at index 4. Messages
        // give rows 1-based.
        const int used = usedRows(table, grid);
        // The row with the blank key ends the used rows and may hold text of its own (a J1939 Priority
        // without a PGN); only rows below it would be lost.
        for (int r = used + 1; r < grid.rowCount(); ++r)
            if (rowInUse(table, grid, r))
                return {Verdict::Kind::RowBelowBlankKey, int(t), r,
                        rowBelowBlankKeyMessage(tableName(member, int(t), texts), r + 1,
                                                header(table, table.keyColumn))};
        // Only the saved columns of used rows are tested; the first unwritable character stops the
        // save.
        for (int r = 0; r < used; ++r)
            for (int c = 1; c < table.columns.size(); ++c)
                if (!table.columns[c].attribute.isEmpty() && DomWriter::firstUnwritable(grid.cell(r, c)) >= 0)
                    return {Verdict::Kind::UnwritableCharacter, int(t), r,
                            unwritableCharacterMessage(tableName(member, int(t), texts), r + 1,
                                                       header(table, c))};
        if (!table.check)
            continue;
        // The table's own check sees the used-row count, the resolved limits and the member's
        // number form.
        if (const std::optional<CheckFailure> failure =
                table.check(CheckInput{grid, int(t), used, limits, member.numbers})) {
            // The row prefix is the member's error-row text plus the 1-based row; NoRow failures
            // have no prefix.
            const QString row = failure->row == NoRow
                                    ? QString()
                                    : texts[member.texts.errorRow] + QString::number(failure->row + 1);
            return {Verdict::Kind::CheckFailed, int(t), failure->row,
                    row + texts[failure->text] + failure->suffix};
        }
    }
    // Runs once, after every table has passed; its verdict carries table -1.
    if (member.afterTables)
        if (const std::optional<CheckFailure> failure = member.afterTables(grids, limits, member.numbers))
            return {Verdict::Kind::CheckFailed, -1, failure->row, texts[failure->text] + failure->suffix};
    return {};
}

QString tableName(const Member &member, int table, const TextTable &texts)
{
    // Tabbed members name a table by its tab text, others by their caption. A negative text falls
    // back to the root name.
    const int text = member.tabs ? member.tables.value(table).tabText : member.texts.caption;
    return text >= 0 ? texts[text] : QString(member.root);
}

QString loadIncompleteMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1 could not be read completely: %2. The rows read so far are shown.")
        .arg(fileName, reason);
}

QString replaceQuestion(const QString &fileName)
{
    return QStringLiteral("%1 could not be read completely; replace it with the rows shown?").arg(fileName);
}

QString rowBelowBlankKeyMessage(const QString &table, int row, const QString &keyHeader)
{
    return QStringLiteral("%1: row %2 holds data below the first row without %3; it would not be saved.")
        .arg(table)
        .arg(row)
        .arg(keyHeader);
}

QString insertDropsLastRowQuestion(const QString &table, int row)
{
    return QStringLiteral("%1: row %2 is filled and would be lost by inserting a row. Insert the row?")
        .arg(table)
        .arg(row);
}

QString unwritableCharacterMessage(const QString &table, int row, const QString &columnHeader)
{
    return QStringLiteral("%1: row %2, column %3 holds a character that cannot be saved in the file.")
        .arg(table)
        .arg(row)
        .arg(columnHeader);
}

} // namespace TableFamily
