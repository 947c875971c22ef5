/*
 * Builds the PROFIBUS GSD text from two byte counts and writes it to disk.
 * Read_Profibus_Parameters loads the counts from the parameter XML. checkParameters limits how
 * many modules they need, and profibusGsdDocument writes the fixed sections followed by one module
 * per started block of ModuleBytes on each side. Write_Profibus_GSD builds the document and then
 * replaces the file atomically. GsdLines collects the output in call order as Latin-1 with CR LF
 * line ends, and the module numbers it writes are the same numbers the slot list counts up to.
 */
#include "descriptions/UProfibus_GSD.h"

#include "common/AtomicFile.h"
#include "common/DomXml.h"
#include "descriptions/DescriptionText.h"
#include "params/ParGen.h"

#include <QDir>

namespace ProfibusGsd {

// Case is ignored only in the test: "Unit.GSD" is returned as it is, "unit" becomes "unit.gsd" and
// "unit.gs" becomes "unit.gs.gsd".
QString withExtension(const QString &fileName)
{
    if (fileName.toLower().endsWith(Extension))
        return fileName;
    return fileName + Extension;
}

// Rounds up to whole modules: with ModuleBytes 64, 1 to 64 bytes give 1, 65 gives 2, and 130 gives
// 129 / 64 + 1 = 3. The early return matters, because for 0 bytes the formula would give (-1) / 64
// + 1 = 1.
int moduleCount(int bytes)
{
    if (bytes <= 0)
        return 0;
    return (bytes - 1) / ModuleBytes + 1;
}

} // namespace ProfibusGsd

