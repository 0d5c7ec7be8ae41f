// The dealer's report page on a copy of the chain's database: the tree drawn
// from rd_payments and rd_owners, the items added, edited and deleted through
// the dialogs, the report's checks, and the save that writes the whole report
// again in one transaction.
#include "pages/transit/redemption/RedemptReportView.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DateEdits.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/redemption/RedemptionDialogs.h"
#include "pages/transit/redemption/RedemptionReport.h"

#include "../pages/OrderPageTestSupport.h"
#include "PagePicture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace RedemptionReport;

namespace {

// Fills what CheckTexts requires of a payment. pnonpayment_amount is left alone, because the page
// works it out from the owners.
TPaymentRec Payment_RedemptTest(const QString& regNum, const QString& type)
{
    TPaymentRec payment;
    payment.cb_doc_date = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
    payment.payment_type = type;
    payment.payment_date = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    payment.state_reg_num = regNum;
    // Parsed from text to keep the decimal exact; 35.12 has no exact value as a double.
    payment.payment_per_bond = TBcd::parse(QStringLiteral("35.12"));
    payment.coupon_number = 4;
    payment.dealer_name = QStringLiteral("Дилер");
    payment.dealer_code = QStringLiteral("DL01");
    return payment;
}

// The amount is passed as text with a point, so it reaches TBcd without going through a double or
// the current locale.
TOwnerRec Owner_RedemptTest(const QString& name, const char* amount)
{
    TOwnerRec owner;
    owner.owner_name = name;
    owner.owner_code = QStringLiteral("OWN1");
    owner.inn = QStringLiteral("7701234567");
    owner.depo_account = QStringLiteral("ACC1");
    owner.sec_quantity = 10;
    owner.payment_amount = TBcd::parse(QLatin1String(amount));
    // The payout code is required: a test below empties it and gets one finding for it.
    owner.remark = QStringLiteral("2");
    return owner;
}

class RedemptReportViewTest : public OrderPageTest
{
protected:
    bool sharesDatabase() const override { return false; }

    // Two tests set a Russian default locale, which holds for the whole process. Put back here, it
    // is undone even after a failed assertion; otherwise later tests expecting "300.50" would meet
    // a comma.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        OrderPageTest::TearDown();
    }

    // The result carries two numbers that must not be mixed up: DocId opens the page, while
    // TranzitDocId is the key of the rows in rd_payments and rd_owners.
    TCreatedTranzitDoc NewReport()
    {
        TNewTranzitDoc doc;
        doc.OrderType = QStringLiteral("4DLOTCH");
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("5");
        return CreateTranzitDoc(doc);
    }

    // Parameters, store and page index are put in place before OpenBodyOrder, which loads the
    // report. The page keeps a pointer to the fixture's params, so it must not outlive the test,
    // and a second Open writes over the parameters of the first.
    std::unique_ptr<TfrmRedemptReportView> Open(const TCreatedTranzitDoc& doc, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc.DocId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNI(QStringLiteral("TranzitDocId"), doc.TranzitDocId);
        auto page = std::make_unique<TfrmRedemptReportView>(RedemptReportPageDescription());
        page->UID = QStringLiteral("rd_RedemptRep");
        page->DocParamStore = &params;
        // With this index the check's findings are expected with " @2" at their end.
        page->PageIndex = 1;
        page->OpenBodyOrder(doc.DocId);
        return page;
    }

    // The dialogs answered by the test: OK with the next record given, or Cancel when none is left.
    void Script(TfrmRedemptReportView& page)
    {
        // Stands in for the modal dialog, which would otherwise wait for a user. The read-only
        // flag is noted before anything else, so a cancelled call is recorded as well. With no
        // record left the answer is Cancel and the page's record stays untouched.
        page.EditPaymentDialog = [this](TPaymentRec& payment, bool readOnly) {
            seenReadOnly << readOnly;
            if (payments.empty())
                return false;
            payment = payments.front();
            payments.erase(payments.begin());
            return true;
        };
        // Owners have a list of their own, but the flags go into the same seenReadOnly, in the
        // order in which the dialogs are opened.
        page.EditOwnerDialog = [this](TOwnerRec& owner, bool readOnly) {
            seenReadOnly << readOnly;
            if (owners.empty())
                return false;
            owner = owners.front();
            owners.erase(owners.begin());
            return true;
        };
    }

