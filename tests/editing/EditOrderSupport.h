/*
 * Lets the editing tests run a real order window on a test database, with two simple pages, a fake
 * main window and message boxes answered in advance. A test adds a row with AddOrder, opens it
 * with Open and steers the second page through static switches. SetUp registers the pages under
 * the names that OrderDescriptor writes to order_views, and that is how a descriptor row leads to
 * a page object. The switches and the page registry outlive a single test, so SetUp resets the
 * former and looks into the latter before registering.
 */
#pragma once

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/ports/MainWindowActions.h"
#include "editing/window/BaseOrderView.h"
#include "editing/window/EditOrder.h"
#include "editing/window/EditOrderRuler.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"

#include "../documents/DocumentsTestSupport.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// What the test pages do, set by each test (reset before it).
struct TestPageKnobs
{
    // The three fail and error switches act on the second page alone, so a test can watch what a
    // failure there does to the healthy first page.
    static inline bool failValidCheck = false;
    static inline QString validText;
    static inline bool failUpdate = false;
    static inline bool reportError = false;
    // Copied in the second page's constructor, so it must be set before the page is created. The
    // switches above are read when a hook runs and may change while the window is open.
    static inline QVector<int> secondPageMenu;
    // Filled by the pages, not by a test. An entry is the page's prefix plus the action's object
    // name, so the list shows who was told and in what order.
    static inline QStringList directoryChanges;

    static void Reset()
    {
        failValidCheck = false;
        validText.clear();
        failUpdate = false;
        reportError = false;
        secondPageMenu.clear();
        directoryChanges.clear();
    }
};

// The first page: the order's registration number in an edit.
class TestFirstPage : public TfrmBaseOrderView
{
public:
    TestFirstPage()
    {
        auto* form = new QFormLayout(RzPanel1());
        regNumber = new QLineEdit(RzPanel1());
        regNumber->setObjectName(QStringLiteral("ed_reg_n"));
        form->addRow(QStringLiteral("Регистрационный номер"), regNumber);
        form->addRow(QStringLiteral("Депонент"), new QLineEdit(QStringLiteral("DEP000000001"), RzPanel1()));
    }
    static bool VisibleForThisDoc(int) { return true; }

    void OpenBodyOrder(int docId) override
    {
        TfrmBaseOrderView::OpenBodyOrder(docId);
        TabName = QStringLiteral("Реквизиты");
        // Filled after the base call, so the edit starts with the reg_n stored for this document.
        regNumber->setText(tblOrder().FieldByName(QStringLiteral("reg_n")).AsString());
    }
    void OnDirectoryChanged(QObject* action) override
    {
        TestPageKnobs::directoryChanges << QStringLiteral("first:") + action->objectName();
    }
    // The user types a new number.
    void Type(const QString& text)
    {
        // Nothing in this class links the edit to the table, so the value is also put into
        // tblOrder by hand. After Post the page counts as modified, while the database keeps the
        // old number until a save.
        regNumber->setText(text);
        tblOrder().Edit();
        tblOrder().FieldByName(QStringLiteral("reg_n")).SetAsString(text);
        tblOrder().Post();
    }

    QLineEdit* regNumber = nullptr;
};

// The second page: its validity test, its write and its check fail when told.
class TestSecondPage : public TfrmBaseOrderView
{
public:
    TestSecondPage()
    {
        EnabledMenuItemsArray = TestPageKnobs::secondPageMenu;
        auto* form = new QFormLayout(RzPanel1());
        form->addRow(QStringLiteral("Примечание"), new QLineEdit(QStringLiteral("без примечаний"), RzPanel1()));
        // A block with a list under it, as order pages have their bases.
        auto* block = new QGroupBox(QStringLiteral("Основания"), RzPanel1());
        list = new QTableView(block);
        (new QVBoxLayout(block))->addWidget(list);
        form->addRow(block);
    }
    static bool VisibleForThisDoc(int) { return true; }

