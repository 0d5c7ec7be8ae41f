// The page of the tax deduction change instruction on a copy of the chain's
// database with a deponent of its own, a nominee account, clients, securities
// and a request of the deponent's W8TX clients: the defaults of a new
// instruction, the fourteen check steps with their texts and controls,
// the clients button's rule, the rates' and the option number's typing, a
// security or ISIN no longer serviced declined, an instruction with documents
// and an intermediary saved and read back, and the cancel of the body and
// both lists.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653NPage.h"
#include "pages/corporate-actions/beneficiary/Order653NPages.h"

#include "../pages/OrderPageTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

constexpr int kTaxDeductionOrder = 1147;

// A test stores an instruction with StoreValidOrder, opens the page on it with Open and, where it
// wants the messages, runs Check. The three meet in docId: StoreValidOrder writes the database row
// that Open then loads, so a stored change has to come before Open to be seen by the page.
class Order653NPageTest : public OrderPageTest
{
protected:
    // Seeds the data in matched pairs, one that passes and one that fails a rule: a nominee
    // account and one with no type, a client with a W8TX date and one without, serviced securities
    // and a withdrawn one. The tests pick a failure by naming the other half of a pair.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked about here. Without this the inserts below would run with no prepared
        // database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settings file lies in the fixture's temporary folder, so each test starts from an
        // empty store and a value set by one test does not reach the next.
        SetParamStore(std::make_unique<TZELTParamStore>(settingsDir.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
        // The chain's copy may already hold the reference rows, hence "on conflict do nothing" and
        // "where not exists" for types and groups. The deponent_clients table is emptied first,
        // because the tests expect its latest request_date to be the one inserted here. Both
        // client rows take the same now(), as they come from one insert.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T653DEP', 'Депонент налога', 'Y', 'N', 'Y'), ('T653OTH', 'Другой участник', 'Y', 'N', 'Y'), "
            "('T653CLI', 'Клиент с W8TX', 'N', 'Y', 'N'), ('T653CL2', 'Клиент без W8TX', 'N', 'Y', 'N');"
            "insert into account_types (account_type, description, in_use) values ('LQ', 'Номинальный', 'Y') "
            "on conflict do nothing;"
            "insert into account_type_groups (code, item_name) select 'LORO', 'Номинальные' "
            "where not exists (select 1 from account_type_groups where code = 'LORO');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code) values ('LQ', 'LORO') "
            "on conflict do nothing;"
            // A sub-account section: its type in the group LACPSUB.
            "insert into section_types (section_type, description) values ('LP', 'Субсчет') on conflict do nothing;"
            "insert into section_type_groups (code, item_name) select 'LACPSUB', 'Субсчета' "
            "where not exists (select 1 from section_type_groups where code = 'LACPSUB');"
            "insert into rmm_sec_type_group (type_group_code, type_code) values ('LACPSUB', 'LP') "
            "on conflict do nothing;"
            "insert into accounts (account_code, person_code, account_type) values ('LQ0000000001', 'T653DEP', 'LQ'), "
            "('MS0000000653', 'T653DEP', null);"
            "insert into sections (person_code, account_code, section_code, section_id, section_type) values "
            "('T653DEP', 'LQ0000000001', '00000000000000001', '65300001', 'LP'), "
            "('T653DEP', 'MS0000000653', '00000000000000002', '65300002', null);"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S653N', 'Акции налога', 'US6530000001', 'KVB', 'Y'), "
            "('S653M', 'Другие акции', 'US6530000002', 'KVB', 'Y'), "
            "('S653X', 'Снятые акции', 'US6530000003', 'KVB', 'N');"
            "delete from deponent_clients;"
            "insert into deponent_clients (code, short_name, f_or_p, w8tx_reg_date, request_date) values "
            "('T653CLI', 'Клиент с W8TX', 'LEGL', timestamp '2026-01-10', now()), "
            "('T653CL2', 'Клиент без W8TX', 'INDV', null, now())"));
        // The order is added after the reference data, and its number keys everything the tests
        // later store. If SetUp returned early, docId stays 0.
        docId = AddEditOrder(kTaxDeductionOrder, QStringLiteral("653N"));
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when no store was installed here, so clearing
        // it must work in both cases. It is cleared while settingsDir still exists, since the
        // members are destroyed after TearDown.
        SetParamStore(nullptr);
        OrderPageTest::TearDown();
    }

    // An instruction that passes every step: the deponent's nominee account,
    // the security by code and ISIN, a new beneficiary with a W8TX form
    // against the old rate.
    void StoreValidOrder(const QString& change = QString())
    {
        // The rows of this document are deleted first, so the function can be called again and
        // again in a loop over cases and each call starts from the same instruction with empty
        // lists. The single arg() call fills all the %1 markers with docId.
        Exec(QStringLiteral("delete from tax_deduction_change_order_docs where doc_id = %1;"
                            "delete from beneficiary_order_intermediaries where doc_id = %1;"
                            "delete from tax_deduction_change_order where doc_id = %1;"
                            "insert into tax_deduction_change_order (doc_id, deponent, account, section, action_type, "
                            "reference, isin, security_code, option_number, option_type, securities_quantity, "
                            "old_withholding_tax_rate, new_beneficiary_code, withholding_tax_currency) values (%1, "
                            "'T653DEP', 'LQ0000000001', '00000000000000001', 'OTHR', 'REF-1', 'US6530000001', 'S653N', "
                            "'001', 'CASH', 10, 30, 'T653CLI', 'USD')")
                 .arg(docId));
        // The change is the raw text of a SET clause, for example "isin = null, option_number =
        // '01'", and several columns may be given at once. It is put in before docId, so it must
        // not hold a %1-style marker of its own, which the second arg() would fill. An empty
        // change is skipped because "set where" is not valid SQL.
        if (!change.isEmpty())
            Exec(QStringLiteral("update tax_deduction_change_order set %1 where doc_id = %2").arg(change).arg(docId));
    }

    // Takes a page through the steps of being shown: parameters, body, defaults, checks, page
    // entry. The initiator is separate from the stored deponent, so a test can open T653DEP's
    // instruction as T653OTH and meet the rules on rights.
    std::unique_ptr<TfrmOrder653NView1> Open(const QString& initiator = QStringLiteral("T653DEP"), bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), initiator);
        auto page = std::make_unique<TfrmOrder653NView1>(Order653NDescription());
        // The page holds a pointer to the fixture's params, so it must be destroyed before the
        // fixture; the tests keep it in a local unique_ptr. The next Open overwrites the same
        // parameters, so a page left open from an earlier call would see the new values.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->SetDefaultValue();
        page->SetChecks();
        page->OnPageEnter();
        return page;
    }

    // The errors and warnings of a check: "text @control[,control]".
    QStringList Check(TfrmOrder653NView1& page)
    {
        // The checker comes from a free function and not from the page, so a check is begun anew
        // before each run. SetChecks is repeated after Open's own call, to take in what the test
        // changed on the page in between.
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        QStringList found;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            QStringList controls;
            // An entry of another class than TDefaultErrorInfo carries no controls here, and a
            // control already destroyed leaves a null QPointer. Either way the line is still
            // reported, with less or nothing after the "@".
            if (const auto* shown = dynamic_cast<const TDefaultErrorInfo*>(&info))
                for (const QPointer<QWidget>& control : shown->ResponsibleControls())
                    if (control)
                        controls << control->objectName();
            // An error on one field reads "text @edSecQuantity", a warning gets "(W) " in front,
            // and an entry without controls ends in " @", which the expected texts must repeat.
            // The three values go into one arg() call, so a percent marker inside a description is
            // not filled by the next value.
            found << QStringLiteral("%1%2 @%3")
                         .arg(info.ErrorType() == etWarning ? QStringLiteral("(W) ") : QString(), info.Description,
                              controls.join(QLatin1Char(',')));
        }
        return found;
    }

    int docId = 0;
    QTemporaryDir settingsDir;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages because it is built on a reference to it. Members are destroyed in
    // reverse order, so the scope ends while the service it refers to is still alive.
    ScopedMessageService messageScope{messages};
};

