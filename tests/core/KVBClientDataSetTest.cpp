/*
 * Exercises an in-memory dataset that logs its changes and writes them to the database on request.
 * A test opens datasets over two related tables, edits them, and then applies, cancels or rolls
 * back to a save point. It compares three things: the rows in memory, the number of pending
 * changes, and the rows that separate SQL finds stored. Several datasets can be applied together,
 * either in repeated passes or in tree order, and a failure must leave both the database and the
 * change logs as they were. The last two tests need no table at all.
 */
#include "core/text/Bcd.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Errors from applying several datasets begin with this text; the server's message and the refused
// row's context follow it.
const QString ApplyFailedPrefix = QStringLiteral("Проблемы с обновлением CDS данных. \n");

// Parents and their children (a child needs its parent); each dataset is
// opened over one table with id as key.
class ClientDataSet : public DatabaseTest
{
protected:
    // The foreign key has no cascade, so the server refuses a child without its parent and the
    // deletion of a parent that still has children. The tests on write order depend on both
    // refusals.
    QString Schema() const override
    {
        return QStringLiteral(
            "create table parents (id integer primary key, name varchar(40), born timestamp, amount numeric(18,2));"
            "insert into parents values (1, 'Первый', '2024-05-06 07:08:09', 12.50), (2, 'второй', null, null),"
            " (3, 'Third', null, 3);"
            "create table children (id integer primary key, parent_id integer not null references parents,"
            " note varchar(40));"
            "insert into children values (10, 1, 'a')");
    }

    // The ordering by id fixes the row positions that First, Next and Last rely on. The last
    // argument names the key field used to find a row when it is written.
    std::unique_ptr<TKVBADOClientDataSet> OpenTable(const QString& table)
    {
        auto ds = std::make_unique<TKVBADOClientDataSet>();
        ds->OpenSQL(QStringLiteral("select * from %1 order by id").arg(table), db(), {QStringLiteral("id")});
        return ds;
    }

    // The dataset's values of one field, row by row.
    static QString Rows(const TDataSet& ds, const QString& field)
    {
        // Rows are read by position through a const dataset, so the current row and an edit in
        // progress are left alone.
        const int index = ds.FieldByName(field).Index();
        QStringList values;
        for (int r = 0; r < ds.RecordCount(); ++r)
            values << (ds.IsNullAt(r, index) ? QStringLiteral("NULL") : ds.ValueAt(r, index).toString());
        return values.join(QLatin1Char(','));
    }

    // Leaves the new row current and posted to the dataset, not yet to the database. Nothing
    // checks the parent here; a wrong one shows up when the changes are applied.
    static void AppendChild(TDataSet& ds, int id, int parent, const QString& note)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        ds.FieldByName(QStringLiteral("parent_id")).SetAsInteger(parent);
        ds.FieldByName(QStringLiteral("note")).SetAsString(note);
        ds.Post();
    }

    // The new row stays current, so a Delete straight after it removes that same row.
    static void AppendParent(TDataSet& ds, int id, const QString& name)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        ds.FieldByName(QStringLiteral("name")).SetAsString(name);
        ds.Post();
    }
};

TEST_F(ClientDataSet, TypedReadersNeverFailOnNull)
{
    auto ds = OpenTable(QStringLiteral("parents"));
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->FBNS(QStringLiteral("name")), QStringLiteral("Первый"));
    EXPECT_EQ(ds->FBNI(QStringLiteral("id")), 1);
    EXPECT_EQ(ds->FBND(QStringLiteral("born")), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // Compared as a decimal number, so the stored 12.50 equals 12.5.
    EXPECT_EQ(ds->FBN_BCD(QStringLiteral("amount")), TBcd::parse(QStringLiteral("12.5")));
    // The second parent has null in born and amount. Each reader then gives its own empty value:
    // an empty string, 0, an invalid date or a zero decimal. An unknown field name still throws.
    ds->Next();
    EXPECT_EQ(ds->FBNS(QStringLiteral("amount")), QString());
    EXPECT_EQ(ds->FBNI(QStringLiteral("amount")), 0);
    EXPECT_FALSE(ds->FBND(QStringLiteral("born")).isValid());
    EXPECT_TRUE(ds->FBN_BCD(QStringLiteral("amount")).isZero());
    EXPECT_THROW(ds->FBNS(QStringLiteral("nope")), EDatabaseError);
}

