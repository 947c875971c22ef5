/*
 * Turns a member's file into plain texts by the editor's own path. Fresh grids are sized and reset
 * from the ParGen limits, then filled by TableFamily::loadFile. Each table is read back up to its
 * used rows. The load outcome and limits are returned with the texts.
 */
#include "tables/MemberCells.h"

#include "tables/GridModel.h"

#include <memory>

namespace {

// The member's grids, reset for a showing with `limits`.
std::vector<std::unique_ptr<GridModel>> freshGrids(const TableFamily::Member &member,
                                                   const TableFamily::Limits &limits)
{
    std::vector<std::unique_ptr<GridModel>> grids;
    for (const TableFamily::Table &table : member.tables) {
        // The row count comes from the limits, and the reset puts each column's reset text in
        // place before loading, as a showing does.
        auto grid = std::make_unique<GridModel>(table.columns, TableFamily::rowCount(table, limits));
        TableFamily::reset(table, *grid, limits);
        grids.push_back(std::move(grid));
    }
    return grids;
}

} // namespace

MemberCells loadMemberCells(const TableFamily::Member &member, const QString &path, const QString &parGenFile)
{
    MemberCells cells;
    cells.limits = TableFamily::resolveLimits(member.limits, parGenFile);
    std::vector<std::unique_ptr<GridModel>> grids = freshGrids(member, cells.limits);
    // loadFile gets plain pointers, while `grids` keeps ownership until the texts have been copied
    // out below.
    QList<GridModel *> models;
    for (const auto &grid : grids)
        models.append(grid.get());
    cells.outcome = TableFamily::loadFile(member, path, models);
    // The tables are read even when the load fails, so a failed load still yields whatever the
    // grids hold.
    for (qsizetype t = 0; t < member.tables.size(); ++t) {
        const GridModel &grid = *grids[t];
        QList<QStringList> rows;
        const int used = TableFamily::usedRows(member.tables[t], grid);
        for (int r = 0; r < used; ++r)
            rows.append(QStringList{grid.cell(r, 0)} + grid.dataCells(r));
        cells.tables.append(rows);
    }
    return cells;
}
