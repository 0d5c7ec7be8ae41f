// The pages of family 18's obligations on a copy of the chain's database: the
// obligation's versions (the date against today, the flag against the
// parameters, the rates, the basket beside securities lines, the reference
// of 1854_2), the marking parameters' paired fields and identifier, 18/Y's
// and 18/Z's obligation type and sides, the lookups that follow the
// depositor (a code with an apostrophe finds nothing and breaks nothing),
// and an order saved with its lines and read back.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/SecList.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order18Page.h"
#include "pages/orders-operations/Order18Pages.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "OrderPageTestSupport.h"

#include <memory>

namespace {

// Keeps the part of each reported string before the first " @" and drops the columns after it, so
// the page tests compare wording only. A string without that mark stays whole.
QStringList Texts_Order18PageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

// Gives each test one order of its own, the directory rows it needs and a fixed day. A test then
// stores a body with StoreBody, opens a page version on it with Open and collects the texts with
// Check. The body must be stored before Open, because the page reads it from the database.
class Order18PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns only from that function.
        // Without this test the statements below would go on and run against a fixture that was
        // not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::install(&clock);
        // T18DEP1 and T18'Q own one account with one section each, T18DEP2 none. The apostrophe is
        // doubled because the text is SQL; the stored code has a single one. GS01 is entered among
        // the general-agreement types only, on which a later test relies.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T18DEP1', 'Сторона', 'Y', 'N', 'Y'), ('T18DEP2', 'Контрагент', 'Y', 'N', 'Y'), "
            "('T18''Q', 'С апострофом', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T18DEP1'), "
            "('MS0000000044', 'T18''Q');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T18DEP1', 'MS0000000011', '00000000000000001', '10000001'), "
            "('T18''Q', 'MS0000000044', '00000000000000004', '10000004');"
            "insert into suo_agreem (code, name, in_use) values ('GS01', 'Тип ГС', 'Y') on conflict do nothing;"
            "insert into interest_rate_type (code, item_name, currency_code, in_use) values "
            "('RUONIA', 'Ставка', 'RUB', 'Y');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S18A', 'Бумага А', 'RU000A0JX0J2', 'KVB', 'Y')"));
        // The statements and pages below all work on this one order.
        docId = AddEditOrder(262, QStringLiteral("18"));
    }

    // The installed clock is a member of the fixture, so the pointer has to be withdrawn before
    // the fixture is destroyed. This runs after a skipped SetUp too, when no clock was installed
    // here.
    void TearDown() override
    {
        Clock::install(nullptr);
        OrderPageTest::TearDown();
    }

    // The body replaced by the values given ("column = value, ...").
    void StoreBody(const QString& values)
    {
        // Lines and body go first and a bare row comes back, so nothing of an earlier case in the
        // same test survives. Columns not named in the values keep the database's defaults. One
        // arg call fills all three places of %1.
        Exec(QStringLiteral("delete from order_sec where doc_id = %1; delete from order18 where doc_id = %1;"
                            "insert into order18 (doc_id) values (%1);")
                 .arg(docId));
        // The values are SQL pasted in as they stand, so strings in them need their quotes. The
        // order's number is filled in by a second arg call, which is why the values must hold no
        // placeholder of their own. An empty text leaves the bare row.
        if (!values.isEmpty())
            Exec(QStringLiteral("update order18 set %1 where doc_id = %2").arg(values).arg(docId));
    }

    void AddLine()
    {
        Exec(QStringLiteral("insert into order_sec (doc_id, sec_code, quantity, sec_dir) values "
                            "(%1, 'S18A', 0, 'N')")
                 .arg(docId));
    }

    // Opens a page version the way a test needs it: parameters first, then the registered class,
    // then the body. The caller owns the page, but the page points to the fixture's single
    // parameter store. Opening another page rewrites the order type that an earlier, still living
    // page would read.
    std::unique_ptr<TfrmOrder18Page> Open(const QString& id, const QString& orderType = QStringLiteral("18/4"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), false);
        params.SetPBNS(QStringLiteral("OrderType"), orderType);
        // The page of the class registered under the identifier.
        RegisterOrderOperationPages();
        const TOrderViewClass* registered = OrderEditorFactoryRegistry().FindEditor(id);
        // ASSERT cannot be used in a function that returns a value, so an unregistered identifier
        // is recorded by EXPECT, with its name.
        EXPECT_NE(registered, nullptr) << id.toStdString();
        // The registry creates a page of a general type; the cast gives access to what the
        // family's own page class offers, and the pointer takes over the object.
        std::unique_ptr<TfrmOrder18Page> page(dynamic_cast<TfrmOrder18Page*>(registered->Create()));
        // The store is attached and the page index set before the body is opened; entering the
        // page comes last, when the body is there.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TfrmOrder18Page& page)
    {
        // A new round has to begin before each check. One test checks two pages in a row and
        // expects the second result to be without the texts of the first.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Texts_Order18PageTest(Reported());
    }

    // Today is 2026-12-01 for the pages. In the cases below 2026-11-30 is therefore yesterday and
    // 2026-12-02 tomorrow, whatever day the tests run on.
    ManualClock clock{QDateTime(QDate(2026, 12, 1), QTime(10, 0))};
    int docId = 0;
    TParamStore params;
    // Collects the messages shown during a test, so that no dialog waits for an answer and the
    // texts can be looked up. It is declared before the scope that refers to it: members are
    // destroyed in reverse order, so the scope ends first.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// A body that version 18_4 accepts as it is: two different parties, a known group, a reference, a
