// Feeds arbitrary bytes to every reader of the files a user or a translator may hand the configurator: a
// language file, the settings file and ParGen.xml as each of its four readers takes it, then on to the
// configuration image and the GSDML document built from what was read. None may crash or read outside its
// input; what the image builder makes is always exactly one image with a matching checksum, and a GSDML
// document, when one is made, is well-formed XML.

#include "FuzzChecks.h"
#include "gsdml/UProfinetXML.h"
#include "image/USaveBincc.h"
#include "params/ParGen.h"
#include "shell/Settings.h"
#include "texts/ULanguage.h"

#include <QDomDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // A language file over the English base; the table printed as a language file reads back the same.
    static const TextTable english = [] {
        TextTable table;
        Build_English_Texts(table);
        return table;
    }();
    TextTable table = english;
    applyLanguageText(decodeLanguageText(bytes), table);
    require(table.size() == TextTable::TextCount);
    if (!(table == english)) {
        TextTable readBack = english;
        applyLanguageText(languageFileText(table), readBack);
        require(readBack == table);
    }

    // What the settings file held comes back unchanged from the file the program writes at close.
    const Settings settings = parseSettings(bytes);
    if (xmlLegal(settings.projectName) && xmlLegal(settings.lastIpAddress) && xmlLegal(settings.languageName))
        require(parseSettings(serializeSettings(settings)) == settings);

    for (const auto reader :
         {ParGen::Reader::Dialog, ParGen::Reader::Image, ParGen::Reader::Gsdml, ParGen::Reader::Advanced})
        (void)ParGen::readParGenBytes(bytes, reader);

    const ParGen::ReadResult forImage = ParGen::readParGenBytes(bytes, ParGen::Reader::Image);
    if (!forImage.failed()) {
        BankParameters bank;
        Set_Bank_Defaults(bank);
        Read_Bank_Parameters(bank, forImage);
        QByteArray image;
        require(Serialize_Bank(bank, 0, image) == BankLength);
        require(image.size() >= BankLength);
        image.truncate(BankLength);
        const auto stored = quint32(quint8(image[2044])) | quint32(quint8(image[2045])) << 8 |
                            quint32(quint8(image[2046])) << 16 | quint32(quint8(image[2047])) << 24;
        require(stored == bankChecksum(image));
    }

    const ParGen::ReadResult forGsdml = ParGen::readParGenBytes(bytes, ParGen::Reader::Gsdml);
    if (!forGsdml.failed()) {
        ProfinetParameters parameters;
        parameters.stationName = forGsdml.text(ParGen::Key::PROFINET_NAME_STA);
        if (const std::optional<QByteArray> document = profinetXmlDocument(parameters)) {
            QDomDocument parsed;
            require(bool(parsed.setContent(*document)));
        }
    }
    return 0;
}
