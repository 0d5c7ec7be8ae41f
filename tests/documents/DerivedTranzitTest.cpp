// Documents made from others in transit: the reply to a registrar's
// document, the basket calculation of a deals-info document and the
// currency-control document of an order.
#include "documents/manager/DocManager.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "documents/links/DocLinks.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// The participant's own code. SetUp stores it as OWN_CODE, and the tests expect it again in the
// version rows of the documents the manager makes.
const QString kOwn = QStringLiteral("MC0001200000");
const QString kRegistrar = QStringLiteral("REG000000001");
const QString kNoRight = QStringLiteral("У Вас нет прав для совершения этой операции.");

class DerivedTranzit : public CreatingDocManagerTest
{
protected:
    void SetUp() override
    {
        // Returning from the base SetUp does not stop this one. If the base skipped the test or
        // failed fatally, writing the control variable would still be tried, so the state is
        // checked first.
        CreatingDocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kOwn);
    }

    int Count(const QString& table, const QString& where = QStringLiteral("true"))
    {
        // Both texts go into the statement as they are, so a caller doubles apostrophes itself.
        // The default condition 'true' counts the whole table.
        return Scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }

    // The newest document; -1 for none.
    int Newest() { return Scalar(QStringLiteral("select coalesce(max(doc_id), -1) from documents")).toInt(); }

    // A registrar's document sent to the participant, in a format the reply
    // has too; the reply's format version in `version`.
    int AddRegistrarDocument(const QString& number, QString& version)
    {
        // The source is stored below as 5RESTR09 but with the newest format version of 5RESTR10.
        // That gives the reply a version it can match, and the caller gets its xs.version text to
        // compare with.
        const int replyDescriptor = ActiveDescriptor(QStringLiteral("5RESTR10"));
        const int versionId = Scalar(QStringLiteral("select max(doc_version_id) from doc_versions where order_desc_id = %1")
                                         .arg(replyDescriptor))
                                  .toInt();
        version = Scalar(QStringLiteral("select xs.version from doc_versions dv join xml_schemas xs "
                                        "on xs.xml_schema_id = dv.xml_schema_id where dv.doc_version_id = %1")
                             .arg(versionId))
                      .toString();
        const int docId = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"), QStringLiteral("WORK"), number);
        // %2 stands twice, so the registrar is both originator and contragent. The two codes are
        // filled by one arg() call after the document id, then the descriptor and the version
        // follow as %4 and %5.
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, recipient_code, "
                            "contragent_code, store_in_kvb, encrypted, delivery_timed_out, order_desc_id, "
                            "doc_version_id) values (%1, 'Y', '%2', '%3', '%2', 'Y', 'N', 'N', %4, %5)")
                 .arg(docId)
                 .arg(kRegistrar, kOwn)
                 .arg(ActiveDescriptor(QStringLiteral("5RESTR09")))
                 .arg(versionId));
        return docId;
    }

    // The current version of the document, "|"-separated.
    QString Version(int docId, const QString& columns)
    {
        // concat_ws leaves out nulls together with their separator, so a null column would shift
        // the fields after it. Where a null is expected, the caller wraps the column in coalesce.
        return Scalar(QStringLiteral("select concat_ws('|', %1) from tranzit_docs where doc_id = %2 and is_current = 'Y'")
                          .arg(columns)
                          .arg(docId))
            .toString();
    }

    // Kind, status, keep status, read and made-by-user marks and number of the document.
    QString Head(int docId)
    {
        return Scalar(QStringLiteral("select concat_ws('|', doc_type, doc_status, keep_status, doc_read, user_created, "
                                     "doc_num) from documents where doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // Exactly one CREATEDOC entry by the test's user counts as created. A second entry for the
    // same document makes this false as well.
    bool Created(int docId)
    {
        return Count(QStringLiteral("s_change_log"),
                     QStringLiteral("doc_id = %1 and event_id = 'CREATEDOC' and user_id = %2").arg(docId).arg(userId)) == 1;
    }
};

// --- the reply to a registrar ---

TEST_F(DerivedTranzit, TheReplyToARegistrarsDocumentGoesBackWithItsProcessingAdvice)
{
    QString version;
    const int source = AddRegistrarDocument(QStringLiteral("R-15"), version);
    // Read before the call, because the reply takes the next number: with the counter at 7, the
    // reply is expected to be number 8.
    const int before = CounterValue(QStringLiteral("TRZT_NUM"));

    manager.Create5Restr10(source);

    // Create5Restr10 is called for its effect, and the new id is picked up from the current
    // document. Comparing it with the newest id and with the source shows that the current
    // document really moved to the reply.
    const int reply = CurrentDocID();
    EXPECT_EQ(reply, Newest());
    EXPECT_NE(reply, source);
    EXPECT_TRUE(Created(reply));
    EXPECT_EQ(Head(reply), QStringLiteral("TRANZIT|EDIT|WORK|N|Y|%1").arg(before + 1));
    // The format version is compared by its xs.version text and not by doc_version_id, which is
    // the value AddRegistrarDocument handed out.
    EXPECT_EQ(Version(reply, QStringLiteral("recipient_code, originator_code, order_desc_id, currency_control, "
                                            "(select xs.version from doc_versions dv join xml_schemas xs on "
                                            "xs.xml_schema_id = dv.xml_schema_id where dv.doc_version_id = "
                                            "tranzit_docs.doc_version_id)")),
              QStringLiteral("%1|%2|%3|N|%4").arg(kOwn, kRegistrar).arg(ActiveDescriptor(QStringLiteral("5RESTR10"))).arg(version));
    // The advice hangs on the reply's version through tranzit_doc_id, while its in_doc_num carries
    // the number of the source, R-15.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', a.status_code, a.in_doc_num, "
                                    "to_char(a.in_reg_date, 'YYYY-MM-DD HH24:MI')) from pg_status_processing_advice a "
                                    "join tranzit_docs td on td.tranzit_doc_id = a.tranzit_doc_id where td.doc_id = %1")
                         .arg(reply))
                  .toString(),
              QStringLiteral("PACK|R-15|2024-03-01 00:00"));
    // Replying leaves the source in its status, unlike the basket calculation, which moves its
    // deals-info document to PRCSD.
    EXPECT_EQ(Status(source), QStringLiteral("RCVD"));
}

