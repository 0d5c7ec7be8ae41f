// The later payment requisite dialog on the program's database: its check
// by the destination ("08" one line, "RUB" only for "10" and there against
// the account, "09" a balance account), the red warning of a destination the
// directory does not know, the settlement centre's bank filled from its BIK,
// and Cancel giving an existing set back.
#include "pages/orders-accounts/payments/PaymentRequisitions2.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/RubleRequisitions3.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/payments/PaymentReqForm2Rules.h"

#include "../editing/PayReqSecSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Tests the later payment requisite dialog and its syntax check on real rows. Store writes one
// requisite set with its lines for document 990001 and opens both tables into the fixture's
// queries. Check then runs the rules over those queries and reads the messages back from the
// shared order checker, while the dialog tests bind the same queries to a form. Because form and
// test share the query objects, a value set through one is seen by the other. The directory rows
// inserted by SetUp must exist before a check runs.
class PaymentReqForm2Test : public PayReqSecDatabaseTest
{
protected:
    void SetUp() override
    {
        PayReqSecDatabaseTest::SetUp();
        // A skip or a fatal failure in the base set-up only leaves that function, so without this
        // test the inserts below would still run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddDestination(QStringLiteral("08"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("0"));
        // RUB may already be in the directory, where the insert does nothing, so the update forces
        // its central bank code to 643 either way. The balance accounts are cut down to 40702
        // alone, which makes 99999 unknown and 40702 known in the cases for "09".
        Exec(QStringLiteral("insert into range_bank_cur (currency_code, destination) values ('RUB', '10'), "
                            "('USD', '10');"
                            "insert into currencies (currency_code, name, central_bank_code) values "
                            "('RUB', 'Рубль', '643') on conflict do nothing;"
                            "update currencies set central_bank_code = '643' where currency_code = 'RUB';"
                            "delete from display_values where group_id = 'balance_accounts';"
                            "insert into display_values (group_id, field_name, field_value, display_value, in_use) "
                            "values ('balance_accounts', 'acc', '40702', '', 'Y')"));
    }

    // One set of document 990001 with the given lines' depo accounts.
    void Store(const QString& set, const QStringList& accounts)
    {
        // The set is raw SQL for the six columns from prop_curr to ow_b_swift, so the caller
        // writes the quotes and nulls itself. The old rows go first, because one test calls this
        // in a loop with the same document number.
        Exec(QStringLiteral("delete from o07_payment_req where doc_id = 990001;"
                            "delete from o07_pay_req_sec where doc_id = 990001;"
                            "insert into o07_payment_req (doc_id, pay_req_id, prop_curr, currency_c, bank_bic, "
                            "pay_accoun, ow_acc, ow_b_swift) values (990001, 1, %1)")
                 .arg(set));
        // The counter is raised before use, so the lines are numbered from 1.
        int line = 0;
        for (const QString& account : accounts)
            Exec(QStringLiteral("insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c, "
                                "security_c) values (990001, 1, %1, '%2', 'TSEC1')")
                     .arg(++line)
                     .arg(account));
        // Opened after the inserts so that the queries hold the new rows. The former queries are
        // destroyed here, so a reference to them must not be kept across a call.
        sets = OpenRows(QStringLiteral("select * from o07_payment_req where doc_id = 990001"));
        lines = OpenRows(QStringLiteral("select * from o07_pay_req_sec where doc_id = 990001"));
    }

    std::unique_ptr<TKVBBatchQuery> OpenRows(const QString& sql)
    {
        auto query = std::make_unique<TKVBBatchQuery>(db());
        query->SetSQLText(sql);
        query->Open();
        return query;
    }

    QStringList Check(TBankPropType kind, const QString& destination)
    {
        // The checker is shared. The third case expects the absence of a message the second one
        // reported, so each run has to start a new list.
        OrderSyntaxChecker().BeginChecking();
        // The document number and the set number 1 must match what Store has written.
        CheckPaymentReqForm2(kind, destination, 990001, *lines, *sets, 1);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << info.Description;
        return texts;
    }

    std::unique_ptr<TKVBBatchQuery> sets;
    std::unique_ptr<TKVBBatchQuery> lines;
};

