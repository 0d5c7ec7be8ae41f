// The owner list's workbook template as a database made by the update chain
// holds it: its caption rows over the columns the export fills, kept in every
// workbook the export makes from it.
#include "OwnerListExcelTestSupport.h"

#include "directories/editors/OwnerListExcelExport.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace owner_list_excel;

// Where the template keeps its worksheet.
const char kTemplateSheet[] = "xl/worksheets/sheet1.xml";

// The fifteen entries stand for the columns A to O. A group's caption sits in its first column and
// the columns it spans read as empty: index 0 is A, index 7 is H and index 10 is K.
const QStringList kGroupCaptions{QStringLiteral("Владелец ценных бумаг"), QString(), QString(), QString(), QString(),
                                 QString(), QString(), QStringLiteral("Документ"), QString(), QString(),
                                 QStringLiteral("Счета депо по типам"), QString(), QString(), QString(), QString()};
// The position in this list is the zero-based column number, so index 1 is B and index 12 is M.
// The checks of data cells further down rely on the same numbering.
const QStringList kColumnCaptions{
    QStringLiteral("Код владельца"),   QStringLiteral("Наименование"),       QStringLiteral("Почтовый индекс и адрес"),
    QStringLiteral("Страна регистрации"), QStringLiteral("Наименование держателя"), QStringLiteral("Код держателя"),
    QStringLiteral("Состояние"),       QStringLiteral("Номер документа"),    QStringLiteral("Тип документа"),
    QStringLiteral("Основной документ"), QStringLiteral("Счет типа 02"),     QStringLiteral("Счет типа 20"),
    QStringLiteral("Счет типа 01"),    QStringLiteral("Счет типа 03"),       QStringLiteral("Счет типа 22")};

class OwnerListTemplate : public EditingDatabaseTest
{
protected:
    // Reads the template's bytes from the control table. The tests assert that the result is not
    // empty before they use it, so that a database without the template stops them there and not
    // in the workbook reading.
    QByteArray StoredTemplate()
    {
        return Scalar(QStringLiteral("select vardata from control where systemid = 'SYS' and "
                                     "varname = 'OWNERLISTDICTTEMPLATE'"))
            .toByteArray();
    }

    // Each test gets a fixture of its own and so a fresh directory, which is removed together with
    // the fixture.
    QTemporaryDir m_dir;
};

TEST_F(OwnerListTemplate, TheChainsTemplateHasTwoCaptionRowsOverTheColumnsAToO)
{
    const QByteArray stored = StoredTemplate();
    ASSERT_FALSE(stored.isEmpty()) << "the database holds no template";
    const QString file = m_dir.filePath(QStringLiteral("OWNERLISTDICTTEMPLATE"));
    WriteFile(file, stored);
    const Sheet sheet = ReadSheet(file, kTemplateSheet);
    ASSERT_TRUE(sheet.parsed);
    EXPECT_EQ(sheet.Row(1), kGroupCaptions);
    EXPECT_EQ(sheet.Row(2), kColumnCaptions);
    // Exactly two rows: the template carries no data rows of its own, so the first owner goes to
    // row 3.
    EXPECT_EQ(sheet.RowNumbers(), (std::vector<int>{1, 2}));
}

TEST_F(OwnerListTemplate, Rows25001GiveTwoWorkbooksThatBothKeepTheCaptions)
{
    const QByteArray stored = StoredTemplate();
    ASSERT_FALSE(stored.isEmpty());
    // One owner more than the first workbook takes: 25000 fill it and the last one opens the
    // second.
    TOwnersArray rows(25001, TOwnerListRowRecord{});
    for (int i = 0; i < 25001; ++i) {
        rows[size_t(i)].owner_list_id = i + 1;
        rows[size_t(i)].name = QStringLiteral("Владелец %1").arg(i + 1);
        // Index 2 of the accounts is the third account column: K is 10, so this text is expected
        // at index 12, under «Счет типа 01».
        rows[size_t(i)].accounts[2] = QStringLiteral("S%1_01").arg(i + 1);
    }
    const QString chosen = m_dir.filePath(QStringLiteral("owners.xlsx"));
    // The callback puts the stored template at the path it is given, and the export fills that
    // copy.
    const QStringList written = WriteOwnerListWorkbooks(rows, chosen, m_dir.path(),
                                                        [&](const QString& copy) { WriteFile(copy, stored); });
    // A fatal check, since the loop below indexes both names. The first workbook keeps the chosen
    // name, the second gets "_1" before the extension.
    ASSERT_EQ(written, (QStringList{chosen, m_dir.filePath(QStringLiteral("owners_1.xlsx"))}));
    // The last row is the two caption rows plus the owners: 2 + 25000 = 25002 in the first
    // workbook, 2 + 1 = 3 in the second.
    const struct
    {
        int file;
        int lastRow;
        QString firstName;
    } cases[] = {{0, 25002, QStringLiteral("Владелец 1")}, {1, 3, QStringLiteral("Владелец 25001")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Sheet sheet = ReadSheet(written.at(c.file), kTemplateSheet);
        ASSERT_TRUE(sheet.parsed);
        EXPECT_EQ(sheet.Row(1), kGroupCaptions);
        EXPECT_EQ(sheet.Row(2), kColumnCaptions);
        EXPECT_EQ(sheet.Row(3).at(1), c.firstName);
        EXPECT_EQ(sheet.Row(3).at(12), QStringLiteral("S%1_01").arg(c.file == 0 ? 1 : 25001));
        EXPECT_EQ(sheet.RowNumbers().back(), c.lastRow);
        // The group captions stay merged over their columns.
        const QByteArray part = ReadEntry(written.at(c.file), kTemplateSheet);
        // K to O are the five account columns, looked for in the raw worksheet XML.
        EXPECT_TRUE(part.contains("<mergeCell ref=\"K1:O1\"/>"));
    }
}

} // namespace