namespace {

constexpr int LineWidth = 79;

// The bytes are only taken at the end through bytes(), so sections appear exactly in the order the
// document calls them.
class GsdLines {
public:
    void line(const QString &text)
    {
        out_ += text.toLatin1();
        out_ += "\r\n";
    }
    void line(const char *text) { line(QString::fromLatin1(text)); }
    void blank() { out_ += "\r\n"; }
    // ";==== title ====...", as wide as the rules around it.
    void titledRule(const QString &title)
    {
        // Example: "SlotDefinition" gives a prefix of 6 + 14 + 1 = 21 characters and 58 '=', 79 in
        // all. A title too long for 4 '=' still gets 4, and the line then runs past LineWidth.
        QString text = QStringLiteral(";==== ") + title + QLatin1Char(' ');
        text += QString(qMax(4, LineWidth - int(text.size())), QLatin1Char('='));
        line(text);
    }
    void rule() { line(QLatin1Char(';') + QString(LineWidth - 1, QLatin1Char('='))); }
    void banner(const char *group)
    {
        blank();
        rule();
        titledRule(QString::fromLatin1(group));
        rule();
    }
    QByteArray bytes() const { return out_; }

private:
    QByteArray out_;
};

// Two upper-case hex digits after a lower-case "0x": 63 gives "0x3F" and 5 gives "0x05".
QString hexByte(int value)
{
    return QLatin1String("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// One side's modules: all full but the last, which carries the rest.
void modules(GsdLines &out, const char *kind, int identifier, int bytes, int &number)
{
    // Steps down one ModuleBytes block at a time, so 130 bytes give modules carrying 64, 64 and 2.
    // `number` belongs to the caller, which lets DO modules continue the DI numbering. A count of
    // 0 or less writes nothing.
    for (int remaining = bytes; remaining > 0; remaining -= ProfibusGsd::ModuleBytes) {
        const int carried = qMin(remaining, ProfibusGsd::ModuleBytes);
        ++number;
        // The second byte is the carried length minus one, so a full module shows 0x3F and a
        // 2-byte rest shows 0x01. The last byte repeats the module number, which checkParameters
        // keeps within MaxModules.
        out.line(QStringLiteral("Module=\"%1  (PORT%2)    \" %3,%4,0x00,%5")
                     .arg(QLatin1String(kind))
                     .arg(number)
                     .arg(hexByte(identifier), hexByte(carried - 1), hexByte(number)));
        out.line(QString::number(number));
        out.line("EndModule");
    }
}

void extUserPrmData(GsdLines &out, int reference, const char *name, const char *definition, int textReference)
{
    out.line(QStringLiteral("ExtUserPrmData = %1 \"%2\"").arg(reference).arg(QLatin1String(name)));
    out.line(definition);
    // A textReference of 0 means the parameter has no PrmText list, so no Prm_Text_Ref line is
    // written.
    if (textReference > 0)
        out.line(QStringLiteral("Prm_Text_Ref = %1").arg(textReference));
    out.line("EndExtUserPrmData");
}

int countOrZero(const QDomElement &root, QLatin1StringView key)
{
    // A missing element and a non-numeric text both become 0, so a count the file lacks reads as
    // no bytes.
    const std::optional<QString> text = DomXml::childText(root, key);
    const std::optional<qint32> value = text ? ParGen::toInteger(*text) : std::nullopt;
    // A negative count would describe negative lengths; there are no bytes then.
    return value ? qMax(0, *value) : 0;
}

} // namespace

ProfibusParametersRead Read_Profibus_Parameters(const QString &parGenFile)
{
    ProfibusParametersRead result;
    const DomXml::Loaded loaded = DomXml::loadFile(parGenFile);
    const QString shown = QDir::toNativeSeparators(parGenFile);
    // Missing carries no error, so callers can tell parameters that were never set from a damaged
    // file. Malformed and Unreadable both become Failed, with the path in native separators.
    switch (loaded.status) {
    case DomXml::Loaded::Status::Missing:
        result.status = ProfibusParametersRead::Status::Missing;
        return result;
    case DomXml::Loaded::Status::Malformed:
        result.status = ProfibusParametersRead::Status::Failed;
        result.error = QStringLiteral("%1 is not well-formed XML: %2").arg(shown, loaded.error);
        return result;
    case DomXml::Loaded::Status::Unreadable:
        result.status = ProfibusParametersRead::Status::Failed;
        result.error = QStringLiteral("Cannot read %1: %2").arg(shown, loaded.error);
        return result;
    case DomXml::Loaded::Status::Ok:
        break;
    }
    const QDomElement root = DomXml::root(loaded.document);
    // The keys are crossed as ProfibusParameters documents: the gateway's outgoing count is the
    // master's input data.
    result.parameters.inputBytes = countOrZero(root, ProfibusGsd::ParGenOutputKey);
    result.parameters.outputBytes = countOrZero(root, ProfibusGsd::ParGenInputKey);
    // A well-formed file still fails when its counts need more than MaxModules modules; the path
    // is then put in front of the message.
    result.error = checkParameters(result.parameters);
    if (!result.error.isEmpty())
        result.error = shown + QStringLiteral(": ") + result.error;
    result.status = result.error.isEmpty() ? ProfibusParametersRead::Status::Read
                                           : ProfibusParametersRead::Status::Failed;
    return result;
}

QString checkParameters(const ProfibusParameters &parameters)
{
    const qint64 total = qint64(parameters.inputModules()) + parameters.outputModules();
    // moduleCount turns negative counts into 0 modules, so without this test a negative count
    // would pass the module limit.
    if (parameters.inputBytes < 0 || parameters.outputBytes < 0)
        return QStringLiteral("the PROFIBUS byte counts cannot be negative.");
    // Example: 8192 input and 8192 output bytes need 128 + 128 = 256 modules and are refused. 8192
    // and 8128 bytes need 128 + 127 = 255 and pass.
    if (total <= ProfibusGsd::MaxModules)
        return {};
    return QStringLiteral("%1 = %2 and %3 = %4 bytes need %5 modules of %6 bytes; a GSD file can describe "
                          "at most %7.")
        .arg(ProfibusGsd::ParGenOutputKey)
        .arg(parameters.inputBytes)
        .arg(ProfibusGsd::ParGenInputKey)
        .arg(parameters.outputBytes)
        .arg(total)
        .arg(ProfibusGsd::ModuleBytes)
        .arg(ProfibusGsd::MaxModules);
}

std::optional<QByteArray> profibusGsdDocument(const ProfibusParameters &parameters, QString *error)
{
    // The refusal comes before any output exists, so a failed call returns only the message.
    if (const QString refused = checkParameters(parameters); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return std::nullopt;
    }
    GsdLines out;

    out.titledRule(QStringLiteral("PROFINET / PROFIBUS Slave - Converter"));
    out.line(";");
    out.line(QLatin1String(";  ") + DescriptionText::MakerName);
    for (const QString &line : DescriptionText::makerPostalAddress())
        out.line(QLatin1String(";  ") + line);
    out.line(";  Tel.   : +00 000 000 0000");
    out.line(";  Fax    : +00 000 000 0001");
    out.line(QLatin1String(";  E-mail : ") + DescriptionText::makerSupportMail());
    out.line(";");
    out.line(";  Function: PROFINET / PROFIBUS Slave - Converter");
    out.line(";  Order Number : GX52810-A1");
    out.line(";");
    out.rule();
    out.line("#Profibus_DP");

    out.banner("Prm-Text-Def-List");
    out.line("PrmText=1");
    out.line("Text(0)=\"disable\"");
    out.line("Text(1)=\"enable\"");
    out.line("EndPrmText");
    out.line("PrmText  = 2");
    out.line("Text(0)=\"clock up\"");
    out.line("Text(1)=\"clock down\"");
    out.line("EndPrmText");
    out.line("PrmText  = 3");
    // Writes Text(1)="10" through Text(5)="50", one for each value of the timebase range 1-5
    // declared below.
    for (int i = 1; i <= 5; ++i)
        out.line(QStringLiteral("Text(%1)=\"%2\"").arg(i).arg(i * 10));
    out.line("EndPrmText");

    out.banner("Ext-User-Prm-Data-Def-List");
    extUserPrmData(out, 1, "[SlotNumber]", "Unsigned8 0 0-32", 0);
    extUserPrmData(out, 2, "Diagnostic Alarm", "Bit(0) 0 0-1", 1);
    extUserPrmData(out, 3, "Process Alarm", "Bit(1) 0 0-1", 1);
    extUserPrmData(out, 4, "Counter mode", "Unsigned8 0 0-1", 2);
    extUserPrmData(out, 5, "Counter timebase (ms)", "Unsigned8 1 1-5", 3);
    extUserPrmData(out, 6, "Counter high-limit", "Unsigned16 65535 0-65535", 0);
    extUserPrmData(out, 7, "Counter low-limit", "Unsigned16 0 0-65535", 0);

    out.banner("General DP keywords");
    out.line("GSD_Revision = 5");
    out.line("Vendor_Name = \"Zentiq\"");
    out.line("Model_Name = \"GX52810\"");
    out.line("Revision = \"1.00\"");
    out.line(QLatin1String("Ident_Number = 0x") +
             QStringLiteral("%1").arg(ProfibusGsd::IdentNumber, 4, 16, QLatin1Char('0')).toUpper());
    out.line("Protocol_Ident = 0");
    out.line("Station_Type = 0");
    out.line("FMS_supp = 0");
    out.line("Hardware_Release = \"V1.00\"");
    out.line("Software_Release = \"V1.00\"");
    out.line("Redundancy = 0");
    out.line("Repeater_Ctrl_Sig = 2");
    out.line("24V_Pins = 0");

    out.banner("Supported baud rates");
    static constexpr struct {
        const char *rate;
        int maxTsdr;
    } Rates[] = {{"9.6", 15}, {"19.2", 15}, {"45.45", 15}, {"93.75", 15}, {"187.5", 15},
                 {"500", 15}, {"1.5M", 20}, {"3M", 35},    {"6M", 50},    {"12M", 95}};
    // Each rate is written twice, first in the _supp block and then with its MaxTsdr, and both
    // blocks keep the table's order.
    for (const auto &rate : Rates)
        out.line(QStringLiteral("%1_supp = 1").arg(QLatin1String(rate.rate)));
    for (const auto &rate : Rates)
        out.line(QStringLiteral("MaxTsdr_%1 = %2").arg(QLatin1String(rate.rate)).arg(rate.maxTsdr));

    out.banner("Slave specific values");
    out.line("OrderNumber = \"GX52810\"");
    out.line("Slave_Family = 9@Zentiq@GX52810");
    out.line("Implementation_Type = \"VPC3+\"");
    out.line("Info_Text = \"Zentiq: PROFINET / PROFIBUS Slave - Converter\"");
    out.line("Bitmap_Device = \"DPV0_1N\"");
    out.line("Bitmap_SF = \"DPV0_1S\"");
    out.line("Freeze_Mode_supp=1");
    out.line("Sync_Mode_supp=1");
    out.line("Fail_Safe=1");
    out.line("Auto_Baud_supp=1");
    out.line("Set_Slave_Add_supp=0");
    out.line("Min_Slave_Intervall=6");
    out.line("Modular_Station=1");
    out.line(QStringLiteral("Max_Module=%1").arg(parameters.inputModules() + parameters.outputModules()));
    out.line("Modul_Offset=1");
    out.line(QStringLiteral("Max_Input_Len=%1").arg(parameters.inputBytes));
    out.line(QStringLiteral("Max_Output_Len=%1").arg(parameters.outputBytes));
    out.line(QStringLiteral("Max_Data_Len=%1").arg(qint64(parameters.inputBytes) + parameters.outputBytes));
    out.line("Max_Diag_Data_Len=15");
    out.line("WD_Base_1ms_supp = 1");
    out.line("Publisher_supp = 1");

    out.banner("User-Prm-Data");
    out.line("Max_User_Prm_Data_Len = 12");
    out.line("Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00");

    out.banner("Modulstatus");
    for (int slot = 1; slot <= 2; ++slot) {
        // Slot 1 gets the area 24 - 25 and slot 2 gets 26 - 27.
        const int first = 22 + 2 * slot;
        out.line(QStringLiteral("Unit_Diag_Area = %1 - %2").arg(first).arg(first + 1));
        out.line(QStringLiteral("Value(1)= \"Slot %1: Module error\"").arg(slot));
        out.line(QStringLiteral("Value(2)= \"Slot %1: Wrong module\"").arg(slot));
        out.line(QStringLiteral("Value(3)= \"Slot %1: No module\"").arg(slot));
        out.line("Unit_Diag_Area_End");
    }

    out.banner("Module-Definition-List");
    // Numbering runs from 1 across both calls, DI first and then DO. Afterwards `number` holds the
    // total, which equals the Max_Module value above.
    int number = 0;
    modules(out, "DI", 0x42, parameters.inputBytes, number);
    modules(out, "DO", 0x82, parameters.outputBytes, number);

    out.banner("SlotDefinition");
    out.line("SlotDefinition");
    // One slot per module, numbered like the modules. With no bytes at all, the list between the
    // two keywords stays empty.
    for (int m = 1; m <= number; ++m)
        out.line(QStringLiteral("Slot(%1) = \"Slot %1\" %1 %1").arg(m));
    out.line("EndSlotDefinition");
    return out.bytes();
}

bool Write_Profibus_GSD(const QString &path, const ProfibusParameters &parameters, QString *error)
{
    QString refused;
    // The refusal goes into a local and is copied out only when the build fails. On a write
    // failure, writeFileAtomically fills `error` itself.
    const std::optional<QByteArray> document = profibusGsdDocument(parameters, &refused);
    if (!document) {
        if (error)
            *error = refused;
        return false;
    }
    return writeFileAtomically(path, *document, error);
}
