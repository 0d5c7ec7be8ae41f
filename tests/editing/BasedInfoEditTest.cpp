// The editor of a contract basis of a registrar's transit document.
#include "editing/frames/BasedInfoEdit.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"

#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Runs the contract basis editor over a real database row: choosing a kind switches between a
// typed name and the dictionary's name, and an empty record reports its required fields. SetUp
// fills the BASE dictionary with two kinds, Row stores one record and opens it as a dataset, and
// each test hands that dataset to a TfrmBasedInfoEdit through SetDataSet. What the editor changes
// is read back from the same dataset.
class BasedInfoEditTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp does not end this override, so it has to
        // return by itself before it runs any SQL.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The transit document's dictionary set.
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("PARTAD"));
        GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("FRD_11_01"));
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = 'BASE'"));
        int order = 0;
        // The first arg call fills the three %1 marks and the second the order: AGRE gets order 1
        // and the display value that the first test expects in the label, OTHR gets order 2.
        for (const char* code : {"AGRE", "OTHR"})
            Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                                "display_order, in_use, schema_type, version, fixed_name, base_kvb_code) values "
                                "('BASE', '%1', '%1', 'Вид %1', %2, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N')")
                     .arg(QString::fromLatin1(code))
                     .arg(++order));
    }

    std::unique_ptr<TKVBBatchQuery> Row(const QString& contractCode, const QString& narrative)
    {
        // nullif turns an empty argument into NULL, so two empty strings give a record with
        // neither kind nor name. The id is fixed, so call this once in a test.
        Exec(QStringLiteral("insert into pg_based_info (based_info_id, contract_code, narrative) values "
                            "(990001, nullif('%1', ''), nullif('%2', ''))")
                 .arg(contractCode, narrative));
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetSQLText(QStringLiteral("select * from pg_based_info where based_info_id = 990001"));
        q->Open();
        return q;
    }

private:
    OpenDocument m_document{QStringLiteral("KVB000000000")};
};

TEST_F(BasedInfoEditTest, OTHRShowsTheOwnNameAndAnotherKindClearsIt)
{
    // Declared before the editor, which gets a raw pointer to it, so that the dataset is destroyed
    // after the editor.
    auto row = Row(QStringLiteral("OTHR"), QStringLiteral("Соглашение сторон"));
    TfrmBasedInfoEdit editor;
    editor.SetDataSet(row.get());

    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Основание"));
    EXPECT_FALSE(editor.edBasedTypeStr->isHidden());
    EXPECT_TRUE(editor.lbBasedTypeStr->isHidden());
    EXPECT_EQ(row->FieldByName(QStringLiteral("narrative")).AsString(), QStringLiteral("Соглашение сторон"));

    editor.ceBaseType->SetText(QStringLiteral("AGRE"));
    EXPECT_EQ(editor.ceBaseType->Text(), QStringLiteral("AGRE")) << "clearing the name keeps the code typed";
    EXPECT_TRUE(editor.edBasedTypeStr->isHidden());
    EXPECT_FALSE(editor.lbBasedTypeStr->isHidden());
    EXPECT_EQ(editor.lbBasedTypeStr->text(), QStringLiteral("Вид AGRE"));
    EXPECT_TRUE(row->FieldByName(QStringLiteral("narrative")).IsNull());

    editor.ceBaseType->SetText(QStringLiteral("OTHR"));
    EXPECT_FALSE(editor.edBasedTypeStr->isHidden());
}

TEST_F(BasedInfoEditTest, KindNumberAndDateAreAllReported)
{
    auto row = Row(QString(), QString());
    TfrmBasedInfoEdit editor;
    editor.SetDataSet(row.get());

    EXPECT_FALSE(editor.SyntaxCheck());
    // The comparison covers the order too: kind, number, date.
    EXPECT_EQ(ReportedDescriptions(),
              (QStringList{QStringLiteral("Обязательное поле \"Вид договора\" должно быть заполнено"),
                           QStringLiteral("Обязательное поле \"Номер договора\" должно быть заполнено"),
                           QStringLiteral("Обязательное поле \"Дата договора\" должно быть заполнено")}));
}

} // namespace