TEST_F(ClientDataSet, ChangesStayInMemoryUntilAppliedAndValuesAreBound)
{
    // The quote would end a string literal if the value were pasted into the statement. It must
    // come back from the table unchanged.
    const QString hostile = QStringLiteral("O'Brien'); drop table parents; --");
    auto ds = OpenTable(QStringLiteral("parents"));
    AppendParent(*ds, 4, hostile);
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Изменённый"));
    ds->Post();
    ds->Locate(QStringLiteral("id"), 3);
    ds->Delete();
    AppendParent(*ds, 5, QStringLiteral("temporary"));
    ds->Delete();
    // The three are the insert of 4, the update of 1 and the delete of 3. Row 5 was never in the
    // database, so its insert and delete cancel out.
    EXPECT_EQ(ds->ChangeCount(), 3) << "a row inserted and deleted again leaves nothing";
    EXPECT_EQ(Column(QStringLiteral("select name from parents order by id")), QStringLiteral("Первый,второй,Third"));

    // The return value is the number of failed rows, and a full success empties the log.
    EXPECT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Column(QStringLiteral("select name from parents order by id")),
              QStringLiteral("Изменённый,второй,") + hostile);
}

TEST_F(ClientDataSet, CancelUpdatesPutsEveryRowBackInItsPlace)
{
    auto ds = OpenTable(QStringLiteral("parents"));
    ds->First();
    // After the delete the next row becomes current, which is why the Edit below lands on row 2
    // without a Locate.
    ds->Delete(); // 1
    ds->Edit();   // 2
    ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("new"));
    ds->FieldByName(QStringLiteral("amount")).SetAsString(QStringLiteral("7"));
    ds->Post();
    AppendParent(*ds, 9, QStringLiteral("inserted"));
    ds->Locate(QStringLiteral("id"), 3);
    // Row 3 is changed and then deleted, so cancelling has to restore its first values and not
    // those it had when it was deleted.
    ds->Edit();
    ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("changed, then deleted"));
    ds->Post();
    ds->Delete(); // 3
    ds->Locate(QStringLiteral("id"), 9);
    // This edit is left unposted: CancelUpdates must end it as well as undo the log.
    ds->Edit();
    ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("being edited"));
    EXPECT_EQ(Rows(*ds, QStringLiteral("id")), QStringLiteral("2,9"));

    ds->CancelUpdates();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Rows(*ds, QStringLiteral("id")), QStringLiteral("1,2,3"));
    EXPECT_EQ(Rows(*ds, QStringLiteral("name")), QStringLiteral("Первый,второй,Third"));
    EXPECT_EQ(Rows(*ds, QStringLiteral("amount")), QStringLiteral("12.5,NULL,3"));
    // With the log empty this writes nothing, and the query below finds the table untouched.
    EXPECT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_EQ(Column(QStringLiteral("select id || name from parents order by id")),
              QStringLiteral("1Первый,2второй,3Third"));

    // Rows put back are ordinary rows: they can be changed and written again.
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_EQ(Column(QStringLiteral("select id from parents order by id")), QStringLiteral("1,2"));
}