// rate, and neither a flag nor a date. The cases state only their departure from it.
const QString kValidObligation_Order18PageTest = QStringLiteral(
    "deponent_c = 'T18DEP1', con_code = 'T18DEP2', obligation_type = 'GS01', exposure_num = 'REF1', "
    "termntn_flag = 'N', repo_rate = 7.5");

// Each case opens one version on the valid body with one change. A refused case names the texts
// that must appear, and an accepted one must give none at all.
TEST_F(Order18PageTest, EachObligationVersionRefusesByItsFirstFailingRuleWithThePartsText)
{
    struct Case
    {
        const char* page;
        const char* orderType;
        // Assignments for an SQL update laid over the valid body. Fields not named keep their
        // valid values, which is why many cases first set repo_rate to null.
        QString change;
        bool line;
        QStringList errors;
    };
    // Wanted when flag and parameters are both given or both missing: the cases with the flag and
    // a basket, and with neither flag nor rate, expect this same text.
    const QString content2 = QStringLiteral(
        "Должно быть заполнено либо поле «Прекращение обязательства», либо хотя бы одно из полей «Ставка РЕПО», "
        "«Трешхолд в процентах», «Код корзины»");
    const QString notBefore = QStringLiteral("Дата исполнения обязательства должна быть >= текущей даты");
    const QString notAfter = QStringLiteral("Дата исполнения обязательства должна быть <= текущей даты");
    // The date rule turns round between versions. 18_1 accepts today and refuses yesterday with
    // "not before", while 18_2 with the flag accepts yesterday and refuses tomorrow with "not
    // after". The parties are compared regardless of case, since 't18dep1' equals T18DEP1. A fixed
    // rate beside a floating one is reported on both fields; a floating one alone is looked up in
    // its directory.
    const Case cases[] = {
        {"18_4", "18/4", QString(), false, {}},
        {"18_1", "18/4", QStringLiteral("repo_rate = null, termntn_dt = date '2026-12-01'"), false, {}},
        {"18_1", "18/4", QStringLiteral("termntn_dt = date '2026-11-30'"), false, {notBefore}},
        {"18_2", "18/54", QStringLiteral("termntn_dt = date '2026-11-30', termntn_flag = 'Y', repo_rate = null"),
         false, {}},
        {"18_2", "18/54", QStringLiteral("termntn_dt = date '2026-12-02', termntn_flag = 'Y', repo_rate = null"),
         false, {notAfter}},
        {"18_2", "18/54", QStringLiteral("termntn_flag = 'Y', repo_rate = null, elig_type = 'B1'"), false,
         {content2}},
        {"18_2", "18/54", QStringLiteral("repo_rate = null"), false, {content2}},
        // 18/4 without flag and parameters: the date alone suffices.
        {"18_3", "18/4", QStringLiteral("repo_rate = null, termntn_dt = date '2026-12-01'"), false, {}},
        {"18_3", "18/4", QStringLiteral("repo_rate = null"), true, {}},
        {"18_4", "18/4", QStringLiteral("con_code = 't18dep1'"), false,
         {QStringLiteral("Значения полей \"Депонент\" и \"Контрагент\" не должны совпадать")}},
        {"18_4", "18/4", QStringLiteral("repo_rate = null, elig_type = 'B1'"), true,
         {QStringLiteral("Запрещено одновременное заполнение поля «Код корзины» и блока «Обязательства по ценным "
                         "бумагам»")}},
        {"18_4", "18/4", QStringLiteral("base_rate = 'RUONIA'"), false,
         {QStringLiteral("Поле \"Ставка РЕПО\" не должно быть заполнено"),
          QStringLiteral("Поле \"Код индикатора для плавающей ставки РЕПО\" не должно быть заполнено")}},
        {"18_4", "18/4", QStringLiteral("repo_rate = null, base_rate = 'NOSUCH'"), false,
         {QStringLiteral("Значение поля \"Код индикатора для плавающей ставки РЕПО\" не найдено в справочнике")}},
        {"18_4", "18/4", QStringLiteral("threshold = -1"), false,
         {QStringLiteral("Обязательное поле \"Трешхолд в процентах\" должно содержать только положительное число "
                         "или нулевое значение")}},
        {"18_4", "18/4", QStringLiteral("obligation_type = 'G-01'"), false,
         {QStringLiteral("В поле \"Тип обязательства\" указаны недопустимые символы")}},
        // 1854_2: without a reference the date is required and the rate closed.
        {"1854_2", "18/54", QStringLiteral("exposure_num = null"), false,
         {QStringLiteral("Обязательное поле \"Дата исполнения обязательства\" должно быть заполнено"),
          QStringLiteral("Поле \"Ставка РЕПО\" не должно быть заполнено")}},
        {"1854_2", "18/54",
         QStringLiteral("exposure_num = null, repo_rate = null, termntn_flag = 'Y', termntn_dt = date '2026-12-01'"),
         false,
         {QStringLiteral("Для пустого \"Референса обязательства\" недопустим признак \"Прекращение обязательства\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(c.page, c.orderType, c.change).toStdString());
        // The body is written anew for every case, otherwise the changes and lines of the previous
        // ones would add up.
        StoreBody(kValidObligation_Order18PageTest);
        if (!c.change.isEmpty())
            Exec(QStringLiteral("update order18 set %1 where doc_id = %2").arg(c.change).arg(docId));
        if (c.line)
            AddLine();
        auto page = Open(QString::fromLatin1(c.page), QString::fromLatin1(c.orderType));
        const QStringList errors = Check(*page);
        // Other texts may stand beside the expected ones here; only a case without errors is
        // compared exactly.
        for (const QString& error : c.errors)
            EXPECT_TRUE(errors.contains(error)) << error.toStdString() << "\n in: " << errors.join('\n').toStdString();
        if (c.errors.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
    }
}

TEST_F(Order18PageTest, TheFirstVersionsDateUnchecksAndLocksTheFlag)
{
    StoreBody(kValidObligation_Order18PageTest);
    // Flag and date are stored together, a state in which the page has to correct the flag by
    // itself.
    Exec(QStringLiteral("update order18 set termntn_flag = 'Y', termntn_dt = date '2026-12-05' where doc_id = %1").arg(docId));
    auto page = Open(QStringLiteral("18_1"));
    // The body has to be in edit mode, because SetChecks does more than lock controls: it writes
    // "N" into the flag's field.
    ASSERT_TRUE(page->BeginEditBody());
    page->SetChecks();
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("termntn_flag")).AsString(), QStringLiteral("N"));
    EXPECT_FALSE(page->Control(QStringLiteral("cbTermntnFlag"))->isEnabled());
    // Without the date the reason for the lock is gone, and the next SetChecks must open the flag
    // again.
    page->tblOrder().FieldByName(QStringLiteral("termntn_dt")).Clear();
    page->SetChecks();
    EXPECT_TRUE(page->Control(QStringLiteral("cbTermntnFlag"))->isEnabled());
}

// Version 18par_1 takes the account and section for withdrawal as a pair. Version 18par_2 also
// takes the section's identifier, which excludes that pair.
TEST_F(Order18PageTest, TheMarkingParametersPairTheAccountAndSectionAndTheIdentifierStandsAlone)
{
    struct Case
    {
        const char* page;
        // The complete body this time, not a change to the valid obligation.
        QString values;
        QStringList errors;
    };
    const QString base = QStringLiteral("deponent_c = 'T18DEP1', cfee = '0', chn_collat = 'Y'");
    // 'MS000000001' has 11 characters where 12 are required, and its section is filled so that the
    // pairing rule stays quiet. '1000A001' has a letter among digits. The last case leaves out
    // cfee, which base supplies to the others, and gets the text for the missing field.
    const Case cases[] = {
        {"18par_1", base, {}},
        {"18par_1", base + QStringLiteral(", acc_out = 'MS0000000011'"),
         {QStringLiteral("Поля \"Счет депо для вывода\" и \"Раздел счета депо для вывода\" должны быть одновременно "
                         "заполнены, либо одновременно пустые")}},
        {"18par_1", base + QStringLiteral(", acc_out = 'MS000000001', section_out = '00000000000000001'"),
         {QStringLiteral("Поле \"Счет депо для вывода\" должно содержать строго 12 символов")}},
        {"18par_2", base + QStringLiteral(", section_id = '10000001'"), {}},
        {"18par_2",
         base + QStringLiteral(", section_id = '10000001', acc_out = 'MS0000000011', section_out = '00000000000000001'"),
         {QStringLiteral("Поле \"Счет депо для вывода\" не должно быть заполнено")}},
        {"18par_2", base + QStringLiteral(", section_id = '1000A001'"),
         {QStringLiteral("Значение поля \"Идентификатор раздела для вывода\" должно быть цифровым")}},
        {"18par_2", QStringLiteral("deponent_c = 'T18DEP1'"),
         {QStringLiteral("Обязательное поле \"Порядок не взимания компенсационных взносов\" должно быть заполнено")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(c.page, c.values).toStdString());
        StoreBody(c.values);
        auto page = Open(QString::fromLatin1(c.page), QStringLiteral("18/PAR"));
        const QStringList errors = Check(*page);
        for (const QString& error : c.errors)
            EXPECT_TRUE(errors.contains(error)) << error.toStdString() << "\n in: " << errors.join('\n').toStdString();
        if (c.errors.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
    }
}

TEST_F(Order18PageTest, TheObligationTypeWarnsOnExitAnd18ZNamesItsSidesInTheCaptions)
{
    // The section is filled and the account is not, so the required-field check has to speak about
    // the account.
    StoreBody(QStringLiteral("deponent_c = 'T18DEP1', con_code = 'T18DEP2', obligation_type = 'GS01', "
                             "sec_c = '00000000000000001'"));
    auto page = Open(QStringLiteral("18Z_1"), QStringLiteral("18/Z"));
    const QStringList errors = Check(*page);
    // The side of the obligation stands in front of the field's name. Without it the text would
    // not tell which party's account is missing.
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Обязательное поле \"Сторона по обязательству: Счет депо:\" должно быть заполнено")))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(page->SecList() && page->SecList()->listType() == SlOr18Z);
    EXPECT_EQ(page->SecList()->QuantityRestriction(), qrNotNegativeWarn);

    // ZZ99 is in none of the directories the fixture fills, so leaving the field brings the
    // message.
    TypeIntoEdit(page->Control(QStringLiteral("edObligationType")), QStringLiteral("ZZ99"));
    EXPECT_TRUE(messages.Texts().contains(QStringLiteral("Значение не найдено в справочнике")))
        << messages.Texts().join('\n').toStdString();
    // The message is a warning: the unknown code stays in the field and is not cleared.
    EXPECT_EQ(page->Control<TDBCodeEdit>(QStringLiteral("edObligationType"))->Text(), QStringLiteral("ZZ99"));
}

TEST_F(Order18PageTest, TheSameDepositorOnBothSidesOf18YIsRefusedOnBothEdits)
{
    // Both parties are the same depositor. The wording expected for 18/Y, "не могут совпадать",
    // differs from "не должны совпадать" in 18/4, so the two versions cannot share one text.
    StoreBody(QStringLiteral("deponent_c = 'T18DEP1', con_code = 'T18DEP1', obligation_type = 'GS01'"));
    auto page = Open(QStringLiteral("18y_1"), QStringLiteral("18/Y"));
    EXPECT_EQ(page->SecList()->listType(), SlOr18Y);
    const QStringList errors = Check(*page);
    EXPECT_TRUE(errors.contains(QStringLiteral("Значения полей \"Депонент\" и \"Контрагент\" не могут совпадать")))
        << errors.join('\n').toStdString();
}

TEST_F(Order18PageTest, ADepositorCodeWithAnApostropheFindsNothingAndBreaksNothing)
{
    StoreBody(QStringLiteral("deponent_c = 'T18DEP1', con_code = 'T18DEP2', obligation_type = 'GS01'"));
    auto page = Open(QStringLiteral("18z_2"), QStringLiteral("18/Z"));
    // Placed unescaped between quotes in a query, this value would make the condition true for
    // every row. The account below would then be found although no such depositor exists.
    TypeIntoEdit(page->Control(QStringLiteral("edDeponentC")), QStringLiteral("X' or '1'='1"));
    auto* account = page->Control<TDBCodeEdit>(QStringLiteral("edDepAccC"));
    account->SetText(QStringLiteral("MS0000000011"));
    // The account does exist, under T18DEP1. Finding nothing shows that the lookup is narrowed by
    // the depositor as typed.
    EXPECT_FALSE(account->Find());
    // The counterpart: a depositor whose real code has an apostrophe must still find his own
    // account, so refusing or stripping the character would not do.
    TypeIntoEdit(page->Control(QStringLiteral("edDeponentC")), QStringLiteral("T18'Q"));
    account->SetText(QStringLiteral("MS0000000044"));
    EXPECT_TRUE(account->Find());
    // The marking page has the same lookup under other control names. The raw pointer is handed to
    // an owner on the next line, which deletes the page at the end of the test.
    auto* marking = Open(QStringLiteral("18par_2"), QStringLiteral("18/PAR")).release();
    std::unique_ptr<TfrmOrder18Page> owned(marking);
    TypeIntoEdit(marking->Control(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T18'Q"));
    auto* withdrawal = marking->Control<TDBCodeEdit>(QStringLiteral("AccountCodeEdit"));
    withdrawal->SetText(QStringLiteral("MS0000000044"));
    EXPECT_TRUE(withdrawal->Find());
}

// The first half saves a changed body with a new line and reads both back. The second half makes
// the database refuse a line and checks that neither the stored rows nor the user's input is lost.
TEST_F(Order18PageTest, AnObligationWithItsSecuritiesLineIsSavedAndAFailingLineLeavesTheRowsAsTheyWere)
{
    // Folds the stored state into one string: the number of orders, the basket or "-", and the
    // lines. concat_ws leaves out nulls, so an order without lines would give two parts instead of
    // three.
    const QString rows = QStringLiteral(
        "select concat_ws('|', (select count(*) from orders where doc_id = %1), (select coalesce(elig_type, '-') from "
        "order18 where doc_id = %1), (select string_agg(sec_code || ':' || sec_dir, ',') from order_sec where "
        "doc_id = %1))")
                             .arg(docId);
    // Changes the body and adds a line, so that a save has to write both tables. It returns
    // nothing because ASSERT_TRUE needs a void function. A failed assertion ends only this lambda,
    // not the test.
    const auto addLine = [this](TfrmOrder18Page& page) {
        ASSERT_TRUE(page.BeginEditBody());
        page.tblOrder().FieldByName(QStringLiteral("repo_rate")).SetAsString(QStringLiteral("8"));
        TKVBBatchQuery& lines = page.SecList()->tblSecList();
        lines.Append();
        // The line is appended directly to the list's table, so the order's number has to be set
        // by hand for it to belong to this order.
        lines.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(docId);
        lines.FieldByName(QStringLiteral("SEC_DIR")).SetAsString(QStringLiteral("N"));
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S18A"));
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("0"));
        lines.Post();
        // The list is told of the change explicitly after the line is posted past its controls.
        page.SecList()->SetModified();
    };
    StoreBody(kValidObligation_Order18PageTest);
    {
        auto page = Open(QStringLiteral("18_4"));
        addLine(*page);
        EXPECT_TRUE(page->IsModified());
        // The caller opens and commits the transaction, and UpdateEdit writes within it. Body and
        // lines thus become permanent together.
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    // One order, no basket, one line of S18A with direction N.
    EXPECT_EQ(Column(rows), QStringLiteral("1|-|S18A:N"));
    // The cast to two decimals fixes the text form: the "8" entered is read back as "8.00" however
    // the column itself is declared.
    EXPECT_EQ(Column(QStringLiteral("select repo_rate::numeric(10, 2)::text from order18 where doc_id = %1").arg(docId)),
              QStringLiteral("8.00"));
    // A newly opened page reads the line from the database, so the count does not come from the
    // memory of the page that saved it.
    EXPECT_EQ(Open(QStringLiteral("18_4"))->SecList()->CountRec(), 1);

    // The trigger refuses every insert into order_sec, which makes the save fail at its line. The
    // function lives in the session's temporary schema; PostgreSQL does not search that schema for
    // functions, hence the prefix where it is called.
    Exec(QStringLiteral("create function pg_temp.t18_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t18_refuse before insert on order_sec for each row "
                        "execute function pg_temp.t18_refuse()"));
    const QString before = Column(rows);
    auto page = Open(QStringLiteral("18_4"));
    addLine(*page);
    // It does not matter whether UpdateEdit or the commit throws. Either way the transaction
    // object is destroyed as the exception leaves the block, without a completed commit.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(rows), before);
    // The saved line and the refused one: the page keeps the input, and still counts as modified,
    // so that the user can correct it and save again.
    EXPECT_EQ(page->SecList()->CountRec(), 2) << "the new line stays for the user";
    EXPECT_TRUE(page->IsModified());
    Exec(QStringLiteral("drop trigger t18_refuse on order_sec"));
}

// Pictures to look at: the obligation 18/4 and 18/Z as the edit window shows them.
// The later versions name the obligation by the deal's registration number,
// or by its reference and deal group; the group may be a general-agreement
// type the groups' directory lacks.
TEST_F(Order18PageTest, TheLaterVersionsNameTheObligationByTheRegistrationNumberOrTheGroup)
{
    // Both groups are made active even if the directory already holds them switched off. GS01 is
    // deliberately not added here, as it has to be found among the general-agreement types alone.
    Exec(QStringLiteral("insert into suo_agreem_rule (agreem_rule_code, agreem_rule_name, in_use) values "
                        "('RMBC', 'Группа RMBC', 'Y'), ('ABCD', 'Группа ABCD', 'Y') on conflict (agreem_rule_code) "
                        "do update set in_use = 'Y'"));
    const QString identify = QStringLiteral(
        "Для  идентификации изменяемого обязательства необходимо указать регистрационный номер сделки или референс "
        "обязательства и группу сделок");
    const QString rmbc = QStringLiteral(
        "Для пустого \"Референса обязательства\" или \"Регистрационного номера сделки\" значение \"Группа сделок СУО "
        "(код способа обслуживания ГС в КВБ)\" должно быть RMBC");
    // The creditor's version allows a third way, the group alone, and its text says so; otherwise
    // it reads like the one for 18_5.
    const QString creditorText = QStringLiteral(
        "Для идентификации изменяемого обязательства необходимо указать регистрационный номер сделки или референс "
        "обязательства и группу сделок или только группу сделок");
    const QString replace = QStringLiteral("Для осуществления замены обеспечения обязательства с подбором необходимо "
                                           "указать группу сделок или регистрационный номер сделки");
    const QString groupRequired = QStringLiteral(
        "Обязательное поле \"Группа сделок СУО (код способа обслуживания ГС в КВБ)\" должно быть заполнено");
    const QString referenceRequired = QStringLiteral("Обязательное поле \"Референс обязательства\" должно быть заполнено");
    struct Case
    {
        const char* page;
        const char* orderType;
        const char* change;
        QStringList errors;
    };
    // Ends with a comma because each use appends one more assignment. It clears reference and rate
    // and sets today's date, which leaves the group or the number to decide.
    const char* const creditor = "exposure_num = null, repo_rate = null, termntn_dt = date '2026-12-01', ";
    // The three strings must stay alive as long as the cases, which keep only pointers to their
    // characters.
    const std::string rmbcGroup = std::string(creditor) + "obligation_type = 'RMBC'";
    const std::string otherGroup = std::string(creditor) + "obligation_type = 'ABCD'";
    const std::string creditorNumber = std::string(creditor) + "obligation_type = null, reg_no = '77'";
    // For 18_5 the number replaces group and reference; without it each missing one brings its own
    // required text plus the general one. For 1854_3 without a reference, RMBC passes and ABCD is
    // refused although the directory knows it, so existing is not enough. A number with neither
    // group nor reference passes there too. The 18z_3 cases ask for the group or the number and do
    // not miss the reference.
    const Case cases[] = {
        // The number stands for the group and the reference.
        {"18_5", "18/4", "reg_no = '123456', obligation_type = null, exposure_num = null", {}},
        {"18_5", "18/4", "reg_no = '12A', obligation_type = null, exposure_num = null",
         {QStringLiteral("Значение поля \"Регистрационный номер сделки\" должно быть цифровым")}},
        {"18_5", "18/4", "obligation_type = null", {groupRequired, identify}},
        {"18_5", "18/4", "exposure_num = null", {referenceRequired, identify}},
        // A group only the general-agreement types know.
        {"18_5", "18/4", "", {}},
        {"18_6", "18/4", "reg_no = '5'", {}},
        {"1854_3", "18/54", rmbcGroup.c_str(), {}},
        {"1854_3", "18/54", otherGroup.c_str(), {rmbc}},
        {"1854_3", "18/54", creditorNumber.c_str(), {}},
        {"1854_3", "18/54", "obligation_type = null", {groupRequired, creditorText}},
        {"18z_3", "18/Z", "obligation_type = null, exposure_num = null", {replace}},
        {"18z_3", "18/Z", "obligation_type = null, exposure_num = null, reg_no = '9'", {}},
        {"18z_3", "18/Z", "", {}},
        {"18z_3", "18/Z", "obligation_type = 'NOPE'", {QStringLiteral("Значение не найдено в справочнике")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + ": " + c.change);
        StoreBody(kValidObligation_Order18PageTest);
        // The valid obligation has no depositor's account and section. They are added for 18/Z so
        // that the exact comparison below sees only the texts about naming the obligation.
        if (QByteArray(c.page) == "18z_3")
            Exec(QStringLiteral("update order18 set dep_acc_c = 'MS0000000011', sec_c = '00000000000000001' "
                                "where doc_id = %1")
                     .arg(docId));
        // An empty change means the valid body itself. An update with nothing to set would be an
        // SQL syntax error.
        if (*c.change)
            Exec(QStringLiteral("update order18 set %1 where doc_id = %2").arg(QString::fromUtf8(c.change)).arg(docId));
        auto page = Open(QString::fromLatin1(c.page), QString::fromLatin1(c.orderType));
        QStringList errors = Check(*page);
        // Both lists are sorted, so the order of reporting does not matter. The comparison is
        // exact, unlike in the earlier tables: an extra or repeated text fails.
        errors.sort();
        QStringList expected = c.errors;
        expected.sort();
        EXPECT_EQ(errors, expected) << errors.join('\n').toStdString();
    }

    // The general-agreement type shows its name and is taken without a word on leaving; an unknown code is told of.
    StoreBody(kValidObligation_Order18PageTest);
    auto page = Open(QStringLiteral("18_5"));
    auto* group = page->Control<TDBCodeEdit>(QStringLiteral("edObligationType"));
    // GS01 is missing from the rule directory filled above, so this name can only come from the
    // general-agreement types.
    EXPECT_EQ(group->NameStr(), QStringLiteral("Тип ГС"));
    ASSERT_TRUE(page->BeginEditBody());
    // The field already holds GS01. Another known group is typed first, so that entering GS01 is a
    // real change and its lookup runs anew.
    TypeIntoEdit(group, QStringLiteral("RMBC"));
    TypeIntoEdit(group, QStringLiteral("GS01"));
    EXPECT_EQ(group->NameStr(), QStringLiteral("Тип ГС"));
    // Covers both entries before it, a code from each of the two directories. It has to stand
    // before the unknown code, as the recorded texts pile up during the test.
    EXPECT_FALSE(messages.Texts().contains(QStringLiteral("Значение не найдено в справочнике")));
    TypeIntoEdit(group, QStringLiteral("G'1"));
    EXPECT_TRUE(messages.Texts().contains(QStringLiteral("Значение не найдено в справочнике")));
    // The unknown code remains for the user to correct, as on the 18/Z page.
    EXPECT_EQ(group->Text(), QStringLiteral("G'1"));
}

TEST_F(Order18PageTest, TheLaterPagesShowWhatTheirVersionAdds)
{
    Exec(QStringLiteral("insert into securities (security_c, short_name, isin_code, dc, isactive) values "
                        "('S18B', 'Бумага Б', 'RU000A0JX0K0', 'KVB', 'Y'), ('S18C', 'Бумага В', 'RU000A0JX0L8', "
                        "'KVB', 'Y')"));
    // 18y_2: each line whose group no directory knows, naming its security; the header's group is not shown.
    StoreBody(QStringLiteral("deponent_c = 'T18DEP1', con_code = 'T18DEP2'"));
    // Two lines carry unknown groups and the third a known one, each with a security of its own,
    // so a text can be traced to its line.
    Exec(QStringLiteral("insert into order_sec (doc_id, sec_code, quantity, sec_dir, sec_obligation_type) values "
                        "(%1, 'S18A', 1, 'N', 'BAD1'), (%1, 'S18B', 2, 'N', 'BAD2'), (%1, 'S18C', 3, 'N', 'GS01')")
             .arg(docId));
    auto lines = Open(QStringLiteral("18y_2"), QStringLiteral("18/Y"));
    // isHidden tells only whether the widget itself was hidden, not whether its parent was. The
    // field may be hidden directly or through the box around it, so both are asked.
    EXPECT_TRUE(lines->Control(QStringLiteral("ObligationTypeCodeEdit"))->isHidden()
                || lines->Control(QStringLiteral("gbObligation"))->isHidden());
    const QStringList errors = Check(*lines);
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Для ценной бумаги <S18A> код Группы сделок СУО <BAD1> не найден в справочнике")))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Для ценной бумаги <S18B> код Группы сделок СУО <BAD2> не найден в справочнике")));
    // Exactly two: the line with GS01 must not be reported, and no line twice.
    EXPECT_EQ(errors.filter(QStringLiteral("Для ценной бумаги")).size(), 2);
    // The same stored lines on 18y_1 bring no such text, so the check of the lines' groups belongs
    // to the later version.
    EXPECT_TRUE(Check(*Open(QStringLiteral("18y_1"), QStringLiteral("18/Y"))).filter(QStringLiteral("Для ценной бумаги")).isEmpty());

    // 18_6 shows the lines' price-type priority, 18_5 does not.
    StoreBody(kValidObligation_Order18PageTest);
    EXPECT_TRUE(Open(QStringLiteral("18_6"))->SecList()->PriceTypesPriorityVisible());
    EXPECT_FALSE(Open(QStringLiteral("18_5"))->SecList()->PriceTypesPriorityVisible());
    // 18z_3 keeps the counterparty's account, section and identifier in the body, not on the page.
    auto replacing = Open(QStringLiteral("18z_3"), QStringLiteral("18/Z"));
    // The page is not shown in this test, so isVisible would be false for every control.
    // isVisibleTo asks whether the control would appear if the page did, taking the boxes in
    // between into account.
    for (const char* name : {"edCorrAccC", "edConSecC", "CorSectionIdentCodeEdit"})
        EXPECT_FALSE(replacing->Control(QString::fromLatin1(name))->isVisibleTo(replacing.get())) << name;
    // Proves that the three results above come from hiding those fields and not from a page on
    // which nothing would be visible.
    EXPECT_TRUE(replacing->Control(QStringLiteral("edRegNo"))->isVisibleTo(replacing.get()));
}

TEST_F(Order18PageTest, PicturesOfThePages)
{
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Nothing is compared in this test; it only writes pictures, so without a folder it is skipped
    // instead of passing emptily.
    if (picture.isEmpty())
        GTEST_SKIP() << "ZELT_SCREENSHOT_DIR names no folder";
    StoreBody(kValidObligation_Order18PageTest);
    AddLine();
    // All pages are opened on the same obligation with one line and with the default order type
    // 18/4, whatever their own type is.
    for (const char* id : {"18_4", "18z_2", "18par_2", "18y_1", "18_6", "1854_3", "18y_2", "18z_3"}) {
        auto page = Open(QString::fromLatin1(id));
        // A fixed size keeps the pictures comparable between runs.
        page->resize(1000, 900);
        page->Showing();
        // grab paints the widget into an image without a window on the screen. The identifier goes
        // into the file name, giving for example order18_4.png.
        page->grab().save(picture + QStringLiteral("/order%1.png").arg(QLatin1String(id)));
    }
}

} // namespace
