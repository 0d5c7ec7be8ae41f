// The clients of nominee holders in a registrar transit document's body row.
#include "editing/frames/InfoClientsND.h"

#include "core/data/KVBClientDataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/OrderDocBaseRules.h"

#include "EditingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each requirement becomes "field:caption" in the order the rule returned it, so one string
// comparison checks the fields, their captions and their order together.
QStringList Fields_InfoClientsNDTest(const std::vector<TInfoClientsNDRequirement>& required)
{
    QStringList fields;
    for (const TInfoClientsNDRequirement& r : required)
        fields << r.field + QLatin1Char(':') + r.caption;
    return fields;
}

TEST(InfoClientsNDRulesTest, LowerLevelsRequireTheLevelsAboveThem)
{
    // A value at the second level asks for three things: the first level's account, then the
    // second level's name and account. The third level only adds its own two at the end, so all3
    // is all2 with two more entries.
    const QString all2 = QStringLiteral("exp_account_nd:Номер счета,exp_name_second:Наименование,"
                                        "exp_account_nd_second:Номер счета");
    const QString all3 = all2 + QStringLiteral(",exp_name_tertiary:Наименование,exp_account_nd_tertiary:Номер счета");
    // The inputs are the names and accounts of levels two and three. Strings of spaces count as
    // empty, as the second row shows. One filled value is enough: "ACC-3" alone gives all five
    // entries of all3, including the second level's name and account, which are empty in that row.
    const struct
    {
        const char* name2;
        const char* account2;
        const char* name3;
        const char* account3;
        QString required;
    } cases[] = {
        {"", "", "", "", QString()},
        {"  ", " ", "", "  ", QString()},
        {"Депозитарий", "", "", "", all2},
        {"", "ACC-2", "", "", all2},
        {"", "", "", "ACC-3", all3},
        {"", "", "Третий", "", all3},
        {"Депозитарий", "ACC-2", "Третий", "ACC-3", all3},
    };
    for (const auto& c : cases) {
        // The four inputs joined by "|" name the failing row, and they keep blank values visible.
        SCOPED_TRACE(std::string(c.name2) + "|" + c.account2 + "|" + c.name3 + "|" + c.account3);
        EXPECT_EQ(Fields_InfoClientsNDTest(InfoClientsNDRequirements(QStringLiteral("exp"), QString::fromUtf8(c.name2),
                                                   QString::fromUtf8(c.account2), QString::fromUtf8(c.name3),
                                                   QString::fromUtf8(c.account3)))
                      .join(QLatin1Char(',')),
                  c.required);
    }
    // The credit group names its own columns.
    EXPECT_EQ(Fields_InfoClientsNDTest(InfoClientsNDRequirements(QStringLiteral("inc"), QString(), QString(), QString(),
                                               QStringLiteral("A")))
                  .first(),
              QStringLiteral("inc_account_nd:Номер счета"));
    EXPECT_TRUE(InfoClientsNDAccountsLookup(QString()).sql.isEmpty()) << "no holder, no accounts offered";
}

