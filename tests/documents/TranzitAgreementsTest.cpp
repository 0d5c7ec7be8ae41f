/*
 * Follows a transit agreement through its versions: agreeing, editing, settling and copying. The
 * fixture builds a document with one current version and its detail rows, and the tests call the
 * manager or NewTranzitVersion() and read the tables back. A new version for the same document
 * takes over as the current one, and the old one stays in the table as history. The tests also
 * cover rollback after a failed copy, and the holder that remembers which document to open next,
 * which the edit test has to empty between its two attempts.
 */
#include "documents/manager/DocManager.h"

#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/TranzitVersions.h"
#include "documents/rights/PermissionKeys.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"
#include "fakes/FakeAgreementOrders.h"

#include <gtest/gtest.h>

namespace {

const QString kNoRight_TranzitAgreementsTest = QStringLiteral("У Вас нет прав для совершения этой операции.");

// A received sale agreement: its version from SELLER to BUYER with the
// agreement row (and its file), bank details of both sides and the version's
// parameter file.
class TranzitAgreements : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The descriptor names tranzit_doc_agr_sell as its body table, the table where
        // AddSaleAgreement() puts the agreement row. It must exist before a version refers to it.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                            "values (990201, 'ZT_AGR', 'tranzit_doc_agr_sell', 'Y')"));
    }

    // The signature is made from the body, so "parameters" is signed "sign of parameters" and a
    // copy can be checked for both. The body is pasted into the SQL text and must not contain a
    // single quote.
    int AddFile(const QString& name, const QString& type, const QByteArray& body, const QString& archived = QStringLiteral("N"))
    {
        // All four values go into one arg() call, which replaces them in a single pass; a "%1"
        // inside a body would not be filled in again.
        return Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed, archived) "
                                     "values ('%1', '%2', '%3', 'sign of %3', 'N', '%4') returning file_id")
                          .arg(name, type, QString::fromUtf8(body), archived))
            .toInt();
    }

    // The document and its one version; the version's id in `version`.
    int AddAgreement(int orderDescId, int& version)
    {
        const int docId = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"));
        // The mail address and type, store_in_kvb 'N' and the conversation id are set so that a
        // test can tell which fields a new version carries over and which it resets.
        version = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, recipient_code, "
                                        "contragent_code, mail_address, mail_type, store_in_kvb, encrypted, "
                                        "delivery_timed_out, order_desc_id, conversation_id) values (%1, 'Y', 'SELLER', "
                                        "'BUYER', 'SELLER', 'seller@example.org', 'SMT', 'N', 'Y', 'N', %2, 'CONV-1') "
                                        "returning tranzit_doc_id")
                             .arg(docId)
                             .arg(orderDescId))
                      .toInt();
        // Two bank rows, one for each side, but a currency row for the seller only: hence the
        // counts 2 and 1 expected of a full copy.
        Exec(QStringLiteral("insert into trzt_agr_r_prop (tranzit_doc_id, seller_or_buyer, bank_name) values "
                            "(%1, 'S', 'Банк продавца'), (%1, 'B', 'Банк покупателя');"
                            "insert into trzt_agr_c_prop (tranzit_doc_id, seller_or_buyer, currency_c) values (%1, 'S', 'USD')")
                 .arg(version));
        return docId;
    }

    // Gives back the version and the parameter file through its arguments, because the tests
    // compare the copies with both or damage them.
    int AddSaleAgreement(int& version, int& parameterFile)
    {
        const int docId = AddAgreement(990201, version);
        const int agreementFile = AddFile(QStringLiteral("agr.xml"), QStringLiteral("TRZT_WRD"), "agreement text");
        // Starts with agreed 'N', so that the 'Y' in the new version can only come from agreeing.
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, file_id, agreed, quantity) "
                            "values (%1, 'AGR1', %2, 'N', 100)")
                 .arg(version)
                 .arg(agreementFile));
        parameterFile = AddFile(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"), "parameters");
        // Attaches the file to the version, not to the document, so each new version needs a row
        // of its own.
        Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (%1, %2, 'N')")
                 .arg(version)
                 .arg(parameterFile));
        return docId;
    }

    // Oldest version first, joined by commas: "N:SELLER>BUYER,Y:BUYER>SELLER" reads as a former
    // version from the seller and a current one going back.
    QString Versions(int docId)
    {
        return Column(QStringLiteral("select is_current || ':' || originator_code || '>' || recipient_code from tranzit_docs "
                                     "where doc_id = %1 order by tranzit_doc_id")
                          .arg(docId));
    }

    // Relies on a document having a single current version, the rule that the tests on new
    // versions check through Versions().
    int Current(int docId)
    {
        return Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y'").arg(docId))
            .toInt();
    }

    // The table's name is pasted into the statement, so it works for any detail table with a
    // tranzit_doc_id column.
    int Count(const QString& table, int version)
    {
        return Scalar(QStringLiteral("select count(*) from %1 where tranzit_doc_id = %2").arg(table).arg(version)).toInt();
    }
};

