/*
 * Runs TRepository on the test database: loading objects with their references and collections,
 * and saving them again. The repository's context is wrapped in a recorder that writes statements
 * and transaction steps to m_journal, so the tests can check the order of the SQL as well as the
 * rows it leaves. Save works in one transaction: a referenced object first, then the object's own
 * row, then its items with the new identity. A select for the row decides between insert and
 * update. If a statement fails, everything is rolled back; inside a caller's transaction the
 * decision is left to the caller.
 */
#include "core/orm/CoreDBContext.h"
#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"
#include "core/data/SqlDataSet.h"

#include "ErrorOf.h"
#include "OrmDatabaseTest.h"
#include "OrmTestClasses.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Gives each test a new repository and an empty journal. The journal belongs to the fixture, so a
// test can read it, or clear it between loading and saving.
class CoreDBRepository : public OrmDatabaseTest
{
protected:
    void SetUp() override
    {
        OrmDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_repository = std::make_unique<TRepository>(
            std::make_unique<TRecordingContext>(std::make_unique<TADODBContext>(db()), m_journal));
        // The counter of living documents is static and outlasts a test, so it must start again
        // from zero.
        TDocument::Alive = 0;
    }

    void TearDown() override
    {
        // The repository works on the connection from db(), so it has to go before the base
        // fixture cleans up.
        m_repository.reset();
        OrmDatabaseTest::TearDown();
    }

    TRepository& Repository() { return *m_repository; }

    // The journal as "BEGIN", "select documents", "insert doc_items" ... .
    QString Steps() const
    {
        // Takes the first quoted name after from, into or update as the table. The static pattern
        // is compiled once and shared by the calls.
        static const QRegularExpression table(QStringLiteral(R"re((?:from|into|update) "([a-z_]+)")re"));
        QStringList steps;
        for (const QString& line : m_journal) {
            // The verb is the text up to the first blank: a line starting with insert into "notes"
            // becomes "insert notes". BEGIN, COMMIT and ROLLBACK name no table and stay as they
            // are.
            const QString verb = line.section(QLatin1Char(' '), 0, 0);
            const QRegularExpressionMatch m = table.match(line);
            steps << (m.hasMatch() ? verb + QLatin1Char(' ') + m.captured(1) : verb);
        }
        return steps.join(QStringLiteral(", "));
    }
    // The journal's statements that begin with the text, without their parameters.
    QString Statements(const QString& start) const
    {
        // The parameters follow the last " [" of a journal line. Where there is none, lastIndexOf
        // gives -1 and left(-1) returns the whole line.
        QStringList found;
        for (const QString& line : m_journal)
            if (line.startsWith(start))
                found << line.left(line.lastIndexOf(QStringLiteral(" [")));
        return found.join(QLatin1Char('\n'));
    }

    // Fills the tables with documents that the tests address as doc_id 1 to 4, in the order of
    // insertion, so it must run on tables whose identity starts at 1. Three are named x and one y;
    // only the first has a client. Document 1 has two items, document 2 has one, and the others
    // have none.
    void InsertDocuments()
    {
        Exec(QStringLiteral(
            "insert into clients values ('C1', 'Иванов', 'Москва', 'Тверская');"
            "insert into documents (doc_num, doc_date, name, client_id, body) values"
            "  ('A-1', '2024-03-01 10:20:30', 'x', 'C1', '\\xdeadbeef'), ('A-2', null, 'x', null, null),"
            "  ('A-3', null, 'x', null, null), ('B-1', null, 'y', null, null);"
            "insert into doc_items (doc_id, text, amount) values (1, 'first', 10.50), (1, 'second', 2), (2, 'other', 1)"));
    }

    // Makes an unsaved document with two items. Neither the document's identity nor the items'
    // DocID is set, as filling them in is the work of Save.
    std::unique_ptr<TDocument> NewDocument(const QString& docNum)
    {
        auto doc = std::make_unique<TDocument>();
        doc->DocNum = docNum;
        doc->Name = QStringLiteral("new");
        for (const char* text : {"one", "two"}) {
            auto item = std::make_unique<TDocItem>();
            item->Text = QString::fromUtf8(text);
            item->Amount = 1.25;
            doc->Items.Add(std::move(item));
        }
        return doc;
    }