TEST_F(PaymentReqForm2Test, TheCheckWeighsTheSetByItsDestination)
{
    struct Case
    {
        // Values in the order prop_curr, currency_c, bank_bic, pay_accoun, ow_acc, ow_b_swift.
        const char* set;
        int lines;
        TBankPropType kind;
        const char* destination;
        QString text;
        bool found;
    } cases[] = {
        {"'C', 'USD', null, null, 'ACC1', 'CHASUS33'", 2, bptCurrency, "08", PaymentReqForm2OneLineText("08"), true},
        {"'C', 'RUB', null, null, 'ACC1', 'CHASUS33'", 1, bptCurrency, "06", PaymentReqForm2RubleCurrencyText(), true},
        {"'C', 'RUB', null, null, '40702810900000000001', 'CHASUS33'", 1, bptCurrency, "10",
         PaymentReqForm2RubleCurrencyText(), false},
        {"'C', 'RUB', null, null, '40702810900000000001', 'CHASUS33'", 1, bptCurrency, "10",
         PaymentReqForm2AccountCurrencyText(), false},
        {"'C', 'RUB', null, null, '40702840900000000001', 'CHASUS33'", 1, bptCurrency, "10",
         PaymentReqForm2AccountCurrencyText(), true},
        {"'R', 'RUB', '044525225', '99999810900000000001', null, null", 1, bptRuble, "09",
         PaymentReqForm2BalanceAccountText(QStringLiteral("99999")), true},
        {"'R', 'RUB', '044525225', '40702810900000000001', null, null", 1, bptRuble, "09",
         PaymentReqForm2BalanceAccountText(QStringLiteral("40702")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.text.toStdString());
        QStringList accounts;
        // The first line gets the paying account and a second one the other account. Two lines are
        // what breaks "08" in the first case.
        for (int i = 0; i < c.lines; ++i)
            accounts << (i ? kClientOtherAccount : kClientPayAccount);
        Store(QString::fromUtf8(c.set), accounts);
        const QStringList texts = Check(c.kind, QString::fromLatin1(c.destination));
        // Looks for the one message and ignores the rest, as a set may break other rules at the
        // same time.
        EXPECT_EQ(texts.contains(c.text), c.found) << texts.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(PaymentReqForm2Test, AnUnknownDestinationIsShownInRedAndTheSettlementCentreFillsItsBank)
{
    // "ZZ" is not among the destinations added, and setting it is enough for the warning; no rows
    // are bound to this form.
    TPaymentReqForm2 unknown;
    unknown.SetDestination(QStringLiteral("ZZ"));
    EXPECT_FALSE(unknown.DestinationKnown());
    EXPECT_EQ(unknown.edDestinationName->text(), PaymentReqForm2UnknownDestination());
    EXPECT_EQ(unknown.edDestinationName->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_TRUE(unknown.edDestinationName->font().bold());

    Exec(QStringLiteral("insert into settlements_centres (bank_name, bank_city, bank_bic, bank_corr) values "
                        "('РЦ ОРЦБ', 'Москва', '044583505', '30105810100000000505')"));
    // The bank columns start as null, so the name, city and account found at the end can only come
    // from the settlement centre inserted above.
    Store(QStringLiteral("'R', 'RUB', null, null, null, null"), {kClientPayAccount});
    TPaymentReqForm2 dialog;
    dialog.SetRequisitionType(bptRuble);
    dialog.SetDestination(QStringLiteral("09"));
    dialog.Bind(*sets, *lines, 990001, 1, 1);
    EXPECT_TRUE(dialog.DestinationKnown());
    sets->Edit();
    // Setting the text does not emit editingFinished in Qt, so the test writes the edit and the
    // field and then emits the signal itself, as leaving the edit would.
    dialog.frmRubleReq->edBankBIC->setText(QStringLiteral("044583505"));
    sets->FieldByName(QStringLiteral("bank_bic")).SetAsString(QStringLiteral("044583505"));
    emit dialog.frmRubleReq->edBankBIC->editingFinished();
    EXPECT_EQ(sets->FieldByName(QStringLiteral("bank_name")).AsString(), QStringLiteral("РЦ ОРЦБ"));
    EXPECT_EQ(sets->FieldByName(QStringLiteral("bank_city")).AsString(), QStringLiteral("Москва"));
    EXPECT_EQ(sets->FieldByName(QStringLiteral("bank_corr")).AsString(), QStringLiteral("30105810100000000505"));
}

// Cancel of an existing set gives its values and exactly its lines back.
TEST_F(PaymentReqForm2Test, CancelGivesAnExistingSetItsValuesAndLinesBack)
{
    Store(QStringLiteral("'C', 'USD', null, null, 'ACC1', 'CHASUS33'"), {kClientPayAccount, kClientOtherAccount});
    TParamStore params;
    params.SetPBNI(QStringLiteral("DocId"), 990001);
    params.SetPBNB(QStringLiteral("ReadOnly"), false);
    params.SetPBNS(QStringLiteral("Destination"), QStringLiteral("06"));
    bool modified = false;
    int counter = 2;
    QString caption;
    // Registered before the dialog opens, because the call below returns only once the dialog is
    // closed. One field is changed and one line deleted, so Cancel has both a value and a row to
    // restore.
    WhenShown<TPaymentReqForm2>(
        [&](TPaymentReqForm2& dialog) {
            caption = dialog.windowTitle();
            sets->Edit();
            sets->FieldByName(QStringLiteral("ow_acc")).SetAsString(QStringLiteral("CHANGED"));
            lines->First();
            lines->Delete();
        },
        false);
    sets->First();
    // Cancel gives false and leaves the modified flag unset, although both queries were changed
    // while the dialog was open.
    EXPECT_FALSE(ShowPaymentReqForm2(bptCurrency, 1, *sets, QString(), params, modified, counter, *lines));
    EXPECT_EQ(caption, QStringLiteral("Реквизиты в валюте"));
    EXPECT_FALSE(modified);
    EXPECT_EQ(sets->FieldByName(QStringLiteral("ow_acc")).AsString(), QStringLiteral("ACC1"));
    EXPECT_EQ(lines->RecordCount(), 2);
}

} // namespace
