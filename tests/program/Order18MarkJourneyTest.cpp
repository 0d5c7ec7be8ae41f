// The resource marking 18/MARK through InstallProgram(), the start's format
// questions answered Yes with the collateral service on: an order of the
// newest format made from the new-order dialog in the real edit window, a
// workbook dropped onto the window and its question answered Yes, one
// distribution changed through its editor, checked and saved, written to its
// exchange file, which keeps to the orders' schema and loads back into the
// same distributions and deal groups, and printed; each refusal shown where
// it is made; a save refused or failing at the deal groups keeps the window
// open and every table as it was; an order whose input is finished opens
// read-only and takes no workbook.
#include "OrderJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/BcdEdits.h"
#include "pages/orders-operations/marking/Order18MARKAgreementsFrame.h"
#include "pages/orders-operations/marking/Order18MARKMarkupForm.h"
#include "pages/orders-operations/marking/Order18MARKMarkupsV2Frame.h"
#include "pages/orders-operations/marking/Order18MarkPage.h"

#include <QMimeData>
#include <QTableView>
#include <QUrl>

#include <xlsxwriter.h>

namespace {

// Drives the 18/MARK order's window, list and row editor as a user would and compares the stored
// rows with fixed texts. SetUp seeds the groups and the security that the workbook names.
// Journey() hands each test the main window; its lambda puts the order type in use, reaches the
// edit window and stores what it sees in locals, which are mostly checked once Journey() has
// returned. Markups() turns an order's distributions into one string without ids, so states before
// and after, or an order and its reloaded copy, can be compared directly. Answers to message boxes
// are queued in journeyMessages before the step that raises them.
class Order18MarkJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, and its skip or fatal failure leaves only its own
        // SetUp. Without the check that follows, the seeding below would go on even though the
        // base fixture is not ready.
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SendSettlementOrders();
        // Workbook() names both groups and SEC18M, and the tests insert G001 and G002 directly, so
        // these rows have to exist before a test starts.
        Exec(QStringLiteral(
            "insert into suo_agreem_rule (agreem_rule_code, agreem_rule_name, in_use) values "
            "('G001', 'Группа 1', 'Y'), ('G002', 'Группа 2', 'Y');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('SEC18M', 'Бумага маркирования', 'RU000A0JX0J2', 'KVB', 'Y')"));
    }

    // The distributions with their deal groups, in order of priority.
    static QString Markups(int docId)
    {
        // concat_ws leaves out a null together with its separator, so the fields have no fixed
        // position: a row with no section, security or quantity reads 3|ALL|N|MS0000000011|G001.
        // An empty string would be kept and show as two bars in a row, so the expected texts also
        // prove that unset columns are stored as null. Delivery accounts and section identifiers
        // are not part of the text, so a change there does not show.
        return QStringLiteral(
                   "select string_agg(concat_ws('|', m.priority, m.mark_type, m.rule, m.acc_code, m.section_code, "
                   "m.security_code, m.quantity1, (select string_agg(a.code, ',' order by a.code) from order18m_agr a "
                   "where a.order_markup_id = m.order_markup_id)), ';' order by m.priority) "
                   "from order18m_markup m where m.doc_id = %1")
            .arg(docId);
    }

    // The file dropped onto the window as the desktop drops it; whether the window took it.
    static bool Dropped(QWidget& window, const QString& file)
    {
        // Both events hold only a pointer to this object. It may live on the stack because
        // sendEvent delivers at once and returns when the handler is done.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // A window that turns the enter away never gets the drop, as in a real drag, so false can
        // come from either step.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        return drop.isAccepted();
    }

    // OK pressed in a row editor whose row breaks a rule, the user going back
    // to correct it; what the check found, and whether the editor stayed open.
    static QStringList Refused(TfrmDirectoryItemBase& editor, JourneyMessages& messages)
    {
        // The answer is queued ahead of the click because the message comes up while click() is
        // still running; set afterwards, it would be too late.
        messages.Answer(IDYES); // correct the errors
        editor.btOk->click();
        QApplication::processEvents();
        QStringList found;
        // Read after the click, so the list holds what that check found. The editor's state is
        // added as the last entry, so a refusal with one fault gives exactly two strings, which
        // lets the caller compare faults and visibility in one go.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            found << info.Description;
        found << (editor.isVisible() ? QStringLiteral("(the editor stays open)") : QStringLiteral("(the editor closed)"));
        return found;
    }

    // The texts of the list's column with the caption, row by row, as the grid shows them.
    static QStringList ColumnShown(QWidget& list, const QString& caption)
    {
        // A missing grid gives the one entry (no grid), while an empty result means that no column
        // has the caption or that the list has no rows. The search does not stop at the first
        // match: two columns with the same caption would both be added, one after the other.
        QStringList shown;
        auto* grid = list.findChild<QTableView*>(QStringLiteral("grid"));
        if (!grid || !grid->model())
            return {QStringLiteral("(no grid)")};
        const QAbstractItemModel& model = *grid->model();
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.headerData(column, Qt::Horizontal).toString() == caption)
                for (int row = 0; row < model.rowCount(); ++row)
                    shown << model.index(row, column).data().toString();
        return shown;
    }

    // A workbook of the distributions' layout with two rows.
    QString Workbook()
    {
        const QString file = m_exchange.file(QStringLiteral("marking.xlsx"));
        // The first row's groups are written as g001, G002 on purpose: the grid must show G001,
        // G002 and the database must hold two separate codes, so loading has to cover both the
        // lower case and the split at the comma. The second row fills only priority, type, rule,
        // groups and account, which covers the optional columns left blank. Changing a value here
        // means changing the expected texts of the first test too.
        const QList<QStringList> rows = {
            {"Приоритет", "Тип маркирования", "Правило", "Группы сделок СУО", "Счёт депо", "Раздел счёта депо",
             "Код ценной бумаги", "Счёт депо поставки", "Раздел счёта депо поставки", "Количество"},
            {"1", "CRED", "Y", "g001, G002", "MS0000000011", "00000000000000001", "SEC18M", "", "", "1500"},
            {"2", "ALL", "N", "G001", "MS0000000011", "", "", "", "", ""}};
        lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // Cells are written as text, numbers included, so the loader has to turn 1500 and the
        // priorities into values itself. Empty strings are skipped, which leaves those cells
        // absent from the sheet.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        // Closing is what writes the file, and it also frees the book and its sheet, so neither
        // may be used after this. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return file;
    }
};

