#pragma once

// What the fuzz targets of the file readers check with.

#include <QChar>
#include <QString>

inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Characters an XML 1.0 document can carry at all; the program's XML writer leaves the others out.
inline bool xmlLegal(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}