TEST_F(Order653NPageTest, ANewInstructionTakesTheInitiatorOthrAndCash)
{
    // StoreValidOrder is left out on purpose of the result: it writes T653DEP, OTHR and CASH
    // itself, and with it the test would pass even if the page set no defaults.
    auto page = Open();
    EXPECT_EQ(GetTextFromComponent(page->ceDeponent).trimmed(), QStringLiteral("T653DEP"));
    EXPECT_EQ(GetTextFromComponent(page->ceActionType).trimmed(), QStringLiteral("OTHR"));
    EXPECT_EQ(GetTextFromComponent(page->ceOptionType).trimmed(), QStringLiteral("CASH"));
    EXPECT_EQ(page->TabName, QStringLiteral("Распоряжение"));
}

TEST_F(Order653NPageTest, EachStepOfTheCheckReportsItsTextOnItsControls)
{
    // The length of the option number decides which text applies. Three characters must be digits,
    // so "AB1" and "ABC" get this text; four must be UNSO, so "0001" and "UNSX" get the next one.
    // Any other length, a null included, gets the text about exactly 3 or 4 characters.
    const QString option3 = QStringLiteral("Некорректное значение %1 поля «Номер варианта КД». Должен быть указан "
                                           "3-х символьный цифровой номер варианта КД.");
    const QString option4 =
        QStringLiteral("Некорректное значение %1 поля «Номер варианта КД». Допустимо указание только кода UNSO");
    const QString rate = QStringLiteral("Неправильное значение процентной ставки налогообложения %1");
    // Has two markers, the beneficiary's code and the time of the request. The last row of the
    // table fills the second with a literal "%1", which survives because both values are put in at
    // once, and the loop later replaces it with the time read from the database.
    const QString unregistered =
        QStringLiteral("(W) Код бенефициара %1 не зарегистрирован на анкету депонента T653DEP или у бенефициара нет "
                       "W8TX по данным результата запроса от %2 @ceNewBeneficiar");
    // Each row is one departure from the valid instruction. Some need more than one column to
    // reach their rule: the MS account with the stored beneficiary is stopped for naming a
    // beneficiary, so the row for the foreign initiator also clears the beneficiary and gives a
    // new rate, which keeps the two rates from being equal information. For the rate itself 100
    // still passes and 100.5 does not.
    const struct
    {
        const char* change;
        const char* initiator;
        // With a text here the message must be among those found; other messages may stand beside
        // it. An empty one is stricter, as the list of errors and warnings must then be empty.
        QString expected; // empty: the instruction passes
    } cases[] = {
        {"", "T653DEP", QString()},
        {"option_number = 'UNSO'", "T653DEP", QString()},
        {"option_number = '01'", "T653DEP",
         QStringLiteral("Номер варианта должен содержать ровно 3 или 4 символа @cbOptionNumber")},
        {"option_number = 'AB1'", "T653DEP", option3.arg(QStringLiteral("AB1")) + QStringLiteral(" @cbOptionNumber")},
        {"option_number = '0001'", "T653DEP", option4.arg(QStringLiteral("0001")) + QStringLiteral(" @cbOptionNumber")},
        {"option_number = 'ABC'", "T653DEP", option3.arg(QStringLiteral("ABC")) + QStringLiteral(" @cbOptionNumber")},
        {"option_number = 'UNSX'", "T653DEP", option4.arg(QStringLiteral("UNSX")) + QStringLiteral(" @cbOptionNumber")},
        {"option_number = null", "T653DEP",
         QStringLiteral("Номер варианта должен содержать ровно 3 или 4 символа @cbOptionNumber")},
        {"old_withholding_tax_rate = 12.5", "T653DEP", QString()},
        {"old_withholding_tax_rate = 100", "T653DEP", QString()},
        {"old_withholding_tax_rate = 100.5", "T653DEP",
         rate.arg(QStringLiteral("100.5")) + QStringLiteral(" @edOldWithholdingTaxRate")},
        {"old_withholding_tax_rate = null, new_beneficiary_code = null", "T653DEP",
         QStringLiteral("Одинаковая информация по ранее удержанному налогу и по налогу, который требуется удержать @")},
        {"old_beneficiary_code = 'T653CL2'", "T653DEP",
         QStringLiteral("Недопустимо одновременное указание старого бенефициара  и старой ставки "
                        "@ceOldBeneficiar,edOldWithholdingTaxRate")},
        {"new_beneficiary_code = 'UNIDENTIFIED'", "T653DEP",
         QStringLiteral("Код бенефициара \"UNIDENTIFIED\" используется только в поручении, сформированном КВБ при "
                        "обработке передач дохода @ceOldBeneficiar,ceNewBeneficiar")},
        {"account = 'MS0000000653', section = '00000000000000002'", "T653DEP",
         QStringLiteral("Не требуется указывать код бенефициара по счету депо владельца / субсчету владельца "
                        "@ceOldBeneficiar,ceNewBeneficiar")},
        {"account = 'MS0000000653', section = '00000000000000002', new_beneficiary_code = null, "
         "new_withholding_tax_rate = 13",
         "T653OTH", QStringLiteral("Инициатор T653OTH не имеет право подавать поручение к данному счету депо @")},
        {"account = null, section = null", "T653DEP",
         QStringLiteral("В обязательном порядке должны быть заполнены либо поля Номер счета депо, Раздел/субсчет депо "
                        "либо поле Идентификатор раздела счета депо @ceSectionId,ceAccount,ceSection")},
        {"security_code = 'NOSUCH', isin = null", "T653DEP",
         QStringLiteral("Не найдена ценная бумага: NOSUCH @ceSecurityCode")},
        {"security_code = null, isin = 'XX0000000000'", "T653DEP",
         QStringLiteral("Не найдена ценная бумага:  значение XX0000000000 отсутствует в справочнике @ceIsin")},
        {"isin = 'US6530000002'", "T653DEP",
         QStringLiteral("ISIN US6530000002 не соответствует  коду  КВБ S653N ценной бумаги @ceIsin,ceSecurityCode")},
        {"securities_quantity = 0", "T653DEP",
         QStringLiteral("Количество ценных бумаг должно быть больше нуля @edSecQuantity")},
        {"new_beneficiary_code = 'T653CL2'", "T653DEP",
         unregistered.arg(QStringLiteral("T653CL2"), QStringLiteral("%1"))},
    };
    // The rows were inserted with now(), so the time is not known beforehand and is read back in
    // the format the warning prints.
    const QString requestTime =
        Scalar(QStringLiteral("select to_char(max(request_date), 'DD.MM.YYYY HH24:MI:SS') from deponent_clients"))
            .toString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        StoreValidOrder(QString::fromUtf8(c.change));
        auto page = Open(QString::fromLatin1(c.initiator));
        const QStringList found = Check(*page);
        // Of the expected texts, the one that still holds a "%1" is the warning about the request;
        // the others are compared as they are, since arg() on a text without a marker would make
        // Qt print a warning.
        const QString expected = c.expected.contains(QLatin1String("%1")) ? c.expected.arg(requestTime) : c.expected;
        if (expected.isEmpty())
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(found.contains(expected)) << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order653NPageTest, WithoutARequestOnRecordTheWarningSaysTheDateIsUnknown)
{
    // With no clients left, T653CLI is no longer registered either, so the otherwise valid
    // instruction draws the warning, and there is no request date to put in it.
    Exec(QStringLiteral("delete from deponent_clients"));
    StoreValidOrder();
    auto page = Open();
    const QStringList found = Check(*page);
    // Exactly one entry shows that the missing request adds nothing beyond the warning. It is an
    // ASSERT because the lines below call first(), which must not be used on an empty list.
    ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.first().startsWith(QStringLiteral("(W) Код бенефициара T653CLI")));
    EXPECT_TRUE(found.first().contains(QStringLiteral("неизвестна"))) << found.first().toStdString();
    // A zero TDateTime is 30 December 1899, so this year in the text would mean that the missing
    // date was printed as a real one.
    EXPECT_FALSE(found.first().contains(QStringLiteral("1899")));
}