    // Declared before m_repository and therefore destroyed after it, as the recorder inside the
    // repository writes to this list.
    QStringList m_journal;

private:
    std::unique_ptr<TRepository> m_repository;
};

TEST_F(CoreDBRepository, FirstAnswersTheFirstObjectFoundAndFreesTheOthers)
{
    InsertDocuments();
    // The last field is the number of documents still alive after the call. For x three rows are
    // found, and 1 means that the two not returned were freed.
    struct Case { const char* name; const char* docNum; int alive; };
    const Case cases[] = {{"z", nullptr, 0}, {"y", "B-1", 1}, {"x", "A-1", 1}};
    for (const Case& c : cases) {
        // The result is destroyed at the end of each pass, which brings the counter back to 0 for
        // the next case.
        const std::unique_ptr<TDocument> doc = Repository().First<TDocument>(
            TDBCommandFilter::MakeEqualityFilters(QStringLiteral("Name"), QString::fromUtf8(c.name)));
        if (!c.docNum) {
            EXPECT_EQ(doc, nullptr) << c.name;
        } else {
            ASSERT_NE(doc, nullptr) << c.name;
            EXPECT_EQ(doc->DocNum, QString::fromUtf8(c.docNum)) << c.name;
        }
        EXPECT_EQ(TDocument::Alive, c.alive) << c.name;
    }
}

TEST_F(CoreDBRepository, FindByKeysLoadsEveryRowThatTheEnabledFiltersSelect)
{
    InsertDocuments();
    TDBCommandFilters filters = TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_num"), QStringLiteral("A-1"));
    filters[0]->SetEnabled(false);
    // With its only filter disabled the search has no condition left and finds all four documents.
    EXPECT_EQ(Repository().FindByKeys(TDocument::StaticClass(), filters).size(), 4u);

    // Two filters on the same column form the range 2 to 3. Each must keep its own value for A-2
    // and A-3 to be found.
    const TDBCommandFilters range{
        std::make_shared<TDBCommandFilter>(QStringLiteral("doc_id"), 2, fcLargerOrEquals),
        std::make_shared<TDBCommandFilter>(QStringLiteral("doc_id"), 3, fcLessOrEquals)};
    QStringList numbers;
    for (const auto& object : Repository().FindByKeys(TDocument::StaticClass(), range))
        numbers << static_cast<TDocument&>(*object).DocNum;
    EXPECT_EQ(numbers, (QStringList{"A-2", "A-3"}));
}

TEST_F(CoreDBRepository, AnObjectIsLoadedWithItsColumnsReferencesAndCollections)
{
    InsertDocuments();
    // One call fills the whole object: its own columns, the client through client_id C1, and the
    // items through doc_id 1.
    const std::unique_ptr<TDocument> doc =
        Repository().First<TDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), 1));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->DocID, 1);
    EXPECT_EQ(doc->Name, QStringLiteral("x"));
    EXPECT_EQ(doc->DocDate, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(doc->Body, QByteArray::fromHex("deadbeef"));
    EXPECT_TRUE(doc->Loaded);
    ASSERT_NE(doc->Client, nullptr);
    EXPECT_EQ(doc->Client->Name, QStringLiteral("Иванов"));
    // The address is a part of the client, not an object with a table, so city and street come
    // from the client's own row.
    EXPECT_EQ(doc->Client->Address.City, QStringLiteral("Москва"));
    EXPECT_EQ(doc->Client->Address.Street, QStringLiteral("Тверская"));
    ASSERT_EQ(doc->Items.Count(), 2);
    EXPECT_EQ(doc->Items[0]->Text, QStringLiteral("first"));
    EXPECT_DOUBLE_EQ(doc->Items[0]->Amount, 10.5);
    EXPECT_EQ(doc->Items[1]->DocID, 1);

    // A document without a client: the reference stays empty.
    const std::unique_ptr<TDocument> other =
        Repository().First<TDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), 3));
    // Document 3 has a null client_id and no items. The reference is null, but the collection
    // exists and is merely empty.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Client, nullptr);
    EXPECT_EQ(other->Items.Count(), 0);
}

