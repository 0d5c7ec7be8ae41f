// The owner list's workbooks: the template's first sheet filled from row 3,
// read back from the written packages.
#include "OwnerListExcelTestSupport.h"

#include "directories/editors/OwnerListExcelExport.h"
#include "directories/editors/XlsxSheetFill.h"

#include "../testsupport/QStringPrinter.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace owner_list_excel;

// Gives each test a folder of its own, where templates and written workbooks lie side by side. The
// template writer also keeps a list of the names it was asked for, so a test can see how many
// templates the export took and in what order.
class OwnerListExcelWorkbook : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString TemplateCopy()
    {
        const QString file = Path(QStringLiteral("template.xlsx"));
        WriteFile(file, TemplateBytes());
        return file;
    }

    // Writes the template as the export's template writer does.
    std::function<void(const QString&)> TemplateWriter()
    {
        // The function holds a pointer to the fixture, so it may be called only while the test
        // object lives.
        return [this](const QString& file) {
            templatesWritten << QFileInfo(file).fileName();
            WriteFile(file, TemplateBytes());
        };
    }

    // The folder and all that the test wrote into it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QStringList templatesWritten;
};

// The ids count from 1, so a row's place can be worked out: in the first workbook id n stands in
// sheet row n + 2, below the two heading rows.
TOwnersArray NumberedRows(int count)
{
    TOwnersArray rows(size_t(count), TOwnerListRowRecord{});
    for (int i = 0; i < count; ++i) {
        rows[size_t(i)].owner_list_id = i + 1;
        rows[size_t(i)].name = QStringLiteral("Владелец %1").arg(i + 1);
        rows[size_t(i)].main_doc = QStringLiteral("N");
    }
    return rows;
}

