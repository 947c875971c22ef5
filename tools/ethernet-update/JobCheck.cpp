/*
 * Checks an Ethernet update job file and transfers nothing: checkJob loads the XML and requires a
 * fixed header and, inside Operations, at most a firmware operation followed by a configuration
 * operation, each with twenty elements in fixed order. Structural faults such as wrong element
 * names or order, or an unknown bank type, stop the check at once, while wrong values are
 * collected and checking goes on. readOperation turns each Operation element into an Operation,
 * and describeFile then opens the image it names, checking a firmware image for content and a
 * configuration image for its size and the checksum bankChecksum computes. JobReport::text()
 * renders the device line, the ordered transfer steps and every problem.
 */
#include "JobCheck.h"

#include "common/DomXml.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <optional>

namespace EthernetUpdate {

namespace {

// One header element: a value means its text must equal it exactly, while nullptr means checkJob
// tests the element separately or through its children.
struct Expected {
    const char *name;
    const char *value; // nullptr: checked on its own
};

// The job header, in file order.
constexpr std::array<Expected, 9> Header{{
    {"Version", "1000"},
    {"Title", "Zentiq - GS318-Q552 Ethernet Update"},
    {"IP_Address_Dev", nullptr},
    {"Application_Port", "5000"},
    {"Boot_Port", "2008"},
    {"Boot_Port_Sec", "2007"},
    {"Address_Protection", "0x42254"},
    {"Protections", nullptr},
    {"Operations", nullptr},
}};

// Chosen by Ope_Bank_Type, 1 for firmware and 2 for configuration; it selects which expected
// column applies.
enum class OperationKind { Firmware, Configuration };

// The twenty elements of an operation, in file order, with the value each kind of operation must carry.
struct OperationElement {
    const char *name;
    const char *firmware;      // nullptr: checked on its own
    const char *configuration; // nullptr: checked on its own
};

// readOperation and checkJob reach elements by position (7 FileName, 8 Start_Address, 10
// Bank_Type, 11 Read_Back, 12 Write_CSS, 13 Address_CSS, 19 GoToApp_After), so reordering this
// table means updating those indices too. An empty expected value requires the element to have no
// text.
constexpr std::array<OperationElement, 20> OperationElements{{
    {"Ope_Protection_Enabled", "", ""},
    {"Ope_GoToBoot_Before", "0", "0"},
    {"Ope_GoToApp_Before", "0", "0"},
    {"Ope_IP_Address", "", ""},
    {"Ope_Port", "2008", "2008"},
    {"Ope_Port_Sec", "2007", "2007"},
    {"Ope_Erase_Memory", "0", "0"},
    {"Ope_FileName", nullptr, nullptr},
    {"Ope_Start_Address", "0x8000", "0x68000"},
    {"Ope_Memory_Type", "0", "0"},
    {"Ope_Bank_Type", "1", "2"},
    {"Ope_Read_Back", nullptr, nullptr},
    {"Ope_Write_CSS", "1", "0"},
    {"Ope_Address_CSS", "0x78100", "0x50100"},
    {"Ope_Command_CSS", "0x0B", "0x0B"},
    {"Ope_Write_Internal_Data", "0", "0"},
    {"Ope_WID_Address", "0x78300", "0x78300"},
    {"Ope_WID_Command", "0x0B", "0x0B"},
    {"Ope_WID_Data", "", ""},
    {"Ope_GoToApp_After", nullptr, nullptr},
}};

// Collects only element children, in document order; text and comment nodes between them are
// skipped, so indentation whitespace does not count as a child.
QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child);
    return children;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// Checks that `parent` holds exactly the elements `names`, in order; the elements by name when it does.
std::optional<QList<QDomElement>> matchElements(const QDomElement &parent, const QStringList &names,
                                                const QString &where, QStringList &problems)
{
    // Only the first mismatch is reported, and checking stops there: for names A, B and children
    // A, C the problem reads "element 2 is <C> where <B> belongs". Elements beyond the expected
    // ones are also an error, naming the first extra.
    const QList<QDomElement> children = childElements(parent);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i >= children.size()) {
            problems.append(QStringLiteral("%1: element <%2> is missing").arg(where, names[i]));
            return std::nullopt;
        }
        if (children[i].tagName() != names[i]) {
            problems.append(QStringLiteral("%1: element %2 is <%3> where <%4> belongs")
                                .arg(where)
                                .arg(i + 1)
                                .arg(children[i].tagName(), names[i]));
            return std::nullopt;
        }
    }
    if (children.size() > names.size()) {
        problems.append(
            QStringLiteral("%1: unexpected element <%2>").arg(where, children[names.size()].tagName()));
        return std::nullopt;
    }
    return children;
}

