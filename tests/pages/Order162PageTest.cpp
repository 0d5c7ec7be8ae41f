// The counterparty transfer pages of orders 16/2 and 16/3 on a copy of the
// chain's database: the base page's money accounts, amount, defaults and
// agreement button; the one-issue limit; the package and prior blocking
// locking each other; the single instruction of 16/3 with its "/NZP"
// purpose, its errors and the settlement organisation's BICs; the section
// identifiers of the latest formats; and a filled order saved, or refused at
// the database leaving every row as it was.
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/AddInfo1706.h"
#include "editing/frames/OrderPackInfo.h"
#include "editing/ports/TranzitAgreementHistory.h"
#include "pages/orders-accounts/OrderRegView.h"

#include "Order170TestSupport.h"

#include <QPushButton>
#include <QTest>

namespace {

// Open receives the page id and type separately, so some tables below also put 16/3 pages on an
// order made with this descriptor.
constexpr int kDescriptor162 = 182;
constexpr int kDescriptor163 = 183;

// The body is filled only in part, so other errors may appear in the list; the test looks at the
// account messages alone and at the edit they are tied to.
TEST_F(Order170PageTest, OnlyRoubleMoneyAccountsAreCheckedEachAtItsEdit)
{
    struct Case
    {
        const char* currency;
        const char* senderAccount;
        const char* receiverAccount;
        QString error;
        const char* control;
    };
    // The first sender account has 19 digits and fails on length. The same account passes under
    // USD. The receiver ending in A has the full 20 characters and so fails on its letter instead.
    // Twenty zeros and an empty receiver are accepted.
    const Case cases[] = {
        {"RUB", "4070281000000000001", "40702810000000000002",
         QStringLiteral("При заполнении номера счета \"4070281000000000001\" необходимо указать 20 цифр"),
         "DBSchetOut"},
        {"USD", "4070281000000000001", "40702810000000000002", QString(), ""},
        {"RUB", "40702810000000000001", "4070281000000000000A",
         QStringLiteral("Номер счета \"4070281000000000000A\" должен состоять из цифр"), "DBSchetIn"},
        {"RUB", "00000000000000000000", "", QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency + std::string(" ") + c.senderAccount);
        // Each row starts with an empty page list, since the page of the previous row was
        // destroyed at the end of its pass.
        pages = TOrderViewList();
        NewOrder(kDescriptor162);
        StoreBody(QStringLiteral("pay_curr = '%1', sen_acc = '%2', rec_acc = '%3', sen_bic = '044525225'")
                      .arg(QString::fromLatin1(c.currency), QString::fromLatin1(c.senderAccount),
                           QString::fromLatin1(c.receiverAccount)));
        auto page = Open("162_2", "16/2");
        const QStringList errors = Check(*page);
        // Matches the opening words of both account messages, so an unexpected complaint about the
        // other account is caught in the rows that expect none.
        const bool accountError = std::any_of(errors.begin(), errors.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("При заполнении номера счета"))
                || text.startsWith(QStringLiteral("Номер счета"));
        });
        EXPECT_EQ(accountError, !c.error.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(errors.contains(c.error)) << errors.join(QLatin1Char('\n')).toStdString();
            // The error must belong to exactly one control: DBSchetOut for sen_acc, DBSchetIn for
            // rec_acc.
            EXPECT_EQ(ControlsOf(c.error), QList<QWidget*>{page->Control(QString::fromLatin1(c.control))});
        }
    }
}

// Keys are sent one at a time, so the edit accepts or refuses each as it would a user's typing.
TEST_F(Order170PageTest, TheAmountKeepsThirteenDigitsBeforeTheSeparatorAndTwoAfter)
{
    NewOrder(kDescriptor162);
    auto page = Open("162_1", "16/2");
    page->DBSum->setFocus();
    QTest::keyClicks(page->DBSum, QStringLiteral("12345678901234"));
    // Fourteen digits were typed; the last one, 4, is dropped and the thirteen before it stay.
    EXPECT_EQ(page->DBSum->text(), QStringLiteral("1234567890123"));
    page->DBSum->clear();
    QTest::keyClicks(page->DBSum, QStringLiteral("15,257"));
    // The third decimal is refused, whichever separator the edit shows.
    EXPECT_EQ(page->DBSum->text().replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("15.25"));
}