TEST_F(OwnerListExcelWorkbook, RowsGoFromRow3AsNumbersAndInlineTextsAndTheTemplateStays)
{
    const QString file = TemplateCopy();
    // Both parts are read before the filling, to be compared byte by byte at the end.
    const QByteArray styles = ReadEntry(file, "xl/styles.xml");
    const QByteArray other = ReadEntry(file, "xl/worksheets/other.xml");
    // The three rows land in sheet rows 3, 4 and 5. Rows 3 and 4 exist in the template and must be
    // merged with what they hold, while row 5 has to be made.
    FillXlsxSheetRows(file, 3,
                      {{7, QStringLiteral("ООО \"Рога & <Копыта>\""), QString(), QStringLiteral(" с пробелом ")},
                       {8, QString(), QStringLiteral("новое")},
                       {9, QStringLiteral("a\x01z")}});
    const Sheet sheet = ReadSheet(file);
    ASSERT_TRUE(sheet.parsed);

    // The headings are the template's, shared strings included.
    EXPECT_EQ(sheet.cells.at(QStringLiteral("A1")).type, QStringLiteral("s"));
    EXPECT_EQ(sheet.cells.at(QStringLiteral("B2")).value, QStringLiteral("2"));
    // The id is a number, the texts are inline and come back as written.
    const Cell& id = sheet.cells.at(QStringLiteral("A3"));
    EXPECT_EQ(id.value, QStringLiteral("7"));
    EXPECT_TRUE(id.type.isEmpty());
    const Cell& name = sheet.cells.at(QStringLiteral("B3"));
    EXPECT_EQ(name.value, QStringLiteral("ООО \"Рога & <Копыта>\""));
    EXPECT_EQ(name.type, QStringLiteral("inlineStr"));
    EXPECT_EQ(name.style, QStringLiteral("1")) << "the template's style of the cell stays";
    // Spaces at both ends must survive, as a text trimmed on the way would no longer be the
    // directory's.
    EXPECT_EQ(sheet.cells.at(QStringLiteral("D3")).value, QStringLiteral(" с пробелом "));
    EXPECT_EQ(sheet.cells.count(QStringLiteral("C3")), 0u) << "an empty value leaves no cell";
    // P3 lies in a row that is written but beyond the values given, so it must come through
    // untouched.
    EXPECT_EQ(sheet.cells.at(QStringLiteral("P3")).value, QStringLiteral("keep"));
    // A template cell in the range is written over.
    EXPECT_EQ(sheet.Row(4).mid(0, 3), (QStringList{QStringLiteral("8"), QString(), QStringLiteral("новое")}));
    // A character XML cannot carry is left out, not the cell.
    EXPECT_EQ(sheet.cells.at(QStringLiteral("B5")).value, QStringLiteral("az"));
    // The range grows from A1:P4 to A1:P5: the new last row counts, and column P stays because of
    // P3.
    EXPECT_EQ(sheet.dimension, QStringLiteral("A1:P5"));
    EXPECT_EQ(sheet.RowNumbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    // The rest of the package is the template's.
    EXPECT_EQ(ReadEntry(file, "xl/styles.xml"), styles);
    EXPECT_EQ(ReadEntry(file, "xl/worksheets/other.xml"), other);
}

TEST_F(OwnerListExcelWorkbook, Rows25001GiveTwoWorkbooksTheSecondNamedWith_1)
{
    // One row more than a workbook holds, which is the smallest count that needs a second one.
    const TOwnersArray rows = NumberedRows(25001);
    const QString chosen = Path(QStringLiteral("Owner_list.xlsx"));
    const QStringList written = WriteOwnerListWorkbooks(rows, chosen, m_dir.path(), TemplateWriter());
    EXPECT_EQ(written, (QStringList{chosen, Path(QStringLiteral("Owner_list_1.xlsx"))}));
    // Each workbook is filled from a template fetched for it, under a name with its own number.
    EXPECT_EQ(templatesWritten,
              (QStringList{QStringLiteral("OWNERLISTDICTTEMPLATE"), QStringLiteral("OWNERLISTDICTTEMPLATE1")}));

    const Sheet first = ReadSheet(written.at(0));
    ASSERT_TRUE(first.parsed);
    const std::vector<int> numbers = first.RowNumbers();
    EXPECT_EQ(numbers.front(), 1);
    // 25000 rows from row 3 on end in row 25002. With the two heading rows that makes 25002 rows
    // without a gap, which the size check below confirms.
    EXPECT_EQ(numbers.back(), 25002);
    EXPECT_EQ(numbers.size(), 25002u);
    EXPECT_EQ(first.Row(3).mid(0, 2), (QStringList{QStringLiteral("1"), QStringLiteral("Владелец 1")}));
    EXPECT_EQ(first.Row(25002).mid(0, 2), (QStringList{QStringLiteral("25000"), QStringLiteral("Владелец 25000")}));
    EXPECT_EQ(first.dimension, QStringLiteral("A1:P25002"));

    const Sheet second = ReadSheet(written.at(1));
    ASSERT_TRUE(second.parsed);
    // The second workbook starts at row 3 again and goes on with the next id, 25001.
    EXPECT_EQ(second.Row(3).mid(0, 2), (QStringList{QStringLiteral("25001"), QStringLiteral("Владелец 25001")}));
    EXPECT_EQ(second.cells.at(QStringLiteral("C4")).value, QStringLiteral("old"))
        << "rows past the written ones are the template's";
    // Only row 3 is written here, so the last row in use is row 4 of the template.
    EXPECT_EQ(second.RowNumbers().back(), 4);
}

TEST_F(OwnerListExcelWorkbook, Exactly25000RowsGiveOneWorkbook)
{
    const QString chosen = Path(QStringLiteral("Owner_list.xlsx"));
    const QStringList written = WriteOwnerListWorkbooks(NumberedRows(25000), chosen, m_dir.path(), TemplateWriter());
    EXPECT_EQ(written, QStringList{chosen});
    // A limit taken one too low would show as this second file.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Owner_list_1.xlsx"))));
    EXPECT_EQ(ReadSheet(chosen).RowNumbers().back(), 25002);
}

TEST_F(OwnerListExcelWorkbook, AChosenFileThereIsReplaced)
{
    const QString chosen = Path(QStringLiteral("Owner_list.xlsx"));
    // The old contents are no package at all, so the test passes only if the file is replaced and
    // not opened for filling.
    WriteFile(chosen, "older contents");
    WriteOwnerListWorkbooks(NumberedRows(1), chosen, m_dir.path(), TemplateWriter());
    EXPECT_EQ(ReadSheet(chosen).Row(3).at(0), QStringLiteral("1"));
}

TEST_F(OwnerListExcelWorkbook, ATemplateThatCannotBeHadOrIsNoWorkbookWritesNothing)
{
    const QString chosen = Path(QStringLiteral("Owner_list.xlsx"));
    // The first writer fails by itself. The second succeeds but leaves a file that is no zip
    // package, so the failure comes only when the workbook is opened.
    const struct
    {
        const char* title;
        std::function<void(const QString&)> writer;
        const char* message;
    } cases[] = {
        {"no template", [](const QString&) { throw Exception(QStringLiteral("нет шаблона")); }, "нет шаблона"},
        {"a placeholder text",
         [](const QString& file) { WriteFile(file, "@PLACEHOLDER@ OWNERLISTDICTTEMPLATE"); },
         "файл не является книгой Excel (xlsx)"},
    };
    for (const auto& c : cases) {
        try {
            WriteOwnerListWorkbooks(NumberedRows(3), chosen, m_dir.path(), c.writer);
            ADD_FAILURE() << c.title;
        } catch (const Exception& e) {
            // Only a part of the message is compared, so further words around it do no harm.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        // The chosen name must stay free after a failure, so nobody finds a half-made workbook
        // there.
        EXPECT_FALSE(QFileInfo::exists(chosen)) << c.title;
    }
}

} // namespace