// A failure anywhere inside the reply's transaction leaves no document, no
// version, no advice, the current document as it was and the number back.
TEST_F(DerivedTranzit, AFailedReplyLeavesNothing)
{
    QString version;
    const int refused = AddRegistrarDocument(QStringLiteral("REFUSED"), version);
    const int unversioned = AddRegistrarDocument(QStringLiteral("R-16"), version);
    // Two different failures are prepared. The source without a format version cannot be read as a
    // reply's source, and the constraint refuses the advice row that would carry the number
    // REFUSED.
    Exec(QStringLiteral("update tranzit_docs set doc_version_id = null where doc_id = %1;"
                        "alter table pg_status_processing_advice add constraint zt_refused "
                        "check (in_doc_num <> 'REFUSED')")
             .arg(unversioned));
    // A reply that succeeds with the constraint already in place shows that other numbers pass it,
    // so the failures below come from their own sources. The counter and the newest id are read
    // after it.
    manager.Create5Restr10(AddRegistrarDocument(QStringLiteral("R-1"), version));
    const int counter = CounterValue(QStringLiteral("TRZT_NUM"));
    const int newest = Newest();
    // Both failing calls must leave this document current. For the second source it is also a
    // different document from the one replied to.
    SetCurrentDocID(refused);
    for (const int source : {refused, unversioned}) {
        SCOPED_TRACE(source);
        EXPECT_NE(ErrorOf([&] { manager.Create5Restr10(source); }), QStringLiteral("(no error)"));
        EXPECT_EQ(Newest(), newest);
        // Looks for versions by id above the old maximum, so a version left without its documents
        // row would be found too.
        EXPECT_EQ(Count(QStringLiteral("tranzit_docs"), QStringLiteral("doc_id > %1").arg(newest)), 0);
        EXPECT_EQ(Count(QStringLiteral("pg_status_processing_advice"), QStringLiteral("in_doc_num = 'REFUSED'")), 0);
        EXPECT_EQ(CounterValue(QStringLiteral("TRZT_NUM")), counter);
        EXPECT_EQ(CurrentDocID(), refused);
        // A level above zero would mean that the failed call left its transaction open, and the
        // next statements of the thread would run inside it.
        EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    }
    EXPECT_EQ(ErrorOf([&] { manager.Create5Restr10(unversioned); }),
              QStringLiteral("Не удалось получить информацию об исходном документе (doc_id = %1)").arg(unversioned));
}

