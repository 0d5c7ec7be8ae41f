/*
 * Drives a table editor over repeating leg records, each holding a choice between a fixed rate and
 * a float branch with a table of its own. A test loads an XML body into a form, reaches the editor
 * through the parent of the leg mapping, then moves, adds, deletes or edits records and checks the
 * styles the editor caches per record. The fixture's open has to run first, because it sets the
 * legs pointer that several helpers and the tests dereference.
 */
#include "xml/schemaeditor/DataSetEditor.h"

#include "EditorTestSupport.h"

#include "xml/schemaeditor/XsdViewFrame.h"

namespace {

// The flag picks the branch: Leg("a", true) gives a leg with a rate of 1 and no float element. The
// name is inserted unescaped, so it must already be valid XML text.
QByteArray Leg(const char* name, bool fixed)
{
    return "<leg><name>" + QByteArray(name) + "</name>"
           + (fixed ? QByteArray("<fixed><rate>1</rate></fixed>") : QByteArray("<float><flow>f</flow></float>")) + "</leg>";
}

} // namespace

class DataSetEditorTest : public FrameTest
{
protected:
    // The before callback runs once the new frame has its mapping but before its rows are filled.
    // Each call replaces the frame and document, so pointers taken from an earlier open no longer
    // hold.
    void open(const QByteArray& body, const std::function<void()>& before = {})
    {
        FrameTest::open("table.xsd", body, "book", before);
        // The table editor sits on the parent of leg, not on leg itself; the cast gives null if
        // that mapping has another kind of editor.
        legs = dynamic_cast<TDataSetEditor*>(EditorOf(*find("leg")->Parent()));
        ASSERT_NE(legs, nullptr);
    }
    TMemDataSet* records() const { return legs->DataSet(); }
    const TDataMapping& rate() const { return *find("leg|fixed|rate"); }
    TDataSetEditor* flows() const { return dynamic_cast<TDataSetEditor*>(EditorOf(*find("leg|float|flow")->Parent())); }
    // The field of the choice holds the index of the selected alternative: 0 is fixed, which is
    // also the default for a new record.
    TMemField* selector() const { return find("leg|fixed")->Parent()->Field(); }

    TDataSetEditor* legs = nullptr;
};

TEST_F(DataSetEditorTest, OpeningAnEmptyTableCreatesItsFirstRecord)
{
    open("<title>t</title>");
    EXPECT_EQ(legs->Row()->Caption, QStringLiteral("Нога"));
    EXPECT_EQ(legs->Row()->ImageIndex, 1);
    EXPECT_EQ(legs->RowText(), QStringLiteral("Таблица [Записей: 0]"));
    EXPECT_TRUE(legs->Table()->MultiRecord);

    // With no leg in the body, opening the table adds the first record and leaves it in edit
    // state, so the count goes from 0 to 1.
    ASSERT_TRUE(legs->OpenTable());
    EXPECT_EQ(records()->RecordCount(), 1);
    EXPECT_EQ(records()->State(), TMemDataSetState::Edit);
    EXPECT_EQ(legs->RowText(), QStringLiteral("Таблица [Записей: 1]"));
    EXPECT_EQ(legs->NavigatorInfo(), QStringLiteral("1 из 1"));
    EXPECT_EQ(legs->CacheCount(), 1);
    // The new record's choice got its default.
    EXPECT_EQ(selector()->Value().toInt(), 0);
}

TEST_F(DataSetEditorTest, AppendingAppliesChoiceDefaultsAndCancellingDropsItsStyles)
{
    open(Leg("a", true) + Leg("b", true));
    ASSERT_EQ(legs->CacheCount(), 2);
    records()->Append();
    // The pending record is counted apart from the two stored ones, yet the cache already has an
    // entry for it at index 2.
    EXPECT_EQ(legs->NavigatorInfo(), QStringLiteral("2 + 1"));
    EXPECT_EQ(legs->CacheCount(), 3);
    EXPECT_EQ(selector()->Value().toInt(), 0);
    // The default 0 selects fixed, so the float branch of the pending record is disabled and its
    // nested table hidden.
    EXPECT_EQ(legs->CachedStyle(2, *find("leg|float|flow")->Parent()), TRowStyle::Disabled);
    EXPECT_TRUE(flows()->TableHidden());
    EXPECT_TRUE(flows()->Row()->Properties.ReadOnly);
    records()->Cancel();
    // Cancelling must drop the cache entry along with the record, or three entries would stand
    // against two records.
    EXPECT_EQ(legs->CacheCount(), 2);
    EXPECT_EQ(records()->RecordCount(), 2);
}

TEST_F(DataSetEditorTest, DeletingTheSecondOfThreeRecordsKeepsTheThirdsStyles)
{
    open(Leg("a", true) + Leg("b", true) + Leg("c", false));
    ASSERT_EQ(legs->CacheCount(), 3);
    // Cache indexes start at zero: index 2 is leg c, which uses float, so its rate is disabled,
    // while index 1 is b with a fixed rate.
    EXPECT_EQ(legs->CachedStyle(2, rate()), TRowStyle::Disabled);
    EXPECT_NE(legs->CachedStyle(1, rate()), TRowStyle::Disabled);

    records()->SetRecNo(1);
    records()->Delete();
    EXPECT_EQ(legs->CacheCount(), 2);
    // Leg c has moved from index 2 to 1. Had the last cache entry been dropped instead, index 1
    // would still carry b's styles and the rate would not be disabled.
    EXPECT_EQ(legs->CachedStyle(1, rate()), TRowStyle::Disabled);
    EXPECT_NE(legs->CachedStyle(1, *find("leg|float|flow")->Parent()), TRowStyle::Disabled);
    // A record other than the current one is drawn with its stored style.
    records()->First();
    EXPECT_EQ(legs->ValueStyle(*EditorOf(rate())->Row(), 1), TRowStyle::Disabled);
    // Index 0 is now the current record, so its style is the editor's live row style; index 2 lies
    // past the two remaining records and gives None.
    EXPECT_EQ(legs->ValueStyle(*EditorOf(rate())->Row(), 0), EditorOf(rate())->RowStyle());
    EXPECT_EQ(legs->ValueStyle(*EditorOf(rate())->Row(), 2), TRowStyle::None);
}

