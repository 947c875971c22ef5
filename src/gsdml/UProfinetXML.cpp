/*
 * Produces the PROFINET device description. It reads the station name and the two data lengths
 * from ParGen.xml, escapes the station name for an ISO-8859-1 attribute, fills the placeholders of
 * a fixed template and hands the result to writeFileAtomically. Write_Profinet_XML chains these
 * steps, and any of them can stop it, with the reason in `error`, before anything is written.
 * composeFileName stands apart: it builds the file name from a user part and a date.
 */
#include "gsdml/UProfinetXML.h"

#include "common/AtomicFile.h"
#include "params/ParGen.h"
#include "texts/ULanguage.h"

namespace {

// The document as engineering tools receive it. Lines end in "\n" here and in CR LF in the file; the
// placeholders in braces take the values. Indentation carries no meaning.
constexpr char DocumentTemplate[] = R"gsdml(<?xml version="1.0" encoding="iso-8859-1"?>
<!--A fieldbus integration example.-->
<ISO15745Profile xmlns="http://www.profibus.com/GSDML/2003/11/DeviceProfile" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.profibus.com/GSDML/2003/11/DeviceProfile ..\xsd\GSDML-DeviceProfile-v2.31.xsd">
	<ProfileHeader>
		<ProfileIdentification>PROFINET Device Profile</ProfileIdentification>
		<ProfileRevision>1.00</ProfileRevision>
		<ProfileName>Device Profile for PROFINET Devices</ProfileName>
		<ProfileSource>PROFIBUS Nutzerorganisation e. V. (PNO)</ProfileSource>
		<ProfileClassID>Device</ProfileClassID>
		<ISO15745Reference>
			<ISO15745Part>4</ISO15745Part>
			<ISO15745Edition>1</ISO15745Edition>
			<ProfileTechnology>GSDML</ProfileTechnology>
		</ISO15745Reference>
	</ProfileHeader>
	<ProfileBody>
		<DeviceIdentity VendorID="{VENDOR}" DeviceID="{DEVICE}">
			<InfoText TextId="IDT_INFO_Device"/>
			<VendorName Value="Zentiq"/>
		</DeviceIdentity>
		<DeviceFunction>
			<Family MainFamily="Gateway" ProductFamily="GX318-Q552"/>
		</DeviceFunction>
		<ApplicationProcess>
			<DeviceAccessPointList>
				<DeviceAccessPointItem PNIO_Version="V2.3" RequiredSchemaVersion="V2.25" ID="IDD_1" PhysicalSlots="0..4" ModuleIdentNumber="0x00000001" MinDeviceInterval="64" ImplementationType="{STATION}" DNS_CompatibleName="{STATION}" FixedInSlots="0" ObjectUUID_LocalIndex="1" MultipleWriteSupported="true" MaxSupportedRecordSize="8192" ParameterizationSpeedupSupported="true" PowerOnToCommReady="350" DeviceAccessSupported="true" SharedDeviceSupported="true" CheckDeviceID_Allowed="false" NameOfStationNotTransferable="true">
					<ModuleInfo>
						<Name TextId="IDT_NAME_DAP1"/>
						<InfoText TextId="IDT_INFO_DAP1"/>
						<VendorName Value="Zentiq"/>
						<OrderNumber Value="GX318-Q552"/>
					</ModuleInfo>
					<SubslotList>
						<SubslotItem SubslotNumber="0" TextId="IDT_SUBSLOT_1"/>
						<SubslotItem SubslotNumber="32768" TextId="IDT_SUBSLOT_Interface"/>
						<SubslotItem SubslotNumber="32769" TextId="IDT_SUBSLOT_Port1"/>
						<SubslotItem SubslotNumber="32770" TextId="IDT_SUBSLOT_Port2"/>
					</SubslotList>
					<IOConfigData MaxInputLength="1440" MaxOutputLength="1440" MaxDataLength="2880"/>
					<UseableModules>
						<ModuleItemRef ModuleItemTarget="IDM_1" FixedInSlots="1"/>
					</UseableModules>
					<VirtualSubmoduleList>
						<VirtualSubmoduleItem ID="IDS_V1" SubmoduleIdentNumber="0x00000000">
							<IOData IOPS_Length="1" IOCS_Length="1"/>
							<ModuleInfo>
								<Name TextId="IDT_NAME_VS1"/>
								<InfoText TextId="IDT_INFO_VS1"/>
							</ModuleInfo>
						</VirtualSubmoduleItem>
					</VirtualSubmoduleList>
					<SystemDefinedSubmoduleList>
						<InterfaceSubmoduleItem ID="IDS_I" SubmoduleIdentNumber="0x00000001" SubslotNumber="32768" TextId="IDT_NAME_IS" SupportedRT_Classes="RT_CLASS_1" SupportedProtocols="SNMP;LLDP" SupportedMibs="MIB2">
							<ApplicationRelations>
								<TimingProperties SendClock="32" ReductionRatio="1 2 4 8 16 32 64 128 256 512"/>
							</ApplicationRelations>
						</InterfaceSubmoduleItem>
						<PortSubmoduleItem ID="IDS_P1" SubmoduleIdentNumber="0x00000002" SubslotNumber="32769" TextId="IDT_NAME_PS1" MaxPortRxDelay="350" MaxPortTxDelay="160"/>
						<PortSubmoduleItem ID="IDS_P2" SubmoduleIdentNumber="0x00000002" SubslotNumber="32770" TextId="IDT_NAME_PS2" MaxPortRxDelay="350" MaxPortTxDelay="160"/>
					</SystemDefinedSubmoduleList>
					<!--This element tells the engineering tool that the DAP supports fieldbus integration (slot clusters).-->
					<!--<FieldbusIntegrationSlots MaxSupported="127" Range="100..9999"/>-->
				</DeviceAccessPointItem>
			</DeviceAccessPointList>
			<!--The "normal" module carrying the FAP.-->
			<ModuleList>
				<ModuleItem ID="IDM_1" ModuleIdentNumber="0x00000001">
					<ModuleInfo>
						<Name TextId="IDT_NAME_M1"/>
						<InfoText TextId="IDT_INFO_M1"/>
						<OrderNumber Value="12345-0040-M"/>
					</ModuleInfo>
					<VirtualSubmoduleList>
						<VirtualSubmoduleItem ID="IDM_1" SubmoduleIdentNumber="0x00000001">
							<IOData IOPS_Length="1" IOCS_Length="1">
								<Input>
									<DataItem DataType="OctetString" Length="{INPUT}" TextId="IDT_Input_1"/>
								</Input>
								<Output>
									<DataItem DataType="OctetString" Length="{OUTPUT}" TextId="IDT_Output_1"/>
								</Output>
							</IOData>
							<RecordDataList>
								<ParameterRecordDataItem Index="128" Length="2">
									<Name TextId="IDT_NAME_M1_IDT_REF_channel"/>
									<Const ByteOffset="0" Data="0x00,0x00"/>
									<Ref TextId="IDT_REF_reaction_to_cpu_stop" Visible="true" DataType="BitArea" ByteOffset="0" BitOffset="0" BitLength="2" DefaultValue="2" AllowedValues="0..2" ValueItemTarget="IDV_reaction_to_cpu_stop" ID="IDT_REF_reaction_to_cpu_stop"/>
									<MenuList>
										<MenuItem ID="IDT_NAME_M1_IDT_REF_channel">
											<Name TextId="IDT_NAME_M1_IDT_REF_channel"/>
											<MenuRef MenuTarget="IDT_NAME_M1_Base_Parameters"/>
										</MenuItem>
										<MenuItem ID="IDT_NAME_M1_Base_Parameters">
											<Name TextId="IDT_NAME_M1_Base_Parameters"/>
											<ParameterRef ParameterTarget="IDT_REF_reaction_to_cpu_stop"/>
										</MenuItem>
									</MenuList>
								</ParameterRecordDataItem>
							</RecordDataList>
							<ModuleInfo>
								<Name TextId="IDT_NAME_M1"/>
								<InfoText TextId="IDT_INFO_M1"/>
							</ModuleInfo>
						</VirtualSubmoduleItem>
					</VirtualSubmoduleList>
				</ModuleItem>
			</ModuleList>
			<ValueList>
				<ValueItem ID="IDV_reaction_to_cpu_stop">
					<Assignments>
						<Assign TextId="IDT_ASSIGN_do_set_substitude_values" Content="0"/>
						<Assign TextId="IDT_ASSIGN_do_values_will_hold" Content="1"/>
						<Assign TextId="IDT_ASSIGN_do_continue_counting" Content="2"/>
					</Assignments>
				</ValueItem>
			</ValueList>
			<CategoryList>
				<CategoryItem ID="IDC_DI" TextId="IDT_CATEGORY_DI">
					<InfoText TextId="IDT_INFO_DI"/>
				</CategoryItem>
				<CategoryItem ID="IDC_DO" TextId="IDT_CATEGORY_DO">
					<InfoText TextId="IDT_INFO_DO"/>
				</CategoryItem>
			</CategoryList>
			<ExternalTextList>
				<PrimaryLanguage>
					<Text TextId="IDT_INFO_Device" Value="Zentiq Gateways"/>
					<Text TextId="IDT_NAME_DAP1" Value="ModbusSlave"/>
					<Text TextId="IDT_INFO_DAP1" Value="Profinet Modbus Slave Adapter"/>
					<Text TextId="IDT_SUBSLOT_1" Value="Subslot 1"/>
					<Text TextId="IDT_SUBSLOT_Interface" Value="Interface"/>
					<Text TextId="IDT_SUBSLOT_Port1" Value="Port 1"/>
					<Text TextId="IDT_SUBSLOT_Port2" Value="Port 2"/>
					<Text TextId="IDT_RECORD_NAME_Head" Value="Parameters of head module"/>
					<Text TextId="IDT_REF_Power" Value="Percent power"/>
					<Text TextId="IDT_NAME_VS1" Value="Submodule V1"/>
					<Text TextId="IDT_INFO_VS1" Value="Description of submodule V1"/>
					<Text TextId="IDT_NAME_IS" Value="I"/>
					<Text TextId="IDT_NAME_PS1" Value="P1"/>
					<Text TextId="IDT_NAME_PS2" Value="P2"/>
					<Text TextId="IDT_NAME_M1" Value="Module"/>
					<Text TextId="IDT_INFO_M1" Value="device MODBUS"/>
					<Text TextId="IDT_NAME_FAP" Value="FAP for MODBUS"/>
					<Text TextId="IDT_INFO_FAP" Value="Description of FAP for MODBUS"/>
					<Text TextId="IDT_RECORD_NAME_SlotCluster" Value="Parameters of the FAP"/>
					<Text TextId="IDT_REF_SlotClusterBegin" Value="Beginning of slot cluster"/>
					<Text TextId="IDT_NAME_M_PB1" Value="MODBUS Slave "/>
					<Text TextId="IDT_INFO_M_PB1" Value="Description of MODBUS Slave"/>
					<Text TextId="IDT_NAME_S_PB1" Value="Module of a MODBUS Slave"/>
					<Text TextId="IDT_INFO_S_PB1" Value="Description of module of a MODBUS Slave"/>
					<Text TextId="IDT_PB_Input" Value="Digital input MODBUS Slave"/>
					<Text TextId="IDT_PB_InputBit0" Value="Digital input bit ModBusSlave"/>
					<Text TextId="IDT_NAME_S1" Value="Submodule 1"/>
					<Text TextId="IDT_INFO_S1" Value="Description of submodule 1"/>
					<Text TextId="IDT_Input_1" Value="Input byte"/>
					<Text TextId="IDT_Output_1" Value="Output word"/>
					<Text TextId="IDT_CATEGORY_DI" Value="Digital Input"/>
					<Text TextId="IDT_INFO_DI" Value="Description of digital input"/>
					<Text TextId="IDT_CATEGORY_DO" Value="Digital output"/>
					<Text TextId="IDT_INFO_DO" Value="Description of digital output"/>
					<Text TextId="IDT_NAME_M1_IDT_REF_channel" Value="Canale x"/>
					<Text TextId="IDT_REF_reaction_to_cpu_stop" Value="Reaction to CPU STOP"/>
					<Text TextId="IDT_NAME_M1_Base_Parameters" Value="Base Parameters"/>
					<Text Value="Output substitute value" TextId="IDT_ASSIGN_do_set_substitude_values"/>
					<Text Value="Keep last value" TextId="IDT_ASSIGN_do_values_will_hold"/>
					<Text Value="Continue operation" TextId="IDT_ASSIGN_do_continue_counting"/>
				</PrimaryLanguage>
			</ExternalTextList>
		</ApplicationProcess>
	</ProfileBody>
</ISO15745Profile>
)gsdml";

