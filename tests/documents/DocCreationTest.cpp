/*
 * Checks against a real database how documents are created, copied, replaced, cancelled and
 * erased, and which rows, counter values and journal entries remain after success, refusal or
 * failure. A test plants its source rows, calls the manager or one of the detail copy functions,
 * and reads the outcome back by SQL. Dialogs, the edit window and the owner lists are fakes that
 * record their calls, so the tests can also tell which step was reached. New rows are often found
 * by ids above the source's, which is why the source is made last before the call.
 */
#include "core/data/DBLib.h"
#include "core/text/FormatText.h"
#include "documents/manager/DocManager.h"
#include "documents/manager/OrderDetailCopies.h"
#include "documents/ports/OrderEditorFactory.h"
#include "fakes/FakeUnloaderRegistry.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"
#include "PortFakes.h"
#include "fakes/FakeNewDocDialogs.h"

#include <gtest/gtest.h>

namespace {

// The helpers build orders directly by SQL, without the manager, so a test of copying or erasing
// does not depend on the code that creates orders.
class DocCreationTest : public CreatingDocManagerTest
{
protected:
    // An order of the type in its active descriptor with a registration.
    int AddTypedOrder(const QString& orderType, const QString& number = QStringLiteral("7"))
    {
        const int docId = AddDocument(QStringLiteral("ORDER"), QStringLiteral("ACCEPT"), QStringLiteral("WORK"), number);
        // The number ends up in three places: doc_num, contr_d_id and, with a prefix, reg_n. For
        // 44 the order gets contr_d_id 44 and reg_n R-44, registered on 2024-03-02. It stands
        // inside quotes, so it must not hold a bare apostrophe.
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "reg_n, reg_dt) values (%1, %2, 'KVB000000000', 'MC0001', '%3', "
                            "timestamp '2024-03-01 10:00:00', 'R-%3', timestamp '2024-03-02 00:00:00')")
                 .arg(docId)
                 .arg(ActiveDescriptor(orderType))
                 .arg(number));
        return docId;
    }

    int Count(const QString& table, const QString& where)
    {
        return Scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }

    // The highest id above `before`, or -1 when there is none. Called with the newest id it gives
    // -1, and the same -1 after a refused call shows that nothing was added.
    int NewDocument(int before)
    {
        return Scalar(QStringLiteral("select coalesce(max(doc_id), -1) from documents where doc_id > %1").arg(before))
            .toInt();
    }

    // As a member it exists from the construction of the fixture until after the test body has
    // ended.
    NoUnloaders unloaders;
};

// --- creating ---

TEST_F(DocCreationTest, CreatingNeedsTheRightAndAKnownKind)
{
    FakeNewDocDialogs dialogs;
    // The right is tested first and granted again right after, because the unknown kind is
    // reported only to a user who may create documents.
    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    EXPECT_FALSE(manager.CreateNewDoc(dtOrder, ttNone, dteOrder));
    EXPECT_EQ(manager.LastError(), QStringLiteral("У Вас нет прав для совершения этой операции."));
    Grant({"CREATE"});
    EXPECT_FALSE(manager.CreateNewDoc(dtReport, ttNone, dteOrder));
    EXPECT_EQ(manager.LastError(), QStringLiteral("Неизвестный тип документа"));
    // Both refusals came before the dialog was even built.
    EXPECT_TRUE(dialogs.calls.isEmpty());

    // A cancelled dialog has made nothing and is not asked for its number.
    dialogs.cancel = true;
    EXPECT_FALSE(manager.CreateNewDoc(dtPattern, ttNone, dteOrder));
    // A template asks the dialog for dtePattern although the caller passed dteOrder. The list ends
    // with Execute, so no RollBackCount followed the cancelled dialog.
    EXPECT_EQ(dialogs.calls, (QStringList{QStringLiteral("NewOrder %1").arg(int(dtePattern)), QStringLiteral("Execute")}));
}

TEST_F(DocCreationTest, ANewOrderWhoseEditingIsCancelledLeavesNothing)
{
    FakeNewDocDialogs dialogs;
    const int format = ActiveDescriptor(QStringLiteral("26"));
    int created = -1;
    // Plays the user who confirms the dialog: it writes the order and returns its id. The id is
    // known only here, so this is also the place to tell the edit window to report that order as
    // cancelled.
    dialogs.create = [&] {
        created = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(created).arg(format));
        editWindow.cancelled = {created};
        return created;
    };
    // A recognisable id, so that the check below can tell a restored current document from one
    // that was cleared or moved.
    SetCurrentDocID(5);
    EXPECT_FALSE(manager.CreateNewDoc(dtOrder, ttNone, dteDirection));
    // The dialog was confirmed and only the editing cancelled, so the dialog is asked to give back
    // the number of the order it made.
    EXPECT_EQ(dialogs.calls, (QStringList{QStringLiteral("NewOrder %1").arg(int(dteDirection)), QStringLiteral("Execute"),
                                          QStringLiteral("RollBackCount %1").arg(created)}));
    EXPECT_EQ(Count(QStringLiteral("documents"), QStringLiteral("doc_id = %1").arg(created)), 0);
    EXPECT_EQ(Count(QStringLiteral("orders"), QStringLiteral("doc_id = %1").arg(created)), 0);
    EXPECT_EQ(CurrentDocID(), 5);

    // Confirmed, the order stays with its creation in the journal.
    dialogs.create = [&] {
        // This time the new id is not added to editWindow.cancelled, so the editing counts as
        // confirmed.
        created = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(created).arg(format));
        return created;
    };
    EXPECT_TRUE(manager.CreateNewDoc(dtOrder, ttNone, dteOrder));
    EXPECT_EQ(CurrentDocID(), created);
    EXPECT_EQ(Count(QStringLiteral("s_change_log"), QStringLiteral("doc_id = %1 and event_id = 'CREATEDOC'").arg(created)),
              1);
}

