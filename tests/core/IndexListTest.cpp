/*
 * Checks the name-to-number index list and the data sets whose edits wait in memory until they are
 * written. The batch tests open queries over the fixture's masters and details, change rows
 * through their fields, then compare what the data set shows (Ids) with what a separate select
 * finds in the tables (Column, Scalar). A difference between the two views is what proves that a
 * change is still pending. The fixtures further down bring their own tables, and the counter
 * fixture has to build and release its shared objects in a fixed order.
 */
#include "core/data/IndexList.h"
#include "core/data/KVBADOTable.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"

#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"

#include "BatchFixture.h"
#include "DUTestSupport.h"
#include "ErrorOf.h"
#include "FixtureSql.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexList, GetIndexReadsWhatSetIndexStored)
{
    TIndexList list;
    list.SetIndex(QStringLiteral("doc_id"), 12);
    list.SetIndex(QStringLiteral("order_markup_id"), 7);
    // Setting doc_id again replaces 12 with 15 in place, so a name has one entry and keeps its
    // position in the list.
    list.SetIndex(QStringLiteral("doc_id"), 15);
    EXPECT_EQ(list, (QStringList{"doc_id=15", "order_markup_id=7"}));
    EXPECT_EQ(list.GetIndex(QStringLiteral("doc_id")), 15);

    list << QStringLiteral("bad=x1");
    // A missing name is converted as empty text, so it fails with the same error as a malformed
    // value. The message quotes the text that could not be converted: '' for never_set, 'x1' for
    // bad.
    struct Case
    {
        const char* name;
        const char* error;
    } cases[] = {{"never_set", "'' не является целым числом"}, {"bad", "'x1' не является целым числом"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf<EConvertError>([&] { list.GetIndex(QString::fromUtf8(c.name)); }), QString::fromUtf8(c.error));
    }
}

using BatchRoutines = BatchTables;

TEST_F(BatchRoutines, ChangesStayInMemoryUntilWritten)
{
    auto details = Details();
    ChangeEachKind(*details);
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,21,14"));
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("11,12,13,21"));
    EXPECT_TRUE(HasPendingUpdates({details.get()}));
    EXPECT_TRUE(IsADOQueryModified(*details));

    // The pending view shows the changed rows, the deleted one included.
    details->SetFilterGroup(fgPendingRecords);
    details->SetFiltered(true);
    EXPECT_EQ(Ids(*details), QStringLiteral("12,13,14"));
    details->SetFiltered(false);

    // The write sends the update of 12, the deletion of 13 and the insertion of 14. Without
    // coalesce a NULL quantity would turn the whole joined text into NULL and lose the id.
    details->UpdateBatch(arAll);
    EXPECT_EQ(Column("select id || ':' || coalesce(qty, 0) from details order by id"),
              QStringLiteral("11:5,12:60,14:0,21:8"));
    EXPECT_FALSE(HasPendingUpdates({details.get()}));
}

// Deletions and insertions need opposite orders: details go before their master when deleted, but
// a new master must exist before its detail is inserted. One apply call, with masters listed
// first, has to remove master 1 with details 11, 12, 13 and add master 3 with detail 31.
TEST_F(BatchRoutines, AMasterWithItsDetailsIsDeletedDetailsFirst)
{
    auto masters = Masters();
    auto details = Details();
    details->SetFilter(QStringLiteral("master_id = 1"));
    details->SetFiltered(true);
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13"));
    while (!details->IsEmpty())
        details->Delete();
    masters->Locate("id", 1);
    masters->Delete();
    // A new master and its detail go in masters first.
    masters->Append();
    masters->FieldByName("id").SetValue(3);
    masters->FieldByName("name").SetValue(QStringLiteral("Третий"));
    masters->Post();
    // The filter is lifted for the insert because the new row gets master_id 3, which master_id =
    // 1 would hide.
    details->SetFiltered(false);
    details->Append();
    details->FieldByName("id").SetValue(31);
    details->FieldByName("master_id").SetValue(3);
    details->Post();
    details->SetFiltered(true);

    ApplyUpdatesInOrder({masters.get(), details.get()});
    EXPECT_EQ(Column("select id from masters order by id"), QStringLiteral("2,3"));
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("21,31"));
    EXPECT_FALSE(HasPendingUpdates({masters.get(), details.get()}));
    // The detail's view is as it was before the write.
    EXPECT_TRUE(details->Filtered());
    EXPECT_EQ(details->Filter(), QStringLiteral("master_id = 1"));
    EXPECT_EQ(details->FilterGroup(), fgNone);
    EXPECT_TRUE(details->IsEmpty());
}

