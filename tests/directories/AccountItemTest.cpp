// The depo account of a client of the directory of owners, with the
// documents of its tax exemptions.
#include "directories/items/AccountItem.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/OwnerListData.h"
#include "directories/items/TaxExemptionItem.h"
#include "directories/requisites/CustomList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "OwnerListTestSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Client 9101 of the given kind with account 9201 ("01", code S1, two
// exemptions) and account 9202 (code S2, none).
class AccountItemTest : public OwnerListTest
{
protected:
    void SetUp() override
    {
        OwnerListTest::SetUp();
        // A fatal failure or a skip inside the base set-up returns from that function alone, so
        // this one has to ask for the outcome itself before it runs SQL of its own.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These are the two codes Open gives to exemptions 9301 and 9302. The name of "01" is the
        // text the exemption list is later expected to show.
        AddDictionaryRows("TAXD", {{"01", "Справка"}, {"02", "Заявление"}});
        // The account types of the depository, for the exchange version the
        // lookup of a natural person reads.
        int order = 0;
        // The first arg fills all three %1 marks with the code and the second fills %2 with the
        // running order, so "09" is stored as type "09", named "Тип 09", with display order 4.
        for (const char* code : {"01", "02", "03", "09", "10"})
            Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                                "display_order, in_use, schema_type, version) values ('ACCT', '%1', '%1', 'Тип %1', "
                                "%2, 'Y', 'PARTAD', 'FCDR_13_01')")
                     .arg(QString::fromLatin1(code))
                     .arg(++order));
    }

    void Open(const QString& personType)
    {
        // The rows are inserted before the TDBOwnerList is built over the same database. The ids
        // are fixed, so a test that calls Open twice must delete them in between.
        AddOwner(9101, QStringLiteral("ZA1"), personType);
        AddAccount(9201, 9101, QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("Y"));
        AddAccount(9202, 9101, QString(), QStringLiteral("S2"));
        AddTaxExemption(9301, 9201, QStringLiteral("01"));
        AddTaxExemption(9302, 9201, QStringLiteral("02"));
        data = std::make_unique<TDBOwnerList>(db());
        // The global takes a raw pointer and the fixture keeps the ownership. It has to be set
        // back to nullptr before data is released, or it would point at a destroyed object.
        SetCurrentDBOwnerList(data.get());
        ASSERT_TRUE(data->tblOwners()->Locate(QStringLiteral("owner_list_id"), 9101));
    }
    void TearDown() override
    {
        // The editor is bound to a dataset that belongs to data, so it goes first. The global
        // pointer is cleared next, then data is released, and the base cleans up last.
        editor.reset();
        SetCurrentDBOwnerList(nullptr);
        data.reset();
        OwnerListTest::TearDown();
    }

    // The editor over the account, as the account list shows it.
    TfrmAccountItem& Edit(int accountId)
    {
        TKVBBatchQuery& accounts = *data->tblAccount();
        EXPECT_TRUE(accounts.Locate(QStringLiteral("owner_account_id"), accountId));
        // The row enters the edit state before the editor is bound. Set and the editor's own
        // writes rely on that state, and a test that goes through several cases ends it with
        // Cancel.
        accounts.Edit();
        editor = std::make_unique<TfrmAccountItem>();
        editor->SetDataSet(&accounts);
        return *editor;
    }
    void Set(const char* field, const QString& value)
    {
        // Writes to the current row directly, past the editor's controls. Edit must have located
        // the account first, since the row is whichever one the table stands on.
        data->tblAccount()->FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }
    QString Get(const char* field) { return data->tblAccount()->FieldByName(QString::fromLatin1(field)).AsString(); }
    QStringList Check()
    {
        // The checker is shared by the whole program, so a new run is begun before the editor
        // reports into it. What Reported returns then belongs to this check.
        OrderSyntaxChecker().BeginChecking();
        editor->SyntaxCheck();
        return Reported();
    }
    // The codes the type lookup offers.
    QStringList OfferedTypes()
    {
        // Runs the lookup's own SQL against the test database instead of opening its dialog. A
        // statement the database refuses fails the test and is printed in full.
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(editor->edAccountType->SQLText())) << editor->edAccountType->SQLText().toStdString();
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString().trimmed();
        return codes;
    }

    // Members are destroyed in reverse order of declaration, so the editor, declared after data,
    // is still released before it if TearDown has not done so.
    std::unique_ptr<TDBOwnerList> data;
    std::unique_ptr<TfrmAccountItem> editor;
};