// A copy stays only when its window opened and was not cancelled; a copy
// whose window cannot be opened (the program without its edit window) goes
// like a cancelled one: no documents row, no body row, its number back.
TEST_F(DocCreationTest, ACopyStaysOnlyWhenItsWindowOpenedAndWasNotCancelled)
{
    // The three ways the copy's window can end. Missing is the one that raises an error; a
    // cancelled window ends quietly and shows only in the rows.
    enum class TWindow { Saved, Cancelled, Missing };
    const struct
    {
        // Each case brings its own order26_sec_id, because the sources of earlier cases stay in
        // the table.
        const char* name;
        TWindow window;
        int detailId;
    } cases[] = {{"saved", TWindow::Saved, 65}, {"cancelled", TWindow::Cancelled, 66},
                 {"no edit window", TWindow::Missing, 67}};
    // Each case copies an order of its own, made after the copies before it.
    const QString missing = QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so that its id is above those of the copies before it. Counting
        // ids greater than the source then finds this case's copy alone.
        const int source = AddTypedOrder(QStringLiteral("26"), QString::fromLatin1(c.name));
        Exec(QStringLiteral("insert into order26_sec (order26_sec_id, doc_id) values (%1, %2)").arg(c.detailId).arg(source));
        const int value = CounterValue(QStringLiteral("ORDER_NUM"));
        editWindow.calls.clear();
        editWindow.cancelled.clear();
        // The id of the copy does not exist until CopyDoc has written it, so the cancellation is
        // set up from inside the open window, which receives the id.
        if (c.window == TWindow::Cancelled)
            editWindow.whileOpen = [&](int docId) { editWindow.cancelled = {docId}; };
        else
            editWindow.whileOpen = {};
        if (c.window == TWindow::Missing)
            SetEditOrderRuler(nullptr);
        SetCurrentDocID(source);
        // CopyDoc answers true for a saved and for a cancelled copy alike. With no window it
        // throws, so the inner expectation is not evaluated and the error text is what gets
        // checked.
        const QString error = ErrorOf([&] { EXPECT_TRUE(manager.CopyDoc(source)); });
        // Connected again before any check, because the next case and its window need it.
        SetEditOrderRuler(&editWindow);

        const int copies = Count(QStringLiteral("documents"), QStringLiteral("doc_id > %1").arg(source));
        const int bodies = Count(QStringLiteral("order26_sec"), QStringLiteral("doc_id > %1").arg(source));
        // The current document stays the source even after a saved copy.
        EXPECT_EQ(CurrentDocID(), source);
        if (c.window == TWindow::Saved) {
            EXPECT_EQ(error, QStringLiteral("(no error)"));
            EXPECT_EQ(copies, 1);
            EXPECT_EQ(bodies, 1);
            // A kept copy uses up one number; in the other two cases the counter must stand where
            // it was.
            EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value + 1);
            // The window was opened once and for the copy, not for the source.
            EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("ViewOrderForm %1").arg(NewDocument(source))});
            continue;
        }
        EXPECT_EQ(error, c.window == TWindow::Missing ? missing : QStringLiteral("(no error)"));
        // The thrown text is also kept in LastError, so a caller can find it either way.
        if (c.window == TWindow::Missing)
            EXPECT_EQ(manager.LastError(), missing);
        EXPECT_EQ(copies, 0);
        EXPECT_EQ(bodies, 0);
        EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value);
    }
}

// The cancelling order and a new order from the dialog reach the edit window
// and, without it, fail there only, leaving nothing behind.
TEST_F(DocCreationTest, WithoutTheEditWindowNewOrdersFailOpeningAndLeaveNothing)
{
    const QString missing = QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе");
    const int source = AddTypedOrder(QStringLiteral("26"), QStringLiteral("44"));
    Exec(QStringLiteral("update order_descriptors set body_table = 'order70' where order_desc_id = %1")
             .arg(ActiveDescriptor(QStringLiteral("70"))));
    const int value = CounterValue(QStringLiteral("ORDER_NUM"));
    // Stays disconnected for both parts of the test. CancelOrder and CreateNewDoc must each get as
    // far as opening the window and fail there.
    SetEditOrderRuler(nullptr);
    EXPECT_EQ(ErrorOf([&] { manager.CancelOrder(source); }), missing);
    EXPECT_EQ(Count(QStringLiteral("documents"), QStringLiteral("doc_id > %1").arg(source)), 0);
    // The cancelling order has its own body table, so its row has to go together with the
    // documents row.
    EXPECT_EQ(Count(QStringLiteral("order70"), QStringLiteral("doc_id > %1").arg(source)), 0);
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value);

    FakeNewDocDialogs dialogs;
    int created = -1;
    // The order is complete before the window is asked for, so there is something to be removed
    // when the opening fails.
    dialogs.create = [&] {
        created = AddTypedOrder(QStringLiteral("26"), QStringLiteral("45"));
        return created;
    };
    EXPECT_EQ(ErrorOf([&] { manager.CreateNewDoc(dtOrder, ttNone, dteOrder); }), missing);
    SetEditOrderRuler(&editWindow);
    // The number of an order from the dialog is given back through the dialog, just as after a
    // cancelled editing.
    EXPECT_EQ(dialogs.calls.last(), QStringLiteral("RollBackCount %1").arg(created));
    EXPECT_EQ(Count(QStringLiteral("documents"), QStringLiteral("doc_id = %1").arg(created)), 0);
    EXPECT_EQ(Count(QStringLiteral("orders"), QStringLiteral("doc_id = %1").arg(created)), 0);
}

