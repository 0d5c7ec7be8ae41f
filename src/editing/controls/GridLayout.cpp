/*
 * Writes a grid's column layout to an ini section and reads it back, one comma-separated line per
 * field. Saving walks the model's columns and takes position, width and visibility from the
 * header, adding sort and group data when an ordering is given. Loading applies widths and
 * visibility at once, but collects positions, groups and sort keys first, because these depend on
 * an order among the columns. Both sides use a model column as the header's logical index and must
 * agree on the line format.
 */
#include "editing/controls/GridLayout.h"

#include "core/data/DataSetModel.h"
#include "core/settings/ParamStores.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <vector>

QString GridLayoutFileName(const QString& iniFileName)
{
    if (iniFileName.isEmpty())
        return GetGridSettingsFileName();
    // A bare "a.ini" equals its own file name and goes into the profile folder; "sub/a.ini" does
    // not and is used as given.
    if (QFileInfo(iniFileName).fileName() == iniFileName)
        return ProfilePath() + iniFileName;
    return iniFileName;
}

namespace {

int OrderCode(TGridSortOrder order)
{
    return order == soAscending ? 1 : (order == soDescending ? 2 : 0);
}

// Reverses OrderCode; an unknown code reads as no sorting.
TGridSortOrder OrderOfCode(const QString& code)
{
    return code == QLatin1String("1") ? soAscending : (code == QLatin1String("2") ? soDescending : soNone);
}

} // namespace

void SaveGridLayout(const QTableView& grid, const TDataSetModel& model, const QString& iniFileName,
                    const QString& section, const TGridOrdering* ordering)
{
    TINIParamStore store(GridLayoutFileName(iniFileName), section);
    const QHeaderView* header = grid.horizontalHeader();
    const std::vector<TGridSortKey> sorts = ordering ? SortKeys(*ordering) : std::vector<TGridSortKey>();
    for (int column = 0; column < model.columnCount(); ++column) {
        const TField* field = model.FieldOfColumn(column);
        if (!field)
            continue;
        QString line = QStringLiteral("%1,%2,%3")
                           .arg(header->visualIndex(column))
                           .arg(header->sectionSize(column))
                           .arg(grid.isColumnHidden(column) ? 1 : 0);
        if (ordering) {
            // A group column's level counts from 0; a sort column's place among
            // the sort columns from -1 down (a layout of one sort column reads as before).
            int level = -1;
            TGridSortOrder order = soNone;
            for (std::size_t k = 0; k < sorts.size(); ++k)
                if (sorts[k].column == column) {
                    // The first sort key gets -1, the second -2. A line "2,120,0,1,-1" thus means
                    // position 2, width 120, visible, ascending, first sort key.
                    level = -1 - int(k);
                    order = sorts[k].order;
                }
            // Runs after the sort keys, so a column that is both sorted and grouped is stored as a
            // group.
            for (std::size_t g = 0; g < ordering->groups.size(); ++g)
                if (ordering->groups[g].column == column) {
                    level = int(g);
                    order = ordering->groups[g].order;
                }
            line += QStringLiteral(",%1,%2").arg(OrderCode(order)).arg(level);
        }
        store.SetPBNS(field->FieldName(), line);
    }
    store.UpdateFile();
}

bool LoadGridLayout(QTableView& grid, const TDataSetModel& model, const QString& iniFileName, const QString& section,
                    TGridOrdering* ordering)
{
    const TINIParamStore store(GridLayoutFileName(iniFileName), section);
    QHeaderView* header = grid.horizontalHeader();
    struct TPlace
    {
        int column;
        int visual;
    };
    std::vector<TPlace> places;
    std::vector<std::pair<int, TGridSortKey>> groups; // level, key
    std::vector<std::pair<int, TGridSortKey>> sorts;  // place, key
    TGridOrdering read;
    for (int column = 0; column < model.columnCount(); ++column) {
        const TField* field = model.FieldOfColumn(column);
        if (!field)
            continue;
        const QStringList parts = store.GetPBNS(field->FieldName()).split(QLatin1Char(','));
        // A field missing from the section gives a single empty part and is skipped here, which
        // leaves its column alone.
        if (parts.size() != 3 && parts.size() != 5)
            continue;
        bool okVisual = false, okWidth = false;
        const int visual = parts[0].toInt(&okVisual);
        const int width = parts[1].toInt(&okWidth);
        if (!okVisual || !okWidth)
            continue;
        // A stored 0, as from a hidden column, keeps the present width, so the column does not
        // come back with no width when shown again.
        if (width > 0)
            header->resizeSection(column, width);
        grid.setColumnHidden(column, parts[2] == QLatin1String("1"));
        places.push_back({column, visual});
        if (parts.size() == 5) {
            const TGridSortOrder order = OrderOfCode(parts[3]);
            bool okLevel = false;
            const int level = parts[4].toInt(&okLevel);
            // Level 0 or higher is a group, and a group without an order becomes ascending.
            // Otherwise -1 - level restores the sort place: -1 gives 0 and -2 gives 1. An
            // unreadable level counts as place 0.
            if (okLevel && level >= 0)
                groups.push_back({level, {column, order == soNone ? soAscending : order}});
            else if (order != soNone)
                sorts.push_back({okLevel ? -1 - level : 0, {column, order}});
        }
    }
    // Only the relative order matters, so levels 0 and 2 become the first and second group. Equal
    // levels stay in column order.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& g : groups)
        read.groups.push_back(g.second);
    std::stable_sort(sorts.begin(), sorts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The first key goes to the main sort and the others are appended to moreSorts in order.
    for (std::size_t k = 0; k < sorts.size(); ++k)
        (k == 0 ? read.sort : read.moreSorts.emplace_back()) = sorts[k].second;
    // A section without the grid's fields leaves the rows as they are.
    if (ordering && !places.empty())
        *ordering = read;
    // Positions are filled from left to right, so a later move does not disturb columns already
    // placed. For A, B, C with stored positions 2, 0, 1, moving B gives B A C, moving C gives B C
    // A, and A is then in place.
    std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) { return a.visual < b.visual; });
    for (const TPlace& p : places)
        header->moveSection(header->visualIndex(p.column), std::clamp(p.visual, 0, header->count() - 1));
    return !places.empty();
}
