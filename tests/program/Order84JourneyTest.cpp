// The blocking order 84 through InstallProgram(): no update gives it a
// descriptor, so the installation's own (as a participant's directories hold
// it) puts it on the second version's page. It is made from the new-order
// dialog, its account and blockings typed, its lists of account types and
// depositors filled through the list and line dialogs, checked and saved.
// Bad input: a lifted blocking without its basis shows its texts on the
// basis's edits, and a save failing at the lists keeps the order, its body
// and its lists as they were.
#include "OrderJourney.h"

#include "editing/controls/CodeEdit.h"
#include "editing/frames/DepAccSec.h"
#include "editing/window/TabLine.h"
#include "editing/window/TabsList.h"
#include "pages/orders-accounts/OrderTabsPage.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kDescriptor84 = 984;

class Order84Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("84"), QStringLiteral("Поручение на блокировку операций"));
        // What an installation holds for the order: its descriptor over the
        // body table with the edit window's pages (the second version's page
        // in place of the order page), the blocking codes with their reasons
        // and the kinds of sections.
        Exec(QStringLiteral(
                 "create temporary table t84_descriptor as select * from order_descriptors where order_desc_id = 56;"
                 "update t84_descriptor set order_desc_id = %1, order_type_id = '84', body_table = 'order84', "
                 "isactive = 'Y', xml_template_id = null, xml_print_template_id = null, xml_schema_id = null, "
                 "print_form_id = null;"
                 "insert into order_descriptors select * from t84_descriptor;"
                 "drop table t84_descriptor;"
                 "insert into order_views (order_desc_id, editor_uid, page_number) values "
                 "(%1, 'regform', 0), (%1, '84_2', 1), (%1, 'reports', 2), (%1, 'history', 3), (%1, 'files', 4);"
                 "insert into display_values (group_id, field_name, field_value, display_value) values "
                 "('permit_oper', 'permit_oper', '1', 'Заблокировать'), "
                 "('permit_oper', 'permit_oper', '2', 'Снять блокировку'), "
                 "('permit_oper', 'permit_oper', '3', 'Без изменений');"
                 "insert into o_permit_oper (permit_oper, description) values ('R1', 'Арест'), ('R2', 'Залог')")
                 .arg(kDescriptor84));
    }

    static QString Stored(int doc)
    {
        return QStringLiteral("select concat_ws('/', b.person_c, b.depo_acc_c, b.permit_oper_da, b.rule_code_da, "
                              "b.permit_oper_ns, b.rule_code_ns, b.permit_oper, b.rule_code, (select string_agg("
                              "t.tab_type || ':' || t.tab_value, ',' order by t.tab_type, t.tab_value) from o84_tabs t "
                              "where t.doc_id = b.doc_id)) from order84 b where b.doc_id = %1")
            .arg(doc);
    }

    QString Rows(int doc)
    {
        return Column(QStringLiteral("select concat_ws(' | ', (select json_agg(o)::text from orders o where "
                                     "o.doc_id = %1), (select json_agg(b)::text from order84 b where b.doc_id = %1), "
                                     "(select json_agg(t order by t.tab_id)::text from o84_tabs t where t.doc_id = %1))")
                          .arg(doc));
    }

    // A line added to the page's list through the list dialog and the line
    // dialog, the line's code typed and both closed with OK; the list's
    // caption, or why it was not added.
    static QString AddedToList(TfrmOrderTabsPage& page, const char* button, const char* editor, const QString& code)
    {
        QString shown = QStringLiteral("(the list did not open)");
        Answered<TformTabsList>(
            [&](TformTabsList& list) {
                shown = list.windowTitle();
                const bool lineOpened = Answered<TformTabLine>(
                    [&](TformTabLine& line) {
                        Type(*line.findChild<TCodeEdit*>(QString::fromLatin1(editor)), code);
                        line.btOk->click();
                        QApplication::processEvents();
                    },
                    [&] { list.bt_Add->click(); });
                if (!lineOpened)
                    shown = QStringLiteral("(the line dialog did not open)");
                list.btOk->click();
                QApplication::processEvents();
            },
            [&] { page.findChild<QPushButton*>(QString::fromLatin1(button))->click(); });
        return shown;
    }

    // The account and the three blockings as the user types them.
    static void Fill(TfrmOrderTabsPage& page, const char* account, const char* blocking, const char* reason)
    {
        auto* frame = page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"));
        ASSERT_NE(frame, nullptr);
        Type(*frame->ceDeponent, QStringLiteral("T10DEP1"));
        Type(*frame->ceAccount, QString::fromLatin1(account));
        Type(*page.Control<TDBCodeEdit>(QStringLiteral("edPermitOperDa")), QString::fromLatin1(blocking));
        Type(*page.Control<TDBCodeEdit>(QStringLiteral("edRuleCodeDa")), QString::fromLatin1(reason));
        Type(*page.Control<TDBCodeEdit>(QStringLiteral("edPermitOperNs")), QStringLiteral("3"));
        Type(*page.Control<TDBCodeEdit>(QStringLiteral("edPermitOper")), QStringLiteral("3"));
    }
};

