/*
 * Checks the grid export to an .xls file at two levels. Some tests compare raw record bytes, built
 * with Words, against the writer's output; others export the fixture's grid to a temporary folder
 * and read the cells back with a Python reader, so the file is also judged by a program that
 * shares no code with the writer. The reading tests need python3 with xlrd installed.
 */
#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "mainwindow/export/ExportAuxiliaryClasses.h"
#include "editing/controls/XlsWriter.h"

#include "TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Puts each number down as 16 bits with the low byte first, as the file's records hold them:
// 0x0204 becomes the bytes 04 02.
QByteArray Words(std::initializer_list<int> words)
{
    QByteArray bytes;
    for (int w : words) {
        bytes.append(char(w & 0xFF));
        bytes.append(char((w >> 8) & 0xFF));
    }
    return bytes;
}

// A grid of two columns and three rows, the second column holding numbers.
class GridExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Ценная бумага"), QStringLiteral("Количество")});
        const QList<QPair<QString, int>> rows = {
            {QStringLiteral("Акция \"Альфа\""), 10}, {QStringLiteral("Облигация"), 250}, {QStringLiteral("Пай"), 3}};
        for (const auto& [name, count] : rows) {
            auto* number = new QStandardItem;
            // The count is stored as an int and not as text, so the reader returns it as a number,
            // 10.0 for 10.
            number->setData(count, Qt::EditRole);
            model.appendRow({new QStandardItem(name), number});
        }
        grid.setModel(&model);
    }

    // The cells a reader of the format finds in the file, one line per row, cells separated by "|";
    // the reader learns the texts' code page from the file.
    static QString ReadBack(const QString& fileName)
    {
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, xlrd\n"
                                     "b = xlrd.open_workbook(sys.argv[1])\n"
                                     "assert b.biff_version == 40 and b.encoding == 'cp1251', (b.biff_version, b.encoding)\n"
                                     "s = b.sheet_by_index(0)\n"
                                     "for r in range(s.nrows):\n"
                                     "    print('|'.join(str(c.value) for c in s.row(r)))\n"),
                      fileName});
        // A failed or late reader returns its error text as the result, so the comparison in the
        // test fails and shows the cause.
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
            return QStringLiteral("reader failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    // The view does not own its model. Members are destroyed in reverse order, so declaring the
    // model first lets the grid go before it.
    QStandardItemModel model;
    QTableView grid;
    TempDir dir;
};

TEST(XlsWriter, PreHeaderIsOneLabelRecordInTheAnsiCodePage)
{
    const QString text = QStringLiteral("Остатки ценных бумаг");
    const QByteArray ansi = UnicodeToAnsi(text);
    ASSERT_EQ(ansi.size(), text.size());
    // The record's length counts the four words after it, 8 bytes, plus one byte per character.
    // For this text of 20 characters it is 28, and the whole record takes 4 + 28 = 32 bytes.
    const QByteArray expected = Words({0x0204, int(ansi.size()) + 8, 0, 0, 0, int(ansi.size())}) + ansi;
    EXPECT_EQ(TXlsWriter::LabelRecord(0, 0, text), expected);
    EXPECT_EQ(quint8(ansi[0]), 0xCE); // "О" in Windows-1251
}

TEST_F(GridExportTest, PreHeaderComesFirstAndTheGridFromTheNextRowOn)
{
    const QString file = dir.file(QStringLiteral("rests.xls"));
    ExportGridToExcel(grid, file, true, QStringLiteral("Остатки ценных бумаг"));

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Two records open the file: 0x0409 with a body of 6 bytes, then 0x0042 with a body of 2 bytes
    // holding code page 1251, from which the reader learns the encoding.
    const QByteArray bof = Words({0x0409, 6, 0, 0x0010, 0, 0x0042, 2, 1251});
    EXPECT_EQ(bytes.left(bof.size()), bof);
    EXPECT_EQ(bytes.mid(bof.size(), 4 + 8 + 20), TXlsWriter::LabelRecord(0, 0, QStringLiteral("Остатки ценных бумаг")));
    // The closing record 0x000A has no body, so its length is 0.
    EXPECT_EQ(bytes.right(4), Words({0x000A, 0}));

    // The pre-header fills one cell of a sheet two columns wide, so its line ends with an empty
    // second cell after the "|".
    EXPECT_EQ(ReadBack(file), QStringLiteral("Остатки ценных бумаг|\n"
                                             "Ценная бумага|Количество\n"
                                             "Акция \"Альфа\"|10.0\n"
                                             "Облигация|250.0\n"
                                             "Пай|3.0\n"));
}

TEST_F(GridExportTest, OnlyTheSelectedRowsWhenAsked)
{
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode selecting a second row keeps the first one selected.
    grid.setSelectionMode(QAbstractItemView::MultiSelection);
    // The rows are picked in reverse, yet the file is expected to list row 0 before row 2: the
    // export follows the grid's order, not that of the selection.
    grid.selectRow(2);
    grid.selectRow(0);
    const QString file = dir.file(QStringLiteral("selected.xls"));
    ExportGridToExcel(grid, file, false, QStringLiteral("Выбранное"));
    EXPECT_EQ(ReadBack(file), QStringLiteral("Выбранное|\n"
                                             "Ценная бумага|Количество\n"
                                             "Акция \"Альфа\"|10.0\n"
                                             "Пай|3.0\n"));
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenRaises)
{
    // A path below a plain file cannot be created whatever rights the tests run with.
    const QString blocker = dir.write(QStringLiteral("plain.txt"), "not a folder");
    EXPECT_THROW(ExportGridToExcel(grid, blocker + QStringLiteral("/x.xls"), true, QString()), Exception);
}

} // namespace
