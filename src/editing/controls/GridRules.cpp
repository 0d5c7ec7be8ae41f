#include "editing/controls/GridRules.h"

#include <QWidget>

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
