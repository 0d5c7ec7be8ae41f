// The clearing requisites frame: what the destination and the bank require or
// forbid, its errors against its edits, the currency of the DVP account
// against the currency directory, its lookups, and the page that embeds it
// and its deregistration sibling giving their errors its own page.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"

#include "core/data/DBLib.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/CliringRequisition.h"
#include "editing/frames/DeregistrationRequisition.h"

#include <QLabel>
#include <QLineEdit>

#include <set>

namespace {

// The order is fixed by position: ClearingRow() fills the row in this order and the tests change
// it by index, so 0 is depo_acc_num, 2 Currency_c, 4 bic_bik, 6 bank_acc, 7 personal_acc and 11
// clr_client_code. A field put in the middle shifts the indexes after it, and the tests would then
// alter the wrong values without any compile error.
const QStringList kClearingFields{
    QStringLiteral("depo_acc_num"),      QStringLiteral("section_num"),      QStringLiteral("Currency_c"),
    QStringLiteral("tolerance"),         QStringLiteral("bic_bik"),          QStringLiteral("bank_name"),
    QStringLiteral("bank_acc"),          QStringLiteral("personal_acc"),     QStringLiteral("bank_acc_owner_code"),
    QStringLiteral("forein_owner_name"), QStringLiteral("forein_owner_adr"), QStringLiteral("clr_client_code"),
};

// A complete row for a commercial bank, in the order of kClearingFields.
QVariantList ClearingRow(const QString& bicBik = QStringLiteral("044525225"))
{
    // The clearing client at the end is left null on purpose: it is optional in some destinations
    // and forbidden in "17", so the default row fits the passing case and tests of the client set
    // it themselves.
    return {QStringLiteral("MS0000000001"),
            QStringLiteral("00000000000000001"),
            QStringLiteral("USD"),
            QStringLiteral("10.50"),
            bicBik,
            QStringLiteral("Bank"),
            QStringLiteral("40702810000000000001"),
            QStringLiteral("40702840000000000002"),
            QStringLiteral("P1"),
            QStringLiteral("Owner Ltd"),
            QStringLiteral("Moscow"),
            QString()};
}

// The kinds of the frame's checks of the field.
std::set<TCustomCheckType> ChecksOf(TFrameBaseTypeF& frame, const QString& field)
{
    // A set drops order and repetition, so two checks of one kind on a field look like one, and an
    // empty set means that no check is declared for the field. Items that are not TCustomCheckItem
    // are passed over by the cast.
    std::set<TCustomCheckType> types;
    for (int i = 0; i < frame.Checks().Count(); ++i)
        if (auto* item = dynamic_cast<TCustomCheckItem*>(frame.Checks().GetCheck(i));
            item && item->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            types.insert(item->CheckType);
    return types;
}

// Edit() is called just from the browse state, so that a row already being edited keeps its
// pending values. The post ends the change; the tests expect the frame to have followed it by the
// time this returns.
void SetField(TDataSet& rows, const QString& field, const QString& value)
{
    if (rows.State() == dsBrowse)
        rows.Edit();
    rows.FieldByName(field).SetAsString(value);
    rows.Post();
}

class CliringRequisitionTest : public ::testing::Test
{
protected:
    // The checker is reached through a function and is no member of the fixture, so its list of
    // errors has to be started before a test and released after it, or one test's errors could
    // reach the next.
    void SetUp() override { OrderSyntaxChecker().BeginChecking(); }
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }

    // The frame shown for the destination over a row of its own.
    void Bind(const QString& destination, const QVariantList& row = ClearingRow())
    {
        // The destination goes in before the dataset because SetDestination() merely stores it;
        // the checks that depend on it are settled when the row is bound or its bank changes. With
        // the two calls swapped, the checks would be those of the earlier destination.
        rows = MakeDataSet(kClearingFields, {row});
        frame.SetDestination(destination);
        frame.show();
        frame.SetDataSet(rows.get());
    }

    // A check run of the frame alone.
    bool Check()
    {
        // A new run is begun here so that what is reported afterwards comes from this check alone.
        // EmbeddingPage::CheckFrame() leaves this out, because there several frames add to one
        // run.
        OrderSyntaxChecker().BeginChecking();
        return frame.SyntaxCheck();
    }

    TfrmCliringRequisition frame;
    std::unique_ptr<TKVBClientDataSet> rows;
};

using Types = std::set<TCustomCheckType>;

// Each case binds one row to a new frame and compares the complete set of check kinds per field,
// so a superfluous check fails the test just as a missing one does.
TEST_F(CliringRequisitionTest, TheDestinationAndTheBankDecideWhatIsRequiredAndWhatMustStayEmpty)
{
    struct Case
    {
        const char* destination;
        const char* bank;
        Types owner;   // owner's code and name
        Types address; // owner's address
        Types others;  // tolerance and default clearing client
        Types personalAcc;
    };
    // Under "06" an ordinary bank makes the owner's code, name and address required, while
    // 040000777 drops the address and keeps the other two. CBRFRUMMXXX under "14" does the same.
    // Under "17" the bank makes no difference: both rows expect the owner's fields, the tolerance,
    // the clearing client and the personal account to be forbidden.
    const Case cases[] = {
        {"06", "044525225", {ctRequired}, {ctRequired}, {}, {}},
        {"14", "CBRFRUMMXXX", {ctRequired}, {}, {}, {}},
        {"06", "040000777", {ctRequired}, {}, {}, {}},
        {"17", "040000777", {ctDisabled}, {ctDisabled}, {ctDisabled}, {ctDisabled}},
        {"17", "044525225", {ctDisabled}, {ctDisabled}, {ctDisabled}, {ctDisabled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.bank);
        // The frame is made anew for each case, so no check or greyed label can be left over from
        // the destination before.
        TfrmCliringRequisition fresh;
        fresh.SetDestination(QString::fromLatin1(c.destination));
        auto data = MakeDataSet(kClearingFields, {ClearingRow(QString::fromLatin1(c.bank))});
        fresh.show();
        fresh.SetDataSet(data.get());
        // These six stay required in all five cases, "17" included: that destination forbids the
        // owner's side of the requisites but not the bank's.
        for (const char* field : {"depo_acc_num", "section_num", "Currency_c", "bic_bik", "bank_name", "bank_acc"})
            EXPECT_EQ(ChecksOf(fresh, QString::fromLatin1(field)), Types{ctRequired}) << field;
        EXPECT_EQ(ChecksOf(fresh, QStringLiteral("bank_acc_owner_code")), c.owner);
        EXPECT_EQ(ChecksOf(fresh, QStringLiteral("forein_owner_name")), c.owner);
        EXPECT_EQ(ChecksOf(fresh, QStringLiteral("forein_owner_adr")), c.address);
        EXPECT_EQ(ChecksOf(fresh, QStringLiteral("tolerance")), c.others);
        EXPECT_EQ(ChecksOf(fresh, QStringLiteral("clr_client_code")), c.others);
        EXPECT_EQ(ChecksOf(fresh, QStringLiteral("personal_acc")), c.personalAcc);

        // A forbidden field must also look forbidden: its label is disabled and its edit
        // read-only, so the user cannot type what the check would then reject.
        const bool greyed = std::string(c.destination) == "17";
        for (QLabel* label :
             {fresh.lbTolerance, fresh.lbBankAccOwnerCode, fresh.lbForeinOwnerName, fresh.lbClrClientCode})
            EXPECT_EQ(label->isEnabled(), !greyed) << label->text().toStdString();
        EXPECT_EQ(fresh.edAccount->ReadOnly(), greyed);
        EXPECT_EQ(fresh.edForeinOwnerName->ReadOnly(), greyed);
    }
}

TEST_F(CliringRequisitionTest, ChangingTheBankFollowsWithTheOwnersAddressAndThePersonalAccount)
{
    Bind(QStringLiteral("06"));
    int pageNotified = 0;
    // The frame has to follow the bank by itself while the page's handler on the same edit goes on
    // being called. If either replaced the other, the checks below or the final count would be
    // wrong.
    SetOnChange(frame.edBicBik, [&pageNotified] { ++pageNotified; }); // the page's own handler
    ASSERT_EQ(ChecksOf(frame, QStringLiteral("forein_owner_adr")), Types{ctRequired});
    // The code is given in lower case and with eight characters, where the table of cases has
    // CBRFRUMMXXX. Both must be recognised, so the comparison can rest neither on case nor on the
    // three characters at the end.
    SetField(*rows, QStringLiteral("bic_bik"), QStringLiteral("cbrfrumm"));
    EXPECT_EQ(ChecksOf(frame, QStringLiteral("forein_owner_adr")), Types{}) << "the Bank of Russia";
    EXPECT_EQ(ChecksOf(frame, QStringLiteral("personal_acc")), Types{});
    SetField(*rows, QStringLiteral("bic_bik"), QStringLiteral("044525225"));
    EXPECT_EQ(ChecksOf(frame, QStringLiteral("forein_owner_adr")), Types{ctRequired});

    // The destination is read when the bank changes, with no checks declared again.
    frame.SetDestination(QStringLiteral("17"));
    EXPECT_EQ(ChecksOf(frame, QStringLiteral("personal_acc")), Types{}) << "the writer only stores";
    // Posting another bank makes the frame read the stored destination. Under "06" the code
    // 040000777 would leave the personal account without a check; under "17" it becomes forbidden
    // and its edit read-only.
    SetField(*rows, QStringLiteral("bic_bik"), QStringLiteral("040000777"));
    EXPECT_EQ(ChecksOf(frame, QStringLiteral("personal_acc")), Types{ctDisabled});
    EXPECT_EQ(ChecksOf(frame, QStringLiteral("forein_owner_adr")), Types{ctDisabled});
    EXPECT_TRUE(frame.edAccount->ReadOnly());
    // Three posts changed the bank: cbrfrumm, 044525225 and 040000777. SetDestination() did not
    // touch the edit and adds nothing to the count.
    EXPECT_EQ(pageNotified, 3);
}

TEST_F(CliringRequisitionTest, ThePersonalAccountTakesNoMoreThanItsColumn)
{
    // Without a dataset the edit has its own limit of 120. Binding narrows it to the size of the
    // field, so a limit read before SetDataSet() is not the one the user will meet.
    EXPECT_EQ(frame.edAccount->maxLength(), 120);
    Bind(QStringLiteral("06"));
    EXPECT_EQ(frame.edAccount->maxLength(), 40) << "the column of the test row";
}

TEST_F(CliringRequisitionTest, ItsErrorsNameTheirEditsAndCarryNoPage)
{
    // Destination "17" with the fields it forbids left empty.
    QVariantList row = ClearingRow();
    // These are the tolerance, the personal account and the owner's code, name and address. Had
    // they kept their values, "17" would report them as forbidden and the list below would hold
    // more than the format errors. The clearing client, index 11, is null already.
    for (int i : {3, 7, 8, 9, 10})
        row[i] = QString();
    // From here four fields are spoiled in one way each: lower case and a dash in the depository
    // account, a letter among the digits of the BIK, a Cyrillic bank name, and an account of 10
    // digits where 20 are wanted.
    row[0] = QStringLiteral("ms-1");
    row[4] = QStringLiteral("04452522A");
    row[5] = QStringLiteral("Банк");
    row[6] = QStringLiteral("4070281000");
    Bind(QStringLiteral("17"), row);
    EXPECT_FALSE(Check());
    // The text after @ is the page, and -1 says that the error has none. The order counts as well:
    // the account, index 6, is reported before the bank's name, index 5, so errors follow the
    // order of the checks and not that of the row.
    EXPECT_EQ(
        ReportedTexts(),
        (QStringList{
            QStringLiteral("В поле \"Номер счета депо\" указаны недопустимые символы @-1"),
            QStringLiteral("В поле \"БИК/BIC Банка\" должны быть только цифры @-1"),
            QStringLiteral("При заполнении номера счета \"4070281000\" необходимо указать 20 цифр @-1"),
            QStringLiteral("Поле \"Наименование банка\" должно содержать буквы английского алфавита от A до Z и от "
                           "a до z, цифры от 0 до 9, специальные символы .,-()/’+”:?пробел @-1"),
            QStringLiteral("Для 17 назначения допустим только БИК КВБ @-1"),
        }));
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame.CEDepoAcc);
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), frame.edBicBik);
    EXPECT_EQ(FirstControlOf(ReportedAt(2)), frame.edBankAcc);
    EXPECT_EQ(FirstControlOf(ReportedAt(3)), frame.edBankName);
    // The rule that ties the destination to the bank is reported without an edit, unlike the four
    // format errors, although it concerns the BIK.
    EXPECT_EQ(FirstControlOf(ReportedAt(4)), nullptr);
}

