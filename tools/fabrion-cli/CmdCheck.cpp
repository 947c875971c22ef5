#include "Commands.h"

#include "tables/FamilyMembers.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// The first failure of one member's file as its message box reads it, or an empty text when it passes.
QString firstFailure(const TableFamily::Member &member, const QString &configDir, const QString &path,
                     const TextTable &texts)
{
    const TableFamily::Limits limits =
        TableFamily::resolveLimits(member.limits, configurationFilePath(configDir, ConfigFile::ParGen));
    std::vector<std::unique_ptr<GridModel>> owned;
    QList<GridModel *> grids;
    for (const TableFamily::Table &table : member.tables) {
        owned.push_back(std::make_unique<GridModel>(table.columns, 0));
        TableFamily::reset(table, *owned.back(), limits);
        grids.append(owned.back().get());
    }
    const TableFamily::LoadOutcome outcome = TableFamily::loadFile(member, path, grids);
    if (outcome.incomplete())
        return TableFamily::loadIncompleteMessage(QFileInfo(path).fileName(), outcome.reason);
    const TableFamily::Verdict verdict =
        TableFamily::checkForSave(member, {grids.cbegin(), grids.cend()}, limits, texts);
    return verdict.ok() ? QString() : verdict.message;
}

} // namespace

// The checks that each table editor's OK makes, on the files of a configuration, for plants that keep
// their configurations under version control: the same used rows, order, limits and messages.
int cmdCheck(const QStringList &args, CliStreams io)
{
    const auto usage = [&io] {
        io.err << "usage: fabrion-cli check CONFIG_DIR\n       fabrion-cli check --list [CONFIG_DIR]\n";
        return 2;
    };
    const bool list = !args.isEmpty() && args.first() == QLatin1String("--list");
    const QStringList rest = list ? args.mid(1) : args;
    if (rest.size() > 1 || (!list && rest.size() != 1) || (!rest.isEmpty() && rest.first().startsWith('-')))
        return usage();
    const QString configDir = rest.value(0);
    if (!configDir.isEmpty() && !QFileInfo(configDir).isDir()) {
        io.err << "fabrion-cli: " << QDir::toNativeSeparators(configDir) << " is not a folder\n";
        return 2;
    }
    if (list) {
        for (const TableFamily::Member *member : familyMembers())
            io.out << member->className << '\t' << configurationFile(member->file).fileName << '\n';
        return 0;
    }

    TextTable texts;
    Build_English_Texts(texts);
    bool failed = false;
    for (const TableFamily::Member *member : familyMembers()) {
        const QString path = configurationFilePath(configDir, member->file);
        if (!QFileInfo::exists(path))
            continue;
        const QString failure = firstFailure(*member, configDir, path, texts);
        if (failure.isEmpty())
            continue;
        io.out << configurationFile(member->file).fileName << ": " << failure << '\n';
        failed = true;
    }
    return failed ? 1 : 0;
}