TEST_F(Order653NPageTest, TheClientsButtonIsTheDeponentsOwnOverTheWebServiceOnANomineeAccount)
{
    // The first row meets the three conditions together, and each later row breaks one of them:
    // the exchange method, the initiator, the account. A row that turns out enabled therefore
    // points at the condition that is not being honoured.
    const struct
    {
        const char* method;
        const char* initiator;
        const char* account;
        bool enabled;
    } cases[] = {
        {"web", "T653DEP", "LQ0000000001", true},
        {"CommFolders", "T653DEP", "LQ0000000001", false},
        {"web", "T653OTH", "LQ0000000001", false},
        {"web", "T653DEP", "MS0000000653", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.initiator + " " + c.account);
        // Set before Open, so that the page is built and entered with this method already in the
        // store.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QString::fromLatin1(c.method));
        // The section is cleared along with the account, since the stored one belongs to the
        // nominee account and would not fit MS0000000653.
        StoreValidOrder(QStringLiteral("account = '%1', section = null").arg(QString::fromLatin1(c.account)));
        auto page = Open(QString::fromLatin1(c.initiator));
        EXPECT_EQ(page->btnDeponentClients->isEnabled(), c.enabled);
    }
}

TEST_F(Order653NPageTest, TheRatesKeepDigitsAndTheComma)
{
    StoreValidOrder();
    auto page = Open();
    ASSERT_TRUE(page->BeginEditBody());
    page->edNewWithholdingTaxRate->setText(QStringLiteral("1a2,5"));
    // setText does not emit textEdited, which Qt keeps for the user's own typing, so the signal is
    // sent by hand to make the page filter the text. The letter is dropped and the comma kept:
    // "1a2,5" becomes "12,5".
    emit page->edNewWithholdingTaxRate->textEdited(page->edNewWithholdingTaxRate->text());
    EXPECT_EQ(page->edNewWithholdingTaxRate->text(), QStringLiteral("12,5"));

    // Typed key by key, the comma becomes the program's decimal separator and stays.
    for (const char* typed : {"12,5", "100"}) {
        SCOPED_TRACE(typed);
        // The earlier text has to go first, or the keys would be added to it.
        page->edNewWithholdingTaxRate->clear();
        QTest::keyClicks(page->edNewWithholdingTaxRate, QString::fromLatin1(typed));
        // The field is read after the exit from the control. The comma typed by the user arrives
        // there as a point, "12,5" as "12.5", while "100" has nothing to replace.
        ASSERT_TRUE(page->edNewWithholdingTaxRate->CheckExit());
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("new_withholding_tax_rate")).AsString(),
                  QString::fromLatin1(typed).replace(QLatin1Char(','), QLatin1Char('.')));
    }
}