TEST_F(Order18MarkJourney, AWorkbookDroppedOnANewOrderIsEditedSavedWrittenLoadedBackAndPrinted)
{
    // The highest document id before the journey. The dialog does not hand back the new order's
    // id, so the test takes the last id afterwards and requires it to be greater than this one.
    const int before = LastDocId();
    QString pageId;
    QStringList refusedInEditor;
    QStringList groupsShown;
    // The locals start with values that the checks at the end reject: true here, where false is
    // expected, and (not written) for the schema fault. A step that is never reached therefore
    // fails the test instead of passing unnoticed.
    bool dropsOffThePage = true;
    bool dropsBackOnThePage = false;
    bool editorOpened = false;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString workbook = Workbook();
    const QString file = m_exchange.file(QStringLiteral("order18mark.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/MARK"), QStringLiteral("Маркирование ресурсов для подбора ценных бумаг"));
        // A failing ASSERT inside the lambda leaves only the lambda, so the checks after Journey()
        // still run on whatever was gathered. Two later tests pass 191 to AddOrder() as a plain
        // number and depend on this being the active descriptor.
        ASSERT_EQ(ActiveDescriptor(QStringLiteral("18/MARK")), 191);
        MadeFromNewOrderDialog(
            window, QStringLiteral("18/MARK"),
            [&](TfrmEditOrder& edit) {
                auto* page = ShownPage<TfrmOrder18MARKView3>(edit);
                ASSERT_NE(page, nullptr) << "no page 18mark_3";
                pageId = page->Description().id;
                Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T10DEP1"));
                // The workbook dropped onto the window; its question answered Yes.
                EXPECT_TRUE(edit.acceptDrops());
                // The question is asked while the drop is being handled, so the Yes must already
                // be waiting. That the question really appeared, with the workbook's path in it,
                // is checked from the message texts at the end.
                journeyMessages.Answer(IDYES);
                EXPECT_TRUE(Dropped(edit, workbook));
                EXPECT_TRUE(page->Frame()->Modified()) << "the drop loaded nothing";
                QApplication::processEvents();
                // The excluding distribution changed through its editor: a
                // priority 0 is refused there, a 3 taken.
                TKVBBatchQuery& rows = page->MarkupsQr();
                EXPECT_EQ(rows.RecordCount(), 2) << Texts().join('/').toStdString();
                // Locate also makes the found row current, and that is the row the edit button
                // opens. The second lambda passed to Answered() presses the button, the first
                // works in the editor that comes up. If no row has priority 2, editorOpened stays
                // false and the check at the end fails.
                if (rows.Locate(QStringLiteral("priority"), QStringLiteral("2")))
                    editorOpened = Answered<TOrder18MARKMarkupV3Form>(
                        [&](TOrder18MARKMarkupV3Form& editor) {
                            editor.resize(editor.sizeHint());
                            // The same editor goes through both outcomes: 0 breaks the minimum of
                            // 1 and leaves it open, then 3 replaces the 0 and OK must close it.
                            // The 3 is what later tells the edited row from the workbook's own 2.
                            TypeLine(*editor.PriorityEd, QStringLiteral("0"));
                            refusedInEditor = Refused(editor, journeyMessages);
                            TypeLine(*editor.PriorityEd, QStringLiteral("3"));
                            Picture(editor, QStringLiteral("order18-mark-journey-editor.png"));
                            editor.btOk->click();
                            QApplication::processEvents();
                            EXPECT_FALSE(editor.isVisible()) << Texts().join('/').toStdString();
                        },
                        [&] { page->Frame()->bt_Edit->click(); });
                QApplication::processEvents();
                groupsShown = ColumnShown(*page->Frame(), QStringLiteral("Группы сделок СУО"));
                // Another tab shown, the window takes no workbook; back on the page, it does.
                if (auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
                    // If the tab control is not found, dropsOffThePage keeps its initial true and
                    // the test fails at the end.
                    tabs->setCurrentIndex(0);
                    QApplication::processEvents();
                    dropsOffThePage = edit.acceptDrops();
                }
                // Called for its effect: it brings the page to the front again, so its result is
                // not needed. acceptDrops() is read straight after, since the window's readiness
                // for a drop follows the tab shown.
                ShownPage<TfrmOrder18MARKView3>(edit);
                dropsBackOnThePage = edit.acceptDrops();
                Picture(edit, QStringLiteral("order18-mark-journey-filled.png"));
                checked = CheckAndSave(edit);
            },
            900);
        docId = LastDocId();
        ASSERT_GT(docId, before);
        // The order of these steps matters: the file written here is the one LoadedBack() reads
        // next, and the load makes a further order, whose id must be greater than docId.
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order18mark-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("18mark_3"));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Загрузить файл?\n%1").arg(workbook))) << Texts().join('/').toStdString();
    EXPECT_TRUE(editorOpened);
    EXPECT_EQ(refusedInEditor, (QStringList{QStringLiteral("Поле \"Приоритет\" должно быть не менее 1"),
                                            QStringLiteral("(the editor stays open)")}))
        << refusedInEditor.join('/').toStdString();
    EXPECT_FALSE(dropsOffThePage);
    EXPECT_TRUE(dropsBackOnThePage);
    // The list shows every row's groups also after an editor filtered them to its row.
    EXPECT_EQ(groupsShown, (QStringList{QStringLiteral("G001, G002"), QStringLiteral("G001")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', o.deposit_c, b.deponent_c) from orders o join order18 b on "
                                    "b.doc_id = o.doc_id where o.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("KVBCLR000000/T10DEP1"));
    // The workbook's rows after loading and editing. Row one keeps priority 1, quantity 1500 and
    // both groups, now in upper case; row two went from priority 2 to 3, and its blank cells leave
    // no trace because nulls drop out.
    const QString expected =
        QStringLiteral("1|CRED|Y|MS0000000011|00000000000000001|SEC18M|1500|G001,G002;3|ALL|N|MS0000000011|G001");
    EXPECT_EQ(Column(Markups(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    // The copy has its own document and row ids, but the text holds none of them, so the same
    // expected string serves for both orders.
    EXPECT_EQ(Column(Markups(copy)).toStdString(), expected.toStdString());
    // (The list's captions and values wrap inside its cells.)
    for (const char* part : {"Маркирование ресурсов", "Депонент один", "Распределение ресурсов", "Приоритет",
                             "G001, G002", "CRED", "Включить в", "Исключить из", "MS0000000011", "SEC18M", "1500"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// A database trigger that rejects writes to the deal groups makes the save fail part of the way,
// after the participant and the distributions have been changed in the window. The stored state is
// read as one text before and after, so a partial write to the order's body or its distributions
// shows as a difference.
TEST_F(Order18MarkJourney, ASaveFailingAtTheDealGroupsKeepsEveryTableAsItWas)
{
    int docId = 0;
    QString before;
    QString afterFailed;
    bool openAfterFailure = false;
    const QString workbook = Workbook();
    // The order's body, its distributions and deal groups, in one text.
    const auto state = [&] {
        // The first arg() fills each %1 with the id, the second puts the finished Markups() query
        // in place of %2. The lambda takes docId by reference, so it gives a useful result only
        // once the order has been added.
        return Column(QStringLiteral("select concat_ws('#', (select concat_ws('/', contr_d_id, order_desc_id) from "
                                     "orders where doc_id = %1), (select deponent_c from order18 where doc_id = %1), "
                                     "(%2))")
                          .arg(docId)
                          .arg(Markups(docId)));
    };
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/MARK"), QStringLiteral("Маркирование ресурсов для подбора ценных бумаг"));
        docId = AddOrder(ActiveDescriptor(QStringLiteral("18/MARK")), QStringLiteral("TR-18-MARK-F"));
        Exec(QStringLiteral("insert into order18 (doc_id, deponent_c) values (%1, 'T10DEP1');"
                            "insert into order18m_markup (order_markup_id, doc_id, priority, mark_type, rule, acc_code) "
                            "values (99001, %1, '7', 'ALL', 'Y', 'MS0000000011');"
                            "insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values "
                            "(99011, 99001, %1, 'G002')")
                 .arg(docId));
        before = state();
        MakeCurrent(window, docId);
        JourneyModalScript script;
        // The handler is registered before acOpenDoc is triggered, because the edit window is
        // modal: the steps inside run while that trigger is still waiting for the window to close.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            if (!edit) {
                ADD_FAILURE() << modal.metaObject()->className();
                return;
            }
            auto* page = ShownPage<TfrmOrder18MARKView3>(*edit);
            if (page) {
                Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T10DEP2"));
                // The rows of a workbook come in through the list's loader.
                page->Frame()->SetModified(true);
                // Calling the loader directly goes round the drop and its question, which the
                // first test covers. The cast is to a reference, so a frame of another type throws
                // instead of giving a null.
                dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame()).LoadFromExcel(workbook);
            } else {
                ADD_FAILURE() << "no page 18mark_3";
            }
            // Created only now, because it would also have rejected the group row inserted above.
            // It fires for each row touched, and the workbook's rows bring groups of their own, so
            // the save has something to write to this table and meets the exception.
            Exec(QStringLiteral("create function t18m_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t18m_refuse before insert or update or delete on order18m_agr "
                                "for each row execute function t18m_refuse()"));
            edit->btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit->isVisible();
            // Removed right after the click, whatever its outcome, so that the later steps work
            // with the table as usual. The state is then read while the window is still open,
            // before closing it can have any effect.
            Exec(QStringLiteral("drop trigger t18m_refuse on order18m_agr; drop function t18m_refuse()"));
            afterFailed = state();
            if (edit->isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit->reject();
            }
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed.toStdString(), before.toStdString());
    // Pins the starting text as well: if both reads came back empty, the comparison above would
    // hold without proving anything.
    EXPECT_EQ(before.toStdString(), "TR-18-MARK-F/191#T10DEP1#7|ALL|Y|MS0000000011|G002");
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// A saved order opened on its page: each rule its distributions break is
// shown with its text at the list, the participant's at its edit; a save the
// check refuses keeps the window open and the order as it was.
TEST_F(Order18MarkJourney, RefusalsPointAtTheirPlaceAndARefusedSaveKeepsTheOrder)
{
    // These two lists start out empty, which is also the result the checks want. A window that
    // never opened is caught by openAfterRefusal, which stays false until the refused save has
    // been tried.
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    bool openAfterRefusal = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/MARK"), QStringLiteral("Маркирование ресурсов для подбора ценных бумаг"));
        docId = AddOrder(191, QStringLiteral("TR-18-MARK-R"));
        Exec(QStringLiteral("insert into order18 (doc_id, deponent_c) values (%1, 'T10DEP1');"
                            "insert into order18m_markup (order_markup_id, doc_id, priority, mark_type, rule, acc_code) "
                            "values (99101, %1, '1', 'ALL', 'Y', 'MS0000000011');"
                            "insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values "
                            "(99111, 99101, %1, 'G001')")
                 .arg(docId));
        before = Column(Markups(docId));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder18MARKView3>(edit);
            ASSERT_NE(page, nullptr);
            // Taken before anything is changed: the saved order must pass without a fault, so that
            // what a case finds later comes from that case alone.
            clean = CheckedAt(edit);
            auto* deponent = page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit"));
            ASSERT_NE(deponent, nullptr);
            TKVBBatchQuery& rows = page->MarkupsQr();
            TKVBBatchQuery& groups = page->MarkupAgreementsQr();
            // Added rows are numbered from 99201 upwards, while the saved row is 99101. The
            // boundary 99200 is how dropAdded tells them apart, so a saved row must keep an id at
            // or below it.
            int key = 99200;
            // A row as the list holds it, of the columns given, with the group G001.
            const auto add = [&](std::initializer_list<std::pair<const char*, const char*>> values) {
                ++key;
                rows.Append();
                rows.FieldByName(QStringLiteral("order_markup_id")).SetAsInteger(key);
                rows.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
                for (const auto& [column, value] : values)
                    rows.FieldByName(QString::fromLatin1(column)).SetAsString(QString::fromUtf8(value));
                rows.Post();
                groups.SetFiltered(false);
                groups.Append();
                groups.FieldByName(QStringLiteral("order_agr_id")).SetAsInteger(key * 10);
                groups.FieldByName(QStringLiteral("order_markup_id")).SetAsInteger(key);
                groups.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
                groups.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("G001"));
                groups.Post();
            };
            // The rows added by a case and their groups go again.
            const auto dropAdded = [&] {
                // The filter is lifted so that the scan reaches the groups of all added rows, not
                // just those of one row.
                groups.SetFiltered(false);
                // The loop steps on only when it deletes nothing, relying on Delete to leave the
                // following record current. A Next after each Delete would pass over a record, and
                // a leftover would disturb the next case.
                for (groups.First(); !groups.Eof();)
                    if (groups.FieldByName(QStringLiteral("order_markup_id")).AsInteger() > 99200)
                        groups.Delete();
                    else
                        groups.Next();
                for (rows.First(); !rows.Eof();)
                    if (rows.FieldByName(QStringLiteral("order_markup_id")).AsInteger() > 99200)
                        rows.Delete();
                    else
                        rows.Next();
            };
            const QString inList = QStringLiteral(" @ grid/Panel4");
            // Each case holds a name, the step that breaks a rule, the refusals expected with
            // their place, and a step that undoes the break. The undoing matters because the cases
            // share one open window: a row left behind would add its own faults to the cases after
            // it.
            const TRefusalCase cases[] = {
                {"no participant", [&] { Type(*deponent, QString()); },
                 {At(QStringLiteral("Обязательное поле \"Депонент\" должно быть заполнено"), deponent)},
                 [&] { Type(*deponent, QStringLiteral("T10DEP1")); }},
                {"priority 0",
                 [&] { add({{"priority", "0"}, {"mark_type", "CRED"}, {"rule", "Y"}, {"acc_code", "MS0000000011"}}); },
                 {QStringLiteral("Поле \"Приоритет\" должно быть не менее 1") + inList}, dropAdded},
                {"the saved distribution again under another priority",
                 [&] { add({{"priority", "2"}, {"mark_type", "ALL"}, {"rule", "Y"}, {"acc_code", "MS0000000011"}}); },
                 {QStringLiteral("Обнаружены несколько записей с одинаковыми полями \"Группа сделок СУО\", \"Счёт депо\", "
                                 "\"Раздел счёта\", \"Идентификатор раздела\", \"Код ценной бумаги\", \"Количество\" и "
                                 "\"Тип маркирования\"") + inList},
                 dropAdded},
                {"an excluding row with a delivery account",
                 [&] {
                     // One row breaks two rules at once: an excluding rule allows no delivery
                     // fields at all, and the delivery account is also refused on its own. Both
                     // texts are therefore expected.
                     add({{"priority", "2"}, {"mark_type", "DEBT"}, {"rule", "N"}, {"acc_code", "MS0000000011"},
                          {"acc_delivery", "MS0000000033"}});
                 },
                 {QStringLiteral("Для правила \"Исключить из подбора\" поля \"Счёт депо поставки\", \"Раздел счёта депо "
                                 "поставки\" и \"Идентификатор раздела поставки\" должны быть пустыми") + inList,
                  QStringLiteral("Поле \"Счёт депо поставки\" не должно быть заполнено") + inList},
                 dropAdded},
                {"neither an identifier nor an account",
                 [&] { add({{"priority", "2"}, {"mark_type", "ALL"}, {"rule", "Y"}}); },
                 {QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет депо") + inList}, dropAdded},
                {"priority 3 twice with CRED",
                 [&] {
                     // The pair shares priority 3 and CRED but differs in where it points, one row
                     // by account and the other by section identifier. So the rows are not
                     // duplicates of each other and each names a place, which leaves the repeated
                     // priority as the one fault.
                     add({{"priority", "3"}, {"mark_type", "CRED"}, {"rule", "Y"}, {"acc_code", "MS0000000011"}});
                     add({{"priority", "3"}, {"mark_type", "CRED"}, {"rule", "Y"}, {"mark_section_id", "10000001"}});
                 },
                 {QStringLiteral("Указано несколько записей с одинаковым приоритетом (3) для типа маркирования CRED") + inList},
                 dropAdded},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            add({{"priority", "0"}, {"mark_type", "ALL"}, {"rule", "Y"}, {"acc_code", "MS0000000011"}});
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            // Read from the database and not from the list, which still holds the added row: the
            // point is that nothing of it was stored.
            afterRefused = Column(Markups(docId));
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(clean, QStringList()) << clean.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_EQ(before, QStringLiteral("1|ALL|Y|MS0000000011|G001"));
}

// An order whose input is finished opens read-only: its list neither edits
// nor loads, a workbook dropped on the window is not taken, and a row's
// editor shows the row and its deal groups without letting them change.
TEST_F(Order18MarkJourney, AFinishedOrderOpensReadOnlyTakesNoDropAndShowsItsRowsReadOnly)
{
    // As in the first test, the flags start at the opposite of what is expected, so an order that
    // never opens fails the checks below.
    int docId = 0;
    QString status;
    bool opened = false;
    bool listReadOnly = false;
    bool loadEnabled = true;
    bool acceptsDrops = true;
    bool droppedTaken = true;
    bool editorOpened = false;
    bool editorReadOnly = false;
    QString priorityShown;
    const QString workbook = Workbook();
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/MARK"), QStringLiteral("Маркирование ресурсов для подбора ценных бумаг"));
        docId = AddOrder(191, QStringLiteral("TR-18-MARK-RO"));
        Exec(QStringLiteral("update orders set deposit_c = 'KVBCLR000000' where doc_id = %1;"
                            "insert into order18 (doc_id, deponent_c) values (%1, 'T10DEP1');"
                            "insert into order18m_markup (order_markup_id, doc_id, priority, mark_type, rule, acc_code) "
                            "values (99301, %1, '4', 'ALL', 'Y', 'MS0000000011');"
                            "insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values "
                            "(99311, 99301, %1, 'G001')")
                 .arg(docId));
        // The action works on the current document, so the order has to be selected first. It must
        // also run before the window is opened, since the window is expected to come up read-only.
        MakeCurrent(window, docId);
        Trigger(window, "acEditDone");
        QApplication::processEvents();
        status = Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder18MARKView3>(edit);
            ASSERT_NE(page, nullptr);
            opened = true;
            auto& list = dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame());
            listReadOnly = list.ReadOnly();
            loadEnabled = list.LoadFromExcelAction->isEnabled();
            acceptsDrops = edit.acceptDrops();
            // No question is expected here. The Yes stands ready in case one is asked, and the
            // check on the message texts would then show it.
            journeyMessages.Answer(IDYES);
            droppedTaken = Dropped(edit, workbook);
            // The editor is opened by a double click on the list's row, and has to come up even
            // though the list is read-only.
            editorOpened = Answered<TOrder18MARKMarkupV3Form>(
                [&](TOrder18MARKMarkupV3Form& editor) {
                    // Three levels have to agree: the editor as a whole, its priority field and
                    // the nested list of deal groups. One that could still be changed makes the
                    // flag false.
                    editorReadOnly = editor.ReadOnly() && editor.PriorityEd->isReadOnly() &&
                                     editor.AgreementsFrame->ReadOnly();
                    priorityShown = editor.PriorityEd->text();
                    editor.reject();
                },
                [&] { list.gridDblClick(); });
            edit.reject();
        });
    });
    // Requires only that the order has left the editing state; which state follows is not fixed
    // here.
    EXPECT_NE(status, QStringLiteral("EDIT"));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(listReadOnly);
    EXPECT_FALSE(loadEnabled);
    EXPECT_FALSE(acceptsDrops);
    EXPECT_FALSE(droppedTaken);
    EXPECT_FALSE(Texts().join('\n').contains(QStringLiteral("Загрузить файл?"))) << Texts().join('/').toStdString();
    EXPECT_TRUE(editorOpened);
    EXPECT_TRUE(editorReadOnly);
    EXPECT_EQ(priorityShown, QStringLiteral("4"));
    // The stored row is still the one inserted above, so neither the drop nor the visit to the
    // editor changed it.
    EXPECT_EQ(Column(Markups(docId)), QStringLiteral("4|ALL|Y|MS0000000011|G001"));
}

} // namespace
