// The registration page in the program's edit window: the program registers
// it, the window opens it as the order's first tab and saves the outgoing
// number and date into the order and into the document list in one save, or
// refuses the save with the page's reason and writes nothing.
#include "../documents/CountersTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/ports/MainWindowActions.h"
#include "editing/window/EditOrder.h"
#include "editing/window/EditOrderRuler.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-accounts/OrderAccountPages.h"
#include "pages/orders-accounts/OrderRegView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <memory>

namespace {

// The main window's side, with no actions: the edit window asks it and is told nothing.
class NoMainWindowActions final : public IMainWindowActions
{
public:
    // Installs itself and keeps the previous object, which the destructor puts back. Nested
    // instances must therefore end in reverse order.
    NoMainWindowActions() : m_previous(SetMainWindowActions(this)) {}
    ~NoMainWindowActions() override { SetMainWindowActions(m_previous); }
    QAction* Action(const QString&) override { return nullptr; }
    QList<TDirectoryMenuItem> DirectoryMenuItems() override { return {}; }
    void RefreshDocActions(int) override {}
    void UpdateDirectoryActions(bool) override {}

private:
    IMainWindowActions* m_previous;
};

// Runs the real edit window on orders written by SQL. SetUp prepares one order type with a single
// registration page, AddOrder makes documents of it, and the tests compare what Save reports and
// what Row reads back from the database.
class OrderRegViewWindowTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        // From here until TearDown resets it, the program's messages are recorded in messages
        // instead of being shown.
        m_messages = std::make_unique<ScopedMessageService>(messages);
        RegisterOrderAccountPages();
        // The permission is added only if its code is missing, because the grant below selects by
        // code and would insert one row for each match.
        Exec(QStringLiteral("insert into s_permissions (code, name) select 'CREATE', 'CREATE' "
                            "where not exists (select 1 from s_permissions where code = 'CREATE');"
                            "insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                            "where code = 'CREATE'")
                 .arg(userId));
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('T10', 'Тестовое поручение') "
                            "on conflict do nothing"));
        descId = Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                                       "select max(order_desc_id) + 1, 'T10', 'orders', 'Y' from order_descriptors "
                                       "returning order_desc_id"))
                     .toInt();
        // Ties the registration page to the new descriptor as page 1, which the window holds as
        // item 0, the one Page() takes.
        Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, 'regform', 1)")
                 .arg(descId));
        // Differs from both party codes AddOrder writes, KVB000000000 and TST000000001.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
        OrderSyntaxChecker().BeginChecking();
    }

    void TearDown() override
    {
        // The edit order and the error list go while messages are still recorded, and the base
        // TearDown comes last. This also runs after a skipped SetUp, when m_messages is still null
        // and reset does nothing.
        EditOrderRulerInstance().FreeEditOrder();
        OrderSyntaxChecker().FreeErrorListWindow();
        m_messages.reset();
        CountersDocumentsTest::TearDown();
    }

    // An order of the type numbered and dated as given; its id.
    int AddOrder(const QString& number, const QString& created)
    {
        // The number goes into both the document list and the order, but created goes into the
        // order alone; the list date is the one AddDocument gives, 01.03.2024 10:00.
        const int doc = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), number);
        // Number and date are pasted between quotes as they are, so they must contain no
        // apostrophe.
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id, createdate, deposit_c, contrag_c, "
                            "execute_dt, expirat_dt) values (%1, %2, '%3', timestamp '%4', 'KVB000000000', "
                            "'TST000000001', timestamp '2026-12-01 09:00:00', timestamp '2026-12-05 18:00:59')")
                 .arg(doc)
                 .arg(descId)
                 .arg(number, created));
        return doc;
    }

    // The list number and date, then the order's number, as one text such as "N1 01.03.2024 10:00
    // / N1". Seconds are left out, and a null in any part makes the whole text null.
    QString Row(int doc)
    {
        return Scalar(QStringLiteral("select d.doc_num || ' ' || to_char(d.doc_date, 'DD.MM.YYYY HH24:MI') || ' / ' || "
                                     "o.contr_d_id from documents d join orders o on o.doc_id = d.doc_id "
                                     "where d.doc_id = %1")
                          .arg(doc))
            .toString();
    }

    // Needs a window on which EditOrder has been called. The cast to a reference throws
    // std::bad_cast if the first tab is another kind of page, so a wrong page can't go unnoticed.
    static TfrmOrderRegView& Page(const TfrmEditOrder& window)
    {
        return dynamic_cast<TfrmOrderRegView&>(*window.Pages()->GetItem(0));
    }

    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    RecordingMessageService messages;
    // A member, so it is installed before SetUp and removed after TearDown, and covers the whole
    // life of the edit window.
    NoMainWindowActions mainWindow;
    int descId = 0;

private:
    // Declared after messages and so destroyed before it, which keeps the recorder alive for as
    // long as it is in use.
    std::unique_ptr<ScopedMessageService> m_messages;
};

TEST_F(OrderRegViewWindowTest, SavingWritesTheNumberAndDateIntoTheOrderAndTheDocumentList)
{
    const int doc = AddOrder(QStringLiteral("N1"), QStringLiteral("2026-12-01 10:00:00"));
    TfrmEditOrder window;
    window.EditOrder(doc);
    TfrmOrderRegView& page = Page(window);
    EXPECT_EQ(page.TabName, QStringLiteral("Рег. форма"));
    // The apostrophe shows that the number is saved as data in both tables and does not end a
    // quoted SQL text.
    page.tblOrder().FieldByName(QStringLiteral("CONTR_D_ID")).SetAsString(QStringLiteral("N'2"));
    page.tblOrder().FieldByName(QStringLiteral("CREATEDATE")).SetAsDateTime(QDateTime(QDate(2026, 12, 2), QTime(11, 5)));
    EXPECT_TRUE(window.Save(true)) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // Before the save this read "N1 01.03.2024 10:00 / N1", so the list number, the list date and
    // the order's number must all have changed.
    EXPECT_EQ(Row(doc), QStringLiteral("N'2 02.12.2026 11:05 / N'2"));
}