// The child is listed first, so in pass one the server refuses it while parent 7 is inserted. In
// pass two the child is tried again and finds its parent. With a single pass there is no second
// try and the whole call fails.
TEST_F(ClientDataSet, ADetailGivenBeforeItsMasterIsWrittenInTheSecondPass)
{
    struct Case
    {
        // A limit, not a fixed number of rounds: with 4 the work is done after the second pass.
        int passes;
        bool succeeds;
    } cases[] = {{1, false}, {2, true}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        // Both datasets are opened afresh for each case, so no pending changes carry over from the
        // failed one.
        auto parents = OpenTable(QStringLiteral("parents"));
        auto children = OpenTable(QStringLiteral("children"));
        AppendParent(*parents, 7, QStringLiteral("Новый"));
        AppendChild(*children, 70, 7, QStringLiteral("child of 7"));
        try {
            ApplyClientUpdates({children.get(), parents.get()}, c.passes);
            EXPECT_TRUE(c.succeeds);
            EXPECT_EQ(Column(QStringLiteral("select parent_id from children where id = 70")), QStringLiteral("7"));
            EXPECT_FALSE(ClientDataSetsModified({children.get(), parents.get()}));
        } catch (const Exception& e) {
            EXPECT_FALSE(c.succeeds) << e.what();
            EXPECT_TRUE(e.message().startsWith(ApplyFailedPrefix)) << e.what();
            EXPECT_EQ(Column(QStringLiteral("select count(*) from parents where id = 7")), QStringLiteral("0"))
                << "the master written in the first pass is rolled back";
            // The parent's insert succeeded before the rollback, yet it must stay in the log, or a
            // later retry would leave it out.
            EXPECT_EQ(parents->ChangeCount(), 1);
            EXPECT_EQ(children->ChangeCount(), 1);
        }
        // Every case starts from the same tables. The child goes first because it refers to the
        // parent.
        Exec(QStringLiteral("delete from children where id = 70; delete from parents where id = 7"));
    }
}

TEST_F(ClientDataSet, AConflictingRowLeavesDatabaseAndDatasetsAsTheyWere)
{
    auto parents = OpenTable(QStringLiteral("parents"));
    auto children = OpenTable(QStringLiteral("children"));
    AppendParent(*parents, 7, QStringLiteral("Новый"));
    parents->First();
    parents->Edit();
    parents->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("changed"));
    parents->Post();
    // Id 10 is already stored, so no number of passes can help this row, unlike one that merely
    // waits for its parent.
    AppendChild(*children, 10, 7, QStringLiteral("duplicate key"));

    try {
        ApplyClientUpdates({parents.get(), children.get()}, 4);
        FAIL() << "the duplicate key must fail";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(ApplyFailedPrefix)) << e.what();
        // The context closes the message: table, kind of change (here an insert) and key.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" children, добавление: id = 10"))) << e.what();
        // The context checked above is itself 30 characters long, so anything beyond the prefix
        // and 30 more must come from between them.
        EXPECT_GT(e.message().size(), ApplyFailedPrefix.size() + 30) << "the server's message is in it";
    }
    EXPECT_EQ(Column(QStringLiteral("select id || name from parents order by id")),
              QStringLiteral("1Первый,2второй,3Third"));
    EXPECT_EQ(Column(QStringLiteral("select id from children")), QStringLiteral("10"));
    // Two changes are the insert of 7 and the update of 1. Both were written before the child
    // failed and both are pending again.
    EXPECT_EQ(parents->ChangeCount(), 2);
    EXPECT_EQ(children->ChangeCount(), 1);
    EXPECT_EQ(Rows(*parents, QStringLiteral("name")), QStringLiteral("changed,второй,Third,Новый"));

    // Mended, the same changes go through.
    children->Last();
    // The row is still a pending insert, so changing its key changes what will be inserted; no
    // stored row is involved.
    children->Edit();
    children->FieldByName(QStringLiteral("id")).SetAsInteger(11);
    children->Post();
    ApplyClientUpdates({parents.get(), children.get()}, 4);
    EXPECT_EQ(Column(QStringLiteral("select id || name from parents order by id")),
              QStringLiteral("1changed,2второй,3Third,7Новый"));
    EXPECT_EQ(Column(QStringLiteral("select id from children order by id")), QStringLiteral("10,11"));
}

