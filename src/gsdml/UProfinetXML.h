#pragma once

// The PROFINET device description (GSDML) of the gateway: its file name, the values it takes from the
// parameter set, and the document itself. Everything in the document is fixed but the station name and the
// two process-data lengths.

#include <QByteArray>
#include <QDate>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace Gsdml {

inline constexpr QLatin1StringView FileNamePrefix{"GSDML-V2.31-Zentiq-GX318Q552"};

// The maker's identifier as assigned by the PROFINET user organisation; engineering tools pair it with
// DeviceID to recognise the gateway, so it never changes between releases.
inline constexpr quint16 VendorID = 0x0A5C;
inline constexpr quint16 DeviceID = 0x01AC;

// What the document carries when the parameter set is missing or does not say.
inline constexpr QLatin1StringView DefaultStationName{"gx31803"};
inline constexpr int DefaultDataLength = 512;

// "-" + the date as YYYYMMDD + ".xml": the part of the name that follows the user part.
QString fileNameSuffix(const QDate &date);

// The file name from the user part as typed: nothing when it is blank, else joined by "_" unless it
// already starts with one. Blanks around a non-blank user part stay.
QString composeFileName(const QString &userPart, const QDate &date);

} // namespace Gsdml

struct ProfinetParameters {
    QString stationName = Gsdml::DefaultStationName;
    // The controller's input data: what the gateway sends, MODBUS_SLAVE_NB_OUT of the parameter set.
    int inputLength = Gsdml::DefaultDataLength;
    // The controller's output data: what the gateway receives, MODBUS_SLAVE_NB_IN.
    int outputLength = Gsdml::DefaultDataLength;
};

struct ProfinetParametersRead {
    ProfinetParameters parameters;
    QString error; // set when the parameter set exists but cannot be read; the values are then unusable

    bool ok() const { return error.isEmpty(); }
};

// Reads the three values from ParGen.xml afresh, with the description's own fallbacks.
ProfinetParametersRead Read_Profinet_Parameters(const QString &parGenFile);

// The station name as an attribute value in ISO-8859-1: the characters XML reserves there and tab, line
// feed and carriage return as references, characters beyond ISO-8859-1 as numeric references. A name that
// holds a character XML 1.0 cannot carry at all gives nullopt and, in `error`, which one.
std::optional<QByteArray> attributeValue(const QString &text, QString *error = nullptr);

// The whole document, ISO-8859-1, every line ended by CR LF. Fails only for a station name that XML cannot
// carry (see attributeValue).
std::optional<QByteArray> profinetXmlDocument(const ProfinetParameters &parameters, QString *error = nullptr);

// Reads the parameter set, builds the document and replaces the file at `path` as a whole. On failure
// nothing is written, an earlier file stays as it was, and `error` says why in words for the user.
bool Write_Profinet_XML(const QString &path, const QString &parGenFile, QString *error = nullptr);
