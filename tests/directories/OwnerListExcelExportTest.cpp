// The owner list written out to Excel from the directory of owners, with the
// template kept in the control table, read back from the written workbook.
#include "OwnerListExcelTestSupport.h"

#include "directories/editors/DirectoryItemPayOrderAccount.h"
#include "directories/editors/OwnerListExcelExport.h"

#include "../editing/EditingTestSupport.h"
#include "../editing/ProgramLogCapture.h"
#include "../testsupport/QStringPrinter.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace owner_list_excel;

// A document number as long as the column holds: it is written whole.
const QString kLongDocNum = QStringLiteral("N0123456789012345678901234567890ABC");

// Runs the export against a parameter store, a temporary folder and a target file that all lie in
// one directory made for the test. The participant OWN1, the template in the control table and the
// owners are database rows, so a test varies its input by SQL and then checks the workbook, the
// messages and the leftovers in the temporary folder.
class OwnerListExcelExportDb : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // The base SetUp may have skipped or failed, and its return does not stop this function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settings are read from a file of the test's own, and the temporary folder set in
        // them is the one LeftInTemp looks into.
        SetParamStore(std::make_unique<TZELTParamStore>(m_dir.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), TempDir());
        // OWN_CODE says which participant the export is for. The persons row added below gives
        // that code the name expected in the holder column.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN1"));
        // The directory holds the test's owners alone.
        Exec(QStringLiteral("delete from rd_owner_account; delete from rd_owner_list; "
                            "delete from person_reg_docs where person_type = 'DO';"
                            "insert into persons (person_code, short_name, name, is_deponent) "
                            "values ('OWN1', 'Свой', 'Депозитарий Свой', 'Y')"));
        StoreTemplate();
    }

    void TearDown() override
    {
        // The store is dropped here, while the directory with its ini file still exists; m_dir is
        // removed only when the fixture is destroyed.
        SetParamStore(nullptr);
        EditingDatabaseTest::TearDown();
    }

    QString TempDir() const { return m_dir.filePath(QStringLiteral("temp")); }
    QString Chosen() const { return m_dir.filePath(QStringLiteral("Owner_list_2026_12_15_06_00_00.xlsx")); }
    // What the export left in the program's temporary folder.
    QStringList LeftInTemp() const
    {
        // Only files one level down, inside the subfolders of the temporary folder, are collected.
        // An empty subfolder or a missing temporary folder gives an empty list.
        QStringList left;
        const QDir temp(TempDir());
        for (const QString& folder : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& file : QDir(temp.filePath(folder)).entryList(QDir::Files))
                left << file;
        return left;
    }

    void StoreTemplate()
    {
        // The workbook travels as base64, which has no quotes or percent signs to upset the
        // statement. An existing row gets only its vardata replaced, so the function can be called
        // again to restore a template that a test has spoiled.
        Exec(QStringLiteral("insert into control (systemid, varname, varvalue, vardata) values "
                            "('SYS', 'OWNERLISTDICTTEMPLATE', 'BLANK', decode('%1', 'base64')) "
                            "on conflict (systemid, varname) do update set vardata = excluded.vardata")
                 .arg(QString::fromLatin1(TemplateBytes().toBase64())));
    }

    // An individual with an INN, a passport and two accounts "01" and one
    // "02"; a legal entity of the participant with two OGRNs and a document
    // of a type the depository does not know with a number of full length; an
    // owner of another holder and one no longer active.
    void AddOwners()
    {
        // Some rows are there to be left out: owner 3 belongs to another holder, owner 4 is in
        // state D, and document 990004 has the id of owner 1 but person type O instead of DO.
        Exec(QStringLiteral(
            "insert into rd_owner_list (owner_list_id, holder_code, name, person_type, inn, ogrn, state, reg_country, "
            "reg_index, reg_address) values "
            "(1, null, 'Иванов Иван', 'INDV', '770100000001', null, 'A', 'Россия', '101000', 'Москва, Тверская, 1'), "
            "(2, 'OWN1', 'ООО \"Ромашка\"', 'LEGL', null, '1027700000001', 'A', 'Россия', null, null), "
            "(3, 'OTHER', 'Чужой', 'LEGL', '7702', null, 'A', null, null, null), "
            "(4, null, 'Бывший', 'INDV', '7703', null, 'D', null, null, null);"
            "insert into rd_owner_account (owner_account_id, owner_list_id, account_type, account_code) values "
            "(10, 1, '01', 'A1'), (11, 1, '01', 'A2'), (12, 1, '02', 'B1'), (13, 3, '01', 'C1');"
            "insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_ser, doc_num) "
            "values (990001, 1, 'DO', '21', '45-01', '123456'), (990002, 2, 'DO', 'OGRN', null, '1027700000009'), "
            "(990003, 2, 'DO', 'XX', null, '%1'), (990004, 1, 'O', 'CCPT', '99', '999')")
                 .arg(kLongDocNum));
    }

    // Holds the ini file, the temporary folder and the written workbook, and deletes them with the
    // fixture.
    QTemporaryDir m_dir;
};