// A tree's changes go in one pass: a master deleted with its details and a
// detail added under a new master succeed whatever order the rows were made in;
// a refused row in a later table leaves the earlier tables as they were.
TEST_F(ClientDataSet, ATreeIsWrittenDetailsDeletedFirstMastersInsertedFirst)
{
    // No fixed table order suits both kinds of change: parent 8 must be inserted before child 11,
    // but child 10 must be deleted before parent 1. The edits are made in the wrong order both
    // times, so the call has to sort them out itself.
    auto parents = OpenTable(QStringLiteral("parents"));
    auto children = OpenTable(QStringLiteral("children"));
    AppendChild(*children, 11, 8, QStringLiteral("under a new parent"));
    AppendParent(*parents, 8, QStringLiteral("new"));
    parents->First(); // parent 1 with its child 10
    parents->Delete();
    // Child 11 was appended after the stored row, so the first one is still child 10.
    children->First();
    children->Delete();
    AppendChild(*children, 12, 2, QStringLiteral("x"));
    children->Last();
    children->Edit();
    // One character more than varchar(40) holds. The dataset accepts it, and the server refuses it
    // during the apply.
    children->FieldByName(QStringLiteral("note")).SetAsString(QString(41, QLatin1Char('n'))); // over the column
    children->Post();

    try {
        ApplyClientUpdatesInTreeOrder({parents.get(), children.get()});
        FAIL() << "the note is over its column";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(ApplyFailedPrefix)) << e.what();
        // The context says insert although the row was edited after its Post: a change to a
        // pending insert becomes part of that insert.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" children, добавление: id = 12"))) << e.what();
    }
    EXPECT_EQ(Column(QStringLiteral("select id || name from parents order by id")),
              QStringLiteral("1Первый,2второй,3Third"));
    EXPECT_EQ(Column(QStringLiteral("select id from children order by id")), QStringLiteral("10"));
    EXPECT_EQ(parents->ChangeCount(), 2);
    // Deleted 10, inserted 11 and inserted 12. Editing 12 adds no fourth change.
    EXPECT_EQ(children->ChangeCount(), 3);

    // The failed apply left row 12 current, so it can be corrected without locating it again.
    children->Edit();
    children->FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("short"));
    children->Post();
    ApplyClientUpdatesInTreeOrder({parents.get(), children.get()});
    EXPECT_EQ(Column(QStringLiteral("select id || name from parents order by id")),
              QStringLiteral("2второй,3Third,8new"));
    EXPECT_EQ(Column(QStringLiteral("select id from children order by id")), QStringLiteral("11,12"));
    EXPECT_FALSE(ClientDataSetsModified({parents.get(), children.get()}));
}

TEST_F(ClientDataSet, InsideTheCallersTransactionASavepointIsUsed)
{
    auto parents = OpenTable(QStringLiteral("parents"));
    auto children = OpenTable(QStringLiteral("children"));
    // Begun before the apply, which therefore must not commit or roll back the whole transaction
    // itself.
    ASSERT_TRUE(db().transaction());
    AppendChild(*children, 10, 1, QStringLiteral("duplicate"));
    EXPECT_THROW(ApplyClientUpdates({children.get()}, 2), Exception);
    // PostgreSQL refuses further statements in a transaction after an error until it goes back to
    // a savepoint. This insert therefore works only if the failed apply did so.
    Exec(QStringLiteral("insert into parents (id, name) values (8, 'caller')")); // the transaction still works

    children->Last();
    children->Edit();
    children->FieldByName(QStringLiteral("id")).SetAsInteger(12);
    children->Post();
    ApplyClientUpdates({children.get()}, 2);
    // The log is emptied when the apply succeeds, without waiting for the caller to commit.
    EXPECT_EQ(children->ChangeCount(), 0);
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(Column(QStringLiteral("select id from children order by id")), QStringLiteral("10"))
        << "the caller's rollback takes the applied rows with it";
    EXPECT_EQ(Column(QStringLiteral("select count(*) from parents where id = 8")), QStringLiteral("0"));
}

TEST_F(ClientDataSet, ZeroPassesApplyNothing)
{
    auto parents = OpenTable(QStringLiteral("parents"));
    AppendParent(*parents, 7, QStringLiteral("x"));
    // Zero passes is accepted and is no error; the insert stays pending and the table keeps its 3
    // rows.
    EXPECT_NO_THROW(ApplyClientUpdates({parents.get()}, 0));
    EXPECT_EQ(parents->ChangeCount(), 1);
    // Null entries in the list are skipped.
    EXPECT_TRUE(ClientDataSetsModified({nullptr, parents.get()}));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from parents")), QStringLiteral("3"));
}