    // The rows of a one-column statement, in its order.
    QStringList Rows(const QString& sql)
    {
        // The statement becomes a subquery whose single column is named v, so it must select
        // exactly one column. Its rows are joined with line feeds, hence a value that contains one
        // would come back as two rows.
        const QString all = Scalar(QStringLiteral("select string_agg(v::text, chr(10)) from (%1) s(v)").arg(sql)).toString();
        // string_agg over no rows gives null. Splitting the resulting empty text would yield one
        // empty row, so that case returns an empty list instead.
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
    }

    // Flattens the tree for comparison. A payment gives its caption and total, as "RU-B /
    // Погашение|300.50"; an owner is indented and gives name, quantity and amount, as "
    // Первый|1|100.50".
    QStringList Tree(const TfrmRedemptReportView& page)
    {
        QStringList lines;
        for (int i = 0; i < page.tlDoc->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = page.tlDoc->topLevelItem(i);
            lines << top->text(0) + QLatin1Char('|') + top->text(3);
            for (int j = 0; j < top->childCount(); ++j)
                lines << QStringLiteral("  ") + top->child(j)->text(1) + QLatin1Char('|') + top->child(j)->text(2)
                             + QLatin1Char('|') + top->child(j)->text(3);
        }
        return lines;
    }

    TParamStore params;
    RecordingMessageService messages;
    // Must stay declared after messages: members are built in this order and destroyed in reverse,
    // so the service exists for as long as the scope refers to it.
    ScopedMessageService messageScope{messages};
    // Answers still to be given by the scripted dialogs, taken from the front. A test fills them
    // before the call that opens the dialog.
    std::vector<TPaymentRec> payments;
    std::vector<TOwnerRec> owners;
    QList<bool> seenReadOnly;
};

// Types 1 to 3 add their name after the registration number. Empty text, a letter or the unknown 4
// leave the number alone, without a trailing slash.
TEST(RedemptionReportRules, PaymentCaptionNamesTheTypeOnlyWhenItIsOne)
{
    const struct
    {
        const char* type;
        const char* caption;
    } cases[] = {
        {"1", "RU000A / Выплата купонного дохода"},
        {"2", "RU000A / Погашение"},
        {"3", "RU000A / Погашение части номинальной стоимости"},
        {"", "RU000A"},
        {"x", "RU000A"},
        {"4", "RU000A"},
    };
    for (const auto& c : cases) {
        TPaymentRec payment;
        payment.state_reg_num = QStringLiteral("RU000A");
        payment.payment_type = QString::fromUtf8(c.type);
        EXPECT_EQ(PaymentCaption(payment).toStdString(), std::string(c.caption)) << c.type;
    }
}

TEST(RedemptionReportRules, EachMissingValueIsReportedOnceWhateverHowManyItemsLackIt)
{
    // Two payments with three owners between them, and nothing filled in. The expected 13 texts
    // cover the payment and the owner fields together, and do not grow with the number of items.
    std::vector<TPaymentItem> items(2);
    items[0].Owners.resize(2);
    items[1].Owners.resize(1);
    QStringList texts = CheckTexts(items);
    EXPECT_EQ(texts.size(), 13) << texts.join(QLatin1Char('\n')).toStdString();
    // removeDuplicates returns how many entries it took out, so 0 means that no text came twice.
    EXPECT_EQ(texts.removeDuplicates(), 0);
    // A complete report reports nothing; the INN is optional.
    items.resize(1);
    items[0].Payment = Payment_RedemptTest(QStringLiteral("R1"), QStringLiteral("1"));
    items[0].Owners = {{Owner_RedemptTest(QStringLiteral("A"), "1")}};
    // The owner helper fills the INN, so it is emptied here to show that its absence is not
    // reported.
    items[0].Owners[0].Owner.inn.clear();
    EXPECT_TRUE(CheckTexts(items).isEmpty()) << CheckTexts(items).join(QLatin1Char('\n')).toStdString();
    // Now exactly one required value is missing, and exactly one text is expected for it.
    items[0].Owners[0].Owner.remark.clear();
    EXPECT_EQ(CheckTexts(items), QStringList{QStringLiteral("Поле Код выплаты обязательно для заполнения")});
}

