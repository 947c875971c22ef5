#pragma once

// The PROFIBUS DP device description (GSD, revision 5) of the PROFIBUS slave variant of the gateway: a
// modular slave whose input and output modules follow the two PROFIBUS byte counts of the parameter set.
// Everything else in the file is fixed.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace ProfibusGsd {

// The device's ident number as assigned by the PROFIBUS user organisation; masters match it against the
// slave's diagnosis, so it never changes between releases.
inline constexpr quint16 IdentNumber = 0x0A52;

// Each module carries at most this many bytes; a side's last module carries the rest.
inline constexpr int ModuleBytes = 64;
// Module numbers go into the configuration bytes as one byte each.
inline constexpr int MaxModules = 255;

inline constexpr QLatin1StringView ParGenInputKey{"PROFIBUS_SLAVE_NB_IN"};
inline constexpr QLatin1StringView ParGenOutputKey{"PROFIBUS_SLAVE_NB_OUT"};

inline constexpr QLatin1StringView Extension{".gsd"};
inline constexpr QLatin1StringView FileFilter{"Generic Station Description (*.gsd)"};

// The chosen name with ".gsd" appended, unless it already ends so in any case.
QString withExtension(const QString &fileName);

// How many modules `bytes` takes: 0 for 0 or less, else one per started ModuleBytes.
int moduleCount(int bytes);

} // namespace ProfibusGsd

struct ProfibusParameters {
    // PROFIBUS_SLAVE_NB_OUT: what the gateway sends, the master's input data (DI modules).
    int inputBytes = 0;
    // PROFIBUS_SLAVE_NB_IN: what the gateway receives, the master's output data (DO modules).
    int outputBytes = 0;

    int inputModules() const { return ProfibusGsd::moduleCount(inputBytes); }
    int outputModules() const { return ProfibusGsd::moduleCount(outputBytes); }
};

struct ProfibusParametersRead {
    enum class Status {
        Read,    // the file was parsed; values it lacks, or that are not numbers, are 0
        Missing, // no ParGen.xml: the communication parameters were never set
        Failed,  // the file cannot be read, or its counts cannot be described; `error` says why
    };
    Status status = Status::Missing;
    ProfibusParameters parameters;
    QString error;

    bool ok() const { return status == Status::Read; }
};

// Reads the two byte counts from ParGen.xml afresh, by the reading rule of that file.
ProfibusParametersRead Read_Profibus_Parameters(const QString &parGenFile);

// Counts the file cannot describe: more modules than a module number can count. Empty when they fit.
QString checkParameters(const ProfibusParameters &parameters);

// The whole file, ASCII, every line ended by CR LF. Fails only for counts checkParameters refuses.
std::optional<QByteArray> profibusGsdDocument(const ProfibusParameters &parameters, QString *error = nullptr);

// Builds the file and replaces `path` as a whole. On failure nothing is written, an earlier file stays
// as it was, and `error` says why in words for the user.
bool Write_Profibus_GSD(const QString &path, const ProfibusParameters &parameters, QString *error = nullptr);
