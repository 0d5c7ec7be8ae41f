// The security item editor: its first step and its checks.
#include "directories/items/DirectoryItemSecurity.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds a data set in memory with one posted row, so the editor can be tested without a database.
// The caller then picks the case: Edit() on that row stands for an existing security, Append() for
// a new one. Every column is a string here, even denominator and face_value.
void DefineSecurities(TKVBClientDataSet& data)
{
    for (const char* name : {"SECURITY_C", "SHORT_NAME", "isactive", "state_regi", "kvb_dcc_bridge", "issue_type",
                             "issue_category", "registrator_code", "issuer_code", "pool_name", "depository_code",
                             "depository_name", "integer_part_fi_kvb_code", "denominator", "face_value",
                             "face_currency", "dc", "isin_code", "rts_code"}) {
        TFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = ftString;
        def.size = 60;
        data.FieldDefs().push_back(def);
    }
    // The fields must be defined before the data set is created from them, and the row must be
    // posted so that a later Edit() has a record to work on.
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("SECURITY_C")).SetAsString(QStringLiteral("SECR0005"));
    data.Post();
}

TEST(SecurityEditor, TheFirstStepWarnsInOrderAndStaysThere)
{
    RecordingMessageService messages;
    // Declared after the recorder it refers to, so it is destroyed first.
    ScopedMessageService scoped(messages);
    TKVBClientDataSet securities;
    DefineSecurities(securities);
    // The appended row is left unposted: a data set in this state makes the editor open at its
    // first step.
    securities.Append();
    // The editor is given a plain pointer to the data set. Declaring it second means it is
    // destroyed while the data set still exists.
    TfrmDirectoryItemSecurity editor;
    editor.SetDataSet(&securities);
    EXPECT_TRUE(editor.InFirstStep());
    EXPECT_FALSE(editor.EnabledOk());
    EXPECT_FALSE(editor.btNextClick());
    // isAncestorOf() is false for the widget itself, so the focus has to be on a child inside the
    // code control. The registration number field further down takes the focus directly and is
    // compared with ==. focusWidget() remembers the last setFocus(), so this works although the
    // dialog is never shown.
    EXPECT_TRUE(editor.edFirstIssuer->isAncestorOf(editor.focusWidget()));
    // A name for a new issuer satisfies the issuer check although edFirstIssuer stays empty, so
    // the next press gets as far as the registrar.
    editor.edNewIssuer->setText(QStringLiteral("Новый"));
    EXPECT_FALSE(editor.btNextClick());
    EXPECT_TRUE(editor.edFirstRegistrar->isAncestorOf(editor.focusWidget()));
    editor.edFirstRegistrar->SetText(QStringLiteral("REG01"));
    EXPECT_FALSE(editor.btNextClick());
    EXPECT_EQ(editor.focusWidget(), editor.edFirstStateRegi);
    // Three presses gave three messages: each one stops at the first field still empty instead of
    // reporting the rest with it.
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
    // Both values are set before SetDataSet(), so the checks below show the issue type rule at
    // work on opening, with no change made by the user.
    securities.FieldByName(QStringLiteral("issue_type")).SetAsString(QStringLiteral("BOND"));
    securities.FieldByName(QStringLiteral("pool_name")).SetAsString(QStringLiteral("Пул"));
    TfrmDirectoryItemSecurity editor;
    editor.SetDataSet(&securities);
    EXPECT_FALSE(editor.InFirstStep());
    EXPECT_TRUE(editor.EnabledOk());
    EXPECT_TRUE(editor.edPoolName->ReadOnly());
    // For BOND the pool name is emptied in the row itself, not just locked in the control, so
    // "Пул" would not be saved with the security.
    EXPECT_TRUE(securities.FieldByName(QStringLiteral("pool_name")).AsString().isEmpty());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Код ценной бумаги"));
    securities.Cancel();
}