// --- detail rows ---

TEST_F(DocCreationTest, MarkupCopiesTakeTheirOwnAgreements)
{
    const int source = AddTypedOrder(QStringLiteral("18/MARK"));
    const int target = AddTypedOrder(QStringLiteral("18/MARK"), QStringLiteral("8"));
    // Markup 101 gets agreements 1011 and 1012, markup 102 gets 1021 and 1022. The code is the id
    // modulo 1000, so they are A11, A12, A21 and A22 and can be matched with their copies. The
    // space after the percent sign keeps the modulo from being read as a place for arg().
    for (int markup : {101, 102}) {
        Exec(QStringLiteral("insert into order18m_markup (order_markup_id, doc_id) values (%1, %2)").arg(markup).arg(source));
        for (int agreement : {1, 2})
            Exec(QStringLiteral("insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) "
                                "values (%1, %2, %3, 'A' || (%1 % 1000))")
                     .arg(markup * 10 + agreement)
                     .arg(markup)
                     .arg(source));
    }
    // New ids are drawn from these counters. The start values lie above the ids planted here, so
    // copies do not collide with their sources; a counter that exists already keeps its value.
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, system) values "
                        "('order_markup_id', 500, 'Y'), ('order_agr_id', 5000, 'Y') on conflict do nothing"));
    // The expected list moves the source's markup ids to the target's. If the copies get 501 and
    // 502, source 102 becomes 102 - 101 + 501 = 502. This relies on the copies taking consecutive
    // ids in the order of their sources.
    InThreadTransaction([&] { CopyOrder18MDetails(source, target); });

    // Every agreement copy points at the copy of its own markup.
    EXPECT_EQ(Column(QStringLiteral("select m.order_markup_id || ':' || a.code from order18m_agr a "
                                    "join order18m_markup m on m.order_markup_id = a.order_markup_id "
                                    "where a.doc_id = %1 order by a.code")
                         .arg(target)),
              Column(QStringLiteral("select (m.order_markup_id - 101 + %2) || ':' || a.code from order18m_agr a "
                                    "join order18m_markup m on m.order_markup_id = a.order_markup_id "
                                    "where a.doc_id = %1 order by a.code")
                         .arg(source)
                         .arg(Scalar(QStringLiteral("select min(order_markup_id) from order18m_markup where doc_id = %1")
                                         .arg(target))
                                  .toInt())));
    // Two markups with two agreements each make four. A copy that gave each new markup the
    // agreements of both would have eight.
    EXPECT_EQ(Count(QStringLiteral("order18m_agr"), QStringLiteral("doc_id = %1").arg(target)), 4);
    EXPECT_EQ(Count(QStringLiteral("order18m_markup"), QStringLiteral("doc_id = %1").arg(target)), 2);
}

TEST_F(DocCreationTest, ChangeRuleWithoutEmailsAndTwoReports)
{
    const int source = AddTypedOrder(QStringLiteral("97"));
    const int target = AddTypedOrder(QStringLiteral("97"), QStringLiteral("8"));
    // The source has a change rule but no row in order_emails, so the copy has to cope with a
    // missing part and must not make an empty row for it.
    Exec(QStringLiteral("insert into order97_change_rule (order_change_rule_id, doc_id, depo_acc_c) values (71, %1, 'ACC')")
             .arg(source));
    // Two rows of the same kind show that the copy goes through the whole set and does not stop at
    // the first.
    for (int report : {81, 82})
        Exec(QStringLiteral("insert into order97_swift_report (order_swift_report_id, doc_id) values (%1, %2)")
                 .arg(report)
                 .arg(source));
    InThreadTransaction([&] { CopyOrder97Details(source, target); });
    EXPECT_EQ(Column(QStringLiteral("select depo_acc_c from order97_change_rule where doc_id = %1").arg(target)),
              QStringLiteral("ACC"));
    EXPECT_EQ(Count(QStringLiteral("order_emails"), QStringLiteral("doc_id = %1").arg(target)), 0);
    EXPECT_EQ(Count(QStringLiteral("order97_swift_report"), QStringLiteral("doc_id = %1").arg(target)), 2);
}

TEST_F(DocCreationTest, AnOrderWithoutDetailRowsAdvancesNoCounter)
{
    const int source = AddTypedOrder(QStringLiteral("26"));
    const int target = AddTypedOrder(QStringLiteral("26"), QStringLiteral("8"));
    // The counter must have a row before its value can be read. If one exists already it is kept,
    // so the test compares before and after and does not expect 40.
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, system) values ('order26_sec_id', 40, 'Y') "
                        "on conflict do nothing"));
    const int before = CounterValue(QStringLiteral("order26_sec_id"));
    // With nothing to copy no id may be drawn, otherwise copying an order without details would
    // leave a gap in the numbering.
    InThreadTransaction([&] { CopyOrder26Details(source, target); });
    EXPECT_EQ(CounterValue(QStringLiteral("order26_sec_id")), before);
    EXPECT_EQ(Count(QStringLiteral("order26_sec"), QStringLiteral("doc_id = %1").arg(target)), 0);
}

