#include "editing/controls/GridRules.h"

#include "core/text/Bcd.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <algorithm>
#include <numeric>

TGridMenuEnabling GridMenuEnabling(const TGridMenuState& s)
{
    TGridMenuEnabling e;
    e.filter = s.clickFieldFilterable && s.dataSetOpen && s.allowFilter;
    e.filterOnCurrent = e.filter;
    e.filterEx = s.allowFilter && s.dataSetOpen;
    e.clearFilter = s.allowFilter && s.filtered && s.dataSetOpen;
    e.excel = s.dataSetOpen;
    e.columnsCustomizing = s.dataSetOpen;
    e.findColumn = s.dataSetOpen;
    e.structureVisible = s.shiftAndCtrl;
    return e;
}

QString TooltipText(const QString& cellText)
{
    return cellText.trimmed().left(MaxTooltipLength);
}

bool TooltipShown(TShowTooltip mode, int textWidth, int columnWidth)
{
    switch (mode) {
    case stAlways:
        return true;
    case stIfNeed:
        return textWidth + 5 > columnWidth;
    case stNever:
        break;
    }
    return false;
}

QString GroupRowText(const QString& customText, const QString& caption, const QString& valueText)
{
    if (customText.startsWith(QChar(8)))
        return customText.mid(1);
    QString text = caption + QStringLiteral(" : ") + valueText;
    if (!customText.isEmpty())
        text += QLatin1Char(' ') + customText;
    return text;
}

QString DefaultIniSection(const QWidget* grid)
{
    QString section = grid->objectName();
    for (const QWidget* w = grid->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() && !w->parentWidget())
            break;
        if (!w->objectName().isEmpty())
            section = w->objectName() + QLatin1Char('\\') + section;
        if (w->isWindow())
            break;
    }
    return section;
}

TGridSortOrder NextSortOrder(TGridSortOrder current)
{
    switch (current) {
    case soNone:
        return soAscending;
    case soAscending:
        return soDescending;
    case soDescending:
        break;
    }
    return soNone;
}

namespace {

template <class T>
int ThreeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsNumber_GridRules(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

int CompareGridValues(const QVariant& a, const QVariant& b, bool decimalText)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (IsNumber_GridRules(a) && IsNumber_GridRules(b)) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float
            || b.typeId() == QMetaType::Float)
            return ThreeWay(a.toDouble(), b.toDouble());
        return ThreeWay(a.toLongLong(), b.toLongLong());
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return ThreeWay(a.toDateTime(), b.toDateTime());
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return ThreeWay(a.toDate(), b.toDate());
    if (a.typeId() == QMetaType::QTime && b.typeId() == QMetaType::QTime)
        return ThreeWay(a.toTime(), b.toTime());
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return ThreeWay(a.toBool(), b.toBool());
    if (decimalText) {
        bool okA = false, okB = false;
        // Amounts kept as text may be written with the locale's comma and grouped with blanks.
        const auto plain = [](const QVariant& v) { return v.toString().remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')); };
        const TBcd x = TBcd::fromString(plain(a), &okA);
        const TBcd y = TBcd::fromString(plain(b), &okB);
        if (okA && okB)
            return x.compare(y);
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return ThreeWay(a.toByteArray(), b.toByteArray());
    const int byLocale = QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower());
    return byLocale < 0 ? -1 : (byLocale > 0 ? 1 : 0);
}

std::vector<int> OrderedRows(int rowCount, const std::vector<TGridSortKey>& keys,
                             const std::function<QVariant(int row, int column)>& value,
                             const std::function<bool(int column)>& decimalColumn)
{
    std::vector<int> rows(std::size_t(std::max(rowCount, 0)));
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<TGridSortKey> active;
    for (const TGridSortKey& key : keys)
        if (key.order != soNone && key.column >= 0)
            active.push_back(key);
    if (active.empty())
        return rows;
    // Each row's values are read once: a dataset's value may be costly.
    std::vector<std::vector<QVariant>> values(rows.size());
    std::vector<bool> decimal;
    for (const TGridSortKey& key : active)
        decimal.push_back(decimalColumn && decimalColumn(key.column));
    for (int row : rows)
        for (const TGridSortKey& key : active)
            values[std::size_t(row)].push_back(value(row, key.column));
    std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) {
        for (std::size_t k = 0; k < active.size(); ++k) {
            const int c = CompareGridValues(values[std::size_t(x)][k], values[std::size_t(y)][k], decimal[k]);
            if (c != 0)
                return active[k].order == soAscending ? c < 0 : c > 0;
        }
        return false;
    });
    return rows;
}