// A comma or a point may part the decimals, and a space may part the thousands: "1 200,05" reads
// as 1200.05. Empty text, letters and more than one comma are refused by the return value.
TEST(RedemptionReportRules, AmountsAreReadWithEitherSeparatorAndNothingElse)
{
    const struct
    {
        const char* text;
        bool ok;
        const char* value;
    } cases[] = {
        {"100.5", true, "100.5"}, {"100,50", true, "100.5"}, {"1 200,05", true, "1200.05"},
        {"", false, "0"},         {"abc", false, "0"},       {"1,2,3", false, "0"},
    };
    for (const auto& c : cases) {
        TBcd value;
        EXPECT_EQ(ParseAmount(QString::fromUtf8(c.text), value), c.ok) << c.text;
        // The value is compared only after a successful read. For a refused text the test claims
        // nothing about what the variable holds.
        if (c.ok) {
            EXPECT_EQ(value.toString().toStdString(), std::string(c.value)) << c.text;
        }
    }
}

TEST_F(RedemptReportViewTest, IsRegisteredWithTheTransitPages)
{
    // The pages have to be registered before the lookup. The name searched for is the one Open
    // gives the page as its UID.
    RegisterTranzitPages();
    EXPECT_NE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("rd_RedemptRep")), nullptr);
}

TEST_F(RedemptReportViewTest, SavingRenumbersFromOneInDisplayOrderAndStoresExactTotals)
{
    const TCreatedTranzitDoc doc = NewReport();
    // The rows are keyed by the transit document's number, not by DocId.
    const QString t = QString::number(doc.TranzitDocId);
    // Stored with gaps in their numbers.
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id, payment_type, state_reg_num, "
                        "payment_per_bond, pnonpayment_amount) values (%1, 5, '2', 'RU-B', 10, 0), (%1, 9, '', 'RU-C', 1, 0);"
                        "insert into rd_owners (tranzit_doc_id, payment_id, owner_id, owner_name, sec_quantity, "
                        "payment_amount) values (%1, 5, 3, 'Первый', 1, 100.5), (%1, 5, 7, 'Второй', 2, 200)")
             .arg(t));
    auto page = Open(doc);
    Script(*page);
    // Both payments are stored with a total of 0, yet the first shows 300.50: the total is summed
    // from its owners, 100.5 + 200. RU-C has no type, so its caption is the bare number.
    EXPECT_EQ(Tree(*page), (QStringList{QStringLiteral("RU-B / Погашение|300.50"), QStringLiteral("  Первый|1|100.50"),
                                        QStringLiteral("  Второй|2|200.00"), QStringLiteral("RU-C|0.00")}));
    // Working out the totals while loading must not count as an edit.
    EXPECT_FALSE(page->IsModified());

    // A new payment with an owner at the end; the first owner of the first payment deleted.
    payments = {Payment_RedemptTest(QStringLiteral("RU-D"), QStringLiteral("1"))};
    owners = {Owner_RedemptTest(QStringLiteral("Третий"), "0.25")};
    // The new payment takes the focus, which is why the AddOwner that follows puts its owner there
    // and not under an earlier payment.
    page->AddPayment();
    page->AddOwner();
    EXPECT_EQ(page->FocusedNode(), (std::pair{2, 0}));
    // Moves to the first owner of the first payment, the one that is to be deleted.
    page->FocusNode(0, 0);
    // The answer has to be waiting before DelItem is called, because the question is asked inside
    // it.
    messages.Answer(IDYES);
    page->DelItem();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Вы действительно хотите удалить блок информации?"));
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());

    // Payment 5 becomes 1, 9 becomes 2 and the new one gets 3. The total of RU-B falls from 300.5
    // to 200 once the owner with 100.5 is gone.
    EXPECT_EQ(Rows(QStringLiteral("select payment_id || ':' || state_reg_num || ':' || pnonpayment_amount from rd_payments "
                                  "where tranzit_doc_id = %1 order by payment_id")
                       .arg(t)),
              (QStringList{QStringLiteral("1:RU-B:200"), QStringLiteral("2:RU-C:0"), QStringLiteral("3:RU-D:0.25")}));
    // Owner numbers start again at 1 within each payment: the former 5.7 is now 1.1, and the added
    // owner is 3.1.
    EXPECT_EQ(Rows(QStringLiteral("select payment_id || '.' || owner_id || ':' || owner_name from rd_owners "
                                  "where tranzit_doc_id = %1 order by payment_id, owner_id")
                       .arg(t)),
              (QStringList{QStringLiteral("1.1:Второй"), QStringLiteral("3.1:Третий")}));
}

