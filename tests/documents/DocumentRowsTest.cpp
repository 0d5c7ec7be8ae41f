/*
 * Checks the functions that write and read document rows and their change journal, working against
 * a real PostgreSQL database. A typical test stores a row, calls the function under test, then
 * compares what the tables hold with literal codes such as EDIT or WORK, mostly through direct SQL
 * so that a writer is not judged by the matching reader. The journal in s_change_log is the second
 * half of most checks: a writer must leave exactly the expected entries, or none. Later tests
 * cover the lookup tables of descriptions and the collection items that wrap a document id.
 */
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentCollection.h"
#include "documents/rows/DocumentRows.h"

#include "core/data/ZeltTrans.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace {

class DocumentRows : public DocumentsTest
{
protected:
    // The journal of the document: event and parameters, NULL written as NULL.
    QString Journal(int docId) const
    {
        // concat_ws skips NULL arguments, so without coalesce a missing p1 would shift p2 into its
        // place and the expected strings would become ambiguous. Ordering by log_id gives the
        // entries in the order they were written. A document with no entries yields an empty
        // string, which several tests use to prove that nothing was journaled.
        return Column(QStringLiteral("select concat_ws('|', event_id, user_id, coalesce(p1, 'NULL'), "
                                     "coalesce(p2, 'NULL'), coalesce(p3, 'NULL'), coalesce(p4, 'NULL'), "
                                     "coalesce(p5, 'NULL')) from s_change_log where doc_id = %1 order by log_id")
                          .arg(docId));
    }
};

TEST_F(DocumentRows, ANewDocumentIsStoredWithItsCodesInWork)
{
    const QDateTime date(QDate(2024, 5, 17), QTime(9, 30, 15));
    // The last two arguments end up in doc_read and user_created: false and true here are expected
    // as N and Y.
    const int id = CreateDocument(date, dtOrder, QStringLiteral("Исх-1"), TDocStatus::dsEdit, false, true);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_type, doc_num, doc_status, keep_status, doc_read, "
                                    "user_created, to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS')) from documents "
                                    "where doc_id = %1")
                         .arg(id)),
              QStringLiteral("ORDER|Исх-1|EDIT|WORK|N|Y|2024-05-17 09:30:15"));
    EXPECT_EQ(Journal(id), QString()) << "the caller journals the creation";

    // Both flags are reversed against the first document, so swapped columns or a fixed value
    // would show. The apostrophe in the number would end an SQL literal early if it were pasted in
    // unescaped.
    const int read = CreateDocument(date, dtReport, QStringLiteral("O'Brien"), TDocStatus::dsRCVD, true, false);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_type, doc_num, doc_status, doc_read, user_created) "
                                    "from documents where doc_id = %1")
                         .arg(read)),
              QStringLiteral("REPORT|O'Brien|RCVD|Y|N"));
}

TEST_F(DocumentRows, TheNewIdIsThatOfTheOwnRowWhileAnotherWorkstationInserts)
{
    // The other workstation's row is inserted after ours but committed first,
    // inside our creation's lifetime: an id read from the table's greatest id
    // would be the other one.
    Exec(QStringLiteral("begin"));
    // The begin above keeps this row uncommitted until the commit below, while the insert through
    // Other() goes in on its own connection.
    const int id = CreateDocument(QDateTime::currentDateTime(), dtOrder, QStringLiteral("own"),
                                  TDocStatus::dsEdit, false, true);
    QSqlQuery other(Other());
    ASSERT_TRUE(other.exec(QStringLiteral("insert into documents (doc_type, doc_num, doc_status, keep_status) "
                                          "values ('ORDER', 'other', 'EDIT', 'WORK') returning doc_id")))
        << other.lastError().text().toStdString();
    // The returning clause makes the insert produce a result row, and the query must be moved onto
    // it before value(0) can be read.
    ASSERT_TRUE(other.next());
    const int otherId = other.value(0).toInt();
    Exec(QStringLiteral("commit"));
    EXPECT_NE(id, otherId);
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(id)).toString(),
              QStringLiteral("own"));
}

