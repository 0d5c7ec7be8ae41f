// The editor of one row on a directory table of the program's database: the
// key's uniqueness among the rows the batch query shows (pending ones
// included), the closing of the editor, and the batch check of a list's rows.
#include "ChainTemplates.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Each name serves both as the field a control is bound to and as the column set through the
// query. Where a test passes kCode to DestEditor, it is also the whole key list.
const QString kCode = QStringLiteral("dest_type_id");
const QString kName = QStringLiteral("destination_name");

// The editor of a destination type, keyed as told; the name is required.
class DestEditor : public TfrmDirectoryItemBase
{
public:
    // The edits get a null data source and only their field names here; the rows arrive later
    // through SetDataSet. Prepare() comes last, when both edits exist, m_keys is set and virtual
    // calls reach this class's overrides. None of that holds while the base constructor runs.
    explicit DestEditor(const QString& keys, QWidget* parent = nullptr) : TfrmDirectoryItemBase(parent), m_keys(keys)
    {
        edCode = new TkvbDBEdit(pnBody);
        edCode->SetDataSource(nullptr, kCode);
        edName = new TkvbDBEdit(pnBody);
        edName->SetDataSource(nullptr, kName);
        Body()->addWidget(edCode);
        Body()->addWidget(edName);
        Prepare();
    }

    TkvbDBEdit* edCode;
    TkvbDBEdit* edName;
    // Counts the runs of SetChecks, so that tests can tell a fresh declaration of the checks from
    // reuse of those already declared.
    int declared = 0;
    bool disableInBatch = false;

    void SetChecks(TDataSet* DataSet) override
    {
        TfrmDirectoryItemBase::SetChecks(DataSet);
        AddRequiredCheck(kName, QStringLiteral("Наименование"));
        ++declared;
    }
    // Lets a test choose whether the query's controls are disabled while a list is checked.
    bool CanDisableControlInSyntaxCheck() override { return disableInBatch; }

protected:
    void InitializeForm() override
    {
        // The base runs first, so the key list assigned next is the one that stays. An empty list
        // means the row has no key to check.
        TfrmDirectoryItemBase::InitializeForm();
        FKeyFields = m_keys;
    }

private:
    QString m_keys;
};

class DirectoryItemBaseTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested again before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The checker is reached through a global function, so errors left by another test could
        // still be in it. TearDown clears it again for the next one.
        OrderSyntaxChecker().FreeErrorListWindow();
        // Emptying the table first makes A1 and B2 its only rows, which the later counts of 2
        // depend on.
        Exec(QStringLiteral("delete from o_dest_types;"
                            "insert into o_dest_types (dest_type_id, destination_name) values "
                            "('A1', 'Первое'), ('B2', 'Второе')"));
        query = std::make_unique<TKVBBatchQuery>(db());
        query->SetSQLText(
            QStringLiteral("select dest_type_id, destination_name from o_dest_types order by dest_type_id"));
        query->Open();
    }
    void TearDown() override
    {
        // The query goes before the base tears down the database it was built on. TearDown also
        // runs after a skipped SetUp, when the pointer is still empty and reset() does nothing.
        query.reset();
        OrderSyntaxChecker().FreeErrorListWindow();
        ChainDatabaseTest::TearDown();
    }

    // Appends a row with the values (an invalid one left NULL), as a directory window does for its editor.
    void AppendRow(const QVariant& code, const QVariant& name)
    {
        // The row is left in insert state, without a Post. A test that wants it pending in the
        // query posts it itself.
        query->Append();
        if (code.isValid())
            query->FieldByName(kCode).SetValue(code);
        if (name.isValid())
            query->FieldByName(kName).SetValue(name);
    }

    RecordingMessageService messages;
    // Holds a reference to messages, so it must stay declared after it: members are destroyed in
    // reverse order.
    ScopedMessageService scoped{messages};
    std::unique_ptr<TKVBBatchQuery> query;
};

// The closing \r belongs to the text: ValidCheck returns it, and the message shown by OK ends with
// it. The number of key fields, not of clashing values, decides between the two texts.
const QString kOneKey = QStringLiteral("Неуникальное значение в ключевом поле.\r");
const QString kTwoKeys = QStringLiteral("Неуникальные значения в ключевых полях.\r");

// One appended row and the verdict on it. keys lists the key fields separated by semicolons, and
// an empty expected text means that the key is accepted.
struct KeyCase
{
    const char* name;
    const char* keys;
    QVariant code;
    QVariant destName;
    QString expected;
};

// Makes a failing case print its name instead of the raw bytes of the structure.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class KeyOfANewRow : public DirectoryItemBaseTest, public ::testing::WithParamInterface<KeyCase>
{
};

// ValidCheck gives the text and IsKeyUnique the bare answer; both are asked about the same
// unposted row and have to agree.
TEST_P(KeyOfANewRow, IsCheckedAgainstTheOtherRows)
{
    const KeyCase& c = GetParam();
    DestEditor editor(QString::fromLatin1(c.keys));
    AppendRow(c.code, c.destName);
    editor.SetDataSet(query.get());
    EXPECT_EQ(editor.ValidCheck(), c.expected);
    EXPECT_EQ(editor.IsKeyUnique(), c.expected.isEmpty());
}