// --- the basket calculation ---

TEST_F(DerivedTranzit, ABasketCalculationIsMadeOnceAndProcessesItsDealsInfo)
{
    const int dealsInfo = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"));
    const int before = CounterValue(QStringLiteral("SPVBREPO_NUM"));

    const int calculation = manager.CreateBsktCalc(dealsInfo);

    // A refusal returns -1, and the queries below would then look for a document that does not
    // exist, so the test stops here.
    ASSERT_GT(calculation, dealsInfo);
    EXPECT_EQ(Head(calculation), QStringLiteral("SPVBREPO|EDIT|WORK|N|Y|%1").arg(before + 1));
    // The link to the deals-info document is compared together with the descriptor and the
    // version, which are expected as the fixed numbers 322 and 53 and not looked up.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', doc_id_deals_info, order_desc_id, doc_version_id) "
                                    "from clc_basket_calc where doc_id = %1")
                         .arg(calculation))
                  .toString(),
              QStringLiteral("%1|322|53").arg(dealsInfo));
    EXPECT_TRUE(Created(calculation));
    EXPECT_EQ(Status(dealsInfo), QStringLiteral("PRCSD"));
    EXPECT_EQ(Events(dealsInfo), QStringLiteral("CHANGESTATUS RCVD>PRCSD"));

    // Again, even with the deals-info document back in work, the calculation exists already.
    Exec(QStringLiteral("update documents set doc_status = 'RCVD' where doc_id = %1").arg(dealsInfo));
    // The status was set back because a processed deals-info document is refused for that reason,
    // which could hide the check for an existing calculation. The refusal comes as -1 with a text
    // in LastError, not as an exception.
    EXPECT_EQ(manager.CreateBsktCalc(dealsInfo), -1);
    EXPECT_EQ(manager.LastError(), QStringLiteral("Документ уже существует!"));
    EXPECT_EQ(Count(QStringLiteral("clc_basket_calc"), QStringLiteral("doc_id_deals_info = %1").arg(dealsInfo)), 1);
}

TEST_F(DerivedTranzit, ABasketCalculationIsRefusedWithoutTheRightOrForAProcessedDealsInfo)
{
    const int processed = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("PRCSD"));
    const int received = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"));
    // The order of the cases matters. The second one deletes the user's rights and nothing grants
    // them again, so a case that needs the right has to stand before it.
    const struct
    {
        const char* name;
        int dealsInfo;
        bool right;
        QString reason;
    } cases[] = {
        {"processed", processed, true, QStringLiteral("Документ уже обработан!")},
        {"no right", received, false, kNoRight},
    };
    const int newest = Newest();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.right)
            Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
        // Without clearing, the reason left by the previous case could be taken for the answer of
        // this one.
        manager.ClearLastError();
        EXPECT_EQ(manager.CreateBsktCalc(c.dealsInfo), -1);
        EXPECT_EQ(manager.LastError(), c.reason);
        EXPECT_EQ(Newest(), newest);
        EXPECT_EQ(Events(c.dealsInfo), QString());
    }
}

