// A transfer order's whole way through the workstation as a user goes it,
// through InstallProgram() on a copy of the database the real chain makes:
// the start with its format questions answered Yes, the new-order dialog, the
// edit window with the order's pages, the check, the signature with the test
// PKI, the send run and the receive run over the exchange folders, and the
// print form. Only message boxes, dialogs' answers and the clock are scripted.
#include "OrderJourney.h"

namespace {

class Order10Journey : public OrderJourney
{
};

// The start takes every format to its newest, the transfer's fifth among
// them; the new-order dialog leaves the transfer to its own ways of coming in:
// it is not offered there, and OK refuses it.
TEST_F(Order10Journey, TheStartMakesTheTransferFormatActiveAndTheNewOrderDialogLeavesItOut)
{
    ASSERT_EQ(ActiveOf(179), QStringLiteral("N")) << "the chain leaves the format to the start";
    const int before = LastDocId();
    QString offered;
    QStringList refused;
    Journey([&](TfrmMain& window) {
        EXPECT_EQ(ActiveOf(179), QStringLiteral("Y")) << "the formats taken at the start";
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);

        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            for (const char* type : {"10", "26"}) {
                dialog->ed_ORDER_T_ID->SetText(QLatin1String(type));
                if (dialog->ed_ORDER_T_ID->Find())
                    offered += QLatin1String(type);
            }
            dialog->ed_ORDER_T_ID->SetText(QStringLiteral("10"));
            const int shown = int(journeyMessages.Messages().size());
            dialog->btOk->click();
            for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                refused << journeyMessages.Messages()[i].text;
            if (dialog->isVisible())
                dialog->reject();
        });
        Trigger(window, "acCreateNewOrder");
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(offered, QStringLiteral("26"));
    ASSERT_EQ(refused.size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral(" - Неправильный код операции"))) << refused[0].toStdString();
    EXPECT_FALSE(refused[0].contains(QStringLiteral("инициатор"))) << refused[0].toStdString();
    EXPECT_EQ(LastDocId(), before);
}