TEST_F(DocCreationTest, OwnerListRestsKeepAnApostropheInTheirNames)
{
    const int source = AddTypedOrder(QStringLiteral("62"));
    const int target = AddTypedOrder(QStringLiteral("62"), QStringLiteral("8"));
    // `index` is a plain column of this table, copied along with the outgoing number. Both are
    // compared below as one text.
    Exec(QStringLiteral("insert into ol_order62 (doc_id, out_doc_num, index) values (%1, 'OUT-1', '101000')").arg(source));
    // The doubled apostrophes store SEC'1 and O'Neil & Co. If a copy put such a value back into a
    // statement without doubling them, the statement would break.
    Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, short_name, rest) "
                        "values (9001, %1, 'SEC''1', 'O''Neil & Co', '15')")
             .arg(source));
    InThreadTransaction([&] { CopyOrder62Details(source, target); });
    EXPECT_EQ(Column(QStringLiteral("select out_doc_num || '/' || index from ol_order62 where doc_id = %1").arg(target)),
              QStringLiteral("OUT-1/101000"));
    EXPECT_EQ(Column(QStringLiteral("select security_code || '|' || short_name || '|' || rest from ol_order62_rest "
                                    "where doc_id = %1")
                         .arg(target)),
              QStringLiteral("SEC'1|O'Neil & Co|15"));
    // The register list itself goes through the owner lists port, which must be called once, from
    // the source to the target.
    EXPECT_EQ(ownerLists.calls, QStringList{QStringLiteral("MoveRegisterList %1 -> %2 [/]").arg(source).arg(target)});
}

TEST_F(DocCreationTest, RegistrarRequestsLeaveTheTransferAgentsNumberEmpty)
{
    const int source = AddTypedOrder(QStringLiteral("35"));
    const int target = AddTypedOrder(QStringLiteral("35"), QStringLiteral("8"));
    Exec(QStringLiteral("insert into order_doc_bases (order_doc_base_id, doc_id, doc_name) values (71, %1, 'BASE')")
             .arg(source));
    // Both person documents share the order's id as person_id and differ in person_type. The copy
    // must therefore choose by type as well, or P-2 would come along.
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_num) values "
                        "(72, %1, 'O', 'P-1'), (73, %1, 'S', 'P-2')")
             .arg(source));
    // The transfer agent's number and date are filled in the source, so empty fields in the target
    // can only mean that the copy left them out.
    Exec(QStringLiteral("insert into order3536_request (doc_id, appl_type, appl_n_tc, appl_d_tc) "
                        "values (%1, 'T', 'TC-9', timestamp '2024-01-01')")
             .arg(source));
    InThreadTransaction([&] { CopyOrder3536Details(source, target); });
    // Joining a null with || makes the whole text null, so both fields are replaced by a dash
    // before they are joined.
    EXPECT_EQ(Column(QStringLiteral("select appl_type || '/' || coalesce(appl_n_tc, '-') || '/' || "
                                    "coalesce(appl_d_tc::text, '-') from order3536_request where doc_id = %1")
                         .arg(target)),
              QStringLiteral("T/-/-"));
    EXPECT_EQ(Column(QStringLiteral("select doc_name from order_doc_bases where doc_id = %1").arg(target)),
              QStringLiteral("BASE"));
    // Only the order's own person documents go with it.
    EXPECT_EQ(Column(QStringLiteral("select doc_num from person_reg_docs where person_id = %1").arg(target)),
              QStringLiteral("P-1"));
}

TEST_F(DocCreationTest, EncumbrancesPointToTheNewIds)
{
    const int source = AddTypedOrder(QStringLiteral("10"));
    const int target = AddTypedOrder(QStringLiteral("10"), QStringLiteral("8"));
    // Encumbrance 31 has one base and one registration document, and both refer to it by encum_id.
    // Copying the rows with that column unchanged would tie the new order's details to the old
    // encumbrance.
    Exec(QStringLiteral("insert into encumbrances (encum_id, doc_id, encum_code) values (31, %1, 'E1')").arg(source));
    Exec(QStringLiteral("insert into encumbrances_bases (encum_base_id, encum_id, doc_id, eb_doc_name) "
                        "values (41, 31, %1, 'BASE')")
             .arg(source));
    Exec(QStringLiteral("insert into encumbrances_reg_docs (encum_reg_doc_id, encum_id, doc_id, erd_doc_num) "
                        "values (51, 31, %1, 'REG')")
             .arg(source));
    InThreadTransaction([&] { CopyEncumbrances(source, target); });
    // The new id is read back from the database, since it comes from a counter and is not known in
    // advance.
    const QString newEncumbrance =
        Column(QStringLiteral("select encum_id from encumbrances where doc_id = %1 and encum_code = 'E1'").arg(target));
    // Without a copied encumbrance there is no id to compare the two child rows with, so the test
    // ends here.
    ASSERT_FALSE(newEncumbrance.isEmpty());
    EXPECT_NE(newEncumbrance, QStringLiteral("31"));
    EXPECT_EQ(Column(QStringLiteral("select encum_id || ':' || eb_doc_name from encumbrances_bases where doc_id = %1")
                         .arg(target)),
              newEncumbrance + QStringLiteral(":BASE"));
    EXPECT_EQ(Column(QStringLiteral("select encum_id || ':' || erd_doc_num from encumbrances_reg_docs where doc_id = %1")
                         .arg(target)),
              newEncumbrance + QStringLiteral(":REG"));
}

// --- copies ---

TEST_F(DocCreationTest, RefusedOrderTypesTellWhy)
{
    struct Case
    {
        const char* orderType;
        const char* enableSuo;
        bool refused;
    };
    // 18/BASK is tried with ENABLE_SUO empty and with "no"; it must be refused both times.
    const Case cases[] = {{"05", "", true}, {"16", "", true}, {"CA331", "", true}, {"18/BASK", "", true},
                          {"18/BASK", "no", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderType);
        ParamStore()->SetPBNS(QStringLiteral("ENABLE_SUO"), QLatin1String(c.enableSuo));
        const int docId = AddTypedOrder(QLatin1String(c.orderType));
        // The source is the newest document at this moment, so this is -1, and the same value is
        // expected after the refusal.
        const int before = NewDocument(docId);
        try {
            manager.CopyDoc(docId);
            // Records the failure without leaving the test, so the remaining order types are still
            // tried.
            ADD_FAILURE() << "copied";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Алгоритм копирования документа данного вида не реализован.\rКопирование невозможно"));
            // The reason has to be in the exception and in LastError, since callers may read
            // either.
            EXPECT_EQ(manager.LastError(), e.message());
        }
        EXPECT_EQ(NewDocument(docId), before);
    }
    // A report is turned down for its kind, with a different text from the one for an order type
    // that has no copy algorithm.
    const int report = AddDocument(QStringLiteral("REPORT"));
    EXPECT_THROW(manager.CopyDoc(report), Exception);
    EXPECT_EQ(manager.LastError(), QStringLiteral("Такой тип документа не может быть скопирован"));
}

