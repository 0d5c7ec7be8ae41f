// The owner-list editor window over an owner list of the test database: the
// tree of folders and owners, the buttons each node allows, read-only mode,
// deleting owners and replacements, the manual-editing warning and the
// list-wide check.
#include "OwnerListModelSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "ownerlists/editor/OlTaxExempt.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlAccount.h"
#include "directories/requisites/ShareholderDtls.h"
#include "directories/requisites/Phones.h"
#include "directories/requisites/PersonRegDocs.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/model/ManualEdit.h"
#include "ownerlists/editor/OwnerListCheckRules.h"
#include "ownerlists/editor/OwnerListImportRules.h"
#include "ownerlists/editor/WarningDialog.h"
#include "../documents/fakes/FakeFileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// A test writes its rows first, then builds the order over the document and makes it the current
// one, and after that creates the window, which takes no order and so finds it through the current
// pointer. Open does these steps for a window that is to be shown; tests that need a hidden one do
// them by hand. The window has to go before m_doc does.
class O62OwnerList : public OwnerListModelTest
{
protected:
    int AddList(int docId, const QString& category)
    {
        const int list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                            "values (%1, %2, %3)")
                 .arg(list)
                 .arg(docId)
                 .arg(Quoted(category)));
        return list;
    }

    // Every holder gets the account code 'A1', which is the "(A1)" in the check's messages. The
    // short name is "Имя " plus the code, the text seen in the tree. No kind of person is written,
    // so a test that needs one must update the row.
    int AddShareholder(int list, const QString& code, const QString& category)
    {
        const int holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        // The category is put between quotes by the template itself, unlike the code and the name,
        // which arrive already quoted.
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "sh_dtl_code, short_name, account_code) values (%1, %2, '%3', %4, %5, 'A1')")
                 .arg(holder)
                 .arg(list)
                 .arg(category, Quoted(code), Quoted(QStringLiteral("Имя ") + code)));
        return holder;
    }

    // The window over the document, shown.
    std::unique_ptr<TfrmO62_OwnerList> Open(int docId, TO62Destination destination)
    {
        // The destination is set before the window exists, because the folders depend on it:
        // o62dNew gives one folder and o62dChange four.
        m_doc = std::make_unique<TDBOrder62>(docId);
        m_doc->SetDestination(destination);
        SetCurrentDBOrder62(m_doc.get());
        auto window = std::make_unique<TfrmO62_OwnerList>();
        window->show();
        // Lets the events that showing the window has queued run, so the caller gets it settled.
        QApplication::processEvents();
        return window;
    }

    void TearDown() override
    {
        // The current pointer does not own the order, so it is cleared before the order is
        // deleted. The tests' local windows are gone by now, since they end with the test body.
        SetCurrentDBOrder62(nullptr);
        m_doc.reset();
        OwnerListModelTest::TearDown();
    }

    // The texts of the tree, a folder's owners indented under it.
    static QStringList TreeTexts(TfrmO62_OwnerList& window)
    {
        QStringList texts;
        // A std::function, because the lambda has to call itself by name. Parents come before
        // their children, in the order of the tree.
        const std::function<void(QStandardItem*, int)> walk = [&](QStandardItem* item, int depth) {
            // Keeps the part of the node's text before the first carriage return and indents by
            // two blanks a level. R2, a child of R1 in the replacement folder, is at depth 2 and
            // so comes out with four blanks.
            texts << QString(depth * 2, QLatin1Char(' ')) + item->text().section(QLatin1Char('\r'), 0, 0);
            for (int i = 0; i < item->rowCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        // The cast is unchecked: it relies on the tree being filled through a QStandardItemModel.
        auto* model = static_cast<QStandardItemModel*>(window.tlClients->model());
        for (int i = 0; i < model->rowCount(); ++i)
            walk(model->item(i), 0);
        return texts;
    }

    // A picture of the shown window to look at, when ZELT_SCREENSHOT_DIR names a folder.
    static void Picture(QWidget& window, const char* name)
    {
        // Without the variable nothing is drawn or saved, so an ordinary run leaves no pictures.
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        window.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }

    // Owned by the fixture, so that it outlives the window local to a test.
    std::unique_ptr<TDBOrder62> m_doc;
};

TEST_F(O62OwnerList, TheTreeShowsTheFoldersOfTheListAndItsOwners)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int added = AddList(docId, QStringLiteral("ADD"));
    AddShareholder(added, QStringLiteral("N1"), QStringLiteral("ADD"));
    // In a replacement the "DEL" row is the person replaced and the "ADD" rows are the new
    // holders, which the tree hangs under him.
    const int replaced = AddList(docId, QStringLiteral("REP"));
    AddShareholder(replaced, QStringLiteral("R1"), QStringLiteral("DEL"));
    AddShareholder(replaced, QStringLiteral("R2"), QStringLiteral("ADD"));
    const int deleted = AddList(docId, QStringLiteral("DEL"));
    AddShareholder(deleted, QStringLiteral("D1"), QStringLiteral("DEL"));
    auto window = Open(docId, o62dChange);
    // The folder of changed data appears although no "CHN" list was written: with o62dChange the
    // folders are shown even when empty.
    EXPECT_EQ(TreeTexts(*window),
              (QStringList{QStringLiteral("Дораскрытие нераскрытого остатка"), QStringLiteral("  Имя N1"),
                           QStringLiteral("Изменение данных"), QStringLiteral("Замена"), QStringLiteral("  Имя R1"),
                           QStringLiteral("    Имя R2"), QStringLiteral("Удаление"), QStringLiteral("  Имя D1")}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Список / изменения к списку владельцев ценных бумаг"));
    // The first folder is focused and shows its owners in the table.
    EXPECT_EQ(window->FocusedFolderType(), rlcAdd);
    EXPECT_TRUE(window->frmOlShareholderTable->isVisible());
    Picture(*window, "owner-list-folder.png");
    // With a folder in focus the table takes the place of the person's panel, and there is no
    // single owner to edit.
    EXPECT_FALSE(window->sbPersonInfo->isVisible());
    EXPECT_FALSE(window->btEdit->isEnabled());

    // The search runs on a clone, so it does not move the order's own table. The check further
    // down that R2 became current there therefore tests OpenPage.
    const int r2 = m_doc->tblClone(o62Shareholders).Locate(QStringLiteral("sh_dtl_code"), QStringLiteral("R2"))
                       ? m_doc->tblClone(o62Shareholders).FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger()
                       : -1;
    window->OpenPage(r2);
    EXPECT_EQ(window->FocusedNodeKind(), nkReplaceHolder);
    EXPECT_TRUE(window->sbPersonInfo->isVisible());
    EXPECT_TRUE(window->tbEditMode->isEnabled());
    EXPECT_EQ(m_doc->tblShareholders().FieldByName(QStringLiteral("sh_dtl_code")).AsString(), QStringLiteral("R2"));
    Picture(*window, "owner-list-person.png");
}

TEST_F(O62OwnerList, ANewListHasOneFolderNamedAsTheWholeList)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    AddShareholder(AddList(docId, QStringLiteral("ADD")), QStringLiteral("N1"), QStringLiteral("ADD"));
    auto window = Open(docId, o62dNew);
    // Compare the four folders of o62dChange: here the "ADD" list is the whole tree, under another
    // name.
    EXPECT_EQ(TreeTexts(*window), (QStringList{QStringLiteral("Список владельцев ценных бумаг"), QStringLiteral("  Имя N1")}));
}

TEST_F(O62OwnerList, AnInconsistentReplacementStopsTheTree)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int replaced = AddList(docId, QStringLiteral("REP"));
    // Just the replaced person is written, with nobody to replace him, so the block counts one
    // client where at least two are needed.
    AddShareholder(replaced, QStringLiteral("R1"), QStringLiteral("DEL"));
    m_doc = std::make_unique<TDBOrder62>(docId);
    m_doc->SetDestination(o62dChange);
    SetCurrentDBOrder62(m_doc.get());
    // The window is not shown, and ShowTree is called directly so that its exception comes
    // straight to the catch below.
    TfrmO62_OwnerList window;
    try {
        window.ShowTree();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The text carries the id of the offending list, so it is built from the id the insert
        // returned.
        EXPECT_EQ(e.message(), QStringLiteral("ShowReplaceRegisterList: В блоке \"Замены\" [register_id = %1] число "
                                              "описанных клиентов 1, а должно быть больше одного")
                                   .arg(replaced));
    }
}