TEST_F(ClientDataSet, ApplyUpdatesWithErrorsAllowedKeepsOnlyTheFailedRowsPending)
{
    auto children = OpenTable(QStringLiteral("children"));
    // Parent 99 does not exist, so this row fails however often it is tried, while child 21 has
    // its parent.
    AppendChild(*children, 20, 99, QStringLiteral("no such parent"));
    AppendChild(*children, 21, 2, QStringLiteral("fine"));
    QStringList reconciled;
    // Called once for each refused row. Returning raSkip leaves that row in the log.
    children->OnReconcileError = [&](TKVBClientDataSet&, const EReconcileError& e, TUpdateKind kind) {
        reconciled << e.Context();
        EXPECT_EQ(kind, ukInsert);
        return raSkip;
    };

    // The argument is the number of errors tolerated. One failure exceeds 0, so the good row 21 is
    // undone too and both stay pending.
    EXPECT_EQ(children->ApplyUpdates(0), 1) << "no error allowed: nothing written";
    EXPECT_EQ(Column(QStringLiteral("select id from children order by id")), QStringLiteral("10"));
    EXPECT_EQ(children->ChangeCount(), 2);

    // A negative limit tolerates any number of errors: 21 is written and leaves the log, while 20
    // stays in it.
    EXPECT_EQ(children->ApplyUpdates(-1), 1);
    EXPECT_EQ(Column(QStringLiteral("select id from children order by id")), QStringLiteral("10,21"));
    EXPECT_EQ(children->ChangeCount(), 1);
    // Row 20 was reported once by each of the two calls.
    EXPECT_EQ(reconciled, (QStringList{QStringLiteral("children, добавление: id = 20"),
                                       QStringLiteral("children, добавление: id = 20")}));

    // Cancelling drops the pending row 20. Row 21 is no longer in the log, so there is nothing to
    // undo for it.
    children->CancelUpdates();
    EXPECT_EQ(Rows(*children, QStringLiteral("id")), QStringLiteral("10,21")) << "the written row stays";
}

// The mode decides which old values the update must still find besides the key. By key alone, row
// 1 matches and is overwritten. In the other two modes the old name is compared as well; the table
// now holds another one, so no row matches and the update counts as an error.
TEST_F(ClientDataSet, UpdateModesDecideWhetherAnotherSessionsChangeIsOverwritten)
{
    struct Case
    {
        const char* name;
        TUpdateMode mode;
        int errors;
        const char* stored;
    } cases[] = {
        {"where key only", upWhereKeyOnly, 0, "mine"},
        {"where changed", upWhereChanged, 1, "theirs"},
        {"where all", upWhereAll, 1, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left either "mine" or "theirs" in the row, so the name is put back
        // before the dataset reads it.
        Exec(QStringLiteral("update parents set name = 'Первый' where id = 1"));
        auto ds = OpenTable(QStringLiteral("parents"));
        ds->Source()->Provider().SetUpdateMode(c.mode);
        // Runs after the dataset has read the row, so the dataset still holds the old name as the
        // original value.
        Exec(QStringLiteral("update parents set name = 'theirs' where id = 1"));
        ds->First();
        ds->Edit();
        ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("mine"));
        ds->Post();
        QString message;
        ds->OnReconcileError = [&](TKVBClientDataSet&, const EReconcileError& e, TUpdateKind) {
            // Stays empty when the handler is not called, so it is compared only in the cases that
            // expect an error.
            message = e.message();
            return raSkip;
        };
        EXPECT_EQ(ds->ApplyUpdates(0), c.errors);
        EXPECT_EQ(Column(QStringLiteral("select name from parents where id = 1")), QString::fromUtf8(c.stored));
        if (c.errors) {
            EXPECT_EQ(message, QStringLiteral("Запись не найдена или изменена другим пользователем"));
        }
        // A refused row stays pending and a written one does not, so the count equals the number
        // of errors.
        EXPECT_EQ(ds->ChangeCount(), c.errors);
    }
}