TEST_F(CoreDBRepository, AReferenceOrCollectionWithoutAMatchingForeignKeyLoadsNothing)
{
    InsertDocuments();
    Exec(QStringLiteral("insert into notes (text) values ('note')"));
    // An empty filter list is enough, as the table holds a single note.
    const std::unique_ptr<TNote> note = Repository().First<TNote>({});
    ASSERT_NE(note, nullptr);
    // Neither the first client nor every item of the table.
    EXPECT_EQ(note->Client, nullptr);
    EXPECT_EQ(note->Items.Count(), 0);
    // No select on clients or doc_items was sent at all. Where no foreign key links the classes
    // there is no condition to search by, and a select without one would return unrelated rows.
    EXPECT_EQ(Steps(), QStringLiteral("select notes"));
}

TEST_F(CoreDBRepository, SavingADocumentWithTwoItemsCarriesItsIdentityIntoTheItemsInOneTransaction)
{
    const std::unique_ptr<TDocument> doc = NewDocument(QStringLiteral("N-1"));
    Repository().Save(*doc);

    // Each item is written twice: the first select finds no row and leads to an insert, the second
    // finds it and leads to an update. That makes four steps per item and eight for two, between
    // the document's insert and the COMMIT. The document must come first, because its identity
    // exists only after the insert.
    EXPECT_EQ(Steps(), QStringLiteral("BEGIN, select documents, insert documents, "
                                      "select doc_items, insert doc_items, select doc_items, update doc_items, "
                                      "select doc_items, insert doc_items, select doc_items, update doc_items, COMMIT"));
    const qint64 docId = Scalar(QStringLiteral("select doc_id from documents")).toLongLong();
    EXPECT_EQ(doc->DocID, docId);
    ASSERT_EQ(doc->Items.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(doc->Items[i]->DocID, docId) << i;
        // The keys made by the server are also written back into the item objects.
        EXPECT_NE(doc->Items[i]->ItemID, 0) << i;
    }
    // The items' inserts carry the document's new identity.
    for (const QString& line : m_journal) {
        // The semicolon ends the parameter in the journal line, so that an identity of 1 is not
        // found in _doc_id=10.
        if (line.startsWith(QStringLiteral("insert into \"doc_items\""))) {
            EXPECT_TRUE(line.contains(QStringLiteral("_doc_id=%1;").arg(docId))) << line.toStdString();
        }
    }
    // upd_count is 1 for both items, which agrees with the one update that follows each insert in
    // the journal.
    EXPECT_EQ(Column(QStringLiteral("select text || ':' || doc_id || ':' || upd_count from doc_items order by item_id")),
              QStringLiteral("one:%1:1,two:%1:1").arg(docId));
    // In PostgreSQL xmin holds the id of the transaction that wrote a row version, so a single
    // distinct value over both tables proves that one transaction wrote them all. It is cast to
    // text because its own type has no sort order for distinct to use.
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct xmin::text) from (select xmin from documents"
                                    " union all select xmin from doc_items) rows")),
              QVariant(1LL));
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from doc_items")).toInt(), 2);
}

TEST_F(CoreDBRepository, AnExistingRowIsUpdatedWithoutItsIdentityColumn)
{
    InsertDocuments();
    std::unique_ptr<TDocument> doc =
        Repository().First<TDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), 2));
    ASSERT_NE(doc, nullptr);
    doc->DocNum = QStringLiteral("A-2 new");
    // Drops the selects made while loading, so the journal holds only what Save does.
    m_journal.clear();
    Repository().Save(*doc);
    // All columns but the identity are assigned, also those that did not change; the identity
    // appears only in the condition. The parameter _Name keeps the property's spelling, while the
    // column is written in lower case.
    EXPECT_EQ(Statements(QStringLiteral("update \"documents\"")),
              QStringLiteral("update \"documents\" set \"doc_num\" = :_doc_num, \"doc_date\" = :_doc_date, "
                          "\"name\" = :_Name, \"client_id\" = :_client_id, \"body\" = :_body "
                          "where \"doc_id\" = :__doc_id"));
    EXPECT_EQ(Statements(QStringLiteral("insert")), QString());
    // Its item is found and written twice, as every collection item is.
    EXPECT_EQ(Steps().count(QStringLiteral("update doc_items")), 2);
    EXPECT_EQ(Column(QStringLiteral("select doc_num from documents where doc_id = 2")), QStringLiteral("A-2 new"));
}