TEST_F(DocCreationTest, TemplateCopiesIntoAnOrderNumberedFromOrderNum)
{
    const int pattern = AddDocument(QStringLiteral("PATTERN"));
    // The old creation date and the number P1 are there to be replaced. If the copy took them
    // over, the comparison with today and with the new number would fail.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                        "description) values (%1, %2, 'KVB000000000', 'MC0001', 'P1', timestamp '2020-01-01 00:00:00', "
                        "'template')")
             .arg(pattern)
             .arg(ActiveDescriptor(QStringLiteral("26"))));
    Exec(QStringLiteral("insert into order26_sec (order26_sec_id, doc_id) values (61, %1)").arg(pattern));
    QString number;
    int copy = -1;
    // The new number and the new id come back through the last two arguments. The source kind is
    // passed by the caller, and a template comes out as an order.
    manager.CopyDocumentRows(pattern, dtPattern, number, copy);
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '/' || doc_status || '/' || doc_num || '/' || user_created "
                                    "from documents where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("ORDER/EDIT/%1/Y").arg(number));
    // PostgreSQL turns a comparison joined to a text into true or false, so both date checks fit
    // into one string. The order is carried out from today and expires at the last second of its
    // day.
    EXPECT_EQ(Column(QStringLiteral("select contr_d_id || '/' || (createdate::date = current_date) || '/' || "
                                    "(execute_dt::date = current_date) || '/' || to_char(expirat_dt, 'HH24:MI:SS') "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              number + QStringLiteral("/true/true/23:59:59"));
    EXPECT_EQ(Count(QStringLiteral("order26_sec"), QStringLiteral("doc_id = %1").arg(copy)), 1);
    // The journal entry of a copy names its source in p1.
    EXPECT_EQ(Column(QStringLiteral("select p1 from s_change_log where doc_id = %1 and event_id = 'CREATEDOC'").arg(copy)),
              QString::number(pattern));
    EXPECT_EQ(CurrentDocID(), copy);
}

TEST_F(DocCreationTest, AFailureInsideTheCopyLeavesNoRows)
{
    const int source = AddTypedOrder(QStringLiteral("26"));
    // A body row the copy cannot take: its descriptor's copy statement fails.
    Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2")
             .arg(ActiveDescriptor(QStringLiteral("26")))
             .arg(source));
    // The constraint admits rows of the source alone. Its own body row can be inserted next, while
    // the body row of a copy with any other doc_id is refused.
    Exec(QStringLiteral("alter table order26_sec add constraint order26_sec_never check (doc_id = %1)").arg(source));
    Exec(QStringLiteral("insert into order26_sec (order26_sec_id, doc_id) values (62, %1)").arg(source));
    const int before = NewDocument(source);
    QString number;
    int copy = -1;
    try {
        manager.CopyDocumentRows(source, dtOrder, number, copy);
        ADD_FAILURE() << "copied";
    } catch (const Exception& e) {
        // Only the beginning is compared, because the rest is the database's own error text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось скопировать документ. \r\n"))) << e.message().toStdString();
    }
    // The body row depends on a new document id, so the documents and orders rows made for the
    // copy must be undone when it fails.
    EXPECT_EQ(NewDocument(source), before);
    EXPECT_EQ(Count(QStringLiteral("orders"), QStringLiteral("doc_id > %1").arg(source)), 0);
}

TEST_F(DocCreationTest, AnInactiveFormatCopiesIntoTheActiveOneOrRefuses)
{
    const int active = ActiveDescriptor(QStringLiteral("26"));
    // Both descriptors are inactive. Type 26 also has an active one to convert to, while ZZ_OLD
    // has none, which gives the two outcomes tested here.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values "
                        "(990301, '26', 'N'), (990302, 'ZZ_OLD', 'N')"));
    const int source = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 990301)").arg(source));
    QString number;
    int copy = -1;
    manager.CopyDocumentRows(source, dtOrder, number, copy);
    // The copy points at the active descriptor, not at 990301, and the user is told about the
    // conversion by a single message.
    EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)).toInt(), active);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Формат копируемого документа устарел.\r"
                                                         "Создаваемый документ будет преобразован к новому формату")});

    // For a type with no active descriptor there is nothing to convert to, so copying must fail
    // and not keep the outdated format.
    const int orphan = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 990302)").arg(orphan));
    try {
        manager.CopyDocumentRows(orphan, dtOrder, number, copy);
        ADD_FAILURE() << "copied";
    } catch (const Exception& e) {
        // The reason is appended to the general text of a failed copy, and here both parts are
        // known, so the whole message is compared.
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось скопировать документ. \r\n"
                                              "Формат копируемого документа устарел.\rКопирование невозможно"));
    }
}

