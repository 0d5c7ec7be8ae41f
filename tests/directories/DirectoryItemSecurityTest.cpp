// The security item editor: its first step and its checks.
#include "directories/items/DirectoryItemSecurity.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

void DefineSecurities(TKVBClientDataSet& data)
{
    for (const char* name : {"SECURITY_C", "SHORT_NAME", "isactive", "state_regi", "kvb_dcc_bridge", "issue_type",
                             "issue_category", "registrator_code", "issuer_code", "pool_name", "depository_code",
                             "depository_name", "integer_part_fi_kvb_code", "denominator", "face_value",
                             "face_currency", "dc"}) {
        TFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = ftString;
        def.size = 60;
        data.FieldDefs().push_back(def);
    }
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("SECURITY_C")).SetAsString(QStringLiteral("SECR0005"));
    data.Post();
}

TEST(SecurityEditor, TheFirstStepWarnsInOrderAndStaysThere)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TKVBClientDataSet securities;
    DefineSecurities(securities);
    securities.Append();
    TfrmDirectoryItemSecurity editor;
    editor.SetDataSet(&securities);
    EXPECT_TRUE(editor.InFirstStep());
    EXPECT_FALSE(editor.EnabledOk());
    EXPECT_FALSE(editor.btNextClick());
    editor.edNewIssuer->setText(QStringLiteral("Новый"));
    EXPECT_FALSE(editor.btNextClick());
    editor.edFirstRegistrar->SetText(QStringLiteral("REG01"));
    EXPECT_FALSE(editor.btNextClick());
    EXPECT_EQ(messages.Texts(), QStringList({"Поле \"Эмитент\" должно быть заполнено!",
                                             "Поле \"Регистратор\" должно быть заполнено!",
                                             "Поле \"Рег. номер\" должно быть заполнено!"}));
    EXPECT_TRUE(editor.InFirstStep());
}

TEST(SecurityEditor, AnExistingSecurityOpensAtTheMainPanelWithTheIssueTypeRules)
{
    TKVBClientDataSet securities;
    DefineSecurities(securities);
    securities.Edit();
    securities.FieldByName(QStringLiteral("issue_type")).SetAsString(QStringLiteral("BOND"));
    securities.FieldByName(QStringLiteral("pool_name")).SetAsString(QStringLiteral("Пул"));
    TfrmDirectoryItemSecurity editor;
    editor.SetDataSet(&securities);
    EXPECT_FALSE(editor.InFirstStep());
    EXPECT_TRUE(editor.EnabledOk());
    EXPECT_TRUE(editor.edPoolName->ReadOnly());
    EXPECT_TRUE(securities.FieldByName(QStringLiteral("pool_name")).AsString().isEmpty());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Код ценной бумаги"));
    securities.Cancel();
}

using SecurityEditorDbTest = EditingDatabaseTest;

TEST_F(SecurityEditorDbTest, TheFirstStepAddsTheIssuerAndProposesCodesAndCancelRemovesTheIssuer)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('ISSR0005', 'Занят')"));
    TKVBClientDataSet securities;
    DefineSecurities(securities);
    securities.Append();
    TfrmDirectoryItemSecurity editor(nullptr, db(), [](int) { return 5; }, QStringLiteral("OWN01"));
    editor.SetDataSet(&securities);
    editor.edNewIssuer->setText(QStringLiteral("Эмитент"));
    editor.edFirstRegistrar->SetText(QStringLiteral("REG01"));
    editor.edFirstStateRegi->setText(QStringLiteral("1-01-00001-A"));
    ASSERT_TRUE(editor.btNextClick());
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_FALSE(editor.InFirstStep());
    EXPECT_TRUE(editor.EnabledOk());
    const auto value = [&](const char* name) { return securities.FieldByName(QString::fromLatin1(name)).AsString(); };
    EXPECT_EQ(value("issuer_code"), QStringLiteral("ISSR0006"));
    EXPECT_EQ(value("SECURITY_C"), QStringLiteral("SECR0006"));
    EXPECT_EQ(value("dc"), QStringLiteral("SLF"));
    EXPECT_EQ(value("kvb_dcc_bridge"), QStringLiteral("N"));
    EXPECT_EQ(value("isactive"), QStringLiteral("Y"));
    EXPECT_EQ(value("registrator_code"), QStringLiteral("REG01"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from distribution_centers where distribution_center = 'SLF'")).toInt(),
              1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from issuers where person_code = 'ISSR0006'")).toInt(), 1);

    editor.CancelBatch(&securities);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from issuers where person_code = 'ISSR0006'")).toInt(), 0);
}

} // namespace