TEST_F(DerivedTranzit, AFailedBasketCalculationLeavesNothing)
{
    const int dealsInfo = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"));
    // A calculation for another deals-info document is made before the constraint is added.
    // PostgreSQL checks the rows already there when it adds a constraint, and this one passes
    // because its doc_id_deals_info differs.
    manager.CreateBsktCalc(AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD")));
    Exec(QStringLiteral("alter table clc_basket_calc add constraint zt_refused check (doc_id_deals_info <> %1)")
             .arg(dealsInfo));
    const int counter = CounterValue(QStringLiteral("SPVBREPO_NUM"));
    const int newest = Newest();

    // A failure of the database comes out as an exception, while the refusals tested above return
    // -1.
    EXPECT_NE(ErrorOf([&] { manager.CreateBsktCalc(dealsInfo); }), QStringLiteral("(no error)"));
    EXPECT_EQ(Newest(), newest);
    // The status change and its journal entry belong to the same transaction as the calculation,
    // so both must be gone with it.
    EXPECT_EQ(Status(dealsInfo), QStringLiteral("RCVD"));
    EXPECT_EQ(Events(dealsInfo), QString());
    EXPECT_EQ(CounterValue(QStringLiteral("SPVBREPO_NUM")), counter);
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

// --- the currency-control document ---

// With an order the document is linked to it and carries its registration
// number as subject; without one it stands alone.
TEST_F(DerivedTranzit, ACurrencyControlDocumentGoesToTheDepositoryForAnOrderOrAlone)
{
    const int order = AddOrder(QStringLiteral("ACCEPT"), ActiveDescriptor(QStringLiteral("19/4")));
    // The doubled apostrophe stores R-7'1. The number is copied into the subject, so this shows
    // that an apostrophe in it survives the way into the new row.
    Exec(QStringLiteral("update orders set reg_n = 'R-7''1' where doc_id = %1").arg(order));
    // For the case without an order, "null" is the text that coalesce puts in place of an empty
    // subject, not a stored value.
    const struct
    {
        const char* name;
        int order;
        const char* subject;
    } cases[] = {{"order", order, "R-7'1"}, {"none", -1, "null"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int counter = CounterValue(QStringLiteral("TRZT_NUM"));
        manager.CreateCurrencyControlDoc(c.order);
        const int control = CurrentDocID();
        EXPECT_EQ(control, Newest());
        EXPECT_TRUE(Created(control));
        EXPECT_EQ(Head(control), QStringLiteral("TRANZIT|EDIT|WORK|N|Y|%1").arg(counter + 1));
        // This document is expected without a format version, hence the coalesce around
        // doc_version_id. Currency control is Y here, where the registrar's reply has N.
        EXPECT_EQ(Version(control, QStringLiteral("recipient_code, originator_code, order_desc_id, currency_control, "
                                                  "coalesce(doc_version_id::text, 'null'), coalesce(subject, 'null')")),
                  QStringLiteral("KVB000MOS000|%1|%2|Y|null|%3")
                      .arg(kOwn)
                      .arg(ActiveDescriptor(QStringLiteral("KVB0STND")))
                      .arg(QString::fromUtf8(c.subject)));
        // The control document is the second side of the link. With order -1 there must be no link
        // row at all.
        EXPECT_EQ(Count(QStringLiteral("doc_doc"), QStringLiteral("doc2_id = %1").arg(control)), c.order > 0 ? 1 : 0);
        if (c.order > 0) {
            EXPECT_TRUE(DocLinkExists(order, control, drtOrderCurrency));
        }
    }
    EXPECT_EQ(Status(order), QStringLiteral("ACCEPT"));
}

TEST_F(DerivedTranzit, ACurrencyControlDocumentNeedsTheRightAndLeavesNothingWhenItFails)
{
    // A document that succeeds comes first, so the current document and the newest one are the
    // same. The checks at the end rely on this when they expect the current id to equal newest.
    manager.CreateCurrencyControlDoc(-1);
    const int counter = CounterValue(QStringLiteral("TRZT_NUM"));
    const int newest = Newest();
    // An order that is not there fails the link after the document was written.
    const int missingOrder = newest + 1000;
    EXPECT_NE(ErrorOf([&] { manager.CreateCurrencyControlDoc(missingOrder); }), QStringLiteral("(no error)"));
    // The right is taken away only after the failing link was tried. Done earlier, that call would
    // stop at the permission check and not reach the link.
    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    // A missing right is thrown as ENoPermission here, while CreateBsktCalc reports the same text
    // through LastError.
    EXPECT_EQ(ErrorOf<ENoPermission>([&] { manager.CreateCurrencyControlDoc(-1); }), kNoRight);

    // One set of checks serves both failed calls, since neither may leave a document, a version, a
    // used number or an open transaction.
    EXPECT_EQ(Newest(), newest);
    EXPECT_EQ(Count(QStringLiteral("tranzit_docs"), QStringLiteral("doc_id > %1").arg(newest)), 0);
    EXPECT_EQ(CounterValue(QStringLiteral("TRZT_NUM")), counter);
    EXPECT_EQ(CurrentDocID(), newest);
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

} // namespace