TEST_F(CoreDBRepository, ATextWithMaxLengthIsCutWhenWritten)
{
    // The text has 15 characters and DocNum allows 10, so the row receives A to J.
    const std::unique_ptr<TDocument> doc = NewDocument(QStringLiteral("ABCDEFGHIJKLMNO"));
    Repository().Save(*doc);
    EXPECT_EQ(Column(QStringLiteral("select doc_num from documents")), QStringLiteral("ABCDEFGHIJ"));
    // The object keeps its own text.
    EXPECT_EQ(doc->DocNum, QStringLiteral("ABCDEFGHIJKLMNO"));
}

TEST_F(CoreDBRepository, AnIdentityThatTheProgramSuppliesIsInsertedAsGiven)
{
    TCode code;
    // The identity is set before Save. The select finds no row 77, so the insert must carry the
    // value itself instead of leaving it to the server.
    code.CodeID = 77;
    code.Caption = QStringLiteral("seventy-seven");
    Repository().Save(code);
    EXPECT_EQ(Statements(QStringLiteral("insert")),
              QStringLiteral("insert into \"codes\" (\"code_id\", \"caption\") overriding system value "
                          "values (:_code_id, :_caption) returning \"code_id\" as id"));
    EXPECT_EQ(Column(QStringLiteral("select code_id || ':' || caption from codes")), QStringLiteral("77:seventy-seven"));
    EXPECT_EQ(code.CodeID, 77);
}

TEST_F(CoreDBRepository, AReferencedObjectIsSavedBeforeTheObjectThatRefersToIt)
{
    std::unique_ptr<TDocument> doc = NewDocument(QStringLiteral("N-2"));
    doc->Items.Clear();
    // The client's key is a text that the program chooses, so it is set both on the document and
    // on the client; the two must match.
    doc->ClientID = QStringLiteral("C9");
    doc->Client = std::make_unique<TClient>();
    doc->Client->ClientID = QStringLiteral("C9");
    doc->Client->Name = QStringLiteral("Петров");
    doc->Client->Address.City = QStringLiteral("Тула");
    Repository().Save(*doc);
    // The client's row has to exist before the document's row can refer to it.
    EXPECT_EQ(Steps(), QStringLiteral("BEGIN, select clients, insert clients, select documents, insert documents, COMMIT"));
    // The street was never set and is stored as an empty text, not as NULL: coalesce would turn a
    // NULL into a dash, but nothing follows the last colon.
    EXPECT_EQ(Column(QStringLiteral("select name || ':' || city || ':' || coalesce(street, '-') from clients")),
              QStringLiteral("Петров:Тула:"));
    EXPECT_EQ(Column(QStringLiteral("select client_id from documents")), QStringLiteral("C9"));
}

TEST_F(CoreDBRepository, AFailedSaveLeavesNothingWritten)
{
    const std::unique_ptr<TDocument> doc = NewDocument(QStringLiteral("N-3"));
    // The second item is the one that fails, so the document and the first item have already been
    // written and must be undone as well.
    doc->Items[1]->Amount = -1; // refused by the table's check
    EXPECT_THROW(Repository().Save(*doc), ESqlError);
    EXPECT_EQ(m_journal.last(), QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from documents")), QStringLiteral("0"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from doc_items")), QStringLiteral("0"));
}