// A transfer order in its active format opens from the list in the edit
// window with the format's pages; filled there, it passes the check, is
// saved, goes through input and check to its signature, leaves in a package
// the depository can open and verify, and the depository's notice brings it
// back accepted.
TEST_F(Order10Journey, TheTransferGoesFromItsPagesToTheDepositoryAndComesBackAccepted)
{
    const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                            "doc_read, user_created) values (current_date, 'ORDER', 'J-10', 'EDIT', "
                                            "'WORK', 'N', 'Y') returning doc_id"))
                          .toInt();
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                        "execute_dt, expirat_dt) values (%1, 179, 'KVB000000000', '%2', 'J-10', current_date, "
                        "current_date, current_date + 89)")
             .arg(docId)
             .arg(kJourneyOwnCode));
    Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' from s_users "
                        "where user_code = lower('%2')")
             .arg(docId)
             .arg(GetWindowsUserName()));
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sendTexts;
    QStringList sent;
    int queued = 0;
    QMap<QString, QByteArray> opened;
    QString orderXml;
    QString registered;
    QString printed;
    QString state;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        ASSERT_EQ(view->CurrentDocID(), docId);

        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            edit->resize(1100, 900);
            for (int i = 0; i < tabs->count(); ++i) {
                pages << tabs->tabText(i);
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                Picture(*edit, QStringLiteral("order10-journey-%1.png").arg(i));
            }
            // The order page filled as the user fills it: both sides, the
            // basis and two securities lines; then the check and OK.
            tabs->setCurrentIndex(1);
            QApplication::processEvents();
            auto* page = edit->findChild<TfrmOrder10Page*>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Description().id, QStringLiteral("10_5"));
            Type(*page->edDeponent1_code, QStringLiteral("T10DEP1"));
            Type(*page->edDeponent1, QStringLiteral("MS0000000011"));
            Type(*page->edAccount1_part2, QStringLiteral("00000000000000001"));
            Type(*page->edDeponent2_code, QStringLiteral("T10DEP2"));
            Type(*page->edDeponent2, QStringLiteral("MS0000000033"));
            Type(*page->edAccount2_part2, QStringLiteral("00000000000000003"));
            Type(*page->edBase, QStringLiteral("Договор об отступном"));
            auto& lines = page->frmSecList1->tblSecList();
            for (const char* code : {"SEC1", "SEC2"}) {
                lines.Append(); // as the list's add command starts a line, before its line editor
                lines.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(docId);
                lines.FieldByName(QStringLiteral("SEC_CODE")).SetAsString(QLatin1String(code));
                lines.FieldByName(QStringLiteral("QUANTITY")).SetAsInteger(10);
                lines.Post();
            }
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order10-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        // Input and check finished, the order is signed with the participant's key.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        int passwords = 0;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                ++passwords;
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        for (const char* step : {"acEditDone", "acCheckDone", "acSignDoc"}) {
            QTest::qWait(400); // the list shows the new state: the commands follow it
            Trigger(window, step);
            statuses << QString::fromLatin1(step) + QLatin1Char(':')
                            + Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));
        }
        EXPECT_EQ(passwords, 1);

        // The send run over the exchange folders.
        SetExchangeFolders(m_exchange);
        const int beforeSend = int(journeyMessages.Messages().size());
        script.Then([&](QWidget& modal) {
            auto* form = qobject_cast<TSendDocsForm*>(&modal);
            ASSERT_NE(form, nullptr) << modal.metaObject()->className();
            queued = form->grdOrders->model() ? form->grdOrders->model()->rowCount() : -1;
            form->btnSend->click();
            QApplication::processEvents();
            form->accept();
        });
        Trigger(window, "acSendDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QDir(m_exchange.file(QStringLiteral("out"))).isEmpty(QDir::Files); }));
        for (size_t i = size_t(beforeSend); i < journeyMessages.Messages().size(); ++i)
            sendTexts << journeyMessages.Messages()[i].text;
        sent = QDir(m_exchange.file(QStringLiteral("out"))).entryList(QDir::Files);
        statuses << QStringLiteral("acSendDoc:")
                        + Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));
        if (sent.size() == 1)
            opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
        // Each document of it is signed with the participant's key inside: its
        // signature verifies against the test PKI's root and gives the order's
        // XML, which keeps to the format's schema.
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content"));
            QByteArray xml;
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            orderXml = QString::fromUtf8(xml);
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, 179});
            } catch (const Exception& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }

        // The depository's notice of acceptance, signed with its key and
        // encrypted for the participant's, comes in through the import folder.
        const QString notice =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><notice><Document><reg_no>R-10-1</reg_no>"
                           "<contragent_doc_id>J-10</contragent_doc_id><abort_code></abort_code>"
                           "<abort_cause></abort_cause><person_code>%1</person_code>"
                           "<create_date>%2</create_date><reg_date>%2 09:30:15</reg_date>"
                           "<depository_code>KVB000000000</depository_code></Document></notice>")
                .arg(kJourneyOwnCode, Clock::now().date().toString(Qt::ISODate));
        WriteNoticePackage(m_exchange.file(QStringLiteral("in/K14C0002.CRY")), notice.toUtf8());
        Trigger(window, "acReceiveDocs");
        statuses << QStringLiteral("acReceiveDocs:")
                        + Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));

        // Opened again, the registration page shows the depository's number
        // and date and the properties the order's state.
        view->SetPosition(docId, category);
        QTest::qWait(400);
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            edit->resize(1100, 900);
            tabs->setCurrentIndex(0);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order10-journey-registered.png"));
            if (auto* reg = edit->findChild<TfrmOrderRegView*>()) {
                auto* number = reg->findChild<QLineEdit*>(QStringLiteral("ed_reg_n"));
                auto* date = reg->findChild<QLineEdit*>(QStringLiteral("ed_reg_dt"));
                if (number && date)
                    registered = number->text() + QLatin1Char(' ') + date->text();
            }
            tabs->setCurrentIndex(3);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order10-journey-properties.png"));
            if (auto* properties = edit->findChild<TOrderHistroryFrame*>())
                state = properties->edState()->text();
            edit->reject();
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done());

        // The print form in its preview, rendered to PDF.
        printed = PreviewedPdf(window, script, QStringLiteral("order10.pdf"));
    });
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(registered, QStringLiteral("R-10-1 %1").arg(Clock::now().date().toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_EQ(state, QStringLiteral("Принято"));
    EXPECT_TRUE(printed.contains(QStringLiteral("J-10"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("R-10-1"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("MS0000000011"))) << printed.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select f.file_name from doc_file l join files f on f.file_id = l.file_id "
                                    "where l.doc_id = %1 and l.relation_type = 'ANS_ORDER'")
                         .arg(docId)),
              QStringLiteral("notice.xml"))
        << "the notice is the order's answer";
    EXPECT_EQ(Column(QStringLiteral("select reg_n || ' ' || reg_dt from orders where doc_id = %1").arg(docId)),
              QStringLiteral("R-10-1 %1 09:30:15").arg(Clock::now().date().toString(Qt::ISODate)));
    // The order's file is named by its type's template: "k", the day, the month in hexadecimal, the counter.
    const QDate today = Clock::now().date();
    EXPECT_EQ(opened.keys(), QStringList{QStringLiteral("k%1%2%3.xml")
                                             .arg(today.toString(QStringLiteral("dd")),
                                                  QString::number(today.month(), 16).toUpper(),
                                                  QStringLiteral("1001"))});
    for (const char* part : {"<order_t_id>10</order_t_id>", "<contr_d_id>J-10</contr_d_id>",
                             "<dep_acc_c>MS0000000011</dep_acc_c>", "<corr_sec_c>00000000000000003</corr_sec_c>"})
        EXPECT_TRUE(orderXml.contains(QLatin1String(part))) << part;
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = 179")).toInt(), 1)
        << "the schema the package was checked against";
    EXPECT_EQ(sent.size(), 1) << sendTexts.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).toStdString(), "acEditDone:CHECK acCheckDone:SIGN acSignDoc:SEND acSendDoc:WCONF acReceiveDocs:ACCEPT")
        << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(pages.join(QLatin1Char('|')), QStringLiteral("Рег. форма|Поручение|Отчеты|Свойства|Файлы"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    const QString stored = Column(QStringLiteral("select concat_ws('/', o.deponent_c, o.dep_acc_c, o.sec_c, o.corr_code, o.cor_acc_c, "
                                    "o.cor_sec_c, o.base_on, (select count(*) from order_sec s where s.doc_id = o.doc_id)) "
                                    "from order10 o where o.doc_id = %1")
                         .arg(docId));
    EXPECT_EQ(stored.toStdString(), QStringLiteral("T10DEP1/MS0000000011/00000000000000001/T10DEP2/MS0000000033/00000000000000003/"
                             "Договор об отступном/2").toStdString());
}

} // namespace
