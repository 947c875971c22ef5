#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QUrl>

// The identity of this variant of the gateway family.
namespace Product {

inline constexpr QLatin1StringView MainTitle{"Zentiq - Fabrion GS318-Q552 - PROFINET / Modbus s "};
inline constexpr QLatin1StringView SoftwareCode{"GS318-Q552"};
inline constexpr QLatin1StringView ProductDescription{"PROFINET / Modbus Slave - Converter"};
inline constexpr QLatin1StringView SoftwareVersion{"1.000"};
inline constexpr QLatin1StringView DocumentCode{"GM318-Q552"};
inline constexpr QLatin1StringView HardwareCode{"GX318-Q552"};

// Set at build time (FABRION_MAKER_HOST); a reserved name unless a release build names the real one.
inline constexpr QLatin1StringView MakerHost{FABRION_MAKER_HOST};

inline QUrl homePageUrl()
{
    return QUrl(QStringLiteral("https://%1/HOME/default.asp?frompg=%2").arg(MakerHost, SoftwareCode));
}

inline QUrl downloadPageUrl()
{
    return QUrl(QStringLiteral("https://%1/Home/download/download.asp#%2").arg(MakerHost, HardwareCode));
}

} // namespace Product