TEST_F(DocCreationTest, ATransitCopyFromACounterpartySwapsItsSides)
{
    // A descriptor of the test's own, already active, so the copy needs no conversion to another
    // format.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                        "values (990303, 'ZT_CPY', 'Y')"));
    struct Case
    {
        const char* ownCode;
        const char* sides;
    };
    // With own code SELLER the source is our own document and its sides stay. With SOMEONE it came
    // from another party, so the copy is turned around and runs from BUYER to SELLER.
    for (const Case& c : {Case{"SELLER", "SELLER>BUYER"}, Case{"SOMEONE", "BUYER>SELLER"}}) {
        SCOPED_TRACE(c.ownCode);
        // The own code decides which side the copy takes, so it has to be set before the copying
        // starts.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QLatin1String(c.ownCode));
        const int source = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("RCVD"));
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, recipient_code, "
                            "contragent_code, store_in_kvb, encrypted, delivery_timed_out, order_desc_id, conversation_id, "
                            "max_delivery_time) values (%1, 'Y', 'SELLER', 'BUYER', 'SELLER', 'N', 'N', 'N', 990303, "
                            "'CONV-1', timestamp '2024-03-06 00:00:00')")
                 .arg(source));
        QString number;
        int copy = -1;
        manager.CopyDocumentRows(source, dtTranzit, number, copy);
        // Subtracting two dates in PostgreSQL gives a number of days. The copy is due five days
        // from today and not on the source's 2024-03-06, and it starts a conversation of its own,
        // so CONV-1 must not come back.
        EXPECT_EQ(Column(QStringLiteral("select originator_code || '>' || recipient_code || '/' || "
                                        "(max_delivery_time::date - current_date) || '/' || (conversation_id <> 'CONV-1') "
                                        "from tranzit_docs where doc_id = %1 and is_current = 'Y'")
                             .arg(copy)),
                  QLatin1String(c.sides) + QStringLiteral("/5/true"));
        EXPECT_EQ(Column(QStringLiteral("select doc_type || '/' || doc_num from documents where doc_id = %1").arg(copy)),
                  QStringLiteral("TRANZIT/") + number);
    }
}

// --- replacing and cancelling ---

TEST_F(DocCreationTest, ReplacingATaxOrderKeepsWhatItReplaces)
{
    // ReplaceTaxOrder reads the replaced order from tax_orders as well, so the row added next is a
    // precondition, even though it holds nothing but the id.
    const int replaced = AddTypedOrder(QStringLiteral("65/2"), QStringLiteral("TX-5"));
    Exec(QStringLiteral("insert into tax_orders (doc_id) values (%1)").arg(replaced));
    const int created = manager.ReplaceTaxOrder(replaced);
    // The slash inside 65/2 belongs to the order type. The fields are GF652, 65/2, TX-5 and the
    // two codes that AddTypedOrder wrote, so the new order keeps what is needed to identify the
    // old one.
    EXPECT_EQ(Column(QStringLiteral("select iso_notify_type || '/' || order_type_id || '/' || contr_d_id || '/' || "
                                    "deposit_c || '/' || contrag_c from tax_related_orders where doc_id = %1")
                         .arg(created)),
              QStringLiteral("GF652/65/2/TX-5/KVB000000000/MC0001"));
    // The replacement of a tax order is of the same type as the order it replaces and uses the
    // active descriptor of that type.
    EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(created)).toInt(),
              ActiveDescriptor(QStringLiteral("65/2")));
    EXPECT_EQ(Count(QStringLiteral("s_change_log"), QStringLiteral("doc_id = %1 and event_id = 'CREATEDOC'").arg(created)),
              1);
}

TEST_F(DocCreationTest, AReplacedOrderThatIsMissingIsNamed)
{
    // The order itself exists, but it has no tax_orders row. That is enough for it to be treated
    // as missing.
    const int plain = AddTypedOrder(QStringLiteral("65/2"));
    try {
        manager.ReplaceTaxOrder(plain);
        ADD_FAILURE() << "replaced";
    } catch (const Exception& e) {
        // The text names the id that was asked for, so the user can tell which order could not be
        // read.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Не удалось получить информацию о заменяемом налоговом раскрытии (doc_id = %1)").arg(plain));
    }
}

TEST_F(DocCreationTest, ReplacingABeneficiaryOrderExpiresNoEarlierThanToday)
{
    const int replaced = AddTypedOrder(QStringLiteral("65/3"));
    Exec(QStringLiteral("insert into beneficiary_order (doc_id) values (%1)").arg(replaced));
    // A period of 0 days is the shortest term, and the expiry must still not fall before today.
    // The type may already be in the table, so an existing row is changed instead of failing on
    // the duplicate key.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type) "
                        "values ('CA332', 'CA332', 0, 'ORDER') on conflict (order_type_id) do update set period = 0"));
    const int created = manager.ReplaceOrder653(replaced);
    // The time of day is checked too: an order expiring today has to last until 23:59:59,
    // otherwise it would be out of date as soon as it was made.
    EXPECT_EQ(Column(QStringLiteral("select (expirat_dt >= current_date) || '/' || to_char(expirat_dt, 'HH24:MI:SS') "
                                    "from orders where doc_id = %1")
                         .arg(created)),
              QStringLiteral("true/23:59:59"));
    // The related order is recorded with type CA332, although the replaced order was made as 65/3.
    EXPECT_EQ(Column(QStringLiteral("select iso_notify_type || '/' || order_type_id from tax_related_orders "
                                    "where doc_id = %1")
                         .arg(created)),
              QStringLiteral("seev.033.001.04/CA332"));
}

