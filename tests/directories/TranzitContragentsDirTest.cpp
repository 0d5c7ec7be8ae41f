// The transit participants directory over the database: new participants,
// the editor's answer, deletion with the participant's documents and
// accounts, the envelope column, and saving the three tables together.
#include "directories/editors/TranzitContragentsDirectory.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/editors/DBTranzitContragents.h"

#include "../documents/CountersTestSupport.h"
#include "../testsupport/QStringPrinter.h"
#include "PluginHostSupport.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Drives the transit participants directory over the test database, with a lambda in place of the
// editor window. AddItem and EditItem hand the lambda the directory's data object; its result says
// whether the edit was confirmed, and its flag whether anything changed. Changes to participants,
// documents and accounts stay in memory until UpdateChange writes them or CancelChange drops them,
// so the tests compare the directory's rows with the tables. The counters are started for each
// test because new participants take their ids from them. The last tests bind a grid and check
// what outlives the directory.
class TranzitContragentsDirTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
    }

    // A stored participant with one registration document and one account.
    void AddStored(int id, const QString& code, const char* envelope)
    {
        // The first arg call fills the id; the second fills the code, used twice, and the envelope
        // together. The envelope brings its own quotes, so that a null pointer becomes an SQL null
        // and not a quoted word.
        Exec(QStringLiteral("insert into tranzit_contragents (tranzit_contragent_id, person_code, name, encrypted_type) "
                            "values (%1, '%2', 'Участник %2', %3)")
                 .arg(id)
                 .arg(code, envelope ? QStringLiteral("'%1'").arg(QLatin1String(envelope)) : QStringLiteral("null")));
        // One number serves as the document's own id and as its owner's: participant 990001 gets
        // document 990001 numbered N990001. The account below follows the same pattern.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_num) values "
                            "(%1, %1, 'DC', 'N%1')")
                 .arg(id));
        Exec(QStringLiteral("insert into tranzit_contragent_accounts (account_id, tranzit_contragent_id, account_code) "
                            "values (%1, %1, 'A%1')")
                 .arg(id));
    }

    // The argument begins with the table name and may go on with a where clause.
    int Count(const QString& where) { return Scalar(QStringLiteral("select count(*) from ") + where).toInt(); }

    static bool Find(TTranzitContragentsDir& dir, const QString& code)
    {
        // Besides answering, Locate moves the current row, and it is this row that a following
        // EditItem or DeleteItem works on.
        return dir.Data().tblTranzitContragents().Locate(QStringLiteral("person_code"), code);
    }
};

// A new participant whose editor is not confirmed, or fails, leaves no row.
TEST_F(TranzitContragentsDirTest, ANewParticipantNotConfirmedLeavesNoRow)
{
    const int stored = Count(QStringLiteral("tranzit_contragents"));
    {
        // The editor claims a change but is not confirmed. The missing confirmation has to win
        // over the flag.
        TTranzitContragentsDir dir(db(), [](TDBTranzitContragents&, bool& changed) {
            changed = true;
            return false;
        });
        const int before = dir.Data().tblTranzitContragents().RecordCount();
        // AddItem reports success even when the editor is not confirmed, so its result does not
        // tell whether a row was added.
        EXPECT_TRUE(dir.AddItem());
        EXPECT_EQ(dir.Data().tblTranzitContragents().RecordCount(), before);
        // Saving right after the refusal would write a row left behind in the batch, which the
        // count at the end of the test would reveal.
        ASSERT_TRUE(dir.UpdateChange());
    }
    {
        // An editor that fails.
        TTranzitContragentsDir dir(db(), [](TDBTranzitContragents&, bool&) -> bool {
            throw Exception(sTranzitContragentEditorMissing);
        });
        const int before = dir.Data().tblTranzitContragents().RecordCount();
        try {
            dir.AddItem();
            // Reached only if AddItem swallows the exception; it has to pass through to the caller
            // after the new row is removed.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), sTranzitContragentEditorMissing);
        }
        EXPECT_EQ(dir.Data().tblTranzitContragents().RecordCount(), before);
        ASSERT_TRUE(dir.UpdateChange());
    }
    EXPECT_EQ(Count(QStringLiteral("tranzit_contragents")), stored);
}