TEST_F(OwnerListExcelExportDb, WritesTheActiveOwnersOfTheParticipantRowByRowFromRow3)
{
    AddOwners();
    ASSERT_TRUE(ExportOwnerListToExcel(Chosen()));
    const Sheet sheet = ReadSheet(Chosen());
    ASSERT_TRUE(sheet.parsed);
    const QString holder = QStringLiteral("Депозитарий Свой");
    const QString address = QStringLiteral("101000 Москва, Тверская, 1");
    const QString firm = QStringLiteral("ООО \"Ромашка\"");
    // Each document of an owner takes as many rows as the longer list of its accounts. Ivanov has
    // an INN and a passport and two "01" accounts, so 2 x 2 = 4 rows; his single "02" account B1
    // stands in the first row of each pair and is blank in the second. The passport series 45-01
    // and its number become "4501 123456". The firm has no accounts and still gets one row per
    // document; its OGRN comes from the owner record, the other OGRN 1027700000009 is not written,
    // and the unknown type XX becomes OTHR.
    const QStringList expected[] = {
        {QStringLiteral("1"), QStringLiteral("Иванов Иван"), address, QStringLiteral("Россия"), holder,
         QStringLiteral("OWN1"), QStringLiteral("A"), QStringLiteral("770100000001"), QStringLiteral("TXID"),
         QStringLiteral("N"), QStringLiteral("B1"), QString(), QStringLiteral("A1"), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("Иванов Иван"), address, QStringLiteral("Россия"), holder,
         QStringLiteral("OWN1"), QStringLiteral("A"), QStringLiteral("770100000001"), QStringLiteral("TXID"),
         QStringLiteral("N"), QString(), QString(), QStringLiteral("A2"), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("Иванов Иван"), address, QStringLiteral("Россия"), holder,
         QStringLiteral("OWN1"), QStringLiteral("A"), QStringLiteral("4501 123456"), QStringLiteral("CCPT"),
         QStringLiteral("Y"), QStringLiteral("B1"), QString(), QStringLiteral("A1"), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("Иванов Иван"), address, QStringLiteral("Россия"), holder,
         QStringLiteral("OWN1"), QStringLiteral("A"), QStringLiteral("4501 123456"), QStringLiteral("CCPT"),
         QStringLiteral("N"), QString(), QString(), QStringLiteral("A2"), QString(), QString()},
        {QStringLiteral("2"), firm, QString(), QStringLiteral("Россия"), firm, QStringLiteral("OWN1"),
         QStringLiteral("A"), QStringLiteral("1027700000001"), QStringLiteral("OGRN"), QStringLiteral("Y"), QString(),
         QString(), QString(), QString(), QString()},
        {QStringLiteral("2"), firm, QString(), QStringLiteral("Россия"), firm, QStringLiteral("OWN1"),
         QStringLiteral("A"), kLongDocNum, QStringLiteral("OTHR"), QStringLiteral("N"), QString(), QString(),
         QString(), QString(), QString()},
    };
    // Data starts at row 3, below the headings of the template.
    int row = 3;
    for (const QStringList& values : expected) {
        EXPECT_EQ(sheet.Row(row), values) << "row " << row;
        ++row;
    }
    // Six rows starting at row 3 end at row 8, so owners 3 and 4 have added nothing.
    EXPECT_EQ(sheet.RowNumbers().back(), 8);
    // Type "s" marks a shared string in the xlsx format, the form in which the template's heading
    // is expected to remain.
    EXPECT_EQ(sheet.cells.at(QStringLiteral("A1")).type, QStringLiteral("s")) << "the headings stay";
    // All six rows go into the chosen file, so no file with the number 1 in its name may appear.
    EXPECT_FALSE(QFileInfo::exists(OwnerListFileName(Chosen(), 1)));
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(QLatin1Char(' ')).toStdString();
}