TEST_F(RedemptReportViewTest, OwnersOfHundredAndAHalfAndTwoHundredMakeThreeHundredAndAHalf)
{
    const TCreatedTranzitDoc doc = NewReport();
    auto page = Open(doc);
    Script(*page);
    payments = {Payment_RedemptTest(QStringLiteral("RU-A"), QStringLiteral("2"))};
    owners = {Owner_RedemptTest(QStringLiteral("А"), "100.5"), Owner_RedemptTest(QStringLiteral("Б"), "200")};
    page->AddPayment();
    page->AddOwner();
    // The focus is on an owner here, and AddOwner then adds another one to the same payment.
    page->FocusNode(0, 0);
    page->AddOwner();
    // The tree pads to two decimals, while the database is expected to give the plain 300.5 below.
    EXPECT_EQ(page->tlDoc->topLevelItem(0)->text(3), QStringLiteral("300.50"));
    page->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select pnonpayment_amount from rd_payments where tranzit_doc_id = %1")
                         .arg(doc.TranzitDocId))
                  .toString(),
              QStringLiteral("300.5"));
    // A second page reads the report back from the database, so the sum is checked after a full
    // round trip and not only in memory.
    auto again = Open(doc);
    EXPECT_EQ(again->Payments().Items().at(0).Payment.pnonpayment_amount, TBcd::parse(QStringLiteral("300.5")));
    EXPECT_EQ(again->tlDoc->topLevelItem(0)->text(3), QStringLiteral("300.50"));
}

TEST_F(RedemptReportViewTest, ZeroDatesAreStoredAsNullAndAmountsTheSameUnderACommaLocale)
{
    // Set before the page is opened, so that loading, display and saving all run with a comma as
    // the decimal separator.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const TCreatedTranzitDoc doc = NewReport();
    auto page = Open(doc);
    Script(*page);
    TPaymentRec payment = Payment_RedemptTest(QStringLiteral("RU'Q"), QStringLiteral("3"));
    // An invalid date is what an empty date field amounts to. It has to reach the table as null,
    // not as some default day.
    payment.cb_doc_date = QDateTime();
    payments = {payment};
    // The quotes in this name and in RU'Q must come back unchanged, which also shows that the
    // semicolon did not end a statement.
    owners = {Owner_RedemptTest(QStringLiteral("O'Brien; drop table rd_owners"), "1234.56")};
    page->AddPayment();
    page->AddOwner();
    // The display follows the locale and uses a comma, without parting the thousands. The rows
    // read below still hold 1234.56.
    EXPECT_EQ(page->tlDoc->topLevelItem(0)->child(0)->text(3), QStringLiteral("1234,56"));
    page->UpdateEdit();
    // In SQL a null joined with || makes the whole line null, so coalesce turns the missing date
    // into the visible word NULL.
    EXPECT_EQ(Rows(QStringLiteral("select coalesce(to_char(cb_doc_date, 'YYYY-MM-DD'), 'NULL') || '|' || "
                                  "to_char(payment_date, 'YYYY-MM-DD') || '|' || payment_per_bond || '|' || "
                                  "pnonpayment_amount || '|' || state_reg_num from rd_payments where tranzit_doc_id = %1")
                       .arg(doc.TranzitDocId)),
              QStringList{QStringLiteral("NULL|2026-12-01|35.12|1234.56|RU'Q")});
    EXPECT_EQ(Rows(QStringLiteral("select owner_name || '|' || payment_amount from rd_owners where tranzit_doc_id = %1")
                       .arg(doc.TranzitDocId)),
              QStringList{QStringLiteral("O'Brien; drop table rd_owners|1234.56")});
    // The process's separator is left as it was.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
}