// Four uppercase hex digits after "0x", zero padded on the left; a quint16 never needs more than
// four. For example, 0xAB gives "0x00AB".
QByteArray hex(quint16 value)
{
    return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// Words for the user about a code point attributeValue refused. Refused values are at most 0xFFFF,
// so the code always has four digits. The kinds are tested in the order attributeValue can produce
// them: surrogate first, then below 0x20, and otherwise the two non-characters FFFE and FFFF. For
// example, U+0001 at position 3 gives "control character U+0001 at position 3".
QString describeRefused(char32_t c, qsizetype position)
{
    const QString code =
        QLatin1String("U+") + QString::number(quint32(c), 16).toUpper().rightJustified(4, u'0');
    const char *kind = QChar::isSurrogate(c) ? "unpaired surrogate"
                       : c < 0x20            ? "control character"
                                             : "non-character";
    return QStringLiteral("%1 %2 at position %3").arg(QLatin1String(kind), code).arg(position);
}

} // namespace

namespace Gsdml {

// Month and day are zero padded, so for a four-digit year the suffix is 13 characters: "-", eight
// digits and ".xml".
QString fileNameSuffix(const QDate &date)
{
    return QLatin1Char('-') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1String(".xml");
}

// "A" gives prefix + "_A" + suffix, "_A" gives prefix + "_A" + suffix, and blanks alone give
// prefix + suffix. Only the blank test uses the trimmed text; otherwise the user part is used as
// typed, so " A" gives prefix + "_ A" + suffix.
QString composeFileName(const QString &userPart, const QDate &date)
{
    // Blanks and control characters around the user part count as nothing.
    if (trimControls(userPart).isEmpty())
        return FileNamePrefix + fileNameSuffix(date);
    // An underscore the user typed is not doubled.
    if (userPart.startsWith(QLatin1Char('_')))
        return FileNamePrefix + userPart + fileNameSuffix(date);
    return FileNamePrefix + QLatin1Char('_') + userPart + fileNameSuffix(date);
}

} // namespace Gsdml