TEST_F(Order653NPageTest, TheOptionNumberOffers001AndKeepsFourTypedCharacters)
{
    StoreValidOrder(QStringLiteral("option_number = 'UNSO'"));
    auto page = Open();
    TDBComboBox* option = page->cbOptionNumber;
    ASSERT_EQ(option->count(), 1);
    EXPECT_EQ(option->itemText(0), QStringLiteral("001"));
    EXPECT_EQ(option->currentText(), QStringLiteral("UNSO")) << "a stored number that is no item is shown as typed";
    ASSERT_TRUE(page->BeginEditBody());
    option->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so it is sent by hand and the choice reaches the field.
    emit option->activated(0);
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("option_number")).AsString().trimmed(), QStringLiteral("001"));

    // Typed or pasted, a longer text is cut to four characters, the caret after them.
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "typed");
        // With the whole text selected, the new text replaces the old one instead of being added
        // to it, so the second pass does not start from the "0012" of the first.
        option->lineEdit()->selectAll();
        if (pasted)
            option->lineEdit()->insert(QStringLiteral("UNSOX1"));
        else
            QTest::keyClicks(option->lineEdit(), QStringLiteral("00123"));
        const QString kept = pasted ? QStringLiteral("UNSO") : QStringLiteral("0012");
        // Typed, "00123" loses its fifth character and gives "0012"; pasted, "UNSOX1" arrives
        // whole and is cut to "UNSO". The field follows at once, without leaving the control. The
        // limit is on length alone here, as "0012" is kept although the check would refuse it.
        EXPECT_EQ(option->currentText(), kept);
        EXPECT_EQ(option->lineEdit()->cursorPosition(), 4);
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("option_number")).AsString().trimmed(), kept);
    }
}