TEST_F(AccountItemTest, TheAccountNumberMustBeGivenAndUniqueWithinTheClient)
{
    Open(QStringLiteral("LEGL"));
    Edit(9202);
    // Account 9201 of the same client already has S1, so 9202 cannot take it. S3 further down is
    // used by neither account and passes with an empty text.
    Set("account_code", QStringLiteral("S1"));
    // The comparison is exact: the duplicate message comes with a trailing carriage return, the
    // missing-number message below without one.
    EXPECT_EQ(editor->ValidCheck(), sAccountKeyError + QStringLiteral("\r"));
    Set("account_code", QString());
    EXPECT_EQ(editor->ValidCheck(), sAccountCodeMissing);
    Set("account_code", QStringLiteral("S3"));
    EXPECT_EQ(editor->ValidCheck(), QString());
}

TEST_F(AccountItemTest, ANaturalPersonsAccountTakesOnlyTheOwnersTypesAndStartsAsOne)
{
    struct Case
    {
        const char* personType;
        QString emptyTypeBecomes;
        QStringList offered;
    };
    // Account 9202 is stored without a type. For INDV binding the editor turns that into "01",
    // while for LEGL it stays empty and all five types are offered.
    for (const Case& c : {Case{"INDV", QStringLiteral("01"), {"01", "03", "09"}},
                          Case{"LEGL", QString(), {"01", "02", "03", "09", "10"}}}) {
        SCOPED_TRACE(c.personType);
        Open(QString::fromLatin1(c.personType));
        Edit(9202);
        EXPECT_EQ(Get("account_type"), c.emptyTypeBecomes);
        const QStringList offered = OfferedTypes();
        // Each code is compared in both directions, so for INDV the lookup must offer "01", "03"
        // and "09" and must also leave out "02" and "10".
        for (const QString& code : {"01", "02", "03", "09", "10"})
            EXPECT_EQ(offered.contains(code), c.offered.contains(code)) << code.toStdString();
        // The flags an account must have are filled.
        EXPECT_EQ(Get("transfer_income"), QStringLiteral("N"));
        EXPECT_EQ(Get("tax_concession"), QStringLiteral("N"));
        // The next pass calls Open again with the same ids, so the objects are released here in
        // the order TearDown uses, before their rows are deleted.
        editor.reset();
        SetCurrentDBOwnerList(nullptr);
        data.reset();
        // Exemptions refer to accounts and accounts to the owner, so the rows are deleted from the
        // innermost table outwards.
        Exec(QStringLiteral("delete from rd_tax_exemption where owner_account_id in (9201, 9202)"));
        Exec(QStringLiteral("delete from rd_owner_account where owner_list_id = 9101"));
        Exec(QStringLiteral("delete from rd_owner_list where owner_list_id = 9101"));
    }
}

// Outside a trust account the object's edit is disabled and emptied, and a
// row that names one anyway fails the check.
TEST_F(AccountItemTest, TheTrustObjectIsNamedOnlyForATrustAccount)
{
    Open(QStringLiteral("LEGL"));
    struct Case
    {
        const char* type;
        bool refused;
    };
    // Type "01" is not a trust account, so naming an object is an error and the edit becomes
    // read-only. Type "03" is one, and the name is kept.
    for (const Case& c : {Case{"01", true}, Case{"03", false}}) {
        SCOPED_TRACE(c.type);
        Edit(9202);
        Set("account_type", QString::fromLatin1(c.type));
        Set("object_name", QStringLiteral("Паевой фонд"));
        // The check has to run before RefreshChecks. The refresh empties the object name of a
        // non-trust account, and after that there would be no name left to refuse.
        OrderSyntaxChecker().BeginChecking();
        editor->Checks().CheckAll(editor.get());
        EXPECT_EQ(OrderSyntaxChecker().ListError().Count() > 0, c.refused) << Reported().join(QLatin1Char('|')).toStdString();
        editor->RefreshChecks();
        EXPECT_EQ(Get("object_name").isEmpty(), c.refused);
        EXPECT_EQ(editor->DBEdit3->ReadOnly(), c.refused);
        // Drops the type and the object name, so the next case starts from the stored row again.
        data->tblAccount()->Cancel();
    }
}

TEST_F(AccountItemTest, TaxExemptionsNeedADocumentOnlyWhileFlagged)
{
    Open(QStringLiteral("LEGL"));
    struct Case
    {
        int account;
        const char* flag;
        bool missing;
    };
    // Account 9202 has no exemption documents, so the flag alone decides: "Y" reports the missing
    // document and "N" does not. Account 9201 is flagged too, but its two documents satisfy the
    // check.
    for (const Case& c : {Case{9202, "Y", true}, Case{9202, "N", false}, Case{9201, "Y", false}}) {
        SCOPED_TRACE(c.account);
        Edit(c.account);
        Set("tax_concession", QString::fromLatin1(c.flag));
        EXPECT_EQ(Check().contains(sTaxExemptionDocumentMissing), c.missing);
        data->tblAccount()->Cancel();
    }
}