TEST_F(RedemptReportViewTest, APaymentStoredWithoutOwnersLoadsWithNone)
{
    const TCreatedTranzitDoc doc = NewReport();
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id, payment_type, state_reg_num) values "
                        "(%1, 1, '1', 'RU-E')")
             .arg(doc.TranzitDocId));
    auto page = Open(doc);
    // ASSERT rather than EXPECT, because the next lines index the first payment and must not run
    // on an empty list.
    ASSERT_EQ(page->Payments().Count(), 1);
    EXPECT_TRUE(page->Payments().Items()[0].Owners.empty());
    EXPECT_EQ(page->tlDoc->topLevelItem(0)->childCount(), 0);
}

TEST_F(RedemptReportViewTest, ChecksReportEachTextOnceOnPageIndexTwo)
{
    const TCreatedTranzitDoc doc = NewReport();
    // Two payments with an owner each, holding nothing but their keys, so that every missing value
    // occurs twice in the report.
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id) values (%1, 1), (%1, 2);"
                        "insert into rd_owners (tranzit_doc_id, payment_id, owner_id) values (%1, 1, 1), (%1, 2, 1)")
             .arg(doc.TranzitDocId));
    auto page = Open(doc);
    OrderSyntaxChecker().BeginChecking();
    // The return value is the severity, while the texts themselves are gathered by the checker and
    // read through Reported.
    EXPECT_EQ(page->SyntaxCheck(doc.DocId), etError);
    const QStringList reported = Reported();
    EXPECT_EQ(reported.size(), 13) << reported.join(QLatin1Char('\n')).toStdString();
    for (const QString& text : reported)
        EXPECT_TRUE(text.endsWith(QStringLiteral(" @2"))) << text.toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("Поле Тип выплаты обязательно для заполнения @2")));
}

TEST_F(RedemptReportViewTest, AReadOnlyReportOpensTheDialogReadOnlyAndChangesNothing)
{
    const TCreatedTranzitDoc doc = NewReport();
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id, payment_type, state_reg_num) values "
                        "(%1, 1, '1', 'RU-F');"
                        "insert into rd_owners (tranzit_doc_id, payment_id, owner_id, owner_name) values (%1, 1, 1, 'Я')")
             .arg(doc.TranzitDocId));
    auto page = Open(doc, true);
    Script(*page);
    // These answers are accepted by the scripted dialogs, so the unchanged tree below shows that
    // the page drops a dialog's result when the report is read-only.
    payments = {Payment_RedemptTest(QStringLiteral("CHANGED"), QStringLiteral("2"))};
    owners = {Owner_RedemptTest(QStringLiteral("CHANGED"), "1")};
    page->FocusNode(-1, 0);
    page->EditItem();
    page->FocusNode(0, 0);
    page->EditItem();
    // Two edits, two dialogs, both told that they are read-only. The three calls below must leave
    // this list at two entries.
    EXPECT_EQ(seenReadOnly, (QList<bool>{true, true}));
    page->AddPayment();
    page->AddOwner();
    page->DelItem();
    EXPECT_EQ(seenReadOnly.size(), 2) << "adding opens no dialog";
    EXPECT_TRUE(messages.Texts().isEmpty()) << "deleting asks nothing";
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Tree(*page), (QStringList{QStringLiteral("RU-F / Выплата купонного дохода|0.00"),
                                        QStringLiteral("  Я|0|0.00")}));
    EXPECT_FALSE(page->btAddPayment->isEnabled());

    // The real dialogs lock their controls.
    Trd_PaymentsF paymentDialog;
    paymentDialog.Load(page->Payments().Items()[0].Payment, true);
    EXPECT_TRUE(paymentDialog.edStateRegNum->isReadOnly());
    EXPECT_TRUE(paymentDialog.edCbDocDate->ReadOnly());
    // A combo box has no read-only state of its own in Qt, so it is disabled, whereas the edits
    // stay enabled and only refuse typing.
    EXPECT_FALSE(paymentDialog.cbPaymentType->isEnabled());
    Trd_OwnersF ownerDialog;
    ownerDialog.Load(page->Payments().Items()[0].Owners[0].Owner, true);
    EXPECT_TRUE(ownerDialog.edPaymentAmount->isReadOnly());
    EXPECT_FALSE(ownerDialog.cbRemark->isEnabled());
}

