// The change of a registered order (order 530) through InstallProgram(): made
// by "Изменить статус" on the registration page of a registered transfer,
// opened next on its second-format page, where a parameter is added; checked
// and saved; written to its exchange file, which keeps to the orders' schema
// and loads back into the same rows; and printed.
#include "OrderJourney.h"

#include "pages/orders-accounts/Order530Page2.h"
#include "pages/orders-accounts/Order530ParamList.h"
#include "xml/docs/OrderLoader.h"

namespace {

class Order530Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and no update brings: the transfer of
        // order type 16 and the change of orders put in use, with the users'
        // right to them, and a second parameter a change of order 16 may set.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
            "('16', 'Поручение на перевод ценных бумаг с контролем расчетов', 0, 'ORDER', 'Y') on conflict do nothing;"
            "update order_codes set in_use = 'Y' where order_type_id in ('16', '530');"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '16', null) "
            "on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id in ('16', '530') and not exists (select from s_users_doc_rights x "
            "where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select c.doc_category_id, "
            "r.rec_id from doc_categories c, doc_type_code_reference r where c.code = 'kvbOrders' "
            "and r.doc_type = 'ORDER' and r.order_type_id = '16' and not exists (select from "
            "doc_category_doc_type_codes x where x.doc_category_id = c.doc_category_id and "
            "x.doc_type_code_rec_id = r.rec_id);"
            "insert into order530_params (order_type, param_code, param_name, in_use) values "
            "('16', 'PRIOR_IND', 'Приоритет исполнения поручения', 'Y')"));
    }

    // A transfer of order type 16 in its active format that the depository
    // registered, waiting for its counter-order; its document id.
    int AddRegisteredTransfer()
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'ORDER', "
                                              "'J-16', 'ACCEPT', 'WORK', 'N', 'Y') returning doc_id"))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt, reg_n, reg_dt, ord_stat) select %1, order_desc_id, "
                            "'KVB000000000', '%2', 'J-16', current_date, current_date, current_date + 89, 'R-16-77', "
                            "current_date, 'NEWM' from order_descriptors where order_type_id = '16' and "
                            "isactive = 'Y' order by order_desc_id desc limit 1")
                 .arg(doc)
                 .arg(kJourneyOwnCode));
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' "
                            "from s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    static QString Stored(int docId)
    {
        return QStringLiteral("select concat_ws('/', b.num_ord_mod, b.oper_cod, (select string_agg(p.param_code || '=' "
                              "|| p.param_value, ',' order by p.param_num) from order530_param_value_rel p "
                              "where p.doc_id = b.doc_id)) from order530 b where b.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order530Journey, TheChangeIsMadeFromARegisteredTransferFilledSavedWrittenLoadedBackAndPrinted)
{
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    QString pageId;
    QString operationShown;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int source = 0;
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order530.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        source = AddRegisteredTransfer();
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(source, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        ASSERT_EQ(view->CurrentDocID(), source);

        JourneyModalScript script;
        // The registered transfer's registration page asks for the other status.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* button = edit->findChild<QPushButton*>(QStringLiteral("ChangeOrderStatusButton"));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            button->click();
            QApplication::processEvents();
            if (edit->isVisible())
                edit->reject();
        });
        // The change opens next on its page: a second parameter is added.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            edit->resize(1100, 900);
            auto* page = edit->findChild<TOrder530View2Frame*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            operationShown = page->edOperationCode->Text();
            // The list's add command starts a row with its keys, before its row editor.
            TKVBBatchQuery& rows = page->Params();
            page->frmParams->AddRecordWithKeys();
            rows.FieldByName(QStringLiteral("param_code")).SetAsString(QStringLiteral("PRIOR_IND"));
            rows.FieldByName(QStringLiteral("param_value")).SetAsString(QStringLiteral("0001"));
            rows.Post();
            page->frmParams->SetModified(true);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order530-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        ASSERT_GT(docId, source);

        // "Выгрузить" writes the exchange file where the file dialog says.
        view->SetPosition(docId, category);
        QTest::qWait(400);
        ASSERT_EQ(view->CurrentDocID(), docId);
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, 261});
            schemaFault.clear();
        } catch (const Exception& e) {
            schemaFault = e.message();
        }
        // Loaded back as the automatic import loads it, under another outgoing number.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(docId));
        copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());

        // The print form in its preview, rendered to PDF.
        view->SetPosition(docId, category);
        QTest::qWait(400);
        printed = PreviewedPdf(window, script, QStringLiteral("order530.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("530_2"));
    EXPECT_EQ(operationShown, QStringLiteral("16"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // The changed order's registration, its type and the other status it asks for, and the added parameter.
    const QString expected = QStringLiteral("R-16-77/16/ORD_STAT=PREA,PRIOR_IND=0001");
    EXPECT_EQ(Column(Stored(docId)), expected);
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)), expected);
    for (const char* part : {"Изменяемое поручение", "Изменяемые параметры", "R-16-77", "PRIOR_IND", "0001", "PREA"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