TEST_F(DocCreationTest, CancellingOrderWritesTheSourcesRegistration)
{
    const int source = AddTypedOrder(QStringLiteral("26"), QStringLiteral("44"));
    const int cancelling = ActiveDescriptor(QStringLiteral("70"));
    // The source is the newest document, so this is -1. The search after the call then covers the
    // whole table and returns the highest id, which is the cancelling order.
    const int before = NewDocument(source);
    EXPECT_TRUE(manager.CancelOrder(source));
    const int created = NewDocument(before);
    ASSERT_GT(created, before);
    // The cancelling order identifies its target by what AddTypedOrder wrote for number 44:
    // registration R-44 of 2024-03-02, type 26 and contr_d_id 44.
    EXPECT_EQ(Column(QStringLiteral("select undo_reg_n || '/' || to_char(undo_date, 'YYYY-MM-DD') || '/' || undo_type "
                                    "|| '/' || contr_d_id from order70 where doc_id = %1")
                         .arg(created)),
              QStringLiteral("R-44/2024-03-02/26/44"));
    EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(created)).toInt(),
              cancelling);
    // Here the current document moves to the new order, while CopyDoc leaves it on the source.
    EXPECT_EQ(CurrentDocID(), created);
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("ViewOrderForm %1").arg(created)});
}

// --- erasing ---

TEST_F(DocCreationTest, ErasingAnOrderEmptiesItsTablesAndGivesTheNumberBack)
{
    // The number is taken from the real counter, so it is the last one issued and can be given
    // back. The value is read after that, which is why the erasure is expected to end at value -
    // 1.
    const QString number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
    const int value = CounterValue(QStringLiteral("ORDER_NUM"));
    const int docId = AddTypedOrder(QStringLiteral("26"), number);
    Exec(QStringLiteral("insert into order26_sec (order26_sec_id, doc_id) values (63, %1)").arg(docId));
    Exec(QStringLiteral("insert into order_sec (doc_id, sec_code) values (%1, 'S1')").arg(docId));
    const int other = AddTypedOrder(QStringLiteral("26"), QStringLiteral("x"));
    // The order to be erased is the second side of this link. The link has to go although the
    // other order stays.
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'AGR_ORD')").arg(other).arg(docId));
    manager.EraseAbandonedDocument(docId);
    // The body table order26_sec and the separate order_sec are both checked, since an order keeps
    // rows in more than one detail table.
    for (const char* table : {"documents", "orders", "order26_sec", "order_sec"})
        EXPECT_EQ(Count(QLatin1String(table), QStringLiteral("doc_id = %1").arg(docId)), 0) << table;
    EXPECT_EQ(Count(QStringLiteral("doc_doc"), QStringLiteral("doc2_id = %1").arg(docId)), 0);
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), value - 1);
    // What the owner lists hold for the order is removed through their port, and that must be
    // asked for once.
    EXPECT_EQ(ownerLists.calls, QStringList{QStringLiteral("DeleteFullOrder %1").arg(docId)});
}

// The registrar formats keep detail tables of their own that refer to the
// transit version by foreign keys; none of them may hold the erasure up, and
// the persons' addresses go with the persons.
TEST_F(DocCreationTest, ErasingATransitDocumentEmptiesEveryTableThatRefersToItsVersions)
{
    const int docId = AddDocument(QStringLiteral("TRANZIT"));
    // The insert returns the generated tranzit_doc_id, which the detail rows below need; the
    // document id alone does not lead to them.
    const int version = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out, order_desc_id) values (%1, 'Y', 'N', 'N', 'N', 139) "
                                              "returning tranzit_doc_id")
                                   .arg(docId))
                            .toInt();
    // The person comes first because the address and the identifier refer to 9101. The address has
    // no link to the version, only to the person, so an erasure that goes by version alone would
    // miss it.
    Exec(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, person_type) values (9101, %1, 'S');"
                        "insert into pg_address (pg_address_id, person_dtl_id, plain) values (9104, 9101, 'Москва');"
                        "insert into pg_id (pg_id_id, tranzit_doc_id, ref_id, code) values (9102, %1, 9101, 'C-1');"
                        "insert into pg_account (pg_account_id, tranzit_doc_id, account_type) values (9103, %1, '01')")
             .arg(version));
    manager.EraseAbandonedDocument(docId);
    EXPECT_EQ(Count(QStringLiteral("documents"), QStringLiteral("doc_id = %1").arg(docId)), 0);
    EXPECT_EQ(Count(QStringLiteral("tranzit_docs"), QStringLiteral("doc_id = %1").arg(docId)), 0);
    for (const char* table : {"pg_person_dtl_info", "pg_id", "pg_account"})
        EXPECT_EQ(Count(QLatin1String(table), QStringLiteral("tranzit_doc_id = %1").arg(version)), 0) << table;
    // Looked up by its own id, because after the person is gone nothing else connects the address
    // with the document.
    EXPECT_EQ(Count(QStringLiteral("pg_address"), QStringLiteral("pg_address_id = 9104")), 0);
}

TEST_F(DocCreationTest, AMissingDetailTableDoesNotStopTheErasure)
{
    const int docId = AddTypedOrder(QStringLiteral("26"));
    // In PostgreSQL a failed statement spoils the transaction it runs in. The erasure must
    // therefore get past the absent table in a way that still lets its other deletions take
    // effect.
    Exec(QStringLiteral("drop table order530_param_value_rel cascade"));
    Exec(QStringLiteral("insert into order26_sec (order26_sec_id, doc_id) values (64, %1)").arg(docId));
    manager.EraseAbandonedDocument(docId);
    EXPECT_EQ(Count(QStringLiteral("documents"), QStringLiteral("doc_id = %1").arg(docId)), 0);
    // The order's real body row has to be gone too, so passing over the absent table must not end
    // the work early.
    EXPECT_EQ(Count(QStringLiteral("order26_sec"), QStringLiteral("doc_id = %1").arg(docId)), 0);
}