TEST_F(RedemptReportViewTest, AFailingSaveRollsEverythingBackAndKeepsTheEdits)
{
    const TCreatedTranzitDoc doc = NewReport();
    // This row is the state that has to survive the failed save.
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id, state_reg_num) values (%1, 1, 'OLD')")
             .arg(doc.TranzitDocId));
    auto page = Open(doc);
    Script(*page);
    // A registration number longer than its column fails the second insert.
    payments = {Payment_RedemptTest(QStringLiteral("NEW"), QStringLiteral("1")),
                Payment_RedemptTest(QStringLiteral("TOO-LONG-0123456789"), QStringLiteral("1"))};
    page->AddPayment();
    page->AddPayment();
    // The exception has to leave UpdateEdit so that the caller learns of the failure; swallowing
    // it would make the save look successful.
    EXPECT_ANY_THROW(page->UpdateEdit());
    // Only OLD is left: neither the replacement of the stored rows nor the insert of NEW may
    // remain after the rollback.
    EXPECT_EQ(Rows(QStringLiteral("select state_reg_num from rd_payments where tranzit_doc_id = %1").arg(doc.TranzitDocId)),
              QStringList{QStringLiteral("OLD")});
    // The page still counts as modified and keeps its three payments, so the user can correct the
    // value and save again without typing the rest anew.
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(page->Payments().Count(), 3);
    // Mended, the same report saves.
    page->Payments().Items()[2].Payment.state_reg_num = QStringLiteral("SHORT");
    // Saving works on the same page and connection after the failure, so the failed transaction
    // must have been ended properly.
    page->UpdateEdit();
    EXPECT_EQ(Rows(QStringLiteral("select state_reg_num from rd_payments where tranzit_doc_id = %1 order by payment_id")
                       .arg(doc.TranzitDocId)),
              (QStringList{QStringLiteral("OLD"), QStringLiteral("NEW"), QStringLiteral("SHORT")}));
}

TEST_F(RedemptReportViewTest, CancelledDialogsAddNothingAndNoIsNoDeletion)
{
    const TCreatedTranzitDoc doc = NewReport();
    auto page = Open(doc);
    Script(*page);
    // The list of answers is empty, so the dialog is cancelled, and the payment must not appear in
    // the report.
    page->AddPayment();
    EXPECT_EQ(page->Payments().Count(), 0);
    payments = {Payment_RedemptTest(QStringLiteral("RU-G"), QStringLiteral("2"))};
    page->AddPayment();
    // No owner is prepared, so this dialog is cancelled while the payment already stands. It has
    // to stay without owners, with no blank one left behind.
    page->AddOwner();
    EXPECT_TRUE(page->Payments().Items()[0].Owners.empty());
    // The counterpart to the deletion test: the question is answered with No and the payment
    // stays.
    messages.Answer(IDNO);
    page->DelItem();
    EXPECT_EQ(page->Payments().Count(), 1);
}

