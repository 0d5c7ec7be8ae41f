// The workbook layer: what the loader reads from small workbooks of both
// formats written here (xlsx with shared strings, with inline strings and
// with rich text; legacy xls as its record stream) and from workbooks of
// other programs (fixtures), the texts of its refusals, and the saver's
// workbook read back.
#include "core/text/CodePages.h"
#include "platform/spreadsheet/ExcelException.h"
#include "platform/spreadsheet/ExcelLoader.h"
#include "platform/spreadsheet/ExcelSaver.h"
#include "platform/spreadsheet/XlsxPackage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <functional>
#include <vector>

namespace {

// Builds small workbooks from tables of strings, reads them back through TExcelLoader and compares
// the result as one flat string. WriteBook sends a table to the writer its TBook value asks for,
// and ReadAll renders either the rows read or the text of the refusal, so a case is just input,
// columns and expected text. The typed accessors are tried on a loader standing on one row at a
// time, so the order of ReadNextRow calls matters there. The saver's output goes through the same
// ReadAll, then its package parts are searched for the width and the sheet name.
enum class TBook { XlsxShared, XlsxInline, XlsxRich, Xls };

// A cell: a text, or a number when it starts with "#".
using TRows = std::vector<std::vector<QString>>;

// Being a void helper, it can use ASSERT_EQ, but a failure there leaves only this function; the
// calling test goes on and then fails on what it reads.
void WriteXlsx(const QString& file, const TRows& rows, TBook kind)
{
    lxw_workbook_options options{};
    // In constant memory mode libxlsxwriter writes texts inline in the cells instead of in the
    // shared string table, which is what sets XlsxInline apart. That mode flushes each row when
    // the next one begins, so the loops below must go row by row.
    options.constant_memory = kind == TBook::XlsxInline ? LXW_TRUE : LXW_FALSE;
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QString& cell = rows[r][c];
            // An empty text writes no cell at all, so a row of empty texts, or one without
            // elements, is absent from the sheet.
            if (cell.isEmpty())
                continue;
            if (cell.startsWith(u'#')) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.mid(1).toDouble(), nullptr);
                continue;
            }
            const QByteArray text = cell.toUtf8();
            // A rich string needs at least two non-empty runs, so a one-letter header such as "A"
            // is written as a plain string even in an XlsxRich book.
            if (kind == TBook::XlsxRich && text.size() > 1) {
                // The text in two runs, the first one bold.
                const QByteArray head = cell.left(1).toUtf8(), tail = cell.mid(1).toUtf8();
                // The tuples hold bare pointers into head and tail, so both byte arrays must live
                // until the write call returns. The cast is needed because the library's struct
                // takes a non-const char pointer.
                lxw_rich_string_tuple first{bold, const_cast<char*>(head.constData())};
                lxw_rich_string_tuple second{nullptr, const_cast<char*>(tail.constData())};
                // The library finds the end of the runs by the closing null pointer.
                lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
                worksheet_write_rich_string(sheet, lxw_row_t(r), lxw_col_t(c), runs, nullptr);
            } else {
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
            }
        }
    // Closing is what writes the file and frees the book, its sheet and its formats; none of them
    // may be used afterwards.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// The record stream of a legacy worksheet: texts in Windows-1251, numbers as doubles.
