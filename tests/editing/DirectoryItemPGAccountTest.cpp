// The editor of a pledgee's account in a registrar's transit document.
#include "editing/frames/DirectoryItemPGAccount.h"
#include "editing/frames/OrderDocBaseRules.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/ports/OpenDocParam.h"

#include "EditingTestSupport.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Without a pledgee the lookup has no SQL at all. Otherwise the values are bound in the order
// pledgee, schema, account type, while the arguments come as pledgee, type, schema: S' is passed
// second but bound last.
TEST(PledgeeAccountsLookupTest, NoPledgeeOffersNothingAndCodesAreBound)
{
    EXPECT_TRUE(PledgeeAccountsLookup(QString(), QStringLiteral("S"), QStringLiteral("X")).sql.isEmpty());
    const TBoundSql lookup =
        PledgeeAccountsLookup(QStringLiteral("O'B"), QStringLiteral("S'"), QStringLiteral("SCH'"));
    EXPECT_FALSE(lookup.sql.contains(QLatin1Char('\'') + QStringLiteral("O'B")));
    EXPECT_EQ(lookup.values, (std::vector<QVariant>{QStringLiteral("O'B"), QStringLiteral("SCH'"), QStringLiteral("S'")}));
}

// Gives pledgee ZLG three accounts that differ in type and schema, and Z'L one, so that each
// filter has something to leave out. The quote in Z'L checks that codes travel as values.
class DirectoryItemPGAccountTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Makes MYSCH the document's schema. Accounts of FORALL or MYSCH are then offered, while
        // ACC2, filed under OTHER, is not.
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("MYSCH"));
        AddPledgee("ZLG", 990001);
        AddPledgee("Z'L", 990002);
        AddAccount("ZLG", 990001, "ACC1", "S", "FORALL");
        AddAccount("ZLG", 990001, "ACC2", "D", "OTHER");
        AddAccount("ZLG", 990001, "ACC3", "D", "MYSCH");
        AddAccount("Z'L", 990002, "ACC9", "S", "FORALL");
    }

    void AddPledgee(const char* code, int id)
    {
        // The statement is put together as text, so a quote in the code is doubled: Z'L is written
        // as Z''L and stored as Z'L.
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id) values "
                            "('%1', 'Залогодержатель', 'Залогодержатель', %2)")
                 .arg(QString::fromUtf8(code).replace(QLatin1Char('\''), QStringLiteral("''")))
                 .arg(id));
    }

    void AddAccount(const char* person, int contragentId, const char* code, const char* type, const char* schema)
    {
        // The identifier type and the organisation are derived from the code, so a test can tell
        // whose values were copied: ACC3 gets I3 and Орг ACC3. The scheme name is null on purpose,
        // to show that a choice also clears an old one.
        Exec(QStringLiteral("insert into contragentaccounts (person_code, contragent_id, contragent_acc_id, "
                            "account_code, account_type, schema_type, id_type, organization, scheme_name) values "
                            "('%1', %2, %3, '%4', '%5', '%6', 'I%7', 'Орг %4', null)")
                 .arg(QString::fromUtf8(person).replace(QLatin1Char('\''), QStringLiteral("''")))
                 .arg(contragentId)
                 .arg(++m_accountId)
                 .arg(QString::fromUtf8(code), QString::fromUtf8(type), QString::fromUtf8(schema),
                      QString::fromUtf8(code).right(1)));
    }

    // An empty argument is stored as NULL through nullif. The id is fixed, so a test that needs a
    // second row must delete the first. OLD marks a scheme name that nobody has replaced yet.
    std::unique_ptr<TKVBBatchQuery> Row(const QString& personCode, const QString& accountType = QString())
    {
        Exec(QStringLiteral("insert into pg_account (pg_account_id, person_code, account_type, scheme_name) "
                            "values (990001, nullif('%1', ''), nullif('%2', ''), 'OLD')")
                 .arg(QString(personCode).replace(QLatin1Char('\''), QStringLiteral("''")), accountType));
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetSQLText(QStringLiteral("select * from pg_account where pg_account_id = 990001"));
        q->Open();
        return q;
    }

    // The account codes the account edit offers.
    static QStringList Offered(TfrmDirectoryItemPGAccount& editor)
    {
        // The enter handler is run by hand, as focus would run it, so that the lookup fits the
        // row's current pledgee and type.
        editor.cbAccountCodeEnter();
        QStringList codes;
        TDataSet* accounts = editor.edAccountCode->DictionarySQL();
        // With no pledgee there is no SQL to open, and the answer is an empty list.
        if (!accounts || editor.edAccountCode->SQLText().isEmpty())
            return codes;
        editor.edAccountCode->DictionarySQLOpen();
        for (accounts->First(); !accounts->Eof(); accounts->Next())
            codes << accounts->FieldByName(QStringLiteral("account_code")).AsString();
        // Sorted so that the expected lists do not depend on the order in which the query returns
        // the accounts.
        codes.sort();
        return codes;
    }

