/*
 * Stores cell texts in a map ordered by row and then column, and picks the reader for a workbook
 * from its first bytes. Both readers deliver the same TSheetCells, so callers need not know the
 * format.
 */
#include "platform/spreadsheet/SheetCells.h"

#include "platform/spreadsheet/ExcelException.h"
#include "platform/spreadsheet/XlsSheetReader.h"
#include "platform/spreadsheet/XlsxSheetReader.h"

#include <QFile>

#include <cmath>

QString TSheetCells::Text(int row, int column) const
{
    const auto found = m_cells.find({row, column});
    return found == m_cells.end() ? QString() : found->second;
}

void TSheetCells::Set(int row, int column, const QString& text)
{
    // Empty texts are not stored, so blank cells cannot push LastRow down.
    if (text.isEmpty())
        m_cells.erase({row, column});
    else
        m_cells[{row, column}] = text;
}

int TSheetCells::LastRow() const
{
    // The row leads the key, so the last entry has the highest row.
    return m_cells.empty() ? 0 : m_cells.rbegin()->first.first;
}

QString SheetNumberText(double value)
{
    // Below 1e15 the cast to qint64 is exact: 12.0 gives "12", while 1e20 takes the other branch
    // and gives "1E+20".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15).toUpper();
}

TSheetCells ReadFirstSheet(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw TExcelException(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(file, f.errorString()));
    const QByteArray head = f.read(4);
    f.close();
    // A zip package starts with "PK"; everything else is given to the legacy reader.
    if (head.startsWith("PK"))
        return ReadXlsxFirstSheet(file);
    return ReadXlsFirstSheet(file);
}
