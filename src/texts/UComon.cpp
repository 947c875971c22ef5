/*
 * Sets the folder paths of the shared state, decodes dotted address text into four bytes, and
 * lists the machine's serial ports in natural order. The two helpers in the unnamed namespace
 * serve the address decoding and the port sorting.
 */
#include "texts/UComon.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <optional>

void Comon::setAppDir(const QString &appDir)
{
    AppDir = appDir;
    // Trailing separators go, but a lone "/" stays: "/opt/app//" becomes "/opt/app".
    while (AppDir.size() > 1 && AppDir.endsWith(QLatin1Char('/')))
        AppDir.chop(1);
    MasterDir = AppDir + QLatin1String("/MASTER");
    ProjectsDir = AppDir + QLatin1String("/PROJECTS");
    LanguageDir = AppDir + QLatin1String("/LANGUAGE");
}

namespace {

// A decimal integer with an optional sign and nothing else (no blanks, no hexadecimal).
std::optional<int> strictDecimal(QStringView text)
{
    // A leading sign is skipped for the digit test; "+" alone, or an empty text, leaves no digits
    // and fails.
    qsizetype digits = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (digits == text.size())
        return std::nullopt;
    for (qsizetype i = digits; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // toInt still fails on a value beyond the int range, such as "99999999999", which gives
    // nullopt.
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "ttyS10" sorts after "ttyS9": the trailing number counts as a number.
bool naturalLess(const QString &a, const QString &b)
{
    auto split = [](const QString &name) {
        qsizetype cut = name.size();
        while (cut > 0 && name[cut - 1].isDigit())
            --cut;
        return std::pair{name.left(cut), name.mid(cut)};
    };
    const auto [stemA, numberA] = split(a);
    const auto [stemB, numberB] = split(b);
    if (const int stems = stemA.compare(stemB, Qt::CaseInsensitive); stems != 0)
        return stems < 0;
    // Same stem: the shorter digit run is the smaller number, so "COM9" comes before "COM10".
    // Equal lengths compare as text, which then matches numeric order. Names equal apart from
    // letter case fall back to an exact comparison.
    if (numberA.size() != numberB.size())
        return numberA.size() < numberB.size();
    if (numberA != numberB)
        return numberA < numberB;
    return a < b;
}

} // namespace

bool Decode_IP_Address(const QString &text, quint8 &b1, quint8 &b2, quint8 &b3, quint8 &b4)
{
    if (text.isEmpty())
        return true;
    quint8 *bytes[4] = {&b1, &b2, &b3, &b4};
    bool failed = false;
    QString rest = text;
    for (int part = 0; part < 4; ++part) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // Without a point the text "before the first point" is empty, so the part is missing.
        const QString field = part == 3 ? rest : rest.left(qMax<qsizetype>(dot, 0));
        // Part 3 takes all that is left, so "1.2.3.4.5" gives the fourth field "4.5", which fails:
        // that byte becomes 0 and the result is true.
        const std::optional<int> value = strictDecimal(field);
        if (value && *value >= 0 && *value <= 255) {
            *bytes[part] = quint8(*value);
        } else {
            *bytes[part] = 0;
            failed = true;
        }
        if (dot >= 0)
            rest = rest.mid(dot + 1);
    }
    return failed;
}

QStringList List_Serial_Ports()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        if (!port.portName().isEmpty() && !names.contains(port.portName()))
            names.append(port.portName());
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}
