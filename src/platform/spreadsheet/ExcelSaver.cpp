/*
 * Collects captions and rows as text in memory and builds the workbook with libxlsxwriter only
 * when it is saved. CreateColumns comes before the AddRow calls, since it fixes the number of
 * cells per row and discards earlier rows. SaveToFile changes nothing in the saver, so it can be
 * repeated; ShowExcelDocument uses it on a new temporary name and then passes the path to the
 * opener.
 */
#include "platform/spreadsheet/ExcelSaver.h"

#include "core/files/FileUtils.h"
#include "platform/spreadsheet/ExcelException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

[[noreturn]] void FailSaver(const QString& reason)
{
    throw TExcelException(QStringLiteral("Ошибка сохранения в Excel.\nПодробнее: \n") + reason);
}

QString ErrorText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

} // namespace

TExcelSaver::TExcelSaver() = default;

void TExcelSaver::CreateColumns(const std::vector<TColumnInfo>& columns)
{
    m_columns = columns;
    m_columnsCount = int(columns.size());
    // The rows written before had no cells: the data starts below the header.
    m_currentRow = 1;
    m_rows.clear();
}

void TExcelSaver::AddRow(const QVariantList& values)
{
    if (m_columnsCount > 0 && m_columnsCount != values.size())
        throw TExcelException(
            QStringLiteral("Количество элементов в списке значений отличается от количества столбцов. Метод AddRow"));
    ++m_currentRow;
    QStringList texts;
    // The bound is the declared column count, so a row added before CreateColumns becomes an empty
    // list.
    for (int i = 0; i < m_columnsCount; ++i)
        texts.append(values.at(i).toString());
    m_rows.push_back(texts);
}

void TExcelSaver::SaveToFile(const QString& file) const
{
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook)
        FailSaver(QStringLiteral("книга «%1» не создана").arg(file));
    const QByteArray sheetName = m_sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!sheet) {
        // Closing is what frees the workbook, but it can also write a file, so that is removed
        // afterwards.
        workbook_close(workbook);
        QFile::remove(file);
        FailSaver(QStringLiteral("недопустимое имя листа «%1»").arg(m_sheetName));
    }
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(header);
    lxw_format* text = workbook_add_format(workbook);
    // "@" is the text number format: a code such as "007" stays text even when the user edits the
    // cell.
    format_set_num_format(text, "@");
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const QByteArray caption = m_columns[i].caption.toUtf8();
        worksheet_write_string(sheet, 0, lxw_col_t(i), caption.constData(), header);
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), m_columns[i].width, nullptr);
    }
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (int i = 0; i < m_rows[r].size(); ++i) {
            const QByteArray value = m_rows[r].at(i).toUtf8();
            // The library counts rows from 0 and the header takes row 0, so the first data row
            // goes to 1, shown as row 2.
            const lxw_row_t row = lxw_row_t(r + 1);
            if (value.isEmpty())
                worksheet_write_blank(sheet, row, lxw_col_t(i), text);
            else
                worksheet_write_string(sheet, row, lxw_col_t(i), value.constData(), text);
        }
    // The file is assembled and written here, so disk errors surface only now; the workbook is
    // freed in either case and must not be touched afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        QFile::remove(file);
        FailSaver(ErrorText(error));
    }
}

QString TExcelSaver::ShowExcelDocument(const std::function<void(const QString& file)>& open) const
{
    QTemporaryFile name(QDir(GetTempFolder()).filePath(QStringLiteral("Excel_XXXXXX.xlsx")));
    // The file has to outlive this function, because the opener's program may still be reading it.
    name.setAutoRemove(false);
    if (!name.open())
        FailSaver(name.errorString());
    // The unique name exists only once open() has replaced the XXXXXX.
    const QString file = name.fileName();
    name.close();
    SaveToFile(file);
    open(file);
    return file;
}
