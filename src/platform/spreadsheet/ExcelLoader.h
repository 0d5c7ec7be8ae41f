#pragma once

#include "platform/spreadsheet/SheetCells.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Reads the data rows of a workbook's first worksheet under the expected
// columns, found by their header text in row 1 (exact text, any order), with
// typed and checked accessors. A grid exported with a title line above its
// captions (ExportGridToExcel) is read with row 2 as its header row. Every failure raises TExcelException with the
// text for the user; row and column numbers are the sheet's, from 1.
class TExcelLoader
{
public:
    // Reads the workbook (.xlsx or .xls) and finds the last header column (at most the 100th).
    void LoadFromFile(const QString& file);
    // Maps the expected column names to their columns; raises naming all that
    // are missing from row 1. When row 1 is a title line alone and row 2
    // holds every name, row 2 is the header row and the data start below it.
    void ReadColumns(const QStringList& names);
    // Moves to the next data row; false at the first empty row. A sheet
    // without any data row raises instead.
    bool ReadNextRow();
    int CurrentRow() const { return m_currentRow; }
    // The last row of the sheet holding a cell, for progress.
    int LastRow() const { return m_cells.LastRow(); }

    // The current row's text in the column.
    QString GetValue(const QString& name) const;
    // Text at most the maximum long (0: any length); the required forms refuse an empty text.
    QString GetStringValue(const QString& name, int maxLength) const;
    QString GetRequiredStringValue(const QString& name, int maxLength) const;
    // Digits only, at most the maximum long (0: any length); an empty text passes.
    QString GetIntegerValue(const QString& name, int maxLength) const;
    QString GetRequiredIntegerValue(const QString& name, int maxLength) const;
    // A text equal to one of the allowed values.
    QString GetListValue(const QString& name, const QStringList& allowed) const;

private:
    [[noreturn]] void FailRequired(const QString& name) const;
    // The last non-empty cell of the row among the first hundred (1 when none).
    int LastHeaderColumn(int row) const;
    // One text in the row's first cell and nothing else.
    bool IsTitleLine(int row) const;
    // Maps the names to their columns in the row; answers the missing ones, each ended by CR LF.
    QString MapColumns(int row, const QStringList& names);

    TSheetCells m_cells;
    int m_lastColumn = 1;
    int m_currentRow = 0;
    int m_headerRow = 1;
    QMap<QString, int> m_columnIndexes;
};