TEST_F(ClientDataSet, RenamedFieldsWriteToTheTablesColumn)
{
    auto ds = std::make_unique<TKVBADOClientDataSet>();
    // Names come in pairs, the table's column first and the dataset's field second. Without the
    // pair the update would name a column parent_name that the table does not have.
    ds->SetRenamedFields({QStringLiteral("name"), QStringLiteral("parent_name")});
    // The key is given in upper case while the field is id: key names are matched without regard
    // to case.
    ds->OpenSQL(QStringLiteral("select id, name as parent_name from parents order by id"), db(),
                {QStringLiteral("ID")});
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("parent_name")).SetAsString(QStringLiteral("переименован"));
    ds->Post();
    EXPECT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_EQ(Column(QStringLiteral("select name from parents where id = 1")), QStringLiteral("переименован"));
}

TEST_F(ClientDataSet, RenamedFieldsWithAnOddNumberOfNamesFailAtTheFirstUpdate)
{
    auto ds = std::make_unique<TKVBADOClientDataSet>();
    // Three names leave id without a partner. Neither this call nor OpenSQL objects; the list is
    // examined when changes are applied.
    ds->SetRenamedFields({QStringLiteral("name"), QStringLiteral("parent_name"), QStringLiteral("id")});
    ds->OpenSQL(QStringLiteral("select id, name as parent_name from parents order by id"), db(),
                {QStringLiteral("id")});
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("parent_name")).SetAsString(QStringLiteral("x"));
    ds->Post();
    // Both ways of applying throw the same text. ApplyUpdates does not turn it into an error
    // count, and ApplyClientUpdates does not put its usual prefix before it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                ds->ApplyUpdates(0);
            else
                ApplyClientUpdates({ds.get()}, 2);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("В проперти RenamedFields надо указать имя оригинальное, и, переименнование"));
        }
    }
    // The change is still pending, which is also what gave the second attempt something to write.
    EXPECT_EQ(ds->ChangeCount(), 1);
    EXPECT_EQ(Column(QStringLiteral("select name from parents where id = 1")), QStringLiteral("Первый"));
}

// Keys holding Cyrillic letters follow another rule than Latin ones. With loPartialKey a Latin key
// must match the start of the value, so "hir" does not find "Third", whereas a Cyrillic key may
// match anywhere, so "рвы" finds "Первый".
TEST_F(ClientDataSet, LocateComparesCyrillicKeysAsTexts)
{
    auto ds = OpenTable(QStringLiteral("parents"));
    struct Case
    {
        const char* name;
        const char* fields;
        // A single value for one field, or a list with one value for each name in fields.
        QVariant key;
        TLocateOptions options;
        int foundId; // 0: not found
    } cases[] = {
        {"Latin, exact", "name", QStringLiteral("Third"), 0, 3},
        {"Latin, as the dataset locates: prefix", "name", QStringLiteral("hir"), loPartialKey, 0},
        {"Latin, number", "id", 2, 0, 2},
        {"Cyrillic, exact", "name", QStringLiteral("второй"), 0, 2},
        {"Cyrillic, case counts", "name", QStringLiteral("Второй"), 0, 0},
        {"Cyrillic, case ignored", "name", QStringLiteral("ВТОРОЙ"), loCaseInsensitive, 2},
        {"Cyrillic, contained anywhere", "name", QStringLiteral("рвы"), loPartialKey, 1},
        {"Cyrillic, contained, case ignored", "name", QStringLiteral("ТОР"), loPartialKey | loCaseInsensitive, 2},
        {"Cyrillic, two fields", "id;name", QVariantList{2, QStringLiteral("второй")}, 0, 2},
        {"Cyrillic, two fields, one wrong", "id;name", QVariantList{1, QStringLiteral("второй")}, 0, 0},
        {"Cyrillic, nobody", "name", QStringLiteral("Никто"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each search starts from row 3, so finding row 1 or 2 means the dataset really moved,
        // backwards too.
        ds->Locate(QStringLiteral("id"), 3);
        const bool found = ds->Locate(QString::fromUtf8(c.fields), c.key, c.options);
        EXPECT_EQ(found, c.foundId != 0);
        if (found) {
            EXPECT_EQ(ds->FBNI(QStringLiteral("id")), c.foundId);
        }
    }

    // A miss also differs by key. From row 1 the Cyrillic search ends on the last row with Eof
    // set, while the Latin one stays where it was. Code that reads fields after a failed Locate
    // sees different rows in the two cases.
    ds->First();
    EXPECT_FALSE(ds->Locate(QStringLiteral("name"), QStringLiteral("Никто")));
    EXPECT_TRUE(ds->Eof()) << "a Cyrillic key that nobody holds leaves the dataset at its end";
    EXPECT_EQ(ds->FBNI(QStringLiteral("id")), 3);
    ds->First();
    EXPECT_FALSE(ds->Locate(QStringLiteral("name"), QStringLiteral("Nobody")));
    EXPECT_EQ(ds->FBNI(QStringLiteral("id")), 1) << "a Latin key leaves the current row";
}

TEST_F(ClientDataSet, RefreshDataWithCancelEditDropsChangesAndReadsAgain)
{
    auto ds = OpenTable(QStringLiteral("parents"));
    // Three things are pending at once: a posted insert, an open edit and a change made in the
    // table by other means. The refresh must drop the first two and show the third.
    AppendParent(*ds, 7, QStringLiteral("pending"));
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("being edited"));
    Exec(QStringLiteral("update parents set name = 'from elsewhere' where id = 2"));
    ds->RefreshDataWithCancelEdit();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Rows(*ds, QStringLiteral("name")), QStringLiteral("Первый,from elsewhere,Third"));
    // The statement is kept, so the same rows in the same order are read again.
    EXPECT_EQ(ds->SQL(), QStringList{QStringLiteral("select * from parents order by id")});
}