    void OpenBodyOrder(int docId) override
    {
        TfrmBaseOrderView::OpenBodyOrder(docId);
        TabName = QStringLiteral("Дополнительно");
    }
    bool ValidCheck(QString& text) override
    {
        if (!TestPageKnobs::failValidCheck)
            return true;
        // The text is written on refusal alone; on success the caller's string stays as it came.
        text = TestPageKnobs::validText;
        return false;
    }
    void UpdateEdit() override
    {
        // Thrown ahead of the base write, so nothing of this page is stored. With this page listed
        // second, a test can see whether the first page's write is taken back.
        if (TestPageKnobs::failUpdate)
            throw Exception(QStringLiteral("Сбой записи второй закладки"));
        TfrmBaseOrderView::UpdateEdit();
    }
    TErrorType SyntaxCheck(int docId) override
    {
        if (TestPageKnobs::reportError)
            AddError(QStringLiteral("Не заполнено примечание"), nullptr);
        return TfrmBaseOrderView::SyntaxCheck(docId);
    }
    void OnDirectoryChanged(QObject* action) override
    {
        TestPageKnobs::directoryChanges << QStringLiteral("second:") + action->objectName();
    }

    // Kept for the scrolling test, which reaches the block around the list through its parent.
    QTableView* list = nullptr;
};

// The main window's side as a test sees it: a few directory actions, the
// directory update behind its separator, and what the window asked.
class FakeMainWindowActions final : public IMainWindowActions
{
public:
    FakeMainWindowActions()
    {
        for (const char* name : {"acSyntaxCheck", "acEditDone", "acCreateAgrOrder"})
            Add(name);
        // An item is an action, a tag and a visibility flag; a null action is a separator.
        // acDirCurrencies is off by its own flag, while the last two are on here and must be
        // hidden by the window because of kDirectoryUpdateTag.
        items = {{Add("acDirClients"), 9, true},
                 {Add("acDirSecurity"), 1, true},
                 {nullptr, 0, true},
                 {Add("acDirCurrencies"), 3, false},
                 {nullptr, kDirectoryUpdateTag, true},
                 {Add("acUpdateDictionaries"), kDirectoryUpdateTag, true}};
        // Installed last, when the actions and items exist, so that nobody is handed a half-built
        // menu.
        m_previous = SetMainWindowActions(this);
    }
    // Puts back whatever was installed before, so nested fakes must end in reverse order of
    // creation.
    ~FakeMainWindowActions() override { SetMainWindowActions(m_previous); }

    // The pointer is borrowed and dies with this object; an unknown name gives null.
    QAction* Action(const QString& name) override
    {
        for (const auto& action : m_actions)
            if (action->objectName() == name)
                return action.get();
        return nullptr;
    }
    QList<TDirectoryMenuItem> DirectoryMenuItems() override { return items; }
    void RefreshDocActions(int docId) override { refreshed << docId; }
    void UpdateDirectoryActions(bool onMenu) override { updated << onMenu; }

    QList<TDirectoryMenuItem> items;
    QList<int> refreshed;
    QList<bool> updated;
    QStringList triggered;

private:
    QAction* Add(const char* name)
    {
        auto action = std::make_unique<QAction>(QString::fromUtf8(name));
        action->setObjectName(QString::fromLatin1(name));
        // The lambda keeps the bare name pointer, which stays valid because Add is given string
        // literals. It also uses triggered, which outlives the actions since m_actions is declared
        // later and destroyed first.
        QObject::connect(action.get(), &QAction::triggered, [this, name] { triggered << QString::fromLatin1(name); });
        m_actions.push_back(std::move(action));
        return m_actions.back().get();
    }

    // Held by pointer so that the addresses handed out by Add survive the growth of the vector.
    std::vector<std::unique_ptr<QAction>> m_actions;
    IMainWindowActions* m_previous = nullptr;
};

