/*
 * Checks the in-memory record set: cursor movement, editing states, field values, events,
 * bookmarks, the unique index and filters. Most tests build their records with addOrder(), which
 * posts a master record together with its nested lines and leaves the cursor on it. The fields
 * name and qty read and write the current record of their set, so each check depends on the cursor
 * position reached just before it. Moving the master also changes which nested records lines and
 * qty show.
 */
#include "xml/schema/MemDataSet.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Orders with nested lines: a master of "RID", "Name" and the nested "Lines" of "RID", "Qty".
class MemDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        name = master.AddField(QStringLiteral("Name"), TMemFieldKind::Text, 1024);
        master.AddField(QStringLiteral("RID"), TMemFieldKind::Integer);
        lines = master.AddField(QStringLiteral("Lines"), TMemFieldKind::Nested)->NestedDataSet();
        qty = lines->AddField(QStringLiteral("Qty"), TMemFieldKind::Integer);
    }

    void addOrder(const QString& orderName, std::initializer_list<int> quantities)
    {
        master.Append();
        name->SetValue(orderName);
        for (int q : quantities) {
            // The lines are appended while the master record is still being inserted, so they go
            // to that new record and not to the one before it.
            lines->Append();
            qty->SetValue(q);
            lines->Post();
        }
        master.Post();
    }

    QStringList names()
    {
        QStringList result;
        // The walk moves the master's cursor and leaves it at the end, so a test that needs a
        // current record must position it again.
        for (master.First(); !master.Eof(); master.Next())
            result << name->AsString();
        return result;
    }

    TMemDataSet master;
    TMemField* name = nullptr;
    TMemField* qty = nullptr;
    TMemDataSet* lines = nullptr;
};

TEST_F(MemDataSetTest, NestedRecordsFollowTheMastersCurrentRecord)
{
    addOrder(QStringLiteral("a"), {1, 2});
    addOrder(QStringLiteral("b"), {7});
    master.First();
    EXPECT_EQ(lines->RecordCount(), 2);
    lines->Last();
    EXPECT_EQ(qty->Value().toInt(), 2);
    master.Next();
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(qty->Value().toInt(), 7);
    // A record being inserted has its own, empty nested records.
    master.Append();
    EXPECT_TRUE(lines->IsEmpty());
    // Cancelling drops the inserted record and returns to b, whose single line is visible again in
    // the last check.
    master.Cancel();
    EXPECT_EQ(master.RecordCount(), 2);
    EXPECT_EQ(lines->RecordCount(), 1);
}

TEST_F(MemDataSetTest, NullDiffersFromEmptyTextAndCancelRestores)
{
    addOrder(QStringLiteral("a"), {});
    master.Edit();
    EXPECT_FALSE(name->IsNull());
    name->Clear();
    EXPECT_TRUE(name->IsNull());
    EXPECT_EQ(name->AsString(), QString());
    master.Cancel();
    EXPECT_EQ(name->AsString(), QStringLiteral("a"));
    master.Edit();
    // A null QString passed to SetValue() is stored as empty text, not as NULL; the NULL state
    // above came from Clear().
    name->SetValue(QString());
    master.Post();
    EXPECT_FALSE(name->IsNull());
}

TEST_F(MemDataSetTest, ValuesNeedEditingAndReadOnlyFieldsRefuse)
{
    addOrder(QStringLiteral("a"), {});
    // addOrder() ended with Post(), so the set is browsing and refuses a value until Edit() is
    // called.
    EXPECT_THROW(name->SetValue(QStringLiteral("x")), EMemDataSetError);
    master.Edit();
    name->ReadOnly = true;
    EXPECT_THROW(name->SetValue(QStringLiteral("x")), EMemDataSetError);
    EXPECT_EQ(name->AsString(), QStringLiteral("a"));
}

TEST_F(MemDataSetTest, ValidateRefusesAndChangeFollowsTakenValues)
{
    QStringList seen;
    // Throwing from the validator is how a value is refused; the exception reaches the caller of
    // SetValue() and the field keeps its old value.
    name->OnValidate = [](TMemField&, const QVariant& v) {
        if (v.toString() == QLatin1String("bad"))
            throw EMemDataSetError(QStringLiteral("refused"));
    };
    name->OnChange = [&](TMemField& f) { seen << f.AsString(); };
    master.Append();
    name->SetValue(QStringLiteral("ok"));
    EXPECT_THROW(name->SetValue(QStringLiteral("bad")), EMemDataSetError);
    EXPECT_EQ(name->AsString(), QStringLiteral("ok"));
    // The refused value left no entry, so OnChange runs after validation has accepted a value.
    EXPECT_EQ(seen, QStringList{QStringLiteral("ok")});
}

TEST_F(MemDataSetTest, EventsInOrder)
{
    QStringList log;
    master.OnNewRecord = [&](TMemDataSet&) { log << QStringLiteral("new"); };
    master.BeforeScroll = [&](TMemDataSet&) { log << QStringLiteral("before-scroll"); };
    master.AfterScroll = [&](TMemDataSet&) { log << QStringLiteral("after-scroll"); };
    master.BeforeCancel = [&](TMemDataSet& ds) { log << QStringLiteral("before-cancel %1").arg(int(ds.State())); };
    master.AfterCancel = [&](TMemDataSet&) { log << QStringLiteral("after-cancel"); };
    master.AfterPost = [&](TMemDataSet&) { log << QStringLiteral("post"); };
    master.BeforeDelete = [&](TMemDataSet& ds) { log << QStringLiteral("delete %1").arg(ds.RecNo()); };
    addOrder(QStringLiteral("a"), {});
    addOrder(QStringLiteral("b"), {});
    master.First();
    master.Edit();
    master.Cancel();
    master.Delete();
    // Each append gives before-scroll, new, after-scroll and post. First() gives the two scroll
    // entries, and Edit() gives none. The cancel entry shows 1 because the state is still Edit
    // when BeforeCancel runs, and the delete entry shows 0 because RecNo() counts from zero.
    EXPECT_EQ(log, (QStringList{"before-scroll", "new", "after-scroll", "post", "before-scroll", "new", "after-scroll",
                                "post", "before-scroll", "after-scroll", "before-cancel 1", "after-cancel", "delete 0"}));
    // Read after the log is compared, because the walk in names() moves the cursor and could add
    // scroll entries.
    EXPECT_EQ(names(), QStringList{QStringLiteral("b")});
}