TEST_F(O62OwnerList, ReadOnlyAllowsOnlyLookingAndChangesNothing)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int added = AddList(docId, QStringLiteral("ADD"));
    const int holder = AddShareholder(added, QStringLiteral("N1"), QStringLiteral("ADD"));
    auto window = Open(docId, o62dNew);
    // Set before the owner is opened, so that the page and its buttons are prepared under the
    // read-only rule.
    window->SetFormReadOnly(true);
    window->OpenPage(holder);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" [Только просмотр]")));
    for (QAction* a : {window->btNew, window->btDel, window->tbGetOwners, window->tbImportList, window->tbEditMode})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Stays enabled, unlike the five actions above: in this mode it is the way to look at an
    // owner.
    EXPECT_TRUE(window->btEdit->isEnabled());
    // The row is edited behind the window's back. Even then a read-only window must not report
    // itself modified, or it would offer to save.
    m_doc->tblShareholders().Edit();
    m_doc->tblShareholders().FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Другое"));
    EXPECT_FALSE(window->Modified());
}

TEST_F(O62OwnerList, DeletingAReplacedPersonTakesTheWholeReplacementANewHolderOnlyHimself)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int replaced = AddList(docId, QStringLiteral("REP"));
    const int old = AddShareholder(replaced, QStringLiteral("R1"), QStringLiteral("DEL"));
    const int first = AddShareholder(replaced, QStringLiteral("R2"), QStringLiteral("ADD"));
    AddShareholder(replaced, QStringLiteral("R3"), QStringLiteral("ADD"));
    auto window = Open(docId, o62dChange);
    RecordingMessageService messages;
    // One answer for each of the two deletions below, queued before the first one asks.
    messages.Answer(IDYES);
    messages.Answer(IDYES);
    ScopedMessageService service(messages);

    window->OpenPage(first);
    window->btDel->trigger();
    // The first two lines are the folders for added and changed owners, so the replacement starts
    // at index 2. R2 is gone, while R1 and the remaining R3 still form a valid replacement of two.
    EXPECT_EQ(TreeTexts(*window).mid(2, 3),
              (QStringList{QStringLiteral("Замена"), QStringLiteral("  Имя R1"), QStringLiteral("    Имя R3")}));
    EXPECT_TRUE(window->Modified());

    // Deleting the replaced person himself leaves the new holders nobody to replace, so R3 goes
    // with him and both folders end up empty.
    window->OpenPage(old);
    window->btDel->trigger();
    EXPECT_EQ(TreeTexts(*window).mid(2), (QStringList{QStringLiteral("Замена"), QStringLiteral("Удаление")}));
    // The list's own row must go as well: a "REP" list left without holders would fail the tree's
    // count of clients.
    EXPECT_TRUE(m_doc->tblClone(o62RegisterList).IsEmpty());
}