void WriteXls(const QString& file, const TRows& rows)
{
    QByteArray bytes;
    // Low byte first: 1251 is 0x04E3 and goes out as E3 04.
    auto word = [](QByteArray& to, quint16 value) {
        to.append(char(value & 0xFF));
        to.append(char(value >> 8));
    };
    // Each record is its type, the length of its data and the data. The length is a 16-bit word,
    // so data must stay under 65536 bytes.
    auto record = [&](quint16 type, const QByteArray& data) {
        word(bytes, type);
        word(bytes, quint16(data.size()));
        bytes.append(data);
    };
    QByteArray bof;
    for (quint16 w : {quint16(0), quint16(0x10), quint16(0), quint16(0)})
        word(bof, w);
    record(0x0409, bof);
    QByteArray codePage;
    // The declared code page must agree with the bytes UnicodeToAnsi produces below, or the
    // Cyrillic texts would be read as other letters.
    word(codePage, 1251);
    record(0x0042, codePage);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QString& cell = rows[r][c];
            if (cell.isEmpty())
                continue;
            QByteArray data;
            // Number and text cells share a prefix of three words: row and column, both counted
            // from zero, and a zero word.
            word(data, quint16(r));
            word(data, quint16(c));
            word(data, 0);
            if (cell.startsWith(u'#')) {
                const double value = cell.mid(1).toDouble();
                // The eight bytes of the double are copied in the host's own order, which agrees
                // with the low-byte-first words only on a little-endian machine.
                data.append(reinterpret_cast<const char*>(&value), sizeof value);
                record(0x0203, data);
            } else {
                const QByteArray text = UnicodeToAnsi(cell);
                // The length is taken after conversion, so it counts bytes of the code page. "Код"
                // gives 3, and its record carries 6 + 2 + 3 = 11 bytes of data.
                word(data, quint16(text.size()));
                record(0x0204, data + text);
            }
        }
    // The closing record has no data, only its type and a zero length.
    record(0x000A, {});
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The destructor of out flushes and closes the file on return, so the loader finds it
    // complete.
    out.write(bytes);
}

// Each format has one fixed file name, so a new book replaces the last one of that format in the
// directory; read a book before writing the next.
QString WriteBook(const QTemporaryDir& dir, const TRows& rows, TBook kind)
{
    const QString file = dir.filePath(kind == TBook::Xls ? QStringLiteral("book.xls") : QStringLiteral("book.xlsx"));
    // Without this a failed write could leave the previous case's book in place, and the test
    // would read that one instead.
    QFile::remove(file);
    if (kind == TBook::Xls)
        WriteXls(file, rows);
    else
        WriteXlsx(file, rows, kind);
    return file;
}

const TBook kAllBooks[] = {TBook::XlsxShared, TBook::XlsxInline, TBook::XlsxRich, TBook::Xls};

// Gives the message of a TExcelException as text. Any other exception passes through and fails the
// test. The "(no error)" result makes an action that should have refused, but did not, show up as
// a plain mismatch.
QString ExcelError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TExcelException& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// What a loader reads: the rows of the columns asked for, or its error.
QString ReadAll(const QString& file, const QStringList& columns)
{
    QString result;
    // When reading fails half way, the rows gathered so far are dropped and only the message is
    // returned.
    const QString error = ExcelError([&] {
        TExcelLoader loader;
        loader.LoadFromFile(file);
        loader.ReadColumns(columns);
        while (loader.ReadNextRow()) {
            // A row is its sheet number, a colon, each value followed by a bar, and a semicolon.
            // With the header in row 1 the first data row is 2, as in "2:5|G1, g2|AB12|;". Values
            // follow the order of the columns asked for, not that of the sheet.
            result += QString::number(loader.CurrentRow()) + QLatin1Char(':');
            for (const QString& column : columns)
                result += loader.GetValue(column) + QLatin1Char('|');
            result += QLatin1Char(';');
        }
    });
    return error == QLatin1String("(no error)") ? result : error;
}

// The name goes into the failure trace; expected holds either rows in the form ReadAll gives or
// the whole refusal text.
struct TLoadCase
{
    const char* what;
    TRows rows;
    QStringList columns;
    QString expected;
};