// A fresh copy of the database with an order type of the test's own whose
// descriptor lists the two test pages, the tester allowed to create documents,
// the message boxes answered by the test and the main window faked.
class EditOrderTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp simply returns here, so it has to be asked for
        // before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_messages = std::make_unique<ScopedMessageService>(messages);
        TestPageKnobs::Reset();
        TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
        // The registry may already hold the pages from an earlier test; the first name answers for
        // the pair.
        if (!registry.FindEditor(QStringLiteral("test_first"))) {
            registry.RegisterEditor<TestFirstPage>(QStringLiteral("test_first"));
            registry.RegisterEditor<TestSecondPage>(QStringLiteral("test_second"));
        }
        // The permission is added if missing, then found by its code and granted to the tester.
        // Without the grant an order in EDIT opens read-only.
        Exec(QStringLiteral("insert into s_permissions (code, name) select 'CREATE', 'CREATE' "
                            "where not exists (select 1 from s_permissions where code = 'CREATE');"
                            "insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                            "where code = 'CREATE'")
                 .arg(userId));
        descId = OrderDescriptor(QStringLiteral("ZT01"), {QStringLiteral("test_first"), QStringLiteral("test_second")});
        OrderSyntaxChecker().BeginChecking();
    }

    void TearDown() override
    {
        // The window held by the ruler goes first, while the database and the message recorder are
        // still in place. After a skipped SetUp m_messages is null and its reset does nothing.
        EditOrderRulerInstance().FreeEditOrder();
        OrderSyntaxChecker().FreeErrorListWindow();
        m_messages.reset();
        DocumentsTest::TearDown();
    }

    // A new active descriptor of the order type listing the pages in order.
    int OrderDescriptor(const QString& orderType, const QStringList& pages)
    {
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('%1', 'Тестовое поручение') "
                            "on conflict do nothing")
                 .arg(orderType));
        // The new id is one above the highest. The maximum of an empty table is null, so this
        // counts on a descriptor being there already.
        const int id = Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, "
                                             "body_table, isactive) select max(order_desc_id) + 1, '%1', 'orders', 'Y' "
                                             "from order_descriptors returning order_desc_id")
                                  .arg(orderType))
                           .toInt();
        // page_number starts at 1 while the window counts from 0: test_second is stored as 2 and
        // found at index 1. An empty list writes no rows and gives a window without pages.
        for (int i = 0; i < pages.size(); ++i)
            Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, '%2', %3)")
                     .arg(id)
                     .arg(pages[i])
                     .arg(i + 1));
        return id;
    }

    // An order of the test's type with its body row.
    int AddOrder(const QString& status = QStringLiteral("EDIT"), int orderDescId = 0)
    {
        const int doc = AddDocument(QStringLiteral("ORDER"), status, QStringLiteral("WORK"), QStringLiteral("17"));
        // An orderDescId of 0 means the fixture's own descriptor. Tests rely on the number 17
        // above and on R-1 as the value before a change.
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, reg_n) values (%1, %2, 'R-1')")
                 .arg(doc)
                 .arg(orderDescId ? orderDescId : descId));
        return doc;
    }

    // Reads the database and not the window, so it tells what was really saved.
    QString RegNumber(int doc) { return Scalar(QStringLiteral("select reg_n from orders where doc_id = %1").arg(doc)).toString(); }

    int ChangeEvents(int doc)
    {
        return Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CHANGE'").arg(doc))
            .toInt();
    }

    // The caller owns this window and the ruler knows nothing of it, so a test can still inspect
    // it after it was closed.
    std::unique_ptr<TfrmEditOrder> Open(int doc)
    {
        auto window = std::make_unique<TfrmEditOrder>();
        window->EditOrder(doc);
        return window;
    }

    // The cast is unchecked: it holds for a descriptor whose first page is test_first.
    static TestFirstPage& First(const TfrmEditOrder& w) { return static_cast<TestFirstPage&>(*w.Pages()->GetItem(0)); }
    static TfrmBaseOrderView& Second(const TfrmEditOrder& w) { return *w.Pages()->GetItem(1); }

    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    // Declared ahead of m_messages, so the recorder outlives the redirection that uses it.
    RecordingMessageService messages;
    FakeMainWindowActions mainWindow;
    int descId = 0;

private:
    std::unique_ptr<ScopedMessageService> m_messages;
};