TEST_F(O62OwnerList, UntickingTheWarningSilencesItForTheProcess)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int holder = AddShareholder(AddList(docId, QStringLiteral("ADD")), QStringLiteral("N1"), QStringLiteral("ADD"));
    auto window = Open(docId, o62dNew);
    window->OpenPage(holder);
    // The flag is static and shared by the process, so it is set here whatever an earlier test
    // left in it.
    TdlgWarningEditArm::SetShowWarning(true);
    int shown = 0;
    // Schedules the answer to the next warning. The trigger does not return while the modal dialog
    // is open, so the click has to come from a timer, which fires inside the dialog's own event
    // loop. It must therefore be called before the trigger.
    const auto answer = [&shown](bool untick, bool goOn) {
        QTimer::singleShot(0, [&shown, untick, goOn] {
            auto* dialog = qobject_cast<TdlgWarningEditArm*>(QApplication::activeModalWidget());
            // A failed ASSERT here leaves the timer's lambda and not the test. The counter then
            // stays put, and the check of shown after the trigger fails too.
            ASSERT_NE(dialog, nullptr);
            ++shown;
            dialog->CheckBox1->setChecked(!untick);
            (goOn ? dialog->BOk : dialog->BCancel)->click();
        });
    };
    // The box stays ticked and the dialog is cancelled, so the mode is not entered and the next
    // attempt has to ask again.
    answer(false, false);
    window->tbEditMode->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(window->ArmEditMode());

    // Unticked and confirmed: the mode starts, and the choice is remembered beyond this dialog.
    answer(true, true);
    window->tbEditMode->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(window->ArmEditMode());
    EXPECT_TRUE(m_doc->ManualEdit().IsManualEdit());

    // Committing ends the mode; the next switch asks nothing.
    window->OpenPage(holder);
    // No answer is scheduled this time. The warning must not appear, as nothing would close it.
    window->tbEditMode->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(window->ArmEditMode());
    // Restores the shared flag for the tests that run after this one in the same process.
    TdlgWarningEditArm::SetShowWarning(true);
    // Closing offers the manually edited owner to the directory.
    RecordingMessageService messages;
    messages.Answer(IDNO);
    ScopedMessageService service(messages);
    // Closed by hand while the recorder is still in place. Left to the end of the test, the window
    // would go after the service, because it was declared earlier, and the question would miss the
    // recorder.
    window.reset();
    EXPECT_EQ(messages.Texts(), QStringList{kManualEditCloseQuestion});
}