TEST(ExcelLoaderTest, ReadsTheColumnsByHeaderUpToTheFirstEmptyRowInEveryFormat)
{
    const QString noData =
        QStringLiteral("В данном файле отсутствуют данные для загрузки в блок \"Распределение ресурсов\".");
    // The title cases show how the header row is chosen. With "Отчет - Эмитент" alone in row 1 and
    // A, B in row 2, data starts at row 3, giving "3:|1|;4:2||;" for B, A. If row 2 lacks a column
    // too, the refusal lists what row 1 lacks, hence both A and B. When row 1 already holds the
    // column asked for, row 2 is data.
    const std::vector<TLoadCase> cases = {
        {"headers in another order",
         {{"Код", "Приоритет", "Группы"}, {"AB12", "#5", "G1, g2"}, {"CD34", "#6", "Г3"}},
         {"Приоритет", "Группы", "Код"},
         "2:5|G1, g2|AB12|;3:6|Г3|CD34|;"},
        {"numbers as shown",
         {{"Количество"}, {"#1.5"}, {"#12345678901234"}, {"#0"}},
         {"Количество"},
         "2:1.5|;3:12345678901234|;4:0|;"},
        {"stops at the first empty row",
         {{"A", "B"}, {"1", ""}, {"", "2"}, {}, {"after", "gap"}},
         {"A", "B"},
         "2:1||;3:|2|;"},
        {"columns outside those asked for do not make a row",
         {{"A", "B", "C"}, {"x", "", ""}, {"", "", "only C"}},
         {"A"},
         "2:x|;"},
        {"missing columns named",
         {{"Приоритет", " Код", "правило"}, {"1", "2", "3"}},
         {"Приоритет", "Код", "Правило"},
         "Файл не соответствует формату.\nОтсутствуют колонки: \nКод\r\nПравило\r\n"},
        {"no data row", {{"A"}}, {"A"}, noData},
        {"second row empty, later rows filled", {{"A"}, {}, {"later"}}, {"A"}, noData},
        {"a header in other case is no match", {{"Код", "КОЛИЧЕСТВО"}, {"1", "2"}}, {"Код", "Количество"},
         "Файл не соответствует формату.\nОтсутствуют колонки: \nКоличество\r\n"},
        {"texts that look like numbers", {{"A", "B"}, {"001", "1E5"}}, {"B", "A"}, "2:1E5|001|;"},
        {"an exported grid's title line above the captions",
         {{"Отчет - Эмитент"}, {"A", "B"}, {"1", ""}, {"", "#2"}},
         {"B", "A"},
         "3:|1|;4:2||;"},
        {"a title line over captions lacking a column names what row 1 lacks",
         {{"Отчет"}, {"A"}, {"1"}},
         {"A", "B"},
         "Файл не соответствует формату.\nОтсутствуют колонки: \nA\r\nB\r\n"},
        {"a one-column sheet keeps row 1 as its header", {{"A"}, {"B"}, {"x"}}, {"A"}, "2:B|;3:x|;"},
        {"a title line and captions without data", {{"Отчет"}, {"A"}, {}, {"later"}}, {"A"}, noData},
    };
    QTemporaryDir dir;
    for (const TBook kind : kAllBooks)
        for (const TLoadCase& c : cases) {
            // The kind is printed as its enum number, from 0 for XlsxShared to 3 for Xls.
            SCOPED_TRACE(std::string(c.what) + " in book kind " + std::to_string(int(kind)));
            EXPECT_EQ(ReadAll(WriteBook(dir, c.rows, kind), c.columns).toStdString(), c.expected.toStdString());
        }
}

TEST(ExcelLoaderTest, OnlyTheFirstHundredHeaderColumnsAreLookedAt)
{
    std::vector<QString> header, values;
    // Column C1 holds 1 and so on up to C101 with 101, so a value tells which column it was read
    // from.
    for (int column = 1; column <= 101; ++column) {
        header.push_back(QStringLiteral("C%1").arg(column));
        values.push_back(QString::number(column));
    }
    QTemporaryDir dir;
    for (const TBook kind : {TBook::XlsxShared, TBook::Xls}) {
        const QString file = WriteBook(dir, {header, values}, kind);
        // The hundredth column is still found; the check after it shows that the next one counts
        // as missing although the sheet has it.
        EXPECT_EQ(ReadAll(file, {"C100", "C1"}).toStdString(), "2:100|1|;");
        EXPECT_EQ(ReadAll(file, {"C101"}).toStdString(),
                  "Файл не соответствует формату.\nОтсутствуют колонки: \nC101\r\n");
    }
}