TEST_F(BatchRoutines, AFailedApplyLeavesDatabaseAndPendingChangesAsTheyWere)
{
    auto masters = Masters();
    auto details = Details();
    details->Locate("id", 21);
    details->Delete();
    masters->Locate("id", 2);
    masters->Edit();
    masters->FieldByName("name").SetValue(QStringLiteral("Изменён"));
    masters->Post();
    details->Append();
    details->FieldByName("id").SetValue(99);
    details->FieldByName("master_id").SetValue(77); // no such master
    details->Post();

    // Row 99 points to a missing master, so the server refuses it and the whole call is undone,
    // the rename of master 2 and the deletion of detail 21 included. The data sets still hold
    // these changes as pending, so one row can be corrected and the same set applied again.
    EXPECT_THROW(ApplyUpdatesInOrder({masters.get(), details.get()}), ESqlError);
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("11,12,13,21"));
    EXPECT_EQ(Scalar("select name from masters where id = 2").toString(), QStringLiteral("Второй"));
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,99"));
    EXPECT_FALSE(details->Filtered());
    EXPECT_EQ(details->FilterGroup(), fgNone);

    // Mended, the same changes go through.
    details->Locate("id", 99);
    details->Edit();
    details->FieldByName("master_id").SetValue(1);
    details->Post();
    ApplyUpdatesInOrder({masters.get(), details.get()});
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("11,12,13,99"));
    EXPECT_EQ(Scalar("select name from masters where id = 2").toString(), QStringLiteral("Изменён"));
}

// When the caller has a transaction open, the final commit or rollback stays with the caller. The
// rollback must bring row 11 back, which it could not do if the apply had committed.
TEST_F(BatchRoutines, ApplyInsideACallersTransactionOnlyUsesASavepoint)
{
    auto details = Details();
    details->Locate("id", 11);
    details->Delete();
    ASSERT_TRUE(db().transaction());
    ApplyUpdatesInOrder({details.get()});
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("11,12,13,21"));
}

TEST_F(BatchRoutines, ClosedQueriesAndOtherLockTypes)
{
    TKVBBatchQuery closed(db());
    EXPECT_FALSE(HasPendingUpdates({&closed, nullptr}));
    EXPECT_FALSE(IsADOQueryModified(closed));

    auto q = Details();
    EXPECT_FALSE(IsADOQueryModified(*q));
    // For a batch or read-only query the modified check gives an answer, but under ltOptimistic it
    // raises an error, because changes are then written at once. A plain TKVBADOQuery is refused
    // in the same way.
    q->SetLockType(ltOptimistic);
    EXPECT_EQ(ErrorOf([&] { IsADOQueryModified(*q); }), QStringLiteral("Свойство LockType набора данных не поддерживается"));
    TKVBADOQuery plain(db());
    plain.SetSQLText(QStringLiteral("select * from details"));
    plain.Open();
    EXPECT_EQ(ErrorOf([&] { IsADOQueryModified(plain); }), QStringLiteral("Свойство LockType набора данных не поддерживается"));
    q->SetLockType(ltReadOnly);
    EXPECT_FALSE(IsADOQueryModified(*q));

    // Written at once in optimistic mode.
    q->SetLockType(ltOptimistic);
    q->Locate("id", 11);
    q->Delete();
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("12,13,21"));
    EXPECT_FALSE(q->HasPendingChanges());
}