// Reads both depositors twice, after entry and after the counterparty is typed, so a value taken
// from the initiator can be told from one taken from the counterparty.
TEST_F(Order170PageTest, ANewOrderTakesItsDepositorsByTypeFromTheInitiatorAndTheCounterparty)
{
    struct Case
    {
        const char* id;
        const char* type;
        const char* stored; // DEPONENT1 held before
        const char* afterEntry1;
        const char* afterEntry2;
        const char* afterCounterparty1;
        const char* afterCounterparty2;
    };
    // T17DEP1 appears on entry, T17CON once it is typed as the counterparty. Type 17/30 mixes the
    // two: the second depositor is there from the start and the first follows the counterparty.
    // Page 162_1 takes neither.
    const Case cases[] = {
        {"170_1", "17/0", "", "T17DEP1", "T17DEP1", "T17DEP1", "T17DEP1"},
        {"171_1", "17/1", "", "", "", "T17CON", "T17CON"},
        {"176_1", "17/6", "", "", "T17DEP1", "", "T17DEP1"},
        {"177_1", "17/7", "", "", "", "", "T17CON"},
        {"1730_1", "17/30", "", "", "T17DEP1", "T17CON", "T17DEP1"},
        // A filled depositor keeps its value when the counterparty changes.
        {"171_1", "17/1", "T17DEP2", "T17DEP2", "", "T17DEP2", "T17CON"},
        {"162_1", "16/2", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.stored);
        pages = TOrderViewList();
        // One descriptor serves all rows; what varies is the id and type given to Open.
        NewOrder(102);
        // An empty string means that no body is stored, not that an empty depositor is.
        if (*c.stored)
            StoreBody(QStringLiteral("deponent1 = '%1'").arg(QString::fromLatin1(c.stored)));
        auto page = Open(c.id, c.type);
        EXPECT_EQ(page->ceDEPONENT1->Text(), QString::fromLatin1(c.afterEntry1));
        EXPECT_EQ(page->ceDEPONENT2->Text(), QString::fromLatin1(c.afterEntry2));
        // In the row with T17DEP2 stored, the first depositor stays while the empty second one
        // becomes T17CON, so each is decided by its own content.
        TypeIntoEdit(page->CEKontrAgent, QStringLiteral("T17CON"));
        EXPECT_EQ(page->ceDEPONENT1->Text(), QString::fromLatin1(c.afterCounterparty1));
        EXPECT_EQ(page->ceDEPONENT2->Text(), QString::fromLatin1(c.afterCounterparty2));
    }
}

TEST_F(Order170PageTest, TheAgreementButtonShowsOnlyForAnOrderLinkedToAnAgreement)
{
    NewOrder(kDescriptor162);
    // This page lives just for the statement, and the order has no link yet.
    EXPECT_TRUE(Open("162_8", "16/2")->OpenAgrement->isHidden());
    // The agreement is a second document, and the direction of the link matters: the agreement
    // goes in as doc1_id, the order as doc2_id.
    const int agreement = AddEditOrder(kDescriptor162, QStringLiteral("A1"));
    Exec(QStringLiteral("insert into dd_rel_types (relation_type, description) values ('AGR_ORD', 'Договор') "
                        "on conflict do nothing;"
                        "insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'AGR_ORD')")
             .arg(agreement)
             .arg(docId));
    pages = TOrderViewList();
    // Opened anew, because the earlier page was made before the link existed.
    auto page = Open("162_8", "16/2");
    EXPECT_FALSE(page->OpenAgrement->isHidden());
    EXPECT_EQ(page->GetAgrementDocID(), agreement);
    EXPECT_EQ(page->OpenAgrement->text(), QStringLiteral("Договор"));

    // "Договор" shows the agreement's row in the history window under its own caption.
    struct TRecording final : ITranzitAgreementHistory
    {
        void ShowTranzitAgreementHistory(TDataSet& rows, const QString& orderType, const QString& caption) override
        {
            // Records the name of the column and not its value, so the expected text holds for
            // whatever id the database gave; the id itself is compared through GetAgrementDocID
            // above.
            shown << QStringLiteral("%1|%2|%3").arg(rows.FieldByName(QStringLiteral("doc_id")).FieldName(), orderType,
                                                    caption);
        }
        QStringList shown;
    } recording;
    // The recorder is a local object, so the history installed before is put back right after the
    // click, before anything else could call a recorder that is gone.
    ITranzitAgreementHistory* installed = SetTranzitAgreementHistory(&recording);
    page->OpenAgrement->click();
    SetTranzitAgreementHistory(installed);
    // A list of one entry also shows that a click opens the history once.
    EXPECT_EQ(recording.shown, QStringList{QStringLiteral("doc_id|16/2|Содержание договора - основания")});
}