// Only the values the report needs later; the fixed-value elements are checked in readOperation
// and not kept.
struct Operation {
    OperationKind kind;
    QString fileName;
    QString startAddress;
    QString bankType;
    bool readBack = false;
    bool goToAppAfter = false;
    QString addressCss;
    bool writeCss = false;
};

// Returns the file's label for the report step and appends problems as it goes; each failed stage
// (unnamed, missing, not a file, unreadable) stops there with a marker in the label. A firmware
// image only has to be non-empty, a configuration image must be exactly BankSize bytes and carry a
// matching checksum.
QString describeFile(const Operation &operation, QStringList &problems, const QString &where)
{
    const QFileInfo info(operation.fileName);
    const QString shown = QDir::toNativeSeparators(operation.fileName);
    const QString what = operation.kind == OperationKind::Firmware
                             ? QStringLiteral("the firmware image")
                             : QStringLiteral("the configuration image");
    if (operation.fileName.isEmpty()) {
        problems.append(QStringLiteral("%1: no file named for %2").arg(where, what));
        return QStringLiteral("(no file)");
    }
    if (!info.exists()) {
        problems.append(QStringLiteral("%1: %2 %3 does not exist").arg(where, what, shown));
        return shown + QStringLiteral(" (missing)");
    }
    if (!info.isFile()) {
        problems.append(QStringLiteral("%1: %2 %3 is not a file").arg(where, what, shown));
        return shown + QStringLiteral(" (not a file)");
    }
    QFile file(operation.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        problems.append(
            QStringLiteral("%1: %2 %3 cannot be read: %4").arg(where, what, shown, file.errorString()));
        return shown + QStringLiteral(" (unreadable)");
    }
    const QByteArray bytes = file.readAll();
    if (operation.kind == OperationKind::Firmware) {
        if (bytes.isEmpty())
            problems.append(QStringLiteral("%1: %2 %3 is empty").arg(where, what, shown));
        return QStringLiteral("%1 (%2 bytes)").arg(shown).arg(bytes.size());
    }
    if (bytes.size() != BankSize) {
        problems.append(QStringLiteral("%1: %2 %3 holds %4 bytes, not %5")
                            .arg(where, what, shown)
                            .arg(bytes.size())
                            .arg(BankSize));
        return QStringLiteral("%1 (%2 bytes)").arg(shown).arg(bytes.size());
    }
    // The stored checksum is a little-endian 32-bit word in bytes 2044 to 2047, compared with
    // bankChecksum; both print as eight upper-case hex digits, so 500 shows as 0x000001F4.
    const quint32 carried = quint32(quint8(bytes[2044])) | quint32(quint8(bytes[2045])) << 8 |
                            quint32(quint8(bytes[2046])) << 16 | quint32(quint8(bytes[2047])) << 24;
    const quint32 computed = bankChecksum(bytes);
    const auto hex = [](quint32 value) {
        return QStringLiteral("0x%1").arg(
            QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    };
    if (carried != computed)
        problems.append(QStringLiteral("%1: %2 %3 carries checksum %4, its bytes sum to %5")
                            .arg(where, what, shown, hex(carried), hex(computed)));
    return QStringLiteral("%1 (%2 bytes, checksum %3)").arg(shown).arg(bytes.size()).arg(hex(carried));
}

std::optional<Operation> readOperation(const QDomElement &element, int number, QStringList &problems)
{
    const QString where = QStringLiteral("operation %1").arg(number);
    QStringList names;
    for (const OperationElement &expected : OperationElements)
        names.append(QLatin1String(expected.name));
    const std::optional<QList<QDomElement>> children = matchElements(element, names, where, problems);
    if (!children)
        return std::nullopt;
    const auto text = [&](int i) { return (*children)[i].text(); };

    Operation operation;
    // Read first because the bank type picks the kind, and the kind picks which column of
    // OperationElements the other values must match; an unknown bank type ends this operation's
    // check before any value is compared.
    const QString bank = text(10);
    if (bank == QLatin1String("1")) {
        operation.kind = OperationKind::Firmware;
    } else if (bank == QLatin1String("2")) {
        operation.kind = OperationKind::Configuration;
    } else {
        problems.append(QStringLiteral("%1: Ope_Bank_Type %2 is neither 1 (firmware) nor 2 (configuration)")
                            .arg(where, quoted(bank)));
        return std::nullopt;
    }
    const bool firmware = operation.kind == OperationKind::Firmware;
    // Every mismatching element is reported, not just the first; Bank_Type is compared too but
    // always matches at this point.
    for (int i = 0; i < int(OperationElements.size()); ++i) {
        const char *expected = firmware ? OperationElements[i].firmware : OperationElements[i].configuration;
        if (expected && text(i) != QLatin1String(expected))
            problems.append(QStringLiteral("%1: %2 is %3, expected %4")
                                .arg(where, QLatin1String(OperationElements[i].name), quoted(text(i)),
                                     quoted(QLatin1String(expected))));
    }
    // Read_Back and GoToApp_After have no fixed value but must be exactly "0" or "1".
    for (int i : {11, 19}) {
        if (text(i) != QLatin1String("0") && text(i) != QLatin1String("1"))
            problems.append(QStringLiteral("%1: %2 is %3, expected \"0\" or \"1\"")
                                .arg(where, QLatin1String(OperationElements[i].name), quoted(text(i))));
    }
    // Taken even when value problems were recorded above, so the report can still list the step;
    // readBack, writeCss and goToAppAfter are true only for exactly "1".
    operation.fileName = text(7);
    operation.startAddress = text(8);
    operation.bankType = bank;
    operation.readBack = text(11) == QLatin1String("1");
    operation.writeCss = text(12) == QLatin1String("1");
    operation.addressCss = text(13);
    operation.goToAppAfter = text(19) == QLatin1String("1");
    return operation;
}

} // namespace

