/*
 * Decides how a grid orders, groups and sums its rows, along with its menu, tooltip, caption and
 * layout-section rules, in free functions that keep no state between calls. A header click goes
 * through OrderingAfterHeaderClick to a new ordering, SortKeys flattens its sort columns,
 * OrderedRows turns keys into a row order, and GroupedLines turns that order into lines.
 * CompareGridValues serves both of the last two: it ranks rows, and a nonzero result between
 * neighbours starts a new group. Cell values come in through callbacks, so nothing here depends on
 * a model.
 */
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
    // Filtering by the clicked column needs a column the filter can name; filterEx asks for no
    // column and so works wherever the click fell.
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
    // Trimmed before the cut, so leading blanks don't use up the permitted length.
    return cellText.trimmed().left(MaxTooltipLength);
}

bool TooltipShown(TShowTooltip mode, int textWidth, int columnWidth)
{
    switch (mode) {
    case stAlways:
        return true;
    case stIfNeed:
        // The text needs 5 pixels to spare: in a column 100 wide, a text of 95 shows no tooltip
        // and one of 96 does.
        return textWidth + 5 > columnWidth;
    case stNever:
        break;
    }
    return false;
}

QString GroupRowText(const QString& customText, const QString& caption, const QString& valueText)
{
    // With the mark, caption and value are ignored. Without it, caption "City", value "Oslo" and
    // custom text "north" give "City : Oslo north".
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
        // Tested before the name is added, so a parentless window contributes nothing.
        if (w->isWindow() && !w->parentWidget())
            break;
        // Each name goes in front, which puts the outermost first; unnamed widgets leave no trace
        // in the section.
        if (!w->objectName().isEmpty())
            section = w->objectName() + QLatin1Char('\\') + section;
        // A window that has a parent ends the walk as well, but after its name was added: "grid"
        // in such a window "dlg" gives "dlg\grid".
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
    // Needs nothing but operator<, and gives 0 when neither value is less than the other.
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsNumber_GridRules(const QVariant& v)
{
    // Bool is left out and has its own branch in CompareGridValues; a number paired with a text is
    // compared as text.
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

// Amounts kept as text may be written with the locale's comma and grouped with blanks.
TBcd DecimalOfText_GridRules(QString text, bool* ok)
{
    // The text is the function's own copy, so the caller's stays as written. "1 234,50" is parsed
    // as "1234.50".
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).replace(QLatin1Char(','), QLatin1Char('.'));
    return TBcd::fromString(text, ok);
}

} // namespace