// Two lines with different issues break the limit, and each page is asked only whether it reports
// that message.
TEST_F(Order170PageTest, TheFourthAndFifthFormatsTakeOneIssueTheLaterAny)
{
    const QString limit = QStringLiteral("В поручении может быть указано не более одного выпуска ц/б");
    struct Case
    {
        const char* id;
        const char* type;
        bool limited;
    };
    // The number in a page id does not order the rule across types: 163_3 is free of the limit
    // although 163_5 has it.
    const Case cases[] = {{"162_4", "16/2", true}, {"163_5", "16/3", true}, {"162_6", "16/2", false},
                          {"163_3", "16/3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pages = TOrderViewList();
        NewOrder(kDescriptor162);
        // The lines are stored before the page opens, so it finds them when it loads the order.
        AddLine(QStringLiteral("S17A"));
        AddLine(QStringLiteral("S17B"));
        auto page = Open(c.id, c.type);
        EXPECT_EQ(Check(*page).contains(limit), c.limited);
    }
}

// Walks through both directions on one page: number typed, number cleared, blocking ticked,
// blocking unticked. Each lock must be released when its cause goes.
TEST_F(Order170PageTest, ThePackageAndPriorBlockingLockEachOther)
{
    NewOrder(kDescriptor162);
    auto page = Open("162_5", "16/2");
    // Fatal on null, because the lines below dereference the frame.
    ASSERT_NE(page->FrameOrderPackInfo, nullptr);
    EXPECT_TRUE(page->cbBlockSecurities->isEnabled());
    EXPECT_TRUE(page->FrameOrderPackInfo->isEnabled());
    TypeIntoEdit(page->FrameOrderPackInfo->edPackNum, QStringLiteral("P1"));
    EXPECT_FALSE(page->cbBlockSecurities->isEnabled()) << "a package number disables the blocking";
    // Clearing the number has to come before the tick: click does nothing on a disabled button.
    TypeIntoEdit(page->FrameOrderPackInfo->edPackNum, QString());
    EXPECT_TRUE(page->cbBlockSecurities->isEnabled());
    page->cbBlockSecurities->click();
    EXPECT_EQ(Field(*page, "block_securities"), QStringLiteral("Y"));
    EXPECT_FALSE(page->FrameOrderPackInfo->isEnabled()) << "blocking disables the package";
    page->cbBlockSecurities->click();
    EXPECT_TRUE(page->FrameOrderPackInfo->isEnabled());
}

// The order is built to break three rules of the single instruction at once, and the messages must
// appear together, each tied to the edit where the value is entered, even when that edit is on the
// registration page.
TEST_F(Order170PageTest, SettlementInMoneyMarksThePurposeAndListsWhatTheInstructionLacks)
{
    NewOrder(kDescriptor163);
    // The last three characters of the number are all zeros, and from 1 to 12 December there are
    // 11 days, one more than the ten allowed.
    Exec(QStringLiteral("update orders set contr_d_id = '16-000', createdate = timestamp '2026-12-01 10:00:00', "
                        "expirat_dt = timestamp '2026-12-12 18:00:00' where doc_id = %1")
             .arg(docId));
    StoreBody(QStringLiteral("pay_curr = 'USD', add_info = 'оплата по договору'"));
    // Made by hand because the outgoing number and the creation date are edited there; the body
    // page's errors must point to these edits.
    TfrmOrderRegView registration;
    registration.DocParamStore = &params;
    registration.UID = QStringLiteral("regform");
    registration.PageIndex = 0;
    // Added to the list and opened before the body page, so that page can find it. The list is
    // given its address, so the object has to live as long as the body page does.
    pages.Add(&registration);
    params.SetPBNB(QStringLiteral("ReadOnly"), false);
    registration.OpenBodyOrder(docId);
    auto page = Open("163_6", "16/3");
    ASSERT_NE(page->cbUnionDirection, nullptr);
    EXPECT_EQ(Field(*page, "union_direction"), QStringLiteral("N"));
    EXPECT_TRUE(page->cbUnionDirection->isEnabled());
    page->cbUnionDirection->click();
    // The mark goes straight in front of the stored purpose, with no space between.
    EXPECT_EQ(Field(*page, "ADD_INFO"), QStringLiteral("/NZPоплата по договору"));
    EXPECT_FALSE(page->cbBlockSecurities->isEnabled()) << "settlement in money disables the blocking";
    // Clicked again, a purpose holding the mark is left as it is.
    page->cbUnionDirection->click();
    // The first of the two clicks unticks the box and the second ticks it again, so the order is
    // once more settled by the single instruction when it is checked below.
    page->cbUnionDirection->click();
    EXPECT_EQ(Field(*page, "ADD_INFO"), QStringLiteral("/NZPоплата по договору"));

    const QStringList errors = Check(*page);
    const QString currency =
        QStringLiteral("Для исполнения поручения на основании единой инструкции валюта платежа должна быть рубли");
    const QString period = QStringLiteral(
        "Для исполнения поручения на основании единой инструкции разница между датой окончания исполнения поручения "
        "12.12.2026 и датой формирования поручения 01.12.2026 не должна превышать 10 дней");
    const QString number = QStringLiteral(
        "Исходящий номер поручения или три его последних символа должны содержать только цифры, но не одни нули");
    for (const QString& text : {currency, period, number})
        EXPECT_TRUE(errors.contains(text)) << text.toStdString() << "\n" << errors.join(QLatin1Char('\n')).toStdString();
    // The currency is edited on the body page itself; the next two messages lead to controls of
    // the registration page, found by object name.
    EXPECT_EQ(ControlsOf(currency), QList<QWidget*>{page->CECurrency});
    EXPECT_EQ(ControlsOf(period), QList<QWidget*>{registration.findChild<QWidget*>(QStringLiteral("ed_createdate"))});
    EXPECT_EQ(ControlsOf(number), QList<QWidget*>{registration.findChild<QWidget*>(QStringLiteral("ed_contr_d_id"))});
    // The purpose is filled, so the message about an empty one must be absent.
    EXPECT_FALSE(errors.contains(QStringLiteral(
        "Для исполнения поручения на основании единой инструкции поле \"Дополнительная информация\" должно быть "
        "заполнено")));
    // Destroys the body page while the registration page it may refer to still exists.
    page.reset();
}

// Stores the same wrong BIC for all the pages, so the page alone decides whether it is reported.
TEST_F(Order170PageTest, TheBicsMustBeTheSettlementOrganisationsFromTheSeventhFormat)
{
    struct Case
    {
        const char* id;
        const char* type;
        bool checked;
    };
    // The check is absent on 162_6 and present on 162_7; on 16/3 the page 163_6 already has it.
    const Case cases[] = {{"162_6", "16/2", false}, {"162_7", "16/2", true}, {"163_6", "16/3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pages = TOrderViewList();
        NewOrder(kDescriptor162);
        StoreBody(QStringLiteral("sen_bic = 'NOTTHEBIC01'"));
        auto page = Open(c.id, c.type);
        const QStringList errors = Check(*page);
        // Looks for a fragment common to the BIC messages rather than their full wording.
        const bool reported = std::any_of(errors.begin(), errors.end(),
                                           [](const QString& text) { return text.contains(QStringLiteral("БИК/BIC")); });
        EXPECT_EQ(reported, c.checked) << errors.join(QLatin1Char('\n')).toStdString();
        if (c.checked) {
            const auto text = std::find_if(errors.begin(), errors.end(), [](const QString& error) {
                return error.contains(QStringLiteral("БИК/BIC"));
            });
            // Just sen_bic was stored, and the error must mark the single edit DBEdit1.
            EXPECT_EQ(ControlsOf(*text), QList<QWidget*>{page->DBEdit1});
        }
    }
}

// Both sides report a missing section with the same text, so the number of times it occurs tells
// how many sides are unfilled.
TEST_F(Order170PageTest, EachSideTakesAnIdentifierOrAnAccountWithItsSection)
{
    const QString empty =
        QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
    struct Case
    {
        const char* id;
        const char* type;
        const char* body;
        // The number of sides that must be reported as having neither an identifier nor an account
        // with its section.
        int emptySides;
        bool letterInIdentifier;
    };
    // With one identifier left out, 16/2 gives one message, and with both left out, two. The
    // identifier 1700000A counts as filled, so it brings the letter error and not the empty one.
    // An empty body on 163_8 gives one message, because its debit side may be empty.
    const Case cases[] = {
        // 16/2: both sides are required, each by identifier or account with section.
        {"162_8", "16/2", "section_id = '17000001', corr_sec_id = '17000003'", 0, false},
        {"162_8", "16/2", "corr_sec_id = '17000003'", 1, false},
        {"162_8", "16/2", "", 2, false},
        {"162_8", "16/2", "section_id = '1700000A', corr_sec_id = '17000003'", 0, true},
        // 16/3: a debit side left entirely empty is accepted.
        {"163_7", "16/3", "corr_sec_id = '17000003'", 0, false},
        {"163_8", "16/3", "", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.body);
        pages = TOrderViewList();
        NewOrder(kDescriptor162);
        StoreBody(QString::fromLatin1(c.body));
        auto page = Open(c.id, c.type);
        const QStringList errors = Check(*page);
        // Counts equal texts instead of asking whether the message is there, since one and two
        // unfilled sides must differ.
        EXPECT_EQ(errors.count(empty), c.emptySides) << errors.join(QLatin1Char('\n')).toStdString();
        const bool letter = std::any_of(errors.begin(), errors.end(), [](const QString& text) {
            return text.contains(QStringLiteral("Идентификатор раздела"));
        });
        EXPECT_EQ(letter, c.letterInIdentifier) << errors.join(QLatin1Char('\n')).toStdString();
        // The controls expected are those of the first side: its section identifier, its account
        // and its section.
        if (c.emptySides == 2)
            EXPECT_EQ(ControlsOf(empty),
                      (QList<QWidget*>{page->SectionIdentCodeEdit, page->CEDepoOut, page->CESchetOut}));
        // Only the first row begins this way; the row with 1700000A differs inside the quotes and
        // is not asked about the disabled account.
        if (QByteArray(c.body).startsWith("section_id = '17000001'")) {
            // An identifier stands for the account and section: both disabled, no either-or error.
            EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("DEP_ACC_C"), ctDisabled));
        }
    }
    // A code with a character outside the formats' set is refused with the label's caption.
    pages = TOrderViewList();
    NewOrder(kDescriptor162);
    // The space in the code is the character refused. Both identifiers are given, so neither side
    // is left empty.
    StoreBody(QStringLiteral("con_code = 'T17 CON', corr_sec_id = '17000003', section_id = '17000001'"));
    auto page = Open("162_8", "16/2");
    EXPECT_TRUE(Check(*page).contains(QStringLiteral(
        "В поле \"Контрагент\" могут содержаться только следующие "
        "символы:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?")));
}

