// The directory of owners hosted as the directory window hosts it: adding,
// deleting, and the carry of changed clients into owner-list documents.
#include "directories/items/OwnerListDir.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/OwnerListData.h"
#include "directories/items/OwnerListItem.h"
#include "documents/ports/OwnerLists.h"
#include "editing/LogViewer.h"

#include "../documents/fakes/FakeOwnerLists.h"
#include "OwnerListTestSupport.h"
#include "PluginHostSupport.h"

#include <QComboBox>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

// Each test starts from the same four owners, ZA1 to ZA4 with ids 9101 to 9104, an empty action
// log and no current order. A test builds a TOwnerListDir, drives it through TPluginTestHost as
// the window would, and calls UpdateChange before it looks at the database tables, because edits
// and deletions stay in the dataset until then.
class OwnerListDirTest : public OwnerListTest
{
protected:
    void SetUp() override
    {
        OwnerListTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddOwner(9101, QStringLiteral("ZA1"), QStringLiteral("LEGL"));
        AddOwner(9102, QStringLiteral("ZA2"), QStringLiteral("LEGL"));
        AddOwner(9103, QStringLiteral("ZA3"), QStringLiteral("INDV"));
        AddOwner(9104, QStringLiteral("ZA4"), QStringLiteral("INDV"));
        // One account for 9101 and person rows for 9102 give the delete test dependent rows to
        // look for: it expects none of them to outlive their owner.
        AddAccount(9201, 9101, QStringLiteral("01"), QStringLiteral("S1"));
        AddPersonRows(9601, 9102);
        ClearActionLog();
        // With -1 no order counts as open in its editor. Any order number left here would receive
        // the changes on save without the question that other tests expect.
        SetCurrentOrder62(-1);
    }
    void TearDown() override
    {
        ClearActionLog();
        CloseActionLog();
        OwnerListTest::TearDown();
    }