// Any failure of the reader leaves the defaults in `parameters` and puts the reader's message in
// `error`, which makes ok() false.
ProfinetParametersRead Read_Profinet_Parameters(const QString &parGenFile)
{
    using ParGen::Key;
    ProfinetParametersRead read;
    const ParGen::ReadResult file = ParGen::readParGen(parGenFile, ParGen::Reader::Gsdml);
    if (file.failed()) {
        read.error = file.error;
        return read;
    }
    const QString station = file.text(Key::PROFINET_NAME_STA);
    // An empty or absent station name falls back to DefaultStationName.
    read.parameters.stationName = station.isEmpty() ? QString(Gsdml::DefaultStationName) : station;
    // The two keys cross over: the gateway's output count becomes the document's input length, and
    // its input count becomes the output length.
    read.parameters.inputLength = file.integer(Key::MODBUS_SLAVE_NB_OUT);
    read.parameters.outputLength = file.integer(Key::MODBUS_SLAVE_NB_IN);
    return read;
}

// Walks the UTF-16 text one code point at a time, so a surrogate pair is handled and counted as
// one character. `position` is 1-based and counts code points, not UTF-16 units.
std::optional<QByteArray> attributeValue(const QString &text, QString *error)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Counted before pairing, so for "a", an astral character and then U+0001, the control
        // character is reported at position 3 even though i is 3 only after the pair was skipped.
        ++position;
        char32_t c = text.at(i).unicode();
        // Only a high surrogate followed by a low one is joined; a lone half of either kind stays
        // a surrogate and is refused below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // Inside a double-quoted value only &, < and " must be escaped; > and ' pass through
        // unchanged.
        switch (c) {
        case U'&':
            out += "&amp;";
            continue;
        case U'<':
            out += "&lt;";
            continue;
        case U'"':
            out += "&quot;";
            continue;
        // A parser turns these into blanks inside an attribute unless they are references.
        case U'\t':
            out += "&#9;";
            continue;
        case U'\n':
            out += "&#10;";
            continue;
        case U'\r':
            out += "&#13;";
            continue;
        default:
            break;
        }
        // The characters XML 1.0 cannot carry even as references: controls below 0x20 other than
        // the three handled above, surrogate halves, and U+FFFE and U+FFFF. Other controls such as
        // U+007F are allowed and pass through.
        if (c < 0x20 || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            if (error)
                *error = describeRefused(c, position);
            return std::nullopt;
        }
        // The document declares ISO-8859-1, so a code point up to 0xFF is written as its single
        // byte. Anything higher becomes a decimal reference: U+20AC gives "&#8364;".
        if (c <= 0xFF)
            out += char(c);
        else
            out += "&#" + QByteArray::number(quint32(c)) + ';';
    }
    return out;
}