// A workbook written by another program: prefixed elements, inline strings
// in runs, rows and cells without references, formulas with their values.
TEST(ExcelLoaderTest, ReadsAWorkbookOfAnotherProgram)
{
    const QString file = QStringLiteral(ZELT_FIXTURES_DIR "/workbooks/inline_strings.xlsx");
    // Leading zeros in "001" and the trailing space in "RU0001 " must survive, so values are
    // compared without trimming.
    EXPECT_EQ(ReadAll(file, {"Код", "Количество", "Сумма"}).toStdString(),
              "2:001|100000|200000|;3:RU0001 |0.25|xy|;");
}

// A legacy workbook of another program (a compound file with the strings in
// a shared table): numbers shown as the program shows them, texts exact,
// reading stops at the first empty row.
TEST(ExcelLoaderTest, ReadsALegacyWorkbookOfAnotherProgram)
{
    const QString file = QStringLiteral(ZELT_FIXTURES_DIR "/workbooks/legacy.xls");
    // Row 4 has only its first column filled and still counts as a row; its other values come back
    // empty.
    EXPECT_EQ(ReadAll(file, {"Код", "Количество", "Приоритет"}).toStdString(),
              "2:001|100000|1|;3:RU0001 |0.25|2.5|;4:Г3|||;");
}

TEST(ExcelLoaderTest, TypedAccessorsRefuseWithTheColumnAndRow)
{
    QTemporaryDir dir;
    // Sheet row 2 has empty N and T, row 3 has values that break the rules, and row 4 has only a
    // negative number. The loader stays on a row until the next ReadNextRow, so the checks below
    // must keep this order.
    const QString file = WriteBook(dir, {{"N", "T", "L"}, {"", "", "Y"}, {"12a", "ABCDE", "Q"}, {"-1", "", ""}},
                                   TBook::XlsxShared);
    TExcelLoader loader;
    loader.LoadFromFile(file);
    loader.ReadColumns({"N", "T", "L"});
    ASSERT_TRUE(loader.ReadNextRow());
    // The optional accessors return an empty string for an empty cell, while the required ones
    // refuse the same cell.
    EXPECT_EQ(loader.GetIntegerValue("N", 6), QString());
    EXPECT_EQ(loader.GetStringValue("T", 4), QString());
    EXPECT_EQ(loader.GetListValue("L", {"Y", "N"}), "Y");
    EXPECT_EQ(ExcelError([&] { loader.GetRequiredIntegerValue("N", 6); }),
              "Отсутствует обязательное для заполнения поле.\nСтолбец \"N\", строка 2.");
    EXPECT_EQ(ExcelError([&] { loader.GetRequiredStringValue("T", 4); }),
              "Отсутствует обязательное для заполнения поле.\nСтолбец \"T\", строка 2.");
    EXPECT_EQ(ExcelError([&] { loader.GetValue("X"); }), "Неверное имя столбца (\"X\").");
    ASSERT_TRUE(loader.ReadNextRow());
    // "12a" fits in six characters and is refused because it is not a whole number. "ABCDE" below
    // is refused for its length, five against four.
    EXPECT_EQ(ExcelError([&] { loader.GetIntegerValue("N", 6); }),
              "Некорректный формат загружаемых данных.\nСтолбец \"N\", строка 3, максимальная длина 6 (целое число).");
    EXPECT_EQ(ExcelError([&] { loader.GetStringValue("T", 4); }),
              "Некорректный формат загружаемых данных.\nСтолбец \"T\", строка 3, длина 4.");
    // For texts a maximum length of 0 means no limit.
    EXPECT_EQ(loader.GetStringValue("T", 0), "ABCDE");
    EXPECT_EQ(ExcelError([&] { loader.GetListValue("L", {"CRED", "DEBT", "ALL"}); }),
              "Недопустимое значение в столбце. Допустимо: CRED, DEBT, ALL\nСтолбец \"L\", строка 3.");
    ASSERT_TRUE(loader.ReadNextRow());
    EXPECT_EQ(ExcelError([&] { loader.GetRequiredIntegerValue("N", 0); }),
              "Некорректный формат загружаемых данных.\nСтолбец \"N\", строка 4, максимальная длина 0 (целое число).");
    EXPECT_FALSE(loader.ReadNextRow());
}

