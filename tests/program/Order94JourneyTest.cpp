// The disclosure of the sections of depo accounts (order 94) through
// InstallProgram(): an order made in input opened in the edit window, its
// page filled with two accounts (one with its section types, one for all
// of them), checked and saved; written through its converter to a file the
// orders' schema accepts; and printed.
#include "OrderJourney.h"

#include "pages/orders-accounts/Order94DepoAccountForm.h"
#include "editing/controls/DBControls.h"
#include "pages/orders-accounts/Order94DepoAccountListFrame.h"
#include "pages/orders-accounts/Order94DepoAccountSectionListFrame.h"
#include "pages/orders-accounts/Order94Page.h"

namespace {

// The fixture adds to the base journey the reference rows order 94 depends on, and gives the query
// that folds a stored order into one line of text. The test itself inserts the order, so each run
// works on a document of its own.
class Order94Journey : public OrderJourney
{
protected:
    // The rows for rights and for the list category are selected by joining on the group name, the
    // category code and the order type. The doc_type_code_reference row must therefore go in
    // first: a join that finds nothing inserts nothing and raises no error, and the order would
    // then lack its right or its place in the list.
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be tested here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The operation put in use with the users' right to it and listed
        // among the orders; the depositor's passive account types and the
        // section types of its sections.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
            "('94', 'Раскрытие информации о разделах счетов депо', 0, 'ORDER', 'Y') on conflict (order_type_id) do "
            "update set in_use = 'Y';"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '94', null) "
            "on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id = '94' and not exists (select from s_users_doc_rights x where x.group_id = g.group_id "
            "and x.doc_type_code_rec_id = r.rec_id);"
            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select c.doc_category_id, "
            "r.rec_id from doc_categories c, doc_type_code_reference r where c.code = 'kvbOrders' "
            "and r.doc_type = 'ORDER' and r.order_type_id = '94' and not exists (select from "
            "doc_category_doc_type_codes x where x.doc_category_id = c.doc_category_id and x.doc_type_code_rec_id = "
            "r.rec_id);"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('S', 'PASS', 'Y');"
            "insert into section_types (section_type, description) values ('01', 'Основной'), "
            "('02', 'Блокированный') on conflict do nothing;"
            "update sections set section_type = '01' where section_code = '00000000000000001';"
            "insert into sections (person_code, account_code, section_code, section_type) values "
            "('T10DEP1', 'MS0000000011', '00000000000000002', '02')"));
    }

    // Returns the query text, not its result. Fields are joined by '/', accounts by ',', an
    // account's parts by ':' and its section types by '+'. concat_ws leaves out nulls but keeps
    // empty strings, so a part that was never filled shortens the text instead of leaving a gap.
    // Accounts come in the order of their keys and section types in the order of their codes,
    // which keeps the text stable.
    static QString Stored(int docId)
    {
        return QStringLiteral(
                   "select concat_ws('/', o.deponent_c, o.oper_type, (select string_agg(concat_ws(':', "
                   "a.all_depo_acc_c, a.dep_acc_c, a.all_sec_c, (select string_agg(s.sec_c, '+' order by s.sec_c) "
                   "from order94_depo_account_section s where s.depo_account_id = a.depo_account_id)), ',' order by "
                   "a.depo_account_id) from order94_depo_account a where a.doc_id = o.doc_id)) from order94 o "
                   "where o.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order94Journey, TheDisclosureIsFilledSavedWrittenAndPrinted)
{
    const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                            "doc_read, user_created) values (current_date, 'ORDER', 'J-94', 'EDIT', "
                                            "'WORK', 'N', 'Y') returning doc_id"))
                          .toInt();
    // The descriptor 168 is also the one given to the schema check below; the two have to change
    // together.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                        "execute_dt, expirat_dt) values (%1, 168, 'KVB000000000', '%2', 'J-94', current_date, "
                        "current_date, current_date + 89)")
             .arg(docId)
             .arg(kJourneyOwnCode));
    // The user is looked up by the Windows name in lower case. If no user matches, the select is
    // empty and no creation event is logged, without an error.
    Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' from s_users "
                        "where user_code = lower('%2')")
             .arg(docId)
             .arg(GetWindowsUserName()));
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    // Results are collected here and compared after the journey ends. An ASSERT inside a lambda
    // leaves only that lambda, so the starting values must fail the later checks: schemaFault
    // stays "(not written)" if the export is never reached.
    QString pageId;
    QString defaultDepositor;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order94.xml"));
    Journey([&](TfrmMain& window) {
        // Set before the order is opened, because the page's default depositor is expected to
        // equal this code.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        // The commands below act on the current document, so the test stops here if the list
        // stands on another one.
        ASSERT_EQ(view->CurrentDocID(), docId);
        JourneyModalScript script;
        // The handler is queued before the open command is triggered, as it has to run while the
        // edit window is up as a modal.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            edit->resize(1100, 800);
            auto* page = edit->findChild<TfrmOrder94View1*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The page may be the tab itself or lie deeper inside it. isAncestorOf is false for
            // the widget itself, hence both tests.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // Read before the depositor is typed, since typing replaces the default.
            defaultDepositor = page->tblOrder().FieldByName(QStringLiteral("deponent_c")).AsString();
            Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentEdit")), QStringLiteral("T10DEP1"));
            // Two accounts as the list's add command starts them, each
            // edited in the account editor: one with its two section types,
            // the other all the depositor's accounts with all section types.
            TOrder94DepoAccountListFrame& list = *page->DepoAccountListFrame;
            TKVBBatchQuery& accounts = page->DepoAccountsQuery();
            TKVBBatchQuery& sections = page->DepoAccountSectionTypesQuery();
            list.AddRecordWithKeys();
            {
                // The editor lives only in this block, so it is gone before the next account is
                // added.
                TOrder94DepoAccountForm editor;
                TfrmDirectoryItemBase* form = &editor;
                list.UpdateEditDialog(form);
                editor.SetDataSet(&accounts);
                Type(*editor.DeponentAccountCodeEdit, QStringLiteral("MS0000000011"));
                // Each section row is added, filled through the page's own query and posted before
                // the next one is begun; the account row is posted after both. The two passes give
                // the "01+02" expected in the stored text.
                for (const char* type : {"01", "02"}) {
                    editor.AccountSectionListFrame->AddRecordWithKeys();
                    sections.FieldByName(QStringLiteral("sec_c")).SetAsString(QString::fromLatin1(type));
                    sections.Post();
                }
                editor.resize(560, 420);
                QApplication::processEvents();
                Picture(editor, QStringLiteral("order94-journey-account-editor.png"));
                accounts.Post();
            }
            list.AddRecordWithKeys();
            {
                TOrder94DepoAccountForm editor;
                TfrmDirectoryItemBase* form = &editor;
                list.UpdateEditDialog(form);
                editor.SetDataSet(&accounts);
                // A click toggles the box, so this relies on both boxes being clear on a new
                // record. No account code is typed and no section row is added for this account.
                editor.AllDeponentAccountsCheckBox->click();
                editor.AllSectionsCheckBox->click();
                accounts.Post();
            }
            // The rows were posted straight to the queries, so the list is told of the change by
            // hand before the order is saved.
            list.SetModified(true);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order94-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acOpenDoc");
        // Shows that the handler really ran; without it, a window that never opened would show up
        // only as empty results further down.
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        // "Выгрузить" writes the exchange file where the file dialog says.
        view->SetPosition(docId, category);
        QTest::qWait(400);
        ASSERT_EQ(view->CurrentDocID(), docId);
        // The name has to be in place before the command, which asks for it while it runs.
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        // The text is cleared only when validation does not throw, so an empty schemaFault means
        // the file was checked and accepted; otherwise it holds the validator's message.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, 168});
            schemaFault.clear();
        } catch (const Exception& e) {
            schemaFault = e.message();
        }

        // The print form in its preview, rendered to PDF.
        printed = PreviewedPdf(window, script, QStringLiteral("order94.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("94_1"));
    EXPECT_EQ(defaultDepositor, kJourneyOwnCode);
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // The first account reads N:MS0000000011:N:01+02: not all accounts, its code, not all
    // sections, its two types. The second is just Y:Y, because its account code is null and it has
    // no section rows, so both parts drop out.
    EXPECT_EQ(Column(Stored(docId)), QStringLiteral("T10DEP1/1/N:MS0000000011:N:01+02,Y:Y"));
    EXPECT_EQ(schemaFault, QString());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    // Matched as raw bytes with their tags, so an attribute or a space inside an element would
    // fail the check. The last part comes from the second account, the two before it from the
    // first.
    for (const char* part : {"<deponent_c>T10DEP1</deponent_c>", "<dep_acc_c>MS0000000011</dep_acc_c>",
                             "<sec_c>02</sec_c>", "<all_depo_acc_c>Y</all_depo_acc_c>"})
        EXPECT_TRUE(xml.contains(part)) << part << "\n" << xml.toStdString();
    // Only the depositor and the first account have codes to look for in the print; the second
    // account was entered without one.
    for (const char* part : {"T10DEP1", "MS0000000011"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