// The pages check the list through a window they never show: it leaves the
// manually edited owners to the window the user closes, and asks nothing.
TEST_F(O62OwnerList, AWindowMadeOnlyToCheckTheListAsksNothingWhenItGoes)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int holder = AddShareholder(AddList(docId, QStringLiteral("ADD")), QStringLiteral("N1"), QStringLiteral("ADD"));
    m_doc = std::make_unique<TDBOrder62>(docId);
    m_doc->SetDestination(o62dNew);
    SetCurrentDBOrder62(m_doc.get());
    // MakeManualEdit is given no owner, so the one meant has to be current in the order's table
    // first.
    ASSERT_TRUE(m_doc->tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), holder));
    m_doc->ManualEdit().MakeManualEdit();
    ASSERT_TRUE(m_doc->ManualEdit().IsManualEdit());
    RecordingMessageService messages;
    // An answer is kept ready so that a wrongly asked question gets "no" and is then found among
    // the recorded texts.
    messages.Answer(IDNO);
    ScopedMessageService service(messages);
    {
        // The inner block ends the window before the checks, as it is its destruction that could
        // ask.
        TfrmO62_OwnerList window;
        OrderSyntaxChecker().BeginChecking();
        window.CheckOnly();
    }
    // Looks for this one question and lets other messages pass; the recorded texts are printed
    // when it fails.
    EXPECT_FALSE(messages.Texts().contains(kManualEditCloseQuestion)) << messages.Texts().join(u'/').toStdString();
    EXPECT_TRUE(m_doc->ManualEdit().IsManualEdit());
}

