#include "Commands.h"

#include "texts/ULanguage.h"

// Prints the whole text table in the language-file format: the English base, with a language file
// applied when one is named. Read back, it gives the same table, so translators start from it.
int cmdTexts(const QStringList &args, CliStreams io)
{
    if (args.size() > 1) {
        io.err << "usage: fabrion-cli texts [LANGUAGE_FILE]\n";
        return 2;
    }
    TextTable table;
    Build_English_Texts(table);
    if (args.size() == 1) {
        QString error;
        if (!Read_Language_File(args.first(), table, &error)) {
            io.err << error << '\n';
            return 1;
        }
    }
    io.out << languageFileText(table);
    return 0;
}