TEST_F(DocumentRows, EveryStatusChangeIsJournaledAlsoToTheSameStatus)
{
    const int id = AddDocument(QStringLiteral("ORDER"));
    SetDocStatus(id, TDocStatus::dsCheck);
    // Setting CHECK again changes nothing in the row but must still add an entry, with CHECK as
    // both the old and the new value.
    SetDocStatus(id, TDocStatus::dsCheck);
    SetDocKeepStatus(id, dksArchive);
    EXPECT_EQ(GetDocState(id), (TDocState{dtOrder, TDocStatus::dsCheck, dksArchive}));
    // For status changes p1 is the old code and p2 the new one. A single arg call fills all three
    // places, because QString::arg replaces every occurrence of the lowest numbered marker.
    EXPECT_EQ(Journal(id), QStringLiteral("CHANGESTATUS|%1|EDIT|CHECK|NULL|NULL|NULL,"
                                          "CHANGESTATUS|%1|CHECK|CHECK|NULL|NULL|NULL,"
                                          "CHNGKEEPSTAT|%1|WORK|ARCHIVE|NULL|NULL|NULL")
                               .arg(userId));
}

TEST_F(DocumentRows, AMissingDocumentIsRefusedAndNothingIsWritten)
{
    // An id well above the one just created, so that no row is expected to have it.
    const int missing = AddDocument(QStringLiteral("ORDER")) + 1000;
    const QString text = QStringLiteral("Недействительный DocID (%1)").arg(missing);
    EXPECT_EQ(ErrorOf([&] { SetDocStatus(missing, TDocStatus::dsSign); }), text);
    EXPECT_EQ(ErrorOf([&] { SetDocKeepStatus(missing, dksDel); }), text);
    EXPECT_EQ(ErrorOf([&] { SetDocRead(missing, true); }), text);
    // Both values are tried because SetDocRead skips the write when the mark is unchanged; a
    // missing row must not pass for an unchanged one.
    EXPECT_EQ(ErrorOf([&] { SetDocRead(missing, false); }), text);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1").arg(missing)).toInt(), 0);
    // A refused writer must also give back the transaction level it opened, or later work on this
    // thread would run inside a transaction nobody ends.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);

    // Each lambda has its own type, so std::function is what lets them share one list; it also
    // discards the readers' differing return values.
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { GetDocState(missing); }, [&] { GetDocType(missing); }, [&] { GetDocStatus(missing); },
             [&] { GetDocKeepStatus(missing); }, [&] { GetDocNum(missing); }, [&] { GetDocDate(missing); },
             [&] { GetDocStatusDescription(missing); }, [&] { GetTranzitDocCode(missing); },
             [&] { GetDocDescriptorTable(missing); }})
        EXPECT_EQ(ErrorOf(read), text);
}

TEST_F(DocumentRows, AStatusChangeInsideTheCallersTransactionGoesWithIt)
{
    const int id = AddDocument(QStringLiteral("ORDER"));
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    SetDocStatus(id, TDocStatus::dsSign);
    EXPECT_EQ(transaction.TransactionLevel(), 1) << "the writer joined and left the caller's level";
    // The rollback must take back the status and the journal entry together. The row returns to
    // EDIT, the status AddDocument gave it, and the journal is empty again.
    transaction.RollbackTransaction();
    EXPECT_EQ(GetDocStatus(id), TDocStatus::dsEdit);
    EXPECT_EQ(Journal(id), QString());
}