TEST_F(RedemptReportViewTest, TheDialogsWriteWhatWasTyped)
{
    // The amount below is typed with a comma, as a user with this locale would type it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Trd_PaymentsF payment;
    // Loads an empty record, so whatever Store returns comes from the controls filled here. The
    // payment date is left out on purpose and must come back invalid.
    payment.Load(TPaymentRec{}, false);
    payment.edCbDocDate->SetDate(QDate(2026, 12, 3));
    // The index counts from 0, and the second entry stands for the stored code "2".
    payment.cbPaymentType->setCurrentIndex(1);
    payment.edStateRegNum->setText(QStringLiteral("RU-H"));
    payment.edPaymentPerBond->setText(QStringLiteral("12,5"));
    payment.edCouponNumber->setText(QStringLiteral("7"));
    TPaymentRec stored;
    payment.Store(stored);
    EXPECT_EQ(stored.payment_type, QStringLiteral("2"));
    EXPECT_EQ(stored.cb_doc_date.date(), QDate(2026, 12, 3));
    EXPECT_FALSE(stored.payment_date.isValid());
    EXPECT_EQ(stored.payment_per_bond, TBcd::parse(QStringLiteral("12.5")));
    EXPECT_EQ(stored.coupon_number, 7);
    // Without an amount the coupon is not read either.
    payment.edPaymentPerBond->clear();
    payment.Store(stored);
    // The coupon's edit still shows 7 and the record held 7 from the first Store, so the 0 proves
    // that the field is overwritten and not merely skipped.
    EXPECT_EQ(stored.coupon_number, 0);

    Trd_OwnersF owner;
    owner.Load(TOwnerRec{}, false);
    // A record without a payout code selects no entry. This matters for the end of the test, where
    // the stored code must be empty and not that of the first entry.
    EXPECT_EQ(owner.cbRemark->currentIndex(), -1);
    owner.edSecQuantity->setText(QStringLiteral("15"));
    // Not a number: the amount is stored as zero, and unlike the coupon above, the quantity is
    // still read.
    owner.edPaymentAmount->setText(QStringLiteral("x"));
    TOwnerRec ownerStored;
    owner.Store(ownerStored);
    EXPECT_EQ(ownerStored.sec_quantity, 15);
    EXPECT_TRUE(ownerStored.payment_amount.isZero());
    EXPECT_TRUE(ownerStored.remark.isEmpty());
}

TEST_F(RedemptReportViewTest, PictureOfTheReport)
{
    const TCreatedTranzitDoc doc = NewReport();
    auto page = Open(doc);
    Script(*page);
    payments = {Payment_RedemptTest(QStringLiteral("4-01-12345-A"), QStringLiteral("1")),
                Payment_RedemptTest(QStringLiteral("4-02-54321-B"), QStringLiteral("2"))};
    // Taken in order: the first two owners go to the first payment and the third to the second, so
    // the focus calls below decide who lands where.
    owners = {Owner_RedemptTest(QStringLiteral("ООО Владелец"), "100.5"),
              Owner_RedemptTest(QStringLiteral("Иванов Иван Иванович"), "200"),
              Owner_RedemptTest(QStringLiteral("АО Держатель"), "15.75")};
    page->AddPayment();
    page->AddOwner();
    page->FocusNode(0, 0);
    page->AddOwner();
    page->AddPayment();
    page->AddOwner();
    // Checked even when no picture is asked for. A collapsed payment would hide its owners in the
    // image.
    EXPECT_EQ(page->tlDoc->topLevelItem(0)->isExpanded(), true);
    PagePicture(*page, QStringLiteral("redemption_report.png"));
    Trd_PaymentsF dialog;
    // The dialog is only filled and drawn, never run modally, so the test does not wait for input.
    dialog.Load(page->Payments().Items()[0].Payment, false);
    PagePicture(dialog, QStringLiteral("redemption_payment_dialog.png"), QSize(520, 360));
    Trd_OwnersF ownerDialog;
    ownerDialog.Load(page->Payments().Items()[0].Owners[0].Owner, false);
    PagePicture(ownerDialog, QStringLiteral("redemption_owner_dialog.png"), QSize(620, 320));
}

} // namespace