int CompareGridValues(const QVariant& a, const QVariant& b, bool decimalText)
{
    // NULLs are settled first, so the later branches convert real values. Two NULLs are equal and
    // so fall into one group.
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (IsNumber_GridRules(a) && IsNumber_GridRules(b)) {
        // One floating value makes both compare as doubles. Whole numbers stay in 64 bits:
        // 9007199254740992 and 9007199254740993 differ there but would be equal as doubles.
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
    // "10,5" ranks above "9.75" here, while as texts it would come first. If either text is no
    // number, the pair falls through to the text comparison.
    if (decimalText) {
        bool okA = false, okB = false;
        const TBcd x = DecimalOfText_GridRules(a.toString(), &okA);
        const TBcd y = DecimalOfText_GridRules(b.toString(), &okB);
        if (okA && okB)
            return x.compare(y);
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return ThreeWay(a.toByteArray(), b.toByteArray());
    // Values of differing types end up here too, through their texts. Texts that differ in case
    // alone give 0, so "Oslo" and "OSLO" share a group when they are neighbours, and its head
    // shows the spelling of the row that opened it.
    const int byLocale = QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower());
    return byLocale < 0 ? -1 : (byLocale > 0 ? 1 : 0);
}

std::vector<int> OrderedRows(int rowCount, const std::vector<TGridSortKey>& keys,
                             const std::function<QVariant(int row, int column)>& value,
                             const std::function<bool(int column)>& decimalColumn)
{
    // A negative count is taken as zero and gives an empty list.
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
    // Stored by row number, not by sorted position, so the comparison below can look values up
    // while rows are being moved.
    for (int row : rows)
        for (const TGridSortKey& key : active)
            values[std::size_t(row)].push_back(value(row, key.column));
    // Equal rows must answer false in both directions, as the sort requires; that is why
    // descending tests c > 0 instead of negating the ascending test. Values 5, NULL, 5, 3 in rows
    // 0 to 3 give 1, 3, 0, 2 ascending and 0, 2, 3, 1 descending: NULL moves to the end, but rows
    // 0 and 2 keep their order.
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
                                    const QSet<QString>& collapsed,
                                    const std::function<QVariant(std::span<const int> groupRows)>& footerValue)
{
    std::vector<TGridLine> lines;
    const int levels = int(groupColumns.size());
    if (levels == 0) {
        lines.reserve(orderedRows.size());
        for (int row : orderedRows)
            lines.push_back({row, 0, -1, {}, 0, {}});
        return lines;
    }
    const auto at = [](auto& v, int level) -> auto& { return v[std::size_t(level)]; };
    std::vector<QVariant> current(static_cast<std::size_t>(levels));
    // Positions in lines rather than pointers, because lines grows and may move its elements.
    std::vector<std::size_t> heads(static_cast<std::size_t>(levels));
    std::vector<QString> paths(static_cast<std::size_t>(levels));
    // Where each open group's rows begin among the ordered rows, and whether it ends in a footer.
    std::vector<std::size_t> starts(static_cast<std::size_t>(levels));
    std::vector<char> footed(static_cast<std::size_t>(levels));
    // Ends the groups from the level on (innermost first) before the ordered row at end.
    const auto close = [&](int from, std::size_t end) {
        for (int level = levels - 1; footerValue && level >= from; --level) {
            // Groups that are collapsed, or hidden under a collapsed head, have no footer.
            if (!at(footed, level))
                continue;
            // Taken from the ordered rows and not from the lines, so an outer group's footer also
            // covers rows hidden in its collapsed inner groups.
            const std::span<const int> rows(orderedRows.data() + at(starts, level), end - at(starts, level));
            // A copy of the head, made when the group's rows have been counted, so it carries the
            // final count.
            TGridLine footer = lines[at(heads, level)];
            footer.value = footerValue(rows);
            footer.footer = true;
            lines.push_back(footer);
        }
    };
    // The level from which the rows are hidden under a collapsed head; levels + 1: none.
    int hiddenFrom = levels + 1;
    for (std::size_t position = 0; position < orderedRows.size(); ++position) {
        const int row = orderedRows[position];
        std::vector<QVariant> values(static_cast<std::size_t>(levels));
        for (int level = 0; level < levels; ++level)
            at(values, level) = value(row, at(groupColumns, level));
        // The first row opens a group at each level; for later rows, levels means that nothing
        // changed. A change reopens the deeper levels too: after (A, y), the row (B, y) gets a new
        // head for y although y is the same.
        int changed = position == 0 ? 0 : levels;
        for (int level = 0; position > 0 && level < levels; ++level)
            if (CompareGridValues(at(values, level), at(current, level)) != 0) {
                changed = level;
                break;
            }
        // Must come before the loop below, which overwrites the starts and heads the footers are
        // made from.
        close(changed, position);
        // The collapsed head stands at hiddenFrom - 1 and ends when the change is at its level or
        // further out. With the outermost head collapsed, hiddenFrom is 1: a change at level 1
        // stays hidden, one at level 0 shows lines again.
        if (hiddenFrom > changed)
            hiddenFrom = levels + 1;
        for (int level = changed; level < levels; ++level) {
            at(current, level) = at(values, level);
            // Built on the outer group's path, so equal values in different outer groups fold
            // separately. The separator keeps "ab", "c" apart from "a", "bc".
            at(paths, level) = (level == 0 ? QString() : at(paths, level - 1) + QChar(0x1f)) + at(values, level).toString();
            at(starts, level) = position;
            at(footed, level) = false;
            if (hiddenFrom <= level) {
                // Under a collapsed head: counted but not shown.
                continue;
            }
            at(heads, level) = lines.size();
            // The count starts at 0 and is raised below, once per row, starting with the row that
            // opens the group.
            lines.push_back({-1, level, at(groupColumns, level), at(values, level), 0, at(paths, level), row});
            if (collapsed.contains(at(paths, level)))
                hiddenFrom = level + 1;
            else
                at(footed, level) = true;
        }
        // Reaches the collapsed head itself, so it counts the rows it hides. Deeper levels have
        // pushed no head, and their entries in heads may be out of date.
        for (int level = 0; level < levels && level < hiddenFrom; ++level)
            ++lines[at(heads, level)].count;
        if (hiddenFrom > levels)
            lines.push_back({row, levels, -1, {}, 0, {}});
    }
    // No later row closes the last groups, so they get their footers here; with no rows, none is
    // marked as footed and nothing is added.
    close(0, orderedRows.size());
    return lines;
}

QString SumOfDecimalTexts(const QStringList& texts)
{
    TBcd sum;
    int decimals = 0;
    bool comma = false;
    try {
        for (const QString& text : texts) {
            bool ok = false;
            // A text that can't be parsed is skipped whole, so its comma has no say in the
            // separator. "1 234,50" and "0.25" give 1234.75 with two decimals, shown as "1234,75"
            // because one of them has a comma.
            const TBcd value = DecimalOfText_GridRules(text, &ok);
            if (!ok)
                continue;
            sum += value;
            decimals = std::max(decimals, value.scale());
            comma = comma || text.contains(QLatin1Char(','));
        }
    } catch (const EBcdOverflowException&) {
        return {};
    }
    QString result = sum.toString(decimals);
    return comma ? result.replace(QLatin1Char('.'), QLatin1Char(',')) : result;
}

std::vector<TGridSortKey> GroupedByAdding(std::vector<TGridSortKey> groups, int column, int position)
{
    TGridSortKey key{column, soAscending};
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const TGridSortKey& k) { return k.column == column; });
    if (found != groups.end()) {
        // A regrouped column keeps its order, descending included. The key is copied first because
        // erase invalidates found.
        key = *found;
        groups.erase(found);
    }
    // The position counts the columns left after the removal: moving 1 to position 2 in 1, 2, 3
    // gives 2, 3, 1.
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
    // Grouped columns come first and return at once, so clicking one leaves the sort columns
    // alone. A group of order soNone turns descending.
    for (TGridSortKey& group : next.groups)
        if (group.column == column) {
            group.order = group.order == soDescending ? soAscending : soDescending;
            return next;
        }
    const TGridSortOrder from = ordering.sort.column == column ? ordering.sort.order : soNone;
    const TGridSortOrder order = NextSortOrder(from);
    // Back at soNone the column is reset to -1 as well, so the result equals an untouched sort.
    // Three clicks on column 3 give 3 ascending, 3 descending, then none.
    next.sort = order == soNone ? TGridSortKey{-1, soNone} : TGridSortKey{column, order};
    next.moreSorts.clear();
    return next;
}

std::vector<TGridSortKey> SortKeys(const TGridOrdering& ordering)
{
    std::vector<TGridSortKey> keys;
    if (ordering.sort.order != soNone)
        keys.push_back(ordering.sort);
    // Repeated columns are kept here; BuildLines drops them when it joins these keys to the group
    // columns.
    for (const TGridSortKey& key : ordering.moreSorts)
        if (key.order != soNone)
            keys.push_back(key);
    return keys;
}
