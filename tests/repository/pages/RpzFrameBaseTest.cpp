// The component frame base of the questionnaires and its list frame: what a
// read-only frame locks, what a frame without data answers, the marking
// brackets, the registration date of a master agreement, and the item
// editor a read-only list still opens.
#include "repository/pages/RpzFrameBase.h"

#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "DialogAnswers.h"
#include "QuestionnaireTestSupport.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A frame with a second query, a list of its own and a frame inside it
// whose list is that frame's.
class TwoQueryFrame : public TrpzFrameBase
{
public:
    TwoQueryFrame() : second(AddQuery(QStringLiteral("second")))
    {
        ownList = new TrpzFrameCustomList(BodyPanel);
        BodyLayout()->addWidget(ownList);
        inner = new TrpzFrameBase(BodyPanel);
        innerList = new TrpzFrameCustomList(inner->BodyPanel);
        BodyLayout()->addWidget(inner);
    }
    void FixChanges() override {}

    TKVBBatchQuery& second;
    TrpzFrameCustomList* ownList = nullptr;
    TrpzFrameBase* inner = nullptr;
    TrpzFrameCustomList* innerList = nullptr;
};

TEST(RpzFrameBaseTest, OnlyAReadOnlyFrameLocksItsQueriesAndLists)
{
    for (const bool readOnly : {false, true}) {
        TwoQueryFrame frame;
        ASSERT_EQ(frame.Queries().size(), 2);
        ASSERT_EQ(frame.ListFrames(), QList<TrpzFrameCustomList*>{frame.ownList});
        frame.SetReadOnly(readOnly);
        frame.OpenBodyOrder();
        const TADOLockType expected = readOnly ? ltReadOnly : ltBatchOptimistic;
        EXPECT_EQ(frame.query().LockType(), expected) << readOnly;
        EXPECT_EQ(frame.second.LockType(), expected) << readOnly;
        EXPECT_EQ(frame.ownList->ReadOnly(), readOnly);
        // A list of a frame inside belongs to that frame.
        EXPECT_FALSE(frame.innerList->ReadOnly());
    }
}

TEST(RpzFrameBaseTest, AFrameWithoutOpenDataIsNeverModifiedAndSavesNothing)
{
    TwoQueryFrame frame;
    frame.OpenBodyOrder();
    EXPECT_FALSE(frame.IsModified());
    // No query is open, so no statement runs (there is no database here at all).
    EXPECT_NO_THROW(frame.UpdateEdit());
    EXPECT_FALSE(frame.IsModified());
}

class CountingFrame : public TrpzFrameBase
{
public:
    int marks = 0;
    void MarkEdits() override { ++marks; }
    void FixChanges() override {}
};

TEST(RpzFrameBaseTest, NestedMarkingBracketsMarkOnceWhenTheOutermostCloses)
{
    CountingFrame frame;
    frame.BeginMarkEdits();
    frame.BeginMarkEdits();
    frame.EndMarkEdits();
    EXPECT_EQ(frame.marks, 0);
    frame.EndMarkEdits();
    EXPECT_EQ(frame.marks, 1);
    // A closing bracket too many marks nothing.
    frame.EndMarkEdits();
    EXPECT_EQ(frame.marks, 1);
    EXPECT_EQ(frame.MarkEditDepth(), 0);
}

TEST(RpzFrameBaseTest, NoAgreementEmptiesTheDateWithoutAQuery)
{
    // No database on this thread: a query would raise.
    TkvbDateEdit edit;
    for (const char* number : {"NONREF", "", "  "}) {
        edit.SetDate(QDate(2026, 1, 1));
        EXPECT_NO_THROW(TrpzFrameBase::ShowRegistryDate(QString::fromLatin1(number), edit)) << number;
        EXPECT_TRUE(edit.IsEmpty()) << number;
    }
}

class ShowRegistryDateTest : public QuestionnaireTest
{
};

TEST_F(ShowRegistryDateTest, OnlyARegisteredQuestionnaireGivesItsDate)
{
    RegisteredQuestionnaire(QStringLiteral("MA-1"), QStringLiteral("2026-02-03 00:00:00"));
    RegisteredQuestionnaire(QStringLiteral("MA-2"), QStringLiteral("2026-04-05 00:00:00"), QStringLiteral("ONREGRCHN"));
    RegisteredQuestionnaire(QStringLiteral("MA-3"), QStringLiteral("2026-06-07 00:00:00"), QStringLiteral("EDIT"));
    RegisteredQuestionnaire(QStringLiteral("MA'4"), QStringLiteral("2026-08-09 00:00:00"));
    const struct
    {
        const char* number;
        QDate date;
    } cases[] = {
        {"MA-1", QDate(2026, 2, 3)}, {"MA-2", QDate(2026, 4, 5)}, {"MA-3", QDate()},
        {"MA-9", QDate()},           {"MA'4", QDate(2026, 8, 9)}, {"NONREF", QDate()},
    };
    TkvbDateEdit edit;
    for (const auto& c : cases) {
        edit.SetDate(QDate(2020, 1, 1));
        TrpzFrameBase::ShowRegistryDate(QString::fromUtf8(c.number), edit);
        EXPECT_EQ(edit.Date(), c.date) << c.number;
    }
}

// An editor of one text field.
class NameEditor : public TfrmDirectoryItemBase
{
public:
    explicit NameEditor(QWidget* parent) : TfrmDirectoryItemBase(parent)
    {
        edit = PageBuilder::TextEdit(pnBody, QStringLiteral("NameEdit"), QStringLiteral("name"), 20);
        Body()->addWidget(edit);
        Prepare();
    }
    TkvbDBEdit* edit = nullptr;
};

template <class List>
int OpenedEditorsOnDoubleClick(bool& editorReadOnly)
{
    TKVBClientDataSet rows;
    for (const auto& [name, type] : {std::pair{"id", ftInteger}, std::pair{"name", ftString}}) {
        TFieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = type;
        rows.FieldDefs().push_back(field);
    }
    rows.CreateDataSet();
    rows.Append();
    rows.FieldByName(QStringLiteral("id")).SetAsInteger(1);
    rows.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("one"));
    rows.Post();
    TIndexList keys;
    List list;
    list.SetIndexList(&keys);
    list.SetIDFieldName(QStringLiteral("id"));
    list.SetEditDialogClass(DirectoryItemClassOf<NameEditor>());
    list.SetDataSet(&rows);
    list.SetReadOnly(true);
    int opened = 0;
    WhenShown<NameEditor>(
        [&](NameEditor& editor) {
            ++opened;
            editorReadOnly = editor.edit->ReadOnly();
        },
        false);
    list.gridDblClick();
    QApplication::processEvents();
    return opened;
}

TEST(RpzFrameCustomListTest, AReadOnlyListOpensItsEditorReadOnly)
{
    bool readOnly = false;
    EXPECT_EQ(OpenedEditorsOnDoubleClick<TrpzFrameCustomList>(readOnly), 1);
    EXPECT_TRUE(readOnly);
    // The plain list opens nothing when read-only.
    bool unused = false;
    EXPECT_EQ(OpenedEditorsOnDoubleClick<TfrmCustomList>(unused), 0);
}

} // namespace