// Agreeing answers the seller: the new version runs in the opposite direction, carries copies of
// the details and files, and leaves the received version as it was.
TEST_F(TranzitAgreements, AgreeingMakesTheAnswerVersionAgreedAndReadyToSign)
{
    Grant({PermissionKey::DoAgree});
    int old = 0;
    int parameterFile = 0;
    const int docId = AddSaleAgreement(old, parameterFile);
    // With the edit window open the manager reports the result to it, which the list of calls
    // below shows.
    editWindow.open = true;

    EXPECT_TRUE(manager.AgreeAgrement(docId));
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("SetEditOrderResult 6")});
    EXPECT_EQ(Versions(docId), QStringLiteral("N:SELLER>BUYER,Y:BUYER>SELLER"));
    const int fresh = Current(docId);
    // Read piece by piece: "-" and "-" for the dropped mail address and type, "Y" for
    // store_in_kvb, which was 'N', "Y" for encrypted, then SELLER, CONV-1 and 990201 carried over
    // unchanged.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(mail_address, '-') || coalesce(mail_type, '-') || store_in_kvb || "
                                    "encrypted || contragent_code || conversation_id || order_desc_id "
                                    "from tranzit_docs where tranzit_doc_id = %1")
                         .arg(fresh)),
              QStringLiteral("--YYSELLERCONV-1990201"));

    // The agreement row: agreed, its file a copy of the old one's.
    EXPECT_EQ(Column(QStringLiteral("select a.agrement_code || a.agreed || a.quantity || ' ' || f.file_type || ' ' || "
                                    "encode(f.file_body, 'escape') || ' ' || encode(f.file_sign, 'escape') "
                                    "from tranzit_doc_agr_sell a join files f on f.file_id = a.file_id "
                                    "where a.tranzit_doc_id = %1")
                         .arg(fresh)),
              QStringLiteral("AGR1Y100 TRZT_WRD agreement text sign of agreement text"));
    // The copy must be a file row of its own; with a shared one, a change to the new version's
    // file would alter the received agreement too.
    EXPECT_NE(Scalar(QStringLiteral("select file_id from tranzit_doc_agr_sell where tranzit_doc_id = %1").arg(fresh)),
              Scalar(QStringLiteral("select file_id from tranzit_doc_agr_sell where tranzit_doc_id = %1").arg(old)));
    // The received version keeps its 'N': agreement is recorded in the answer alone.
    EXPECT_EQ(Scalar(QStringLiteral("select agreed from tranzit_doc_agr_sell where tranzit_doc_id = %1").arg(old)).toString(),
              QStringLiteral("N"));
    EXPECT_EQ(Count(QStringLiteral("trzt_agr_r_prop"), fresh), 2);
    EXPECT_EQ(Count(QStringLiteral("trzt_agr_c_prop"), fresh), 1);

    // The parameter file: a copy with its signature, attached to the new version.
    EXPECT_EQ(Column(QStringLiteral("select f.file_type || ' ' || encode(f.file_body, 'escape') || ' ' || "
                                    "encode(f.file_sign, 'escape') || ' ' || d.store_in_kvb || ' ' || (f.file_id <> %2) "
                                    "from tranzit_files_dtl d join files f on f.file_id = d.file_id "
                                    "where d.tranzit_doc_id = %1")
                         .arg(fresh)
                         .arg(parameterFile)),
              QStringLiteral("TRZT_PRM parameters sign of parameters ? true"));

    EXPECT_EQ(Status(docId), QStringLiteral("SIGN"));
    // Two events in this order: the change of status, then the agreement itself.
    EXPECT_EQ(Events(docId), QStringLiteral("CHANGESTATUS RCVD>SIGN,AGREED"));
}

