// The frame of a bank account to be removed: its checks against its edits
// and its lookups of the accounts, sections and currencies.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/DeregistrationRequisition.h"

#include <QLineEdit>

namespace {

// The values of a row given to MakeDataSet follow this order, so a column inserted here shifts
// every value after it.
const QStringList kFields_DeregistrationRequisitionTest{QStringLiteral("depo_acc_del"), QStringLiteral("sec_del"), QStringLiteral("currency_del"),
                          QStringLiteral("bic_bik_del"), QStringLiteral("bank_acc_del")};

class DeregistrationRequisitionTest : public ::testing::Test
{
protected:
    // The checker is reached through a function and not held by the fixture, so its error list
    // window has to be freed here or it would outlast the test.
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }
};

// The bank account number alone makes the currency, the bank code and the depo account required.
// The empty depo account is reported twice, first by its own required check and last as a
// consequence of the bank account. The section is checked for its characters only.
TEST_F(DeregistrationRequisitionTest, AGivenAccountNeedsItsCurrencyBankAndDepoAccountEachOnItsEdit)
{
    TfrmDeregistrationRequisition frame;
    auto rows = MakeDataSet(
        kFields_DeregistrationRequisitionTest, {{QString(), QStringLiteral("S-1"), QString(), QString(), QStringLiteral("40702810000000000001")}});
    frame.SetDestination(QStringLiteral("17"));
    frame.show();
    frame.SetDataSet(rows.get());
    // Exactly the length of the account number in the row above.
    EXPECT_EQ(frame.edBankAccount->maxLength(), 20);

    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(frame.SyntaxCheck());
    EXPECT_EQ(ReportedTexts(),
              (QStringList{
                  QStringLiteral("Обязательное поле \"Номер счета депо\" должно быть заполнено @-1"),
                  QStringLiteral("В поле \"Раздел счета депо\" указаны недопустимые символы @-1"),
                  QStringLiteral("Поле \"Код валюты\" должно быть заполнено, если указан номер удаляемого банковского "
                                 "счета @-1"),
                  QStringLiteral("Поле \"БИК/BIC\" должно быть заполнено, если указан номер удаляемого банковского "
                                 "счета @-1"),
                  QStringLiteral("Поле \"Номер счета депо\" должно быть заполнено, если указан номер удаляемого "
                                 "банковского счета @-1"),
              }));
    // Runs parallel to the five texts above. The depo account edit stands first and last because
    // its field is reported twice.
    const QWidget* controls[] = {frame.ceDepoAccCode, frame.ceSection, frame.ceCurrencyCode, frame.edBankBIC,
                                 frame.ceDepoAccCode};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FirstControlOf(ReportedAt(i)), controls[i]) << i;

    // Everything given but the section passes.
    rows->Edit();
    rows->FieldByName(QStringLiteral("depo_acc_del")).SetAsString(QStringLiteral("MS0000000001"));
    // Cleared and not corrected: an empty section is allowed even when a bank account is given.
    rows->FieldByName(QStringLiteral("sec_del")).Clear();
    rows->FieldByName(QStringLiteral("currency_del")).SetAsString(QStringLiteral("USD"));
    rows->FieldByName(QStringLiteral("bic_bik_del")).SetAsString(QStringLiteral("CHASUS33XXX"));
    rows->Post();
    // Starts a new round. The five errors of the first round must be gone for the empty list
    // expected below.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(frame.SyntaxCheck());
    EXPECT_EQ(ReportedTexts(), QStringList());
}

// The lookups on the database: the accounts of the participant and of those
// it gives orders for, their sections and the currencies.
class DeregistrationRequisitionDbTest : public EditingDatabaseTest
{
};

TEST_F(DeregistrationRequisitionDbTest, TheCodesAreLookedUpAmongTheParticipantsAccountsTheirSectionsAndTheCurrencies)
{
    // The two persons have accounts and sections of the same shape. What sets them apart is the
    // is_entrustor flag: TR1 gives its orders through the participant, OUT1 does not, so only the
    // rows of TR1 may be found.
    Exec(QStringLiteral(
        "insert into persons (person_code, short_name, is_entrustor) values "
        "('TR1', 'Доверитель', 'Y'), ('OUT1', 'Посторонний', 'N');"
        "insert into accounts (account_code, person_code) values ('MS0000000001', 'TR1'), ('MS0000000002', 'OUT1');"
        "insert into section_types (section_type, description) values ('ST', 'Основной');"
        "insert into sections (account_code, person_code, section_code, section_type) values "
        "('MS0000000001', 'TR1', '00000000000000001', 'ST'), ('MS0000000002', 'OUT1', '00000000000000002', 'ST');"
        "insert into currencies (currency_code, name, central_bank_code) values ('USD', 'Доллар США', '840')"));
    TfrmDeregistrationRequisition frame;
    frame.show();
    struct Case
    {
        TDBCodeEdit* edit;
        const char* code;
        bool found;
        // The name edit serves both outcomes: the name belonging to the code when it is found, a
        // message saying so when it is not.
        const char* name;
    };
    // The order of the rows tells something too. When the first section is typed, the account edit
    // still holds MS0000000002, which was not found, yet the section of the other account is
    // found. The section lookup is thus not narrowed by the account typed.
    const Case cases[] = {
        {frame.ceDepoAccCode, "MS0000000001", true, "Доверитель"},
        {frame.ceDepoAccCode, "MS0000000002", false, "Номер счета депо не найден"},
        {frame.ceSection, "00000000000000001", true, "Основной"},
        {frame.ceSection, "00000000000000002", false, "Номер раздела/субсчета депо не найден"},
        {frame.ceCurrencyCode, "USD", true, "Доллар США"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        c.edit->SetCodeStr(QString::fromUtf8(c.code));
        EXPECT_EQ(c.edit->Found(), c.found);
        EXPECT_EQ(c.edit->NameEdit()->text(), QString::fromUtf8(c.name));
    }
}

} // namespace