TEST_F(Order653NPageTest, CancelTakesBackTheBodyAndBothListsAndEachListAloneMakesThePageModified)
{
    StoreValidOrder();
    // The lists are changed through the page's own queries, without the frames' dialogs. Post
    // leaves the row with the page, and the database gets it with UpdateEdit, which is what gives
    // CancelEdit something to take back.
    const auto addDocument = [this](TfrmOrder653NView1& page) {
        TKVBBatchQuery& docs = page.ReferencedDocumentsQuery();
        docs.Append();
        docs.FieldByName(QStringLiteral("refered_doc_id")).SetAsInteger(docId * 10 + 1);
        docs.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        docs.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Справка"));
        docs.Post();
    };
    const auto addIntermediary = [this](TfrmOrder653NView1& page) {
        TKVBBatchQuery& rows = page.IntermediariesQuery();
        rows.Append();
        rows.FieldByName(QStringLiteral("beneficiary_order_intermediaries_id")).SetAsInteger(docId * 10 + 2);
        rows.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        rows.FieldByName(QStringLiteral("beneficiary_order_beneficiaries_id")).SetAsInteger(0);
        rows.FieldByName(QStringLiteral("intermediary_code")).SetAsString(QStringLiteral("INT653"));
        rows.Post();
    };
    // An ASSERT inside a lambda ends the lambda and not the test, so in the "all three" case the
    // two lists are still changed after a failure here.
    const auto editBody = [](TfrmOrder653NView1& page) {
        ASSERT_TRUE(page.BeginEditBody());
        page.tblOrder().FieldByName(QStringLiteral("reference")).SetAsString(QStringLiteral("REF-CANCEL"));
        page.tblOrder().Post();
    };
    // The first three cases change one part each, so IsModified has to notice the documents, the
    // intermediaries and the body separately. The last one shows that a single cancel covers them
    // together.
    const struct
    {
        const char* name;
        std::function<void(TfrmOrder653NView1&)> change;
    } cases[] = {
        {"documents", addDocument},
        {"intermediaries", addIntermediary},
        {"body", editBody},
        {"all three",
         [&](TfrmOrder653NView1& page) {
             editBody(page);
             addDocument(page);
             addIntermediary(page);
         }},
    };
    {
        // Open also runs SetDefaultValue and OnPageEnter, so this shows that neither counts as a
        // change on a stored instruction.
        auto page = Open();
        EXPECT_FALSE(page->IsModified()) << "a page just opened";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The instruction is not stored anew between cases. Each page loads what the previous one
        // left in the database, so a row that slipped through a cancel would also spoil the cases
        // after it.
        auto page = Open();
        c.change(*page);
        EXPECT_TRUE(page->IsModified());
        page->CancelEdit();
        EXPECT_FALSE(page->IsModified());
        EXPECT_EQ(page->ReferencedDocumentsQuery().RecordCount(), 0);
        EXPECT_EQ(page->IntermediariesQuery().RecordCount(), 0);
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("reference")).AsString().trimmed(), QStringLiteral("REF-1"));
        // A save after the cancel writes nothing of what was taken back.
        page->UpdateEdit();
        // The reference and the two counts are joined into one text: "REF-1", then 0 documents,
        // then 0 intermediaries give "REF-100". One document written by mistake would give
        // "REF-110".
        EXPECT_EQ(Scalar(QStringLiteral("select (select reference from tax_deduction_change_order where doc_id = %1) "
                                        "|| (select count(*) from tax_deduction_change_order_docs where doc_id = %1) "
                                        "|| (select count(*) from beneficiary_order_intermediaries where doc_id = %1)")
                             .arg(docId))
                      .toString(),
                  QStringLiteral("REF-100"));
    }
}