// Binds a shown frame to a one-row dataset in memory, while the holders and accounts it looks up
// come from the test database. Tests drive the frame's edits or the row, then read the outcome
// back through Required() and Offered().
class InfoClientsNDTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here before the inserts run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Holders with apostrophes in their codes and names, each with accounts.
        Exec(QStringLiteral(
            "insert into contragents (person_code, short_name, name, contragent_id) values "
            "('ND1', 'Первый', 'Депозитарий «Первый»', 991001), ('N''D2', 'Второй', 'Депозитарий д''Артаньяна', 991002);"
            "insert into contragentaccounts (person_code, contragent_id, contragent_acc_id, account_code, account_type) "
            "values ('ND1', 991001, 991001, 'A-11', 'S'), ('ND1', 991001, 991002, 'A-12', 'D'), "
            "('N''D2', 991002, 991003, 'A-21', 'S')"));
        // QVariantList(n) holds n invalid variants, one for each field, so the row starts without
        // values.
        m_body = MakeDataSet(InfoClientsNDFields(), {QVariantList(InfoClientsNDFields().size())});
        // The row is put into edit state once, because tests assign to its fields without calling
        // Edit themselves.
        m_body->Edit();
        // The checks mark the controls a shown form holds.
        m_frame.show();
        m_frame.SetDataSet(m_body.get());
    }

    // Walks the frame's field list and not the checks, so the result follows the field order
    // whatever the order in which requirements were set. Expected lists must keep that order.
    QStringList Required()
    {
        QStringList fields;
        for (const QString& field : InfoClientsNDFields())
            if (m_frame.Checks().CheckIsDefine(field, ctRequired))
                fields << field;
        return fields;
    }

    QStringList Offered(TDBCodeEdit* account)
    {
        // The lookup is prepared anew on each call, since a test may have changed the holder after
        // the previous one.
        m_frame.InitializeAccountEdit(account);
        QStringList codes;
        // An edit without a holder is left with an empty statement, which must not be opened; the
        // result is then an empty list, the same as for a holder without accounts.
        TDataSet* accounts = account->DictionarySQL();
        if (!accounts || account->SQLText().isEmpty())
            return codes;
        account->DictionarySQLOpen();
        for (accounts->First(); !accounts->Eof(); accounts->Next())
            codes << accounts->FieldByName(QStringLiteral("account_code")).AsString();
        codes.sort();
        return codes;
    }

    // Declared before the frame, which keeps a pointer to it: members are destroyed in reverse
    // order, so the frame goes first.
    std::unique_ptr<TKVBClientDataSet> m_body;
    TfrmInfoClientsND m_frame;
};

// Setting the text of an edit must be enough to refresh the requirements, so UpdateRequiredChecks
// is not called here. One third-level account gives 1 + 2 + 2 = 5 required fields.
TEST_F(InfoClientsNDTest, ALevelThreeAccountAloneBringsFiveRequirementsAndClearingItRemovesThem)
{
    EXPECT_TRUE(Required().isEmpty());
    m_frame.ceExpAccountTertiary->SetText(QStringLiteral("ACC-3"));
    EXPECT_EQ(Required(), (QStringList{QStringLiteral("exp_account_nd"), QStringLiteral("exp_name_second"),
                                       QStringLiteral("exp_account_nd_second"), QStringLiteral("exp_name_tertiary"),
                                       QStringLiteral("exp_account_nd_tertiary")}));
    EXPECT_TRUE(m_frame.ceExpAccount->Required()) << "the edit is marked";
    EXPECT_FALSE(m_frame.ceIncAccount->Required()) << "the other group is left alone";

    m_frame.ceExpAccountTertiary->SetText(QString());
    EXPECT_TRUE(Required().isEmpty());
    EXPECT_FALSE(m_frame.ceExpAccount->Required());

    // A name of the credit group's second level.
    m_frame.mIncNameSecond->setPlainText(QStringLiteral("Депозитарий"));
    // Three fields, 1 + 2, because the name is at the second level. No "exp" field is left over
    // from the step before.
    EXPECT_EQ(Required(), (QStringList{QStringLiteral("inc_account_nd"), QStringLiteral("inc_name_second"),
                                       QStringLiteral("inc_account_nd_second")}));
}

TEST_F(InfoClientsNDTest, IsFilledAndDeletingTheBlock)
{
    EXPECT_FALSE(m_frame.IsFilled());
    m_frame.mExpNameTertiary->setPlainText(QStringLiteral("   "));
    m_frame.ceIncAccount->SetText(QStringLiteral("  "));
    EXPECT_FALSE(m_frame.IsFilled()) << "blanks are no clients";

    // The values go straight into the row, past the edits, so the requirements have to be
    // recalculated by the explicit call that follows.
    for (const QString& field : InfoClientsNDFields())
        m_body->FieldByName(field).SetAsString(QStringLiteral("X"));
    m_frame.UpdateRequiredChecks();
    EXPECT_TRUE(m_frame.IsFilled());
    // Both groups are filled down to the third level, and each one requires five fields.
    EXPECT_EQ(Required().size(), 10);

    m_frame.DeleteInfoClientsNDBlock();
    for (const QString& field : InfoClientsNDFields())
        EXPECT_TRUE(m_body->FieldByName(field).IsNull()) << field.toStdString();
    EXPECT_FALSE(m_frame.IsFilled());
    EXPECT_TRUE(Required().isEmpty());

    // A frame that never got a dataset must answer both calls; the deletion has no expectation
    // beyond returning normally.
    TfrmInfoClientsND unbound;
    EXPECT_FALSE(unbound.IsFilled()) << "no dataset";
    unbound.DeleteInfoClientsNDBlock();
}