TEST_F(AccountItemTest, ClearingTheFlagDeletesTheDocumentsOnlyWhenTheUserInsists)
{
    Open(QStringLiteral("LEGL"));
    struct Case
    {
        int answer;
        const char* flag;
        int documents;
    };
    // The order of the cases matters, since nothing is restored between them. "No" comes first and
    // must leave both documents for the second pass, where "Yes" deletes them.
    for (const Case& c : {Case{IDNO, "Y", 2}, Case{IDYES, "N", 0}}) {
        SCOPED_TRACE(c.answer);
        Edit(9201);
        ASSERT_EQ(data->tblTaxExemption()->RecordCount(), 2);
        // The question is asked inside TaxExemptionClicked, so the answer has to be waiting before
        // the call. The handler is called by hand because setChecked does not emit clicked.
        messages.Answer(c.answer);
        editor->cbTaxExemption->setChecked(false);
        editor->TaxExemptionClicked(false);
        EXPECT_EQ(messages.Texts().last(), sTaxExemptionClearQuestion);
        // After "No" the field is still "Y" although the box was unchecked just before, so the
        // refusal also undoes the change of the flag.
        EXPECT_EQ(Get("tax_concession"), QString::fromLatin1(c.flag));
        EXPECT_EQ(data->tblTaxExemption()->RecordCount(), c.documents);
        EXPECT_EQ(editor->frmTaxExemption->isEnabled(), c.documents > 0);
    }
    // Up to here the deletion was seen in the dataset. UpdateChange is followed by a count in the
    // table itself, which must find no exemption of the account.
    data->UpdateChange();
    EXPECT_EQ(Count(QStringLiteral("rd_tax_exemption where owner_account_id = 9201")), 0);
}

TEST_F(AccountItemTest, TheExemptionListNamesACodeUnlessTheRowClarifiesIt)
{
    Open(QStringLiteral("LEGL"));
    Edit(9201);
    // With no clarification the name is looked up by the code, so "01" gives "Справка". A
    // clarification in the row takes precedence over the dictionary.
    EXPECT_EQ(editor->TaxExemptionName(QStringLiteral("01"), QString()), QStringLiteral("Справка"));
    EXPECT_EQ(editor->TaxExemptionName(QStringLiteral("01"), QStringLiteral("Своя")), QStringLiteral("Своя"));
    // The grid's text of the row and the value the item editor binds differ.
    TField& name = data->tblTaxExemption()->FieldByName(QStringLiteral("tax_exemption_name"));
    // The stored name is empty. The grid shows the dictionary's name through DisplayText, while
    // Text stays empty, so an editor bound to it does not take "Справка" for the row's own
    // clarification.
    EXPECT_EQ(name.DisplayText(), QStringLiteral("Справка"));
    EXPECT_EQ(name.Text(), QString());
}

// The owner-list document's exemption list runs its check with the flag
// set: the editor then works on the document's fields.
TEST_F(AccountItemTest, TheExemptionEditorTakesTheDocumentsFieldsWhileItsListChecks)
{
    struct Case
    {
        bool running;
        const char *code, *name;
        int nameLength;
    };
    for (const Case& c : {Case{false, "tax_exemption", "tax_exemption_name", 60},
                          Case{true, "tax_document_type_code", "narrative", 60}}) {
        SCOPED_TRACE(c.running);
        TKVBBatchQuery rows(db());
        // The id -1 matches no row: the query supplies just the columns of the table, and Append
        // then makes the blank row the editor is bound to.
        rows.SetSQLText(c.running ? QStringLiteral("select * from ol_tax_exempts where ol_tax_exempt_id = -1")
                                  : QStringLiteral("select * from rd_tax_exemption where tax_exemption_id = -1"));
        rows.Open();
        rows.Append();
        // The flag is global and has to be set before the item is built and bound. It is cleared
        // right after, and the expectations show that the item keeps the field names chosen while
        // binding.
        SetOwnerListTaxExemptCheckRunning(c.running);
        TfrmTaxExemptionItem item;
        item.SetDataSet(&rows);
        SetOwnerListTaxExemptCheckRunning(false);
        EXPECT_EQ(item.edTaxExemption->DataField(), QString::fromLatin1(c.code));
        EXPECT_EQ(item.edTaxExemptionName->DataField(), QString::fromLatin1(c.name));
        EXPECT_EQ(item.edTaxExemptionName->maxLength(), c.nameLength);
        EXPECT_EQ(item.edComment->DataField(), QStringLiteral("comment"));
        rows.Cancel();
    }
}

} // namespace