// A confirmed new participant has the defaults and a counter id, waits to be
// saved, and is written with the values the editor gave.
TEST_F(TranzitContragentsDirTest, ANewParticipantConfirmedIsSavedWithItsDefaults)
{
    int seenId = 0;
    TTranzitContragentsDir dir(db(), [&seenId](TDBTranzitContragents& data, bool& changed) {
        TKVBBatchQuery& row = data.tblTranzitContragents();
        // The new id is already in the index list when the editor opens, so documents and accounts
        // can be attached to it before anything is saved.
        seenId = data.IndexList().GetIndex(QStringLiteral("tranzit_contragent_id"));
        // Code that reaches the data through the shared pointer sees the same object as the
        // editor.
        EXPECT_EQ(SharedTranzitContragents(), &data);
        // The new row already exists and is current, so the editor changes it instead of appending
        // another.
        row.Edit();
        // The apostrophe checks that the value survives the save; the query further down doubles
        // it for SQL.
        row.FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZT'1"));
        row.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("ООО \"Транзит\""));
        row.Post();
        changed = true;
        return true;
    });
    EXPECT_FALSE(dir.Modified());
    ASSERT_TRUE(dir.AddItem());
    EXPECT_TRUE(dir.Modified());
    TKVBBatchQuery& row = dir.Data().tblTranzitContragents();
    // After AddItem the current row is still the new participant, so its id can be read without a
    // search.
    const int id = row.FieldByName(QStringLiteral("tranzit_contragent_id")).AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(seenId, id);
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_FALSE(dir.Modified());
    // The editor set only the code and the name. The two check types, the person type and the
    // envelope SET must therefore come from the defaults.
    EXPECT_EQ(Count(QStringLiteral("tranzit_contragents where person_code = 'ZT''1' and tranzit_contragent_id = %1 "
                                   "and check_type_name = '1' and check_type_doc = '1' and person_type = 'LEGL' "
                                   "and encrypted_type = 'SET'")
                        .arg(id)),
              1);
}

// Deleting takes the participant's documents and accounts with it, and
// nothing of another participant's; cancelling brings all back.
TEST_F(TranzitContragentsDirTest, DeletingRemovesTheParticipantWithItsDocumentsAndAccounts)
{
    AddStored(990001, QStringLiteral("ZT2"), "OPN");
    AddStored(990002, QStringLiteral("ZT3"), "CLS");
    // The cancelling pass has to come first, because the saving pass removes ZT2 from the database
    // for good.
    for (const bool save : {false, true}) {
        TTranzitContragentsDir dir(db(), [](TDBTranzitContragents&, bool&) { return true; });
        ASSERT_TRUE(Find(dir, QStringLiteral("ZT2")));
        // The accounts follow the current participant: two are stored by this test, but only the
        // one of ZT2 is visible here.
        EXPECT_EQ(dir.Data().tblAccounts().RecordCount(), 1);
        ASSERT_TRUE(dir.DeleteItem(0));
        EXPECT_TRUE(dir.Modified());
        EXPECT_FALSE(Find(dir, QStringLiteral("ZT2")));
        if (save) {
            ASSERT_TRUE(dir.UpdateChange());
        } else {
            ASSERT_TRUE(dir.CancelChange());
            // Finding the participant again also makes it current, and the document count below
            // relies on that.
            EXPECT_TRUE(Find(dir, QStringLiteral("ZT2")));
            EXPECT_EQ(dir.Data().tblPersonRegDocs().RecordCount(), 1);
        }
        EXPECT_FALSE(dir.Modified());
    }
    EXPECT_EQ(Count(QStringLiteral("tranzit_contragents where tranzit_contragent_id = 990001")), 0);
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_id = 990001")), 0);
    EXPECT_EQ(Count(QStringLiteral("tranzit_contragent_accounts where tranzit_contragent_id = 990001")), 0);
    // The second participant's rows show that the deletion was limited to one owner and did not
    // empty the detail tables.
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_id = 990002")), 1);
    EXPECT_EQ(Count(QStringLiteral("tranzit_contragent_accounts where tranzit_contragent_id = 990002")), 1);
}

