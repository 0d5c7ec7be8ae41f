#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// The header caption and the width (in characters) of one output column.
struct TColumnInfo
{
    QString caption;
    double width = 0;
};

// Writes a header row and data rows into a new workbook (.xlsx) and shows it
// to the user: the workbook is saved into the program's temporary folder and
// handed to the opener the caller gives (the desktop's program for the type).
// Header cells are bold, centred, at the top and wrapped; data cells are
// text cells, so codes and numbers keep their exact text. Nothing is written
// to disk before the workbook is saved or shown; a saver freed before leaves
// nothing behind.
class TExcelSaver
{
public:
    TExcelSaver();

    // Writes the header row.
    void CreateColumns(const std::vector<TColumnInfo>& columns);
    // Writes the next data row; with columns declared, the values must be as
    // many. Before the columns it takes any values and writes no cells.
    void AddRow(const QVariantList& values);
    QString SheetName() const { return m_sheetName; }
    void SetSheetName(const QString& name) { m_sheetName = name; }
    // Writes the workbook to the file; raises TExcelException when it cannot.
    void SaveToFile(const QString& file) const;
    // Saves the workbook into the temporary folder under a new name, opens it
    // with the opener and answers the file.
    QString ShowExcelDocument(const std::function<void(const QString& file)>& open) const;

private:
    int m_columnsCount = 0;
    int m_currentRow = 0;
    QString m_sheetName = QStringLiteral("Лист1");
    std::vector<TColumnInfo> m_columns;
    std::vector<QStringList> m_rows;
};