// Sums bytes as unsigned values into a 32-bit total that wraps on overflow, stopping before a
// bank's last four bytes, where the checksum itself is stored; a shorter image is summed whole, so
// bytes 1, 2, 3 give 6.
quint32 bankChecksum(const QByteArray &image)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < qMin<qsizetype>(image.size(), BankSize - 4); ++i)
        sum += quint8(image[i]);
    return sum;
}

JobReport checkJob(const QString &jobPath)
{
    JobReport report;
    report.jobPath = jobPath;
    // Each load failure gives a report with a single problem and no device line, which text()
    // shows as a job that cannot be carried out.
    const DomXml::Loaded loaded = DomXml::loadFile(jobPath);
    switch (loaded.status) {
    case DomXml::Loaded::Status::Missing:
        report.problems.append(
            QStringLiteral("There is no job file %1").arg(QDir::toNativeSeparators(jobPath)));
        return report;
    case DomXml::Loaded::Status::Unreadable:
        report.problems.append(QStringLiteral("The job file cannot be read: %1").arg(loaded.error));
        return report;
    case DomXml::Loaded::Status::Malformed:
        report.problems.append(QStringLiteral("The job file is not well-formed XML: %1").arg(loaded.error));
        return report;
    case DomXml::Loaded::Status::Ok:
        break;
    }
    const QDomElement root = loaded.document.documentElement();
    if (root.tagName() != QLatin1String("Ethernet_Update")) {
        report.problems.append(
            QStringLiteral("The job's root is <%1>, not <Ethernet_Update>").arg(root.tagName()));
        return report;
    }
    // The header's element order must match exactly; after that, fixed values are compared and
    // each mismatch is recorded without stopping.
    QStringList headerNames;
    for (const Expected &expected : Header)
        headerNames.append(QLatin1String(expected.name));
    const std::optional<QList<QDomElement>> header =
        matchElements(root, headerNames, QStringLiteral("Ethernet_Update"), report.problems);
    if (!header)
        return report;
    for (int i = 0; i < int(Header.size()); ++i) {
        if (Header[i].value && (*header)[i].text() != QLatin1String(Header[i].value))
            report.problems.append(QStringLiteral("%1 is %2, expected %3")
                                       .arg(QLatin1String(Header[i].name), quoted((*header)[i].text()),
                                            quoted(QLatin1String(Header[i].value))));
    }
    // Header positions: 2 IP_Address_Dev, 3 to 6 the ports and Address_Protection, 7 Protections,
    // 8 Operations.
    const QString address = (*header)[2].text();
    if (!isIpv4(address))
        report.problems.append(
            QStringLiteral("IP_Address_Dev %1 is not an IPv4 address").arg(quoted(address)));

    // Protections must hold exactly one <Protection>; otherwise the problem is recorded and
    // checking continues with an empty protection in the device line.
    const std::optional<QList<QDomElement>> protections = matchElements(
        (*header)[7], {QStringLiteral("Protection")}, QStringLiteral("Protections"), report.problems);
    QString protection;
    if (protections) {
        protection = (*protections)[0].text();
        if (protection != QLatin1String("0x5ZN"))
            report.problems.append(QStringLiteral("Protection is %1, expected %2")
                                       .arg(quoted(protection), quoted(QStringLiteral("0x5ZN"))));
    }
    // Set only once the header structure matched, so a non-empty device tells text() that the
    // steps section can be printed.
    report.device =
        QStringLiteral("Device %1: application port %2, boot ports %3 and %4, protection %5 at %6")
            .arg(address, (*header)[3].text(), (*header)[4].text(), (*header)[5].text(), protection,
                 (*header)[6].text());

    QList<Operation> operations;
    // Operations are numbered from 1 in file order; a non-Operation child or a structurally broken
    // operation ends the whole check, keeping the problems found so far.
    const QList<QDomElement> operationElements = childElements((*header)[8]);
    for (const QDomElement &element : operationElements) {
        const int number = int(operations.size()) + 1;
        if (element.tagName() != QLatin1String("Operation")) {
            report.problems.append(
                QStringLiteral("Operations: unexpected element <%1>").arg(element.tagName()));
            return report;
        }
        if (std::optional<Operation> operation = readOperation(element, number, report.problems))
            operations.append(*operation);
        else
            return report;
    }
    // Allowed: none, firmware alone, configuration alone, or firmware then configuration;
    // configuration before firmware, or three operations, adds this problem while the steps are
    // still listed.
    if (operations.size() > 2 ||
        (operations.size() == 2 && !(operations[0].kind == OperationKind::Firmware &&
                                     operations[1].kind == OperationKind::Configuration)))
        report.problems.append(
            QStringLiteral("Operations: expected at most one firmware operation followed by at "
                           "most one configuration operation"));

    for (qsizetype i = 0; i < operations.size(); ++i) {
        const Operation &operation = operations[i];
        const QString where = QStringLiteral("operation %1").arg(i + 1);
        // The device goes back to its application after the last operation, and only then.
        const bool last = i == operations.size() - 1;
        // With firmware then configuration, the firmware needs "0" and the configuration "1"; a
        // lone operation needs "1".
        if (operation.goToAppAfter != last)
            report.problems.append(
                QStringLiteral("%1: Ope_GoToApp_After is \"%2\" although this is %3 operation")
                    .arg(where, operation.goToAppAfter ? QStringLiteral("1") : QStringLiteral("0"),
                         last ? QStringLiteral("the last") : QStringLiteral("not the last")));
        const QString file = describeFile(operation, report.problems, where);
        const bool firmware = operation.kind == OperationKind::Firmware;
        QString step = QStringLiteral("%1 %2: write at %3 into bank %4")
                           .arg(firmware ? QStringLiteral("Firmware") : QStringLiteral("Configuration"), file,
                                operation.startAddress, operation.bankType);
        if (operation.readBack)
            step += QStringLiteral(", then read it back and compare");
        if (operation.writeCss)
            step += QStringLiteral(", then send command 0x0B at %1").arg(operation.addressCss);
        report.steps.append(step);
        // The restart step comes right after the step of the operation that asks for it.
        if (operation.goToAppAfter)
            report.steps.append(QStringLiteral("Restart the device into its application"));
    }
    return report;
}

// Prints the device line and, only when the header was readable, the numbered steps, then either
// the sound verdict or each problem on its own line.
QString JobReport::text() const
{
    QString out = QStringLiteral("Ethernet update job %1\n").arg(QDir::toNativeSeparators(jobPath));
    if (!device.isEmpty())
        out += device + QLatin1Char('\n');
    out += QLatin1Char('\n');
    if (!device.isEmpty()) {
        if (steps.isEmpty()) {
            out += QStringLiteral("Nothing to transfer: the job has no operation.\n");
        } else {
            out += QStringLiteral("Transfer, in this order:\n");
            for (qsizetype i = 0; i < steps.size(); ++i)
                out += QStringLiteral("  %1. %2\n").arg(i + 1).arg(steps[i]);
        }
        out += QLatin1Char('\n');
    }
    if (sound()) {
        out += QStringLiteral("The job is sound.\n");
    } else {
        out += QStringLiteral("The job cannot be carried out:\n");
        for (const QString &problem : problems)
            out += QStringLiteral("  - %1\n").arg(problem);
    }
    out += QStringLiteral("\nThis stand-in checks the job and transfers nothing; the gateway maker's updater "
                          "takes its place for a real update.\n");
    return out;
}

} // namespace EthernetUpdate