// Letter case is ignored: b2 with ВТОРОЕ clashes with B2 and Второе. Several fields count only as
// a combination: B2 and Первое are both taken, but in different rows, so the pair is free. A null
// in a key field is refused with the same text as a duplicate, although no stored row holds one.
INSTANTIATE_TEST_SUITE_P(
    DirectoryItemBase, KeyOfANewRow,
    ::testing::Values(
        KeyCase{"NoKey", "", QStringLiteral("A1"), QStringLiteral("Первое"), QString()},
        KeyCase{"OneKeyTaken", "dest_type_id", QStringLiteral("A1"), QStringLiteral("Новое"), kOneKey},
        KeyCase{"OneKeyTakenInAnotherCase", "dest_type_id", QStringLiteral("a1"), QStringLiteral("Новое"), kOneKey},
        KeyCase{"OneKeyFree", "dest_type_id", QStringLiteral("C3"), QStringLiteral("Первое"), QString()},
        KeyCase{"OneKeyNull", "dest_type_id", QVariant(), QStringLiteral("Новое"), kOneKey},
        KeyCase{"TwoKeysTaken", "dest_type_id;destination_name", QStringLiteral("b2"), QStringLiteral("ВТОРОЕ"),
                kTwoKeys},
        KeyCase{"TwoKeysHalfTaken", "dest_type_id;destination_name", QStringLiteral("B2"), QStringLiteral("Первое"),
                QString()},
        KeyCase{"TwoKeysOneNull", "dest_type_id;destination_name", QStringLiteral("C3"), QVariant(), kTwoKeys}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With its code unchanged, A1 matches only itself and must pass. Changed to b2 it also matches the
// stored B2 behind it, so a search that stopped at the first match would find the edited row and
// miss the duplicate.
TEST_F(DirectoryItemBaseTest, TheEditedRowIsNotItsOwnDuplicateButALaterRowIs)
{
    DestEditor editor(kCode);
    query->First();
    query->Edit();
    editor.SetDataSet(query.get());
    EXPECT_EQ(editor.ValidCheck(), QString()) << "the row keeps its own code";

    // The edited row comes first among the rows holding the code.
    query->FieldByName(kCode).SetValue(QStringLiteral("b2"));
    EXPECT_EQ(editor.ValidCheck(), kOneKey);
}

TEST_F(DirectoryItemBaseTest, ARowPendingInTheQueryCountsAsTaken)
{
    AppendRow(QStringLiteral("C3"), QStringLiteral("Третье"));
    // Posted but not followed by UpdateBatch: the clash with c3 has to be found among the query's
    // rows, not by asking the table.
    query->Post();
    DestEditor editor(kCode);
    AppendRow(QStringLiteral("c3"), QStringLiteral("Ещё"));
    editor.SetDataSet(query.get());
    EXPECT_EQ(editor.ValidCheck(), kOneKey);
}

TEST_F(DirectoryItemBaseTest, OkWithATakenKeyStaysOpenAndTheCallerSavesWhatTheEditorLeft)
{
    DestEditor editor(kCode);
    AppendRow(QStringLiteral("A1"), QStringLiteral("Новое"));
    editor.SetDataSet(query.get());
    // show() returns at once, unlike a modal exec(), so the test can click, look at the result and
    // click again.
    editor.show();
    editor.btOk->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Невозможно сохранить изменения - \r") + kOneKey);

    // The same editor and row go on after the refusal; correcting the code through the query is
    // enough for the second OK.
    query->FieldByName(kCode).SetValue(QStringLiteral("C3"));
    editor.btOk->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_EQ(query->State(), dsInsert) << "the editor never posts";
    // Still only A1 and B2: accepting closes the editor but writes nothing. The row reaches the
    // table with the UpdateBatch call below.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from o_dest_types")).toInt(), 2);
    editor.UpdateBatch(query.get());
    EXPECT_EQ(Scalar(QStringLiteral("select destination_name from o_dest_types where dest_type_id = 'C3'")).toString(),
              QStringLiteral("Новое"));
}

TEST_F(DirectoryItemBaseTest, CancellingAChangedRowAsksAndTheCallerDropsIt)
{
    DestEditor editor(kCode);
    AppendRow(QStringLiteral("C3"), QStringLiteral("Новое"));
    editor.SetDataSet(query.get());
    editor.show();
    // The answer has to be ready before the click, because the question is asked while the click
    // is being handled.
    messages.Answer(IDNO);
    editor.btCancel->click();
    EXPECT_FALSE(editor.isVisible());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Данные были изменены. Сохранить?"));
    // Answering No closes the editor but leaves the appended row to the caller. Dropping it brings
    // the query back to the two stored rows with nothing pending.
    editor.DeleteCurRecord();
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_FALSE(query->HasPendingChanges());
}

TEST_F(DirectoryItemBaseTest, TheRowsOfAListAreCheckedThroughOneEditorWithoutDeclaringAgain)
{
    Exec(QStringLiteral("update o_dest_types set destination_name = null where dest_type_id = 'B2'"));
    // The query was opened in SetUp, so it is reopened to read the name just set to null.
    query->Close();
    query->Open();
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable);
        DestEditor editor(kCode);
        editor.disableInBatch = disable;
        // The order matters: enter batch mode, declare the checks once, begin checking, then walk
        // the rows. Within the batch, SetDataSet must not declare the checks again, which is why
        // declared stays at 1 after two rows.
        editor.PrepareToSytaxCheck();
        EXPECT_TRUE(editor.InBatchSyntaxCheck());
        editor.SetChecks(query.get());
        OrderSyntaxChecker().BeginChecking();
        QList<bool> results;
        for (query->First(); !query->Eof(); query->Next()) {
            editor.SetDataSet(query.get());
            EXPECT_EQ(query->ControlsDisabled(), disable);
            results << editor.SyntaxCheck();
        }
        editor.FinishSytaxCheck();
        // A1 has a name and passes; B2 lacks the required one and fails, giving the single error.
        // The count is 1 in the second round too, so errors must not add up between rounds.
        EXPECT_EQ(results, (QList<bool>{true, false}));
        EXPECT_EQ(editor.declared, 1) << "declared once for the list";
        EXPECT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
        EXPECT_FALSE(editor.InBatchSyntaxCheck());
        EXPECT_FALSE(query->ControlsDisabled());
        EXPECT_EQ(editor.State(), ovsPresent);
    }
}