std::vector<TGridLine> GroupedLines(const std::vector<int>& orderedRows, const std::vector<int>& groupColumns,
                                    const std::function<QVariant(int row, int column)>& value,
                                    const QSet<QString>& collapsed)
{
    std::vector<TGridLine> lines;
    const int levels = int(groupColumns.size());
    if (levels == 0) {
        lines.reserve(orderedRows.size());
        for (int row : orderedRows)
            lines.push_back({row, 0, -1, {}, 0, {}});
        return lines;
    }
    std::vector<QVariant> current(static_cast<std::size_t>(levels));
    std::vector<std::size_t> heads(static_cast<std::size_t>(levels));
    // The level from which the rows are hidden under a collapsed head; levels + 1: none.
    int hiddenFrom = levels + 1;
    bool first = true;
    for (int row : orderedRows) {
        std::vector<QVariant> values(static_cast<std::size_t>(levels));
        for (int level = 0; level < levels; ++level)
            values[std::size_t(level)] = value(row, groupColumns[std::size_t(level)]);
        int changed = first ? 0 : levels;
        for (int level = 0; !first && level < levels; ++level)
            if (CompareGridValues(values[std::size_t(level)], current[std::size_t(level)]) != 0) {
                changed = level;
                break;
            }
        first = false;
        if (hiddenFrom > changed)
            hiddenFrom = levels + 1;
        for (int level = changed; level < levels; ++level) {
            current[std::size_t(level)] = values[std::size_t(level)];
            QString path = level == 0 ? QString() : lines[heads[std::size_t(level - 1)]].path + QChar(0x1f);
            path += values[std::size_t(level)].toString();
            if (hiddenFrom <= level) {
                // Under a collapsed head: counted but not shown.
                continue;
            }
            heads[std::size_t(level)] = lines.size();
            lines.push_back({-1, level, groupColumns[std::size_t(level)], values[std::size_t(level)], 0, path, row});
            if (collapsed.contains(path))
                hiddenFrom = level + 1;
        }
        for (int level = 0; level < levels && level < hiddenFrom; ++level)
            ++lines[heads[std::size_t(level)]].count;
        if (hiddenFrom > levels)
            lines.push_back({row, levels, -1, {}, 0, {}});
    }
    return lines;
}

std::vector<TGridSortKey> GroupedByAdding(std::vector<TGridSortKey> groups, int column, int position)
{
    TGridSortKey key{column, soAscending};
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const TGridSortKey& k) { return k.column == column; });
    if (found != groups.end()) {
        key = *found;
        groups.erase(found);
    }
    if (position < 0 || position > int(groups.size()))
        position = int(groups.size());
    groups.insert(groups.begin() + position, key);
    return groups;
}

std::vector<TGridSortKey> GroupedByRemoving(std::vector<TGridSortKey> groups, int column)
{
    std::erase_if(groups, [&](const TGridSortKey& k) { return k.column == column; });
    return groups;
}

TGridOrdering OrderingAfterHeaderClick(const TGridOrdering& ordering, int column)
{
    TGridOrdering next = ordering;
    if (column < 0)
        return next;
    for (TGridSortKey& group : next.groups)
        if (group.column == column) {
            group.order = group.order == soDescending ? soAscending : soDescending;
            return next;
        }
    const TGridSortOrder from = ordering.sort.column == column ? ordering.sort.order : soNone;
    const TGridSortOrder order = NextSortOrder(from);
    next.sort = order == soNone ? TGridSortKey{-1, soNone} : TGridSortKey{column, order};
    next.moreSorts.clear();
    return next;
}

std::vector<TGridSortKey> SortKeys(const TGridOrdering& ordering)
{
    std::vector<TGridSortKey> keys;
    if (ordering.sort.order != soNone)
        keys.push_back(ordering.sort);
    for (const TGridSortKey& key : ordering.moreSorts)
        if (key.order != soNone)
            keys.push_back(key);
    return keys;
}