TEST_F(ClientDataSet, APlainDatasetIsMadeInCodeAndHasNoProviderToWriteTo)
{
    TKVBClientDataSet ds;
    // Builds one field definition. Integers pass size 0; for strings the size is the length.
    auto def = [](const char* name, TFieldType type, int size) {
        TFieldDef d;
        d.name = QString::fromUtf8(name);
        d.type = type;
        d.size = size;
        return d;
    };
    // The definitions must be complete before CreateDataSet, which makes the fields from them and
    // opens an empty dataset that can be appended to.
    ds.FieldDefs() = {def("error_index", ftInteger, 0), def("error_mark", ftString, 1), def("error_text", ftString, 255)};
    ds.CreateDataSet();
    for (int i = 1; i <= 2; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("error_index")).SetAsInteger(i);
        ds.FieldByName(QStringLiteral("error_mark")).SetAsString(QStringLiteral("N"));
        ds.FieldByName(QStringLiteral("error_text")).SetAsString(QStringLiteral("Ошибка %1").arg(i));
        ds.Post();
    }
    EXPECT_TRUE(ds.Locate(QStringLiteral("error_text"), QStringLiteral("ошибка 2"), loCaseInsensitive));
    EXPECT_EQ(ds.FBNI(QStringLiteral("error_index")), 2);
    // Changes are logged even though there is nowhere to write them.
    EXPECT_EQ(ds.ChangeCount(), 2);
    // Without a provider the apply throws instead of returning an error count.
    EXPECT_THROW(ds.ApplyUpdates(0), EDBClient);
    try {
        // The exception keeps its own type here and its text has no apply-failed prefix, so
        // callers can tell a dataset without a provider from a refused row.
        ApplyClientUpdates({&ds}, 1);
        ADD_FAILURE() << "no exception";
    } catch (const EDBClient& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Недостаточно оперативной памяти для окончания операции.\n"
                                              "Нет поставщика данных для набора данных"));
    }
    // Makes the two rows the new baseline without writing anything. Had they stayed pending
    // inserts, the CancelUpdates below would remove them; now it restores the deleted one and
    // leaves both.
    ds.MergeChangeLog();
    EXPECT_FALSE(ClientDataSetsModified({&ds}));
    ds.First();
    ds.Delete();
    ds.CancelUpdates();
    EXPECT_EQ(Rows(ds, QStringLiteral("error_index")), QStringLiteral("1,2"));
}