TEST_F(CliringRequisitionTest, CompleteRequisitesPass)
{
    // Destination "06" requires the owner's code, name and address, which the default row fills.
    // The empty clearing client passes because this destination declares no check for it.
    Bind(QStringLiteral("06"));
    EXPECT_TRUE(Check());
    EXPECT_EQ(ReportedTexts(), QStringList());
}

// A page that embeds requisites frames under its tab index: what they report
// without a page becomes the page's.
class EmbeddingPage : public QWidget
{
public:
    // The index is the one the page has among the tabs; the frames inside know nothing of it and
    // report their errors with -1.
    explicit EmbeddingPage(int pageIndex) : m_pageIndex(pageIndex) {}

    // The mark set before the check separates the frame's errors from those already listed, and
    // ChangePageIndex() gives the page to what came after it. The mark must therefore be dropped
    // last. The result is held in a variable so that these steps also run when the check fails.
    bool CheckFrame(TFrameBaseTypeF& frame)
    {
        TOrderSyntaxChecker& checker = OrderSyntaxChecker();
        checker.RememberErrorIndex();
        const bool result = frame.SyntaxCheck();
        checker.ChangePageIndex(m_pageIndex);
        checker.ForgetErrorIndex();
        return result;
    }

private:
    int m_pageIndex;
};