TEST_F(MemDataSetTest, ScrollingPostsAnOpenNestedEdit)
{
    addOrder(QStringLiteral("a"), {1});
    addOrder(QStringLiteral("b"), {});
    master.First();
    lines->Edit();
    qty->SetValue(5);
    // The nested edit has no Post() of its own; leaving the master record must store the 5 before
    // the lines change to those of b.
    master.Next();
    master.First();
    EXPECT_EQ(qty->Value().toInt(), 5);
}

TEST_F(MemDataSetTest, BookmarksSurviveOtherRecordsGoing)
{
    addOrder(QStringLiteral("a"), {});
    addOrder(QStringLiteral("b"), {});
    addOrder(QStringLiteral("c"), {});
    // Record numbers start at zero, so 2 is the record c.
    master.SetRecNo(2);
    const auto mark = master.Bookmark();
    master.First();
    // Deleting a moves c from place 2 to place 1, so a bookmark that held a place would now miss
    // it.
    master.Delete();
    ASSERT_TRUE(master.GotoBookmark(mark));
    EXPECT_EQ(name->AsString(), QStringLiteral("c"));
    // GotoBookmark() made c current, so this deletes the marked record itself and the bookmark has
    // nothing left to find.
    master.Delete();
    EXPECT_FALSE(master.GotoBookmark(mark));
}

TEST_F(MemDataSetTest, UniqueIndexRefusesADuplicateAndKeepsTheEdit)
{
    master.SetUniqueIndex(QStringLiteral("IDX"), QStringLiteral("Name"));
    addOrder(QStringLiteral("a"), {});
    addOrder(QStringLiteral("b"), {});
    master.Edit();
    name->SetValue(QStringLiteral("a"));
    EXPECT_THROW(master.Post(), EKeyViolation);
    // A refused Post() leaves the record open, so the test can correct the name and post again
    // without a new Edit().
    EXPECT_EQ(master.State(), TMemDataSetState::Edit);
    // NULLs never collide, and a record may keep its own value.
    name->Clear();
    master.Post();
    // The name of b is now NULL, and this adds a second record with a NULL name, which the index
    // accepts.
    master.Append();
    master.Post();
    master.First();
    master.Edit();
    master.Post();
    EXPECT_TRUE(master.Locate({QStringLiteral("Name")}, {QStringLiteral("a")}));
    // The records are a, the former b without a name, and the appended one; the refused Post()
    // added none.
    EXPECT_EQ(master.RecordCount(), 3);
}

struct FilterCase
{
    const char* filter;
    const char* expected; // names let through, comma-separated
};

TEST_F(MemDataSetTest, FilterEvaluator)
{
    const char* all[] = {"fpml:Party#fpml:party#p1", "fpml:Party#fpml:party#p2", "x#fpml:party#p1", "it's"};
    for (const char* n : all)
        addOrder(QString::fromUtf8(n), {});
    master.Append();
    master.Post(); // Name NULL
    // A percent sign stands for any run of characters and an underscore for exactly one, so '%#p_'
    // takes names ending in #p1 or #p2. A doubled quote inside a literal means one quote. "not"
    // binds to the comparison right after it, and "Name <> null" then drops the record with no
    // name. addOrder() does not set RID, and no record matches RID = 3.
    const FilterCase cases[] = {
        {"Name like 'fpml:Party#fpml:party#%'", "fpml:Party#fpml:party#p1,fpml:Party#fpml:party#p2"},
        {"Name like '%#p_'", "fpml:Party#fpml:party#p1,fpml:Party#fpml:party#p2,x#fpml:party#p1"},
        {"Name in ('x#fpml:party#p1', 'it''s')", "x#fpml:party#p1,it's"},
        {"Name = 'it''s' or (RID = 3)", "it's"},
        {"not Name like 'fpml%' and Name <> null", "x#fpml:party#p1,it's"},
        {"Name = null", ""},
    };
    for (const FilterCase& c : cases) {
        master.SetFilter(QString::fromUtf8(c.filter));
        master.SetFiltered(true);
        QStringList got = names();
        EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromUtf8(c.expected)) << c.filter;
        // While filtering is on, the count covers the records let through and not all those
        // stored.
        EXPECT_EQ(master.RecordCount(), got.size()) << c.filter;
    }
    master.SetFiltered(false);
    // Turning the filter off brings back the four named records and the one without a name.
    EXPECT_EQ(master.RecordCount(), 5);
    // A malformed expression is refused when it is set, even though filtering is off at this
    // point.
    EXPECT_THROW(master.SetFilter(QStringLiteral("Name like")), EMemDataSetError);
    EXPECT_THROW(master.SetFilter(QStringLiteral("Name = 'open")), EMemDataSetError);
}

} // namespace