// The outgoing number shows all of its 16 characters, the widest ones too.
TEST_F(OrderRegViewWindowTest, TheOutgoingNumberShowsItsSixteenCharactersWhole)
{
    const int doc = AddOrder(QStringLiteral("WWWWWWWWWWWWWWWW"), QStringLiteral("2026-12-01 10:00:00"));
    TfrmEditOrder window;
    window.EditOrder(doc);
    window.show();
    // The field has its final width only once the window is laid out and on screen, so measuring
    // waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto* number = Page(window).findChild<QLineEdit*>(QStringLiteral("ed_contr_d_id"));
    ASSERT_TRUE(number);
    // Ties the sample to the limit: sixteen W's fill the field exactly, and a changed limit stops
    // the test here.
    ASSERT_EQ(number->maxLength(), 16);
    EXPECT_EQ(number->text(), QStringLiteral("WWWWWWWWWWWWWWWW"));
    QStyleOptionFrame frame;
    frame.initFrom(number);
    // The style gives the area left for text inside the frame, which is narrower than the widget
    // itself; the text's advance in the field's own font must fit into it.
    const QRect text = number->style()->subElementRect(QStyle::SE_LineEditContents, &frame, number);
    EXPECT_LE(number->fontMetrics().horizontalAdvance(number->text()), text.width());
    window.hide();
}

// Both orders have the same creation date, so renaming N2 to N1 makes the pair of number and date
// a duplicate.
TEST_F(OrderRegViewWindowTest, ATakenNumberStopsTheSaveAndWritesNothing)
{
    AddOrder(QStringLiteral("N1"), QStringLiteral("2026-12-01 10:00:00"));
    const int doc = AddOrder(QStringLiteral("N2"), QStringLiteral("2026-12-01 10:00:00"));
    TfrmEditOrder window;
    window.EditOrder(doc);
    Page(window).tblOrder().FieldByName(QStringLiteral("CONTR_D_ID")).SetAsString(QStringLiteral("N1"));
    EXPECT_FALSE(window.Save(true));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Документ невозможно сохранить.\r"
                                                         "Номер и дата формирования документа должны быть уникальны")});
    // Neither number changed, and the list still has the date from AddDocument, not the order's
    // 01.12.2026.
    EXPECT_EQ(Row(doc), QStringLiteral("N2 01.03.2024 10:00 / N2"));
}

// "Изменить статус" on a registered order 16 asks for the other status
// through a new order 530, which is opened next (and dropped when its
// editing is given up).
TEST_F(OrderRegViewWindowTest, ChangingTheStatusMakesAnOrder530AndOpensItNext)
{
    const int desc16 = Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, "
                                             "isactive) select max(order_desc_id) + 1, '16', 'orders', 'Y' "
                                             "from order_descriptors returning order_desc_id"))
                           .toInt();
    // Switches off the other descriptors of type 16, leaving the new one as the active one, and
    // gives it the registration page.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '16' and order_desc_id <> %1;"
                        "insert into order_views (order_desc_id, editor_uid, page_number) values (%1, 'regform', 1);"
                        "insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                        "select max(order_desc_id) + 1, '530', 'orders', 'Y' from order_descriptors "
                        "where not exists (select 1 from order_descriptors where order_type_id = '530' and isactive = 'Y')")
             .arg(desc16));
    // Written by hand because AddOrder makes an EDIT document of type T10 without registration
    // data. This one is accepted, registered as R-16 and has the status NEWM.
    const int doc = AddDocument(QStringLiteral("ORDER"), QStringLiteral("ACCEPT"), QStringLiteral("WORK"), QStringLiteral("S1"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id, createdate, deposit_c, contrag_c, reg_n, "
                        "reg_dt, ord_stat) values (%1, %2, 'S1', timestamp '2026-12-01 10:00:00', 'KVB000000000', "
                        "'TST000000001', 'R-16', timestamp '2026-12-02 12:00:00', 'NEWM')")
             .arg(doc)
             .arg(desc16));
    // The highest id before the click; a higher one afterwards is taken as the document the button
    // made.
    const int before = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    TfrmEditOrder window;
    window.EditOrder(doc);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("ChangeOrderStatusButton"));
    ASSERT_NE(button, nullptr);
    // A click on a disabled button does nothing, so this is settled first.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    const int made = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    ASSERT_GT(made, before) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // The new order must point to the registration number R-16 and the type 16 of the first one,
    // and ask for PREA in place of its NEWM.
    EXPECT_EQ(Scalar(QStringLiteral("select o.num_ord_mod || ' ' || o.oper_cod || ' ' || p.param_value from order530 o "
                                    "join order530_param_value_rel p on p.doc_id = o.doc_id where o.doc_id = %1")
                         .arg(made))
                  .toString(),
              QStringLiteral("R-16 16 PREA"));
    // Start values that differ from the expected ones, so the checks below pass only if
    // GetNextDocId fills both.
    int next = 0;
    bool dropIfCancelled = false;
    ASSERT_TRUE(GetAfterItOpenDoc().NecessaryOpenDoc());
    GetAfterItOpenDoc().GetNextDocId(next, dropIfCancelled);
    EXPECT_EQ(next, made);
    EXPECT_TRUE(dropIfCancelled);
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