// Three failures in a row on one document: no right, a file body that cannot be read, and no
// parameter file. After each one the received version must still be the only one and current.
TEST_F(TranzitAgreements, AgreeingWithoutTheRightOrWithAFailedCopyChangesNothing)
{
    int old = 0;
    int parameterFile = 0;
    const int docId = AddSaleAgreement(old, parameterFile);
    // The refusal is thrown, and the same text is kept for LastError().
    EXPECT_EQ(ErrorOf([&] { manager.AgreeAgrement(docId); }), kNoRight_TranzitAgreementsTest);
    EXPECT_EQ(manager.LastError(), kNoRight_TranzitAgreementsTest);
    EXPECT_EQ(Versions(docId), QStringLiteral("Y:SELLER>BUYER"));
    EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));

    // The parameter file's body is said to be archived, but the archive has no row for it.
    Grant({PermissionKey::DoAgree});
    // Sends the reading of the body to files_arh, where there is no such row, so the copying of
    // the parameter file breaks off.
    Exec(QStringLiteral("update files set archived = 'Y' where file_id = %1").arg(parameterFile));
    // Counted after the set-up, so that a file copied before the failure and not rolled back would
    // show as one more.
    const int filesBefore = Scalar(QStringLiteral("select count(*) from files")).toInt();
    const QString error = ErrorOf([&] { manager.AgreeAgrement(docId); });
    EXPECT_TRUE(error.contains(QStringLiteral("files_arh"))) << error.toStdString();
    EXPECT_EQ(manager.LastError(), error);
    // From here on the checks go over each table the copying writes to: one agreement row, two
    // bank rows, the old number of files, no event.
    EXPECT_EQ(Versions(docId), QStringLiteral("Y:SELLER>BUYER"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_doc_agr_sell")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from trzt_agr_r_prop")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toInt(), filesBefore);
    EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
    EXPECT_EQ(Events(docId), QString());
    // Level 0 means the failed call has closed its transaction; one left open would swallow the
    // work that follows on this thread.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);

    // A version without its parameter file cannot be agreed.
    Exec(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = %1").arg(old));
    // The right is still granted and the archived file still unreadable, but with its link gone
    // the search for the parameter file fails first, with an error naming the document.
    EXPECT_EQ(ErrorOf([&] { manager.AgreeAgrement(docId); }),
              QStringLiteral("Не найден файл параметров (TRZT_PRM) транзитного документа (DocID=%1)").arg(docId));
    EXPECT_EQ(Versions(docId), QStringLiteral("Y:SELLER>BUYER"));
    EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
}