// Outside a batch SetDataSet itself declares the checks, bringing declared to 1, and RefreshChecks
// runs SetChecks once more, making it 2.
TEST_F(DirectoryItemBaseTest, EditingOutsideTheBatchDeclaresTheChecksAndFocusesTheFirstControl)
{
    DestEditor editor(kCode);
    EXPECT_EQ(editor.State(), ovsOpening);
    query->First();
    query->Edit();
    editor.SetDataSet(query.get());
    EXPECT_EQ(editor.State(), ovsPresent);
    EXPECT_EQ(editor.declared, 1);
    EXPECT_FALSE(editor.ReadOnly());
    EXPECT_EQ(editor.edCode->text(), QStringLiteral("A1"));
    editor.show();
    EXPECT_EQ(editor.focusWidget(), editor.edCode);
    editor.RefreshChecks();
    EXPECT_EQ(editor.declared, 2);
    editor.reject();
}

TEST_F(DirectoryItemBaseTest, AReadOnlyQueryMakesAReadOnlyEditor)
{
    DestEditor editor(kCode);
    EXPECT_TRUE(editor.ReadOnly()) << "without a dataset";
    // Set before the editor receives the query; the editor is expected to pass the restriction on
    // to its controls.
    query->SetLockType(ltReadOnly);
    editor.SetDataSet(query.get());
    EXPECT_TRUE(editor.ReadOnly());
    EXPECT_TRUE(editor.edName->ReadOnly()) << "the required name is marked read-only";
}

// A second check on the same field and kind returns the existing item and ignores the new caption,
// so Код stays. Another kind on that field makes a new item, hence 2.
TEST_F(DirectoryItemBaseTest, ACheckOfAFieldAndKindIsDeclaredOnce)
{
    DestEditor editor(kCode);
    TCustomCheckItem* first = editor.AddRequiredCheck(kCode, QStringLiteral("Код"));
    EXPECT_EQ(editor.SetCheck(kCode, QStringLiteral("Другой"), ctRequired), first);
    EXPECT_EQ(first->Caption, QStringLiteral("Код"));
    EXPECT_NE(editor.AddDisabledCheck(kCode), first);
    EXPECT_EQ(editor.Checks().Count(), 2);
}

class PlainEditor : public TfrmDirectoryItemBase
{
public:
    using TfrmDirectoryItemBase::TfrmDirectoryItemBase;
    // Static, so the class can answer before an editor exists. It hides the base's answer by name,
    // not by virtual dispatch.
    static bool NeedSyntaxCheck() { return false; }
};

TEST(DirectoryItemClass, MakesItsEditorsAndAnswersForTheClass)
{
    QWidget owner;
    const TDirectoryItemClass plain = DirectoryItemClassOf<PlainEditor>();
    // The editor has both a Qt parent and a unique_ptr. Being declared after owner, it is deleted
    // first and leaves its parent, so it is not deleted twice.
    std::unique_ptr<TfrmDirectoryItemBase> editor(plain.Create(&owner));
    EXPECT_NE(dynamic_cast<PlainEditor*>(editor.get()), nullptr);
    EXPECT_EQ(editor->parentWidget(), &owner);
    EXPECT_FALSE(plain.NeedSyntaxCheck());
    EXPECT_TRUE(DirectoryItemClassOf<TfrmDirectoryItemBase>().NeedSyntaxCheck());
    EXPECT_FALSE(TDirectoryItemClass().IsSet());
}

} // namespace
