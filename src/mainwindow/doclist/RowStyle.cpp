#include "mainwindow/doclist/RowStyle.h"

TRowStyle DecideRowStyle(bool selectedOrFocused, const QString& readMark, const QString& statusCode,
                         bool highlightStatuses, const std::function<QColor(const QString&)>& statusColour)
{
    TRowStyle style;
    style.bold = selectedOrFocused;
    if (readMark == QLatin1String("N"))
        style.text = QColor(0, 0, 255);
    const QString code = statusCode.trimmed();
    if (highlightStatuses && !code.isEmpty() && code != QLatin1String("0"))
        style.background = statusColour(code);
    return style;
}