TEST_F(Order653NPageTest, DecliningASecurityNoLongerServicedPutsThePreviousCodeBack)
{
    StoreValidOrder();
    auto page = Open();
    // The answer is set before the typing, because the question comes up while the code is being
    // entered. S653X is the security stored with isactive 'N'.
    messages.Answer(IDNO);
    TypeIntoEdit(page->ceSecurityCode, QStringLiteral("S653X"));
    EXPECT_TRUE(messages.Texts().contains(QStringLiteral("Вы указываете ЦБ снятую с обслуживания. Продолжить?")));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("security_code")).AsString().trimmed(), QStringLiteral("S653N"));
    // The ISIN is looked at as well, because accepting a code brings its ISIN along, as the second
    // half of the test shows; after a refusal neither may have moved.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("isin")).AsString().trimmed(), QStringLiteral("US6530000001"));

    messages.Answer(IDYES);
    TypeIntoEdit(page->ceSecurityCode, QStringLiteral("S653X"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("isin")).AsString().trimmed(), QStringLiteral("US6530000003"));
}

TEST_F(Order653NPageTest, DecliningAnIsinNoLongerServicedPutsThePreviousIsinBack)
{
    StoreValidOrder();
    auto page = Open();
    messages.Answer(IDNO);
    TypeIntoEdit(page->ceIsin, QStringLiteral("US6530000003"));
    EXPECT_TRUE(messages.Texts().contains(QStringLiteral("Вы указываете ЦБ снятую с обслуживания. Продолжить?")));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("isin")).AsString().trimmed(), QStringLiteral("US6530000001"));
    // The control is compared apart from the field, so that the refused ISIN does not stay on the
    // screen over a restored value.
    EXPECT_EQ(page->ceIsin->Text().trimmed(), QStringLiteral("US6530000001"));

    // Accepted, the ISIN stays and is the one a later refusal goes back to.
    messages.Answer(IDYES);
    TypeIntoEdit(page->ceIsin, QStringLiteral("US6530000003"));
    messages.Answer(IDNO);
    TypeIntoEdit(page->ceIsin, QStringLiteral("US6530000003"));
    // If the page still remembered the ISIN from its opening, this refusal would bring back
    // US6530000001. Getting US6530000003 shows that an accepted value becomes the new one to
    // return to.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("isin")).AsString().trimmed(), QStringLiteral("US6530000003"));
}