private:
    OpenDocument m_document{QStringLiteral("KVB000000000")};
    // Raised before use, so the first account of each test gets 990001.
    int m_accountId = 990000;
};

// For ZLG without a type, ACC1 passes as FORALL and ACC3 as MYSCH; adding type D leaves only ACC3,
// since ACC1 is of type S.
TEST_F(DirectoryItemPGAccountTest, ThePledgeesAccountsOfAllSchemasOrTheDocumentsAreOffered)
{
    struct Case
    {
        const char* pledgee;
        const char* accountType;
        QStringList offered;
    } cases[] = {
        {"", "", {}},
        {"ZLG", "", {QStringLiteral("ACC1"), QStringLiteral("ACC3")}},
        {"ZLG", "D", {QStringLiteral("ACC3")}},
        {"Z'L", "", {QStringLiteral("ACC9")}},
        // A typed code is a value: it matches no pledgee, whatever it says.
        {"X' OR '1'='1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pledgee);
        // Row() inserts the same id each time, so the previous case's row has to go first.
        Exec(QStringLiteral("delete from pg_account where pg_account_id = 990001"));
        // Declared before the editor, so the query outlives the editor bound to it.
        auto row = Row(QString::fromUtf8(c.pledgee), QString::fromUtf8(c.accountType));
        TfrmDirectoryItemPGAccount editor;
        editor.SetDataSet(row.get());
        EXPECT_EQ(Offered(editor), c.offered);
    }
}

TEST_F(DirectoryItemPGAccountTest, TheChosenAccountFillsTypeIdentifierTypeOrganisationAndScheme)
{
    auto row = Row(QStringLiteral("ZLG"));
    TfrmDirectoryItemPGAccount editor;
    editor.SetDataSet(row.get());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Счет контрагента"));
    EXPECT_EQ(editor.edAccountType->CaptionDialog, QStringLiteral("Типы счетов"));

    editor.cbAccountCodeEnter();
    editor.edAccountCode->SetText(QStringLiteral("ACC3"));
    // The code must be found in the lookup first, since the values copied below come from the
    // account it found.
    ASSERT_TRUE(editor.edAccountCode->Found());
    // Typing alone fills nothing; a choice does.
    EXPECT_EQ(row->FieldByName(QStringLiteral("scheme_name")).AsString(), QStringLiteral("OLD"));
    // Calls the handler directly with the reason a choice in the dialog would give, so no dialog
    // has to open.
    editor.edAccountCodeCodeChange(editor.edAccountCode, ccAfterDialog);

    EXPECT_EQ(row->FieldByName(QStringLiteral("account_type")).AsString(), QStringLiteral("D"));
    EXPECT_EQ(row->FieldByName(QStringLiteral("code_type")).AsString(), QStringLiteral("I3"));
    EXPECT_EQ(row->FieldByName(QStringLiteral("organization")).AsString(), QStringLiteral("Орг ACC3"));
    // The account's null scheme name replaces OLD and reads back as an empty string.
    EXPECT_EQ(row->FieldByName(QStringLiteral("scheme_name")).AsString(), QString());
}

TEST_F(DirectoryItemPGAccountTest, OkLeavesTheRowInEditingSoThatTheCallerWritesIt)
{
    auto row = Row(QStringLiteral("ZLG"), QStringLiteral("S"));
    row->Edit();
    // The code and its type match the stored ACC1, and the row is of type S like that account, so
    // OK has a consistent row to accept.
    row->FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("ACC1"));
    row->FieldByName(QStringLiteral("code_type")).SetAsString(QStringLiteral("I1"));
    row->Post();
    ASSERT_EQ(row->State(), dsBrowse);
    TfrmDirectoryItemPGAccount editor;
    editor.SetDataSet(row.get());
    // EditItem does not return until the editor closes, so the click is queued beforehand and runs
    // once events are processed. If OK leaves the editor open, the qualified done() closes it,
    // bypassing any override; the test then fails on the result instead of hanging.
    QTimer::singleShot(0, [&editor] {
        editor.btOk->click();
        if (editor.isVisible())
            editor.QDialog::done(QDialog::Rejected);
    });

    EXPECT_TRUE(editor.EditItem());
    // The row was in dsBrowse before the call: the editor put it into editing and left the Post to
    // the caller.
    EXPECT_EQ(row->State(), dsEdit);
}

} // namespace