// The rarely used attributes sit on a panel folded in until "Больше >>"; a
// new security starts folded in, at its first step.
TEST(SecurityEditor, TheMoreButtonFoldsTheExtraAttributesOutAndIn)
{
    TKVBClientDataSet securities;
    DefineSecurities(securities);
    securities.Edit();
    TfrmDirectoryItemSecurity editor;
    editor.SetDataSet(&securities);
    EXPECT_EQ(editor.btMore->text(), QStringLiteral("Больше >>"));
    // The dialog is never shown, so isVisible() would be false whatever the panel's state.
    // isVisibleTo() tells whether the panel would appear if the editor were shown.
    EXPECT_FALSE(editor.pnExtra->isVisibleTo(&editor));
    editor.btMore->click();
    EXPECT_EQ(editor.btMore->text(), QStringLiteral("Меньше <<"));
    EXPECT_EQ(editor.btMore->property("tag").toInt(), 1);
    EXPECT_TRUE(editor.pnExtra->isVisibleTo(&editor));
    EXPECT_TRUE(editor.edIsin->isVisibleTo(&editor));
    EXPECT_TRUE(editor._fmq_Security->_dc->isVisibleTo(&editor));
    editor.btMore->click();
    EXPECT_EQ(editor.btMore->text(), QStringLiteral("Больше >>"));
    EXPECT_FALSE(editor.pnExtra->isVisibleTo(&editor));
    securities.Cancel();

    securities.Append();
    // Unfolds the panel, which the click before had folded, so that the checks below prove
    // SetDataSet() folds it again. Without this click they would pass even if it left the panel
    // alone.
    editor.btMore->click();
    editor.SetDataSet(&securities);
    EXPECT_TRUE(editor.InFirstStep());
    EXPECT_FALSE(editor.MoreShown());
    EXPECT_FALSE(editor.pnExtra->isVisibleTo(&editor));
    securities.Cancel();
}

// The distribution centre of the frame limits the registration number; the
// codes on the fold-out panel are kept in capitals.
TEST(SecurityEditor, TheCentreLimitsTheNumberAndTheCodesAreCapitals)
{
    TKVBClientDataSet securities;
    DefineSecurities(securities);
    securities.Edit();
    TfrmDirectoryItemSecurity editor;
    editor.SetDataSet(&securities);
    for (const auto& [centre, length] : {std::pair{"KVB", 20}, std::pair{"SLF", 35}}) {
        // The code is set by the program and no focus leaves the control, so the test looks the
        // code up and calls the change handler with ccOnExit itself.
        editor._fmq_Security->_dc->SetText(QString::fromLatin1(centre));
        editor._fmq_Security->_dc->GetInfoWithoutDialog();
        editor._fmq_Security->_dc->OnCodeChange(editor._fmq_Security->_dc, ccOnExit);
        // The shorter limit comes first, so the second pass also shows that a limit of 20 is
        // raised to 35 when the centre changes.
        EXPECT_EQ(editor.edStateRegi->maxLength(), length) << centre;
    }
    // The casts give the list a single element type.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(editor.edIsin), static_cast<QLineEdit*>(editor.edRts),
                            static_cast<QLineEdit*>(editor.edSecurityCode)}) {
        edit->clear();
        // insert() adds at the cursor to what is already there, hence the clear() before it.
        edit->insert(QStringLiteral("ru000a0j"));
        EXPECT_EQ(edit->text(), QStringLiteral("RU000A0J")) << edit->objectName().toStdString();
    }
    securities.Cancel();
}

using SecurityEditorDbTest = EditingDatabaseTest;

TEST_F(SecurityEditorDbTest, TheFirstStepProposesTheIssuerAndTheCodesAndCancelWritesNoIssuer)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    // With ISSR0005 in the table and SECR0005 in the data set, the number 5 is taken for both
    // codes, and 0006 is expected for each.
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
    // Reads the row of the data set, not the controls, so the checks cover what would be saved.
    const auto value = [&](const char* name) { return securities.FieldByName(QString::fromLatin1(name)).AsString(); };
    EXPECT_EQ(value("issuer_code"), QStringLiteral("ISSR0006"));
    EXPECT_EQ(value("SECURITY_C"), QStringLiteral("SECR0006"));
    EXPECT_EQ(value("dc"), QStringLiteral("SLF"));
    EXPECT_EQ(value("kvb_dcc_bridge"), QStringLiteral("N"));
    EXPECT_EQ(value("isactive"), QStringLiteral("Y"));
    EXPECT_EQ(value("registrator_code"), QStringLiteral("REG01"));
    // Nothing is written before the security is saved; a cancelled edit
    // leaves no issuer behind.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from issuers where person_code = 'ISSR0006'")).toInt(), 0);
    // Until the save, the new issuer exists just in this list of pending rows. Cancelling has to
    // empty it as well.
    EXPECT_EQ(editor.FirstStepRows().InsertedIssuers(), QStringList{"ISSR0006"});

    editor.CancelBatch(&securities);
    EXPECT_TRUE(editor.FirstStepRows().InsertedIssuers().isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from issuers where person_code = 'ISSR0006'")).toInt(), 0);
}