// Which detail tables are copied depends on the order descriptor. NewTranzitVersion() takes the
// source document, the document that gets the version, and whether to swap the two sides.
TEST_F(TranzitAgreements, NewVersionsCopyTheDetailRowsOfTheirKind)
{
    // "4DLOTCH" (descriptor 101): the payments and their owners, no bank details.
    int lotVersion = 0;
    const int lot = AddAgreement(101, lotVersion);
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id, dealer_name) values (%1, 1, 'Дилер');"
                        "insert into rd_owners (tranzit_doc_id, payment_id, owner_id, owner_name) values "
                        "(%1, 1, 1, 'Владелец 1'), (%1, 1, 2, 'Владелец 2')")
             .arg(lotVersion));
    // Source and target are the same document and the sides are not swapped, so the direction
    // stays SELLER>BUYER while the old version stops being current.
    const int lotNew = NewTranzitVersion(lot, lot, false);
    EXPECT_EQ(lotNew, Current(lot));
    EXPECT_EQ(Versions(lot), QStringLiteral("N:SELLER>BUYER,Y:SELLER>BUYER"));
    EXPECT_EQ(Column(QStringLiteral("select owner_name from rd_owners where tranzit_doc_id = %1 order by owner_id").arg(lotNew)),
              QStringLiteral("Владелец 1,Владелец 2"));
    EXPECT_EQ(Count(QStringLiteral("rd_payments"), lotNew), 1);
    // AddAgreement() gave the source bank and currency rows, so zero here means that this kind
    // leaves them behind on purpose.
    EXPECT_EQ(Count(QStringLiteral("trzt_agr_r_prop"), lotNew), 0);
    EXPECT_EQ(Count(QStringLiteral("trzt_agr_c_prop"), lotNew), 0);

    // A subscription list (descriptor 85, "2LISTRU"): its own agreement table and the licences too.
    int listVersion = 0;
    const int list = AddAgreement(85, listVersion);
    // Set on the source so that the check further down can follow the code through two generations
    // of copies.
    Exec(QStringLiteral("update tranzit_docs set doc_code = 'КОД-1' where tranzit_doc_id = %1").arg(listVersion));
    Exec(QStringLiteral("insert into trzt_subscrlist (tranzit_doc_id, agrement_code, agreed) values (%1, 'SUB1', 'N');"
                        "insert into licence (tranzit_doc_id, side_no, licence_num) values (%1, '1', 'Л-1'), (%1, '2', 'Л-2')")
             .arg(listVersion));
    // The last argument true turns the direction round, as agreeing does.
    const int listNew = NewTranzitVersion(list, list, true);
    EXPECT_EQ(Versions(list), QStringLiteral("N:SELLER>BUYER,Y:BUYER>SELLER"));
    EXPECT_EQ(Column(QStringLiteral("select agrement_code from trzt_subscrlist where tranzit_doc_id = %1").arg(listNew)),
              QStringLiteral("SUB1"));
    EXPECT_EQ(Column(QStringLiteral("select licence_num from licence where tranzit_doc_id = %1 order by side_no").arg(listNew)),
              QStringLiteral("Л-1,Л-2"));
    // Two licences in the old version and two in the new: four different ids show that the copies
    // got keys of their own.
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct licence_id) from licence")).toInt(), 4);
    EXPECT_EQ(Count(QStringLiteral("trzt_agr_r_prop"), listNew), 2);

    // A version made for another document leaves the source's version current.
    const int copy = AddDocument(QStringLiteral("TRANZIT"));
    // The source is now the turned version, BUYER>SELLER, and without a swap the copy takes over
    // just that direction.
    const int copyVersion = NewTranzitVersion(list, copy, false);
    EXPECT_EQ(Versions(copy), QStringLiteral("Y:BUYER>SELLER"));
    EXPECT_EQ(Current(list), listNew);
    EXPECT_EQ(Count(QStringLiteral("licence"), copyVersion), 2);
    // Both keep the code of the document they were made from.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(doc_code, '-') from tranzit_docs where tranzit_doc_id in (%1, %2) "
                                    "order by tranzit_doc_id")
                         .arg(listNew)
                         .arg(copyVersion)),
              QStringLiteral("КОД-1,КОД-1"));

    // A document with no version at all has nothing to copy from; the error names the source, not
    // the target.
    const int bare = AddDocument(QStringLiteral("TRANZIT"));
    EXPECT_EQ(ErrorOf([&] { NewTranzitVersion(bare, copy, false); }),
              QStringLiteral("Нет текущей версии транзитного документа (DocID=%1)").arg(bare));
}

