/*
 * Turns the cell texts of a sheet into a row cursor with checked access by column caption.
 * LoadFromFile comes first, then ReadColumns, which settles the map from caption to column, the
 * header row and the width of the data. ReadNextRow then moves the cursor, and the value getters
 * read the row it stands on. The getters go through GetValue and answer text: their checks limit
 * its form and never convert it.
 */
#include "platform/spreadsheet/ExcelLoader.h"

#include "platform/spreadsheet/ExcelException.h"

#include <algorithm>
#include <utility>

namespace {

// The widest header row looked at.
constexpr int kMaxHeaderColumns_ExcelLoader = 100;

} // namespace

void TExcelLoader::LoadFromFile(const QString& file)
{
    // The read comes first, so a file that raises leaves the earlier cells and map in place. After
    // a good read the map is empty, and ReadColumns must run before a value is asked for.
    m_cells = ReadFirstSheet(file);
    m_columnIndexes.clear();
    m_currentRow = 0;
    m_headerRow = 1;
    m_lastColumn = LastHeaderColumn(1);
}

int TExcelLoader::LastHeaderColumn(int row) const
{
    // Scanning from the right lets the row have gaps: texts in columns 1, 2 and 5 give 5.
    for (int column = kMaxHeaderColumns_ExcelLoader; column >= 1; --column)
        if (!m_cells.Text(row, column).isEmpty())
            return column;
    return 1;
}

bool TExcelLoader::IsTitleLine(int row) const
{
    // LastHeaderColumn answers 1 for an empty row too, hence the separate test of the first cell.
    return !m_cells.Text(row, 1).isEmpty() && LastHeaderColumn(row) == 1;
}

QString TExcelLoader::MapColumns(int row, const QStringList& names)
{
    m_columnIndexes.clear();
    QString missing;
    const int lastColumn = LastHeaderColumn(row);
    for (const QString& name : names) {
        int found = 0;
        // The leftmost column wins when a caption occurs twice.
        for (int column = 1; column <= lastColumn && !found; ++column)
            if (m_cells.Text(row, column) == name)
                found = column;
        if (found)
            m_columnIndexes.insert(name, found);
        else
            missing += name + QStringLiteral("\r\n");
    }
    return missing;
}

void TExcelLoader::ReadColumns(const QStringList& names)
{
    m_headerRow = 1;
    QString missing = MapColumns(1, names);
    // A grid exported with a title line (one text in the first cell, nothing
    // else in the row) has its captions in the row below; a sheet whose first
    // row already holds every column is read as it always was.
    if (!missing.isEmpty() && IsTitleLine(1) && MapColumns(2, names).isEmpty()) {
        m_headerRow = 2;
        missing.clear();
    } else if (!missing.isEmpty()) {
        // The trial on row 2 may have refilled the map, so it is built again from row 1. The text
        // in missing still lists what row 1 lacks.
        MapColumns(1, names);
    }
    // From here the width is that of the farthest expected column: with names found in columns 2
    // and 4, a row counts as data when one of columns 1 to 4 holds text, and text further right is
    // ignored.
    int last = 1;
    for (const int column : std::as_const(m_columnIndexes))
        last = std::max(last, column);
    m_lastColumn = last;
    m_currentRow = m_headerRow;
    if (!missing.isEmpty())
        throw TExcelException(QStringLiteral("Файл не соответствует формату.\nОтсутствуют колонки: \n") + missing);
}

bool TExcelLoader::ReadNextRow()
{
    // Looks one row ahead and moves only when that row has text, so the cursor stays on the last
    // data row at the end, and filled rows below a gap are not reached.
    for (int column = 1; column <= m_lastColumn; ++column)
        if (!m_cells.Text(m_currentRow + 1, column).isEmpty()) {
            ++m_currentRow;
            return true;
        }
    // A cursor still on the header row means that no data row was ever found.
    if (m_currentRow <= m_headerRow)
        throw TExcelException(
            QStringLiteral("В данном файле отсутствуют данные для загрузки в блок \"Распределение ресурсов\"."));
    return false;
}

QString TExcelLoader::GetValue(const QString& name) const
{
    // Only names mapped by ReadColumns are known here. Before the first ReadNextRow the cursor is
    // on the header row, so the answer would be the caption.
    const auto found = m_columnIndexes.constFind(name);
    if (found == m_columnIndexes.cend())
        throw TExcelException(QStringLiteral("Неверное имя столбца (\"%1\").").arg(name));
    return m_cells.Text(m_currentRow, found.value());
}

void TExcelLoader::FailRequired(const QString& name) const
{
    throw TExcelException(QStringLiteral("Отсутствует обязательное для заполнения поле.\nСтолбец \"%1\", строка %2.")
                              .arg(name)
                              .arg(m_currentRow));
}

QString TExcelLoader::GetStringValue(const QString& name, int maxLength) const
{
    const QString text = GetValue(name);
    if (maxLength > 0 && text.size() > maxLength)
        throw TExcelException(
            QStringLiteral("Некорректный формат загружаемых данных.\nСтолбец \"%1\", строка %2, длина %3.")
                .arg(name)
                .arg(m_currentRow)
                .arg(maxLength));
    return text;
}

QString TExcelLoader::GetRequiredStringValue(const QString& name, int maxLength) const
{
    const QString text = GetStringValue(name, maxLength);
    if (text.isEmpty())
        FailRequired(name);
    return text;
}

QString TExcelLoader::GetIntegerValue(const QString& name, int maxLength) const
{
    const QString text = GetValue(name);
    // Only the characters 0 to 9 pass, so "-5" and "1.5" are refused; all_of is true for an empty
    // text, which is why the required form tests for that itself.
    const bool digits = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits || (maxLength > 0 && text.size() > maxLength))
        throw TExcelException(QStringLiteral("Некорректный формат загружаемых данных.\nСтолбец \"%1\", строка %2, "
                                             "максимальная длина %3 (целое число).")
                                  .arg(name)
                                  .arg(m_currentRow)
                                  .arg(maxLength));
    return text;
}

QString TExcelLoader::GetRequiredIntegerValue(const QString& name, int maxLength) const
{
    const QString text = GetIntegerValue(name, maxLength);
    if (text.isEmpty())
        FailRequired(name);
    return text;
}

QString TExcelLoader::GetListValue(const QString& name, const QStringList& allowed) const
{
    const QString text = GetValue(name);
    // The comparison is exact and case-sensitive; an empty cell passes only if the list holds an
    // empty text.
    if (!allowed.contains(text))
        throw TExcelException(QStringLiteral("Недопустимое значение в столбце. Допустимо: ") +
                              allowed.join(QStringLiteral(", ")) +
                              QStringLiteral("\nСтолбец \"%1\", строка %2.").arg(name).arg(m_currentRow));
    return text;
}