// A registration document added to a participant is stored under the
// participant's id, which the documents' query reads under another name.
TEST_F(TranzitContragentsDirTest, ANewDocumentIsStoredUnderItsParticipant)
{
    AddStored(990003, QStringLiteral("ZT4"), nullptr);
    TTranzitContragentsDir dir(db(), [](TDBTranzitContragents& data, bool& changed) {
        TKVBBatchQuery& docs = data.tblPersonRegDocs();
        docs.Append();
        // The id is fixed, and differs from 990003, which AddStored has already used for the
        // participant's first document.
        docs.FieldByName(QStringLiteral("person_reg_doc_id")).SetAsInteger(990013);
        // The owner is read from the index list, which EditItem has set to the participant being
        // edited.
        docs.FieldByName(QStringLiteral("tranzit_contragent_id"))
            .SetAsInteger(data.IndexList().GetIndex(QStringLiteral("tranzit_contragent_id")));
        docs.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("DC"));
        docs.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("N'13"));
        docs.Post();
        changed = true;
        return true;
    });
    ASSERT_TRUE(Find(dir, QStringLiteral("ZT4")));
    ASSERT_TRUE(dir.EditItem(0));
    EXPECT_TRUE(dir.Modified());
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Scalar(QStringLiteral("select person_id from person_reg_docs where person_reg_doc_id = 990013")).toInt(),
              990003);
    // Two documents are expected: the one from AddStored and the one appended by the editor.
    EXPECT_EQ(Count(QStringLiteral("person_reg_docs where person_id = 990003 and person_type = 'DC'")), 2);
}

// A participant stored without an id gets one from the counter when edited,
// and the directory counts it as modified although the editor reports no
// change, so that closing the window does not lose it.
TEST_F(TranzitContragentsDirTest, AParticipantWithoutAnIdGetsOneWhenEdited)
{
    // An id of zero is what counts as having none.
    Exec(QStringLiteral("insert into tranzit_contragents (tranzit_contragent_id, person_code) values (0, 'ZT5')"));
    TTranzitContragentsDir dir(db(), [](TDBTranzitContragents&, bool& changed) {
        changed = false;
        return true;
    });
    ASSERT_TRUE(Find(dir, QStringLiteral("ZT5")));
    ASSERT_TRUE(dir.EditItem(0));
    // The index list must hold the new id too, otherwise documents added in the editor would be
    // stored under zero.
    const int id = dir.Data().IndexList().GetIndex(QStringLiteral("tranzit_contragent_id"));
    EXPECT_GT(id, 0);
    // The editor changed nothing, yet the new id waits to be written.
    EXPECT_TRUE(dir.Modified());
    ASSERT_TRUE(dir.UpdateChange());
    // The row is looked up by its code because its id has changed: the update had to find a row
    // still stored with zero and give it the counter's number.
    EXPECT_EQ(Scalar(QStringLiteral("select tranzit_contragent_id from tranzit_contragents where person_code = 'ZT5'"))
                  .toInt(),
              id);
}