TEST_F(DocumentRows, JournalParametersKeepApostrophesAndEmptyOnesAreNull)
{
    const int id = AddDocument(QStringLiteral("ORDER"));
    // The five texts land in p1 to p5 in order. The carriage return and the line feed are each
    // replaced by a space, which is why two spaces are expected between "line" and "break".
    AddChangeLog(id, userId, QStringLiteral("SIGN"), QString(), QStringLiteral("it's"), QString(),
                 QStringLiteral("line\r\nbreak"), QStringLiteral("CN=O'Neil"));
    EXPECT_EQ(Journal(id), QStringLiteral("SIGN|%1|NULL|it's|NULL|line  break|CN=O'Neil").arg(userId));
    // The time is compared with the database's own local clock, so an entry stamped in another
    // time zone or in the future would fall outside the one-minute window.
    EXPECT_TRUE(Scalar(QStringLiteral("select event_time between localtimestamp - interval '1 minute' and "
                                      "localtimestamp from s_change_log where doc_id = %1")
                           .arg(id))
                    .toBool());
}

TEST_F(DocumentRows, TheReadMarkIsWrittenOnlyWhenItChanges)
{
    const int id = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
    SetDocRead(id, false);
    EXPECT_EQ(Journal(id), QString()) << "the stored mark is already N";
    SetDocRead(id, true);
    // The repeated call finds Y already stored, so the journal below still holds one entry. That
    // entry carries only the new mark in p1, not an old and new pair.
    SetDocRead(id, true);
    EXPECT_EQ(Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(id)).toString(),
              QStringLiteral("Y"));
    EXPECT_EQ(Journal(id), QStringLiteral("CHNGDOCREAD|%1|Y|NULL|NULL|NULL|NULL").arg(userId));
}

TEST_F(DocumentRows, DeletingATransitDocumentKeepsItsStoredFiles)
{
    const int id = AddDocument(QStringLiteral("TRANZIT"));
    // A second document of the same kind shows that the deletion is limited to the given id.
    const int other = AddDocument(QStringLiteral("TRANZIT"));
    const int fileId =
        Scalar(QStringLiteral("insert into files (file_name, file_type) values ('a.xml', null) returning file_id")).toInt();
    // The deleted document gets both a non-current and a current row in tranzit_docs, since both
    // must go.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out) "
                        "values (%1, 'N', 'N', 'N', 'N'), (%1, 'Y', 'N', 'N', 'N'), (%2, 'Y', 'N', 'N', 'N');"
                        "insert into doc_file (doc_id, file_id, relation_type) values (%1, %3, 'TRNZT_FILE');"
                        "insert into s_change_log (doc_id, event_id) values (%1, 'CREATEDOC')")
             .arg(id)
             .arg(other)
             .arg(fileId));
    DeleteDocumentRows(id);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_id = %1").arg(id)).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_docs where doc_id = %1").arg(id)).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(id)).toInt(), 0);
    // Only the link in doc_file is removed; the file's own row stays.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_id = %1").arg(fileId)).toInt(), 1);
    // The journal outlives its document, so entries may refer to a doc_id that no longer exists.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1").arg(id)).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_docs where doc_id = %1").arg(other)).toInt(), 1);
}

TEST_F(DocumentRows, ReadersGiveTheColumnsOfTheRow)
{
    const int id = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("DELIVER"), QStringLiteral("DEL"),
                               QStringLiteral("Т-7"));
    // The non-current row is inserted first with a different code, so a reader that ignored
    // is_current could return "old".
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                        "doc_code) values (%1, 'N', 'N', 'N', 'N', 'old'), (%1, 'Y', 'N', 'N', 'N', 'current')")
             .arg(id));
    EXPECT_EQ(GetDocTypeCode(id), QStringLiteral("TRANZIT"));
    EXPECT_EQ(GetDocStatusCode(id), QStringLiteral("DELIVER"));
    EXPECT_EQ(GetDocKeepStatusCode(id), QStringLiteral("DEL"));
    EXPECT_EQ(GetDocNum(id), QStringLiteral("Т-7"));
    EXPECT_EQ(GetDocDate(id), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    EXPECT_EQ(GetDocStatusDescription(id), QStringLiteral("Доставлено получателю"));
    EXPECT_EQ(GetTranzitDocCode(id), QStringLiteral("current"));
    EXPECT_EQ(GetDocDescriptorTable(id), QStringLiteral("tranzit_docs"));

    // A stored code in another letter case is no code of the program's.
    const int lower = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("deliver"));
    EXPECT_EQ(GetDocStatus(lower), TDocStatus::dsUnknown);
    EXPECT_EQ(GetDocStatusDescription(lower), QStringLiteral("Доставлено получателю"))
        << "the database compares its codes without regard to case";
}