// Manual editing reaches the lists inside the person panel: an imported
// owner's documents, phones, codes and tax exemptions can be added there,
// and leaving the owner makes them view-only again.
TEST_F(O62OwnerList, ManualEditingOpensThePersonPanelsListsAndCommittingClosesThem)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    const int list = AddList(docId, QStringLiteral("ADD"));
    const int holder = AddShareholder(list, QStringLiteral("N1"), QStringLiteral("ADD"));
    const int other = AddShareholder(list, QStringLiteral("N2"), QStringLiteral("ADD"));
    // AddShareholder writes no kind of person, so both owners are made legal entities here, before
    // Open reads the rows.
    Exec(QStringLiteral("update ol_shareholders set individual_or_entity = 'LEGL' where ol_register_id = %1").arg(list));
    auto window = Open(docId, o62dNew);
    window->OpenPage(holder);
    // Three of the lists belong to the questionnaire frame and one to the account frame, and the
    // expected states below follow this order.
    const QList<TfrmCustomList*> lists{window->frmOLAnketa->frmPersonRegDocs, window->frmOLAnketa->frmPhones,
                                       window->frmOLAnketa->frmShareholderDtls,
                                       window->frmOlAccount->frmOlTaxExempt};
    // A list counts as open when it is not view-only, its add button is enabled and the panel with
    // the button is not hidden. The last is asked relative to the list itself, so it does not
    // matter whether the frame is on screen.
    const auto addable = [&] {
        QList<bool> states;
        for (TfrmCustomList* list : lists)
            states << (!list->ViewOnly() && list->bt_Add->isEnabled() && list->Panel5->isVisibleTo(list));
        return states;
    };
    EXPECT_EQ(addable(), (QList<bool>{false, false, false, false}));
    // The warning is off for this one trigger, since its modal dialog would otherwise wait for a
    // click. It is switched on again at once because the flag is shared.
    TdlgWarningEditArm::SetShowWarning(false);
    window->tbEditMode->trigger();
    TdlgWarningEditArm::SetShowWarning(true);
    ASSERT_TRUE(window->ArmEditMode());
    EXPECT_EQ(addable(), (QList<bool>{true, true, true, true}));

    // Moving to another owner commits the first one and ends the mode, so the lists have to close
    // with it.
    window->OpenPage(other);
    EXPECT_FALSE(window->ArmEditMode());
    EXPECT_EQ(addable(), (QList<bool>{false, false, false, false}));
    RecordingMessageService messages;
    messages.Answer(IDNO);
    ScopedMessageService service(messages);
    // The first owner was edited by hand, so closing may ask about the directory. The window goes
    // while the prepared "no" and the recorder are in place.
    window.reset();
}

TEST_F(O62OwnerList, ACheckOfOnlyDeletedPersonsFindsNobodyDisclosed)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    // The one owner is being deleted, and a deleted person does not count as disclosed.
    AddShareholder(AddList(docId, QStringLiteral("DEL")), QStringLiteral("D1"), QStringLiteral("DEL"));
    m_doc = std::make_unique<TDBOrder62>(docId);
    m_doc->SetDestination(o62dChange);
    SetCurrentDBOrder62(m_doc.get());
    TfrmO62_OwnerList window;
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(window.CheckOnly());
    QStringList texts;
    for (const auto& e : OrderSyntaxChecker().ListError())
        texts << e.Description;
    // The whole list is compared, so this has to be the sole complaint. It carries no "Клиент ..."
    // prefix, as it concerns the list and not a person.
    EXPECT_EQ(texts, QStringList{QStringLiteral(
                         "В списке владельцев, приложенном к распоряжению, должен быть раскрыт хотя бы один клиент")});
}

} // namespace