TEST_F(InfoClientsNDTest, ANameStaysOneLineWithinItsColumn)
{
    // The pair "\r\n" turns into a single space, not two.
    m_frame.mIncNameTertiary->setPlainText(QStringLiteral("Депозитарий\r\nвторой строкой"));
    EXPECT_EQ(m_frame.mIncNameTertiary->toPlainText(), QStringLiteral("Депозитарий второй строкой"));
    // Of 300 characters the first 254 may stay; the rest is cut when the text is set.
    m_frame.mIncNameTertiary->setPlainText(QString(300, QLatin1Char('N')));
    EXPECT_EQ(m_frame.mIncNameTertiary->toPlainText().size(), 254);
}

// An account longer than its column would only fail when the document is saved.
TEST_F(InfoClientsNDTest, AnAccountEditTakesNoMoreThanItsColumnHolds)
{
    for (TDBCodeEdit* edit : {m_frame.ceExpAccount, m_frame.ceExpAccountSecond, m_frame.ceExpAccountTertiary})
        EXPECT_EQ(edit->MaxLength(), 35) << edit->objectName().toStdString();
}

TEST_F(InfoClientsNDTest, AccountsAreThoseOfTheLevelsHolder)
{
    EXPECT_TRUE(Offered(m_frame.ceExpAccount).isEmpty()) << "no first-level holder";
    EXPECT_TRUE(Offered(m_frame.ceExpAccountSecond).isEmpty()) << "no holder chosen yet";

    // PersonCode is the holder of the first level, while the lower levels read the code edits
    // beside them. Both of ND1's accounts are offered although their types differ, 'S' and 'D'.
    m_frame.PersonCode = QStringLiteral("ND1");
    EXPECT_EQ(Offered(m_frame.ceExpAccount), (QStringList{QStringLiteral("A-11"), QStringLiteral("A-12")}));
    EXPECT_TRUE(Offered(m_frame.ceExpAccountSecond).isEmpty()) << "the second level has a holder of its own";

    // A code with an apostrophe is a value, never a part of the statement.
    m_frame.edExpPersonCodeSecond->SetText(QStringLiteral("N'D2"));
    EXPECT_EQ(Offered(m_frame.ceExpAccountSecond), QStringList{QStringLiteral("A-21")});
    EXPECT_TRUE(Offered(m_frame.ceIncAccountSecond).isEmpty()) << "the other group's holder is apart";
    // Pasted into the SQL text, this code would make the condition true for every row and accounts
    // would appear. Compared as a value it matches no holder, so the list stays empty.
    m_frame.edIncPersonCodeTertiary->SetText(QStringLiteral("X' or '1'='1"));
    EXPECT_TRUE(Offered(m_frame.ceIncAccountTertiary).isEmpty());
}

TEST_F(InfoClientsNDTest, AFoundHolderBringsItsNameUnlessReadOnly)
{
    m_frame.edExpPersonCodeSecond->SetText(QStringLiteral("N'D2"));
    // Asserted, since the name expected below can only come from a successful lookup.
    ASSERT_TRUE(m_frame.edExpPersonCodeSecond->Found());
    EXPECT_EQ(m_body->FieldByName(QStringLiteral("exp_name_second")).AsString(),
              QStringLiteral("Депозитарий д'Артаньяна"));
    EXPECT_EQ(m_body->FieldByName(QStringLiteral("exp_person_code_second")).AsString(), QStringLiteral("N'D2"));

    m_frame.edIncPersonCodeSecond->SetText(QStringLiteral("NONE"));
    EXPECT_TRUE(m_body->FieldByName(QStringLiteral("inc_name_second")).IsNull()) << "an unknown code brings nothing";

    m_frame.SetReadOnly(true);
    // ND1 does exist in the directory, so the missing name comes from the read-only state and not
    // from a failed lookup.
    m_frame.edExpPersonCodeTertiary->SetText(QStringLiteral("ND1"));
    EXPECT_TRUE(m_body->FieldByName(QStringLiteral("exp_name_tertiary")).IsNull());
}

} // namespace