TEST_F(Order653NPageTest, DocumentsAndTheNewBeneficiarysIntermediaryAreSavedAfterTheBody)
{
    StoreValidOrder();
    auto page = Open();
    ASSERT_TRUE(page->BeginEditBody());
    page->tblOrder().FieldByName(QStringLiteral("old_withholding_tax_rate")).SetAsString(QStringLiteral("12.5"));
    for (const auto& [name, number] : {std::pair{"Справка W8BEN", "A-1"}, std::pair{"Договор", "B-2"}}) {
        TKVBBatchQuery& docs = page->ReferencedDocumentsQuery();
        docs.Append();
        // The number of records grows with each row, so the two documents get different keys.
        docs.FieldByName(QStringLiteral("refered_doc_id")).SetAsInteger(docId * 10 + docs.RecordCount());
        docs.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        docs.FieldByName(QStringLiteral("doc_name")).SetAsString(QString::fromUtf8(name));
        docs.FieldByName(QStringLiteral("doc_number")).SetAsString(QString::fromLatin1(number));
        docs.FieldByName(QStringLiteral("doc_date")).SetAsDateTime(QDateTime(QDate(2026, 11, 2), QTime(0, 0)));
        docs.Post();
    }
    TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
    intermediaries.Append();
    intermediaries.FieldByName(QStringLiteral("beneficiary_order_intermediaries_id")).SetAsInteger(docId * 10 + 7);
    intermediaries.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    intermediaries.FieldByName(QStringLiteral("beneficiary_order_beneficiaries_id")).SetAsInteger(0);
    intermediaries.FieldByName(QStringLiteral("intermediary_number")).SetAsString(QStringLiteral("1"));
    intermediaries.FieldByName(QStringLiteral("intermediary_code")).SetAsString(QStringLiteral("INT653"));
    intermediaries.Post();
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    // Compared as text, the value shows the ten decimals of the column, so 12.5 reads back as
    // "12.5000000000".
    EXPECT_EQ(Scalar(QStringLiteral("select old_withholding_tax_rate::text from tax_deduction_change_order "
                                    "where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("12.5000000000"));
    // The order by doc_number makes the joined text the same whatever order the rows were written
    // in, A-1 before B-2.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(doc_name || '/' || doc_number, ';' order by doc_number) from "
                                    "tax_deduction_change_order_docs where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("Справка W8BEN/A-1;Договор/B-2"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from beneficiary_order_intermediaries where doc_id = %1 and "
                                    "beneficiary_order_beneficiaries_id = 0")
                         .arg(docId))
                  .toInt(),
              1);
}