std::optional<QByteArray> profinetXmlDocument(const ProfinetParameters &parameters, QString *error)
{
    QString refused;
    // The name is escaped before the template is copied, so a refused name stops the step before
    // any work is done on the document.
    const std::optional<QByteArray> station = attributeValue(parameters.stationName, &refused);
    if (!station) {
        if (error)
            *error = QStringLiteral("The station name holds the %1, which an XML file cannot carry. "
                                    "The PROFINET XML file was not written.")
                         .arg(refused);
        return std::nullopt;
    }
    // Copies the template up to its terminating NUL.
    QByteArray document(DocumentTemplate);
    // replace changes every occurrence; {STATION}, for one, appears in two attributes of the
    // template.
    document.replace("{VENDOR}", hex(Gsdml::VendorID));
    document.replace("{DEVICE}", hex(Gsdml::DeviceID));
    // The lengths are written in decimal, exactly as they were read.
    document.replace("{INPUT}", QByteArray::number(parameters.inputLength));
    document.replace("{OUTPUT}", QByteArray::number(parameters.outputLength));
    // Last, so that nothing in the name is taken for a placeholder.
    document.replace("{STATION}", *station);
    // Runs after every value is in place. The escaped station name holds no raw line feed, because
    // attributeValue wrote each one as "&#10;", so only the template's own line ends become CR LF.
    document.replace("\n", "\r\n");
    return document;
}

bool Write_Profinet_XML(const QString &path, const QString &parGenFile, QString *error)
{
    // A parameter set that cannot be read stops the step with the reader's message, before any
    // document is built.
    const ProfinetParametersRead read = Read_Profinet_Parameters(parGenFile);
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return false;
    }
    const std::optional<QByteArray> document = profinetXmlDocument(read.parameters, error);
    // profinetXmlDocument has already filled `error` when it fails, and the short-circuit means
    // writeFileAtomically is reached only with a built document.
    return document && writeFileAtomically(path, *document, error);
}