TEST_F(CliringRequisitionTest, TheErrorsOfAnEmbeddedFrameCarryItsPagesIndex)
{
    EmbeddingPage page(2);
    // Both frames are made with the page as parent, so Qt deletes them together with it and the
    // test must not.
    auto* clearing = new TfrmCliringRequisition(&page);
    auto* deregistration = new TfrmDeregistrationRequisition(&page);
    QVariantList row = ClearingRow();
    row[6] = QStringLiteral("4070281000"); // an account of the BIK, too short
    auto clearingRows = MakeDataSet(kClearingFields, {row});
    // Just the removed bank account is filled. That alone makes the currency, the BIK and the
    // depository account obligatory, and the depository account is required in any case, which is
    // why it appears twice in the expected list.
    auto removedRows =
        MakeDataSet({QStringLiteral("depo_acc_del"), QStringLiteral("sec_del"), QStringLiteral("currency_del"),
                     QStringLiteral("bic_bik_del"), QStringLiteral("bank_acc_del")},
                    {{QString(), QString(), QString(), QString(), QStringLiteral("40702810000000000001")}});
    page.show();
    clearing->SetDataSet(clearingRows.get());
    deregistration->SetDataSet(removedRows.get());

    OrderSyntaxChecker().BeginChecking();
    // An error of another page stands in the list before the frames are checked. It must keep its
    // page 0, which shows that CheckFrame() renumbers from its mark and not from the start of the
    // list.
    OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("на первой странице"), 0, nullptr);
    // The two frames are checked in one run, without BeginChecking() between them, so the second
    // mark has to lie behind the errors of the first frame.
    EXPECT_FALSE(page.CheckFrame(*clearing));
    EXPECT_FALSE(page.CheckFrame(*deregistration));
    EXPECT_EQ(
        ReportedTexts(),
        (QStringList{
            QStringLiteral("на первой странице @0"),
            QStringLiteral("При заполнении номера счета \"4070281000\" необходимо указать 20 цифр @2"),
            QStringLiteral("Обязательное поле \"Номер счета депо\" должно быть заполнено @2"),
            QStringLiteral(
                "Поле \"Код валюты\" должно быть заполнено, если указан номер удаляемого банковского счета @2"),
            QStringLiteral("Поле \"БИК/BIC\" должно быть заполнено, если указан номер удаляемого банковского счета @2"),
            QStringLiteral("Поле \"Номер счета депо\" должно быть заполнено, если указан номер удаляемого "
                           "банковского счета @2"),
        }));
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), clearing->edBankAcc);
}