namespace {

TEST_F(O62OwnerList, TheCheckNamesTheClientBeforeEachOfHisIssuesAndAnEmptyListSaysSo)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    AddShareholder(AddList(docId, QStringLiteral("ADD")), QStringLiteral("C1"), QStringLiteral("ADD"));
    m_doc = std::make_unique<TDBOrder62>(docId);
    m_doc->SetDestination(o62dNew);
    SetCurrentDBOrder62(m_doc.get());
    {
        TfrmO62_OwnerList window;
        OrderSyntaxChecker().BeginChecking();
        window.CheckOnly();
        QStringList texts;
        for (const auto& e : OrderSyntaxChecker().ListError())
            texts << e.Description;
        // Without this an empty error list would let the loop below pass with nothing compared.
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts)
            EXPECT_TRUE(text.startsWith(QStringLiteral("Клиент C1 (A1). "))) << text.toStdString();
        // The checker's window type is set by the check as well: the kind with a check box.
        EXPECT_EQ(OrderSyntaxChecker().ErrorListWindowType(), elwtWithCheckBox);
    }

    // This document has no list row at all, which adds the complaint about the missing list to the
    // one about nobody being disclosed. A list of deleted persons alone gets just the second.
    const int empty = AddDocument(QStringLiteral("ORDER"));
    m_doc = std::make_unique<TDBOrder62>(empty);
    m_doc->SetDestination(o62dNew);
    SetCurrentDBOrder62(m_doc.get());
    TfrmO62_OwnerList window;
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(window.CheckOnly());
    QStringList texts;
    for (const auto& e : OrderSyntaxChecker().ListError())
        texts << e.Description;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("К распоряжению должен быть приложен список владельцев с "
                                                 "обязательным указанием количества ЦБ"),
                                  QStringLiteral("В списке владельцев, приложенном к распоряжению, должен быть "
                                                 "раскрыт хотя бы один клиент")}));
}

} // namespace

namespace {

// "Импорт списка" of an order 62 that cannot take the file: after its notice
// the import says why and stops, the list keeps its owner and stays unchanged.
TEST_F(O62OwnerList, AnImportTheOrderCannotTakeSaysWhyAndLeavesTheListAsItWas)
{
    // The two cases stop at different points: a missing record date ends the import before a file
    // is asked for, while the XML file is refused after it was picked. fileAsked tells them apart.
    const struct
    {
        const char* what;
        QString recordDate;
        const char* file;
        QString text;
        bool fileAsked;
    } cases[] = {
        {"no record date in the order", QString(), "/in/list.dbf", kNoRecordDateText, false},
        {"an XML file", QStringLiteral("2026-03-10"), "/in/list.xml", kO62XmlRefusedText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int docId = AddDocument(QStringLiteral("ORDER"));
        const int holder = AddShareholder(AddList(docId, QStringLiteral("ADD")), QStringLiteral("N1"),
                                          QStringLiteral("ADD"));
        // The order's header row as its page holds it.
        TKVBClientDataSet header;
        TFieldDef field;
        field.name = QStringLiteral("record_date");
        field.type = ftString;
        field.size = 10;
        header.FieldDefs().push_back(field);
        header.CreateDataSet();
        header.Append();
        header.FieldByName(field.name).SetAsString(c.recordDate);
        header.Post();
        auto window = Open(docId, o62dNew);
        // The order gets a pointer to this local dataset, so the order must not outlive the loop's
        // pass.
        m_doc->SettblOrder62(&header);
        window->OpenPage(holder);
        FakeFileDialogs files;
        // The fake returns this path in place of a user's choice and records that it was asked.
        files.openFiles = {QLatin1String(c.file)};
        RecordingMessageService messages;
        messages.Answer(IDOK); // the import's notice
        ScopedMessageService service(messages);
        window->tbImportList->trigger();
        // The first message is the import's notice, answered with OK above. The rest must be the
        // one reason.
        EXPECT_EQ(messages.Texts().mid(1), QStringList{c.text});
        EXPECT_EQ(!files.calls.isEmpty(), c.fileAsked);
        EXPECT_EQ(m_doc->tblClone(o62Shareholders).RecordCount(), 1);
        EXPECT_FALSE(window->Modified());
        // Window, current pointer and order are released in this order at the end of each pass:
        // the window uses the order, and the order points to the header, which goes out of scope
        // here.
        window.reset();
        SetCurrentDBOrder62(nullptr);
        m_doc.reset();
    }
}

// "Добавить" on a list without securities asks for them first and adds nobody.
TEST_F(O62OwnerList, AddingToAListWithoutSecuritiesAsksForThemFirst)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    AddShareholder(AddList(docId, QStringLiteral("ADD")), QStringLiteral("N1"), QStringLiteral("ADD"));
    auto window = Open(docId, o62dNew);
    // Taken before the attempt, to be compared with the tree after it.
    const QStringList tree = TreeTexts(*window);
    // The button must be enabled, so the refusal comes from the action itself and its message, not
    // from a disabled button.
    ASSERT_TRUE(window->btNew->isEnabled());
    RecordingMessageService messages;
    ScopedMessageService service(messages);
    window->btNew->trigger();
    EXPECT_EQ(messages.Texts(), QStringList{kNoRestsText});
    EXPECT_EQ(TreeTexts(*window), tree);
    EXPECT_FALSE(window->Modified());
}

} // namespace