// Fills the page as a user would, adds a line through its data set, saves, and then reads the
// tables themselves.
TEST_F(Order170PageTest, AFilledOrderIsSavedWithItsLinesAndReadBack)
{
    NewOrder(kDescriptor162);
    auto page = Open("162_9", "16/2");
    TypeIntoEdit(page->CEKontrAgent, QStringLiteral("T17CON"));
    TypeIntoEdit(page->ceDEPONENT1, QStringLiteral("T17DEP1"));
    // The first side is given by account and section, the second by identifier, so one save covers
    // both permitted forms.
    TypeIntoEdit(page->CEDepoOut, QStringLiteral("MS0000000011"));
    TypeIntoEdit(page->CESchetOut, QStringLiteral("00000000000000001"));
    TypeIntoEdit(page->ceDEPONENT2, QStringLiteral("T17DEP2"));
    TypeIntoEdit(page->CorSectionIdentCodeEdit, QStringLiteral("17000003"));
    TypeIntoEdit(page->Control(QStringLiteral("DBDeadNum")), QStringLiteral("D-17"));
    TypeIntoEdit(page->DBSchetOut, QStringLiteral("40702810000000000001"));
    TypeIntoEdit(page->DBSchetIn, QStringLiteral("40702810000000000002"));
    // A reference into the page's frame, valid while the page lives; it must not be used after the
    // reset below.
    TKVBBatchQuery& lines = page->frmSecList1->tblSecList();
    lines.Append();
    lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
    lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S17A"));
    lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("7"));
    lines.Post();
    // Asked on both sides of the save: changes are pending before UpdateEdit and none remain after
    // it.
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());
    // The page goes first, so what is compared next can come only from the stored rows.
    page.reset();
    // concat_ws leaves out nulls, so a column that was not saved would shorten the text and fail
    // the comparison. The closing 1/N/N was never typed here: the report form, the blocking and
    // auto_borr were filled without the test.
    EXPECT_EQ(Body(QStringLiteral("concat_ws('/', con_code, deponent1, dep_acc_c, sec_c, deponent2, corr_sec_id, "
                                  "deal_num, sen_acc, rec_acc, rep_form, block_securities, auto_borr)")),
              QStringLiteral("T17CON/T17DEP1/MS0000000011/00000000000000001/T17DEP2/17000003/D-17/"
                             "40702810000000000001/40702810000000000002/1/N/N"));
    // The expected text is the direction N, the issue S17A and the quantity 7 joined together; a
    // second line would add a comma and more text.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(sec_dir || sec_code || '/' || quantity, ',') from order_sec "
                                    "where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("NS17A/7"));
}