// On the database: the currency directory row behind the DVP check, the
// owner's and the clearing client's lookups.
class CliringRequisitionDbTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp() leaves just that function, so it has to be
        // asked for here before any statement is sent.
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows are chosen for the contrasts below: the rouble is held under 643 although
        // accounts carry 810, and CL1 and CL2 differ in the law alone, which is empty for CL2.
        Exec(QStringLiteral(
            "insert into currencies (currency_code, name, central_bank_code) values "
            "('RUB', 'Российский рубль', '643'), ('USD', 'Доллар США', '840');"
            "insert into persons (person_code, short_name, is_deponent, is_client, clr_client_member, client_law) "
            "values ('KVB0001', 'Участник', 'Y', 'N', 'N', null), ('CL1', 'Клиент с правом', 'N', 'Y', 'Y', 'RU'), "
            "('CL2', 'Клиент без права', 'N', 'Y', 'Y', '')"));
        // This variable names the clearing participant; the check compares the owner's code with
        // it and quotes it in the error text.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("KVB0001"));
    }

    // A DVP row through the Bank of Russia with the changes given.
    QVariantList DvpRow(const QString& currency, const QString& personalAcc, const QString& ownerCode,
                        const QString& clrClient)
    {
        // The base row passes for a bank of this kind, so an error can come just from the four
        // values given. The owner's name and address stay as ClearingRow() has them.
        QVariantList row = ClearingRow(QStringLiteral("CBRFRUMMXXX"));
        row[2] = currency;
        row[6] = QStringLiteral("30101810000000000001");
        row[7] = personalAcc;
        row[8] = ownerCode;
        row[11] = clrClient;
        return row;
    }

    QStringList CheckDvp(const QVariantList& row)
    {
        TfrmCliringRequisition frame;
        frame.SetDestination(QStringLiteral("14"));
        auto data = MakeDataSet(kClearingFields, {row});
        frame.show();
        frame.SetDataSet(data.get());
        OrderSyntaxChecker().BeginChecking();
        const bool passed = frame.SyntaxCheck();
        const QStringList reported = ReportedDescriptions();
        // The result and the list must agree: the check passes exactly when nothing is reported.
        // Each case of the table is tested for this too.
        EXPECT_EQ(passed, reported.isEmpty());
        return reported;
    }
};