    // An owner-list order in work holding the client, in the status.
    int AddOrderHolding(const QString& code, const QString& status, const QString& num)
    {
        // The client is tied to the document through three rows: the order, a register list of
        // that document, and a shareholder of that list whose sh_dtl_code is the client's code.
        // The returned document id is what the tests later look for in the port calls and search
        // results.
        const int doc = AddDocument(QStringLiteral("ORDER"), status, QStringLiteral("WORK"), num);
        Exec(QStringLiteral("insert into orders (doc_id) values (%1)").arg(doc));
        // The next id is the highest one plus one; coalesce makes it 1 when the table is empty.
        const int list = Scalar(QStringLiteral("select coalesce(max(ol_register_id), 0) + 1 from ol_register_list")).toInt();
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id) values (%1, %2)").arg(list).arg(doc));
        const int holder =
            Scalar(QStringLiteral("select coalesce(max(ol_shareholder_id), 0) + 1 from ol_shareholders")).toInt();
        // The code is pasted into the SQL text, so its quotes are doubled: A'B is written as
        // 'A''B'. It is also the last argument filled in, so a percent sign followed by a digit
        // inside a code is not taken for a placeholder.
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, sh_dtl_code) "
                            "values (%1, %2, '%3')")
                 .arg(holder)
                 .arg(list)
                 .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''"))));
        return doc;
    }

    // An editor that changes the client's short name and confirms, or cancels.
    static TOwnerListDir::TEditor Editor(bool ok)
    {
        // The flag is captured by value because the returned function outlives this call. Posting
        // changes only the dataset; the new short name reaches the table when the test calls
        // UpdateChange.
        return [ok](TDBOwnerList& data, QWidget*, bool& changed) {
            if (ok) {
                data.tblOwners()->Edit();
                data.tblOwners()->FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Изменен"));
                data.tblOwners()->Post();
            }
            // Whether data changed and whether the editor was confirmed are reported separately.
            // Here they agree, while the edit request test confirms with nothing changed.
            changed = ok;
            return ok;
        };
    }

    static void Select(TPluginTestHost& host, const QList<int>& ownerIds)
    {
        // The same row number addresses the dataset and the grid model, so both must list the
        // owners in the same order.
        TDataSet& owners = *host.grid->DataSet();
        // Without clearing, rows picked by an earlier call would stay selected and be deleted
        // along with the new ones.
        host.grid->selectionModel()->clearSelection();
        for (int row = 0; row < owners.RecordCount(); ++row)
            if (ownerIds.contains(owners.ValueAt(row, owners.FieldByName(QStringLiteral("owner_list_id")).Index()).toInt()))
                host.grid->selectionModel()->select(host.grid->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(OwnerListDirTest, ANewClientHasItsDefaultsAndACancelledOneIsGone)
{
    // The first pass confirms the new client and the second cancels it, each with a directory of
    // its own.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // This editor runs inside host.Add(), so it sees the new record with its defaults already
        // filled in and before anything is confirmed.
        TOwnerListDir dir(db(), [ok](TDBOwnerList& data, QWidget*, bool& changed) {
            TKVBBatchQuery& owners = *data.tblOwners();
            for (const auto& [field, value] :
                 {std::pair<const char*, const char*>{"tax_category", "1"}, {"state", "A"}, {"zq_pay_type", "1"},
                  {"zq_acc_type", "1"}, {"reg_country", "RU"}, {"person_type", "LEGL"}, {"zq_tax_type", "1"}})
                EXPECT_EQ(owners.FieldByName(QString::fromLatin1(field)).AsString(), QString::fromLatin1(value)) << field;
            // The key is already assigned when the editor opens, not at the time of saving.
            EXPECT_GT(owners.FieldByName(QStringLiteral("owner_list_id")).AsInteger(), 0);
            changed = ok;
            return ok;
        });
        TPluginTestHost host(dir);
        const int before = dir.Data().tblOwners()->RecordCount();
        // Add reports true for a cancelled client as well, so only the record count tells the two
        // outcomes apart.
        EXPECT_TRUE(host.Add());
        EXPECT_EQ(dir.Data().tblOwners()->RecordCount(), before + (ok ? 1 : 0));
    }
}

// The directory's own client editor, left without OK, takes its new client
// with it.
TEST_F(OwnerListDirTest, TheClientEditorCancelledOnANewClientLeavesNoClient)
{
    TOwnerListDir dir(db());
    TPluginTestHost host(dir);
    const int before = dir.Data().tblOwners()->RecordCount();
    bool shown = false;
    // The handler has to be registered before Add, which brings up the editor; it then closes the
    // dialog from within.
    WhenShown<TfrmOwnerListItem>([&shown](TfrmOwnerListItem& editor) {
        shown = true;
        // The default person type LEGL appears in the combo box as its Russian caption.
        EXPECT_EQ(editor.PersonTypeComboBox->currentText(), QStringLiteral("Юридическое лицо"));
        // The qualified call goes straight to QDialog::done and passes by any override in the
        // editor class.
        editor.QDialog::done(QDialog::Rejected);
    });
    EXPECT_TRUE(host.Add());
    // Without this check the test could pass with the editor never having opened.
    EXPECT_TRUE(shown);
    EXPECT_EQ(dir.Data().tblOwners()->RecordCount(), before);
    EXPECT_TRUE(dir.ChangedClients().isEmpty());
}

TEST_F(OwnerListDirTest, SelectedClientsAreDeletedTogetherAndOneSelectedIsTheCurrent)
{
    TOwnerListDir dir(db(), Editor(true));
    TPluginTestHost host(dir);
    // The answer is set in advance, because the confirmation is asked while Delete is running.
    messages.Answer(IDYES);
    Select(host, {9101, 9102, 9104});
    EXPECT_TRUE(host.Delete());
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where owner_list_id in (9101, 9102, 9104)")), 0);
    EXPECT_EQ(Count(QStringLiteral("rd_owner_account where owner_list_id = 9101")), 0);
    EXPECT_EQ(Count(QStringLiteral("phones where person_id = 9102 and person_type = 'DO'")), 0);
    // The owner that was not selected must survive the multiple deletion.
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where owner_list_id = 9103")), 1);

    // With one row selected the current record is the one deleted, so the dataset is moved to 9103
    // as well as the grid selection.
    ASSERT_TRUE(dir.Data().tblOwners()->Locate(QStringLiteral("owner_list_id"), 9103));
    Select(host, {9103});
    messages.Answer(IDYES);
    EXPECT_TRUE(host.Delete());
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where owner_list_id = 9103")), 0);
}

TEST_F(OwnerListDirTest, AClientGoneBeforeAMultipleDeleteIsNamedAndTheOthersStayDeleted)
{
    TOwnerListDir dir(db(), Editor(true));
    TPluginTestHost host(dir);
    TKVBBatchQuery& owners = *dir.Data().tblOwners();
    try {
        // Id 9999 stands between two existing owners. The clients are handled in order: 9101 is
        // deleted, 9999 raises the error, and 9102 is never reached.
        dir.DeleteClients({{9101, QStringLiteral("ZA1")}, {9999, QStringLiteral("ZA9")}, {9102, QStringLiteral("ZA2")}});
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Клиент \"ZA9\" не найден в справочнике: он уже удален"));
    }
    // The error must not leave the dataset with its controls disabled.
    EXPECT_FALSE(owners.ControlsDisabled());
    // The deletion made before the error is not undone, and the client after the missing one is
    // still there.
    EXPECT_FALSE(owners.Locate(QStringLiteral("owner_list_id"), 9101));
    EXPECT_TRUE(owners.Locate(QStringLiteral("owner_list_id"), 9102));
}

