/*
 * Copies the first worksheet of a legacy workbook into TSheetCells through libfreexl: open, select
 * the sheet, ask its size, then fetch cell by cell. A failure of the first three steps raises with
 * the library's code, whereas a single cell that cannot be fetched is just left empty.
 */
#include "platform/spreadsheet/XlsSheetReader.h"

#include "platform/spreadsheet/ExcelException.h"

#include <QFile>

#include <freexl.h>

namespace {

[[noreturn]] void FailXls(const QString& file, int code)
{
    throw TExcelException(
        QStringLiteral("Файл «%1» не является книгой Excel (xls): ошибка чтения %2").arg(file).arg(code));
}

// Closes the workbook on every way out, including the exceptions of FailXls.
struct TFreeXlHandle
{
    const void* handle = nullptr;
    ~TFreeXlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

TSheetCells ReadXlsFirstSheet(const QString& file)
{
    TFreeXlHandle xls;
    int rc = freexl_open(QFile::encodeName(file).constData(), &xls.handle);
    if (rc != FREEXL_OK)
        FailXls(file, rc);
    // Size and cell calls refer to the active worksheet, so the selection must precede them; 0 is
    // the first sheet.
    if ((rc = freexl_select_active_worksheet(xls.handle, 0)) != FREEXL_OK)
        FailXls(file, rc);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns)) != FREEXL_OK)
        FailXls(file, rc);
    TSheetCells cells;
    for (unsigned int row = 0; row < rows; ++row)
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle, row, column, &value) != FREEXL_OK)
                continue;
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = SheetNumberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // The library hands dates and times over as text, in the same field as strings.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                // Other types leave the text empty, which Set treats as no cell.
                break;
            }
            // The library counts from 0 and TSheetCells from 1.
            cells.Set(int(row) + 1, int(column) + 1, text);
        }
    return cells;
}