TEST_F(CoreDBRepository, InsideACallersTransactionTheCallerDecides)
{
    TZeltTransaction& caller = ThreadTransaction();
    // Begun before Save, so the repository joins this transaction and its own commit ends nothing.
    caller.BeginTransaction();
    const std::unique_ptr<TDocument> doc = NewDocument(QStringLiteral("N-4"));
    Repository().Save(*doc);
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from documents")).toInt(), 0);
    // The session itself sees the two items, so they were written; they are only not committed
    // yet.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from doc_items")), QStringLiteral("2"));
    // The caller's rollback also undoes what Save had reported as done.
    caller.RollbackTransaction();
    EXPECT_EQ(Column(QStringLiteral("select count(*) from documents")), QStringLiteral("0"));
}

TEST_F(CoreDBRepository, MisusedClassesAreRefused)
{
    // A row is needed because the wrong column type shows only when a value is read.
    Exec(QStringLiteral("insert into documents (name) values ('text, not bytes')"));
    // Each call must raise an assertion error whose text names the class, and the property or
    // column where one is at fault.
    struct Case { const char* name; std::function<void()> call; const char* error; };
    // Declared outside the table because the lambda captures it by reference, so it must live
    // until the calls are made.
    TKeylessRow keyless;
    const Case cases[] = {
        {"no primary key", [&] { Repository().Save(keyless); }, "Class TKeylessRow has no primary key"},
        {"bytes from a text column", [&] { Repository().First<TTextAsBytes>({}); },
         "Column name holds no bytes (class: TTextAsBytes, property: Name)"},
        {"unsupported property", [&] { Repository().First<TFlaggedDocument>({}); },
         "Unsupported type: Boolean (class: TFlaggedDocument, property: Signed)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf<EAssertionFailed>(c.call), QString::fromUtf8(c.error)) << c.name;
}

TEST_F(CoreDBRepository, ARowOfAnIdentityOnlyIsInsertedWithDefaultsAndHasNothingToUpdate)
{
    // Starting at 40 makes the key recognizable as the server's, since an object that was never
    // filled would not hold this number.
    Exec(QStringLiteral("alter table notes alter column note_id restart with 40"));
    TNoteKey note;
    Repository().Save(note);
    EXPECT_EQ(note.NoteID, 40);
    // The second save finds the row, but besides the identity there is no column to assign. An
    // update with an empty set list would be invalid SQL, so only the select stands between BEGIN
    // and COMMIT.
    Repository().Save(note);
    EXPECT_EQ(Steps(), QStringLiteral("BEGIN, select notes, insert notes, COMMIT, BEGIN, select notes, COMMIT"));
    EXPECT_EQ(Statements(QStringLiteral("insert")),
              QStringLiteral("insert into \"notes\" default values returning \"note_id\" as id"));
    EXPECT_EQ(Column(QStringLiteral("select note_id from notes")), QStringLiteral("40"));
}

} // namespace

namespace {

// Here the item's foreign key lies inside its Link part and not directly on the item. Save must
// write the document's new identity into that nested member, and loading must search by the same
// column.
TEST_F(CoreDBRepository, AForeignKeyInAComplexPartLinksItemsAsAnyOther)
{
    TLinkedDocument doc;
    doc.DocNum = QStringLiteral("L-1");
    auto item = std::make_unique<TLinkedItem>();
    item->Text = QStringLiteral("linked");
    doc.Items.Add(std::move(item));
    Repository().Save(doc);
    ASSERT_NE(doc.DocID, 0);
    // Checked on the object and then on the row, as the key has to reach both.
    EXPECT_EQ(doc.Items[0]->Link.DocID, doc.DocID);
    EXPECT_EQ(Scalar(QStringLiteral("select doc_id from doc_items")), QVariant(doc.DocID));

    // Loads a second, separate object, so the item and its key can come only from the database.
    const std::unique_ptr<TLinkedDocument> loaded =
        Repository().First<TLinkedDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), doc.DocID));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Items.Count(), 1);
    EXPECT_EQ(loaded->Items[0]->Text, QStringLiteral("linked"));
    EXPECT_EQ(loaded->Items[0]->Link.DocID, doc.DocID);
}

} // namespace