TEST_F(OwnerListDirTest, SavingCarriesChangedClientsIntoEditableDocumentsAndListsSentOnes)
{
    FakeOwnerLists port;
    // Four orders cover the outcomes for a change to ZA1: 71 can be updated, 72 is already sent
    // and only listed, 73 is being signed and ignored, and 74 holds ZA2, which does not change.
    const int editable = AddOrderHolding(QStringLiteral("ZA1"), QStringLiteral("EDIT"), QStringLiteral("71"));
    AddOrderHolding(QStringLiteral("ZA1"), QStringLiteral("DELIVER"), QStringLiteral("72"));
    // A document only being signed is neither updated nor listed.
    AddOrderHolding(QStringLiteral("ZA1"), QStringLiteral("SIGN"), QStringLiteral("73"));
    AddOrderHolding(QStringLiteral("ZA2"), QStringLiteral("EDIT"), QStringLiteral("74"));
    TOwnerListDir dir(db(), Editor(true));
    TPluginTestHost host(dir);
    ASSERT_TRUE(host.Show());
    ASSERT_TRUE(dir.Data().tblOwners()->Locate(QStringLiteral("owner_list_id"), 9101));
    ASSERT_TRUE(host.Edit());
    EXPECT_EQ(dir.ChangedClients(), QStringList{QStringLiteral("ZA1")});

    messages.Answer(IDYES);
    ASSERT_TRUE(dir.UpdateChange());
    ASSERT_EQ(messages.Texts().size(), 1);
    // The question names order 71 alone. Order 74 is editable too but is left out because its
    // client was not edited.
    EXPECT_EQ(messages.Texts().first(), sEditableDocumentsHeader + QStringLiteral("\n№ 71 от 01.03.2024\n") +
                                            sUpdateDocumentsQuestion);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("CopyOwnerListDirectoryIntoDocument %1 ZA1").arg(editable)});
    // The sent order goes to the action log and not into the question, since the user has nothing
    // to decide about it.
    EXPECT_EQ(GetActionLogLines(), QStringList({sLockedDocumentsHeader, QStringLiteral("№ 72 от 01.03.2024")}));
    EXPECT_EQ(Count(QStringLiteral("rd_owner_list where owner_list_id = 9101 and short_name = 'Изменен'")), 1);

    // Carried once: a later save with nothing changed carries nothing again.
    ASSERT_TRUE(dir.UpdateChange());
    EXPECT_EQ(port.calls.size(), 1);
    EXPECT_EQ(messages.Texts().size(), 1);
}

// The codes reach the statement as one bound array, whatever they hold.
TEST_F(OwnerListDirTest, TheDocumentsOfChangedClientsAreFoundByCodesOfAnyCharacters)
{
    // These codes hold the characters that have a meaning in SQL strings or in array literals:
    // quotes, a comma, braces and a backslash.
    const QStringList odd{QStringLiteral("A'B"), QStringLiteral("C,D"), QStringLiteral("E\"F{}\\")};
    QList<int> docs;
    for (const QString& code : odd)
        docs << AddOrderHolding(code, QStringLiteral("EDIT"), QStringLiteral("9"));
    // The second argument is a document to leave out. With the first of the three passed there,
    // the other two are expected, in the order they were added.
    QList<int> found;
    for (const TChangedClientDocument& doc : DocumentsOfChangedClients(odd, docs.first()))
        found << doc.docId;
    EXPECT_EQ(found, docs.mid(1));
    // Codes are compared whole: "A" does not find the order of "A'B". An empty list of codes gives
    // an empty result.
    EXPECT_TRUE(DocumentsOfChangedClients({QStringLiteral("A")}, -1).isEmpty());
    EXPECT_TRUE(DocumentsOfChangedClients({}, -1).isEmpty());
}

