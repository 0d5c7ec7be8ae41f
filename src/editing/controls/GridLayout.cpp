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
    if (QFileInfo(iniFileName).fileName() == iniFileName)
        return ProfilePath() + iniFileName;
    return iniFileName;
}

void SaveGridLayout(const QTableView& grid, const TDataSetModel& model, const QString& iniFileName,
                    const QString& section)
{
    TINIParamStore store(GridLayoutFileName(iniFileName), section);
    const QHeaderView* header = grid.horizontalHeader();
    for (int column = 0; column < model.columnCount(); ++column) {
        const TField* field = model.FieldOfColumn(column);
        if (!field)
            continue;
        store.SetPBNS(field->FieldName(), QStringLiteral("%1,%2,%3")
                                              .arg(header->visualIndex(column))
                                              .arg(header->sectionSize(column))
                                              .arg(grid.isColumnHidden(column) ? 1 : 0));
    }
    store.UpdateFile();
}

bool LoadGridLayout(QTableView& grid, const TDataSetModel& model, const QString& iniFileName, const QString& section)
{
    const TINIParamStore store(GridLayoutFileName(iniFileName), section);
    QHeaderView* header = grid.horizontalHeader();
    struct TPlace
    {
        int column;
        int visual;
    };
    std::vector<TPlace> places;
    for (int column = 0; column < model.columnCount(); ++column) {
        const TField* field = model.FieldOfColumn(column);
        if (!field)
            continue;
        const QStringList parts = store.GetPBNS(field->FieldName()).split(QLatin1Char(','));
        if (parts.size() != 3)
            continue;
        bool okVisual = false, okWidth = false;
        const int visual = parts[0].toInt(&okVisual);
        const int width = parts[1].toInt(&okWidth);
        if (!okVisual || !okWidth)
            continue;
        if (width > 0)
            header->resizeSection(column, width);
        grid.setColumnHidden(column, parts[2] == QLatin1String("1"));
        places.push_back({column, visual});
    }
    std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) { return a.visual < b.visual; });
    for (const TPlace& p : places)
        header->moveSection(header->visualIndex(p.column), std::clamp(p.visual, 0, header->count() - 1));
    return !places.empty();
}
