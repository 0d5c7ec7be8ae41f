/*
 * Pure calculations on numbers, strings and key codes, with no state and no widgets. The two size
 * functions share one percentage helper, and both read a negative size as a percentage.
 */
#include "editing/controls/CodeEditRules.h"

#include <Qt>

#include <algorithm>

namespace {

// Adding 99 before the integer division rounds up: 20 per cent of 333 is (6660 + 99) / 100 = 67. A
// negative whole counts as 0 and gives 0.
int PerCentRoundedUp(int whole, int perCent)
{
    return (std::max(whole, 0) * perCent + 99) / 100;
}

} // namespace

int CodeColumnWidth(int width, int clientWidth, int indicatorWidth, int scrollBarWidth)
{
    if (width >= 0)
        return width;
    // With a client width of 400, an indicator of 12 and scroll bars of 17, 354 pixels remain, so
    // a width of -20 gives 71.
    return PerCentRoundedUp(clientWidth - indicatorWidth - 2 * scrollBarWidth, -width);
}

int CodeDialogExtent(int size, int screenExtent, int current)
{
    if (size > 0)
        return size;
    if (size < 0)
        return PerCentRoundedUp(screenExtent, -size);
    return current;
}

QString SortedDirectorySQL(const QString& sql, int fieldNumber, bool ascending)
{
    QString text = sql;
    const qsizetype at = text.toLower().indexOf(QLatin1String("order by"));
    if (at >= 0)
        text.truncate(at);
    text += QStringLiteral(" order by %1").arg(fieldNumber);
    if (!ascending)
        text += QLatin1String(" desc");
    return text;
}

QString SelectCodeSection(const QString& activeForm, const QString& owner, const QString& edit)
{
    // An empty name drops its backslash too: "Main", "" and "edCode" give
    // "Main\edCode\frm_SelectCode".
    QString section;
    for (const QString& name : {activeForm, owner})
        if (!name.isEmpty())
            section += name + QLatin1Char('\\');
    return section + edit + QLatin1String("\\frm_SelectCode");
}

QString StripControlChars(const QString& text)
{
    // first and last bound a half-open range, so a text of nothing but control characters ends
    // with both equal and yields an empty string. Control characters between other characters
    // stay.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() < 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() < 32)
        --last;
    return text.mid(first, last - first);
}

bool KeyRestartsFastFind(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Pause:
    case Qt::Key_CapsLock:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return false;
    default:
        // Keys not listed above count, function keys included; 0 and Key_unknown identify no key.
        return qtKey != 0 && qtKey != Qt::Key_unknown;
    }
}
