#pragma once

#include <QColor>
#include <QString>

#include <functional>

// How a row of the document list is drawn.
struct TRowStyle
{
    bool bold = false;
    QColor text;       // invalid: the palette's
    QColor background; // invalid: the window colour
};

// Selected or focused rows are bold in the window-text colour; unread rows
// (read mark "N") have blue text; a row whose status code is neither empty
// nor "0" takes that status's colour as background when statuses are
// highlighted.
TRowStyle DecideRowStyle(bool selectedOrFocused, const QString& readMark, const QString& statusCode,
                         bool highlightStatuses, const std::function<QColor(const QString&)>& statusColour);