// The new issuer and the centre "SLF" are written with the security in one
// transaction: a save that fails leaves neither behind.
TEST_F(SecurityEditorDbTest, TheIssuerAndTheCentreAreWrittenWithTheSecurityAndAFailedSaveLeavesNeither)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    // The centre is removed beforehand, so finding it after the save proves that the save wrote
    // it.
    Exec(QStringLiteral("delete from distr_center_tables where dc = 'SLF'"));
    Exec(QStringLiteral("delete from distribution_centers where distribution_center = 'SLF'"));
    // One past the highest id, or 1 in an empty table. Both passes use the same id, which works
    // because the failed save must leave no row behind.
    const int id = Scalar(QStringLiteral("select coalesce(max(security_id), 0) + 1 from securities")).toInt();
    // The argument carries the table name as well as the condition, for example "issuers where
    // person_code = 'ISSR0006'".
    const auto count = [this](const QString& where) {
        return Scalar(QStringLiteral("select count(*) from ") + where).toInt();
    };
    // The failing pass has to come first: after a successful save the centre "SLF" exists, and its
    // absence could no longer be checked. Each pass opens its own query and editor, so nothing
    // pending carries over.
    for (const bool fail : {true, false}) {
        TKVBBatchQuery securities(db());
        securities.SetSQLText(QStringLiteral("select * from securities"));
        securities.Open();
        securities.Append();
        securities.FieldByName(QStringLiteral("security_id")).SetAsInteger(id);
        TfrmDirectoryItemSecurity editor(nullptr, db(), [](int) { return 5; }, QStringLiteral("OWN01"));
        editor.SetDataSet(&securities);
        // The apostrophes check that the name reaches the table unchanged. Pasted unescaped into a
        // statement, they would end the string early.
        editor.edNewIssuer->setText(QStringLiteral("Эмитент 'Новый'"));
        editor.edFirstRegistrar->SetText(QStringLiteral("REG01"));
        editor.edFirstStateRegi->setText(QStringLiteral("1-01-00001-Z"));
        ASSERT_TRUE(editor.btNextClick());
        const QString issuer = securities.FieldByName(QStringLiteral("issuer_code")).AsString();
        // The number depends on the issuers already in the table, so just the prefix is checked.
        // The test stops here if it is wrong, because the next code is worked out from the last
        // four digits.
        ASSERT_TRUE(issuer.startsWith(QStringLiteral("ISSR")));
        const QString issuerRow = QStringLiteral("issuers where person_code = '%1'").arg(issuer);
        const QString securityRow = QStringLiteral("securities where security_id = %1").arg(id);
        if (fail) {
            // The database refuses a denominator that is not positive.
            securities.FieldByName(QStringLiteral("denominator")).SetAsInteger(-1);
            EXPECT_ANY_THROW(editor.UpdateBatch(&securities));
            EXPECT_EQ(count(issuerRow), 0);
            EXPECT_EQ(count(QStringLiteral("distribution_centers where distribution_center = 'SLF'")), 0);
            EXPECT_EQ(count(securityRow), 0);
            editor.CancelBatch(&securities);
            continue;
        }
        // Another workstation takes the proposed code before the save: the
        // issuer and the security get the next one.
        Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('%1', 'Чужой')").arg(issuer));
        // ISSR0006 gives "0006", then 6, then 7, padded back to "0007", so ISSR0007 is expected.
        // Four digits is a minimum width: 9999 would give ISSR10000.
        const QString next = QStringLiteral("ISSR%1").arg(issuer.right(4).toInt() + 1, 4, 10, QLatin1Char('0'));
        editor.UpdateBatch(&securities);
        EXPECT_EQ(Scalar(QStringLiteral("select short_name from issuers where person_code = '%1'").arg(next)).toString(),
                  QStringLiteral("Эмитент 'Новый'"));
        EXPECT_EQ(count(QStringLiteral("distribution_centers where distribution_center = 'SLF'")), 1);
        // arg() applies to the second literal alone, as securityRow already has its id filled in.
        // The % after SECR is not followed by a digit, so arg() leaves it as the SQL wildcard. The
        // match on the next issuer code shows that the security was moved to the new number along
        // with its issuer.
        EXPECT_EQ(count(securityRow + QStringLiteral(" and issuer_code = '%1' and dc = 'SLF' and security_c like 'SECR%'")
                            .arg(next)),
                  1);
        // After a successful save no issuer is left pending.
        EXPECT_TRUE(editor.FirstStepRows().InsertedIssuers().isEmpty());
    }
}

} // namespace