// The order open in its editor takes the changes without a question and is
// not offered again among the documents to update.
TEST_F(OwnerListDirTest, TheOrderOpenInItsEditorTakesTheChangesFirst)
{
    FakeOwnerLists port;
    const int open = AddOrderHolding(QStringLiteral("ZA1"), QStringLiteral("EDIT"), QStringLiteral("71"));
    TOwnerListDir dir(db(), Editor(true));
    TPluginTestHost host(dir);
    ASSERT_TRUE(host.Show());
    ASSERT_TRUE(dir.Data().tblOwners()->Locate(QStringLiteral("owner_list_id"), 9101));
    ASSERT_TRUE(host.Edit());
    // The open order is set after the edit and before UpdateChange, the step that carries the
    // changes into it.
    SetCurrentOrder62(open);
    ASSERT_TRUE(dir.UpdateChange());
    SetCurrentOrder62(-1);
    // Exactly one call is expected: the open order must not be copied into a second time as one of
    // the editable documents.
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("CopyOwnerListDirectoryIntoDocument %1 ZA1").arg(open)});
    EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(OwnerListDirTest, AnsweringNoLeavesTheDocumentsAndTheStandInFailsWithItsText)
{
    AddOrderHolding(QStringLiteral("ZA1"), QStringLiteral("EDIT"), QStringLiteral("71"));
    {
        FakeOwnerLists port;
        TOwnerListDir dir(db(), Editor(true));
        TPluginTestHost host(dir);
        ASSERT_TRUE(host.Show());
        ASSERT_TRUE(dir.Data().tblOwners()->Locate(QStringLiteral("owner_list_id"), 9101));
        ASSERT_TRUE(host.Edit());
        messages.Answer(IDNO);
        // Answering No skips the copying only; the save itself still succeeds.
        ASSERT_TRUE(dir.UpdateChange());
        EXPECT_TRUE(port.calls.isEmpty());
    }
    // The order still holds ZA1 and is still editable, so a fresh directory with a new edit leads
    // to the same question, this time answered with Yes.
    TOwnerListDir dir(db(), Editor(true));
    TPluginTestHost host(dir);
    ASSERT_TRUE(host.Show());
    ASSERT_TRUE(dir.Data().tblOwners()->Locate(QStringLiteral("owner_list_id"), 9101));
    ASSERT_TRUE(host.Edit());
    messages.Answer(IDYES);
    try {
        dir.UpdateChange();
        FAIL() << "the stand-in copied";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("не подключена")), -1) << e.what();
    }
}

TEST_F(OwnerListDirTest, TheCorporateActionsOfAClientAreThoseOfItsRegisteredLists)
{
    const int first = AddOrderHolding(QStringLiteral("ZA1"), QStringLiteral("EDIT"), QStringLiteral("81"));
    const int second = AddOrderHolding(QStringLiteral("ZA2"), QStringLiteral("EDIT"), QStringLiteral("82"));
    // The document id also serves as the corporate action id, because arg replaces both
    // occurrences of %1.
    for (const auto& [doc, reference] : {std::pair<int, const char*>{first, "CA-1"}, {second, "CA-2"}})
        Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, reference) values (%1, %1, '%2')")
                 .arg(doc)
                 .arg(QString::fromLatin1(reference)));
    EXPECT_EQ(OwnerCorpActionReferences(QStringLiteral("ZA1")), QStringList{QStringLiteral("CA-1")});
    // The code is bound: a quote in it is just a character.
    EXPECT_EQ(OwnerCorpActionReferences(QStringLiteral("ZA1' or '1' = '1")), QStringList());
}

TEST_F(OwnerListDirTest, TheEditRequestEditsTheFilteredClientWithoutShowingTheWindow)
{
    struct Case
    {
        const char* code;
        QStringList messages;
        bool edited;
    };
    // ZA3 passes the filter and is edited without a message; NOPE leaves no record, so the message
    // about the missing owner appears and the editor is not called.
    for (const Case& c : {Case{"ZA3", {}, true}, Case{"NOPE", {sOwnerMissingForEdit}, false}}) {
        SCOPED_TRACE(c.code);
        // Each case has its own message recorder, so texts of one case cannot be counted in the
        // other.
        RecordingMessageService own;
        ScopedMessageService scope(own);
        bool edited = false;
        TOwnerListDir dir(db(), [&edited](TDBOwnerList&, QWidget*, bool& changed) {
            edited = true;
            changed = false;
            return true;
        });
        TPluginTestHost host(dir);
        // The request is the second element of Options; the first is left as an empty value.
        dir.Options = QVariantList{QVariant(), QStringLiteral("EDIT")};
        // The filter is what tells the directory which client to edit, so it has to be in place
        // before Show.
        dir.Data().tblOwners()->SetFilter(QStringLiteral("person_code = '%1'").arg(QString::fromLatin1(c.code)));
        dir.Data().tblOwners()->SetFiltered(true);
        // Show returns false in both cases, because the request is finished without the window.
        EXPECT_FALSE(host.Show());
        EXPECT_EQ(own.Texts(), c.messages);
        EXPECT_EQ(edited, c.edited);
    }
    // Without the request the window shows.
    TOwnerListDir dir(db(), Editor(false));
    TPluginTestHost host(dir);
    EXPECT_TRUE(host.Show());
    EXPECT_EQ(host.caption, sOwnerListDirName);
}

} // namespace