TEST_F(BatchRoutines, ReadOnlyByKindOfDataSet)
{
    TKVBBatchQuery batch(db());
    TKVBADOTable table(db());
    TKVBADOClientDataSet client;
    TKVBClientDataSet plainClient;
    // The kind of object decides first: a null pointer and a TKVBClientDataSet count as read-only,
    // the other three do not. The batch query and the table change their answer once their own
    // read-only setting is switched on.
    struct Case
    {
        const char* name;
        const TDataSet* dataSet;
        bool readOnly;
    } cases[] = {{"none", nullptr, true}, {"batch query", &batch, false}, {"table", &table, false},
                 {"client", &client, false}, {"other dataset", &plainClient, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDataSetReadOnly(c.dataSet), c.readOnly) << c.name;
    batch.SetLockType(ltReadOnly);
    table.SetReadOnly(true);
    EXPECT_TRUE(IsDataSetReadOnly(&batch));
    EXPECT_TRUE(IsDataSetReadOnly(&table));
}

TEST_F(BatchRoutines, RowsSavedAndPutBack)
{
    auto details = Details();
    QVariant rows;
    details->Last();
    DataSetToVarArray(*details, rows);
    // Saving the rows moves the cursor: it stood on the last record before the call and is on the
    // first afterwards.
    EXPECT_EQ(details->RecNo(), 1);
    ASSERT_EQ(rows.toList().size(), 4);

    details->SetFilter(QStringLiteral("master_id = 2"));
    details->SetFiltered(true);
    // The old content shows that saving an empty view overwrites the variable with an invalid
    // QVariant. Row 21 is the only one with master_id 2, so deleting it empties the view.
    QVariant none = QStringLiteral("stale");
    details->Locate("id", 21);
    details->Delete();
    DataSetToVarArray(*details, none);
    EXPECT_FALSE(none.isValid());
    RestoreDataSetRows(*details, none, QString(), {}, {}, QString());
    EXPECT_TRUE(details->IsEmpty());

    details->SetFiltered(false);
    // The saved rows replace those still present, so no id appears twice. A field in the skip list
    // is matched without regard to case: NOTE leaves note empty, and row 12 loses its 'Б'. The
    // name and value pair puts 1 into qty in place of the saved quantities.
    RestoreDataSetRows(*details, rows, QString(), {QStringLiteral("NOTE")},
                       {QStringLiteral("qty"), 1}, QString());
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));
    details->UpdateBatch();
    EXPECT_EQ(Column("select id || ':' || qty || ':' || coalesce(note, '-') from details order by id"),
              QStringLiteral("11:1:-,12:1:-,13:1:-,21:1:-"));
}

TEST_F(BatchRoutines, PendingEditsArePostedFromTheLast)
{
    auto masters = Masters();
    auto details = Details();
    masters->Edit();
    masters->FieldByName("name").SetValue(QStringLiteral("x"));
    details->Append();
    details->FieldByName("id").SetValue(50);
    details->FieldByName("master_id").SetValue(1);
    // One data set is editing a row and the other is adding one. Posting ends both states, but the
    // new detail remains pending in memory.
    PostPendingEdits({masters.get(), details.get()});
    EXPECT_EQ(masters->State(), dsBrowse);
    EXPECT_EQ(details->State(), dsBrowse);
    EXPECT_TRUE(HasPendingUpdates({details.get()}));
}