TEST_F(DocCreationTest, AKindWithoutCounterLeavesEverythingAsItWas)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    // The format is taken from a type registered for reports and the kind is changed to match
    // below, so the document is a report on both sides.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)")
             .arg(docId)
             .arg(Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors od join order_codes oc "
                                        "on oc.order_type_id = od.order_type_id where oc.doc_type = 'REPORT'"))
                      .toInt()));
    Exec(QStringLiteral("update documents set doc_type = 'REPORT' where doc_id = %1").arg(docId));
    try {
        manager.EraseAbandonedDocument(docId);
        ADD_FAILURE() << "erased";
    } catch (const Exception& e) {
        // The text goes on with details of the document after the bracket, so only the fixed
        // beginning is compared.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось откатить нумератор для документа ["))) << e.message().toStdString();
    }
    // The number could not be given back, so the document has to remain. Erasing it anyway would
    // lose the number without a trace.
    EXPECT_EQ(Count(QStringLiteral("documents"), QStringLiteral("doc_id = %1").arg(docId)), 1);
}

// --- the copy statements of the descriptors ---

TEST_F(DocCreationTest, EveryWrittenCopyStatementPreparesOnTheCurrentSchema)
{
    // Each row pairs a statement with a body table, so a statement shared by several tables is
    // tried with each of them. Column joins the rows with commas, hence the split. Statements
    // holding the NOT_WRITTEN_YET mark are left out.
    const QStringList rows = Column(QStringLiteral("select distinct s.sql_id || '|' || lower(od.body_table) "
                                                   "from sqls s join sql_descriptors sd on sd.sql_id = s.sql_id "
                                                   "join order_descriptors od on od.order_desc_id = sd.order_desc_id "
                                                   "where sd.sql_type = 'CPY' and s.sql_str not like '%@NOT_WRITTEN_YET@%'"))
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // An empty list would let the loop pass without having checked a single statement.
    ASSERT_FALSE(rows.isEmpty());
    for (const QString& row : rows) {
        const QString sqlId = row.section(QLatin1Char('|'), 0, 0);
        const QString body = row.section(QLatin1Char('|'), 1, 1);
        const QString text =
            Scalar(QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(sqlId)).toString();
        // A statement with %s takes the body table's name before each of the two ids; the others
        // name their table themselves and take just the ids. The numbers 1 and 2 are mere fillers.
        const QVariantList args = text.contains(QStringLiteral("%s")) ? QVariantList{body, 1, body, 2} : QVariantList{1, 2};
        // Explain makes PostgreSQL parse and plan the statement without running it. A missing
        // table or column is reported, but no row is written and the documents 1 and 2 need not
        // exist.
        EXPECT_NO_THROW(ExecuteSQL(QStringLiteral("explain ") + FormatText(text, args))) << sqlId.toStdString();
    }
}

TEST_F(DocCreationTest, ACopyOfEachActiveFormatTakesItsBodyRow)
{
    // A format is left out as soon as one of its copy statements is still marked as not written,
    // because its copy could not be completed.
    const QStringList formats =
        Column(QStringLiteral("select distinct od.order_desc_id || '|' || od.order_type_id || '|' || lower(od.body_table) "
                              "from order_descriptors od join sql_descriptors sd on sd.order_desc_id = od.order_desc_id "
                              "where od.isactive = 'Y' and sd.sql_type = 'CPY' and not exists (select 1 from "
                              "sql_descriptors m join sqls s on s.sql_id = m.sql_id where m.order_desc_id = "
                              "od.order_desc_id and m.sql_type = 'CPY' and s.sql_str like '%@NOT_WRITTEN_YET@%')"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Keeps the test from passing on an empty selection.
    ASSERT_FALSE(formats.isEmpty());
    for (const QString& format : formats) {
        SCOPED_TRACE(format.toStdString());
        const int descId = format.section(QLatin1Char('|'), 0, 0).toInt();
        // The body table is the third field. The order type between it and the id serves the
        // trace, which shows which format failed.
        const QString body = format.section(QLatin1Char('|'), 2, 2);
        const int source = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id) values (%1, %2, 'C')")
                 .arg(source)
                 .arg(descId));
        // The body row with a value in every column that must have one.
        QStringList columns{QStringLiteral("doc_id")};
        QStringList values{QString::number(source)};
        // Asks the schema which columns must have a value and have no default. The row therefore
        // follows a changed table without an edit here; doc_id is left out because it is already
        // in the lists.
        for (const QString& column :
             Column(QStringLiteral("select column_name || '|' || data_type from information_schema.columns "
                                   "where table_schema = current_schema() and table_name = '%1' and is_nullable = 'NO' "
                                   "and column_default is null and column_name <> 'doc_id'")
                        .arg(body))
                 .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString type = column.section(QLatin1Char('|'), 1);
            // Column names are quoted, so a name that is also an SQL keyword is accepted.
            columns << QLatin1Char('"') + column.section(QLatin1Char('|'), 0, 0) + QLatin1Char('"');
            // One letter fits even a character column of length 1, and "char" also matches
            // "character varying". Timestamps get now() and the remaining types get 1, so a
            // required column that takes neither needs a branch of its own.
            values << (type.contains(QStringLiteral("char")) || type == QLatin1String("text") || type == QLatin1String("citext")
                           ? QStringLiteral("'X'")
                           : type.startsWith(QStringLiteral("timestamp")) ? QStringLiteral("now()") : QStringLiteral("1"));
        }
        Exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(body, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        QString number;
        int copy = -1;
        manager.CopyDocumentRows(source, dtOrder, number, copy);
        // Exactly one row: none would mean that the statement did not find the source's body, and
        // more would mean that it copied too much.
        EXPECT_EQ(Count(body, QStringLiteral("doc_id = %1").arg(copy)), 1);
    }
}

} // namespace