namespace {

// The list-wide check asks the client dialogs about every owner: an owner
// the dialog refuses is reported with the dialog's text, named after him; a
// list where each owner appears once hears nothing of the kind.
TEST_F(O62OwnerList, TheCheckReportsWhatTheClientDialogsRefuse)
{
    // The expected text stops at the opening quote, so the name of the folder is left out of the
    // comparison.
    const struct
    {
        const char* what;
        QString category;
        TO62Destination destination;
        QStringList codes;
        QString expected; // empty: no duplicate reported
    } cases[] = {
        {"an owner added twice", QStringLiteral("ADD"), o62dNew, {QStringLiteral("C1"), QStringLiteral("C1")},
         QStringLiteral("Клиент C1 (A1). Владелец неоднократно указан в папке \"")},
        {"an owner removed twice", QStringLiteral("DEL"), o62dChange, {QStringLiteral("D1"), QStringLiteral("D1")},
         QStringLiteral("Клиент D1 (A1). Владелец неоднократно указан в папке \"")},
        {"two owners added once each", QStringLiteral("ADD"), o62dNew, {QStringLiteral("C1"), QStringLiteral("C2")},
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case, so owners of an earlier one cannot count as duplicates in
        // this one.
        const int docId = AddDocument(QStringLiteral("ORDER"));
        const int list = AddList(docId, c.category);
        // The same code twice gives two rows with different ids and the same account 'A1', which
        // is what makes them duplicates. C1 and C2 share the account but not the code.
        for (const QString& code : c.codes)
            AddShareholder(list, code, c.category);
        m_doc = std::make_unique<TDBOrder62>(docId);
        m_doc->SetDestination(c.destination);
        SetCurrentDBOrder62(m_doc.get());
        TfrmO62_OwnerList window;
        OrderSyntaxChecker().BeginChecking();
        const bool passed = window.CheckOnly();
        QStringList duplicates;
        // Keeps the duplicate complaints alone: these sparse rows can raise other issues that this
        // test does not look at.
        for (const auto& e : OrderSyntaxChecker().ListError())
            if (e.Description.contains(QStringLiteral("неоднократно указан")))
                duplicates << e.Description;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(duplicates.isEmpty()) << duplicates.join(QLatin1Char('|')).toStdString();
            // For the list without duplicates the result of the check is not tested, as other
            // issues may still fail it.
            continue;
        }
        EXPECT_FALSE(passed);
        // Each of the two rows is refused for the other.
        ASSERT_EQ(duplicates.size(), 2) << duplicates.join(QLatin1Char('|')).toStdString();
        for (const QString& text : duplicates)
            EXPECT_TRUE(text.startsWith(c.expected)) << text.toStdString();
    }
}

} // namespace