TEST_F(OwnerListExcelExportDb, AnEmptyDirectoryIsReportedAndWritesNothing)
{
    // The table is not empty here: its only owner belongs to another holder, and that counts as an
    // empty directory for the participant.
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, holder_code, name, person_type, state) values "
                        "(3, 'OTHER', 'Чужой', 'LEGL', 'A')"));
    RecordingMessageService messages;
    const ScopedMessageService scoped(messages);
    ProgramLogCapture log;
    log.Start();
    // Having nothing to write is reported by a false result and a message, not by an exception.
    EXPECT_FALSE(ExportOwnerListToExcel(Chosen()));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Справочник пуст.")});
    // The same text has to reach the program log as well as the user.
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Справочник пуст."))) << log.Text().toStdString();
    log.Stop();
    EXPECT_FALSE(QFileInfo::exists(Chosen()));
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

// The failures reach the caller; no workbook is written and the temporary
// folder goes.
TEST_F(OwnerListExcelExportDb, AMissingTemplateOrANewPersonTypeWritesNothing)
{
    // Each case spoils one thing by SQL and names a part of the error text expected for it. A
    // missing template row and a row with a null body give the same message.
    const struct
    {
        const char* title;
        const char* change;
        const char* message;
    } cases[] = {
        {"no template row", "delete from control where systemid = 'SYS' and varname = 'OWNERLISTDICTTEMPLATE'",
         "Не указан параметр OWNERLISTDICTTEMPLATE отсутствует тело файла"},
        {"a template row without file",
         "update control set vardata = null where systemid = 'SYS' and varname = 'OWNERLISTDICTTEMPLATE'",
         "Не указан параметр OWNERLISTDICTTEMPLATE отсутствует тело файла"},
        {"a placeholder in place of the workbook",
         "update control set vardata = convert_to('@PLACEHOLDER@ OWNERLISTDICTTEMPLATE', 'UTF8') "
         "where systemid = 'SYS' and varname = 'OWNERLISTDICTTEMPLATE'",
         "файл не является книгой Excel (xlsx)"},
        {"an owner of a new person type", "update rd_owner_list set person_type = 'NATU' where owner_list_id = 2",
         "Найден новый тип лица: \"NATU\""},
    };
    // Owners are added once, before the savepoints, so rolling a case back does not remove them.
    AddOwners();
    for (const auto& c : cases) {
        StoreTemplate();
        // The savepoint keeps the cases apart: the new person type or the deleted template of one
        // case is undone before the next begins.
        Exec(QStringLiteral("savepoint the_case"));
        Exec(QString::fromUtf8(c.change));
        try {
            ExportOwnerListToExcel(Chosen());
            // This failure does not leave the function, so the rollback below still runs and the
            // remaining cases are still tried.
            ADD_FAILURE() << c.title;
        } catch (const Exception& e) {
            // Only a part of the message is compared, so text around it may differ.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.title << ": "
                                                                            << e.message().toStdString();
        }
        Exec(QStringLiteral("rollback to savepoint the_case"));
        // Every case uses the same target name, so a workbook written by mistake would show up
        // here under the title of the case at fault.
        EXPECT_FALSE(QFileInfo::exists(Chosen())) << c.title;
        EXPECT_TRUE(LeftInTemp().isEmpty()) << c.title;
    }
}

TEST_F(OwnerListExcelExportDb, TheTemporaryFolderIsKeptWhenAsked)
{
    AddOwners();
    // The setting is changed before the export, which otherwise removes its working files, as the
    // first test checks.
    ParamStore()->SetPBNB(QStringLiteral("StoreTempFiles"), true);
    ASSERT_TRUE(ExportOwnerListToExcel(Chosen()));
    // The one file kept is named after the control variable of the template, without an extension.
    EXPECT_EQ(LeftInTemp(), QStringList{QStringLiteral("OWNERLISTDICTTEMPLATE")});
}

} // namespace