// Without the right no new version is made, but the document is still queued to be opened; with it
// the same call also makes an editable answer version.
TEST_F(TranzitAgreements, EditingTheAgreementQueuesItToOpenWithOrWithoutTheRight)
{
    int old = 0;
    int parameterFile = 0;
    const int docId = AddSaleAgreement(old, parameterFile);
    editWindow.open = true;
    // Reports the missing right by returning false and setting LastError(), whereas
    // AgreeAgrement() throws.
    EXPECT_FALSE(manager.EditAgrement(docId));
    EXPECT_EQ(manager.LastError(), kNoRight_TranzitAgreementsTest);
    EXPECT_EQ(Versions(docId), QStringLiteral("Y:SELLER>BUYER"));
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("CloseEditOrder")});
    ASSERT_TRUE(GetAfterItOpenDoc().NecessaryOpenDoc());
    int queued = 0;
    // Starts as true so that the false expected below has to come from the queued request.
    bool deleteIfCancel = true;
    // Taking the request also empties the holder; otherwise the check after the second edit would
    // pass on this old one.
    GetAfterItOpenDoc().GetNextDocId(queued, deleteIfCancel);
    EXPECT_EQ(queued, docId);
    EXPECT_FALSE(deleteIfCancel);

    // Editing has its own right, separate from the one for agreeing.
    Grant({PermissionKey::DoEdit});
    EXPECT_TRUE(manager.EditAgrement(docId));
    EXPECT_EQ(Versions(docId), QStringLiteral("N:SELLER>BUYER,Y:BUYER>SELLER"));
    EXPECT_EQ(Status(docId), QStringLiteral("EDIT"));
    EXPECT_TRUE(GetAfterItOpenDoc().NecessaryOpenDoc());
    // Takes out the second request, so that none is left waiting in the holder when the test ends.
    GetAfterItOpenDoc().GetNextDocId(queued, deleteIfCancel);
}

// Settling asks first: a No leaves both the status and the events untouched, a Yes moves the
// document to TFINISHED.
TEST_F(TranzitAgreements, SettlingAndTheSettlingOrder)
{
    int old = 0;
    int parameterFile = 0;
    const int docId = AddSaleAgreement(old, parameterFile);
    messages.Answer(IDNO);
    EXPECT_FALSE(manager.AgreementSettled(docId));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Договор будет помечен как исполненный.\rПродолжить?")});
    EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
    EXPECT_EQ(Events(docId), QString());

    messages.Answer(IDYES);
    EXPECT_TRUE(manager.AgreementSettled(docId));
    EXPECT_EQ(Status(docId), QStringLiteral("TFINISHED"));

    FakeAgreementOrders orders;
    // The fake makes up the order's id as the agreement's plus 1000, so document 12 would give
    // 1012; this shows that the manager passes on the id it was given.
    EXPECT_EQ(manager.CreateAgrOrder(docId), docId + 1000);
    EXPECT_EQ(orders.agreements, QList<int>{docId});
}

// The holder keeps one request, not a queue: 12 replaces 11 together with its flag, and taking it
// leaves nothing to open.
TEST(AfterItOpenDoc, TheLastRequestIsServed)
{
    TAfterItOpenDoc holder;
    EXPECT_FALSE(holder.NecessaryOpenDoc());
    holder.AfterItOpenDoc(11, true);
    holder.AfterItOpenDoc(12, false);
    ASSERT_TRUE(holder.NecessaryOpenDoc());
    int docId = 0;
    // The opposite of the flag given with document 12, so an unset output would be noticed.
    bool deleteIfCancel = true;
    holder.GetNextDocId(docId, deleteIfCancel);
    EXPECT_EQ(docId, 12);
    EXPECT_FALSE(deleteIfCancel);
    EXPECT_FALSE(holder.NecessaryOpenDoc());
}

} // namespace
