#pragma once

#include "directories/window/DirectoryTypes.h"

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

// The directory window's layout kept per directory type in the profile
// folder's layout file, under the type's own name ("dtAccounts"): the window's
// bounds and the grid's column widths in column order. Without a profile
// folder nothing is kept.
struct TDirectoryLayout
{
    std::optional<QRect> bounds;
    std::vector<int> widths;
};

// The stored layout of the type (fileName: another layout file than the profile's).
TDirectoryLayout ReadDirectoryLayout(TDirectoryType type, const QString& fileName = QString());
void WriteDirectoryLayout(TDirectoryType type, const QRect& bounds, const std::vector<int>& widths,
                          const QString& fileName = QString());
// Keeps the layouts in another file than the profile's (empty: the
// profile's again); answers the file set before. Tests keep theirs apart.
QString SetDirectoryLayoutFile(const QString& fileName);

// The stored widths when there is one for each of the grid's columns; none otherwise.
std::vector<int> WidthsToApply(const TDirectoryLayout& layout, int columnCount);