// A save point undoes what came after it and keeps what came before, also for
// rows the filter hides while the point is taken or restored.
TEST(ClientDataSetSavePoints, ChangesAfterThePointAreUndoneThoseBeforeStay)
{
    // A dataset made in code is enough here, since save points concern the change log and no
    // database is used.
    TKVBClientDataSet ds;
    ds.FieldDefs() = {TFieldDef{QStringLiteral("id"), ftInteger}, TFieldDef{QStringLiteral("name"), ftString, 20}};
    ds.CreateDataSet();
    int id = 0;
    for (const char* name : {"a", "b", "c", "d"}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("id")).SetAsInteger(++id);
        ds.FieldByName(QStringLiteral("name")).SetAsString(QLatin1String(name));
        ds.Post();
    }
    // The four rows become the unchanged starting point, so the counts below include only the
    // later edits.
    ds.MergeChangeLog();
    // Lists every row, hidden ones too, by turning the filter off and then restoring its former
    // setting. It moves the current row, so the code after it must locate its row again.
    const auto names = [&] {
        const bool filtered = ds.Filtered();
        ds.SetFiltered(false);
        QStringList all;
        for (ds.First(); !ds.Eof(); ds.Next())
            all << ds.FBNS(QStringLiteral("name"));
        ds.SetFiltered(filtered);
        return all.join(QLatin1Char(','));
    };
    // Locate sees only the rows that the filter shows, so row 4 can be renamed only once the
    // filter is off. A failed ASSERT_TRUE returns from this lambda alone, not from the test.
    const auto rename = [&](int id, const char* name) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("id"), id));
        ds.Edit();
        ds.FieldByName(QStringLiteral("name")).SetAsString(QLatin1String(name));
        ds.Post();
    };

    rename(1, "a1"); // before the point
    // Hides row 4 while the point is taken, so the point must cover rows that are not shown.
    ds.SetFilter(QStringLiteral("id <> 4"));
    ds.SetFiltered(true);
    // At this moment the log holds one change, a to a1, and that is the state to come back to.
    const int point = ds.SavePoint();
    rename(2, "b1");
    ASSERT_TRUE(ds.Locate(QStringLiteral("id"), 3));
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("id")).SetAsInteger(5);
    ds.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("e"));
    ds.Post();
    // The filter is on when the point is taken and off when it is restored, so the point cannot
    // depend on which rows are visible.
    ds.SetFiltered(false);
    rename(4, "d1"); // hidden while the point was taken
    // A second point inside the span that the first one will undo.
    const int later = ds.SavePoint();
    rename(1, "a2");
    // Row e was added while d was hidden, so it stands after b1, the last visible row then, and
    // before d1.
    EXPECT_EQ(names(), QStringLiteral("a2,b1,e,d1")); // appended after the last row shown
    // Rows 1, 2 and 4 are updated, 3 is deleted and 5 is inserted. Row 1 was renamed twice but
    // counts once.
    EXPECT_EQ(ds.ChangeCount(), 5);

    ds.RestoreSavePoint(point);
    EXPECT_EQ(names(), QStringLiteral("a1,b,c,d"));
    // What remains is the rename of row 1 made before the point, back at a1 and not a2.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_THROW(ds.RestoreSavePoint(later), EDBClient); // forgotten with what came after the point
    ds.RestoreSavePoint(point);                          // the point itself may be used again
    EXPECT_EQ(names(), QStringLiteral("a1,b,c,d"));

    // The restored changes are the log's again: cancelling takes them all back.
    ds.CancelUpdates();
    // Row 1 goes back past a1 to its merged value a, so the restored log still knew the original.
    EXPECT_EQ(names(), QStringLiteral("a,b,c,d"));
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Cancelling empties the log and takes its save points with it, even one that was still usable
    // just before.
    EXPECT_THROW(ds.RestoreSavePoint(point), EDBClient);
}

} // namespace
