#pragma once

#include "directories/window/DirectoryTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// What an opener asks of the directory window.
struct TShowDirectoryRequest
{
    TDirectoryType type = dtNone;
    // Read by the owner list's plug-in.
    QVariant options;
    // Pairs of column field name and filter value for the grid's filter panel.
    QStringList gridFilter;
    TValType valueType = vtString;
    // Field names and their values, each list separated by ";".
    QString parentValue;
    QString parentField;
};

// Opens the directory window of the type modally, filtered by the parent
// fields when given; item editors open the directories below theirs this way.
void ShowDirectory(TDirectoryType type, const QString& parentField = QString(), const QString& parentValue = QString(),
                   TValType valueType = vtString);
// The full entry.
void ShowDirectoryEx(TDirectoryType type, const QVariant& options, const QStringList& gridFilter, TValType valueType,
                     const QString& parentValue, const QString& parentField);
void ShowDirectoryEx(const TShowDirectoryRequest& request);

// Tests of the item editors put a recorder in place of the window; an empty
// hook restores the window. Returns the hook set before.
using TShowDirectoryHook = std::function<void(const TShowDirectoryRequest&)>;
TShowDirectoryHook SetShowDirectoryHook(TShowDirectoryHook hook);