TEST_F(DataSetEditorTest, NavigatorOffersRecordChangesOnlyWhenNotReadOnly)
{
    open(Leg("a", true));
    QStringList hints;
    for (const TNavButtonInfo& button : legs->NavigatorButtons())
        hints << button.Hint;
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Первый"), QStringLiteral("Предыдущий"), QStringLiteral("Следующий"),
                                  QStringLiteral("Последний"), QStringLiteral("Добавить запись"),
                                  QStringLiteral("Удалить запись"), QStringLiteral("Редактировать запись"),
                                  QStringLiteral("Записать")}));
    EXPECT_TRUE(legs->CanChangeRecords());

    // Read-only is set through the callback because open creates a new frame; setting it
    // beforehand would touch the frame about to be discarded.
    open(Leg("a", true), [&] { frame->SetReadOnly(true); });
    hints.clear();
    for (const TNavButtonInfo& button : legs->NavigatorButtons())
        hints << button.Hint;
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Первый"), QStringLiteral("Предыдущий"), QStringLiteral("Следующий"),
                                  QStringLiteral("Последний")}));
    EXPECT_FALSE(legs->CanChangeRecords());
}

TEST_F(DataSetEditorTest, ATableOnADeselectedAlternativeIsHiddenReadOnlyAndRefusesToOpen)
{
    open(Leg("a", true) + Leg("c", false));
    // The first leg is fixed, so its flow table starts out deselected, and both opening and
    // detaching it return false.
    TDataSetEditor* flow = flows();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->TableHidden());
    EXPECT_TRUE(flow->Row()->Properties.ReadOnly);
    EXPECT_FALSE(flow->OpenTable());
    EXPECT_FALSE(flow->DetachGrid());

    // The same flow editor serves every leg, so moving to the float record makes it usable and
    // turns the rate read-only instead.
    records()->Next();
    EXPECT_FALSE(flow->TableHidden());
    EXPECT_TRUE(EditorOf(rate())->Row()->Properties.ReadOnly);
    EXPECT_TRUE(flow->OpenTable());
    EXPECT_EQ(flow->CacheCount(), 1);

    // Choosing the other alternative in the table restyles the record at once.
    find("leg|fixed")->Parent()->SetAsString(QStringLiteral("0"));
    // Writing 0 selects fixed again, and both flags swap without leaving the record.
    EXPECT_TRUE(flow->TableHidden());
    EXPECT_FALSE(EditorOf(rate())->Row()->Properties.ReadOnly);
}

TEST_F(DataSetEditorTest, DetachedTableLeavesItsTextBehindAndComesBackOnOpening)
{
    open("");
    // Detaching an empty table also creates its first record, as opening does.
    ASSERT_TRUE(legs->DetachGrid());
    EXPECT_TRUE(legs->Detached());
    EXPECT_EQ(records()->RecordCount(), 1);
    EXPECT_EQ(legs->WindowCaption(), QStringLiteral("Нога"));
    EXPECT_EQ(legs->OuterPanelText(), QStringLiteral("Таблица \"Нога\" недоступна для ввода"));
    find("leg|name")->SetAsString(QStringLiteral("n"));
    legs->CloseDetached();
    EXPECT_FALSE(legs->Detached());
    // The write to name had the record in edit; closing the detached grid ends that edit.
    EXPECT_EQ(records()->State(), TMemDataSetState::Browse);

    ASSERT_TRUE(legs->DetachGrid());
    ASSERT_TRUE(legs->OpenTable());
    EXPECT_FALSE(legs->Detached());
}

TEST_F(DataSetEditorTest, ARecordBeyondTheCacheIsReportedAsALoadMessage)
{
    open(Leg("a", true) + Leg("b", true));
    legs->ClearCache();
    // Two records remain but the cache is empty, so moving to record index 1 finds no entry and
    // the message reports 1 against size 0.
    records()->Next();
    const QString path = find("leg")->XsdNode()->XPath(true, &tree);
    EXPECT_TRUE(doc->LoadErrors().contains(QStringLiteral("Индекс 1 превышает размер кэша 0 для элемента ") + path))
        << doc->LoadErrors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataSetEditorTest, AnEditedDocumentIsSavedAsExpected)
{
    open("<title>t</title>");
    find("title")->SetAsString(QStringLiteral("Book"));
    // Opening the table creates the leg that the following writes to name and rate go into.
    ASSERT_TRUE(legs->OpenTable());
    find("leg|name")->SetAsString(QStringLiteral("first"));
    find("leg|fixed|rate")->SetAsString(QStringLiteral("2.5"));
    legs->CloseTable();
    EXPECT_TRUE(frame->Modified());

    const QString saved = dir.filePath(QStringLiteral("out.xml"));
    doc->SaveToXml(saved);
    QFile actual(saved);
    QFile expected(QStringLiteral(ZELT_FIXTURES_DIR "/xsd/editor/edited.xml"));
    ASSERT_TRUE(actual.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // Neither file is opened in text mode, so indentation and line endings count in the comparison
    // too.
    EXPECT_EQ(QString::fromUtf8(actual.readAll()), QString::fromUtf8(expected.readAll()));
}