// The lines are written before the body; a failure at the lines leaves the
// order's rows as they were and the page's changes pending.
TEST_F(Order170PageTest, ASaveFailingAtTheLinesLeavesTheOrderAsItWas)
{
    // The order starts with a stored body and one line, so that a partial save would show as a
    // changed deal number or a changed set of lines.
    NewOrder(kDescriptor162);
    StoreBody(QStringLiteral("deal_num = 'OLD'"));
    AddLine(QStringLiteral("S17A"));
    // The trigger refuses any insert into order_sec, so it has to be created after AddLine has
    // stored the first line. The exception makes the whole insert statement fail.
    Exec(QStringLiteral("create function pg_temp.t170_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t170_refuse before insert on order_sec for each row "
                        "execute function pg_temp.t170_refuse()"));
    // Joins the count of order rows, the deal number and the line codes into one text, here
    // 1/OLD/S17A, so a single comparison covers the three tables.
    const QString rows = QStringLiteral(
        "select concat_ws('/', (select count(*) from orders where doc_id = %1), (select deal_num from order170 "
        "where doc_id = %1), (select string_agg(sec_code, ',') from order_sec where doc_id = %1))")
                             .arg(docId);
    // Taken once the preparation is complete and before the page opens, so any difference later
    // comes from the page.
    const QString before = Column(rows);
    auto page = Open("162_9", "16/2");
    // Changes the body as well as the lines; if the body were written despite the failure, OLD
    // would become NEW in the comparison.
    TypeIntoEdit(page->Control(QStringLiteral("DBDeadNum")), QStringLiteral("NEW"));
    TKVBBatchQuery& lines = page->frmSecList1->tblSecList();
    lines.Append();
    lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S17B"));
    lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("1"));
    lines.Post();
    // Any exception will do; the rule is that the failure reaches the caller and is not swallowed
    // by the save.
    EXPECT_ANY_THROW(page->UpdateEdit());
    EXPECT_EQ(Column(rows), before);
    EXPECT_TRUE(page->IsModified());
    // The stored S17A and the appended S17B are both still in the page, so the user's line is not
    // lost with the failed save.
    EXPECT_EQ(page->frmSecList1->CountRec(), 2);
}

} // namespace