TEST_F(DocumentRows, KindDescriptionsComeFromTheTableOrAreMinusOne)
{
    EXPECT_EQ(GetDocTypeDescription(dtTranzit), Scalar(QStringLiteral("select description from doc_types "
                                                                       "where doc_type = 'TRANZIT'"))
                                                    .toString());
    // The next check means something only while IMPORT has no row in doc_types, so the test stops
    // here if one is added.
    ASSERT_EQ(Scalar(QStringLiteral("select count(*) from doc_types where doc_type = 'IMPORT'")).toInt(), 0);
    EXPECT_EQ(GetDocTypeDescription(dtImport), QStringLiteral("-1"));    // The first version's orders and reports have their texts, which the lists show as "Тип документа".
    EXPECT_EQ(GetDocTypeDescription(dtOrder), QStringLiteral("Поручение"));
    EXPECT_EQ(GetDocTypeDescription(dtReport), QStringLiteral("Отчет"));
}

TEST_F(DocumentRows, TheCurrentVersionNamesEveryStatusAndKeepStatusTheProgramWrites)
{
    // LSEND is accepted when read but never written; UNKNOWN is no stored code.
    for (std::size_t i = 0; i < DocStatusCodes.size(); ++i) {
        // The index is cast straight to the enum, which relies on DocStatusCodes listing its codes
        // in enum order from zero.
        const auto status = TDocStatus(i);
        if (status == TDocStatus::dsUnknown || status == TDocStatus::dsLSend)
            continue;
        // Exactly one row is required, so a duplicated code fails as well as a missing one. EXPECT
        // lets the loop go on and report each failing code in one run.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_status where doc_status = '%1'")
                             .arg(DocStatusToCode(status)))
                      .toInt(),
                  1)
            << DocStatusToCode(status).toStdString();
    }
    for (TDocKeepStatus keep : {dksArchive, dksWork, dksDel})
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_keep_status where keep_status = '%1'")
                             .arg(DocKeepStatusToCode(keep)))
                      .toInt(),
                  1)
            << DocKeepStatusToCode(keep).toStdString();
}

TEST_F(DocumentRows, ADocumentItemOfUnknownKindReadsItsKind)
{
    const int id = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("SEND"));
    TDocumentCollection batch;
    TDocumentItem& item = batch.Add(id, dtUnknown);
    item.SetFileName(QStringLiteral("out.xml"));
    EXPECT_EQ(item.DocType(), dtTranzit);
    EXPECT_EQ(item.DocStatus(), TDocStatus::dsSend);
    // Setting the status on the item reaches the stored row's journal too, as the SEND to WCONF
    // entry below shows.
    item.SetDocStatus(TDocStatus::dsWConf);
    EXPECT_EQ(item.DocState(), (TDocState{dtTranzit, TDocStatus::dsWConf, dksWork}));
    EXPECT_EQ(Journal(id), QStringLiteral("CHANGESTATUS|%1|SEND|WCONF|NULL|NULL|NULL").arg(userId));

    // The reference in item is used again after this second Add, so the collection must not move
    // its existing items when it grows.
    TDocumentItem& copy = batch.Add(AddDocument(QStringLiteral("ORDER")), dtOrder);
    copy.Assign(item);
    EXPECT_EQ(copy.DocId(), id);
    EXPECT_EQ(copy.DocType(), dtTranzit);
    EXPECT_EQ(copy.FileName(), QString()) << "the file name is not copied";
    // Both items now stand for the same document, and the collection keeps them as separate
    // entries in the order they were added.
    EXPECT_EQ(batch.Count(), 2);
    EXPECT_EQ(&batch[1], &copy);
}

} // namespace