TEST_F(CliringRequisitionDbTest, TheDvpAccountsCurrencyIsThatOfTheCurrencyDirectory)
{
    // The sixth to eighth digits of the account carry its currency: 40702 810 000000000002 gives
    // 810.
    const QString rub = QStringLiteral("40702810000000000002");
    const QString mismatch = QStringLiteral("Указанная валюта не соответствует валюте счета.");
    struct Case
    {
        const char* what;
        QVariantList row;
        QStringList errors;
    };
    // For RUB, 810 is accepted although the directory says 643; for USD, 810 against 840 is the
    // mismatch. An account with 000 in that place and a currency missing from the directory are
    // let through, since there is nothing to compare. In the last case the quotes stay part of the
    // value, so it matches no person and gets the same error as an unknown client.
    const Case cases[] = {
        {"810 against 643", DvpRow(QStringLiteral("RUB"), rub, QStringLiteral("KVB0001"), QStringLiteral("CL1")), {}},
        {"810 against 840", DvpRow(QStringLiteral("USD"), rub, QStringLiteral("KVB0001"), QString()), {mismatch}},
        {"no currency in the account",
         DvpRow(QStringLiteral("USD"), QStringLiteral("40702000000000000002"), QStringLiteral("KVB0001"), QString()),
         {}},
        {"a currency the directory lacks",
         DvpRow(QStringLiteral("XXX"), rub, QStringLiteral("KVB0001"), QString()),
         {}},
        {"another owner, a client without law",
         DvpRow(QStringLiteral("RUB"), rub, QStringLiteral("CL1"), QStringLiteral("CL2")),
         {QStringLiteral("Клиент не является клиентом участника клиринга"),
          QStringLiteral("Код владельца \"CL1\" не соответствует участнику клиринга \"KVB0001\"")}},
        {"a value for the query",
         DvpRow(QStringLiteral("RUB"), rub, QStringLiteral("KVB0001"), QStringLiteral("X' OR '1'='1")),
         {QStringLiteral("Клиент не является клиентом участника клиринга")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckDvp(c.row), c.errors);
    }
}

TEST_F(CliringRequisitionDbTest, TheOwnerAndTheClearingClientAreLookedUpAmongTheirPersons)
{
    // No dataset is bound: SetCodeStr() alone has to start the lookup and fill the name edit.
    TfrmCliringRequisition frame;
    frame.show();
    struct Case
    {
        TDBCodeEdit* edit;
        const char* code;
        bool found;
        const char* name;
    };
    // The two person edits search different sets: CL1 is a clearing client but no owner, and CL2
    // fails as a client for want of a law. All the codes but EUR exist in their directories, so
    // those misses come from the conditions of the search.
    const Case cases[] = {
        {frame.edBankAccOwnerCode, "KVB0001", true, "Участник"},
        {frame.edBankAccOwnerCode, "CL1", false, ""},
        {frame.edClrClientCode, "CL1", true, "Клиент с правом"},
        {frame.edClrClientCode, "CL2", false, ""},
        {frame.edCurrencyCode, "USD", true, "Доллар США"},
        {frame.edCurrencyCode, "EUR", false, "Код валюты не найден!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        c.edit->SetCodeStr(QString::fromUtf8(c.code));
        EXPECT_EQ(c.edit->Found(), c.found);
        // An empty name on a code not found means that its text is left open here; for EUR the
        // message shown in place of the name is compared.
        if (c.found || *c.name) {
            EXPECT_EQ(c.edit->NameEdit()->text(), QString::fromUtf8(c.name));
        }
    }
}

} // namespace
