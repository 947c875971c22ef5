#pragma once

#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <optional>

// A number as the configurator reads one, typed or from a file: decimal digits with an optional sign and
// nothing else (no blanks, no prefix), within 64 bits. Each caller checks its own range.
inline std::optional<qint64> decimalNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        if (magnitude > ((quint64(1) << 63) - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}
