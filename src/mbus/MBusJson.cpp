/*
 * Reads hexadecimal text as telegram bytes and writes each decoded telegram as one line of JSON,
 * built by hand so that keys keep the order of the telegram. JsonObject opens a brace when it is
 * constructed and closes it when destroyed, so each object ends where its scope ends. raw() hands
 * back the buffer so that the arrays of records and the address objects can be nested inside. The
 * wired and wireless writers first ask the decoder for a frame problem. If there is none, they
 * decode the telegram and write the first slave it yields; if there is one, they write the invalid
 * object instead.
 */
#include "mbus/MBusJson.h"

namespace {

// Writes one object with its keys in the order given, so that the output reads like the telegram.
class JsonObject {
public:
    explicit JsonObject(QByteArray &out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    JsonObject(const JsonObject &) = delete;
    JsonObject &operator=(const JsonObject &) = delete;

    JsonObject &text(const char *name, const QString &value)
    {
        // key() writes the comma, so calls can be chained in any number and the object stays well
        // formed.
        key(name);
        appendString(value);
        return *this;
    }
    JsonObject &textOrNull(const char *name, const QString &value)
    {
        key(name);
        if (value.isEmpty())
            out_ += "null";
        else
            appendString(value);
        return *this;
    }
    JsonObject &number(const char *name, qint64 value)
    {
        key(name);
        out_ += QByteArray::number(value);
        return *this;
    }
    JsonObject &boolean(const char *name, bool value)
    {
        key(name);
        out_ += value ? "true" : "false";
        return *this;
    }
    // The caller writes the value (an object or an array) right after.
    QByteArray &raw(const char *name)
    {
        // first_ has already been cleared, so keys written after the nested value still get their
        // leading comma.
        key(name);
        return out_;
    }

private:
    void key(const char *name)
    {
        if (!first_)
            out_ += ',';
        first_ = false;
        out_ += '"';
        // Names are written unescaped; every caller passes a literal.
        out_ += name;
        out_ += "\":";
    }
    void appendString(const QString &value)
    {
        out_ += '"';
        for (QChar c : value) {
            const char16_t u = c.unicode();
            if (u == u'"' || u == u'\\') {
                out_ += '\\';
                out_ += char(u);
            } else if (u == u'\n') {
                out_ += "\\n";
            } else if (u == u'\r') {
                out_ += "\\r";
            } else if (u == u'\t') {
                out_ += "\\t";
            } else if (u < 0x20) {
                out_ += "\\u00";
                out_ += "0123456789abcdef"[u >> 4];
                out_ += "0123456789abcdef"[u & 0x0F];
            } else if (u < 0x80) {
                out_ += char(u);
            } else {
                out_ += QString(c).toUtf8();
            }
        }
        out_ += '"';
    }

    QByteArray &out_;
    bool first_ = true;
};

void appendRecords(QByteArray &out, const QList<TVariable_MBus> &records)
{
    out += '[';
    bool first = true;
    for (const TVariable_MBus &v : records) {
        if (!first)
            out += ',';
        first = false;
        // Each record object closes at the end of its loop pass, when `record` is destroyed,
        // before the next comma.
        JsonObject record(out);
        record.text("dif", v.DIF)
            .text("dife", v.DIFE)
            .text("vif",
                  QLatin1Char('$') + QString::number(v.VIF, 16).rightJustified(2, QLatin1Char('0')).toUpper())
            .text("vife", v.VIFE)
            .text("data", v.totdati)
            .number("storage_number", v.storage_number)
            .number("tariff", v.tarif)
            .number("subunit", v.device)
            .text("function", v.FunctionFieldStr)
            .text("data_field", v.DataFieldStr)
            .number("type_code", v.type_data)
            .number("extension_code", v.Type_Data_Vife)
            .text("unit", v.Desc_Type_Data);
        // vif_ascii appears only for a plain-text VIF, so records differ in their key count.
        if (v.casovif == TVariable_MBus::PlainTextVif)
            record.text("vif_ascii", v.VIF_ASCII);
        record.text("value", v.ValueStr).boolean("errata", v.errata).textOrNull("error", v.sterror);
    }
    out += ']';
}

void appendAddress(QByteArray &out, quint16 manufacturer, const QString &letters, quint32 address,
                   quint8 version, quint8 deviceType)
{
    JsonObject object(out);
    object.text("manufacturer", letters)
        .number("manufacturer_code", manufacturer)
        .text("address", QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper())
        .number("version", version)
        .number("device_type", deviceType);
}

} // namespace

std::optional<QByteArray> parseHexTelegram(QStringView text, QString *error)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // White space is skipped anywhere, even between the two digits of one byte: "1 2" gives
        // 0x12.
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0) {
            if (error)
                *error = QStringLiteral("'%1' at position %2 is not a hexadecimal digit").arg(c).arg(i + 1);
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            // The first digit of a pair waits in `high` (-1 when none is waiting) and becomes the
            // upper four bits.
            bytes.append(char(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        if (error)
            *error = QStringLiteral("Odd number of hexadecimal digits: the last byte has only one");
        return std::nullopt;
    }
    return bytes;
}

QByteArray invalidTelegramJson(bool wireless, const QString &error)
{
    QByteArray out;
    {
        JsonObject object(out);
        object.text("kind", wireless ? QStringLiteral("wireless") : QStringLiteral("wired"))
            .boolean("valid", false)
            .text("error", error);
    }
    return out;
}

QByteArray wiredTelegramJson(MBusBytes telegram, const MBusDecodeContext &context, bool *valid)
{
    const QString problem = longFrameProblem(telegram);
    // `valid` is set before either return, so the caller learns the outcome on both paths.
    if (valid)
        *valid = problem.isEmpty();
    if (!problem.isEmpty())
        return invalidTelegramJson(false, problem);
    QList<TSlave_MBus> slaves;
    bool lastTelegram = true;
    // The decoder sets lastTelegram; more_records is written as its negation.
    Wired_Frame(slaves, -1, telegram, lastTelegram, context);
    const TSlave_MBus &slave = slaves.first();
    QByteArray out;
    {
        JsonObject object(out);
        object.text("kind", QStringLiteral("wired"))
            .boolean("valid", true)
            .number("primary_address", slave.Primary_Addresss)
            .text("secondary_address", slave.Secondary_Addresss)
            .text("manufacturer", slave.descManufacture)
            .number("manufacturer_code", slave.Manufacture)
            .number("version", slave.Version)
            .number("medium", slave.Medium)
            .text("medium_text", slave.descmedium)
            .number("status", slave.Status)
            .boolean("more_records", !lastTelegram);
        appendRecords(object.raw("records"), slave.List_Var);
    }
    return out;
}

QByteArray wirelessTelegramJson(MBusBytes telegram, TRadioModule radioModule,
                                const MBusDecodeContext &context, bool *valid)
{
    const QString problem = wirelessFrameProblem(telegram);
    if (valid)
        *valid = problem.isEmpty();
    if (!problem.isEmpty())
        return invalidTelegramJson(true, problem);
    QList<TSlave_wMBus> slaves;
    Wireless_Frame(slaves, telegram, radioModule, context);
    const TSlave_wMBus &slave = slaves.first();
    QByteArray out;
    {
        JsonObject object(out);
        object.text("kind", QStringLiteral("wireless"))
            .boolean("valid", true)
            .textOrNull("error", QString())
            .number("c_field", slave.Message_Type)
            .number("ci", telegram[10]);
        appendAddress(object.raw("lla"), slave.LLA_Manufacturer, slave.LLA_Manu_str, slave.LLA_Address,
                      slave.LLA_Version, slave.LLA_DeviceType);
        appendAddress(object.raw("ala"), slave.ALA_Manufacturer, slave.ALA_Manu_str, slave.ALA_Address,
                      slave.ALA_Version, slave.ALA_DeviceType);
        object.number("rssi", slave.RSSI).boolean("encrypted", slave.Cripted);
        appendRecords(object.raw("records"), slave.List_Var);
    }
    return out;
}