TEST_F(TranzitContragentsDirTest, TheEnvelopeColumnShowsTheKindOfTheCode)
{
    // An empty or unknown code shows the same text as SET, so the column is not left blank for a
    // participant without an envelope.
    const struct
    {
        const char* code;
        const char* text;
    } cases[] = {{"SET", "Указывается в документе"}, {"OPN", "Открытый конверт"}, {"CLS", "Закрытый конверт"},
                 {"", "Указывается в документе"},    {"XYZ", "Указывается в документе"}};
    for (const auto& c : cases)
        EXPECT_EQ(TranzitEnvelopeText(QString::fromLatin1(c.code)), QString::fromUtf8(c.text)) << c.code;

    AddStored(990004, QStringLiteral("ZT6"), "SET");
    TTranzitContragentsDir dir(db(), [](TDBTranzitContragents&, bool&) { return true; });
    TPluginTestHost host(dir);
    EXPECT_EQ(host.caption, QStringLiteral("Участники транзита"));
    EXPECT_TRUE(dir.DirectoryName().isEmpty());
    QStringList columns;
    for (const TDirectoryColumn& column : dir.Columns())
        columns << column.fieldName + QLatin1Char(':') + column.caption;
    EXPECT_EQ(columns, QStringList({"person_code:Код", "name:Наименование организации",
                                    "encrypted_type:Способ отправки"}));
    TKVBBatchQuery& rows = dir.Data().tblTranzitContragents();
    // The field's index doubles as the grid's column number in the checks below, so a change in
    // the order of the selected fields moves both.
    ASSERT_EQ(dir.EncriptedTypeIndex, rows.FieldByName(QStringLiteral("encrypted_type")).Index());
    EXPECT_FALSE(host.grid->isColumnHidden(dir.EncriptedTypeIndex));
    ASSERT_TRUE(Find(dir, QStringLiteral("ZT6")));
    const QModelIndex cell = host.grid->model()->index(rows.CurrentRow(), dir.EncriptedTypeIndex);
    QAbstractItemDelegate* delegate = host.grid->itemDelegateForColumn(dir.EncriptedTypeIndex);
    ASSERT_NE(delegate, nullptr);
    // displayText belongs to QStyledItemDelegate and not to the abstract base, hence the cast.
    auto* shown = dynamic_cast<QStyledItemDelegate*>(delegate);
    ASSERT_NE(shown, nullptr);
    // The model goes on holding the code, and the delegate turns it into text only for display.
    // Sorting, searching and saving through the rows therefore still see SET.
    EXPECT_EQ(shown->displayText(cell.data(), QLocale()), QStringLiteral("Указывается в документе"));
    // The grid bound anew keeps the text.
    host.grid->SetDataSet(nullptr);
    host.grid->SetDataSet(&rows);
    // The same delegate must be back after rebinding, otherwise the raw codes would appear.
    EXPECT_EQ(host.grid->itemDelegateForColumn(dir.EncriptedTypeIndex), delegate);
}

// A grid that outlives the directory keeps no drawing of the directory's.
TEST_F(TranzitContragentsDirTest, TheEnvelopeTextLeavesTheGridWithTheDirectory)
{
    // The optional allows the directory to be destroyed while the host and its grid live on, which
    // plain scoping would not.
    std::optional<TTranzitContragentsDir> dir(std::in_place, db());
    TPluginTestHost host(*dir);
    // Kept in a local variable because the directory is gone when the column is asked for again.
    const int column = dir->EncriptedTypeIndex;
    ASSERT_GE(column, 0);
    ASSERT_NE(host.grid->itemDelegateForColumn(column), nullptr);
    // The grid lets go of the rows before the directory that owns them is destroyed.
    host.grid->SetDataSet(nullptr);
    dir.reset();
    // A Qt view does not own a delegate set for a column, so the directory has to withdraw it, or
    // the grid would keep drawing with an object that no longer exists.
    EXPECT_EQ(host.grid->itemDelegateForColumn(column), nullptr);
    // Bound again, the grid reaches nothing of the directory.
    TKVBBatchQuery other(db());
    // The same table is opened, so the grid has a column at the remembered position again.
    other.SetSQLText(QStringLiteral("select * from tranzit_contragents"));
    other.Open();
    host.grid->SetDataSet(&other);
    EXPECT_EQ(host.grid->itemDelegateForColumn(column), nullptr);
    // This query is declared after the host and is destroyed before it, so the grid has to be
    // unbound first.
    host.grid->SetDataSet(nullptr);
}

TEST_F(TranzitContragentsDirTest, TheDataObjectIsSharedWhileTheDirectoryIsOpen)
{
    // Holds only if no earlier directory has left its pointer behind.
    EXPECT_EQ(SharedTranzitContragents(), nullptr);
    {
        TTranzitContragentsDir dir(db());
        EXPECT_EQ(SharedTranzitContragents(), &dir.Data());
    }
    // Closing the directory must reset the pointer to null, since the data object it pointed to
    // goes with the directory.
    EXPECT_EQ(SharedTranzitContragents(), nullptr);
}

} // namespace
