#pragma once

#include "directories/window/DirectoryTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What the directory window shows for each directory type: one row of data per
// type, read by the window's set-up.

// Where a type's rows come from.
enum TDirectorySourceKind {
    // The window knows no such directory: a warning, nothing set up.
    dskUnknown,
    // Not to be opened: nothing is set up and nothing said.
    dskNone,
    // A table or view by its name.
    dskTable,
    // An SQL text.
    dskSql,
    // A plug-in directory brings its own rows (see DirectoryEditors.h).
    dskPlugin,
};

// Further traits of a type, added together.
enum TDirectoryExtra : unsigned {
    dxTwoHeaderRows = 1u << 0,
    // The dependent-directory button shows.
    dxDependedDir = 1u << 1,
    // The XML export tool bar shows.
    dxXmlExport = 1u << 2,
    dxHideEdit = 1u << 3,
    dxHideAdd = 1u << 4,
    dxHideDel = 1u << 5,
    // The ruble and currency add buttons in place of the add button.
    dxAddRequisites = 1u << 6,
    dxCopy = 1u << 7,
    // No editing at all: no double click, the editing buttons hidden.
    dxViewOnly = 1u << 8,
    // Read-only whatever the user's rights.
    dxAlwaysReadOnly = 1u << 9,
    // The grid does not load all rows at once.
    dxPartialLoad = 1u << 10,
    dxCertRequest = 1u << 11,
    // Several rows selectable, the add-with-filter rule, the Excel export, the reminder.
    dxOwnerList = 1u << 12,
    // The issuer name column shows the short name of the row's issuer.
    dxIssuerNames = 1u << 13,
    // The name column is then 40 % of the grid's client width.
    dxNameColumn40 = 1u << 14,
    // The lookup column of attorney management over the shared yes/no lookup.
    dxAttorneyLookup = 1u << 15,
};

// A grid column: field, caption and width in per cent of the grid's usable width.
struct TDirectoryColumnDef
{
    QString field;
    QString caption;
    int width = 0;
};

// A calculated column that reads "Да" when its source column holds "Y", else "Нет".
struct TYesNoColumnDef
{
    QString field;
    QString source;
};

struct TDirectoryConfig
{
    TDirectoryType type = dtNone;
    QString caption;
    TDirectorySourceKind kind = dskUnknown;
    // The table or view name, or the SQL text.
    QString source;
    QString indexField;
    QString keyField;
    std::vector<TDirectoryColumnDef> columns;
    unsigned extras = 0;
    // The hint of the XML export button.
    QString xmlHint;
    std::vector<TYesNoColumnDef> yesNo;

    bool Has(TDirectoryExtra extra) const { return (extras & extra) != 0; }
};

// The row of the type; an ordinal outside the types answers the row of dtNone.
const TDirectoryConfig& DirectoryConfig(TDirectoryType type);

// The values a new row of the type starts with, as field and text.
std::vector<std::pair<QString, QString>> NewRowDefaults(TDirectoryType type);

// The statement the window's dataset opens for the type: the SQL text, or
// every column of the table, with the yes/no, lookup and issuer name columns added as
// empty text columns that the window fills by text handlers.
QString DirectorySelectText(const TDirectoryConfig& config);

// The fields the window's rows are written by where the source has no unique
// index of its own (the views of persons, a table without a key).
QString DirectoryWriteKey(const TDirectoryConfig& config);

// The table the window's rows are written to where the source is a view whose
// columns are not all writable (the registrators' view computes two of its
// flags); empty: the source itself.
QString DirectoryWriteTable(const TDirectoryConfig& config);

// The filter text of a parent key: the fields and values, each list separated
// by ";", compared one by one, in parentheses joined by " and (". The first
// value is bare for vtInteger when it is a whole number, every other value in
// apostrophes with the apostrophes inside doubled, so that no value can change
// the filter. Values missing from the list compare with empty text.
QString ParentFilterText(const QString& fields, const QString& values, TValType valueType);

// Where a window of that size opened over another goes: a fiftieth of the
// screen to the right and below the opener, kept inside the screen
// horizontally and at least 40 pixels above its bottom edge.
QPoint NestedWindowPosition(const QRect& opener, const QRect& screen, const QSize& size);

// The width of a column that takes the share of the grid's usable width,
// rounded up; 0 for a share of 0.
int DirectoryColumnPixels(int usableWidth, int widthPercent);