TEST_F(Order84Journey, TheBlockingIsMadeWithItsListsCheckedAndSaved)
{
    const int before = LastDocId();
    QString pageId;
    QString defaultBlocking;
    QStringList names;
    QStringList lists;
    QStringList checked;
    QStringList errorLines;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("84"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrderTabsPage>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            defaultBlocking = page->Control<TDBCodeEdit>(QStringLiteral("edPermitOperDa"))->Text();
            Fill(*page, "MS0000000011", "1", "R1");
            for (const char* name : {"edPermitOperDaName", "edRuleCodeDaName", "edPermitOperNsName"})
                names << page->Control<QLineEdit>(QString::fromLatin1(name))->text();
            lists << AddedToList(*page, "btAccTypes", "edAccType", QStringLiteral("S"))
                  << AddedToList(*page, "btDeponents", "edDeponent", QStringLiteral("T10DEP1"));
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order84-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
    });
    const int docId = LastDocId();
    ASSERT_GT(docId, before);
    EXPECT_EQ(pageId, QStringLiteral("84_2"));
    // The first blocking code of the list is the new order's.
    EXPECT_EQ(defaultBlocking, QStringLiteral("1"));
    // Each code shows its name beside it.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Заблокировать"), QStringLiteral("Арест"),
                                  QStringLiteral("Без изменений")}));
    EXPECT_EQ(lists, (QStringList{QStringLiteral("Типы счетов"), QStringLiteral("Депоненты")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(docId)), QStringLiteral("T10DEP1/MS0000000011/1/R1/3/3/AT:S,DC:T10DEP1"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)),
              QString::number(kDescriptor84));
}

TEST_F(Order84Journey, ALiftedBlockingAsksForItsBasisAndAFailedSaveKeepsTheListsAndTheOrder)
{
    QStringList lifted;
    QString before;
    QString afterFailed;
    bool openAfterFailure = false;
    const int docId = AddOrder(kDescriptor84, QStringLiteral("J-84-BAD"));
    Exec(QStringLiteral("insert into order84 (doc_id, person_c, depo_acc_c, permit_oper_da, rule_code_da, "
                        "permit_oper_ns, permit_oper) values (%1, 'T10DEP1', 'MS0000000011', '1', 'R1', '3', '3');"
                        "insert into o84_tabs (doc_id, tab_id, tab_type, tab_value) values (%1, 84001, 'AT', 'S')")
             .arg(docId));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrderTabsPage>(edit);
            ASSERT_NE(page, nullptr);
            // Lifting the account's blocking wants the lifted blocking's basis.
            Fill(*page, "MS0000000011", "2", "R2");
            lifted = CheckedAt(edit);

            // A save the database refuses at the lists: the window stays open
            // and nothing is stored.
            AddedToList(*page, "btDeponents", "edDeponent", QStringLiteral("T10DEP2"));
            Exec(QStringLiteral(
                "create function o84_tabs_refuse() returns trigger language plpgsql as $$ begin raise exception "
                "'o84_tabs refused'; end $$;"
                "create trigger o84_tabs_refuse before insert on o84_tabs for each row execute function "
                "o84_tabs_refuse()"));
            Type(*page->Control<TDBCodeEdit>(QStringLiteral("edPermitOperDa")), QStringLiteral("1"));
            journeyMessages.Answer(IDOK);
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            afterFailed = Rows(docId);
            Exec(QStringLiteral("drop trigger o84_tabs_refuse on o84_tabs; drop function o84_tabs_refuse()"));
            journeyMessages.Answer(IDNO); // the changes are not saved
            edit.reject();
        });
    });
    EXPECT_EQ(lifted, (QStringList{
                          QStringLiteral("Обязательное поле 'Дата основания снимаемой блокировки' должно быть "
                                         "заполнено @ edDocDtOff/gbBaseOff"),
                          QStringLiteral("Обязательное поле 'Номер основания снимаемой блокировки' должно быть "
                                         "заполнено @ edDocNoOff/gbBaseOff"),
                      }));
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(afterFailed, before);
    EXPECT_EQ(Rows(docId), before);
}

} // namespace