TEST_F(BatchRoutines, FilterTextsThatCannotBeReadAreRefused)
{
    auto details = Details();
    // These lack, in order, an operator, a value, a second condition and a known field. SetFilter
    // parses the text itself, so the error comes before the filter is switched on.
    for (const char* text : {"master_id", "master_id = ", "master_id = 1 or", "nope = 1"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(details->SetFilter(QString::fromUtf8(text)), EDatabaseError);
    }
    details->SetFilter(QStringLiteral("note = 'Б' and qty >= 6"));
    details->SetFiltered(true);
    EXPECT_EQ(Ids(*details), QStringLiteral("12"));
}

class BankProps : public BatchTables
{
protected:
    bool sharesDatabase() const override { return true; }
    QString Schema() const override
    {
        return QStringLiteral(
            "create table bank_props (bank_prop_id integer, proper_cod varchar(10), bik varchar(9), note varchar(20),"
            " primary key (bank_prop_id, proper_cod));"
            "insert into bank_props values (1, 'A', '044525225', 'x'), (2, 'B', '044525000', 'y');");
    }
};

TEST_F(BankProps, PendingRowsOfTheSourceAreCopiedIntoTheTable)
{
    TKVBBatchQuery source(db());
    source.SetSQLText(QStringLiteral("select bank_prop_id, proper_cod, bik, note from bank_props order by 1"));
    source.Open();
    source.Locate("bank_prop_id", 2);
    source.Edit();
    source.FieldByName("bik").SetValue(QStringLiteral("044525999"));
    source.FieldByName("note").SetValue(QStringLiteral("changed"));
    source.Post();
    source.Append();
    source.FieldByName("bank_prop_id").SetValue(3);
    source.FieldByName("proper_cod").SetValue(QStringLiteral("C"));
    source.FieldByName("bik").SetValue(QStringLiteral("044525111"));
    source.FieldByName("note").SetValue(QStringLiteral("new"));
    source.Post();

    // Pending rows are matched to the table by the two key fields. Row 2 receives the new bik but
    // keeps note 'y', because note is named as a field to leave out; row 3 is not in the table
    // yet, so it is inserted and its note stays NULL.
    CopyBankPropFields(source, QStringLiteral("bank_props"), QStringLiteral("bank_prop_id;proper_cod"), QString(),
                       QStringLiteral("note"));
    EXPECT_EQ(Column("select bank_prop_id || ':' || bik || ':' || coalesce(note, '-') from bank_props order by 1"),
              QStringLiteral("1:044525225:x,2:044525999:y,3:044525111:-"));
    EXPECT_TRUE(source.Filtered());
    EXPECT_EQ(source.FilterGroup(), fgPendingRecords);
    EXPECT_EQ(Ids(source, "bank_prop_id"), QStringLiteral("2,3"));
}

} // namespace

namespace {

// Rows put back with fresh ids from the process-wide counter list.
class RestoreWithCounter : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        DUDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it must
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadFixtureSql(db(), QStringLiteral("counters_schema.sql"));
        Exec(QStringLiteral("create table notes (note_id integer primary key, doc_id integer, body varchar(20));"
                            "insert into notes values (1, 5, 'один'), (2, 5, 'два');"
                            "insert into s_counters (counter_id, counter_value, system, period)"
                            " values ('NOTE_ID', 100, 'Y', '0')"));
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
    }
    void TearDown() override
    {
        // The counter list was created over m_connections, so it is released before them, and the
        // base class finishes last.
        FreeCounterList();
        m_connections.reset();
        FreeLogFile();
        DUDatabaseTest::TearDown();
    }
    TempDir m_dir;
    std::unique_ptr<TConnectionCollection> m_connections;
};

TEST_F(RestoreWithCounter, SavedRowsComeBackWithNewIdsAndTheGivenValues)
{
    TKVBBatchQuery notes(db());
    notes.SetSQLText(QStringLiteral("select * from notes order by note_id"));
    notes.Open();
    QVariant rows;
    DataSetToVarArray(notes, rows);
    // The NOTE_ID counter stands at 100, so the rows come back as 101 and 102. The given doc_id 7
    // replaces the saved 5, while body is carried over.
    RestoreDataSetRows(notes, rows, QStringLiteral("note_id"), {}, {QStringLiteral("doc_id"), 7}, QStringLiteral("note_id"));
    notes.UpdateBatch();
    EXPECT_EQ(Column("select note_id || ':' || doc_id || ':' || body from notes order by note_id"),
              QStringLiteral("101:7:один,102:7:два"));
}

} // namespace
