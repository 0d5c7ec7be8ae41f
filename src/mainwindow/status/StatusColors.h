#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QColor>
#include <QStringList>

#include <array>

// The row colour of each document status in the lists: the user's colour
// settings (user_props CUSTOMCOLORS, "NAME=value" separated by blanks),
// else the program's default settings, with the online-mode statuses added
// where missing. A value is a colour integer with the blue, green and red
// bytes from high to low; a status without a setting, or whose value is no
// integer, has the system window colour.
class TStatusColors
{
public:
    // The settings the program uses when the user has none.
    static QString DefaultColors();
    // The colour of a colour integer (blue, green, red bytes from high to low).
    static QColor FromColorInteger(int value);
    // The system window colour that stands for "no colour of its own".
    static QColor WindowColor();

    // Re-reads the settings of the user (the session's "UserID" unless given).
    void LoadColors(int userId);
    // Reads the settings from their text.
    void LoadColorsText(const QString& settings);

    // The colour settings as lines "NAME=value".
    const QStringList& Lines() const { return FColors; }
    QColor StatusColor(TDocStatus status) const;

private:
    void AddDefaultColor(const QString& name, const QString& value);

    QStringList FColors;
    std::array<QColor, DocStatusCount> FStatusColors;
};