TEST(ExcelLoaderTest, AFileThatIsNoWorkbookIsRefusedAsAnExcelError)
{
    QTemporaryDir dir;
    // The second content starts with the zip signature but no archive follows, so the refusal
    // cannot rest on the first bytes alone.
    for (const QByteArray& bytes : {QByteArray("just text"), QByteArray("PK\x03\x04 broken zip")}) {
        const QString file = dir.filePath(QStringLiteral("bad.xlsx"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // The bytes must reach the disk before the loader opens the file.
        out.close();
        TExcelLoader loader;
        // Only the exception type is checked, since the wording for unreadable files is left open.
        EXPECT_NE(ExcelError([&] { loader.LoadFromFile(file); }), "(no error)");
    }
    TExcelLoader loader;
    EXPECT_NE(ExcelError([&] { loader.LoadFromFile(dir.filePath(QStringLiteral("missing.xlsx"))); }), "(no error)");
}

TEST(ExcelSaverTest, TheShownWorkbookReadsBackWithItsTextsExact)
{
    QTemporaryDir dir;
    TExcelSaver saver;
    saver.AddRow({1, 2, 3}); // before the columns: taken, no cells
    saver.CreateColumns({{"Приоритет", 11}, {"Код ценной бумаги", 18.5}, {"Количество", 11}});
    saver.AddRow({"000123", "RU000A0JX0J2", ""});
    // Twenty digits are more than a double can hold exactly, so this value reads back unchanged
    // only if it is stored as text.
    saver.AddRow({7, "Код", "12345678901234567890"});
    saver.AddRow({"001", "1E5", "-0"});
    // One value against three columns is refused, and the rows read back below show that the
    // refused row left nothing in the sheet.
    EXPECT_EQ(ExcelError([&] { saver.AddRow({1}); }),
              "Количество элементов в списке значений отличается от количества столбцов. Метод AddRow");
    saver.SetSheetName(QStringLiteral("Маркирование"));
    QString opened;
    // The callback receives the path of the finished workbook, so the test can record it without
    // starting a spreadsheet program.
    const QString file = saver.ShowExcelDocument([&](const QString& shown) { opened = shown; });
    EXPECT_EQ(opened, file);
    EXPECT_TRUE(file.endsWith(".xlsx"));
    EXPECT_EQ(ReadAll(file, {"Количество", "Приоритет", "Код ценной бумаги"}).toStdString(),
              "2:|000123|RU000A0JX0J2|;3:12345678901234567890|7|Код|;4:-0|001|1E5|;");
    // The columns get their widths, the sheet its name.
    TXlsxPackage package(file);
    const QString sheet = QString::fromUtf8(package.Read(package.FirstSheetPart(), true));
    // The width asked for was 18.5, but the width stored in xlsx includes the cell padding, so
    // only the "19." beginning is checked.
    EXPECT_TRUE(sheet.contains(QStringLiteral("width=\"19.")));
    EXPECT_TRUE(QString::fromUtf8(package.Read(package.WorkbookPart(), true)).contains("Маркирование"));
    // The saver chose this path itself and was never given the temporary directory, so the test
    // has to remove the file.
    QFile::remove(file);
}

} // namespace