TEST_F(Order653NPageTest, IntermediariesOfABeneficiaryNotAmongTheClientsAreDiscarded)
{
    StoreValidOrder();
    auto page = Open();
    ASSERT_TRUE(page->BeginEditBody());
    TypeIntoEdit(page->ceNewBeneficiar, QStringLiteral("NOCLIENT"));
    // NOCLIENT is not in deponent_clients, and the frame is closed for such a beneficiary.
    EXPECT_FALSE(page->IntermediariesFrame->isEnabled());
    TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
    // The row goes in through the query, past the disabled frame, so that the save has something
    // to discard. Without it the zero count below would prove nothing.
    intermediaries.Append();
    intermediaries.FieldByName(QStringLiteral("beneficiary_order_intermediaries_id")).SetAsInteger(docId * 10 + 8);
    intermediaries.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    intermediaries.FieldByName(QStringLiteral("beneficiary_order_beneficiaries_id")).SetAsInteger(0);
    intermediaries.Post();
    page->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from beneficiary_order_intermediaries where doc_id = %1")
                         .arg(docId))
                  .toInt(),
              0);
}

} // namespace

namespace {

TEST_F(Order653NPageTest, AnIsinOfSeveralSecuritiesMakesTheCodeRequiredAndNarrowsItsLookup)
{
    // The second security shares its ISIN with S653N, so US6530000001 no longer settles which
    // security is meant.
    Exec(QStringLiteral("insert into securities (security_c, short_name, isin_code, dc, isactive) values "
                        "('S653N2', 'Акции налога, второй выпуск', 'US6530000001', 'KVB', 'Y')"));
    StoreValidOrder(QStringLiteral("security_code = null"));
    auto page = Open();
    // Called directly in place of the user leaving the ISIN field. It has to come before Check, as
    // it is the step after which the code is expected to be required.
    page->IsinLeft();
    QStringList found = Check(*page);
    EXPECT_TRUE(found.contains(
        QStringLiteral("Обязательное поле \"Код КВБ ценной бумаги \" должно быть заполнено @ceSecurityCode")))
        << found.join(QLatin1Char('\n')).toStdString();
    // The code's lookup offers the securities of the ISIN only.
    ASSERT_TRUE(page->BeginEditBody());
    // Find looks for the code now in the field among the rows of the lookup, so the code is put
    // into the field first and the answer tells whether the narrowed list holds it.
    page->tblOrder().FieldByName(QStringLiteral("security_code")).SetAsString(QStringLiteral("S653N2"));
    EXPECT_TRUE(page->ceSecurityCode->Find()) << "the ISIN's second security is among them";
    page->tblOrder().FieldByName(QStringLiteral("security_code")).SetAsString(QStringLiteral("S653M"));
    EXPECT_FALSE(page->ceSecurityCode->Find()) << "another ISIN's security is not";

    // An ISIN of one security leaves the code optional.
    page->tblOrder().FieldByName(QStringLiteral("isin")).SetAsString(QStringLiteral("US6530000002"));
    page->tblOrder().FieldByName(QStringLiteral("security_code")).Clear();
    // The ISIN was set in the field without passing through the control, so the leaving step is
    // repeated for the page to judge the new one. US6530000002 belongs to S653M alone.
    page->IsinLeft();
    found = Check(*page);
    // Looks for the field's name in each message and does not ask for an empty list, so other
    // messages about the altered instruction do not disturb the test.
    for (const QString& line : found)
        EXPECT_FALSE(line.contains(QStringLiteral("Код КВБ ценной бумаги"))) << line.toStdString();
}

} // namespace
